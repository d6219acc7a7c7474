#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// One sheet of a workbook as read: the first row gives the column titles, the
// rows below it the values.
//
// A cell is an invalid QVariant when empty, else a QString (text, kept as it
// stands), a double (a number), a bool, a QDate (a number in a date format
// without a time part), a QDateTime (with one) or a TCellError (a formula or
// value that is an error, such as #N/A; see Workbook::CellError). Rows are never wider than
// the titles; shorter rows lack their trailing empty cells.
//
// The titles come from the sheet's first row that holds a value (row 1 in
// practice); rows holding no value are left out of Rows, so RowNumbers may
// have gaps. A text cell that is empty counts as empty. A column holding
// nothing at all (no title, no value in any row) is left out, so the columns
// are those of the sheet that hold something, in their order.
struct TSheetData
{
    QStringList Titles; // trimmed; an untitled column is ""
    std::vector<std::vector<QVariant>> Rows;
    std::vector<int> RowNumbers; // of each row, as the spreadsheet shows them (the titles are row 1)
};

// A cell of a workbook that holds an error instead of a value: a formula
// that failed (=NA(), =1/0) or an error typed in. Its text is the error as
// the spreadsheet shows it ("#N/A", "#DIV/0!").
struct TCellError
{
    QString Code;
};
Q_DECLARE_METATYPE(TCellError)

namespace Workbook {

// A cell value holding the error; it converts to its text.
QVariant ErrorCell(const QString &code);
// Whether a cell holds an error, and which ("" when it does not).
bool IsErrorCell(const QVariant &cell);
QString ErrorCode(const QVariant &cell);

} // namespace Workbook

// Reads workbooks to import: .xlsx (Office Open XML), .xls (Excel 97-2003)
// and .csv (UTF-8 with or without a byte order mark, else GB18030). The kind is
// told by the file's content, not by its name. Whatever a file holds (a
// truncated or corrupt file, a zip bomb, malformed XML, very long cells), the
// reader throws EZqError with a message for the user and never crashes.
class TWorkbookReader
{
public:
    virtual ~TWorkbookReader() = default;

    // Opens the file; throws EZqError when it cannot be read as a workbook.
    static std::unique_ptr<TWorkbookReader> Open(const QString &path);

    // The sheets in workbook order (a CSV file has one, named after the file).
    virtual QStringList SheetNames() const = 0;
    // Reads a whole sheet. The progress callback, when given, is called now
    // and then with the rows read so far and the sheet's row count when known
    // (else 0); answering false abandons the read (EZqError "已取消").
    virtual TSheetData ReadSheet(int index, const std::function<bool(int done, int total)> &progress = {}) = 0;
};
