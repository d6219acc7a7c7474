/*
 * Builds the ordered list of SQL statements that empty the database for a clearing scope, and runs
 * them on one connection inside a single transaction. ClearData executes exactly what
 * ClearDataStatements returns, in list order, and commits only after the last statement succeeded.
 */
#include "ClearData.h"

#include "data/Database.h"

using namespace Qt::StringLiterals;

QStringList ClearDataStatements(TClearScope scope)
{
    // None clears nothing: the empty list makes ClearData return before it opens a transaction.
    if (scope == TClearScope::None)
        return {};
    // Partial and All both start with these business-record statements. A Partial clearing keeps
    // the tezhongs rows, so their LastChkId is nulled right after checkups are emptied.
    QStringList s {
        u"delete from discards"_s,
        u"delete from moves"_s,
        u"delete from rents"_s,
        u"delete from runs"_s,
        u"delete from states"_s,
        u"delete from checkups"_s,
        u"update tezhongs set LastChkId=null"_s,
        u"delete from repairspt"_s,
        u"delete from repairs"_s,
        u"delete from repairapps"_s,
        u"delete from accidents"_s,
        u"delete from dianblems"_s,
        u"delete from diancords"_s,
        u"delete from dingdl"_s,
        u"delete from ding"_s,
        u"delete from oilcords"_s,
    };
    if (scope == TClearScope::All) {
        // All appends the ledger, departments and parts after the shared list. In the deptrights
        // pair, the lowest Id of each operator survives. For example, an operator with rows 3, 5
        // and 9 first has every DeptId nulled, then loses rows 5 and 9 because row 3 has a smaller
        // Id, so one row with no department remains.
        s << u"delete from accessories"_s << u"delete from eqievents"_s << u"delete from eqifile"_s
          << u"delete from eqimages"_s << u"delete from equiparts"_s << u"delete from dianitems"_s
          << u"delete from oilitems"_s << u"delete from overhauldl"_s << u"delete from overhaul"_s
          << u"delete from tezhongs"_s << u"delete from equipmentsx"_s << u"delete from equipments"_s
          << u"delete from equicatas"_s
          // The departments go, and with them every allowance for one: a new
          // department that takes a freed id must not inherit an allowance.
          // An operator who was limited to departments keeps one allowance
          // for none, so that removing them never lifts his limit.
          << u"update deptrights set DeptId=null"_s
          << u"delete from deptrights where exists (select 1 from deptrights k where "
             u"k.OperatorId=deptrights.OperatorId and k.Id<deptrights.Id)"_s
          << u"delete from department"_s << u"delete from partfixs"_s << u"delete from partrepairs"_s
          << u"delete from partindl"_s << u"delete from partin"_s << u"delete from partappdl"_s
          << u"delete from partapp"_s << u"delete from partusedl"_s << u"delete from partuse"_s
          << u"delete from partoutdl"_s << u"delete from partout"_s << u"delete from partstock"_s
          << u"delete from partfiles"_s << u"delete from parts"_s;
    }
    return s;
}

void ClearData(TDatabase &db, TClearScope scope)
{
    const QStringList statements = ClearDataStatements(scope);
    if (statements.isEmpty())
        return;
    // Commit is reached only when every statement ran; an exception from ExecCommand leaves the
    // loop before it.
    TTransaction transaction(&db);
    for (const QString &sql : statements)
        db.ExecCommand(sql);
    transaction.Commit();
}
