/*
 * Implements the parts every approved request kind shares: its filter, its columns, and the class
 * operations on one request described by a TRequestKind. SaveRequest first checks the synchronised
 * text widths. It then either inserts the request under a new key, in a transaction that holds the
 * item, or updates a pending row at its version. CheckRequest runs in one transaction that holds
 * the request row, checks the stored values' widths, changes the equipment row in one conditional
 * statement, runs the test hook and then writes the stamp. RequestRules wraps these operations
 * with the delete question, the approver's stamp and the out-of-step message.
 */
#include "RequestSet.h"

#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/Prompter.h"
#include "data/RowVersion.h"
#include "data/Schema.h"
#include "data/ZqLib.h"
#include "ledger/AssetAttach.h"
#include "proj/Operator.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by every kind and every set, and empty until SetApplyHook fills it; CheckRequest calls it
// inside its open transaction.
std::function<void()> g_applyHook;

// The width of the equipment's column a synchronised text goes to; -1 when
// it has none.
int syncWidth(const TSyncColumn &c)
{
    // Only text columns have a width to respect, so non-text synchronised columns never get a
    // width check.
    return c.Text ? TSchema::TextWidth(u"equipments"_s, c.Equipment) : -1;
}

// Refuses a text that approving would write into a narrower column of the
// equipment row, before anything is written: PostgreSQL would fail with its
// own words in the middle of the approval, SQLite would keep it whole.
void checkSyncWidth(const TSyncColumn &c, const QVariant &value)
{
    const int width = syncWidth(c);
    // Null passes, so a Null text is never refused; with a width of 50, a 51-character text
    // throws, named by its editor label or, without one, by its After column.
    if (width >= 0 && !SqlDialect::IsNullValue(value) && value.toString().size() > width)
        throw EZqError(TSchema::TooLongText(c.Label.isEmpty() ? c.After : c.Label, width));
}

} // namespace

void TRequestData::SetStamp(const Approval::TStamp &stamp)
{
    // All three parts are copied, so Stamp() afterwards returns exactly the stamp that was
    // written.
    Checkman = stamp.Checkman;
    CheckLogin = stamp.CheckLogin;
    CheckTime = stamp.CheckTime;
}

TRequestWhere::TRequestWhere(const QString &alias, const QString &checkColumn)
    : m_alias(alias)
    , m_checkColumn(checkColumn)
{ }

void TRequestWhere::EndCriteria()
{
    // The flag is added after the kind's own fields and before Open, which is why each kind's
    // constructor must end with this call.
    CheckedFld = AddField(TFieldType::Boolean, u"Checked"_s, true, u"已审核"_s);
    Open();
}

void TRequestWhere::AddConditions(TConditionBuilder &c) const
{
    // The key and item are tested on the list's alias, because the joined equipment row has an Id
    // of its own.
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
    // These names must match the columns declared by CheckerColumns and EndColumns in every kind's
    // table, or the lookups find nothing.
    RemarksFld = Column(u"Remarks"_s);
    BillmanFld = Column(u"Billman"_s);
    BillTimeFld = Column(u"BillTime"_s);
    CheckmanFld = Column(u"Checkman"_s);
    CheckTimeFld = Column(u"CheckTime"_s);
    CheckLoginFld = Column(u"CheckLogin"_s);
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

TChangeColumns TRequestSet::EndColumns()
{
    // CheckLogin comes last and has no caption, after the version columns.
    return VersionColumns() + TChangeColumns { { TFieldType::WideString, u"CheckLogin"_s, 50, false, {} } };
}

bool TRequestSet::ReadRequest(TRequestData &d) const
{
    // A closed set returns false here before any field is read, which leaves d untouched.
    if (!ReadChange(d))
        return false;
    d.Remarks = RemarksFld->AsString();
    d.Billman = BillmanFld->AsString();
    d.Checkman = CheckmanFld->AsString();
    d.CheckLogin = CheckLoginFld->AsString();
    // NullableDateTime keeps an empty time as Null, and a Null CheckTime is what marks a request
    // as pending.
    d.BillTime = NullableDateTime(BillTimeFld);
    d.CheckTime = NullableDateTime(CheckTimeFld);
    return true;
}

TAssetIdArray TRequestSet::PendingAssetIds()
{
    // False selects only pending requests; RowAssetIds then gives one item per row, so an item
    // with two pending requests appears twice.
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
    // For example, Null, 0 or -3 become Null, and 12 stays 12.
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

bool TRequestSet::SaveRequest(const TRequestKind &kind, const TDBParameters &params, TRequestData &d)
{
    TDatabase *db = GDatabase;
    // Parameters are matched to the After columns by name, ignoring case, so only the values that
    // approval would write are width-checked.
    for (const TSyncColumn &c : kind.Sync)
        for (const TDBParameter &p : params)
            if (p.Name.compare(c.After, Qt::CaseInsensitive) == 0)
                checkSyncWidth(c, p.Value);
    // A positive Id means update; UpdatePending refuses the write if the row has been approved or
    // changed since it was read.
    if (d.Id > 0) {
        QStringList sets;
        for (const QString &c : kind.SavedColumns)
            sets << c + u"=:"_s + c;
        d.RowVer = Approval::UpdatePending(db, kind.Table, sets.join(u", "_s), params, d.Id, d.RowVer);
        return true;
    }
    // The request table's own widths are checked before the transaction starts.
    RowVersion::CheckWidths(kind.Table, params);
    // Checkman and CheckTime start as null, so a new request is pending; SavedColumns AssetId,
    // ChgDate give "(AssetId, ChgDate, Checkman, CheckTime,
    // Id)values(:AssetId,:ChgDate,null,null,:Id)".
    const QString sql = u"insert into %1(%2, Checkman, CheckTime, Id)values(:%3,null,null,:Id)"_s.arg(
        kind.Table, kind.SavedColumns.join(u", "_s), kind.SavedColumns.join(u",:"_s));
    TTransaction transaction(db);
    // Holding the item keeps it from being deleted between this check and the insert.
    AssetAttach::HoldAsset(db, d.AssetId);
    TNewKeys keys(db, kind.Table);
    const int newId = keys.Next();
    if (db->ExecSql(sql, params + TDBParameters { Param(u"Id"_s, newId) }) != 1)
        return false; // rolled back
    // The key is committed before the transaction; on the false return above, neither of them is
    // committed.
    keys.Commit();
    transaction.Commit();
    d.Id = newId;
    // A freshly inserted row starts at version 0.
    d.RowVer = 0;
    return true;
}

bool TRequestSet::DeleteRequest(const TRequestKind &kind, int id, int version)
{
    return Approval::DeletePending(GDatabase, kind.Table, id, version);
}

QString TRequestSet::ApprovedDeleteText()
{
    return Approval::ApprovedDeleteText();
}

bool TRequestSet::SeekRequest(const TRequestKind &kind, int &id, int direction)
{
    return SeekTableId(kind.Table, id, direction);
}

bool TRequestSet::CheckRequest(const TRequestKind &kind, TRequestData &d, const Approval::TStamp &next)
{
    TDatabase *db = GDatabase;
    const bool approving = next.Approved();
    const TDBParameters key { Param(u"Id"_s, d.Id) };
    TTransaction transaction(db);
    // The request row first: from here to the end nobody else saves,
    // approves or deletes it, so what is applied is what is stamped.
    if (!Approval::Hold(db, kind.Table, d.Id, d.RowVer, d.Stamp()))
        return false;
    // A kind with no synchronised columns goes straight to the stamp.
    if (!kind.Sync.isEmpty()) {
        // what goes into the equipment row, as stored, fits its columns
        QStringList written;
        for (const TSyncColumn &c : kind.Sync)
            written << (approving ? c.After : c.Before);
        TRecordSet stored(db);
        stored.OpenSql(u"select %1 from %2 where Id=:Id"_s.arg(written.join(u", "_s), kind.Table), key);
        for (int i = 0; i < kind.Sync.size(); ++i)
            checkSyncWidth(kind.Sync.at(i), stored.DataSet()->Field(i)->Value());

        // One statement reads the request's stored values and changes the
        // equipment row while that row still holds the values expected of it;
        // a row changed or deleted meanwhile is not touched. The row's
        // version moves, with the approver as its writer; it is named with
        // its table, as the request joined in has a version of its own.
        QStringList sets, holds;
        for (const TSyncColumn &c : kind.Sync) {
            // For states when approving, this gives "StatusId=r.StateId2", held by
            // SameValue(equipments.StatusId, r.StateId1).
            sets << c.Equipment + u"=r."_s + (approving ? c.After : c.Before);
            QString held = u"equipments."_s + c.Equipment;
            QString expected = u"r."_s + (approving ? c.Before : c.After);
            if (c.Text) {
                // For texts, coalesce makes a Null and an empty string compare as equal.
                held = u"coalesce(%1,'')"_s.arg(held);
                expected = u"coalesce(%1,'')"_s.arg(expected);
            }
            holds << db->Dialect().SameValue(held, expected);
        }
        // The version is qualified with its table because the joined request row r has its own
        // RowVer.
        sets << RowVersion::StampSql(*db).replace(u"RowVer=RowVer+1"_s, u"RowVer=equipments.RowVer+1"_s);
        const QString sql
            = u"update equipments set %1 from %2 r where equipments.Id=r.AssetId and %3 and r.Id=:Id"_s.arg(
                sets.join(u", "_s), kind.Table, holds.join(u" and "_s));
        // Any result other than exactly one row means the equipment row changed, was deleted or is
        // missing; everything is rolled back and false is returned.
        if (db->ExecSql(sql, key + RowVersion::StampParams()) != 1) {
            transaction.Rollback();
            return false;
        }
    }
    if (g_applyHook)
        g_applyHook();
    // WriteStamp checks the request against d's old stamp and version before writing next.
    const int version = Approval::WriteStamp(db, kind.Table, d.Id, d.RowVer, d.Stamp(), next);
    transaction.Commit();
    // d is updated only after the commit, so any earlier failure leaves it as it was read.
    d.SetStamp(next);
    d.RowVer = version;
    return true;
}

void TRequestSet::SetApplyHook(std::function<void()> hook)
{
    g_applyHook = std::move(hook);
}

// ---------------------------------------------------------------------------

QString RequestRules::OutOfStepText()
{
    return u"审核失败,无法更新,台账信息与调拨记录不同步"_s;
}

bool RequestRules::ConfirmDelete(const TRequestData &d)
{
    // A non-Null CheckTime means the request is approved; it is refused before any question is
    // asked.
    if (!SqlDialect::IsNullValue(d.CheckTime))
        throw EZqError(TRequestSet::ApprovedDeleteText());
    return GPrompter().OkCancel(Prompter::Icon::Warning, u"\r\n确定要删除记录吗?\t"_s);
}

bool RequestRules::Check(TRequestData &d, int right, const TRequestKind &kind, bool showFailure)
{
    CurrentOperator->CheckRight(right);
    // next starts as the current stamp; Approval::Stamp turns it into an approval or a revocation,
    // and false abandons the operation with nothing written.
    Approval::TStamp next = d.Stamp();
    if (!Approval::Stamp(next))
        return false;
    if (TRequestSet::CheckRequest(kind, d, next))
        return true;
    if (showFailure)
        ShowInfo(OutOfStepText());
    return false;
}
