#pragma once

#include "data/RecordSet.h"
#include "ledger/AssetWhere.h" // TAssetIdArray

#include <QList>
#include <QString>
#include <QVariant>

// What transfers, status changes and discards have in common: the pending
// lists for the main window, the list-cursor steps of an editor bound to a
// list, and reading nullable cells into value records.

// The equipment field of every row of an open set, in row order: one entry
// per row, so an item with two requests appears twice. The cursor is left
// where it was. An empty list when the set is closed.
TAssetIdArray RowAssetIds(const TSqlSet &set, const TField *assetIdFld);

// The ids in the first column of a query, in row order (a Null id gives 0).
TAssetIdArray QueryAssetIds(const QString &sql, const TDBParameters &params = {});

// Moves the cursor of an open set one row forward (or back) and gives the key
// of the row then current. False, with the key untouched, when the set is
// closed or empty, or the cursor already stood on the last (first) row.
bool StepRow(const TSqlSet &set, const TField *idFld, bool forward, int &id);

// When done is set, removes the cached row holding the key (the database row
// is already gone); answers done.
bool RemoveCachedRow(const TSqlSet &set, const TField *idFld, int id, bool done);

// Values of the current row for value records: Null stays Null, anything
// else becomes the field's own kind of value.
QVariant NullableInt(const TField *f);
QVariant NullableFloat(const TField *f);
QVariant NullableDateTime(const TField *f);
