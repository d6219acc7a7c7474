#include "Approval.h"

#include "Operator.h"
#include "data/Errors.h"
#include "data/RecordSet.h"
#include "data/ZqLib.h"

using namespace Qt::StringLiterals;

bool Approval::Stamp(QString &checkman, QVariant &checkTime)
{
    if (SqlDialect::IsNullValue(checkTime)) {
        checkman = CurrentOperator->Name;
        checkTime = GDatabase->ServerNow();
        return true;
    }
    if (checkman != CurrentOperator->Name) {
        ShowInfo(NotApproverText());
        return false;
    }
    checkman.clear();
    checkTime = QVariant();
    return true;
}

bool Approval::DeletePending(const QString &table, int id)
{
    TDatabase *db = GDatabase;
    const TDBParameters key { Param(u"Id"_s, id) };
    if (db->ExecSql(u"delete from %1 where Id=:Id and CheckTime is null"_s.arg(table), key) == 1)
        return true;
    TRecordSet set;
    set.OpenSql(u"select count(*) from %1 where Id=:Id"_s.arg(table), key);
    if (set.DataSet()->Field(0)->AsInteger() > 0)
        throw EZqError(ApprovedDeleteText());
    return false;
}

bool Approval::WriteStamp(const QString &table, int id, const QString &checkman, const QVariant &checkTime)
{
    const bool approving = !SqlDialect::IsNullValue(checkTime);
    const QString sql
        = u"update %1 set Checkman=:Checkman, CheckTime=:CheckTime where Id=:Id and CheckTime is %2"_s.arg(
            table, approving ? u"null"_s : u"not null"_s);
    return GDatabase->ExecSql(sql,
                              { Param(u"Checkman"_s, checkman),
                                Param(u"CheckTime"_s, approving ? checkTime : QVariant()), Param(u"Id"_s, id) })
        == 1;
}

QString Approval::ApprovedDeleteText()
{
    return u"该记录已审核,不能删除,请先反审核"_s;
}

QString Approval::NotApproverText()
{
    return u"您不是审核人不能进行反审核"_s;
}
