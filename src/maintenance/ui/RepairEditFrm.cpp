/*
 * Builds the repair order editor on top of TChangeEditFrm: the constructor lays out read-only
 * identity boxes and editable order boxes, registers the editable ones, then calls Finish.
 * showOrder copies a TRepairData into the boxes and keeps it in m_data, and Data reads the boxes
 * back over a copy of m_data, so fields without a box (key, source, asset, stamps) pass through
 * unchanged. LoadRecord, StartNew, SaveRecord, DeleteRecord and CheckRecord are the TChangeEditFrm
 * overrides, and save and check reload the stored row afterwards. SetCallingSet lets prior, next
 * and delete act on the cursor of a list's set. The free functions at the end create, fill and
 * show editors.
 */
#include "RepairEditFrm.h"

#include "changes/ui/ChangeListFrm.h"
#include "data/Database.h"
#include "data/ZqLib.h"
#include "forms/BaseForms.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/CodeRight.h"
#include "ledger/ui/FilterPanel.h"
#include "proj/Operator.h"
#include "proj/PickListSet.h"

#include <QGridLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// A maxLength of zero or less leaves the box's default length limit in place.
TzqEdit *edit(QWidget *parent, const QString &name, int maxLength = 0)
{
    auto *e = new TzqEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// For values the editor shows but never writes back: Data does not read these boxes.
TzqEdit *shown(QWidget *parent, const QString &name)
{
    TzqEdit *e = edit(parent, name);
    e->setReadOnly(true);
    return e;
}

// Data reads these number boxes through AsVariant, so an empty box can reach the record as a null
// value.
TzqEdit *number(QWidget *parent, const QString &name)
{
    TzqEdit *e = edit(parent, name);
    e->SetEditType(etNumber);
    e->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// A drop-down of a pick list that takes any text too, as long as its column.
TzqComboBox *pickBox(QWidget *parent, const QString &name, int slot)
{
    TzqComboBox *c = NewPickListBox(parent, name, slot);
    // The vendor box takes up to 50 characters; the employee boxes take 20.
    c->lineEdit()->setMaxLength(slot == PickListSlot::RepairVendor ? 50 : 20);
    return c;
}

// optional shows the picker's check box. The finish and acceptance pickers pass true and the
// repair date passes false; only the acceptance picker is a dtkTime picker.
TzqDateTimePicker *picker(QWidget *parent, const QString &name, bool optional, TDateTimeKind kind = dtkDate)
{
    auto *p = new TzqDateTimePicker(parent);
    p->setObjectName(name);
    p->SetKind(kind);
    p->SetShowCheckBox(optional);
    return p;
}

// Folds both invalid and null variants into one default QVariant, so a single isNull test covers
// both cases later.
QVariant nullable(const QVariant &v)
{
    return v.isValid() && !v.isNull() ? v : QVariant();
}

// The day a picker shows as a date-time: the stored value while its day is
// unchanged (so that its time stays), else the start of the day; Null for
// no day.
QVariant dayOf(const TzqDateTimePicker *p, const QVariant &stored)
{
    const QVariant day = p->AsDate();
    if (day.isNull())
        return QVariant();
    const QDate date = day.toDate();
    // For example, a stored value at 14:30 whose day is still picked keeps its 14:30. Picking
    // another day gives that day at 00:00.
    if (!nullable(stored).isNull() && stored.toDateTime().date() == date)
        return stored.toDateTime();
    return QDateTime(date, QTime(0, 0));
}

} // namespace

TRepairEditFrm *TRepairEditFrm::Create(QWidget *parent)
{
    // The right is checked only while an operator is set; with no CurrentOperator the editor is
    // built without a check.
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::RepairView);
    return new TRepairEditFrm(parent);
}

TRepairEditFrm::TRepairEditFrm(QWidget *parent)
    : TChangeEditFrm(TChangeKind::Repair, u"维修工单"_s, parent)
{
    setObjectName(u"RepairEditFrm"_s);
    txtSourceName1 = shown(this, u"txtSourceName1"_s);
    txtSourceCode1 = shown(this, u"txtSourceCode1"_s);
    txtCode1 = shown(this, u"txtCode1"_s);
    edtRepairDate1 = picker(this, u"edtRepairDate1"_s, false);
    edtTrouble1 = new TzqMemo(this);
    edtTrouble1->setObjectName(u"edtTrouble1"_s);
    edtTrouble1->setFixedHeight(56);
    edtHandman1 = pickBox(this, u"edtHandman1"_s, PickListSlot::Employee);
    edtRepairFactory1 = pickBox(this, u"edtRepairFactory1"_s, PickListSlot::RepairVendor);
    edtRepairmans1 = edit(this, u"edtRepairmans1"_s, 50);
    edtRepairDetails1 = new TzqMemo(this);
    edtRepairDetails1->setObjectName(u"edtRepairDetails1"_s);
    edtRepairDetails1->setFixedHeight(56);
    edtRepairCost1 = number(this, u"edtRepairCost1"_s);
    edtPartcost1 = number(this, u"edtPartcost1"_s);
    edtRepairHours1 = number(this, u"edtRepairHours1"_s);
    edtFinishDate1 = picker(this, u"edtFinishDate1"_s, true);
    edtAcpman1 = pickBox(this, u"edtAcpman1"_s, PickListSlot::Employee);
    edtAcpDate1 = picker(this, u"edtAcpDate1"_s, true, dtkTime);
    edtRemark1 = edit(this, u"edtRemark1"_s, 250);

    AddField(u"维修类别"_s, txtSourceName1, 2, 0);
    AddField(u"相关单号"_s, txtSourceCode1, 2, 2);
    AddField(u"工单编号"_s, txtCode1, 3, 0);
    AddField(u"报修日期"_s, edtRepairDate1, 3, 2);
    AddField(u"申请人"_s, edtHandman1, 4, 0);
    AddField(u"维修厂商"_s, edtRepairFactory1, 4, 2);
    AddField(u"故障描述"_s, edtTrouble1, 5, 0, 3);
    AddField(u"维修人员"_s, edtRepairmans1, 6, 0);
    AddField(u"完工日期"_s, edtFinishDate1, 6, 2);
    AddField(u"维修描述"_s, edtRepairDetails1, 7, 0, 3);
    AddField(u"维修费用"_s, edtRepairCost1, 8, 0);
    AddField(u"备件费用"_s, edtPartcost1, 8, 2);
    AddField(u"维修工时"_s, edtRepairHours1, 9, 0);
    AddField(u"验收人"_s, edtAcpman1, 10, 0);
    AddField(u"验收时间"_s, edtAcpDate1, 10, 2);
    AddField(u"维修备注"_s, edtRemark1, 11, 0, 3);

    // every box is the order's own: each is enabled with it and watched
    for (QWidget *w : std::initializer_list<QWidget *> {
             edtRepairDate1, edtTrouble1, edtHandman1, edtRepairFactory1, edtRepairmans1, edtRepairDetails1,
             edtRepairCost1, edtPartcost1, edtRepairHours1, edtFinishDate1, edtAcpman1, edtAcpDate1, edtRemark1 }) {
        // The source name, source code and order number boxes are not in this list, so they are
        // neither request fields nor watched.
        AddRequestField(w);
        Watch(w);
    }
    // Finish is called only after every field has been added and registered.
    Finish();
}

void TRepairEditFrm::SetCallingSet(TRepairSet *set, QObject *owner)
{
    m_set = set;
    m_setOwner = owner;
    // m_setOwner is a QPointer and becomes null once the owner is destroyed. m_owned lets
    // callingSet tell that case apart from never having had an owner.
    m_owned = owner != nullptr;
    if (!set) {
        // With no set, all three handlers are cleared, so a stale lambda cannot reach a previous
        // set.
        OnPrior = nullptr;
        OnNext = nullptr;
        OnDeleted = nullptr;
        return;
    }
    OnPrior = [this](int &id) { return stepSet(false, id); };
    OnNext = [this](int &id) { return stepSet(true, id); };
    // This returns true even when the set is gone or the row is not found, so a missing cached row
    // never fails the delete.
    OnDeleted = [this](int id) {
        // the database row is gone: the set's cached row goes too
        if (TRepairSet *s = callingSet()) {
            TDataSet *ds = s->DataSet();
            if (ds->Active() && ds->Locate(s->IdFld->FieldName(), QVariant(id)))
                ds->Delete();
        }
        return true;
    };
}

TRepairSet *TRepairEditFrm::callingSet() const
{
    // For example, an owner was given and later destroyed: m_owned is true and m_setOwner is null,
    // so the result is nullptr. With no owner, m_set is returned as given.
    return m_owned && !m_setOwner ? nullptr : m_set;
}

bool TRepairEditFrm::stepSet(bool forward, int &id) const
{
    TRepairSet *s = callingSet();
    if (!s)
        return false;
    TDataSet *ds = s->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return false;
    // by the row number, as the grid over the set counts its rows
    const int recNo = ds->RecNo();
    // For example, with 5 rows: forward from row 5 or backward from row 1 returns false, and
    // forward from row 3 moves to row 4.
    if (forward ? recNo >= ds->RecordCount() : recNo <= 1)
        return false;
    ds->SetRecNo(forward ? recNo + 1 : recNo - 1);
    // id is written only on success, and it is read from the row the cursor now sits on.
    id = s->IdFld->AsInteger();
    return true;
}

void TRepairEditFrm::showOrder(const TRepairData &d)
{
    // m_data is kept so that Data and CheckRecord can start from the order as it was shown.
    m_data = d;
    txtAssetCode1->setText(d.AssetCode);
    txtAssetName1->setText(d.AssetName);
    txtAssetPartno1->setText(d.AssetPartno);
    txtBillman1->setText(d.Billman);
    txtBillTime1->setText(StampText(d.BillTime));
    txtCheckman1->setText(d.Checkman);
    txtCheckTime1->setText(StampText(d.CheckTime));
    txtSourceName1->setText(d.SourceName);
    txtSourceCode1->setText(d.SourceCode);
    txtCode1->setText(d.Code);
    // Only the day is shown here. The stored time lives on in m_data, and dayOf restores it in
    // Data.
    edtRepairDate1->SetAsDate(d.RepairDate.isValid() ? QVariant(d.RepairDate.date()) : QVariant());
    edtTrouble1->setPlainText(d.Trouble);
    edtHandman1->setEditText(d.Handman);
    edtRepairFactory1->setEditText(d.RepairFactory);
    edtRepairmans1->setText(d.Repairmans);
    edtRepairDetails1->setPlainText(d.RepairDetails);
    edtRepairCost1->SetAsVariant(nullable(d.RepairCost));
    edtPartcost1->SetAsVariant(nullable(d.Partcost));
    edtRepairHours1->SetAsVariant(nullable(d.RepairHours));
    const QVariant finish = nullable(d.FinishDate);
    edtFinishDate1->SetAsDate(finish.isNull() ? QVariant() : QVariant(finish.toDateTime().date()));
    edtAcpman1->setEditText(d.Acpman);
    // The acceptance picker keeps the full date-time, so no day-only reduction is needed here.
    edtAcpDate1->SetAsDateTime(nullable(d.AcpDate));
    edtRemark1->setText(d.Remark);
}

TRepairData TRepairEditFrm::Data() const
{
    // Starting from m_data carries Id, source, asset and stamps over unchanged, because no box
    // edits them.
    TRepairData d = m_data;
    const QVariant repairDate
        = dayOf(edtRepairDate1, m_data.RepairDate.isValid() ? QVariant(m_data.RepairDate) : QVariant());
    d.RepairDate = repairDate.isNull() ? QDateTime() : repairDate.toDateTime();
    d.Trouble = edtTrouble1->toPlainText();
    d.Handman = edtHandman1->currentText();
    d.RepairFactory = edtRepairFactory1->currentText();
    d.Repairmans = edtRepairmans1->text();
    d.RepairDetails = edtRepairDetails1->toPlainText();
    d.RepairCost = edtRepairCost1->AsVariant();
    d.Partcost = edtPartcost1->AsVariant();
    d.RepairHours = edtRepairHours1->AsVariant();
    d.FinishDate = dayOf(edtFinishDate1, m_data.FinishDate);
    d.Acpman = edtAcpman1->currentText();
    d.AcpDate = edtAcpDate1->AsDateTime();
    d.Remark = edtRemark1->text();
    return d;
}

bool TRepairEditFrm::RecordEditable() const
{
    // the orders this program raises: of an item itself or of an accident
    return m_data.Id <= 0 || m_data.SourceKind == TRepairSet::OtherKind
        || m_data.SourceKind == TRepairSet::AccidentKind;
}

void TRepairEditFrm::ShowBlank()
{
    showOrder(TRepairData());
}

bool TRepairEditFrm::LoadRecord(int id)
{
    TRepairData d;
    // On a failed load the boxes and m_data keep what they showed before.
    if (!TRepair::Load(id, d))
        return false;
    showOrder(d);
    return true;
}

TChangeEditFrm::TStart TRepairEditFrm::StartNew(const TAssetData &asset)
{
    TRepairData d;
    // The defaults describe an order of the item itself, with the asset as its source. When
    // m_accident is set, the block below switches them to the accident.
    d.SourceKind = TRepairSet::OtherKind;
    d.SourceName = TRepairSet::SourceKindNames().at(TRepairSet::OtherKind);
    d.SourceId = asset.Id;
    d.AssetId = asset.Id;
    d.AssetCode = asset.Code;
    d.AssetName = asset.EqiName;
    // With no CurrentCodeRight, part number and manufacturer are shown; a right that hides them
    // puts HiddenValueText in their place.
    const bool partnoHidden = CurrentCodeRight && !CurrentCodeRight->PartnoVisible;
    d.AssetPartno = partnoHidden ? HiddenValueText() : asset.PartNo;
    const bool factoryHidden = CurrentCodeRight && !CurrentCodeRight->FactoryVisible;
    d.AssetManufactory = factoryHidden ? HiddenValueText() : asset.Manufactory;
    d.AssetUseDept = asset.UseDeptName;
    d.AssetFixplace = asset.FixPlace;
    d.AssetFunctionary = asset.Functionary;
    // The repair date defaults to the start of the current local day.
    d.RepairDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    d.Billman = CurrentOperator ? CurrentOperator->Name : QString();
    // The server's clock is used when a database is present; otherwise the local clock is used.
    d.BillTime = GDatabase ? QVariant(GDatabase->ServerNow()) : QVariant(QDateTime::currentDateTime());
    if (m_accident) {
        d.SourceKind = TRepairSet::AccidentKind;
        d.SourceName = TRepairSet::SourceKindNames().at(TRepairSet::AccidentKind);
        d.SourceId = m_accident->Id;
        d.SourceCode = m_accident->Code;
        // The accident's part number and manufacturer replace the asset's values, including any
        // hidden-value text set above.
        d.AssetPartno = m_accident->AssetPartno;
        d.AssetManufactory = m_accident->AssetManufactory;
        d.Trouble = m_accident->AccBrief;
    }
    showOrder(d);
    return TStart::New;
}

bool TRepairEditFrm::SaveRecord()
{
    // Orders of read-only kinds are never saved.
    if (!RecordEditable())
        return false;
    TRepairData d = Data();
    if (!TRepair::Save(d))
        return false;
    // the number and the source as stored
    if (!LoadRecord(d.Id))
        showOrder(d);
    return true;
}

bool TRepairEditFrm::DeleteRecord()
{
    // The && short-circuits, so TRepair::Delete is never called for a read-only kind.
    return RecordEditable() && TRepair::Delete(Data());
}

bool TRepairEditFrm::CheckRecord()
{
    TRepairData d = Data();
    // whether this approves or revokes follows the order as read
    d.SetStamp(m_data.Stamp());
    if (!TRepair::Check(d))
        return false;
    if (!LoadRecord(d.Id))
        showOrder(d);
    return true;
}

TChangeOpenFrm::TSetup TRepairEditFrm::OpenSetup() const
{
    TChangeOpenFrm::TSetup setup;
    // Each open builds its own TRepairSet.
    setup.MakeQuerySet = [] { return std::unique_ptr<TQuerySet>(new TRepairSet()); };
    setup.LayoutKey = 258;
    setup.Label1 = u"维修日期"_s;
    setup.Label2 = u"截止"_s;
    setup.Picker1 = u"lkpRepairDate1"_s;
    setup.Picker2 = u"lkpRepairDate2"_s;
    setup.OpenQueryRange = [](TQuerySet *set, const QVariant &from, const QVariant &to) {
        auto *s = static_cast<TRepairSet *>(set);
        s->Where->Clear();
        // The range runs from DayStart of from to DayEnd of to, and any earlier Where conditions
        // are cleared first.
        s->Where->RepairDate1Fld->SetValue(DayStart(from));
        s->Where->RepairDate2Fld->SetValue(DayEnd(to));
        s->Open();
    };
    return setup;
}

// ---------------------------------------------------------------------------

TRepairEditFrm *OpenRepair(int id, TRepairSet *callingSet, QObject *setOwner)
{
    TRepairEditFrm *editor = TRepairEditFrm::Create(ZqMainForm());
    // When the load fails, the editor is deleted before it is shown, and no set is attached.
    if (!editor->LoadRequest(id)) {
        delete editor;
        ShowInfo(u"该记录已不存在."_s);
        return nullptr;
    }
    // The set is attached only after a successful load, so stepping starts from the loaded order.
    editor->SetCallingSet(callingSet, setOwner);
    editor->show();
    return editor;
}

TRepairEditFrm *NewRepair(const TAssetData &asset, TRepairSet *callingSet, QObject *setOwner)
{
    TRepairEditFrm *editor = TRepairEditFrm::Create(ZqMainForm());
    // The set is attached before NewRequest, so the new order can step through it from the start.
    editor->SetCallingSet(callingSet, setOwner);
    editor->show();
    editor->NewRequest(asset);
    return editor;
}

TRepairEditFrm *NewAccidentRepair(const TAccidentData &accident)
{
    TRepairEditFrm *editor = TRepairEditFrm::Create(ZqMainForm());
    TAssetData asset;
    // The asset is loaded only for a positive id. Id, code and name are then always taken from the
    // accident, even if the load fails or finds nothing.
    if (accident.AssetId > 0)
        TAssetSet::LoadData(accident.AssetId, asset);
    asset.Id = accident.AssetId;
    asset.Code = accident.AssetCode;
    asset.EqiName = accident.AssetName;
    // m_accident is set only around NewRequest, where StartNew reads it. Resetting it afterwards
    // means later new orders in this editor start as orders of the item itself.
    editor->m_accident = accident;
    editor->show();
    editor->NewRequest(asset);
    editor->m_accident.reset();
    return editor;
}
