/*
 * Defines transfers of equipment between departments, places and operators as a kind of change
 * request. movesTable joins each transfer to its equipment, to the equipment's current department
 * and to the departments before and after. moveKind names the saved columns and, in Sync, three
 * equipment columns, each paired with a before and an after column of the transfer. TMoveWhere
 * builds the criteria, and TMoveSet reads rows into TMoveData and passes saves, deletes, approvals
 * and seeks to the TRequestSet helpers. TMove adds the rights checks, the message for a missing
 * target and the delete confirmation.
 */
#include "MoveSet.h"

#include "data/ZqLib.h"
#include "proj/Operator.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// ed is the equipment's current department, used through DeptCode for the operator's limits. d1
// and d2 are the departments before and after the transfer, joined to read their names and to
// serve the code criteria on d1.Code and d2.Code.
const TChangeTable &movesTable()
{
    // UseDeptId1 and UseDeptId2 are stored but hidden. The two department names are Joined, so
    // StoredColumns leaves them out and only the list's SELECT fills them.
    static const TChangeTable table {
        .Name = u"moves"_s,
        .ListSql = u"select m.*, e.Code as AssetCode, e.EqiName as AssetName, "_s + TChangeSet::AssetPartnoSql()
            + u",  d1.Name as UseDeptName1, d2.Name as UseDeptName2 from ((((moves m  "
              u"left join equipments e on e.Id=m.AssetId)  "
              u"left join department ed on e.UseDeptId=ed.Id)  "
              u"left join department d1 on m.UseDeptId1=d1.Id)  "
              u"left join department d2 on m.UseDeptId2=d2.Id)"_s,
        .Columns = TChangeSet::AssetColumns()
            + TChangeColumns {
                  { TFieldType::DateTime, u"MoveDate"_s, -1, true, u"调拨日期"_s },
                  { TFieldType::Memo, u"MoveReason"_s, -1, true, u"调拨原因"_s },
                  { TFieldType::Integer, u"UseDeptId1"_s, -1, false, {} },
                  { TFieldType::Integer, u"UseDeptId2"_s, -1, false, {} },
                  Joined({ TFieldType::WideString, u"UseDeptName1"_s, 50, true, u"调出部门"_s }),
                  Joined({ TFieldType::WideString, u"UseDeptName2"_s, 50, true, u"调入部门"_s }),
                  { TFieldType::WideString, u"Fixplace1"_s, 50, true, u"原安装地点"_s },
                  { TFieldType::WideString, u"Fixplace2"_s, 50, true, u"现安装地点"_s },
                  { TFieldType::WideString, u"Functionary1"_s, 50, true, u"原操作员"_s },
                  { TFieldType::WideString, u"Functionary2"_s, 50, true, u"现操作员"_s },
                  { TFieldType::WideString, u"Handman"_s, 50, true, u"经办人"_s },
              }
            + TRequestSet::CheckerColumns()
            + TChangeColumns { { TFieldType::WideString, u"Remarks"_s, 250, true, u"备注"_s } }
            + TRequestSet::EndColumns(),
        .DeptCode = u"ed.Code"_s,
    };
    return table;
}

const TRequestKind &moveKind()
{
    // Each Sync entry gives an equipment column followed by the transfer's before and after
    // columns for it. The last two values are false with no label for the department, and true
    // with the label of the after column for the place and the operator. This lines up with the
    // header's rule that only a place or operator that is too long is refused.
    static const TRequestKind kind {
        .Table = u"moves"_s,
        .SavedColumns = { u"AssetId"_s, u"MoveDate"_s, u"MoveReason"_s, u"UseDeptId1"_s, u"UseDeptId2"_s,
                          u"Fixplace1"_s, u"Fixplace2"_s, u"Functionary1"_s, u"Functionary2"_s, u"Handman"_s,
                          u"Billman"_s, u"BillTime"_s, u"Remarks"_s },
        .Sync = { { u"UseDeptId"_s, u"UseDeptId1"_s, u"UseDeptId2"_s, false, QString() },
                  { u"Fixplace"_s, u"Fixplace1"_s, u"Fixplace2"_s, true, u"现安装地点"_s },
                  { u"Functionary"_s, u"Functionary1"_s, u"Functionary2"_s, true, u"现操作员"_s } },
    };
    return kind;
}

bool hasTarget(const TMoveData &d)
{
    // The header's rule is that a department of 0 or less is stored as none. So a UseDeptId2 of 0,
    // -1 or Null counts as having no target here.
    return !TRequestSet::KeyOrNull(d.UseDeptId2).isNull();
}

// A department id is a criterion only above 0 (0 stands for "no department").
void departmentEqual(TConditionBuilder &c, const QString &column, const TField *criterion)
{
    const int id = criterion->AsInteger();
    // Both tests must pass. For example, a criterion of 5 adds an equality on the column, while
    // Null, 0 or -1 add nothing.
    if (!criterion->IsNull() && id > 0)
        c.Equal(column, QVariant(id));
}

void departmentStartsWith(TConditionBuilder &c, const QString &column, const TField *criterion)
{
    const QString code = criterion->AsString();
    // An empty code adds nothing. Otherwise the match is on the prefix: code 01 lets departments
    // 01 and 0102 through but not 02.
    if (!code.isEmpty())
        c.StartsWith(column, code);
}

} // namespace

// The alias m and the qualified m.CheckTime are handed to the shared request filter. AssetName is
// a criterion only of transfers, added after the shared key, item and code criteria.
TMoveWhere::TMoveWhere()
    : TRequestWhere(u"m"_s, u"m.CheckTime"_s)
{
    AssetNameFld = AddFieldDef(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    MoveDate1Fld = AddField(TFieldType::DateTime, u"MoveDate1"_s, true, u"调拨日期"_s);
    MoveDate2Fld = AddField(TFieldType::DateTime, u"MoveDate2"_s, true, u"至"_s);
    MoveReasonFld = AddFieldDef(TFieldType::WideString, u"MoveReason"_s, 50, true, u"调拨原因"_s);
    UseDeptId1Fld = AddField(TFieldType::Integer, u"UseDeptId1"_s, false);
    UseDeptId2Fld = AddField(TFieldType::Integer, u"UseDeptId2"_s, false);
    UseDeptCode1Fld = AddFieldDef(TFieldType::WideString, u"UseDeptCode1"_s, 50, true, u"调出部门"_s);
    UseDeptCode2Fld = AddFieldDef(TFieldType::WideString, u"UseDeptCode2"_s, 50, true, u"调入部门"_s);
    EndCriteria();
}

void TMoveWhere::AddKindConditions(TConditionBuilder &c) const
{
    // The name is matched against e.EqiName, the equipment's current name, not a value stored with
    // the transfer. The id and code criteria of each side can be filled together, and each one
    // adds its own condition.
    c.Contains(u"e.EqiName"_s, AssetNameFld);
    c.DateFrom(u"m.MoveDate"_s, MoveDate1Fld);
    c.DateTo(u"m.MoveDate"_s, MoveDate2Fld);
    c.Contains(u"m.MoveReason"_s, MoveReasonFld);
    departmentEqual(c, u"m.UseDeptId1"_s, UseDeptId1Fld);
    departmentEqual(c, u"m.UseDeptId2"_s, UseDeptId2Fld);
    departmentStartsWith(c, u"d1.Code"_s, UseDeptCode1Fld);
    departmentStartsWith(c, u"d2.Code"_s, UseDeptCode2Fld);
}

// ---------------------------------------------------------------------------

TMoveSet::TMoveSet(TDatabase *db)
    : TRequestSet(movesTable(), std::make_unique<TMoveWhere>(), db)
    , Where(WhereAs<TMoveWhere>())
    , MoveDateFld(Column(u"MoveDate"_s))
    , MoveReasonFld(Column(u"MoveReason"_s))
    , UseDeptId1Fld(Column(u"UseDeptId1"_s))
    , UseDeptId2Fld(Column(u"UseDeptId2"_s))
    , UseDeptName1Fld(Column(u"UseDeptName1"_s))
    , UseDeptName2Fld(Column(u"UseDeptName2"_s))
    , Fixplace1Fld(Column(u"Fixplace1"_s))
    , Fixplace2Fld(Column(u"Fixplace2"_s))
    , Functionary1Fld(Column(u"Functionary1"_s))
    , Functionary2Fld(Column(u"Functionary2"_s))
    , HandmanFld(Column(u"Handman"_s))
{ }

TMoveData TMoveSet::AsData() const
{
    TMoveData d;
    // On a closed set the default record returns with Id 0. The department names come from the
    // joined department rows, so they show current names. SaveData never writes them.
    if (!ReadRequest(d))
        return d;
    d.MoveDate = NullableDateTime(MoveDateFld);
    d.MoveReason = MoveReasonFld->AsString();
    d.UseDeptId1 = NullableInt(UseDeptId1Fld);
    d.UseDeptId2 = NullableInt(UseDeptId2Fld);
    d.UseDeptName1 = UseDeptName1Fld->AsString();
    d.UseDeptName2 = UseDeptName2Fld->AsString();
    d.Fixplace1 = Fixplace1Fld->AsString();
    d.Fixplace2 = Fixplace2Fld->AsString();
    d.Functionary1 = Functionary1Fld->AsString();
    d.Functionary2 = Functionary2Fld->AsString();
    d.Handman = HandmanFld->AsString();
    return d;
}

TAssetIdArray TMoveSet::UncheckedAssetIds()
{
    // An item counts once however many transfers of it wait; the operator's
    // limits apply as in the list of transfers.
    TMoveSet set;
    // ids keeps items in the order they were first seen, while seen records which ones were taken.
    // For example, pending rows for items 7, 3, 7 give 7, 3.
    TAssetIdArray ids;
    QSet<int> seen;
    for (const int id : set.PendingAssetIds())
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    return ids;
}

bool TMoveSet::LoadData(int id, TMoveData &d)
{
    TMoveSet set;
    // As for discards, SingleRecordRight lifts the row limits so that any key stepped to still
    // loads. Only exactly one row counts as found.
    set.SetCodeRight(SingleRecordRight());
    set.Where->IdFld->SetAsInteger(id);
    set.Open();
    const bool found = set.RecordCount() == 1;
    d = found ? set.AsData() : TMoveData();
    return found;
}

bool TMoveSet::SaveData(TMoveData &d)
{
    // TMove::Save makes the same test first. Here it also stops callers that skip TMove, answering
    // false without a message.
    if (!hasTarget(d))
        return false;
    // Both department ids pass through KeyOrNull, so 0 or less reaches the database as Null. The
    // names are those in moveKind's SavedColumns.
    const TDBParameters params = RequestParams(d)
        + TDBParameters {
              Param(u"MoveDate"_s, d.MoveDate),
              Param(u"MoveReason"_s, d.MoveReason),
              Param(u"UseDeptId1"_s, KeyOrNull(d.UseDeptId1)),
              Param(u"UseDeptId2"_s, KeyOrNull(d.UseDeptId2)),
              Param(u"Fixplace1"_s, d.Fixplace1),
              Param(u"Fixplace2"_s, d.Fixplace2),
              Param(u"Functionary1"_s, d.Functionary1),
              Param(u"Functionary2"_s, d.Functionary2),
              Param(u"Handman"_s, d.Handman),
          };
    return SaveRequest(moveKind(), params, d);
}

bool TMoveSet::DeleteData(int id, int version)
{
    return DeleteRequest(moveKind(), id, version);
}

bool TMoveSet::CheckData(TMoveData &d, const Approval::TStamp &next)
{
    // moveKind's Sync entries name the equipment columns that the approval or revocation changes.
    return CheckRequest(moveKind(), d, next);
}

bool TMoveSet::SeekId(int &id, int direction)
{
    return SeekRequest(moveKind(), id, direction);
}

// ---------------------------------------------------------------------------

bool TMove::Save(TMoveData &d)
{
    CurrentOperator->CheckRight(Rights::MoveEdit);
    // The test is made before SaveData so that the operator sees why nothing was saved instead of
    // getting a silent false.
    if (!hasTarget(d)) {
        ShowInfo(u"请选择调入部门."_s);
        return false;
    }
    return TMoveSet::SaveData(d);
}

bool TMove::Delete(const TMoveData &d)
{
    CurrentOperator->CheckRight(Rights::MoveEdit);
    // A declined confirmation answers false before anything is deleted. The delete is tied to the
    // version the record was read at.
    return RequestRules::ConfirmDelete(d) && TMoveSet::DeleteData(d.Id, d.RowVer);
}

bool TMove::Check(TMoveData &d)
{
    // true makes a failed approval show its message, as it does for discards.
    return RequestRules::Check(d, Rights::MoveCheck, moveKind(), true);
}
