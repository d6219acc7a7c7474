#include "BoxSet.h"

#include "BoxFieldSet.h"
#include "data/Database.h"
#include "data/Field.h"
#include "data/RecordSet.h"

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
    {
        TRecordSet last(db);
        last.OpenSql(u"select max(Id) from editbox where Id>=:FirstId"_s, { Param(u"FirstId"_s, FirstBoxId) });
        const TField *maxId = last.DataSet()->Field(0);
        boxId = maxId->IsNull() ? FirstBoxId : maxId->AsInteger() + 1;
    }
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
