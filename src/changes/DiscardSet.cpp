/*
 * Defines the discard kind of change request. A static table description joins each discard to its
 * equipment and to the equipment's department, and a static request kind names the columns a save
 * writes. TDiscardWhere adds date, disposal-way and reason criteria after the shared request
 * criteria. TDiscardSet reads rows into TDiscardData and passes loading, saving, deleting,
 * approving and seeking to the TRequestSet helpers, always with discardKind(). TDiscard puts the
 * operator's right checks and the delete confirmation in front of those static operations.
 */
#include "DiscardSet.h"

#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

// This is a function-local static, built once on first use and shared by every save, delete, check
// and seek of discards. Its Sync list is empty, so unlike transfers no equipment column is listed
// to follow a discard.
const TRequestKind &discardKind()
{
    static const TRequestKind kind {
        .Table = u"discards"_s,
        .SavedColumns = { u"AssetId"_s, u"DisDate"_s, u"DisKind"_s, u"DisCost"_s, u"DisReason"_s, u"Handman"_s,
                          u"Remarks"_s, u"Billman"_s, u"BillTime"_s },
        .Sync = {},
    };
    return kind;
}

// Both joins are left joins, so a discard row can still come back when its item or the item's
// department row is missing, with null display values. DeptCode points at the department the item
// is in now.
const TChangeTable &discardsTable()
{
    // The constructor of TDiscardSet looks each kind column up by name. Renaming one here without
    // changing the constructor makes construction throw.
    static const TChangeTable table {
        .Name = u"discards"_s,
        .ListSql = u"select a.*, e.Code as AssetCode, e.EqiName as AssetName, "_s + TChangeSet::AssetPartnoSql()
            + u"  from ((discards a left join equipments e on a.AssetId=e.Id) "
              u"left join department ed on e.UseDeptId=ed.Id)"_s,
        .Columns = TChangeSet::AssetColumns()
            + TChangeColumns {
                  { TFieldType::DateTime, u"DisDate"_s, -1, true, u"报废日期"_s },
                  { TFieldType::WideString, u"DisKind"_s, 50, true, u"清理方式"_s },
                  { TFieldType::Float, u"DisCost"_s, -1, true, u"清理费用"_s },
                  { TFieldType::WideString, u"DisReason"_s, 50, true, u"报废原因"_s },
                  { TFieldType::WideString, u"Handman"_s, 50, true, u"经办人"_s },
                  { TFieldType::Memo, u"Remarks"_s, -1, true, u"备注"_s },
              }
            + TRequestSet::CheckerColumns() + TRequestSet::EndColumns(),
        .DeptCode = u"ed.Code"_s,
    };
    return table;
}

} // namespace

// The a alias given to the request filter matches the alias of discards in the list's FROM part.
// Every condition column in AddKindConditions carries it.
TDiscardWhere::TDiscardWhere()
    : TRequestWhere(u"a"_s, u"CheckTime"_s)
{
    DisDate1Fld = AddField(TFieldType::DateTime, u"DisDate1"_s, true, u"报废日期"_s);
    DisDate2Fld = AddField(TFieldType::DateTime, u"DisDate2"_s, true, u"至"_s);
    DisKindFld = AddFieldDef(TFieldType::WideString, u"DisKind"_s, 50, true, u"清理方式"_s);
    DisCost1Fld = AddField(TFieldType::Float, u"DisCost1"_s, true, u"清理费用"_s);
    DisCost2Fld = AddField(TFieldType::Float, u"DisCost2"_s, true, u"至"_s);
    DisReasonFld = AddFieldDef(TFieldType::WideString, u"DisReason"_s, 50, true, u"报废原因"_s);
    HandmanFld = AddFieldDef(TFieldType::WideString, u"Handman"_s, 50, true, u"经办人"_s);
    // Called after the last kind criterion has been declared.
    EndCriteria();
}

void TDiscardWhere::AddKindConditions(TConditionBuilder &c) const
{
    c.DateFrom(u"a.DisDate"_s, DisDate1Fld);
    c.DateTo(u"a.DisDate"_s, DisDate2Fld);
    c.Contains(u"a.DisKind"_s, DisKindFld);
    c.Contains(u"a.DisReason"_s, DisReasonFld);
}

// ---------------------------------------------------------------------------

TDiscardSet::TDiscardSet(TDatabase *db)
    : TRequestSet(discardsTable(), std::make_unique<TDiscardWhere>(), db)
    , Where(WhereAs<TDiscardWhere>())
    , DisDateFld(Column(u"DisDate"_s))
    , DisKindFld(Column(u"DisKind"_s))
    , DisCostFld(Column(u"DisCost"_s))
    , DisReasonFld(Column(u"DisReason"_s))
    , HandmanFld(Column(u"Handman"_s))
{ }

// When ReadRequest fails because the set is closed, the default record comes back with Id 0, which
// reads as never saved. NullableDateTime and NullableFloat keep an empty date or cost as Null
// rather than zero.
TDiscardData TDiscardSet::AsData() const
{
    TDiscardData d;
    if (!ReadRequest(d))
        return d;
    d.DisDate = NullableDateTime(DisDateFld);
    d.DisKind = DisKindFld->AsString();
    d.DisCost = NullableFloat(DisCostFld);
    d.DisReason = DisReasonFld->AsString();
    d.Handman = HandmanFld->AsString();
    return d;
}

// A fresh set is opened with the logged-in operator's limits, so only discards that operator may
// see are counted. Unlike TMoveSet::UncheckedAssetIds, duplicates are kept: for example, two
// pending discards of item 7 give 7 twice.
TAssetIdArray TDiscardSet::UncheckedAssetIds()
{
    // Every pending discard counts on its own.
    TDiscardSet set;
    return set.PendingAssetIds();
}

// Reads through the list's own SELECT with only the key criterion filled. SingleRecordRight drops
// the code prefix and department limits but keeps the model mask. Exactly one row counts as found;
// an unknown id gives zero rows, an empty record and false.
bool TDiscardSet::LoadData(int id, TDiscardData &d)
{
    TDiscardSet set;
    set.SetCodeRight(SingleRecordRight());
    set.Where->IdFld->SetAsInteger(id);
    set.Open();
    const bool found = set.RecordCount() == 1;
    d = found ? set.AsData() : TDiscardData();
    return found;
}

// RequestParams supplies the shared parameters and the kind appends its own, named as in
// discardKind's SavedColumns. DisDate and DisCost pass as the QVariant they hold, so an empty
// value goes as Null.
bool TDiscardSet::SaveData(TDiscardData &d)
{
    const TDBParameters params = RequestParams(d)
        + TDBParameters {
              Param(u"DisDate"_s, d.DisDate),     Param(u"DisKind"_s, d.DisKind), Param(u"DisCost"_s, d.DisCost),
              Param(u"DisReason"_s, d.DisReason), Param(u"Handman"_s, d.Handman),
          };
    return SaveRequest(discardKind(), params, d);
}

bool TDiscardSet::DeleteData(int id, int version)
{
    return DeleteRequest(discardKind(), id, version);
}

bool TDiscardSet::CheckData(TDiscardData &d, const Approval::TStamp &next)
{
    return CheckRequest(discardKind(), d, next);
}

bool TDiscardSet::SeekId(int &id, int direction)
{
    return SeekRequest(discardKind(), id, direction);
}

// Queries the discards table directly through GRecordSet, without the operator's limits. Zero
// discards and several discards both answer false with id left unchanged.
bool TDiscardSet::FindByAsset(int assetId, int &id)
{
    GRecordSet->OpenSql(u"select Id from discards where AssetId=:AssetId"_s, { Param(u"AssetId"_s, assetId) });
    const TDataSet *ds = GRecordSet->DataSet();
    if (ds->RecordCount() != 1)
        return false;
    id = ds->Field(0)->AsInteger();
    return true;
}

// ---------------------------------------------------------------------------

bool TDiscard::Save(TDiscardData &d)
{
    CurrentOperator->CheckRight(Rights::DiscardEdit);
    return TDiscardSet::SaveData(d);
}

bool TDiscard::Delete(const TDiscardData &d)
{
    CurrentOperator->CheckRight(Rights::DiscardEdit);
    // The && short-circuits, so a declined confirmation answers false before anything is deleted.
    // The delete is tied to d.RowVer, the version the record had when it was read.
    return RequestRules::ConfirmDelete(d) && TDiscardSet::DeleteData(d.Id, d.RowVer);
}

bool TDiscard::Check(TDiscardData &d)
{
    // a failed approval of a discard shows its message as well
    return RequestRules::Check(d, Rights::DiscardCheck, discardKind(), true);
}
