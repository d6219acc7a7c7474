/*
 * Collects one sheet's cells into a TSheetData in two phases. While reading, BeginRow, SetCell and
 * EndRow keep each non-empty row as a vector of column and value pairs sorted by column, and mark
 * the columns that hold something. Finish maps those used columns to consecutive places, checks
 * the laid-out size against the cell ceiling, takes the first kept row as titles and builds the
 * other rows as vectors. Progress is asked at construction, every 1000 rows and in Finish, and a
 * false answer throws. The calls go BeginRow, SetCell, EndRow for each row, then Finish once.
 */
#include "SheetBuilder.h"

#include "DateUtils.h"
#include "Errors.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// How many rows pass between two progress calls.
constexpr int ProgressStep = 1000;

// This ceiling is shared by the whole process. 0 means MaxCells.
qint64 testCeiling = 0;

bool isEmpty(const QVariant &v)
{
    // Invalid values and empty strings count as empty, but a string of spaces is kept.
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

TSheetBuilder::TSheetBuilder(const std::function<bool(int, int)> &progress, int total,
                             const std::function<void(const QString &)> &fail)
    : m_progress(progress)
    , m_fail(fail)
    , m_total(total)
{
    // Reports 0 rows done before reading, so the caller can cancel before any work.
    report();
}

void TSheetBuilder::SetCellCeilingForTest(qint64 cells)
{
    testCeiling = cells;
}

qint64 TSheetBuilder::cellCeiling()
{
    return testCeiling > 0 ? testCeiling : MaxCells;
}

void TSheetBuilder::refuse(const QString &reason) const
{
    // The callback sees the reason first, and the exception is thrown either way.
    if (m_fail)
        m_fail(reason);
    throw EZqError(reason);
}

void TSheetBuilder::BeginRow(int row)
{
    m_rowNumber = row;
    m_row.clear();
}

void TSheetBuilder::SetCell(int column, QVariant value)
{
    // Dropped cells do not count toward the ceiling.
    if (column < 0 || isEmpty(value) || Ignores(column))
        return;
    // cells come in order as a rule; a repeated or late one takes its place
    auto at = m_row.end();
    // A column beyond the last one appends directly. Otherwise a binary search finds the place.
    // With cells at 0, 2 and 5, a second value for 2 replaces the first, and a value for 3 is
    // inserted between 2 and 5.
    if (!m_row.empty() && column <= m_row.back().first) {
        at = std::lower_bound(m_row.begin(), m_row.end(), column,
                              [](const std::pair<int, QVariant> &cell, int c) { return cell.first < c; });
        if (at != m_row.end() && at->first == column) {
            at->second = std::move(value);
            return;
        }
    }
    // The count covers the whole sheet. A replacement returns above and is not counted.
    if (++m_cells > cellCeiling())
        refuse(u"工作表在第 %1 行超过 %2 个单元格, 过大, 无法导入; 请把它拆成几个较小的表."_s.arg(m_rowNumber)
                   .arg(cellCeiling()));
    m_row.insert(at, { column, std::move(value) });
    // m_used grows to the largest column seen, in the title row or later.
    if (std::size_t(column) >= m_used.size())
        m_used.resize(std::size_t(column) + 1);
    m_used[std::size_t(column)] = true;
}

void TSheetBuilder::EndRow()
{
    // Every row counts toward progress, empty ones included.
    ++m_rowsSeen;
    if (m_rowsSeen % ProgressStep == 0)
        report();
    if (m_row.empty())
        return;
    // The first non-empty row gives the titles. Its last column plus one becomes the width, so
    // with titles in columns 0 to 3 a later value in column 6 is ignored.
    if (!m_haveTitles) {
        m_haveTitles = true;
        m_width = m_row.back().first + 1;
    }
    m_rows.push_back(std::move(m_row));
    // Row numbers are kept in step with m_rows, including the title row's.
    m_data.RowNumbers.push_back(m_rowNumber);
    m_row = {};
}

TSheetData TSheetBuilder::Finish()
{
    report();
    // A sheet with no non-empty row returns empty data.
    if (m_rows.empty())
        return std::move(m_data);
    // each column holding something, by its place in the result
    std::vector<int> place(m_used.size(), -1);
    int width = 0;
    for (std::size_t c = 0; c < m_used.size(); ++c)
        if (m_used[c])
            place[c] = width++;
    qint64 laidOut = 0;
    for (std::size_t r = 1; r < m_rows.size(); ++r)
        laidOut += place[std::size_t(m_rows[r].back().first)] + 1;
    if (laidOut + width > cellCeiling())
        refuse(u"工作表的 %1 列 %2 行铺开后超过 %3 个单元格, 过大, 无法导入; 请把它拆成几个较小的表."_s.arg(width)
                   .arg(m_rows.size() - 1)
                   .arg(cellCeiling()));

    m_data.Titles.reserve(width);
    for (int i = 0; i < width; ++i)
        m_data.Titles.append(QString());
    for (auto &[column, value] : m_rows.front())
        m_data.Titles[place[std::size_t(column)]] = TitleText(value).trimmed();
    // The title row's number is removed, so RowNumbers lines up with Rows.
    m_data.RowNumbers.erase(m_data.RowNumbers.begin());
    m_data.Rows.reserve(m_rows.size() - 1);
    for (std::size_t r = 1; r < m_rows.size(); ++r) {
        TCells cells = std::move(m_rows[r]);
        // Rows stop at their last cell and may be shorter than the titles.
        const int rowWidth = place[std::size_t(cells.back().first)] + 1;
        std::vector<QVariant> row(static_cast<std::size_t>(rowWidth));
        for (auto &[column, value] : cells)
            row[std::size_t(place[std::size_t(column)])] = std::move(value);
        m_data.Rows.push_back(std::move(row));
    }
    m_rows.clear();
    return std::move(m_data);
}

void TSheetBuilder::report()
{
    // The callback gets the rows seen so far and the total.
    if (m_progress && !m_progress(m_rowsSeen, m_total))
        throw EZqError(u"已取消"_s);
}

QString TSheetBuilder::TitleText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Whole numbers under 1e15 drop the fraction, so 2024.0 gives "2024". Other numbers keep
        // 15 significant digits, so 1.5 gives "1.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::Bool:
        return value.toBool() ? u"TRUE"_s : u"FALSE"_s;
    case QMetaType::QDate:
        return ZqDate::DateToStr(value.toDate());
    case QMetaType::QDateTime:
        return ZqDate::DateTimeToStr(value.toDateTime());
    default:
        return value.toString();
    }
}
