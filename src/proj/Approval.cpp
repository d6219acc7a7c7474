/*
 * Guards the approval stamp of records in tables that carry Checkman, CheckLogin, CheckTime and a
 * RowVer column. Each write is a single statement conditioned on Id, the version read earlier and
 * the approval state. One changed row means success and returns the next version; otherwise refuse
 * or DeletePending re-read the row to tell whether it is gone, approved or changed elsewhere.
 * Stamp toggles a stamp in memory for the current operator, and Hold re-reads the row, locking it
 * on PostgreSQL, to check it before a write.
 */
#include "Approval.h"

#include "Operator.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"

using namespace Qt::StringLiterals;

namespace {

// The stored stamp and version of one record; false when there is none.
struct TStored
{
    int RowVer = 0;
    Approval::TStamp Stamp;
};

bool readStored(TDatabase *db, const QString &table, int id, TStored &stored, bool lock = false)
{
    TRecordSet row(db);
    // Only on PostgreSQL does lock add "for update"; other dialects read without a row lock.
    row.OpenSql(u"select RowVer, Checkman, CheckLogin, CheckTime from %1 where Id=:Id"_s.arg(table)
                    + (lock && db->Dialect().IsPostgres() ? u" for update"_s : QString()),
                { Param(u"Id"_s, id) });
    const TDataSet *ds = row.DataSet();
    if (ds->RecordCount() == 0)
        return false;
    stored.RowVer = ds->Field(0)->AsInteger();
    stored.Stamp.Checkman = ds->Field(1)->AsString();
    stored.Stamp.CheckLogin = ds->Field(2)->AsString();
    stored.Stamp.CheckTime = ds->Field(3)->IsNull() ? QVariant() : QVariant(ds->Field(3)->AsDateTime());
    return true;
}

// The approver as the stamp names him: his login, or for an approval made
// before logins were kept, his name.
bool sameApproval(const Approval::TStamp &a, const Approval::TStamp &b)
{
    // Two pending stamps match whatever names they carry; approved ones match on login and time,
    // never on name.
    if (a.Approved() != b.Approved())
        return false;
    if (!a.Approved())
        return true;
    return a.CheckLogin == b.CheckLogin && a.CheckTime.toDateTime() == b.CheckTime.toDateTime();
}

// The words for a record that a statement conditional on its state left
// alone: gone, approved (when that is what stops the change) or changed.
[[noreturn]] void refuse(TDatabase *db, const QString &table, int id, bool approvedStops)
{
    TStored stored;
    if (!readStored(db, table, id, stored))
        throw EStaleRow(RowVersion::GoneText(), true);
    if (approvedStops && stored.Stamp.Approved())
        throw EStaleRow(Approval::ApprovedEditText(), false);
    throw EStaleRow(RowVersion::StaleText(db, table, u"Id"_s, id), false);
}

TDBParameters rowParams(int id, int version)
{
    return { Param(u"Id_"_s, id), Param(u"RowVer_"_s, version) };
}

} // namespace

bool Approval::TStamp::Approved() const
{
    return !SqlDialect::IsNullValue(CheckTime);
}

bool Approval::Stamp(TStamp &stamp)
{
    // A pending stamp becomes an approval by the current operator at the server's time; an
    // approved one is revoked.
    if (!stamp.Approved()) {
        stamp.Checkman = CurrentOperator->Name;
        stamp.CheckLogin = CurrentOperator->LoginId;
        stamp.CheckTime = GDatabase->ServerNow();
        return true;
    }
    // The login identifies the approver; a name may be shared or changed.
    const bool approver = stamp.CheckLogin.isEmpty() ? stamp.Checkman == CurrentOperator->Name
                                                     : stamp.CheckLogin == CurrentOperator->LoginId;
    if (!approver) {
        ShowInfo(NotApproverText());
        return false;
    }
    // Revoking clears name, login and time together.
    stamp = TStamp();
    return true;
}

bool Approval::Hold(TDatabase *db, const QString &table, int id, int version, const TStamp &was)
{
    TStored stored;
    if (!readStored(db, table, id, stored, true))
        throw EStaleRow(RowVersion::GoneText(), true);
    if (stored.RowVer != version)
        throw EStaleRow(RowVersion::StaleText(db, table, u"Id"_s, id), false);
    return sameApproval(stored.Stamp, was);
}

int Approval::WriteStamp(TDatabase *db, const QString &table, int id, int version, const TStamp &was,
                         const TStamp &next)
{
    TDBParameters params = rowParams(id, version) + RowVersion::StampParams();
    QString held = u"CheckTime is null"_s;
    // The condition matches the stamp the caller saw: pending, or approved at that time by that
    // login, and an approval stored without a login matches a null or empty login.
    if (was.Approved()) {
        held = u"CheckTime=:WasTime"_s;
        params << Param(u"WasTime"_s, was.CheckTime);
        if (was.CheckLogin.isEmpty())
            held += u" and (CheckLogin is null or CheckLogin='')"_s;
        else {
            held += u" and CheckLogin=:WasLogin"_s;
            params << Param(u"WasLogin"_s, was.CheckLogin);
        }
    }
    const bool approving = next.Approved();
    // a name too long for the column is refused before anything is written
    RowVersion::CheckWidths(table, { Param(u"Checkman"_s, next.Checkman), Param(u"CheckLogin"_s, next.CheckLogin) });
    // A revocation writes nulls, and an empty login is stored as null.
    params << Param(u"Checkman"_s, approving ? QVariant(next.Checkman) : QVariant())
           << Param(u"CheckLogin"_s, approving && !next.CheckLogin.isEmpty() ? QVariant(next.CheckLogin) : QVariant())
           << Param(u"CheckTime"_s, approving ? next.CheckTime : QVariant());
    const QString sql = u"update %1 set Checkman=:Checkman, CheckLogin=:CheckLogin, CheckTime=:CheckTime, %2 "
                        u"where Id=:Id_ and RowVer=:RowVer_ and %3"_s.arg(table, RowVersion::StampSql(*db), held);
    // Worked: version 7 changed on one row returns 8; no row changed goes to refuse, which always
    // throws.
    if (db->ExecSql(sql, params) == 1)
        return version + 1;
    refuse(db, table, id, false);
}

int Approval::UpdatePending(TDatabase *db, const QString &table, const QString &sets, const TDBParameters &params,
                            int id, int version)
{
    RowVersion::CheckWidths(table, params);
    // Only a pending row is changed, so refuse reports an approved row as approved rather than as
    // changed.
    const QString sql = u"update %1 set %2, %3 where Id=:Id_ and RowVer=:RowVer_ and CheckTime is null"_s.arg(
        table, sets, RowVersion::StampSql(*db));
    if (db->ExecSql(sql, params + RowVersion::StampParams() + rowParams(id, version)) == 1)
        return version + 1;
    refuse(db, table, id, true);
}

bool Approval::DeletePending(TDatabase *db, const QString &table, int id, int version)
{
    // Only a pending record goes: the approval of a deleted one could never
    // be revoked, and what it changed would stay for good.
    if (db->ExecSql(u"delete from %1 where Id=:Id_ and RowVer=:RowVer_ and CheckTime is null"_s.arg(table),
                    rowParams(id, version))
        == 1)
        return true;
    TStored stored;
    // A row already gone returns false without throwing.
    if (!readStored(db, table, id, stored))
        return false;
    if (stored.Stamp.Approved())
        throw EZqError(ApprovedDeleteText());
    throw EStaleRow(RowVersion::StaleText(db, table, u"Id"_s, id), false);
}

QString Approval::ApprovedDeleteText()
{
    return u"该记录已审核,不能删除,请先反审核"_s;
}

QString Approval::ApprovedEditText()
{
    return u"该记录已审核,不能修改,请先反审核"_s;
}

QString Approval::NotApproverText()
{
    return u"您不是审核人不能进行反审核"_s;
}
