/*
 * Edits the extension record of one asset through a chosen style. The drop-down lists the styles;
 * choosing one reads that style's field layout and the asset's values into m_style. It then builds
 * a caption and an editor for each visible field at the stored positions on a scrolled surface and
 * fills them. Saving copies the editors back into m_style, stamps the style's id and name into
 * their fields and writes everything with SaveExtension. m_editors and m_captions run parallel to
 * m_style.Fields and hold nullptr where a field has no control.
 */
#include "EquiEditFrm.h"

#include "data/Errors.h"
#include "data/Field.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "fields/EquiFieldSet.h"
#include "fields/ui/EditBoxFrm.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/AssetSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Width of a date picker on the surface.
constexpr int DatePickerWidth = 121;
// A check box stands this much lower than an editor at the same place.
constexpr int CheckBoxDrop = 2;
// Room kept free right of and below the last editor.
constexpr int SurfaceMargin = 20;

// A text field with a pick list (PickId > 0) offers its newline-separated items, trimmed and
// without blank ones; e.g. "A\n B \n\nC" gives A, B, C. An empty result makes buildEditors use a
// plain edit.
QStringList pickEntries(const RField &field)
{
    if (field.PickId <= 0)
        return {};
    QStringList items = field.PickItem.split(u'\n');
    for (QString &item : items)
        item = item.trimmed();
    items.removeAll(QString());
    return items;
}

QString textOf(const QVariant &value)
{
    // A null value shows as empty text.
    return value.isNull() ? QString() : value.toString();
}

QVariant nullIfEmpty(const QString &text)
{
    // The counterpart of textOf for saving: empty text is stored as null.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

TEquiEditFrm::TEquiEditFrm(QWidget *parent)
    : TWinFrm(parent)
{
    // The editing right is checked before any control is created.
    TAsset::CanEdit(true);
    setObjectName(u"EquiEditFrm"_s);
    setWindowTitle(u"扩展"_s);

    auto *layout = new QVBoxLayout(this);
    auto *styleRow = new QHBoxLayout();
    styleRow->addWidget(new QLabel(u"样式"_s, this));
    cbxStyle1 = new QComboBox(this);
    cbxStyle1->setObjectName(u"cbxStyle1"_s);
    cbxStyle1->setMinimumWidth(160);
    styleRow->addWidget(cbxStyle1);
    const auto command = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    btnNew1 = command(u"btnNew1"_s, u"新建"_s);
    btnDelete1 = command(u"btnDelete1"_s, u"删除"_s);
    btnRename1 = command(u"btnRename1"_s, u"重命名"_s);
    btnDesign1 = command(u"btnDesign1"_s, u"设计"_s);
    for (QPushButton *b : { btnNew1, btnDelete1, btnRename1, btnDesign1 })
        styleRow->addWidget(b);
    styleRow->addStretch(1);
    layout->addLayout(styleRow);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    // The surface keeps the size buildEditors gives it, so the scroll area scrolls over editors
    // placed at absolute positions.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->verticalScrollBar()->setTracking(true);
    m_surface = new QWidget();
    m_surface->setObjectName(u"EditorSurface"_s);
    ScrollBox1->setWidget(m_surface);
    layout->addWidget(ScrollBox1, 1);

    auto *bottom = new QHBoxLayout();
    bottom->addStretch(1);
    btnSave1 = command(u"btnSave1"_s, u"保存"_s);
    btnCancel1 = command(u"btnCancel1"_s, u"取消"_s);
    bottom->addWidget(btnSave1);
    bottom->addWidget(btnCancel1);
    layout->addLayout(bottom);
    resize(600, 460);

    m_set = std::make_unique<TEquipmentxSet>();
    fillStyles();
    // New, Delete, Rename and Design need the customizing right; saving values does not.
    const bool customize = TAsset::CanCustomize();
    for (QPushButton *b : { btnNew1, btnDelete1, btnRename1, btnDesign1 })
        b->setEnabled(customize);

    // Only changes that happen while m_filling is false reach chooseStyle; code that changes the
    // list sets the flag around the change.
    ConnectCommand(cbxStyle1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            chooseStyle();
    });
    ConnectCommand(btnSave1, &QPushButton::clicked, this, &TEquiEditFrm::save);
    ConnectCommand(btnNew1, &QPushButton::clicked, this, &TEquiEditFrm::newStyle);
    ConnectCommand(btnRename1, &QPushButton::clicked, this, &TEquiEditFrm::renameStyle);
    ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TEquiEditFrm::deleteStyle);
    ConnectCommand(btnDesign1, &QPushButton::clicked, this, &TEquiEditFrm::design);
    // Cancel closes without reading the editors.
    connect(btnCancel1, &QPushButton::clicked, this, &QWidget::close);
}

TEquiEditFrm::~TEquiEditFrm() = default;

void TEquiEditFrm::fillStyles()
{
    m_filling = true;
    m_styles = TEquiStyleSet::LoadStyles();
    cbxStyle1->clear();
    for (const TEquiStyleData &s : m_styles)
        cbxStyle1->addItem(s.Name, IntRef(s.Id));
    // No style is selected after filling; ShowExtension then chooses the asset's style.
    cbxStyle1->setCurrentIndex(-1);
    m_filling = false;
}

const TEquiStyleData *TEquiEditFrm::selectedStyle() const
{
    const int i = cbxStyle1->currentIndex();
    // m_styles and the drop-down are filled in the same order, so the index is shared; -1 or an
    // index out of range gives nullptr.
    return i >= 0 && i < m_styles.size() ? &m_styles[i] : nullptr;
}

void TEquiEditFrm::ShowExtension(int assetId)
{
    m_assetId = assetId;
    // Opened here only to read the stored style id; chooseStyle opens the extension again for the
    // values.
    m_set->OpenExtension(assetId);
    const TField *styleId = m_set->FieldByName(TEquiFieldSet::StyleIdName);
    int index = -1;
    // A null or unknown style id leaves index -1, which shows an empty surface; when ids repeat,
    // the last match wins.
    if (!styleId->IsNull()) {
        for (qsizetype i = 0; i < m_styles.size(); ++i)
            if (m_styles[i].Id == styleId->AsInteger())
                index = int(i);
    }
    selectStyle(index);
}

void TEquiEditFrm::selectStyle(int index)
{
    // the choice runs once, whether or not the drop-down reports a change
    m_filling = true;
    cbxStyle1->setCurrentIndex(index);
    m_filling = false;
    // chooseStyle is called directly, so it runs exactly once even when the index did not change.
    chooseStyle();
}

void TEquiEditFrm::chooseStyle()
{
    const TEquiStyleData *style = selectedStyle();
    // m_style is reset first, so with no style buildEditors works on an empty field list and only
    // hides the old controls.
    m_style = REditStyle();
    if (!style) {
        buildEditors();
        return;
    }
    // The style's BoxId becomes m_style.Id. ReadStyle fills in the fields and values from the
    // extension of m_assetId that was just opened again.
    m_style.Id = style->BoxId;
    m_set->OpenExtension(m_assetId);
    m_set->ReadStyle(m_style);
    buildEditors();
    putValues();
}

void TEquiEditFrm::buildEditors()
{
    // Old controls are only hidden, not deleted; they stay children of the surface.
    for (QWidget *w : m_editors + m_captions)
        if (w)
            w->hide();
    m_editors.clear();
    m_captions.clear();
    // used gathers the geometry of each placed label and editor so the surface can be sized to
    // hold them.
    QRect used;
    for (const RBoxField &entry : std::as_const(m_style.Fields)) {
        const RField &f = entry.Field;
        QWidget *caption = nullptr;
        QWidget *editor = nullptr;
        // An invisible field gets neither caption nor editor; a system field gets only its
        // caption.
        if (f.IsVisible) {
            auto *label = new QLabel(f.FldLabel, m_surface);
            label->move(entry.LabelLeft, entry.LabelTop);
            label->adjustSize();
            caption = label;
            if (!f.IsSystem) {
                QPoint at(entry.PosLeft, entry.PosTop);
                switch (f.FldType) {
                case FieldTypes::Number: {
                    auto *e = new TzqEdit(m_surface);
                    e->SetEditType(etNumber);
                    editor = e;
                    break;
                }
                case FieldTypes::Text: {
                    const QStringList items = pickEntries(f);
                    if (items.isEmpty()) {
                        editor = new TzqEdit(m_surface);
                    } else {
                        auto *c = new TzqComboBox(m_surface);
                        c->setEditable(!f.PickOnly);
                        c->addItems(items);
                        editor = c;
                    }
                    break;
                }
                case FieldTypes::Date: {
                    auto *p = new TzqDateTimePicker(m_surface);
                    p->SetShowCheckBox(true);
                    p->setFixedWidth(DatePickerWidth);
                    editor = p;
                    break;
                }
                case FieldTypes::Memo:
                    editor = new TzqMemo(m_surface);
                    editor->resize(200, 60);
                    break;
                case FieldTypes::Boolean:
                    editor = new QCheckBox(f.FldLabel, m_surface);
                    at.ry() += CheckBoxDrop;
                    break;
                case FieldTypes::Integer: {
                    auto *e = new TzqEdit(m_surface);
                    e->SetEditType(etInteger);
                    editor = e;
                    break;
                }
                default:
                    // An unknown type leaves editor null after the message, so only the label is
                    // shown for that field.
                    GPrompter().Message(Prompter::Icon::Error,
                                        u"\r\n不能识别的字段类型%1,配置不正确."_s.arg(f.FldType));
                    break;
                }
                if (editor) {
                    editor->setProperty("FieldId", f.Id);
                    // The memo keeps its 200 by 60 size and the date picker its fixed width; other
                    // editors take their size hint.
                    if (f.FldType != FieldTypes::Memo && f.FldType != FieldTypes::Date)
                        editor->adjustSize();
                    editor->move(at);
                    editor->show();
                    used |= editor->geometry();
                }
            }
            label->show();
            used |= label->geometry();
        }
        // One entry is added for every field, even a null one, so indexes stay aligned with
        // m_style.Fields for putValues, readValues, EditorOf and CaptionOf.
        m_editors << editor;
        m_captions << caption;
    }
    // The surface is at least as large as the viewport; e.g. controls reaching x = 380 in a
    // viewport 560 wide give width max(400, 560) = 560.
    m_surface->resize(std::max(used.right() + SurfaceMargin, ScrollBox1->viewport()->width()),
                      std::max(used.bottom() + SurfaceMargin, ScrollBox1->viewport()->height()));
}

void TEquiEditFrm::putValues()
{
    for (qsizetype i = 0; i < m_style.Fields.size(); ++i) {
        // value(i) gives nullptr for a field without a control, and also past the end of the list.
        QWidget *w = m_editors.value(i);
        if (!w)
            continue;
        const RBoxField &entry = m_style.Fields[i];
        const QVariant &v = entry.Value;
        switch (entry.Field.FldType) {
        case FieldTypes::Number: {
            auto *e = static_cast<TzqEdit *>(w);
            if (v.isNull())
                e->clear();
            else if (entry.Field.Decimals > 0)
                e->setText(QString::number(v.toDouble(), 'f', entry.Field.Decimals));
            else
                e->SetAsVariant(v.toDouble());
            break;
        }
        case FieldTypes::Text:
            if (auto *c = qobject_cast<QComboBox *>(w)) {
                const QString text = textOf(v);
                int at = c->findText(text);
                // a stored value that is no longer in the list stays as it is
                if (at < 0 && !text.isEmpty()) {
                    c->addItem(text);
                    at = c->count() - 1;
                }
                c->setCurrentIndex(at);
                // An editable box also gets the text, so an empty value clears its edit line as
                // well as the index.
                if (c->isEditable())
                    c->setEditText(text);
            } else {
                static_cast<TzqEdit *>(w)->setText(textOf(v));
            }
            break;
        case FieldTypes::Date:
            static_cast<TzqDateTimePicker *>(w)->SetAsDateTime(v.isNull() ? QVariant() : QVariant(v.toDateTime()));
            break;
        case FieldTypes::Memo:
            static_cast<TzqMemo *>(w)->setPlainText(textOf(v));
            break;
        case FieldTypes::Boolean:
            // A null value shows as unchecked.
            static_cast<QCheckBox *>(w)->setChecked(!v.isNull() && v.toBool());
            break;
        case FieldTypes::Integer:
            static_cast<TzqEdit *>(w)->setText(textOf(v));
            break;
        default:
            break;
        }
    }
}

void TEquiEditFrm::readValues()
{
    for (qsizetype i = 0; i < m_style.Fields.size(); ++i) {
        QWidget *w = m_editors.value(i);
        if (!w)
            continue;
        RBoxField &entry = m_style.Fields[i];
        switch (entry.Field.FldType) {
        case FieldTypes::Number: {
            QVariant v = static_cast<TzqEdit *>(w)->AsVariant();
            // the number is kept as it is shown
            if (!v.isNull() && entry.Field.Decimals > 0) {
                const double scale = std::pow(10.0, entry.Field.Decimals);
                // Rounds to the shown decimals; e.g. with Decimals 2, 3.14159 becomes
                // round(314.159) / 100 = 3.14.
                v = std::round(v.toDouble() * scale) / scale;
            }
            entry.Value = v;
            break;
        }
        case FieldTypes::Text:
            if (auto *c = qobject_cast<QComboBox *>(w))
                entry.Value = nullIfEmpty(c->currentText());
            else
                entry.Value = nullIfEmpty(static_cast<TzqEdit *>(w)->text());
            break;
        case FieldTypes::Date:
            entry.Value = static_cast<TzqDateTimePicker *>(w)->AsDateTime();
            break;
        case FieldTypes::Memo:
            entry.Value = nullIfEmpty(static_cast<TzqMemo *>(w)->toPlainText());
            break;
        case FieldTypes::Boolean:
            // A check box always stores true or false, never null.
            entry.Value = static_cast<QCheckBox *>(w)->isChecked();
            break;
        case FieldTypes::Integer:
            entry.Value = static_cast<TzqEdit *>(w)->AsVariant();
            break;
        default:
            break;
        }
    }
}

void TEquiEditFrm::save()
{
    const TEquiStyleData *style = selectedStyle();
    // With no style selected nothing is saved and the window stays open.
    if (!style)
        return;
    // Field names match case-insensitively; a style that lacks the style id or style name field
    // aborts the save with EZqError before any editor is read.
    const auto put = [this](const QString &name, const QVariant &value) {
        for (RBoxField &entry : m_style.Fields)
            if (entry.Field.FldName.compare(name, Qt::CaseInsensitive) == 0) {
                entry.Value = value;
                return;
            }
        throw EZqError(u"没有找到%1字段"_s.arg(name));
    };
    put(TEquiFieldSet::StyleIdName, style->Id);
    put(TEquiFieldSet::StyleNameName, style->Name);
    readValues();
    // The window closes only after a successful save; on the reload path chooseStyle reads the
    // style and its stored values again, replacing what was typed.
    if (SaveOrReload([this] { return TEquipmentxSet::SaveExtension(m_style); }, [this] { chooseStyle(); }))
        close();
}

namespace {

// The name typed for a style: empty when the input was cancelled, or blank
// (which is refused with a message).
QString askStyleName(const QString &caption, const QString &prompt, const QString &initial = QString())
{
    const std::optional<QString> name = GPrompter().Input(caption, prompt, initial);
    if (!name)
        return QString();
    const QString trimmed = name->trimmed();
    // A blank name is warned about and comes back empty, so callers treat it like a cancelled
    // input.
    if (trimmed.isEmpty())
        GPrompter().Message(Prompter::Icon::Warning, u"\r\n必须填写名称\t"_s);
    return trimmed;
}

} // namespace

void TEquiEditFrm::newStyle()
{
    TEquiStyleData style;
    style.Name = askStyleName(u"新建"_s, u"请输入名称"_s);
    if (style.Name.isEmpty())
        return;
    // When AddStyle fails, nothing else changes; on success its Id goes into the new drop-down
    // item, and that item is appended and selected.
    if (!TEquiStyleSet::AddStyle(style))
        return;
    m_styles << style;
    m_filling = true;
    cbxStyle1->addItem(style.Name, IntRef(style.Id));
    m_filling = false;
    selectStyle(cbxStyle1->count() - 1);
}

void TEquiEditFrm::renameStyle()
{
    const TEquiStyleData *selected = selectedStyle();
    if (!selected)
        return;
    // A copy is edited, so m_styles and the drop-down change only after RenameStyle has succeeded.
    TEquiStyleData style = *selected;
    style.Name = askStyleName(u"重命名"_s, u"请输入新的名称"_s, selected->Name);
    if (style.Name.isEmpty())
        return;
    if (!SaveOrReload([&style] { return TEquiStyleSet::RenameStyle(style); }, {}))
        return;
    const int i = cbxStyle1->currentIndex();
    m_styles[i] = style;
    cbxStyle1->setItemText(i, style.Name);
}

void TEquiEditFrm::deleteStyle()
{
    const TEquiStyleData *selected = selectedStyle();
    if (!selected)
        return;
    const TEquiStyleData style = *selected;
    const int used = TEquiStyleSet::UseCount(style.Id);
    if (used > 0) {
        // A style still in use can be deleted only when DefaultStyleId names another style to take
        // over its records; otherwise the user is told and nothing changes.
        const int target = TEquiStyleSet::DefaultStyleId(style.Id);
        if (target <= 0) {
            ShowInfo(u"有 %1 条扩展记录使用样式\"%2\", 没有别的样式可以接替, 不能删除."_s.arg(used).arg(style.Name));
            return;
        }
        QString targetName;
        // The name stays empty when the replacing style is not among the loaded styles.
        for (const TEquiStyleData &s : std::as_const(m_styles))
            if (s.Id == target)
                targetName = s.Name;
        if (!GPrompter().OkCancel(Prompter::Icon::Warning,
                                  u"\r\n有 %1 条扩展记录使用样式\"%2\", 删除后这些记录改用样式\"%3\".\r\n"
                                  u"确定要删除项目吗?\t"_s.arg(used)
                                      .arg(style.Name, targetName)))
            return;
    } else if (!GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除项目吗?\t"_s)) {
        return;
    }
    if (!SaveOrReload([&style] { return TEquiStyleSet::DeleteStyle(style); }, {}))
        return;
    const int i = cbxStyle1->currentIndex();
    m_styles.removeAt(i);
    m_filling = true;
    cbxStyle1->removeItem(i);
    m_filling = false;
    // After removal the last style is selected, or none (-1) when the list is now empty.
    selectStyle(cbxStyle1->count() - 1);
}

void TEquiEditFrm::design()
{
    const TEquiStyleData *style = selectedStyle();
    if (!style)
        return;
    // Continues only when DesignEquiBox returns true.
    if (!DesignEquiBox(this, style->BoxId))
        return;
    // fields added in the designer need their place in the record set
    m_set = std::make_unique<TEquipmentxSet>();
    chooseStyle();
}

QWidget *TEquiEditFrm::EditorOf(int fieldId) const
{
    // The field's control is looked up by the field's id. The result is nullptr when the field is
    // absent, invisible, a system field or of an unknown type.
    for (qsizetype i = 0; i < m_style.Fields.size(); ++i)
        if (m_style.Fields[i].Field.Id == fieldId)
            return m_editors.value(i);
    return nullptr;
}

QWidget *TEquiEditFrm::CaptionOf(int fieldId) const
{
    // nullptr when the field is absent or invisible; a system field still has its caption.
    for (qsizetype i = 0; i < m_style.Fields.size(); ++i)
        if (m_style.Fields[i].Field.Id == fieldId)
            return m_captions.value(i);
    return nullptr;
}

TEquiEditFrm *ShowEquiExtension(QWidget *owner, int assetId)
{
    auto *form = new TEquiEditFrm(owner);
    // The extension is read before the window is shown, so it appears already filled.
    form->ShowExtension(assetId);
    form->show();
    return form;
}
