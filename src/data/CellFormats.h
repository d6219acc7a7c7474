#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

// How a spreadsheet number is meant, told by its number format: a plain
// number, a date, or a date with a time of day.
namespace ZqCellFormat {

enum class Kind : unsigned char { Number, Date, DateTime };

// The kind of a format built into Excel, known by its id alone (the dates
// and times, including the Chinese ones); Number for every other id.
Kind OfBuiltIn(int id);

// The kind of a format code such as "yyyy-mm-dd" or "#,##0.00": a date when
// its first section holds d, m or y outside quoted texts, brackets and
// escaped characters, with a time when it holds h or s.
Kind OfCode(QStringView code);

// A serial number of days (the 1900 or the 1904 date system) as the kind
// says: a QDate, a QDateTime (naive local time) or, for a number, for a
// serial below 1 (a time of day alone) and one past the year 9999, the
// double itself.
QVariant FromSerial(double serial, Kind kind, bool date1904);

} // namespace ZqCellFormat
