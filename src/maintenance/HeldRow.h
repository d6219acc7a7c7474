#pragma once

#include "data/Database.h"

#include <QString>

// Records of an item (repair orders, accident reports, inspections) are
// written only while the row they belong to exists.

// Inside the caller's transaction: holds the row of table with the key in
// keyColumn until the transaction ends (PostgreSQL: the row is locked;
// SQLite: every transaction holds the write lock), so that it is not deleted
// while a record that points at it is written. False when there is no such
// row.
bool HoldRow(TDatabase *db, const QString &table, const QString &keyColumn, int key);

// HoldRow of an item; throws EZqError with the words of AssetGoneText when
// the item is gone.
void HoldAsset(TDatabase *db, int assetId);
QString AssetGoneText();
