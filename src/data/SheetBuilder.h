#pragma once

#include "WorkbookReader.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// Gathers the cells of one sheet, row by row as a reader meets them, into a
// TSheetData: the first row holding a value gives the titles, later rows are
// cut to the titles' width and lose their trailing empty cells, rows without
// a value are left out. Asks the progress callback now and then whether to go
// on.
//
// Memory follows the cells present, not their addresses: rows are held as
// their cells alone while the sheet is read, and columns that hold nothing
// at all (no title, no value) are left out of the result, so a title in the
// last column does not make every row 16,384 cells wide. A sheet with more
// cells than MaxCells, or whose rows would take more than MaxCells slots
// once laid out, is refused.
class TSheetBuilder
{
public:
    // Excel's limits; a position past them is refused by the readers.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    // The most cells a sheet may hold, and the most slots its rows may take
    // laid out side by side (about 32 bytes each).
    static constexpr qint64 MaxCells = 10000000;

    // fail, when given, reports a refusal (and throws); else EZqError is
    // thrown with the bare reason.
    TSheetBuilder(const std::function<bool(int done, int total)> &progress, int total,
                  const std::function<void(const QString &reason)> &fail = {});

    // row is the row's number as the spreadsheet shows it (1-based); rows
    // may come with gaps.
    void BeginRow(int row);
    // column is 0-based; an invalid value leaves the cell empty.
    void SetCell(int column, QVariant value);
    void EndRow();
    // True when cells of that column are dropped anyway (past the titles);
    // lets a reader skip converting them.
    bool Ignores(int column) const { return m_haveTitles && column >= m_width; }

    // Ends the read: the last progress call and the result.
    TSheetData Finish();

    // Lowers MaxCells for a test; 0 restores it.
    static void SetCellCeilingForTest(qint64 cells);

    // Text of a title cell: texts as they stand, numbers without a needless
    // fraction, dates as the system writes them.
    static QString TitleText(const QVariant &value);

private:
    using TCells = std::vector<std::pair<int, QVariant>>; // by column, ascending

    void report();
    [[noreturn]] void refuse(const QString &reason) const;
    static qint64 cellCeiling();

    std::function<bool(int, int)> m_progress;
    std::function<void(const QString &)> m_fail;
    int m_total;
    int m_rowsSeen = 0;
    int m_rowNumber = 0;
    bool m_haveTitles = false;
    int m_width = 0;
    qint64 m_cells = 0;
    TCells m_row;
    std::vector<TCells> m_rows;
    std::vector<bool> m_used; // by column: a title or a value seen there
    TSheetData m_data;
};
