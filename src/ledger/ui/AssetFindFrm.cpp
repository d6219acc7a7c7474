/*
 * Builds a one-page dialog of equipment search criteria and, when it closes, copies them into the
 * TAssetWhere filter it was given. Free text goes in plain boxes and editable drop-downs.
 * Department, category, statuses and kinds are held as records in the m_ members and shown by name
 * in read-only boxes. The "..." buttons open pickers whose callbacks go through the Set methods,
 * which keep each held record and its box in step. The constructor ends with a reset, so the
 * window starts empty whatever the filter holds, and CloseQuery then overwrites every criterion
 * the form owns.
 */
#include "AssetFindFrm.h"

#include "DeptEditFrm.h"
#include "EquiCataFrm.h"
#include "EquiKindFrm.h"
#include "EquiStatusFrm.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "proj/PickListSet.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

TzqEdit *newEdit(QWidget *parent, const QString &name)
{
    auto *e = new TzqEdit(parent);
    e->setObjectName(name);
    return e;
}

// Editable, so a value missing from the pick list can still be typed and written as a criterion.
TzqComboBox *newCombo(QWidget *parent, const QString &name)
{
    auto *c = new TzqComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    return c;
}

// autoDefault is off so that focusing a "..." button never makes it the button Enter presses.
QPushButton *newDots(QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(u"..."_s, parent);
    b->setObjectName(name);
    b->setFixedWidth(28);
    b->setAutoDefault(false);
    return b;
}

// A read-only box with its "..." button on one row.
QWidget *withDots(QWidget *parent, TzqEdit *edit, QPushButton *button)
{
    // Zero margins let the box-and-button pair line up with the plain boxes in the neighbouring
    // grid cells.
    auto *row = new QWidget(parent);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // The edit and button were created on the page; reparenting moves them into the row so the
    // row's layout can manage them.
    edit->setParent(row);
    button->setParent(row);
    // The box only displays the held record's name. WriteCriteria reads m_dept or m_cata, never
    // this text, so typing here could not change a criterion.
    edit->setReadOnly(true);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return row;
}

// Clearing first means a second fill replaces the items instead of appending duplicates.
void fillCombo(TzqComboBox *combo, int slot)
{
    combo->clear();
    combo->addItems(PickListOf(slot));
}

void clearCombo(TzqComboBox *combo)
{
    // An editable combo keeps its typed text after the index is reset, so both calls are needed
    // for currentText() to become empty, which WriteCriteria then writes as an empty criterion.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

} // namespace

TAssetFindFrm::TAssetFindFrm(TAssetWhere *where, QWidget *parent)
    : TADlgFrm(parent)
    , m_where(where)
{
    setObjectName(u"AssetFindFrm"_s);
    setWindowTitle(u"查找"_s);

    auto *outer = new QVBoxLayout(ClientArea);
    outer->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName(u"PageControl1"_s);
    outer->addWidget(PageControl1);
    auto *page = new QWidget(PageControl1);
    page->setObjectName(u"TabSheet1"_s);
    PageControl1->addTab(page, u"设备信息"_s);

    auto *grid = new QGridLayout(page);
    int row = 0;
    // Places a caption and its control on the current row. Column 0 puts them in grid columns 0
    // and 1, and column 2 in columns 2 and 3. row is captured by reference, so each ++row moves
    // the next pair down. The buddy lets the label's mnemonic focus the control.
    const auto add = [&](const QString &caption, QWidget *control, int column = 0) {
        auto *label = new QLabel(caption, page);
        label->setBuddy(control);
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
    };

    edtCode1 = newEdit(page, u"edtCode1"_s);
    edtEqiName1 = newEdit(page, u"edtEqiName1"_s);
    add(u"设备编码"_s, edtCode1);
    add(u"设备名称"_s, edtEqiName1, 2);
    ++row;
    edtPartNo1 = newEdit(page, u"edtPartNo1"_s);
    edtMainCode1 = newEdit(page, u"edtMainCode1"_s);
    add(u"规格型号"_s, edtPartNo1);
    add(u"主机编号"_s, edtMainCode1, 2);
    ++row;
    edtManufactory1 = newEdit(page, u"edtManufactory1"_s);
    edtDept1 = newEdit(page, u"edtDept1"_s);
    btnDept1 = newDots(page, u"btnDept1"_s);
    add(u"制造厂家"_s, edtManufactory1);
    add(u"使用部门"_s, withDots(page, edtDept1, btnDept1), 2);
    ++row;
    edtStatus1 = newEdit(page, u"edtStatus1"_s);
    btnStatus1 = newDots(page, u"btnStatus1"_s);
    edtFixPlace1 = newEdit(page, u"edtFixPlace1"_s);
    add(u"设备状况"_s, withDots(page, edtStatus1, btnStatus1));
    add(u"安装地点"_s, edtFixPlace1, 2);
    ++row;
    cbxAbcKind1 = newCombo(page, u"cbxAbcKind1"_s);
    cbxFundSource1 = newCombo(page, u"cbxFundSource1"_s);
    add(u"ABC分类"_s, cbxAbcKind1);
    add(u"资金来源"_s, cbxFundSource1, 2);
    ++row;
    cbxChkAcpt1 = newCombo(page, u"cbxChkAcpt1"_s);
    add(u"验收情况"_s, cbxChkAcpt1);
    ++row;

    dtpBuyDate1 = new TzqDateTimePicker(page);
    dtpBuyDate1->setObjectName(u"dtpBuyDate1"_s);
    dtpBuyDate1->SetShowCheckBox(true);
    dtpBuyDate2 = new TzqDateTimePicker(page);
    dtpBuyDate2->setObjectName(u"dtpBuyDate2"_s);
    dtpBuyDate2->SetShowCheckBox(true);
    add(u"购置日期"_s, dtpBuyDate1);
    add(u"至"_s, dtpBuyDate2, 2);
    ++row;

    edtCata1 = newEdit(page, u"edtCata1"_s);
    btnCata1 = newDots(page, u"btnCata1"_s);
    edtKinds1 = newEdit(page, u"edtKinds1"_s);
    btnKinds1 = newDots(page, u"btnKinds1"_s);
    add(u"设备分类"_s, withDots(page, edtCata1, btnCata1));
    add(u"设备标识"_s, withDots(page, edtKinds1, btnKinds1), 2);
    ++row;
    edtKeyword1 = newEdit(page, u"edtKeyword1"_s);
    add(u"关键字"_s, edtKeyword1);
    // Columns 1 and 3 hold the controls, so they take the spare width. The stretch row below the
    // last used row keeps the rows packed at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row + 1, 1);

    btnReset1 = new QPushButton(u"重置"_s, this);
    btnReset1->setObjectName(u"btnReset1"_s);
    btnReset1->setAutoDefault(false);
    // Index 0 puts Reset before the buttons m_buttonRow already holds.
    m_buttonRow->insertWidget(0, btnReset1);

    // Backspace or Delete in a box holding a record lets go of it
    edtDept1->installEventFilter(this);
    edtCata1->installEventFilter(this);

    ConnectCommand(btnDept1, &QPushButton::clicked, this, &TAssetFindFrm::btnDept1Click);
    ConnectCommand(btnStatus1, &QPushButton::clicked, this, &TAssetFindFrm::btnStatus1Click);
    ConnectCommand(btnCata1, &QPushButton::clicked, this, &TAssetFindFrm::btnCata1Click);
    ConnectCommand(btnKinds1, &QPushButton::clicked, this, &TAssetFindFrm::btnKinds1Click);
    ConnectCommand(btnReset1, &QPushButton::clicked, this, &TAssetFindFrm::btnReset1Click);

    PageControl1->setCurrentIndex(0);
    // Each drop-down gets its own pick list slot. The reset that follows only deselects them and
    // leaves their items in place.
    fillCombo(cbxAbcKind1, PickListSlot::AbcClass);
    fillCombo(cbxFundSource1, PickListSlot::FundSource);
    fillCombo(cbxChkAcpt1, PickListSlot::AcceptState);
    // the window never shows the filter's present criteria
    btnReset1Click();
}

void TAssetFindFrm::SetDept(const std::optional<TDeptData> &dept)
{
    // nullopt empties both the held record and the box. WriteCriteria later writes the record's
    // Code, not the Name shown here.
    m_dept = dept;
    edtDept1->setText(dept ? dept->Name : QString());
}

void TAssetFindFrm::SetCata(const std::optional<TEquiCataData> &cata)
{
    m_cata = cata;
    edtCata1->setText(cata ? cata->Name : QString());
}

void TAssetFindFrm::SetStatuses(const REquiStatus &statuses)
{
    m_statuses = statuses;
    QStringList names;
    for (const TEquiStateData &s : statuses)
        names << s.Name;
    // The names are joined without spaces, so statuses named A and B show as "A,B", and an empty
    // list gives an empty box.
    edtStatus1->setText(names.join(u','));
}

void TAssetFindFrm::SetKinds(const TEquikindDatas &kinds)
{
    m_kinds = kinds;
    QStringList names;
    for (const TEquikindData &k : kinds)
        names << k.KindName;
    edtKinds1->setText(names.join(u','));
}

void TAssetFindFrm::btnDept1Click()
{
    // The current department's Id is passed so the picker can start on it, with -1 when none is
    // held.
    PickDept(this, m_dept ? m_dept->Id : -1, [this](const TDeptData &d) { SetDept(d); });
}

void TAssetFindFrm::btnStatus1Click()
{
    // The picker works on a copy, so m_statuses changes only through SetStatuses in the callback,
    // which always returns true.
    REquiStatus chosen = m_statuses;
    PickStatuses(this, chosen, [this](const REquiStatus &statuses) {
        SetStatuses(statuses);
        return true;
    });
}

void TAssetFindFrm::btnCata1Click()
{
    PickCata(this, m_cata ? m_cata->Id : -1, [this](const TEquiCataData &c) { SetCata(c); });
}

void TAssetFindFrm::btnKinds1Click()
{
    // the chosen kinds are preset by name, all of them
    QStringList names;
    // Kinds are handed to the picker by KindName, in the order they are held.
    for (const TEquikindData &k : m_kinds)
        names << k.KindName;
    PickKinds(this, names, [this](const TEquikindDatas &kinds) {
        SetKinds(kinds);
        return true;
    });
}

void TAssetFindFrm::btnReset1Click()
{
    // Only the free-text boxes are cleared here. The four record-backed boxes are emptied through
    // their Set methods so the held records go with them.
    for (TzqEdit *e : { edtCode1, edtEqiName1, edtPartNo1, edtMainCode1, edtManufactory1, edtFixPlace1, edtKeyword1 })
        e->clear();
    SetDept(std::nullopt);
    SetCata(std::nullopt);
    SetStatuses({});
    SetKinds({});
    for (TzqComboBox *c : { cbxAbcKind1, cbxFundSource1, cbxChkAcpt1 })
        clearCombo(c);
    // The date pickers have their own Reset. The purchase date range thus starts over in both
    // pickers.
    dtpBuyDate1->Reset();
    dtpBuyDate2->Reset();
}

void TAssetFindFrm::WriteCriteria()
{
    TAssetWhere *w = m_where;
    // Every criterion is written unconditionally, so an empty box clears the matching criterion in
    // the filter rather than leaving it.
    w->CodeFld->SetAsString(edtCode1->text());
    w->EqiNameFld->SetAsString(edtEqiName1->text());
    w->PartNoFld->SetAsString(edtPartNo1->text());
    w->MainCodeFld->SetAsString(edtMainCode1->text());
    w->ManufactoryFld->SetAsString(edtManufactory1->text());
    // Department and category go in by Code. With nothing held, an empty string is written.
    w->DeptCodeFld->SetAsString(m_dept ? m_dept->Code : QString());
    w->SetStatus(m_statuses);
    w->FixPlaceFld->SetAsString(edtFixPlace1->text());
    w->AbcKindFld->SetAsString(cbxAbcKind1->currentText());
    w->FundSourceFld->SetAsString(cbxFundSource1->currentText());
    w->ChkAcptFld->SetAsString(cbxChkAcpt1->currentText());
    w->BuyDate1Fld->SetValue(dtpBuyDate1->AsDate());
    w->BuyDate2Fld->SetValue(dtpBuyDate2->AsDate());
    w->CataCodeFld->SetAsString(m_cata ? m_cata->Code : QString());
    w->SetKinds(m_kinds);
    w->KeywordFld->SetAsString(edtKeyword1->text());
}

bool TAssetFindFrm::CloseQuery()
{
    // The criteria are written on every close, and returning true means this form never holds the
    // window open.
    WriteCriteria();
    return true;
}

bool TAssetFindFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the department and category boxes are handled. The status and kinds
    // boxes are not watched and are emptied only by the reset or a new pick.
    if (event->type() == QEvent::KeyPress && (watched == edtDept1 || watched == edtCata1)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            if (watched == edtDept1)
                SetDept(std::nullopt);
            else
                SetCata(std::nullopt);
            // Returning true swallows the key, so the read-only edit never receives it.
            return true;
        }
    }
    return TADlgFrm::eventFilter(watched, event);
}

bool FindAssets(QWidget *parent, TAssetWhere *where)
{
    // A null filter returns false without building the window.
    if (!where)
        return false;
    // The form lives on the stack for the modal run. Without a parent it is owned by ZqMainForm().
    TAssetFindFrm form(where, parent ? parent : ZqMainForm());
    return ExecModal(&form) == QDialog::Accepted;
}
