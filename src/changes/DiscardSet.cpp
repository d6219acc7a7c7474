#include "DiscardSet.h"

using namespace Qt::StringLiterals;

namespace {

// The conditions of the filter follow the FROM part, the first one
// introduced by "where".
const QString ListSql = u"select a.*, e.Code as AssetCode, e.EqiName as AssetName, e.Partno as AssetPartno  "
                        u"from (discards a left join equipments e on a.AssetId=e.Id)"_s;

} // namespace

TDiscardWhere::TDiscardWhere()
{
    IdFld = AddField(TFieldType::Integer, u"Id"_s, false);
    AssetIdFld = AddField(TFieldType::Integer, u"AssetId"_s, false);
    AssetCodeFld = AddFieldDef(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    DisDate1Fld = AddField(TFieldType::DateTime, u"DisDate1"_s, true, u"报废日期"_s);
    DisDate2Fld = AddField(TFieldType::DateTime, u"DisDate2"_s, true, u"至"_s);
    DisKindFld = AddFieldDef(TFieldType::WideString, u"DisKind"_s, 50, true, u"清理方式"_s);
    DisCost1Fld = AddField(TFieldType::Float, u"DisCost1"_s, true, u"清理费用"_s);
    DisCost2Fld = AddField(TFieldType::Float, u"DisCost2"_s, true, u"至"_s);
    DisReasonFld = AddFieldDef(TFieldType::WideString, u"DisReason"_s, 50, true, u"报废原因"_s);
    HandmanFld = AddFieldDef(TFieldType::WideString, u"Handman"_s, 50, true, u"经办人"_s);
    CheckedFld = AddField(TFieldType::Boolean, u"Checked"_s, true, u"已审核"_s);
    Open();
}

TConditionBuilder TDiscardWhere::Conditions()
{
    FlushEdits();
    TConditionBuilder c;
    c.Equal(u"a.Id"_s, IdFld);
    c.Equal(u"a.AssetId"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    c.DateFrom(u"a.DisDate"_s, DisDate1Fld);
    c.DateTo(u"a.DisDate"_s, DisDate2Fld);
    c.Flag(u"CheckTime"_s, CheckedFld);
    return c;
}

// ---------------------------------------------------------------------------

TDiscardSet::TDiscardSet(TDatabase *db)
    : TQuerySet(db)
    , m_where(std::make_unique<TDiscardWhere>())
    , Where(m_where.get())
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    AssetIdFld = DeclareField(TFieldType::Integer, u"AssetId"_s, -1, false);
    AssetCodeFld = DeclareField(TFieldType::WideString, u"AssetCode"_s, 50, true, u"设备编号"_s);
    AssetNameFld = DeclareField(TFieldType::WideString, u"AssetName"_s, 50, true, u"设备名称"_s);
    AssetPartnoFld = DeclareField(TFieldType::WideString, u"AssetPartno"_s, 50, true, u"型号规格"_s);
    DisDateFld = DeclareField(TFieldType::DateTime, u"DisDate"_s, -1, true, u"报废日期"_s);
    DisKindFld = DeclareField(TFieldType::WideString, u"DisKind"_s, 50, true, u"清理方式"_s);
    DisCostFld = DeclareField(TFieldType::Float, u"DisCost"_s, -1, true, u"清理费用"_s);
    DisReasonFld = DeclareField(TFieldType::WideString, u"DisReason"_s, 50, true, u"报废原因"_s);
    HandmanFld = DeclareField(TFieldType::WideString, u"Handman"_s, 50, true, u"经办人"_s);
    RemarksFld = DeclareField(TFieldType::Memo, u"Remarks"_s, -1, true, u"备注"_s);
    BillmanFld = DeclareField(TFieldType::WideString, u"Billman"_s, 50, true, u"制单人"_s);
    BillTimeFld = DeclareField(TFieldType::DateTime, u"BillTime"_s, -1, true, u"制单时间"_s);
    CheckmanFld = DeclareField(TFieldType::WideString, u"Checkman"_s, 50, true, u"审核人"_s);
    CheckTimeFld = DeclareField(TFieldType::DateTime, u"CheckTime"_s, -1, true, u"审核时间"_s);
}

TDiscardSet::~TDiscardSet() = default;

int TDiscardSet::Open()
{
    const TConditionBuilder c = Where->Conditions();
    return OpenSql(ListSql + c.WhereText(), c.Params());
}

TDiscardData TDiscardSet::AsData() const
{
    TDiscardData d;
    if (!Active())
        return d;
    d.Id = IdFld->AsInteger();
    d.AssetId = AssetIdFld->AsInteger();
    d.AssetCode = AssetCodeFld->AsString();
    d.AssetName = AssetNameFld->AsString();
    d.AssetPartno = AssetPartnoFld->AsString();
    d.DisDate = NullableDateTime(DisDateFld);
    d.DisKind = DisKindFld->AsString();
    d.DisCost = NullableFloat(DisCostFld);
    d.DisReason = DisReasonFld->AsString();
    d.Remarks = RemarksFld->AsString();
    d.Handman = HandmanFld->AsString();
    d.Billman = BillmanFld->AsString();
    d.Checkman = CheckmanFld->AsString();
    d.BillTime = NullableDateTime(BillTimeFld);
    d.CheckTime = NullableDateTime(CheckTimeFld);
    return d;
}

TAssetIdArray TDiscardSet::UncheckedAssetIds()
{
    // Every pending discard counts on its own.
    TDiscardSet set;
    set.Where->CheckedFld->SetAsBoolean(false);
    set.Open();
    return RowAssetIds(set, set.AssetIdFld);
}
