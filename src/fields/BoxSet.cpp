#include "BoxSet.h"

#include "BoxFieldSet.h"
#include "data/Database.h"
#include "data/NewKeys.h"

using namespace Qt::StringLiterals;

namespace {
// Boxes the system makes are numbered from here up.
constexpr int FirstBoxId = 101;
} // namespace

bool TBoxSet::CreateBox(int tableId, int &boxId)
{
    TDatabase *db = GDatabase;
    // inside an open transaction this is a savepoint of it: the caller's
    // rollback takes the box away too, and a failure here undoes only the box
    TTransaction transaction(db);
    TNewKeys keys(db, u"editbox"_s, u"Id"_s, FirstBoxId);
    boxId = keys.Next();
    const bool ok = db->ExecSql(u"insert into editbox(Id)values(:Id)"_s, { Param(u"Id"_s, boxId) }) == 1
        && TBoxFieldSet::AddSystemFields(tableId, boxId);
    if (!ok) {
        transaction.Rollback();
        return false;
    }
    transaction.Commit();
    return true;
}

bool TBoxSet::DeleteBox(int boxId)
{
    TDatabase *db = GDatabase;
    TTransaction transaction(db);
    db->ExecSql(u"delete from boxfields where BoxId=:BoxId"_s, { Param(u"BoxId"_s, boxId) });
    if (db->ExecSql(u"delete from editbox where Id=:BoxId"_s, { Param(u"BoxId"_s, boxId) }) != 1) {
        transaction.Rollback();
        return false;
    }
    transaction.Commit();
    return true;
}
