#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>

// Fixed date formats of the whole system, whatever the locale says: dates as
// "yyyy-MM-dd", date-times as "yyyy-MM-dd hh:mm:ss", separator "-" and ":".
namespace ZqDate {

inline const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString LongDateFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
inline const QString TimeFormat = QStringLiteral("hh:mm:ss");

// A date-time packed into one integer: Julian day times a day's milliseconds
// plus the milliseconds of the day. Naive local time, no time zone.
using Packed = std::int64_t;
constexpr Packed MsecsPerDay = 86400000;

Packed Pack(const QDateTime &dt);
Packed Pack(const QDate &d);
// A local date-time: building one asks the C library for the time zone's
// offset, which looks at the zone file every time. Hot paths (columns,
// texts, exports, grids) work on the packed value or on PackedDate and
// PackedTime instead.
QDateTime Unpack(Packed p);
QDate PackedDate(Packed p);
QTime PackedTime(Packed p);

// Converts a variant (date, date-time or text) into a packed value without
// building a local date-time; false when it holds none.
bool ToPacked(const QVariant &v, Packed &out);

// Parses "yyyy-MM-dd", "yyyy-MM-dd hh:mm", "yyyy-MM-dd hh:mm:ss[.zzz]" (also with
// "T" between date and time, and "/" as date separator). False when the text is
// not such a date.
bool ParsePacked(const char *s, std::size_t len, Packed &out);
QDateTime ParseDateTime(const QString &text);

// Text of a date-time as the system shows it: the date alone when the time of
// day is midnight, otherwise date and time.
QString DateTimeToStr(const QDateTime &dt);
QString PackedToStr(Packed p);
// The same text in UTF-8 at out (room for 19 bytes); answers its length, 0
// when the year is outside 1 to 9999 and the caller must use PackedToStr.
std::size_t PackedToUtf8(Packed p, char *out);
QString DateToStr(const QDate &d);
QString DateToStr(const QDateTime &dt);

// Converts a variant (date, date-time or text) into a date-time; invalid when
// it holds none.
QDateTime ToDateTime(const QVariant &v);

} // namespace ZqDate
