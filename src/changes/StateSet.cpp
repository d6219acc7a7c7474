/*
 * Defines status changes as a request kind. stateKind stores its columns in states, and approving
 * moves the item's StatusId from StateId1 to StateId2. statesTable lists each change with the
 * item's code, name and department and both status names. TStateWhere adds a change-date range and
 * both status ids. TStateSet reads rows and passes every single-request operation to TRequestSet
 * with stateKind. TState adds the rights and the required new status in front of these operations.
 */
#include "StateSet.h"

#include "data/ZqLib.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

const TRequestKind &stateKind()
{
    // Built once on first use. The sync entry is not a text, so Null and an empty value are not
    // treated as equal, and syncWidth skips its width check.
    static const TRequestKind kind {
        .Table = u"states"_s,
        .SavedColumns
        = { u"AssetId"_s, u"ChgDate"_s, u"StateId1"_s, u"StateId2"_s, u"Remarks"_s, u"Billman"_s, u"BillTime"_s },
        .Sync = { { u"StatusId"_s, u"StateId1"_s, u"StateId2"_s, false, QString() } },
    };
    return kind;
}

const TChangeTable &statesTable()
{
    // DeptCode is ed.Code, the code of the item's using department as joined in ListSql.
    static const TChangeTable table {
        .Name = u"states"_s,
        .ListSql = u"select a.*, e.Code as AssetCode, e.EqiName as AssetName, "_s + TChangeSet::AssetPartnoSql()
            + u", t1.Name as StateName1, t2.Name as StateName2 from ((((states a "
              u"left join equipments e on a.AssetId=e.Id) "
              u"left join department ed on e.UseDeptId=ed.Id) "
              u"left join equistatus t1 on a.StateId1=t1.Id) "
              u"left join equistatus t2 on a.StateId2=t2.Id)"_s,
        .Columns = TChangeSet::AssetColumns()
            + TChangeColumns {
                  { TFieldType::DateTime, u"ChgDate"_s, -1, true, u"变动日期"_s },
                  { TFieldType::Integer, u"StateId1"_s, -1, false, {} },
                  { TFieldType::Integer, u"StateId2"_s, -1, false, {} },
                  Joined({ TFieldType::WideString, u"StateName1"_s, 50, true, u"变更前"_s }),
                  Joined({ TFieldType::WideString, u"StateName2"_s, 50, true, u"变更后"_s }),
                  { TFieldType::Memo, u"Remarks"_s, -1, true, u"备注"_s },
              }
            + TRequestSet::CheckerColumns() + TRequestSet::EndColumns(),
        .DeptCode = u"ed.Code"_s,
    };
    return table;
}

} // namespace

TStateWhere::TStateWhere()
    : TRequestWhere(u"a"_s, u"CheckTime"_s)
{
    ChgDate1Fld = AddField(TFieldType::DateTime, u"ChgDate1"_s, true, u"变更日期"_s);
    ChgDate2Fld = AddField(TFieldType::DateTime, u"ChgDate2"_s, true, u"至"_s);
    StateId1Fld = AddField(TFieldType::Integer, u"StateId1"_s, false);
    StateId2Fld = AddField(TFieldType::Integer, u"StateId2"_s, false);
    // Must come last, after every state criterion has been added.
    EndCriteria();
}

void TStateWhere::AddKindConditions(TConditionBuilder &c) const
{
    c.DateFrom(u"a.ChgDate"_s, ChgDate1Fld);
    c.DateTo(u"a.ChgDate"_s, ChgDate2Fld);
    c.Equal(u"a.StateId1"_s, StateId1Fld);
    c.Equal(u"a.StateId2"_s, StateId2Fld);
}

// ---------------------------------------------------------------------------

TStateSet::TStateSet(TDatabase *db)
    : TRequestSet(statesTable(), std::make_unique<TStateWhere>(), db)
    , Where(WhereAs<TStateWhere>())
    , ChgDateFld(Column(u"ChgDate"_s))
    , StateId1Fld(Column(u"StateId1"_s))
    , StateId2Fld(Column(u"StateId2"_s))
    , StateName1Fld(Column(u"StateName1"_s))
    , StateName2Fld(Column(u"StateName2"_s))
{ }

TStateData TStateSet::AsData() const
{
    TStateData d;
    // On a closed set, the empty record is returned unchanged.
    if (!ReadRequest(d))
        return d;
    d.ChgDate = NullableDateTime(ChgDateFld);
    d.StateId1 = StateId1Fld->AsInteger();
    d.StateId2 = StateId2Fld->AsInteger();
    d.StateName1 = StateName1Fld->AsString();
    d.StateName2 = StateName2Fld->AsString();
    return d;
}

TAssetIdArray TStateSet::UncheckedAssetIds()
{
    // Every pending change counts, so an item waiting twice is listed twice.
    TStateSet set;
    // A freshly constructed set, so no other criterion narrows the pending list.
    return set.PendingAssetIds();
}

bool TStateSet::LoadData(int id, TStateData &d)
{
    TStateSet set;
    set.SetCodeRight(SingleRecordRight());
    set.Where->IdFld->SetAsInteger(id);
    set.Open();
    // The record counts as found only when exactly one row came back; otherwise d is reset to an
    // empty record.
    const bool found = set.RecordCount() == 1;
    d = found ? set.AsData() : TStateData();
    return found;
}

bool TStateSet::SaveData(TStateData &d)
{
    // The new status is required; this returns false silently, and TState::Save shows the message.
    if (d.StateId2 <= 0)
        return false;
    const TDBParameters params = RequestParams(d)
        + TDBParameters {
              Param(u"ChgDate"_s, d.ChgDate),
              Param(u"StateId1"_s, KeyOrNull(d.StateId1)),
              Param(u"StateId2"_s, d.StateId2),
          };
    return SaveRequest(stateKind(), params, d);
}

bool TStateSet::DeleteData(int id, int version)
{
    return DeleteRequest(stateKind(), id, version);
}

bool TStateSet::CheckData(TStateData &d, const Approval::TStamp &next)
{
    return CheckRequest(stateKind(), d, next);
}

bool TStateSet::SeekId(int &id, int direction)
{
    return SeekRequest(stateKind(), id, direction);
}

// ---------------------------------------------------------------------------

bool TState::Save(TStateData &d)
{
    // The right is checked before the status test, so a missing right abandons the command before
    // any message appears.
    CurrentOperator->CheckRight(Rights::StateEdit);
    if (d.StateId2 <= 0) {
        ShowInfo(u"请选择现状态."_s);
        return false;
    }
    return TStateSet::SaveData(d);
}

bool TState::Delete(const TStateData &d)
{
    CurrentOperator->CheckRight(Rights::StateEdit);
    // Cancel returns false without deleting; an approved request throws inside ConfirmDelete.
    return RequestRules::ConfirmDelete(d) && TStateSet::DeleteData(d.Id, d.RowVer);
}

bool TState::Check(TStateData &d)
{
    // showFailure is true, so an out-of-step equipment row shows OutOfStepText.
    return RequestRules::Check(d, Rights::StateCheck, stateKind(), true);
}
