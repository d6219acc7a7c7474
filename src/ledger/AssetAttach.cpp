/*
 * Keeps rows that point at a piece of equipment from being written after that equipment is
 * deleted. An insert can carry the ExistsSql condition, or the caller's transaction can hold the
 * equipment row first with HoldRow. Either way, a missing row becomes EStaleRow carrying GoneText.
 * Only PostgreSQL gets a lock clause; other dialects run the bare query.
 */
#include "AssetAttach.h"

#include "data/RecordSet.h"
#include "data/RowVersion.h"

using namespace Qt::StringLiterals;

QString AssetAttach::ExistsSql(const TDatabase &db)
{
    // a delete of the equipment that comes after the lock waits for the
    // insert's transaction, one that came before makes the row vanish here
    return u"exists (select 1 from equipments where Id=:EqiId%1)"_s.arg(db.Dialect().IsPostgres() ? u" for key share"_s
                                                                                                  : QString());
}

QString AssetAttach::GoneText()
{
    return u"该设备已被删除(可能是在其他工作站上),记录没有保存。"_s;
}

void AssetAttach::Insert(TDatabase *db, const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    // Any count other than 1 means the exists condition found no equipment. The true passed to
    // EStaleRow marks the refusal as the gone case.
    if (db->ExecSql(sql, params, blobs) != 1)
        throw EStaleRow(GoneText(), true);
}

bool AssetAttach::HoldRow(TDatabase *db, const QString &table, const QString &keyColumn, int key)
{
    TRecordSet row(db);
    // The table and column names are pasted into the statement text; only the key goes in as a
    // parameter.
    row.OpenSql(u"select %1 from %2 where %1=:Key"_s.arg(keyColumn, table)
                    + (db->Dialect().IsPostgres() ? u" for update"_s : QString()),
                { Param(u"Key"_s, key) });
    return row.RecordCount() > 0;
}

void AssetAttach::HoldAsset(TDatabase *db, int assetId)
{
    if (!HoldRow(db, u"equipments"_s, u"Id"_s, assetId))
        throw EStaleRow(GoneText(), true);
}
