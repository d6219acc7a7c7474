#pragma once

#include "Database.h"

#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <vector>

class TDataSet;

// Orders the named values for the placeholders of a prepared statement. A
// placeholder without a value and a value that no placeholder uses are errors.
QVariantList BindParameters(const SqlDialect &dialect, const QString &sql, const QStringList &names,
                            const TDBParameters &params, const TxDBParameters &blobs = {});

// Runs a SELECT and fills the data set's columns. Rows are read through the
// engine's own interface (SQLite's, libpq) straight into the typed columns;
// any other connection goes through Qt SQL.
void FillDataSet(TDatabase &db, const QString &sql, const TDBParameters &params, TDataSet &into);

// Shared by the engine readers.
namespace SqlReading {

// Index of each data field of a set with declared fields in the result's
// columns (-1 for a calculated field); a field the result lacks is an error.
std::vector<int> MapFields(const TDataSet &ds, const QStringList &columns, const QString &sql);

// A number read into an integer field: rounded to the closest integer, as a
// field rounds a number it is given, and held to the 64-bit range.
std::int64_t ClosestInt(double d);

// The number SQLite makes of a text (as `x + 0` does): its leading decimal
// number after blanks, 0 when it has none.
double LeadingNumber(const char *text, std::size_t len);

// A text read into an integer field as SQLite's reader does: a whole number
// as it is, a text of blanks only as Null, any other text by its leading
// number. False for Null.
bool TextToInt(const char *text, std::size_t len, std::int64_t &out);

} // namespace SqlReading
