#pragma once

#include <QList>
#include <QString>
#include <vector>

class TDataSet;
class TDatabase;

// Writers of a data set's rows to the export formats. Every value is a
// field's plain text; each format is written so that a reader of it gets
// the text back exactly (HTML escaped, CSV quoted as RFC 4180 asks, a real
// workbook for Excel). A file is replaced only when it was written
// completely: a failed export leaves an existing file as it was.
namespace Export {

enum class TFormat {
    Text, // tab-separated text, UTF-8
    Excel, // .xlsx workbook, every cell a text
    Html, // an HTML table
    Csv, // comma-separated values (RFC 4180)
};

struct TColumn
{
    QString Caption;
    int FieldIndex = -1; // field of the data set
};

// Writes the header and, when rows is set, every row of the data set in its
// view order, or in order (view rows, as a grid sorted by a title click shows
// them) when that is not empty; the data set's controls are disabled
// meanwhile and its cursor restored afterwards, also on error. Throws
// EZqError with a clear message (naming the file) when the file cannot be
// written.
void WriteDataSet(TDataSet &ds, const QList<TColumn> &columns, TFormat format, const QString &path, bool rows = true,
                  const std::vector<int> &order = {});

// Writes every row (in the order of the first column) and every column of
// one of the system's tables, captioned with the schema's column names. A
// name that is not one of the system's tables (TSchema::TableName) is
// refused with EZqError before anything is read; the name reaches SQL only
// as the schema's spelling, quoted by the engine's dialect. Answers the
// number of rows written.
int WriteTable(TDatabase &db, const QString &table, TFormat format, const QString &path);

// The text of one cell as exports write it.
QString CellText(const TDataSet &ds, int viewRow, int fieldIndex);

} // namespace Export
