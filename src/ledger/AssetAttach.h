#pragma once

#include "data/Database.h"

#include <QString>

// Rows that belong to a piece of equipment (accessories, event notes, photos,
// files) are inserted only while the equipment is there: a window left open on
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

} // namespace AssetAttach
