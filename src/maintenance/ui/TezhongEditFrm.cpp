/*
 * Edits the inspection settings stored for one item of equipment in a modal dialog and records new
 * inspections through a small nested dialog. Show loads the stored settings or prepares new ones
 * from the item, show fills the boxes and remembers the record in m_data, and Data overlays the
 * editable boxes on that record. Every write runs through SaveOrReload with reload as the
 * fallback, so a refused write re-reads what is stored. m_saved tracks whether settings exist and
 * gates delete and inspection; EditSpecial ties the steps together for callers.
 */
#include "TezhongEditFrm.h"

#include "data/DateUtils.h"
#include "data/ZqLib.h"
#include "forms/ColumnLimits.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/AssetEditFrm.h"
#include "proj/Operator.h"
#include "proj/PickListSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Read-only boxes show values taken from the item or the store, not settings the operator edits.
TzqEdit *edit(QWidget *parent, const QString &name, bool readOnly = false)
{
    auto *e = new TzqEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// "登记检验": the number, date and inspector of a new inspection.
class TCheckupDlgFrm : public TADlgFrm
{
public:
    explicit TCheckupDlgFrm(QWidget *parent)
        : TADlgFrm(parent)
    {
        setObjectName(u"CheckupDlgFrm"_s);
        setWindowTitle(u"登记检验"_s);
        auto *form = new QFormLayout(ClientArea);
        edtChkDate1 = new TzqDateTimePicker(ClientArea);
        edtChkDate1->setObjectName(u"edtChkDate1"_s);
        // The date starts at today; number and inspector may stay empty.
        edtChkDate1->SetAsDate(QDate::currentDate());
        edtChkCode1 = edit(ClientArea, u"edtChkCode1"_s);
        edtChkman1 = edit(ClientArea, u"edtChkman1"_s);
        form->addRow(u"检定日期"_s, edtChkDate1);
        form->addRow(u"检验报告编号"_s, edtChkCode1);
        form->addRow(u"检验人"_s, edtChkman1);
        LimitToColumns(this, u"checkups"_s);
    }
    TzqDateTimePicker *edtChkDate1;
    TzqEdit *edtChkCode1;
    TzqEdit *edtChkman1;

protected:
    bool CloseQuery() override
    {
        // Only a missing date keeps the dialog from closing, after telling the operator why.
        if (edtChkDate1->AsDate().isNull()) {
            ShowInfo(u"请输入检定日期."_s);
            return false;
        }
        return true;
    }
};

} // namespace

TTezhongEditFrm *TTezhongEditFrm::Create(QWidget *parent)
{
    // Called before construction, so a refused right stops here before any window is built.
    TTezhong::CanOpen();
    return new TTezhongEditFrm(parent);
}

TTezhongEditFrm::TTezhongEditFrm(QWidget *parent)
    : TaFrm(parent)
{
    setObjectName(u"TezhongEditFrm"_s);
    setWindowTitle(u"特种设备"_s);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    // Columns 1 and 3 hold the boxes and take the extra width; the labels sit in columns 0 and 2.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Places a right-aligned label at row and column and its box in the next column, spanning span
    // columns; a span of 3 covers the rest of the row.
    const auto add = [this, grid](const QString &label, QWidget *box, int row, int column, int span = 1) {
        auto *l = new QLabel(label, this);
        l->setBuddy(box);
        grid->addWidget(l, row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(box, row, column + 1, 1, span);
    };
    txtAssetCode1 = edit(this, u"txtAssetCode1"_s, true);
    txtAssetName1 = edit(this, u"txtAssetName1"_s, true);
    txtAssetPartno1 = edit(this, u"txtAssetPartno1"_s, true);
    edtChecktype1 = new TzqComboBox(this);
    edtChecktype1->setObjectName(u"edtChecktype1"_s);
    edtChecktype1->setEditable(true);
    edtChecktype1->addItems(PickListOf(PickListSlot::InspectionType));
    edtUseCode1 = edit(this, u"edtUseCode1"_s);
    edtDesigner1 = edit(this, u"edtDesigner1"_s);
    edtInstaller1 = edit(this, u"edtInstaller1"_s);
    edtCheckdays1 = edit(this, u"edtCheckdays1"_s);
    edtCheckdays1->SetEditType(etInteger);
    edtDaysUnit1 = new TzqRecComboBox(this);
    edtDaysUnit1->setObjectName(u"edtDaysUnit1"_s);
    edtDaysUnit1->LoadCareUnits();
    edtCareman1 = new TzqComboBox(this);
    edtCareman1->setObjectName(u"edtCareman1"_s);
    edtCareman1->setEditable(true);
    edtRemarks1 = edit(this, u"edtRemarks1"_s);
    txtLastChkdate1 = edit(this, u"txtLastChkdate1"_s, true);
    txtNextChkdate1 = edit(this, u"txtNextChkdate1"_s, true);

    // Period number and unit share one cell, the number taking the width.
    auto *period = new QWidget(this);
    auto *periodLayout = new QHBoxLayout(period);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    edtCheckdays1->setParent(period);
    edtDaysUnit1->setParent(period);
    periodLayout->addWidget(edtCheckdays1, 1);
    periodLayout->addWidget(edtDaysUnit1);

    add(u"设备编号"_s, txtAssetCode1, 0, 0);
    add(u"设备名称"_s, txtAssetName1, 0, 2);
    add(u"型号规格"_s, txtAssetPartno1, 1, 0, 3);
    add(u"定检类别"_s, edtChecktype1, 2, 0);
    add(u"使用证编号"_s, edtUseCode1, 2, 2);
    add(u"设计单位"_s, edtDesigner1, 3, 0);
    add(u"安装单位"_s, edtInstaller1, 3, 2);
    add(u"检定周期"_s, period, 4, 0);
    add(u"负责人"_s, edtCareman1, 4, 2);
    add(u"检定日期"_s, txtLastChkdate1, 5, 0);
    add(u"有效日期"_s, txtNextChkdate1, 5, 2);
    add(u"备注"_s, edtRemarks1, 6, 0, 3);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout();
    btnCheckup1 = new QPushButton(u"登记检验"_s, this);
    btnCheckup1->setObjectName(u"btnCheckup1"_s);
    buttons->addWidget(btnCheckup1);
    buttons->addStretch(1);
    btnOk1 = new QPushButton(u"确定"_s, this);
    btnOk1->setObjectName(u"btnOk1"_s);
    btnCancel1 = new QPushButton(u"取消"_s, this);
    btnCancel1->setObjectName(u"btnCancel1"_s);
    btnDelete1 = new QPushButton(u"删除"_s, this);
    btnDelete1->setObjectName(u"btnDelete1"_s);
    for (QPushButton *b : { btnOk1, btnCancel1, btnDelete1 })
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The dialog closes only when the save or delete went through; a refused one leaves it open
    // with what reload showed.
    ConnectCommand(btnOk1, &QPushButton::clicked, this, [this] {
        if (OkAction())
            accept();
    });
    ConnectCommand(btnDelete1, &QPushButton::clicked, this, [this] {
        if (DeleteAction())
            accept();
    });
    ConnectCommand(btnCheckup1, &QPushButton::clicked, this, &TTezhongEditFrm::CheckupAction);
    connect(btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    LimitToColumns(this, u"tezhongs"_s);
    resize(600, sizeHint().height());
}

void TTezhongEditFrm::show(const TTezhongData &d)
{
    m_data = d;
    txtAssetCode1->setText(d.AssetCode);
    txtAssetName1->setText(d.AssetName);
    txtAssetPartno1->setText(d.AssetPartno);
    edtChecktype1->setEditText(d.Checktype);
    edtUseCode1->setText(d.UseCode);
    edtDesigner1->setText(d.Designer);
    edtInstaller1->setText(d.Installer);
    edtCheckdays1->SetAsInteger(d.Checkdays);
    // the record's unit, or the first one
    edtDaysUnit1->SelectCareUnit(d.DaysUnit.Id);
    edtCareman1->setEditText(d.Careman);
    edtRemarks1->setText(d.Remarks);
    // Empty dates show as blank text.
    txtLastChkdate1->setText(d.LastChkdate.isNull() ? QString() : ZqDate::DateToStr(d.LastChkdate.toDateTime()));
    txtNextChkdate1->setText(d.NextChkdate.isNull() ? QString() : ZqDate::DateToStr(d.NextChkdate.toDateTime()));
    // Delete and inspection need settings that are stored.
    btnDelete1->setEnabled(m_saved);
    btnCheckup1->setEnabled(m_saved);
}

void TTezhongEditFrm::Show(const TAssetData &asset)
{
    TTezhongData d;
    // Load fills d and reports whether the item has settings.
    m_saved = TTezhong::Load(asset.Id, d);
    if (!m_saved) {
        // New settings start from an empty record carrying only the item's fields.
        d = TTezhongData();
        d.AssetId = asset.Id;
        d.AssetCode = asset.Code;
        d.AssetName = asset.EqiName;
        // When the operator's code right hides part numbers, HiddenValueText is shown instead of
        // the item's part number.
        d.AssetPartno = CurrentCodeRight && !CurrentCodeRight->PartnoVisible ? HiddenValueText() : asset.PartNo;
        d.AssetUseDept = asset.UseDeptName;
        d.AssetFixplace = asset.FixPlace;
        d.AssetFunctionary = asset.Functionary;
        d.Manufactory = asset.Manufactory;
        d.Checkdays = 1;
        // The first unit the constructor loaded into the box; with no units DaysUnit keeps its
        // default.
        if (const TCareUnitData *first = edtDaysUnit1->SelectedCareUnit())
            d.DaysUnit = *first;
    }
    show(d);
}

TTezhongData TTezhongEditFrm::Data() const
{
    // Fields without a box, such as the item, the version and the latest inspection, come from
    // m_data unchanged.
    TTezhongData d = m_data;
    d.Checktype = edtChecktype1->currentText();
    d.UseCode = edtUseCode1->text();
    d.Designer = edtDesigner1->text();
    d.Installer = edtInstaller1->text();
    d.Checkdays = edtCheckdays1->AsInteger();
    const TCareUnitData *unit = edtDaysUnit1->SelectedCareUnit();
    // No selection gives an empty unit.
    d.DaysUnit = unit ? *unit : TCareUnitData();
    d.Careman = edtCareman1->currentText();
    d.Remarks = edtRemarks1->text();
    return d;
}

void TTezhongEditFrm::reload()
{
    TTezhongData stored;
    m_saved = TTezhong::Load(m_data.AssetId, stored);
    if (m_saved)
        show(stored);
    else {
        // gone meanwhile: what is typed stays, to be saved as new settings
        TTezhongData d = Data();
        // The version is set to -1 for a record no longer stored, and m_saved is false, so delete
        // and inspection are disabled.
        d.RowVer = -1;
        show(d);
    }
}

bool TTezhongEditFrm::OkAction()
{
    TTezhongData d = Data();
    // SaveOrReload runs the save; when it is refused, reload runs and this returns false with the
    // dialog still open.
    if (!SaveOrReload([&] { return TTezhong::Save(d); }, [this] { reload(); }))
        return false;
    m_saved = true;
    // the due date follows the period just saved
    TTezhongData stored;
    // Falls back to what was typed when the record cannot be read back.
    show(TTezhong::Load(d.AssetId, stored) ? stored : d);
    // The callback receives m_data, the record show has just taken, not d.
    if (OnSaved)
        OnSaved(m_data);
    return true;
}

bool TTezhongEditFrm::DeleteAction()
{
    // Without stored settings there is nothing to delete; the version shown rides along, so a
    // record changed elsewhere is refused.
    if (!m_saved
        || !SaveOrReload([this] { return TTezhong::Delete(m_data.AssetId, m_data.RowVer); }, [this] { reload(); }))
        return false;
    // With m_saved false, a further inspection returns at once.
    m_saved = false;
    return true;
}

bool TTezhongEditFrm::CheckupAction()
{
    if (!m_saved)
        return false;
    TCheckupDlgFrm dialog(this);
    if (ExecModal(&dialog) != QDialog::Accepted)
        return false;
    int checkupId = 0;
    // version goes by reference into the lambda; whatever value it holds after the call becomes
    // the shown RowVer below.
    int version = m_data.RowVer;
    if (!SaveOrReload(
            [&] {
                return TTezhong::AddCheckup(m_data.AssetId, version, dialog.edtChkCode1->text(),
                                            dialog.edtChkDate1->AsDate(), dialog.edtChkman1->text(), checkupId);
            },
            [this] { reload(); }))
        return false;
    // show the new latest inspection and due date, keeping what is typed
    const TTezhongData typed = Data();
    TTezhongData stored;
    // Only the latest inspection, its due date and the version come from the store, so unsaved
    // edits in the boxes stay; if Load fails nothing is re-shown.
    if (TTezhong::Load(m_data.AssetId, stored)) {
        TTezhongData d = typed;
        d.LastChkId = stored.LastChkId;
        d.LastChkdate = stored.LastChkdate;
        d.NextChkdate = stored.NextChkdate;
        d.RowVer = version;
        show(d);
    }
    return true;
}

bool EditSpecial(QWidget *owner, const TAssetData &asset, const std::function<void(const TTezhongData &)> &saved)
{
    // The unique_ptr deletes the dialog once it has closed; Create can abort before any window
    // exists.
    std::unique_ptr<TTezhongEditFrm> dialog(TTezhongEditFrm::Create(owner));
    dialog->OnSaved = saved;
    dialog->Show(asset);
    return ExecModal(dialog.get()) == QDialog::Accepted;
}
