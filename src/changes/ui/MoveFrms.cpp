/*
 * Builds the transfer editor and the transfer list on top of the shared change windows. The editor
 * fills the source side from the item's current department, place and operator. The target
 * department comes from a picker; the target place and operator are typed in. As in the other
 * kinds, m_data holds the last shown record and Data() lays the boxes over it, so TMove's Save,
 * Delete and Check receive the shown key, item and stamps. The list filters by code, date range,
 * both departments and reason, and opens on pending transfers.
 */
#include "MoveFrms.h"

#include "data/Schema.h"
#include "forms/Command.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/ui/AssetEditFrm.h"
#include "ledger/ui/FilterPanel.h"
#include "proj/Operator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

TzqEdit *edit(QWidget *parent, const QString &name)
{
    // A TzqEdit with the given parent and object name.
    auto *e = new TzqEdit(parent);
    e->setObjectName(name);
    return e;
}

TDeptData deptOf(const QVariant &id, const QString &name)
{
    TDeptData d;
    // A null id becomes 0. The name is taken as given.
    d.Id = id.isNull() ? 0 : id.toInt();
    d.Name = name;
    return d;
}

} // namespace

// ---------------------------------------------------------------------------
// The editor

TMoveEditFrm *TMoveEditFrm::Create(QWidget *parent)
{
    // CheckRight aborts creation when the operator lacks the right. With no operator set, no check
    // is made.
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::MoveView);
    return new TMoveEditFrm(parent);
}

TMoveEditFrm::TMoveEditFrm(QWidget *parent)
    : TChangeEditFrm(TChangeKind::Move, u"设备调拨"_s, parent)
{
    setObjectName(u"MoveEditFrm"_s);
    edtMoveDate1 = new TzqDateTimePicker(this);
    edtMoveDate1->setObjectName(u"edtMoveDate1"_s);
    edtUseDept1 = edit(this, u"edtUseDept1"_s);
    edtFixplace1 = edit(this, u"edtFixplace1"_s);
    edtFunctionary1 = edit(this, u"edtFunctionary1"_s);
    edtUseDept2 = new TzqRecEdit(this);
    edtUseDept2->setObjectName(u"edtUseDept2"_s);
    // The target department box is read-only, so btnUseDept2's picker is its only input.
    edtUseDept2->setReadOnly(true);
    btnUseDept2 = new QPushButton(u"..."_s, this);
    btnUseDept2->setObjectName(u"btnUseDept2"_s);
    btnUseDept2->setFixedWidth(28);
    edtFixplace2 = edit(this, u"edtFixplace2"_s);
    edtFunctionary2 = edit(this, u"edtFunctionary2"_s);
    // approving writes them into the item's columns, the narrower ones
    edtFixplace2->setMaxLength(TSchema::TextWidth(u"equipments"_s, u"Fixplace"_s));
    edtFunctionary2->setMaxLength(TSchema::TextWidth(u"equipments"_s, u"Functionary"_s));
    edtHandman1 = new TzqComboBox(this);
    edtHandman1->setObjectName(u"edtHandman1"_s);
    edtHandman1->setEditable(true);
    edtMoveReason1 = new TzqMemo(this);
    edtMoveReason1->setObjectName(u"edtMoveReason1"_s);
    edtMoveReason1->setFixedHeight(64);
    edtNotes1 = edit(this, u"edtNotes1"_s);

    AddField(u"调拨日期"_s, edtMoveDate1, 2, 0);
    AddField(u"经办人"_s, edtHandman1, 2, 2);
    AddField(u"调出部门"_s, edtUseDept1, 3, 0);
    // The target department is placed together with its "..." button.
    AddField(u"调入部门"_s, WithButton(this, edtUseDept2, btnUseDept2), 3, 2);
    AddField(u"原安装地点"_s, edtFixplace1, 4, 0);
    AddField(u"现安装地点"_s, edtFixplace2, 4, 2);
    AddField(u"原操作员"_s, edtFunctionary1, 5, 0);
    AddField(u"现操作员"_s, edtFunctionary2, 5, 2);
    AddField(u"调拨原因"_s, edtMoveReason1, 6, 0, 3);
    AddField(u"备注"_s, edtNotes1, 7, 0, 3);

    // The picker button is a request field like the boxes. The watch list below leaves out this
    // button and the 经办人 box.
    for (QWidget *w : std::initializer_list<QWidget *> { edtMoveDate1, edtUseDept1, edtFixplace1, edtFunctionary1,
                                                         edtUseDept2, btnUseDept2, edtFixplace2, edtFunctionary2,
                                                         edtHandman1, edtMoveReason1, edtNotes1 })
        AddRequestField(w);
    for (QWidget *w :
         std::initializer_list<QWidget *> { edtMoveDate1, edtUseDept1, edtFixplace1, edtFunctionary1, edtUseDept2,
                                            edtFixplace2, edtFunctionary2, edtMoveReason1, edtNotes1 })
        Watch(w);
    // The picker writes the chosen department into edtUseDept2. Data() later reads it back through
    // Tag().
    ConnectCommand(btnUseDept2, &QPushButton::clicked, this, [this] { edtUseDept2->PickDeptAction(); });
    // Finish comes last, after every field is added, watched and connected.
    Finish();
}

void TMoveEditFrm::showRecord(const TMoveData &d)
{
    // m_data is set first, so a later Data() starts from this record.
    m_data = d;
    ShowAsset(d);
    ShowStamps(d);
    // A record with no date shows today's date in the box.
    edtMoveDate1->SetAsDate(d.MoveDate.isNull() ? QVariant(QDate::currentDate()) : d.MoveDate);
    edtUseDept1->setText(d.UseDeptName1);
    edtFixplace1->setText(d.Fixplace1);
    edtFunctionary1->setText(d.Functionary1);
    // A null or non-positive target id clears the box instead of showing a department with key 0.
    if (d.UseDeptId2.isNull() || d.UseDeptId2.toInt() <= 0)
        edtUseDept2->ClearRecord();
    else
        edtUseDept2->SetDept(deptOf(d.UseDeptId2, d.UseDeptName2));
    edtFixplace2->setText(d.Fixplace2);
    edtFunctionary2->setText(d.Functionary2);
    edtHandman1->setEditText(d.Handman);
    edtMoveReason1->setPlainText(d.MoveReason);
    // The notes box holds the record's Remarks. Data() writes it back to the same field.
    edtNotes1->setText(d.Remarks);
}

TMoveData TMoveEditFrm::Data() const
{
    TMoveData d = m_data;
    const QVariant date = edtMoveDate1->AsDate();
    // The box's date is stored as midnight of that day. An empty box gives a null date.
    d.MoveDate = date.isNull() ? QVariant() : QVariant(QDateTime(date.toDate(), QTime(0, 0)));
    d.UseDeptName1 = edtUseDept1->text();
    d.Fixplace1 = edtFixplace1->text();
    d.Functionary1 = edtFunctionary1->text();
    // A Tag() above 0 means a department is picked. Otherwise both the id and the name are stored
    // empty, so a cleared box never leaves a stale name.
    d.UseDeptId2 = edtUseDept2->Tag() > 0 ? QVariant(edtUseDept2->Tag()) : QVariant();
    d.UseDeptName2 = edtUseDept2->Tag() > 0 ? edtUseDept2->text() : QString();
    d.Fixplace2 = edtFixplace2->text();
    d.Functionary2 = edtFunctionary2->text();
    d.Handman = edtHandman1->currentText();
    d.MoveReason = edtMoveReason1->toPlainText();
    d.Remarks = edtNotes1->text();
    return d;
}

void TMoveEditFrm::ShowBlank()
{
    showRecord(TMoveData());
}

bool TMoveEditFrm::LoadRecord(int id)
{
    TMoveData d;
    if (!TMove::Load(id, d))
        return false;
    // The key is set from the argument after loading.
    d.Id = id;
    showRecord(d);
    return true;
}

TChangeEditFrm::TStart TMoveEditFrm::StartNew(const TAssetData &asset)
{
    TMoveData d;
    TakeAsset(d, asset);
    // A new transfer defaults to today at midnight.
    d.MoveDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    // The source side is copied from the item as it is now, and a null department id stays null.
    // The target side stays empty for the user to fill in.
    d.UseDeptId1 = asset.UseDeptId.isNull() ? QVariant() : asset.UseDeptId;
    d.UseDeptName1 = asset.UseDeptName;
    d.Fixplace1 = asset.FixPlace;
    d.Functionary1 = asset.Functionary;
    StartStamps(d);
    showRecord(d);
    return TStart::New;
}

bool TMoveEditFrm::SaveRecord()
{
    TMoveData d = Data();
    if (!TMove::Save(d))
        return false;
    // The record just saved is shown again, so m_data follows it.
    showRecord(d);
    return true;
}

bool TMoveEditFrm::DeleteRecord()
{
    // Deletes by the record the boxes make, which carries the shown key.
    return TMove::Delete(Data());
}

bool TMoveEditFrm::CheckRecord()
{
    TMoveData d = Data();
    // whether this approves or revokes follows the stored row
    d.SetStamp(m_data.Stamp());
    // On failure the boxes and m_data stay as they were.
    if (!TMove::Check(d))
        return false;
    // show what is stored now
    if (!LoadRecord(d.Id))
        showRecord(d);
    return true;
}

TChangeOpenFrm::TSetup TMoveEditFrm::OpenSetup() const
{
    TChangeOpenFrm::TSetup setup;
    // The open dialog gets a factory, so it reads transfers through a set of its own.
    setup.MakeSet = [] { return std::unique_ptr<TChangeSet>(new TMoveSet()); };
    setup.LayoutKey = 255;
    setup.Label1 = u"调拨日期"_s;
    setup.Label2 = u"截止日期"_s;
    setup.Picker1 = u"lkpMovedate1"_s;
    setup.Picker2 = u"lkpMovedate2"_s;
    // Turns the picked range into whole days, from 00:00 of the first day to 23:59:59 of the last.
    setup.SetRange = [](TChangeWhere *where, const QVariant &from, const QVariant &to) {
        auto *w = static_cast<TMoveWhere *>(where);
        w->MoveDate1Fld->SetValue(DayStart(from));
        w->MoveDate2Fld->SetValue(DayEnd(to));
    };
    return setup;
}

// ---------------------------------------------------------------------------
// The list

TMoveListFrm::TMoveListFrm(QWidget *parent)
    : TChangeListFrm(TChangeKind::Move, u"设备调拨"_s, std::unique_ptr<TChangeSet>(new TMoveSet()), 204, u"申请"_s,
                     u"查看"_s, parent)
{
    setObjectName(u"MoveListFrm"_s);
    // The base creates the code box and its "..." button and returns the button through the
    // reference.
    edtAssetCode1 = NewAssetCodeBox(btnAssetCode1);
    edtMoveDate1 = NewDateBox(u"edtMoveDate1"_s);
    edtMoveDate2 = NewDateBox(u"edtMoveDate2"_s);
    // There are source and target department boxes. Each gets a picker button named from the box:
    // edtUseDept11 gives btnUseDept11.
    edtUseDept11 = NewDeptBox(u"edtUseDept11"_s, btnUseDept11);
    edtUseDept21 = NewDeptBox(u"edtUseDept21"_s, btnUseDept21);
    edtMoveReason1 = new TzqEdit(pnlFilter1);
    edtMoveReason1->setObjectName(u"edtMoveReason1"_s);

    // Row 0 holds the code and the date range in columns 2 and 4. Row 1 holds both departments and
    // the reason.
    AddFilter(u"设备编号"_s, WithButton(edtAssetCode1, btnAssetCode1), 0, 0);
    AddFilter(u"调拨日期"_s, edtMoveDate1, 0, 2);
    AddFilter(u"至"_s, edtMoveDate2, 0, 4);
    AddFilter(u"调出部门"_s, WithButton(edtUseDept11, btnUseDept11), 1, 0);
    AddFilter(u"调入部门"_s, WithButton(edtUseDept21, btnUseDept21), 1, 2);
    AddFilter(u"调拨原因"_s, edtMoveReason1, 1, 4);

    // Pending means not yet checked. Finish opens the list with this same filter, so the first
    // rows match the 待审核 label.
    const auto pending = [](TChangeWhere *w) { static_cast<TMoveWhere *>(w)->CheckedFld->SetAsBoolean(false); };
    // The labels appear in the order added: pending first, then the current month.
    AddQuickLabel(u"lblUnchecks1"_s, u"待审核(%d)"_s, pending);
    AddQuickLabel(u"lblThisMonth1"_s, u"本月(%d)"_s, [](TChangeWhere *where) {
        auto *w = static_cast<TMoveWhere *>(where);
        // The month is read from the local clock each time the labels are counted: 00:00 of its
        // first day to 23:59:59 of its last.
        w->MoveDate1Fld->SetValue(DayStart(MonthFirstDay()));
        w->MoveDate2Fld->SetValue(DayEnd(MonthLastDay()));
    });
    Finish(pending);
}

std::unique_ptr<TChangeSet> TMoveListFrm::MakeSet() const
{
    return std::unique_ptr<TChangeSet>(new TMoveSet());
}

void TMoveListFrm::CopyFilter(TChangeWhere *where)
{
    auto *w = static_cast<TMoveWhere *>(where);
    w->AssetCodeFld->SetAsString(edtAssetCode1->text());
    // An empty date box gives a null bound through DayStart and DayEnd.
    w->MoveDate1Fld->SetValue(DayStart(edtMoveDate1->AsDate()));
    w->MoveDate2Fld->SetValue(DayEnd(edtMoveDate2->AsDate()));
    // A department criterion is set only when a department is picked, and it goes by the
    // department's code, not its key.
    if (const TDeptData *d = edtUseDept11->Dept())
        w->UseDeptCode1Fld->SetAsString(d->Code);
    if (const TDeptData *d = edtUseDept21->Dept())
        w->UseDeptCode2Fld->SetAsString(d->Code);
    w->MoveReasonFld->SetAsString(edtMoveReason1->text());
}

void TMoveListFrm::ClearFilterBoxes()
{
    edtAssetCode1->clear();
    // A null QVariant empties the date boxes.
    edtMoveDate1->SetAsDate(QVariant());
    edtMoveDate2->SetAsDate(QVariant());
    edtUseDept11->ClearRecord();
    edtUseDept21->ClearRecord();
    edtMoveReason1->clear();
}
