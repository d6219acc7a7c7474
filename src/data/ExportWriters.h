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

struct TOptions
{
    // CSV and text files: cells that a spreadsheet program would take for a
    // formula (beginning with =, +, -, @, a tab or a carriage return) are
    // written behind a single quote, which the program shows as text and
    // does not evaluate; plain numbers such as -5 stay as they are. Raw
    // writes every cell exactly as it is, for programs that read the file
    // as data.
    bool Raw = false;
};

// What an export did beyond writing every cell as it is.
struct TResult
{
    int Rows = 0; // rows written, the header not counted
    // Workbook rows (the header is row 1) with a cell longer than a cell of
    // the format can hold; such a cell is cut and ends with CutMarker.
    QList<int> CutRows;
};

// The end of a workbook cell that was cut at the format's limit.
inline constexpr char16_t CutMarker[] = u"…(已截断)";

// The sentence that names the cut rows of an export, empty when none was cut.
QString CutRowsMessage(const TResult &result);

// Writes the header and, when rows is set, every row of the data set in its
// view order, or in order (view rows, as a grid sorted by a title click shows
// them) when that is not empty; the data set's controls are disabled
// meanwhile and its cursor restored afterwards, also on error. Throws
// EZqError with a clear message (naming the file) when the file cannot be
// written.
TResult WriteDataSet(TDataSet &ds, const QList<TColumn> &columns, TFormat format, const QString &path, bool rows = true,
                     const std::vector<int> &order = {}, const TOptions &options = {});

// Writes every row (in the order of the first column) and every column of
// one of the system's tables, captioned with the schema's column names. A
// name that is not one of the system's tables (TSchema::TableName) is
// refused with EZqError before anything is read; the name reaches SQL only
// as the schema's spelling, quoted by the engine's dialect.
TResult WriteTable(TDatabase &db, const QString &table, TFormat format, const QString &path,
                   const TOptions &options = {});

// The text of one cell as exports write it.
QString CellText(const TDataSet &ds, int viewRow, int fieldIndex);

} // namespace Export
