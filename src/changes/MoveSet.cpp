#include "MoveSet.h"

using namespace Qt::StringLiterals;

namespace {

// The conditions of the filter follow the FROM part, the first one
// introduced by "where".
const QString ListSql = u"select m.*, e.Code as AssetCode, e.EqiName as AssetName, e.Partno as AssetPartno,  "
                        u"d1.Name as UseDeptName1, d2.Name as UseDeptName2 from (((moves m  "
                        u"left join equipments e on e.Id=m.AssetId)  "
                        u"left join department d1 on m.UseDeptId1=d1.Id)  "
                        u"left join department d2 on m.UseDeptId2=d2.Id)"_s;

// A department id is a criterion only above 0 (0 stands for "no department").
void departmentEqual(TConditionBuilder &c, const QString &column, const TField *criterion)
{
    const int id = criterion->AsInteger();
    if (!criterion->IsNull() && id > 0)
        c.Equal(column, QVariant(id));
}

void departmentStartsWith(TConditionBuilder &c, const QString &column, const TField *criterion)
{
    const QString code = criterion->AsString();
    if (!code.isEmpty())
        c.StartsWith(column, code);
}

} // namespace

TMoveWhere::TMoveWhere()
{
    IdFld = AddField(TFieldType::Integer, u"Id"_s, false);
    AssetIdFld = AddField(TFieldType::Integer, u"AssetId"_s, false);
    AssetCodeFld = AddFieldDef(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AssetNameFld = AddFieldDef(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    MoveDate1Fld = AddField(TFieldType::DateTime, u"MoveDate1"_s, true, u"调拨日期"_s);
    MoveDate2Fld = AddField(TFieldType::DateTime, u"MoveDate2"_s, true, u"至"_s);
    MoveReasonFld = AddFieldDef(TFieldType::WideString, u"MoveReason"_s, 50, true, u"调拨原因"_s);
    UseDeptId1Fld = AddField(TFieldType::Integer, u"UseDeptId1"_s, false);
    UseDeptId2Fld = AddField(TFieldType::Integer, u"UseDeptId2"_s, false);
    UseDeptCode1Fld = AddFieldDef(TFieldType::WideString, u"UseDeptCode1"_s, 50, true, u"调出部门"_s);
    UseDeptCode2Fld = AddFieldDef(TFieldType::WideString, u"UseDeptCode2"_s, 50, true, u"调入部门"_s);
    CheckedFld = AddField(TFieldType::Boolean, u"Checked"_s, true, u"已审核"_s);
    Open();
}

TConditionBuilder TMoveWhere::Conditions()
{
    FlushEdits();
    TConditionBuilder c;
    c.Equal(u"m.Id"_s, IdFld);
    c.Equal(u"m.AssetId"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    c.Contains(u"e.EqiName"_s, AssetNameFld);
    c.DateFrom(u"m.MoveDate"_s, MoveDate1Fld);
    c.DateTo(u"m.MoveDate"_s, MoveDate2Fld);
    c.Contains(u"m.MoveReason"_s, MoveReasonFld);
    departmentEqual(c, u"m.UseDeptId1"_s, UseDeptId1Fld);
    departmentEqual(c, u"m.UseDeptId2"_s, UseDeptId2Fld);
    departmentStartsWith(c, u"d1.Code"_s, UseDeptCode1Fld);
    departmentStartsWith(c, u"d2.Code"_s, UseDeptCode2Fld);
    c.Flag(u"m.CheckTime"_s, CheckedFld);
    return c;
}

// ---------------------------------------------------------------------------

TMoveSet::TMoveSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TMoveWhere>())
    , Where(m_where.get())
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    AssetIdFld = DeclareField(TFieldType::Integer, u"AssetId"_s, -1, false);
    AssetCodeFld = DeclareField(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AssetNameFld = DeclareField(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    AssetPartnoFld = DeclareField(TFieldType::WideString, u"AssetPartno"_s, 50, true, u"型号规格"_s);
    MoveDateFld = DeclareField(TFieldType::DateTime, u"MoveDate"_s, -1, true, u"调拨日期"_s);
    MoveReasonFld = DeclareField(TFieldType::Memo, u"MoveReason"_s, -1, true, u"调拨原因"_s);
    UseDeptId1Fld = DeclareField(TFieldType::Integer, u"UseDeptId1"_s, -1, false);
    UseDeptId2Fld = DeclareField(TFieldType::Integer, u"UseDeptId2"_s, -1, false);
    UseDeptName1Fld = DeclareField(TFieldType::WideString, u"UseDeptName1"_s, 50, true, u"调出部门"_s);
    UseDeptName2Fld = DeclareField(TFieldType::WideString, u"UseDeptName2"_s, 50, true, u"调入部门"_s);
    Fixplace1Fld = DeclareField(TFieldType::WideString, u"Fixplace1"_s, 50, true, u"原安装地点"_s);
    Fixplace2Fld = DeclareField(TFieldType::WideString, u"Fixplace2"_s, 50, true, u"现安装地点"_s);
    Functionary1Fld = DeclareField(TFieldType::WideString, u"Functionary1"_s, 50, true, u"原操作员"_s);
    Functionary2Fld = DeclareField(TFieldType::WideString, u"Functionary2"_s, 50, true, u"现操作员"_s);
    HandmanFld = DeclareField(TFieldType::WideString, u"Handman"_s, 50, true, u"经办人"_s);
    BillmanFld = DeclareField(TFieldType::WideString, u"Billman"_s, 50, true, u"制单人"_s);
    BillTimeFld = DeclareField(TFieldType::DateTime, u"BillTime"_s, -1, true, u"制单时间"_s);
    CheckmanFld = DeclareField(TFieldType::WideString, u"Checkman"_s, 50, true, u"审核人"_s);
    CheckTimeFld = DeclareField(TFieldType::DateTime, u"CheckTime"_s, -1, true, u"审核时间"_s);
    RemarksFld = DeclareField(TFieldType::WideString, u"Remarks"_s, 250, true, u"备注"_s);
}

TMoveSet::~TMoveSet() = default;

int TMoveSet::Open()
{
    const TConditionBuilder c = Where->Conditions();
    return OpenSql(ListSql + c.WhereText(), c.Params());
}

TMoveData TMoveSet::AsData() const
{
    TMoveData d;
    if (!Active())
        return d;
    d.Id = IdFld->AsInteger();
    d.AssetId = AssetIdFld->AsInteger();
    d.AssetCode = AssetCodeFld->AsString();
    d.AssetName = AssetNameFld->AsString();
    d.AssetPartno = AssetPartnoFld->AsString();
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
    d.Billman = BillmanFld->AsString();
    d.Checkman = CheckmanFld->AsString();
    d.BillTime = NullableDateTime(BillTimeFld);
    d.CheckTime = NullableDateTime(CheckTimeFld);
    d.Remarks = RemarksFld->AsString();
    return d;
}

TAssetIdArray TMoveSet::UncheckedAssetIds()
{
    // An item counts once however many transfers of it wait.
    return QueryAssetIds(u"select AssetId from moves where CheckTime is null group by AssetId"_s);
}
