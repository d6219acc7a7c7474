/*
 * Builds the list window shared by the change kinds: a toolbar, a filter panel, a row of quick
 * labels and a grid over the kind's set, plus helpers that turn days into whole-day bounds. Every
 * read follows the same order: the set's filter is cleared, one source fills it, and the set is
 * opened again. That source is the first filter in Finish, a quick label's filter, or the filter
 * boxes through the kind's CopyFilter. Quick label counts are read through fresh sets from
 * MakeSet, and the list reloads when the notifier reports a change of its own kind.
 */
#include "ChangeListFrm.h"

#include "data/ZqLib.h"
#include "forms/Command.h"
#include "grids/Gridcx.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/AssetPickFrm.h"
#include "ledger/ui/FilterPanel.h"
#include "proj/ui/ProjRep.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QVariant DayStart(const QVariant &day)
{
    // A null or invalid input gives back a null QVariant instead of a time.
    if (day.isNull() || !day.isValid())
        return QVariant();
    // Accepts a QDateTime or a QDate. A date-time keeps only its date, so 14:20 on some day
    // becomes 00:00 of that same day.
    const QDate d = day.typeId() == QMetaType::QDateTime ? day.toDateTime().date() : day.toDate();
    return QDateTime(d, QTime(0, 0));
}

QVariant DayEnd(const QVariant &day)
{
    if (day.isNull() || !day.isValid())
        return QVariant();
    const QDate d = day.typeId() == QMetaType::QDateTime ? day.toDateTime().date() : day.toDate();
    // Ends at 23:59:59, so a range ending here takes in every whole second of the last day.
    return QDateTime(d, QTime(23, 59, 59));
}

QDate MonthFirstDay(const QDate &today)
{
    return QDate(today.year(), today.month(), 1);
}

QDate MonthLastDay(const QDate &today)
{
    // daysInMonth follows the given year, so a leap-year February ends on the 29th.
    return QDate(today.year(), today.month(), today.daysInMonth());
}

QDate WeekFirstDay(const QDate &today)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. Modulo 7 turns Sunday into 0, so a Sunday
    // returns itself and a Wednesday (3) steps back three days to the Sunday before.
    return today.addDays(-(today.dayOfWeek() % 7)); // Sunday
}

TChangeListFrm::TChangeListFrm(TChangeKind kind, const QString &caption, std::unique_ptr<TChangeSet> set, int layoutKey,
                               const QString &newText, const QString &openText, QWidget *parent)
    : TListFrm(parent)
    , m_kind(kind)
    , m_set(std::move(set))
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    ToolBar1 = NewToolBar(this);
    const auto action = [this](const QString &name, const QString &text, QStyle::StandardPixmap icon) {
        return NewToolAction(ToolBar1, name, text, icon);
    };
    actNew1 = action(u"actNew1"_s, newText, QStyle::SP_FileIcon);
    actOpen1 = action(u"actOpen1"_s, openText, QStyle::SP_DialogOpenButton);
    ToolBar1->addSeparator();
    actPrint1 = action(u"actPrint1"_s, u"打印"_s, QStyle::SP_DriveFDIcon);
    ToolBar1->addSeparator();
    actExit1 = action(u"actExit1"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
    layout->addWidget(ToolBar1);

    pnlFilter1 = new QWidget(this);
    pnlFilter1->setObjectName(u"pnlFilter1"_s);
    // The filter panel's grid and its find and reset buttons come from TFilterLayout. The buttons
    // are connected further down, after this call.
    m_filter = std::make_unique<TFilterLayout>(pnlFilter1, u"查找"_s, btnFind1, btnReset1);
    FilterGrid = m_filter->Grid;
    layout->addWidget(pnlFilter1);

    pnlLabels1 = new QWidget(this);
    pnlLabels1->setObjectName(u"pnlLabels1"_s);
    m_labelsLayout = new QHBoxLayout(pnlLabels1);
    m_labelsLayout->setContentsMargins(8, 0, 8, 0);
    // The stretch added after this caption keeps the labels packed to the left. AddQuickLabel
    // inserts each new label just before it.
    m_labelsLayout->addWidget(new QLabel(u"快捷标签:"_s, pnlLabels1));
    m_labelsLayout->addStretch(1);
    layout->addWidget(pnlLabels1);

    auto *gridPanel = new QWidget(this);
    // The grid is built over the same dataset that m_set opens, so the filter and Open calls below
    // never touch Grid1 directly.
    Grid1 = new TGridcx(gridPanel, layoutKey, m_set->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    // Only the grid panel gets stretch 1, so it takes all extra height. The bars above keep their
    // natural height.
    layout->addWidget(gridPanel, 1);

    ConnectCommand(actNew1, &QAction::triggered, this, &TChangeListFrm::NewAction);
    ConnectCommand(actOpen1, &QAction::triggered, this, &TChangeListFrm::OpenAction);
    ConnectCommand(actPrint1, &QAction::triggered, this, &TChangeListFrm::PrintAction);
    // Double-clicking a row does the same as the open action.
    ConnectCommand(Grid1, &TzqGridcx::dblClicked, this, &TChangeListFrm::OpenAction);
    ConnectCommand(btnFind1, &QPushButton::clicked, this, &TChangeListFrm::FindAction);
    ConnectCommand(btnReset1, &QPushButton::clicked, this, &TChangeListFrm::ResetAction);
    connect(actExit1, &QAction::triggered, this, &QWidget::close);
    // Every list receives every change notice. changed() drops the notices of other kinds.
    connect(TChangeNotifier::Instance(), &TChangeNotifier::changed, this,
            [this](TChangeKind k) { RunReaction(this, [&] { changed(k); }); });
}

TChangeListFrm::~TChangeListFrm() = default;

void TChangeListFrm::AddQuickLabel(const QString &name, const QString &caption,
                                   std::function<void(TChangeWhere *)> filter)
{
    auto *label = new QLabel(pnlLabels1);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label->setCursor(Qt::PointingHandCursor);
    // The handler captures the object name, not the label, and ClickQuickLabel finds the entry
    // again by that name.
    ConnectCommand(label, &QLabel::linkActivated, this, [this, name] { ClickQuickLabel(name); });
    // the stretch stays last
    m_labelsLayout->insertWidget(m_labelsLayout->count() - 1, label);
    // Text stays empty, and the QLabel shows nothing, until countLabels runs.
    m_labels.append({ label, caption, std::move(filter), QString() });
}

void TChangeListFrm::AddFilter(const QString &label, QWidget *box, int row, int column, int span)
{
    m_filter->Add(label, box, row, column, span);
}

QWidget *TChangeListFrm::WithButton(QWidget *box, QPushButton *button)
{
    return ::WithButton(pnlFilter1, box, button);
}

TzqDateTimePicker *TChangeListFrm::NewDateBox(const QString &name)
{
    return NewFilterDateBox(pnlFilter1, name);
}

TzqEdit *TChangeListFrm::NewAssetCodeBox(QPushButton *&button)
{
    auto *box = new TzqEdit(pnlFilter1);
    box->setObjectName(u"edtAssetCode1"_s);
    button = new QPushButton(u"..."_s, pnlFilter1);
    button->setObjectName(u"btnAssetCode1"_s);
    button->setFixedWidth(28);
    // When the pick is cancelled, the box keeps its text.
    ConnectCommand(button, &QPushButton::clicked, this, [this, box] {
        TAssetData asset;
        if (ChooseAsset(asset, this))
            box->setText(asset.Code);
    });
    return box;
}

TzqRecEdit *TChangeListFrm::NewDeptBox(const QString &name, QPushButton *&button)
{
    auto *box = new TzqRecEdit(pnlFilter1);
    box->setObjectName(name);
    // Read-only, so only the "..." picker changes the department.
    box->setReadOnly(true);
    button = new QPushButton(u"..."_s, pnlFilter1);
    // The button name drops the box name's first three characters, so edtUseDept11 gives
    // btnUseDept11.
    button->setObjectName(u"btn"_s + name.mid(3));
    button->setFixedWidth(28);
    ConnectCommand(button, &QPushButton::clicked, this, [box] { box->PickDeptAction(); });
    return box;
}

void TChangeListFrm::Finish(const std::function<void(TChangeWhere *)> &firstFilter)
{
    // Call this at the end of the kind's constructor, after its boxes and quick labels exist,
    // because countLabels walks m_labels.
    m_set->Filter()->Clear();
    firstFilter(m_set->Filter());
    m_set->Open();
    countLabels();
}

void TChangeListFrm::countLabels()
{
    for (TQuickLabel &l : m_labels) {
        // Each label counts through its own new set, so m_set keeps its filter and the rows in
        // view. The count is what Open returns.
        std::unique_ptr<TChangeSet> counter = MakeSet();
        counter->Filter()->Clear();
        l.Filter(counter->Filter());
        const int count = counter->Open();
        // Every %d in the caption becomes the count: 待审核(%d) with 3 rows becomes 待审核(3).
        l.Text = QString(l.Caption).replace(u"%d"_s, QString::number(count));
        // The text is escaped and wrapped in a link so that linkActivated fires on a click. The
        // href itself is never read.
        l.Label->setText(u"<a href=\"#\" style=\"color: blue;\">%1</a>"_s.arg(l.Text.toHtmlEscaped()));
    }
}

QString TChangeListFrm::QuickLabelText(const QString &name) const
{
    // An unknown name gives an empty string.
    for (const TQuickLabel &l : m_labels)
        if (l.Label->objectName() == name)
            return l.Text;
    return QString();
}

void TChangeListFrm::ClickQuickLabel(const QString &name)
{
    // An unknown name does nothing. The filter boxes are left as they are, so the rows shown may
    // not match them.
    for (const TQuickLabel &l : std::as_const(m_labels))
        if (l.Label->objectName() == name) {
            m_set->Filter()->Clear();
            l.Filter(m_set->Filter());
            m_set->Open();
            return;
        }
}

void TChangeListFrm::FindAction()
{
    m_set->Filter()->Clear();
    // The kind's CopyFilter writes the boxes into the filter cleared just above.
    CopyFilter(m_set->Filter());
    m_set->Open();
}

void TChangeListFrm::ResetAction()
{
    // Only the boxes are cleared. The rows stay until the next find.
    ClearFilterBoxes();
}

void TChangeListFrm::bind(TChangeEditFrm *editor)
{
    // The QPointer lets each callback check whether the list still exists, because an editor can
    // stay open after its list has closed.
    QPointer<TChangeListFrm> list(this);
    // Prior and next step through the list's rows and update id in place. When the list is gone,
    // they return false.
    editor->OnPrior = [list](int &id) { return list && list->Set()->PriorId(id); };
    editor->OnNext = [list](int &id) { return list && list->Set()->NextId(id); };
    editor->OnDeleted = [list](int id) { return list && list->Set()->RemoveRow(id, true); };
    // the list reads itself again on every change (see changed)
    editor->OnSaved = [](int) {};
}

void TChangeListFrm::NewAction()
{
    TAssetData asset;
    // When no item is picked, nothing is opened.
    if (!ChooseAsset(asset, this))
        return;
    TChangeEditFrm *editor = MakeEditor();
    bind(editor);
    editor->show();
    editor->NewRequest(asset);
    // a window opened only for this request goes when none was started
    if (editor->Mode() == TChangeEditFrm::mdBlank)
        delete editor;
}

void TChangeListFrm::OpenAction()
{
    // With the set closed or empty, there is no current row to open.
    if (!m_set->Active() || m_set->DataSet()->IsEmpty())
        return;
    // The key comes from the current row of the grid's set.
    const int id = m_set->IdFld->AsInteger();
    TChangeEditFrm *editor = MakeEditor();
    bind(editor);
    // A row deleted since the list was read fails to load. The editor is dropped and a message is
    // shown instead.
    if (!editor->LoadRequest(id)) {
        editor->deleteLater();
        ShowInfo(u"该记录已不存在."_s);
        return;
    }
    editor->show();
}

void TChangeListFrm::PrintAction()
{
    // the rows in view and the criteria they were read with
    TProjRep::PrintDialog(this, { m_set->DataSet(), m_set->Filter()->DataSet() }, PrintGroups(m_kind).List);
}

void TChangeListFrm::Reload()
{
    // RefreshAt reads the set again and stays on the row with the same key. When the set was never
    // opened, only the counts are read again.
    if (m_set->Active())
        m_set->RefreshAt(m_set->IdFld);
    countLabels();
}

void TChangeListFrm::changed(TChangeKind kind)
{
    if (kind == m_kind)
        Reload();
}
