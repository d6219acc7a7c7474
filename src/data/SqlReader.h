#pragma once

#include "Database.h"

#include <QStringList>
#include <QVariantList>

class TDataSet;

// Orders the named values for the placeholders of a prepared statement. A
// placeholder without a value and a value that no placeholder uses are errors.
QVariantList BindParameters(const SqlDialect &dialect, const QString &sql, const QStringList &names,
                            const TDBParameters &params, const TxDBParameters &blobs = {});

// Runs a SELECT and fills the data set's columns. SQLite rows are read through
// the engine's own interface straight into the typed columns; other engines go
// through Qt SQL.
void FillDataSet(TDatabase &db, const QString &sql, const TDBParameters &params, TDataSet &into);
