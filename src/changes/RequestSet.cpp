#include "RequestSet.h"

#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "proj/Approval.h"
#include "proj/Operator.h"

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

QVariant TRequestSet::KeyOrNull(const QVariant &key)
{
    return SqlDialect::IsNullValue(key) || key.toInt() <= 0 ? QVariant() : QVariant(key.toInt());
}

TDBParameters TRequestSet::RequestParams(const TRequestData &d)
{
    return {
        Param(u"AssetId"_s, d.AssetId),
        Param(u"Remarks"_s, d.Remarks),
        Param(u"Billman"_s, d.Billman),
        Param(u"BillTime"_s, d.BillTime),
    };
}

bool TRequestSet::SaveRequest(const TRequestKind &kind, const TDBParameters &params, int &id)
{
    TDatabase *db = GDatabase;
    if (id > 0) {
        QStringList sets;
        for (const QString &c : kind.SavedColumns)
            sets << c + u"=:"_s + c;
        const QString sql = u"update %1 set %2 where Id=:Id"_s.arg(kind.Table, sets.join(u", "_s));
        return db->ExecSql(sql, params + TDBParameters { Param(u"Id"_s, id) }) == 1;
    }
    const QString sql = u"insert into %1(%2, Checkman, CheckTime, Id)values(:%3,null,null,:Id)"_s.arg(
        kind.Table, kind.SavedColumns.join(u", "_s), kind.SavedColumns.join(u",:"_s));
    TNewKeys keys(db, kind.Table);
    const int newId = keys.Next();
    const int rows = db->ExecSql(sql, params + TDBParameters { Param(u"Id"_s, newId) });
    keys.Commit();
    id = newId;
    return rows == 1;
}

bool TRequestSet::DeleteRequest(const TRequestKind &kind, int id)
{
    // Only a pending request goes: the approval of a deleted one could never
    // be revoked, and the equipment row would keep its values for good.
    return Approval::DeletePending(kind.Table, id);
}

QString TRequestSet::ApprovedDeleteText()
{
    return Approval::ApprovedDeleteText();
}

bool TRequestSet::SeekRequest(const TRequestKind &kind, int &id, int direction)
{
    return SeekTableId(kind.Table, id, direction);
}

bool TRequestSet::CheckRequest(const TRequestKind &kind, const TRequestData &d)
{
    TDatabase *db = GDatabase;
    const bool approving = !SqlDialect::IsNullValue(d.CheckTime);
    const TDBParameters key { Param(u"Id"_s, d.Id) };
    TTransaction transaction(db);
    if (!kind.Sync.isEmpty()) {
        // One statement reads the request's stored values and changes the
        // equipment row while that row still holds the values expected of it;
        // a row changed or deleted meanwhile is not touched.
        QStringList sets, holds;
        for (const TSyncColumn &c : kind.Sync) {
            sets << c.Equipment + u"=r."_s + (approving ? c.After : c.Before);
            QString held = u"equipments."_s + c.Equipment;
            QString expected = u"r."_s + (approving ? c.Before : c.After);
            if (c.Text) {
                held = u"coalesce(%1,'')"_s.arg(held);
                expected = u"coalesce(%1,'')"_s.arg(expected);
            }
            holds << db->Dialect().SameValue(held, expected);
        }
        const QString sql
            = u"update equipments set %1 from %2 r where equipments.Id=r.AssetId and %3 and r.Id=:Id"_s.arg(
                sets.join(u", "_s), kind.Table, holds.join(u" and "_s));
        if (db->ExecSql(sql, key) != 1) {
            transaction.Rollback();
            return false;
        }
    }
    // The stored request must still be in the state the record was read in:
    // a request approved (or revoked) meanwhile at another workstation is not
    // stamped twice.
    if (!Approval::WriteStamp(kind.Table, d.Id, d.Checkman, d.CheckTime)) {
        transaction.Rollback();
        return false;
    }
    transaction.Commit();
    return true;
}

// ---------------------------------------------------------------------------

QString RequestRules::OutOfStepText()
{
    return u"审核失败,无法更新,台账信息与调拨记录不同步"_s;
}

bool RequestRules::ConfirmDelete(const TRequestData &d)
{
    if (!SqlDialect::IsNullValue(d.CheckTime))
        throw EZqError(TRequestSet::ApprovedDeleteText());
    return GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s);
}

bool RequestRules::Check(TRequestData &d, int right, const TRequestKind &kind, bool showFailure)
{
    CurrentOperator->CheckRight(right);
    const TRequestData before = d;
    if (!Stamp(d))
        return false;
    bool done = false;
    try {
        done = TRequestSet::CheckRequest(kind, d);
    } catch (...) {
        d = before;
        throw;
    }
    if (done)
        return true;
    d = before;
    if (showFailure)
        ShowInfo(OutOfStepText());
    return false;
}

bool RequestRules::Stamp(TRequestData &d)
{
    return Approval::Stamp(d.Checkman, d.CheckTime);
}
