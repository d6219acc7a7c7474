#include "StateSet.h"

using namespace Qt::StringLiterals;

namespace {

// The conditions of the filter follow the FROM part, the first one
// introduced by "where".
const QString ListSql = u"select a.*, e.Code as AssetCode, e.EqiName as AssetName, e.Partno as AssetPartno, "
                        u"t1.Name as StateName1, t2.Name as StateName2 from (((states a "
                        u"left join equipments e on a.AssetId=e.Id) "
                        u"left join equistatus t1 on a.StateId1=t1.Id) "
                        u"left join equistatus t2 on a.StateId2=t2.Id)"_s;

} // namespace

TStateWhere::TStateWhere()
{
    IdFld = AddField(TFieldType::Integer, u"Id"_s, false);
    AssetIdFld = AddField(TFieldType::Integer, u"AssetId"_s, false);
    AssetCodeFld = AddFieldDef(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    ChgDate1Fld = AddField(TFieldType::DateTime, u"ChgDate1"_s, true, u"变更日期"_s);
    ChgDate2Fld = AddField(TFieldType::DateTime, u"ChgDate2"_s, true, u"至"_s);
    StateId1Fld = AddField(TFieldType::Integer, u"StateId1"_s, false);
    StateId2Fld = AddField(TFieldType::Integer, u"StateId2"_s, false);
    CheckedFld = AddField(TFieldType::Boolean, u"Checked"_s, true, u"已审核"_s);
    Open();
}

TConditionBuilder TStateWhere::Conditions()
{
    FlushEdits();
    TConditionBuilder c;
    c.Equal(u"a.Id"_s, IdFld);
    c.Equal(u"a.AssetId"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    c.DateFrom(u"a.ChgDate"_s, ChgDate1Fld);
    c.DateTo(u"a.ChgDate"_s, ChgDate2Fld);
    c.Equal(u"a.StateId1"_s, StateId1Fld);
    c.Equal(u"a.StateId2"_s, StateId2Fld);
    c.Flag(u"CheckTime"_s, CheckedFld);
    return c;
}

// ---------------------------------------------------------------------------

TStateSet::TStateSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TStateWhere>())
    , Where(m_where.get())
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    AssetIdFld = DeclareField(TFieldType::Integer, u"AssetId"_s, -1, false);
    AssetCodeFld = DeclareField(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AssetNameFld = DeclareField(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    AssetPartnoFld = DeclareField(TFieldType::WideString, u"AssetPartno"_s, 50, true, u"型号规格"_s);
    ChgDateFld = DeclareField(TFieldType::DateTime, u"ChgDate"_s, -1, true, u"变动日期"_s);
    StateId1Fld = DeclareField(TFieldType::Integer, u"StateId1"_s, -1, false);
    StateId2Fld = DeclareField(TFieldType::Integer, u"StateId2"_s, -1, false);
    StateName1Fld = DeclareField(TFieldType::WideString, u"StateName1"_s, 50, true, u"变更前"_s);
    StateName2Fld = DeclareField(TFieldType::WideString, u"StateName2"_s, 50, true, u"变更后"_s);
    RemarksFld = DeclareField(TFieldType::Memo, u"Remarks"_s, -1, true, u"备注"_s);
    BillmanFld = DeclareField(TFieldType::WideString, u"Billman"_s, 50, true, u"制单人"_s);
    BillTimeFld = DeclareField(TFieldType::DateTime, u"BillTime"_s, -1, true, u"制单时间"_s);
    CheckmanFld = DeclareField(TFieldType::WideString, u"Checkman"_s, 50, true, u"审核人"_s);
    CheckTimeFld = DeclareField(TFieldType::DateTime, u"CheckTime"_s, -1, true, u"审核时间"_s);
}

TStateSet::~TStateSet() = default;

int TStateSet::Open()
{
    const TConditionBuilder c = Where->Conditions();
    return OpenSql(ListSql + c.WhereText(), c.Params());
}

TStateData TStateSet::AsData() const
{
    TStateData d;
    if (!Active())
        return d;
    d.Id = IdFld->AsInteger();
    d.AssetId = AssetIdFld->AsInteger();
    d.AssetCode = AssetCodeFld->AsString();
    d.AssetName = AssetNameFld->AsString();
    d.AssetPartno = AssetPartnoFld->AsString();
    d.ChgDate = NullableDateTime(ChgDateFld);
    d.StateId1 = StateId1Fld->AsInteger();
    d.StateId2 = StateId2Fld->AsInteger();
    d.StateName1 = StateName1Fld->AsString();
    d.StateName2 = StateName2Fld->AsString();
    d.Remarks = RemarksFld->AsString();
    d.Billman = BillmanFld->AsString();
    d.Checkman = CheckmanFld->AsString();
    d.BillTime = NullableDateTime(BillTimeFld);
    d.CheckTime = NullableDateTime(CheckTimeFld);
    return d;
}

TAssetIdArray TStateSet::UncheckedAssetIds()
{
    // Every pending change counts, so an item waiting twice is listed twice.
    TStateSet set;
    set.Where->CheckedFld->SetAsBoolean(false);
    set.Open();
    return RowAssetIds(set, set.AssetIdFld);
}
