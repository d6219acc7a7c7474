#pragma once

#include "data/Database.h"

#include <QString>

// Rows that belong to a piece of equipment (accessories, event notes, photos,
// files, its extension record, requests, repair orders, accidents,
// inspections) are written only while the equipment is there: a window left open on
// an item that another workstation deleted must not attach rows to its Id.
// The check is part of the insert itself, so nothing can come between them.
namespace AssetAttach {

// The condition an "insert into ... select ... where" ends with: the
// equipment :EqiId exists. On PostgreSQL its row is locked against deletion
// until the transaction ends.
QString ExistsSql(const TDatabase &db);

// What the user is told when the equipment is gone.
QString GoneText();

// Runs the insert (an "insert into ... select ... where " + ExistsSql(db))
// and refuses (EStaleRow, Gone(), with GoneText) when it wrote no row.
void Insert(TDatabase *db, const QString &sql, const TDBParameters &params, const TxDBParameters &blobs = {});

// Inside the caller's transaction: holds the row of table with the key in
// keyColumn until the transaction ends (PostgreSQL: the row is locked;
// SQLite: every transaction holds the write lock), so that it is not deleted
// while a record that points at it is written. False when there is no such
// row.
bool HoldRow(TDatabase *db, const QString &table, const QString &keyColumn, int key);
// HoldRow of a piece of equipment; refuses (EStaleRow, Gone(), with
// GoneText) when it is gone.
void HoldAsset(TDatabase *db, int assetId);

} // namespace AssetAttach
