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
class TSheetBuilder
{
public:
    // Excel's limits; a position past them is refused by the readers.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    TSheetBuilder(const std::function<bool(int done, int total)> &progress, int total);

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

    // Text of a title cell: texts as they stand, numbers without a needless
    // fraction, dates as the system writes them.
    static QString TitleText(const QVariant &value);

private:
    void report();

    std::function<bool(int, int)> m_progress;
    int m_total;
    int m_rowsSeen = 0;
    int m_rowNumber = 0;
    bool m_haveTitles = false;
    int m_width = 0;
    std::vector<QVariant> m_row;
    TSheetData m_data;
};
