/*
 * Keeps a parent row in place while a record pointing at it is written. HoldRow selects the row
 * inside the caller's transaction, adding "for update" on PostgreSQL, and HoldAsset turns a
 * missing item into an EZqError.
 */
#include "HeldRow.h"

#include "data/Errors.h"
#include "data/RecordSet.h"

using namespace Qt::StringLiterals;

bool HoldRow(TDatabase *db, const QString &table, const QString &keyColumn, int key)
{
    TRecordSet row(db);
    row.OpenSql(u"select %1 from %2 where %1=:Key"_s.arg(keyColumn, table)
                    + (db->Dialect().IsPostgres() ? u" for update"_s : QString()),
                { Param(u"Key"_s, key) });
    return row.RecordCount() > 0;
}

void HoldAsset(TDatabase *db, int assetId)
{
    if (!HoldRow(db, u"equipments"_s, u"Id"_s, assetId))
        throw EZqError(AssetGoneText());
}

QString AssetGoneText()
{
    return u"该设备已被删除(可能是在其他工作站上),记录没有保存。"_s;
}
