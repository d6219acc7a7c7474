/*
 * Builds and runs the accessories window as a stacked widget with two pages: a list page, whose
 * grid shows the data set of m_list, and an editing page for one accessory record. ShowRecord
 * opens the list for one asset id. AddAction and EditAction fill the editing page through
 * showEditor. OkAction reads the page back with readEditor and hands the record to m_list->Save
 * through SaveOrReload. The members m_assetId, m_editedId and m_editedVer carry the owning
 * equipment and the edited row's id and version from one page to the other. AddAction does nothing
 * until ShowRecord has set a positive asset id.
 */
#include "AccessoriesFrm.h"

#include "data/Errors.h"
#include "data/ZqLib.h"
#include "fields/ui/OptionLabelsFrm.h"
#include "forms/Command.h"
#include "forms/StaleSave.h"
#include "grids/Gridcx.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqEdit.h"
#include "grids/ZqPopupMenu.h"
#include "proj/OptionLabels.h"
#include "proj/PickListSet.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Creates a W owned by parent, so Qt deletes it with the parent, and gives it the object name.
template<class W> W *named(QWidget *parent, const QString &name)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    return w;
}

// Auto-default is turned off so the button does not take the default-button role when it gets
// focus; the row layout places it but the widget is owned by parent.
QPushButton *button(QWidget *parent, QHBoxLayout *row, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// A drop-down that takes free text up to the column's width.
TzqComboBox *textBox(QWidget *parent, const QString &name, int width)
{
    auto *c = named<TzqComboBox>(parent, name);
    c->setEditable(true);
    // The cap applies to typing in the line edit, e.g. width 20 for the unit box stops input at 20
    // characters.
    c->lineEdit()->setMaxLength(width);
    return c;
}

void setBoxText(TzqComboBox *c, const QString &text)
{
    // Dropping the selection first makes the box show exactly the stored text, even one that
    // matches no list item or is empty, instead of a previously picked item.
    c->setCurrentIndex(-1);
    c->setEditText(text);
}

} // namespace

// m_list is created in the initializer list because buildListPage hands its data set to the grid.
// Both pages are built before any ConnectCommand call, since those need the buttons and the action
// to exist.
TAccessoriesFrm::TAccessoriesFrm(QWidget *parent)
    : TWinFrm(parent)
    , m_list(std::make_unique<TAssetAcsList>())
{
    setObjectName(u"AccessoriesFrm"_s);
    setWindowTitle(u"附件"_s);
    resize(760, 420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Pages1 = named<QStackedWidget>(this, u"Pages1"_s);
    layout->addWidget(Pages1);
    buildListPage();
    buildEditPage();
    Pages1->setCurrentWidget(ListPage1);

    ConnectCommand(btnAdd1, &QPushButton::clicked, this, &TAccessoriesFrm::AddAction);
    ConnectCommand(btnEdit1, &QPushButton::clicked, this, &TAccessoriesFrm::EditAction);
    ConnectCommand(btnDelete1, &QPushButton::clicked, this, &TAccessoriesFrm::DeleteAction);
    ConnectCommand(DeleteAction1, &QAction::triggered, this, &TAccessoriesFrm::DeleteAction);
    ConnectCommand(btnExit1, &QPushButton::clicked, this, [this] { close(); });
    // The lambda drops the bool that OkAction returns.
    ConnectCommand(btnOk1, &QPushButton::clicked, this, [this] { OkAction(); });
    ConnectCommand(btnCancel1, &QPushButton::clicked, this, &TAccessoriesFrm::CancelAction);
    ConnectCommand(btnLabel1, &QPushButton::clicked, this, &TAccessoriesFrm::LabelAction);
}

TAccessoriesFrm::~TAccessoriesFrm()
{
    // the grid goes before the set whose data set it shows
    delete Grid1;
    Grid1 = nullptr;
}

void TAccessoriesFrm::buildListPage()
{
    ListPage1 = named<QWidget>(Pages1, u"ListPage1"_s);
    auto *layout = new QVBoxLayout(ListPage1);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *commands = new QHBoxLayout();
    btnAdd1 = button(ListPage1, commands, u"btnAdd1"_s, u"添加"_s);
    btnEdit1 = button(ListPage1, commands, u"btnEdit1"_s, u"修改"_s);
    btnDelete1 = button(ListPage1, commands, u"btnDelete1"_s, u"删除"_s);
    commands->addStretch();
    btnExit1 = button(ListPage1, commands, u"btnExit1"_s, u"退出"_s);
    layout->addLayout(commands);

    auto *gridPanel = new QWidget(ListPage1);
    // EditAction and DeleteAction act on the current row of m_list's data set, the same set this
    // grid is given.
    Grid1 = new TGridcx(gridPanel, TAccessoriesSet::LayoutKey, m_list->DataSet());
    Grid1->setObjectName(u"Grid1"_s);
    layout->addWidget(gridPanel, 1);
    // double-clicking a row does nothing here
    DeleteAction1 = new QAction(u"删除"_s, this);
    DeleteAction1->setObjectName(u"DeleteAction1"_s);
    // The separator and the delete action are appended after the grid's own popup items.
    Grid1->PopupMenuZq->AddSeparator();
    Grid1->PopupMenuZq->AddAction(DeleteAction1);
    Pages1->addWidget(ListPage1);
}

void TAccessoriesFrm::buildEditPage()
{
    EditPage1 = named<QWidget>(Pages1, u"EditPage1"_s);
    auto *layout = new QVBoxLayout(EditPage1);
    auto *grid = new QGridLayout();
    // Puts a caption and its box side by side: card column col uses grid columns 2*col and
    // 2*col+1, e.g. col 1 puts the label in column 2 and the box in 3. setBuddy ties the label's
    // shortcut to the box, and the label is returned so the caller can keep and name it.
    const auto place = [this, grid](int row, int col, const QString &caption, QWidget *box) {
        auto *label = new QLabel(caption, EditPage1);
        label->setBuddy(box);
        grid->addWidget(label, row, col * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, col * 2 + 1);
        return label;
    };
    cbxProductName1 = textBox(EditPage1, u"cbxProductName1"_s, 50);
    cbxPartNo1 = textBox(EditPage1, u"cbxPartNo1"_s, 50);
    cbxMadein1 = textBox(EditPage1, u"cbxMadein1"_s, 50);
    cbxUnit1 = textBox(EditPage1, u"cbxUnit1"_s, 20);
    cbxClassA1 = textBox(EditPage1, u"cbxClassA1"_s, 30);
    // the classes the user keeps in the pick list only help
    cbxClassA1->addItems(PickListOf(PickListSlot::AttachKind));
    place(0, 0, u"名称"_s, cbxProductName1);
    place(0, 1, u"规格"_s, cbxPartNo1);
    place(1, 0, u"产地"_s, cbxMadein1);
    place(1, 1, u"单位"_s, cbxUnit1);
    place(2, 0, u"分类"_s, cbxClassA1);

    // the captions are the accessory labels as they stand now
    TzqEdit **texts[] = { &edtS1, &edtS2, &edtS3 };
    QLabel **textLabels[] = { &lblS1, &lblS2, &lblS3 };
    TzqEdit **numbers[] = { &edtF1, &edtF2, &edtF3 };
    QLabel **numberLabels[] = { &lblF1, &lblF2, &lblF3 };
    // Each pass builds one text box and one number box in row 3+i; e.g. i = 0 puts edtS1 in column
    // 0 and edtF1 in column 1 of row 3. The arrays of member addresses let one loop fill the named
    // members.
    for (int i = 0; i < 3; ++i) {
        *texts[i] = named<TzqEdit>(EditPage1, u"edtS%1"_s.arg(i + 1));
        (*texts[i])->setMaxLength(50);
        *textLabels[i] = place(3 + i, 0, AccessoryStrLabel(i + 1), *texts[i]);
        (*textLabels[i])->setObjectName(u"lblS%1"_s.arg(i + 1));
        *numbers[i] = named<TzqEdit>(EditPage1, u"edtF%1"_s.arg(i + 1));
        (*numbers[i])->SetEditType(etNumber);
        *numberLabels[i] = place(3 + i, 1, AccessoryFloatLabel(i + 1), *numbers[i]);
        (*numberLabels[i])->setObjectName(u"lblF%1"_s.arg(i + 1));
    }
    edtRemark1 = named<TzqEdit>(EditPage1, u"edtRemark1"_s);
    edtRemark1->setMaxLength(50);
    place(6, 0, u"备注"_s, edtRemark1);
    // The remark box is taken back out and added again spanning grid columns 1 to 3, so it crosses
    // both halves of the page while its label stays in column 0.
    grid->removeWidget(edtRemark1);
    grid->addWidget(edtRemark1, 6, 1, 1, 3);
    // Only the box columns stretch, so the caption columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    layout->addStretch();

    auto *commands = new QHBoxLayout();
    btnLabel1 = button(EditPage1, commands, u"btnLabel1"_s, u"标签"_s);
    commands->addStretch();
    btnOk1 = button(EditPage1, commands, u"btnOk1"_s, u"确定"_s);
    btnCancel1 = button(EditPage1, commands, u"btnCancel1"_s, u"取消"_s);
    layout->addLayout(commands);
    Pages1->addWidget(EditPage1);
}

bool TAccessoriesFrm::Editing() const
{
    return Pages1->currentWidget() == EditPage1;
}

// A zero or negative id is kept as 0. Resetting m_editedId leaves no edited row carried over from
// the previous equipment.
void TAccessoriesFrm::ShowRecord(const TAssetData &asset)
{
    m_assetId = asset.Id > 0 ? asset.Id : 0;
    m_editedId = 0;
    if (m_assetId > 0) {
        m_list->OpenFor(m_assetId);
    } else {
        // no equipment: an empty list to which nothing is added
        m_list->Set()->Close();
        m_list->DataSet()->CreateDataSet();
    }
    Pages1->setCurrentWidget(ListPage1);
}

// Id and RowVer are kept so readEditor puts them back into the record that is saved.
void TAccessoriesFrm::showEditor(const TAccessoryData &d)
{
    m_editedId = d.Id;
    m_editedVer = d.RowVer;
    setBoxText(cbxProductName1, d.ProductName);
    setBoxText(cbxPartNo1, d.PartNo);
    setBoxText(cbxMadein1, d.Madein);
    setBoxText(cbxUnit1, d.Unit);
    setBoxText(cbxClassA1, d.ClassA);
    edtS1->setText(d.S1);
    edtS2->setText(d.S2);
    edtS3->setText(d.S3);
    // The numbers go in through SetAsVariant, so a null value shows as an empty box.
    edtF1->SetAsVariant(d.F1);
    edtF2->SetAsVariant(d.F2);
    edtF3->SetAsVariant(d.F3);
    edtRemark1->setText(d.Remark);
    Pages1->setCurrentWidget(EditPage1);
    cbxProductName1->setFocus();
}

// currentText gives typed text even when it matches no drop-down item.
bool TAccessoriesFrm::readEditor(TAccessoryData &d)
{
    d.Id = m_editedId;
    d.RowVer = m_editedVer;
    // The owner always comes from the window's equipment, not from the record shown.
    d.EqiId = m_assetId;
    d.ProductName = cbxProductName1->currentText();
    d.PartNo = cbxPartNo1->currentText();
    d.Madein = cbxMadein1->currentText();
    d.Unit = cbxUnit1->currentText();
    d.ClassA = cbxClassA1->currentText();
    d.S1 = edtS1->text();
    d.S2 = edtS2->text();
    d.S3 = edtS3->text();
    d.Remark = edtRemark1->text();
    // an empty box is null; a text that is no number is refused, never
    // stored as 0
    const struct
    {
        TzqEdit *box;
        QLabel *caption;
        QVariant *value;
    } numbers[] = { { edtF1, lblF1, &d.F1 }, { edtF2, lblF2, &d.F2 }, { edtF3, lblF3, &d.F3 } };
    // The boxes are read in the order F1, F2, F3; the first one whose AsVariant throws EZqError
    // ends the read with false, and the text fields of d are already filled by then.
    for (const auto &n : numbers) {
        try {
            *n.value = n.box->AsVariant();
        } catch (const EZqError &) {
            // The caption comes from the label, so the message names the field under its current
            // accessory label.
            ShowInfo(u"%1: \"%2\" 不是有效的数字."_s.arg(n.caption->text(), n.box->text().trimmed()));
            n.box->setFocus();
            return false;
        }
    }
    return true;
}

void TAccessoriesFrm::AddAction()
{
    // Without equipment the command ends here, so the empty list ShowRecord made gets no rows.
    if (m_assetId <= 0)
        return;
    // The value CanAdd returns is not looked at; it is called before the editor opens.
    TAssetAcsList::CanAdd();
    TAccessoryData d;
    d.EqiId = m_assetId;
    showEditor(d);
}

void TAccessoriesFrm::EditAction()
{
    TDataSet *ds = m_list->DataSet();
    // Needs an active, nonempty set; the editor gets the current row as AsData reads it.
    if (!ds->Active() || ds->IsEmpty())
        return;
    TAssetAcsList::CanEdit();
    showEditor(m_list->Set()->AsData());
}

void TAccessoriesFrm::DeleteAction()
{
    // The second lambda, which reopens the list for the same equipment, is passed to SaveOrReload
    // as the reload step.
    SaveOrReload([this] { return m_list->Delete(); }, [this] { m_list->OpenFor(m_assetId); });
}

bool TAccessoriesFrm::OkAction()
{
    // Nothing is saved while the list page is shown, or when a number box fails in readEditor.
    if (!Editing())
        return false;
    TAccessoryData d;
    if (!readEditor(d))
        return false;
    // a failed save keeps the page open
    const auto reload = [this, id = d.Id] {
        // The id is captured by value. After reopening, Locate finds the row by its id field and
        // the editor is refilled with the stored values and version; an id of 0 or less, or a row
        // no longer found, goes back to the list.
        m_list->OpenFor(m_assetId);
        if (id > 0 && m_list->DataSet()->Locate(m_list->IdFld()->FieldName(), id))
            showEditor(m_list->Set()->AsData());
        else
            Pages1->setCurrentWidget(ListPage1);
    };
    // d is captured by reference, so the id and version Save leaves in it are the ones copied into
    // m_editedId and m_editedVer next.
    if (!SaveOrReload([this, &d] { return m_list->Save(d); }, reload))
        return false;
    m_editedId = d.Id;
    m_editedVer = d.RowVer;
    Pages1->setCurrentWidget(ListPage1);
    return true;
}

void TAccessoriesFrm::CancelAction()
{
    // The boxes keep their text until showEditor refills them.
    Pages1->setCurrentWidget(ListPage1);
}

void TAccessoriesFrm::LabelAction()
{
    // the new captions show the next time the window is opened
    EditAccessoryLabels(this);
}

TAccessoriesFrm *ShowAccessories(QWidget *owner, const TAssetData &asset)
{
    // The window is a child of owner, so Qt deletes it with the owner. show runs before
    // ShowRecord, so the list is opened with the window already visible.
    auto *w = new TAccessoriesFrm(owner);
    w->show();
    w->ShowRecord(asset);
    return w;
}
