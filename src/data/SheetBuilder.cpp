#include "SheetBuilder.h"

#include "DateUtils.h"
#include "Errors.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// How many rows pass between two progress calls.
constexpr int ProgressStep = 1000;

bool isEmpty(const QVariant &v)
{
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

TSheetBuilder::TSheetBuilder(const std::function<bool(int, int)> &progress, int total)
    : m_progress(progress)
    , m_total(total)
{
    report();
}

void TSheetBuilder::BeginRow(int row)
{
    m_rowNumber = row;
    m_row.clear();
}

void TSheetBuilder::SetCell(int column, QVariant value)
{
    if (column < 0 || isEmpty(value) || Ignores(column))
        return;
    if (std::size_t(column) >= m_row.size())
        m_row.resize(std::size_t(column) + 1);
    m_row[std::size_t(column)] = std::move(value);
}

void TSheetBuilder::EndRow()
{
    ++m_rowsSeen;
    if (m_rowsSeen % ProgressStep == 0)
        report();
    while (!m_row.empty() && isEmpty(m_row.back()))
        m_row.pop_back();
    if (m_row.empty())
        return;
    if (!m_haveTitles) {
        m_haveTitles = true;
        m_width = int(m_row.size());
        m_data.Titles.reserve(m_width);
        for (const QVariant &v : m_row)
            m_data.Titles.append(TitleText(v).trimmed());
        return;
    }
    m_data.Rows.push_back(std::move(m_row));
    m_data.RowNumbers.push_back(m_rowNumber);
    m_row = {};
}

TSheetData TSheetBuilder::Finish()
{
    report();
    return std::move(m_data);
}

void TSheetBuilder::report()
{
    if (m_progress && !m_progress(m_rowsSeen, m_total))
        throw EZqError(u"已取消"_s);
}

QString TSheetBuilder::TitleText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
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
