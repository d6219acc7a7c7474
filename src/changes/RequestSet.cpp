#include "RequestSet.h"

using namespace Qt::StringLiterals;

TRequestWhere::TRequestWhere(const QString &alias, const QString &checkColumn)
    : m_alias(alias)
    , m_checkColumn(checkColumn)
{ }

void TRequestWhere::EndCriteria()
{
    CheckedFld = AddField(TFieldType::Boolean, u"Checked"_s, true, u"已审核"_s);
    Open();
}

void TRequestWhere::AddConditions(TConditionBuilder &c) const
{
    c.Equal(m_alias + u".Id"_s, IdFld);
    c.Equal(m_alias + u".AssetId"_s, AssetIdFld);
    c.Contains(u"e.Code"_s, AssetCodeFld);
    AddKindConditions(c);
    c.Flag(m_checkColumn, CheckedFld);
}

// ---------------------------------------------------------------------------

TRequestSet::TRequestSet(const TChangeTable &table, std::unique_ptr<TRequestWhere> where, TDatabase *db)
    : TChangeSet(table, std::move(where), db)
{
    RemarksFld = Column(u"Remarks"_s);
    BillmanFld = Column(u"Billman"_s);
    BillTimeFld = Column(u"BillTime"_s);
    CheckmanFld = Column(u"Checkman"_s);
    CheckTimeFld = Column(u"CheckTime"_s);
}

TChangeColumns TRequestSet::CheckerColumns()
{
    return {
        { TFieldType::WideString, u"Billman"_s, 50, true, u"制单人"_s },
        { TFieldType::DateTime, u"BillTime"_s, -1, true, u"制单时间"_s },
        { TFieldType::WideString, u"Checkman"_s, 50, true, u"审核人"_s },
        { TFieldType::DateTime, u"CheckTime"_s, -1, true, u"审核时间"_s },
    };
}

bool TRequestSet::ReadRequest(TRequestData &d) const
{
    if (!ReadChange(d))
        return false;
    d.Remarks = RemarksFld->AsString();
    d.Billman = BillmanFld->AsString();
    d.Checkman = CheckmanFld->AsString();
    d.BillTime = NullableDateTime(BillTimeFld);
    d.CheckTime = NullableDateTime(CheckTimeFld);
    return true;
}

TAssetIdArray TRequestSet::PendingAssetIds()
{
    WhereAs<TRequestWhere>()->CheckedFld->SetAsBoolean(false);
    Open();
    return RowAssetIds();
}

TAssetIdArray TRequestSet::QueryAssetIds(const QString &sql)
{
    TRecordSet set;
    set.OpenSql(sql);
    TAssetIdArray ids;
    const TDataSet *ds = set.DataSet();
    const int count = ds->RecordCount();
    ids.reserve(count);
    for (int i = 0; i < count; ++i)
        ids << ds->CellValue(i, 0).toInt();
    return ids;
}
