/*
 * Builds the status-change editor and list. When a change starts, the editor shows the item's
 * current status as read-only text and offers every status in a drop-down for the new one. Data
 * turns the boxes back into a TStateData and copies the chosen status's key and name. Saving,
 * deleting and approval go through TState, and the stored row is shown again afterward. The list
 * filters by asset code, change date range and the before and after statuses, and it opens on the
 * changes not yet approved.
 */
#include "StateFrms.h"

#include "grids/ZqDateTimePicker.h"
#include "grids/ZqEdit.h"
#include "grids/ZqMemo.h"
#include "ledger/ui/AssetEditFrm.h"
#include "proj/Operator.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Loads every status and then clears the selection, so a new box starts with no status chosen.
TzqRecComboBox *statusBox(QWidget *parent, const QString &name)
{
    auto *c = new TzqRecComboBox(parent);
    c->setObjectName(name);
    c->LoadStatuses();
    c->setCurrentIndex(-1);
    return c;
}

// The status with the key, for selecting it in a drop-down (none for 0).
TEquiStateData statusOf(int id)
{
    TEquiStateData s;
    // A key of 0 or below leaves the record without a key, so SelectStatus is given nothing to
    // match.
    if (id > 0)
        s.Id = id;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// The editor

TStateEditFrm *TStateEditFrm::Create(QWidget *parent)
{
    // With no current operator the right check is skipped and the editor is still built.
    if (CurrentOperator)
        CurrentOperator->CheckRight(Rights::StateView);
    return new TStateEditFrm(parent);
}

TStateEditFrm::TStateEditFrm(QWidget *parent)
    : TChangeEditFrm(TChangeKind::State, u"设备状态"_s, parent)
{
    setObjectName(u"StateEditFrm"_s);
    edtChgDate1 = new TzqDateTimePicker(this);
    edtChgDate1->setObjectName(u"edtChgDate1"_s);
    edtState1 = new TzqEdit(this);
    edtState1->setObjectName(u"edtState1"_s);
    edtState1->setReadOnly(true);
    edtState2 = statusBox(this, u"edtState2"_s);
    edtRemarks1 = new TzqMemo(this);
    edtRemarks1->setObjectName(u"edtRemarks1"_s);
    edtRemarks1->setFixedHeight(64);

    AddField(u"变动日期"_s, edtChgDate1, 2, 0);
    AddField(u"原状态"_s, edtState1, 3, 0);
    AddField(u"现状态"_s, edtState2, 3, 2);
    AddField(u"备注"_s, edtRemarks1, 4, 0, 3);

    // The read-only status-before box is passed to AddRequestField and Watch along with the
    // editable ones.
    for (QWidget *w : std::initializer_list<QWidget *> { edtChgDate1, edtState1, edtState2, edtRemarks1 }) {
        AddRequestField(w);
        Watch(w);
    }
    Finish();
}

void TStateEditFrm::showRecord(const TStateData &d)
{
    m_data = d;
    ShowAsset(d);
    ShowStamps(d);
    // A record with no change date shows today.
    edtChgDate1->SetAsDate(d.ChgDate.isNull() ? QVariant(QDate::currentDate()) : d.ChgDate);
    edtState1->setText(d.StateName1);
    // A record with no new status, as in a new change, selects nothing in the drop-down.
    edtState2->SelectStatus(statusOf(d.StateId2));
    edtRemarks1->setPlainText(d.Remarks);
}

TStateData TStateEditFrm::Data() const
{
    TStateData d = m_data;
    const QVariant date = edtChgDate1->AsDate();
    // Stored at midnight of the chosen day; an empty picker gives a null date.
    d.ChgDate = date.isNull() ? QVariant() : QVariant(QDateTime(date.toDate(), QTime(0, 0)));
    const TEquiStateData *status = edtState2->SelectedStatus();
    // With no status selected, the record carries key 0 and an empty name, and TState::Save
    // receives it that way.
    d.StateId2 = status ? status->IdValue() : 0;
    d.StateName2 = status ? status->Name : QString();
    d.Remarks = edtRemarks1->toPlainText();
    return d;
}

void TStateEditFrm::ShowBlank()
{
    showRecord(TStateData());
}

bool TStateEditFrm::LoadRecord(int id)
{
    TStateData d;
    if (!TState::Load(id, d))
        return false;
    d.Id = id;
    showRecord(d);
    return true;
}

TChangeEditFrm::TStart TStateEditFrm::StartNew(const TAssetData &asset)
{
    TStateData d;
    TakeAsset(d, asset);
    d.ChgDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    // The status before is taken from the asset only when a change starts; no box writes it, so
    // Data keeps it from m_data.
    d.StateId1 = asset.Status.IdValue();
    d.StateName1 = asset.Status.Name;
    // Stamps are started before showRecord so ShowStamps displays them for the new change.
    StartStamps(d);
    showRecord(d);
    return TStart::New;
}

bool TStateEditFrm::SaveRecord()
{
    TStateData d = Data();
    if (!TState::Save(d))
        return false;
    showRecord(d);
    return true;
}

bool TStateEditFrm::DeleteRecord()
{
    return TState::Delete(Data());
}

bool TStateEditFrm::CheckRecord()
{
    TStateData d = Data();
    // whether this approves or revokes follows the stored row
    d.SetStamp(m_data.Stamp());
    if (!TState::Check(d))
        return false;
    // show what is stored now
    if (!LoadRecord(d.Id))
        showRecord(d);
    return true;
}

TChangeOpenFrm::TSetup TStateEditFrm::OpenSetup() const
{
    TChangeOpenFrm::TSetup setup;
    setup.MakeSet = [] { return std::unique_ptr<TChangeSet>(new TStateSet()); };
    setup.LayoutKey = 256;
    setup.Label1 = u"日期"_s;
    setup.Label2 = u"截止"_s;
    setup.Picker1 = u"lkpBizdate1"_s;
    setup.Picker2 = u"lkpBizdate2"_s;
    setup.SetRange = [](TChangeWhere *where, const QVariant &from, const QVariant &to) {
        auto *w = static_cast<TStateWhere *>(where);
        w->ChgDate1Fld->SetValue(DayStart(from));
        w->ChgDate2Fld->SetValue(DayEnd(to));
    };
    return setup;
}

// ---------------------------------------------------------------------------
// The list

TStateListFrm::TStateListFrm(QWidget *parent)
    : TChangeListFrm(TChangeKind::State, u"设备状态变更"_s, std::unique_ptr<TChangeSet>(new TStateSet()), 205,
                     u"申请"_s, u"查看"_s, parent)
{
    setObjectName(u"StateListFrm"_s);
    edtAssetCode1 = NewAssetCodeBox(btnAssetCode1);
    edtChgDate1 = NewDateBox(u"edtChgDate1"_s);
    edtChgDate2 = NewDateBox(u"edtChgDate2"_s);
    edtState1 = statusBox(pnlFilter1, u"edtState1"_s);
    edtState2 = statusBox(pnlFilter1, u"edtState2"_s);

    AddFilter(u"设备编号"_s, WithButton(edtAssetCode1, btnAssetCode1), 0, 0);
    AddFilter(u"变更日期"_s, edtChgDate1, 0, 2);
    AddFilter(u"至"_s, edtChgDate2, 0, 4);
    AddFilter(u"原状态"_s, edtState1, 1, 0);
    AddFilter(u"现状态"_s, edtState2, 1, 2);

    // The same filter serves the first quick label and the list's opening view, so both show the
    // changes not yet approved.
    const auto pending = [](TChangeWhere *w) { static_cast<TStateWhere *>(w)->CheckedFld->SetAsBoolean(false); };
    AddQuickLabel(u"lblUnchecks1"_s, u"待审核(%d)"_s, pending);
    AddQuickLabel(u"lblThisMonth1"_s, u"本月申请(%d)"_s, [](TChangeWhere *where) {
        auto *w = static_cast<TStateWhere *>(where);
        // Bounds the change date to the current month, from the start of its first day to the end
        // of its last.
        w->ChgDate1Fld->SetValue(DayStart(MonthFirstDay()));
        w->ChgDate2Fld->SetValue(DayEnd(MonthLastDay()));
    });
    Finish(pending);
}

std::unique_ptr<TChangeSet> TStateListFrm::MakeSet() const
{
    return std::unique_ptr<TChangeSet>(new TStateSet());
}

void TStateListFrm::CopyFilter(TChangeWhere *where)
{
    auto *w = static_cast<TStateWhere *>(where);
    w->AssetCodeFld->SetAsString(edtAssetCode1->text());
    w->ChgDate1Fld->SetValue(DayStart(edtChgDate1->AsDate()));
    w->ChgDate2Fld->SetValue(DayEnd(edtChgDate2->AsDate()));
    // A status box with no selection leaves its field unwritten, so any status matches on that
    // side.
    if (const TEquiStateData *s = edtState1->SelectedStatus())
        w->StateId1Fld->SetAsInteger(s->IdValue());
    if (const TEquiStateData *s = edtState2->SelectedStatus())
        w->StateId2Fld->SetAsInteger(s->IdValue());
}

void TStateListFrm::ClearFilterBoxes()
{
    edtAssetCode1->clear();
    edtChgDate1->SetAsDate(QVariant());
    edtChgDate2->SetAsDate(QVariant());
    // Row -1 clears the status selection, which CopyFilter then reads as any status.
    edtState1->setCurrentIndex(-1);
    edtState2->setCurrentIndex(-1);
}
