/*
 * Lets the user arrange a field box by dragging its controls on a scrollable design surface.
 * SetStyle rebuilds the surface with a read-only line edit and a caption label for each visible
 * field. Each control is tagged with the index of its entry in m_style.Fields and watched by
 * eventFilter, which moves it with the pointer and grows the surface on release. GetStyle writes
 * the control positions back into a copy of the style through that index. chooseFields rebuilds
 * the style from the fields ticked in the field list, and save stores it through TBoxFieldSet,
 * closing only when that succeeds.
 */
#include "EditBoxFrm.h"

#include "FieldMainFrm.h"
#include "fields/BoxFieldSet.h"
#include "fields/EquiFieldSet.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Which entry of the style a control on the surface stands for.
const char *const EntryProperty = "BoxEntry";
// Holds the field definition id of the control, set next to the entry index on both the edit and
// its caption.
const char *const FieldIdProperty = "FieldId";
// Room kept free right of and below the last control.
constexpr int SurfaceMargin = 20;
// Where a field newly placed in the box stands.
constexpr int NewFieldPosition = 10;

} // namespace

TEditBoxFrm::TEditBoxFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    setObjectName(u"EditBoxFrm"_s);
    setWindowTitle(u"自定义"_s);
    Position = poOwnerFormCenter;
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    // With resizing off, the surface keeps the size fitSurface gives it, so controls placed beyond
    // the viewport can be scrolled into view.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->horizontalScrollBar()->setTracking(true);
    ScrollBox1->verticalScrollBar()->setTracking(true);
    m_surface = new QWidget();
    m_surface->setObjectName(u"DesignSurface"_s);
    ScrollBox1->setWidget(m_surface);
    layout->addWidget(ScrollBox1, 1);

    auto *row = new QHBoxLayout();
    Button1 = new QPushButton(u"项目选择"_s, this);
    Button1->setObjectName(u"Button1"_s);
    row->addWidget(Button1);
    Label1 = new QLabel(u"拖动框内项目来排列位置"_s, this);
    Label1->setObjectName(u"Label1"_s);
    row->addWidget(Label1, 1);
    btnOk1 = new QPushButton(u"确定"_s, this);
    btnOk1->setObjectName(u"btnOk1"_s);
    row->addWidget(btnOk1);
    Button2 = new QPushButton(u"取消"_s, this);
    Button2->setObjectName(u"Button2"_s);
    row->addWidget(Button2);
    layout->addLayout(row);
    resize(560, 420);

    ConnectCommand(Button1, &QPushButton::clicked, this, &TEditBoxFrm::chooseFields);
    ConnectCommand(btnOk1, &QPushButton::clicked, this, &TEditBoxFrm::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TEditBoxFrm::SetStyle(const REditStyle &style)
{
    // This is cleared before the old controls are deleted so it never points at a destroyed
    // widget.
    m_dragged = nullptr;
    // Every control SetStyle creates is a direct child of the surface, so this removes all
    // controls of the previous style.
    qDeleteAll(m_surface->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_style = style;
    // The loop index, not a count of shown fields, goes into EntryProperty. A hidden field is
    // skipped but keeps its index, so GetStyle writes back to the right entry.
    for (qsizetype i = 0; i < m_style.Fields.size(); ++i) {
        const RBoxField &e = m_style.Fields[i];
        if (!e.Field.IsVisible)
            continue;
        auto *edit = new QLineEdit(e.Field.FldLabel, m_surface);
        edit->setObjectName(u"Edit_"_s + QString::number(e.Field.Id));
        // The edit is only a drag handle showing the caption; read-only keeps typing out of it.
        edit->setReadOnly(true);
        edit->move(e.PosLeft, e.PosTop);
        auto *label = new QLabel(e.Field.FldLabel, m_surface);
        label->setObjectName(u"Label_"_s + QString::number(e.Field.Id));
        // The label is sized to its text so its geometry, which fitSurface measures, covers the
        // caption.
        label->adjustSize();
        label->move(e.LabelLeft, e.LabelTop);
        for (QWidget *w : { static_cast<QWidget *>(edit), static_cast<QWidget *>(label) }) {
            w->setProperty(EntryProperty, int(i));
            w->setProperty(FieldIdProperty, e.Field.Id);
            w->setCursor(Qt::SizeAllCursor);
            // Routes the control's mouse events to eventFilter, which turns them into dragging.
            w->installEventFilter(this);
            // Widgets created under an already visible parent stay hidden until shown explicitly.
            w->show();
        }
    }
    fitSurface();
}

REditStyle TEditBoxFrm::GetStyle() const
{
    // Starting from a copy keeps every member the surface does not show, including hidden fields'
    // positions.
    REditStyle style = m_style;
    const auto controls = m_surface->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *w : controls) {
        const QVariant entry = w->property(EntryProperty);
        // Controls without a valid in-range entry index are left out instead of indexing past the
        // field list.
        if (!entry.isValid() || entry.toInt() < 0 || entry.toInt() >= style.Fields.size())
            continue;
        RBoxField &e = style.Fields[entry.toInt()];
        // The edit and the caption of one entry share the index; the widget type decides which
        // pair of coordinates it sets.
        if (qobject_cast<const QLineEdit *>(w)) {
            e.PosLeft = w->x();
            e.PosTop = w->y();
        } else {
            e.LabelLeft = w->x();
            e.LabelTop = w->y();
        }
    }
    return style;
}

QLineEdit *TEditBoxFrm::EditOf(int fieldId) const
{
    // Finds the control by the object name SetStyle gave it. If two entries share a field id, only
    // one of their controls is returned.
    return m_surface->findChild<QLineEdit *>(u"Edit_"_s + QString::number(fieldId), Qt::FindDirectChildrenOnly);
}

QLabel *TEditBoxFrm::LabelOf(int fieldId) const
{
    return m_surface->findChild<QLabel *>(u"Label_"_s + QString::number(fieldId), Qt::FindDirectChildrenOnly);
}

void TEditBoxFrm::fitSurface()
{
    int width = 0;
    int height = 0;
    const auto controls = m_surface->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const QWidget *w : controls) {
        // geometry().right() is x plus width minus one. For example, a control at x 300 that is
        // 100 wide gives 399 + 20 = 419.
        width = std::max(width, w->geometry().right() + SurfaceMargin);
        height = std::max(height, w->geometry().bottom() + SurfaceMargin);
    }
    const QSize room = ScrollBox1->viewport()->size();
    // The surface is never smaller than the viewport, so an empty or small layout still fills the
    // visible area, while a larger one brings up scroll bars.
    m_surface->resize(std::max(width, room.width()), std::max(height, room.height()));
}

bool TEditBoxFrm::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    // Only direct children of the surface are dragged; any other watched object goes to the base
    // filter.
    if (!control || control->parentWidget() != m_surface)
        return TaFrm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragged = control;
            m_dragStart = control->pos();
            // The pointer is taken in global coordinates because local ones would shift as the
            // control moves under it.
            m_pointerStart = mouse->globalPosition().toPoint();
            // Raising keeps the dragged control above any it overlaps.
            control->raise();
        }
        // A press is consumed for every button, so the line edit never takes focus or shows a
        // caret.
        return true;
    }
    case QEvent::MouseMove: {
        if (m_dragged != control)
            return true;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The new position is the start plus the pointer's travel. For example, a start of (40,30)
        // with a press at (500,400) and a pointer now at (480,420) gives (20,50).
        const QPoint to = m_dragStart + mouse->globalPosition().toPoint() - m_pointerStart;
        // Clamping keeps a control from being dragged past the top or left edge, where it could
        // not be scrolled back to.
        control->move(std::max(0, to.x()), std::max(0, to.y()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragged == control) {
            m_dragged = nullptr;
            // The surface is only refitted once the drag ends, not on every move.
            fitSurface();
        }
        return true;
    case QEvent::MouseButtonDblClick:
        // Swallowing double clicks keeps the edit from selecting its text.
        return true;
    default:
        return TaFrm::eventFilter(watched, event);
    }
}

void TEditBoxFrm::chooseFields()
{
    // Reading the surface first carries over positions dragged but not yet saved.
    const REditStyle current = GetStyle();
    TFieldMainFrm list(this);
    list.Init(std::make_unique<TEquiFieldSet>());
    RFields inBox;
    for (const RBoxField &e : current.Fields)
        inBox << e.Field;
    // Ticks, in the equipment field list, every field currently in the box.
    list.SetCheckedFields(inBox);
    if (ExecModal(&list) != QDialog::Accepted)
        return;
    // a field that stays keeps its place in the box; a new one starts at the
    // top left corner
    QHash<int, RBoxField> kept;
    // Keyed by field id, so the fields ticked in the list find their old entries.
    for (const RBoxField &e : current.Fields)
        kept.insert(e.Field.Id, e);
    REditStyle chosen;
    // Only the id and key carry over; the entries are rebuilt below in the order CheckedFields
    // returns them.
    chosen.Id = current.Id;
    chosen.Key = current.Key;
    for (const RField &f : list.CheckedFields()) {
        RBoxField e;
        if (kept.contains(f.Id)) {
            e = kept.value(f.Id);
        } else {
            // An entry id of 0 marks an entry not yet stored for this box; its edit and caption
            // both start at (10,10).
            e.Id = 0;
            e.PosTop = e.PosLeft = e.LabelTop = e.LabelLeft = NewFieldPosition;
        }
        // the definition as the field list holds it now (a changed caption)
        const QString pickItems = e.Field.PickItem;
        e.Field = f;
        e.Field.PickItem = pickItems;
        chosen.Fields << e;
    }
    // Fields that were unticked disappear together with their positions.
    SetStyle(chosen);
}

void TEditBoxFrm::save()
{
    // The style is kept even when saving fails, and in that case the dialog stays open.
    m_style = GetStyle();
    if (TBoxFieldSet::SaveBoxFields(m_style.Id, m_style.Fields))
        accept();
}

bool DesignEquiBox(QWidget *parent, int boxId)
{
    TEditBoxFrm form(parent);
    REditStyle style;
    style.Id = boxId;
    // The box's stored fields are loaded from the equipment extension table before the surface is
    // built from them.
    style.Fields = TBoxFieldSet::LoadBox(TEquiFieldSet::TableId, boxId, true);
    form.SetStyle(style);
    return ExecModal(&form) == QDialog::Accepted;
}
