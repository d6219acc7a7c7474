/*
 * Converts date-times to and from one packed integer, the Julian day times MsecsPerDay plus the
 * milliseconds of the day, and turns text into it and back. ParsePacked reads the fixed
 * "yyyy-MM-dd[ hh:mm[:ss[.fff]]]" forms straight into a packed value. PackedToUtf8 writes the text
 * into a caller's buffer; PackedToStr falls back to Qt's formatting when the year does not fit
 * four digits. The QVariant helpers route dates, date-times and texts into these paths.
 */
#include "DateUtils.h"

namespace ZqDate {

Packed Pack(const QDateTime &dt)
{
    return dt.date().toJulianDay() * MsecsPerDay + dt.time().msecsSinceStartOfDay();
}

Packed Pack(const QDate &d)
{
    return d.toJulianDay() * MsecsPerDay;
}

namespace {

// Floor division, so a negative value falls on the day before: p = -1 gives day -1 and ms
// 86399999, not day 0 with ms -1.
void split(Packed p, qint64 &day, int &ms)
{
    day = p / MsecsPerDay;
    qint64 rest = p % MsecsPerDay;
    if (rest < 0) {
        rest += MsecsPerDay;
        --day;
    }
    ms = int(rest);
}

// Expects v in 0..99; larger values write characters other than digits.
void put2(char *out, int v)
{
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
}

} // namespace

QDateTime Unpack(Packed p)
{
    return QDateTime(PackedDate(p), PackedTime(p));
}

QDate PackedDate(Packed p)
{
    qint64 day;
    int ms;
    split(p, day, ms);
    return QDate::fromJulianDay(day);
}

QTime PackedTime(Packed p)
{
    qint64 day;
    int ms;
    split(p, day, ms);
    return QTime::fromMSecsSinceStartOfDay(ms);
}

namespace {

bool digits(const char *s, std::size_t n, int &out)
{
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

} // namespace

bool ParsePacked(const char *s, std::size_t len, Packed &out)
{
    // Trailing spaces are dropped; ten characters are the least a date needs.
    while (len > 0 && s[len - 1] == ' ')
        --len;
    if (len < 10)
        return false;
    int y, m, d;
    // The second date separator must equal the first, so "-" and "/" cannot be mixed.
    if (!digits(s, 4, y) || (s[4] != '-' && s[4] != '/') || !digits(s + 5, 2, m) || s[7] != s[4]
        || !digits(s + 8, 2, d))
        return false;
    // QDate rejects impossible months and days, such as a 30th of February.
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    qint64 ms = 0;
    if (len > 10) {
        // Any time part must at least hold "hh:mm", which ends at position 16.
        if ((s[10] != ' ' && s[10] != 'T') || len < 16)
            return false;
        int hh, mi, ss = 0, zzz = 0;
        if (!digits(s + 11, 2, hh) || s[13] != ':' || !digits(s + 14, 2, mi))
            return false;
        std::size_t pos = 16;
        if (len >= 19 && s[16] == ':') {
            if (!digits(s + 17, 2, ss))
                return false;
            pos = 19;
            if (len > 19 && s[19] == '.') {
                // fractions: keep milliseconds
                std::size_t i = 20;
                // Fraction digits weigh 100, 10 and 1 ms; from the fourth on scale is 0, so they
                // are consumed but add nothing: ".5" gives 500 and ".1234" gives 123.
                int scale = 100;
                while (i < len && s[i] >= '0' && s[i] <= '9') {
                    zzz += (s[i] - '0') * scale;
                    scale /= 10;
                    ++i;
                }
                pos = i;
            }
        }
        // a trailing zone ("+08", "Z") written by some servers is ignored
        if (pos < len && s[pos] != '+' && s[pos] != '-' && s[pos] != 'Z')
            return false;
        // Ranges are checked only after every part has parsed.
        if (hh > 23 || mi > 59 || ss > 59)
            return false;
        // For 01:02:03.5 this gives ((1*60+2)*60+3)*1000+500 = 3723500.
        ms = ((hh * 60 + mi) * 60 + ss) * 1000LL + zzz;
    }
    out = date.toJulianDay() * MsecsPerDay + ms;
    return true;
}

QDateTime ParseDateTime(const QString &text)
{
    const QByteArray b = text.trimmed().toLatin1();
    Packed p;
    if (ParsePacked(b.constData(), std::size_t(b.size()), p))
        return Unpack(p);
    return QDateTime();
}

std::size_t PackedToUtf8(Packed p, char *out)
{
    qint64 day;
    int ms;
    split(p, day, ms);
    int y, m, d;
    QDate::fromJulianDay(day).getDate(&y, &m, &d);
    // Only four-digit years fit the fixed width; 0 tells the caller to format another way.
    if (y < 1 || y > 9999)
        return 0;
    put2(out, y / 100);
    put2(out + 2, y % 100);
    out[4] = '-';
    put2(out + 5, m);
    out[7] = '-';
    put2(out + 8, d);
    // Only exact midnight prints the date alone; milliseconds are dropped, so 00:00:00.500 prints
    // " 00:00:00".
    if (ms == 0)
        return 10;
    const int secs = ms / 1000;
    out[10] = ' ';
    // ms stays below MsecsPerDay, so the hour is at most 23.
    put2(out + 11, secs / 3600);
    out[13] = ':';
    put2(out + 14, secs / 60 % 60);
    out[16] = ':';
    put2(out + 17, secs % 60);
    return 19;
}

QString PackedToStr(Packed p)
{
    // 19 bytes is the longest text PackedToUtf8 writes, with no terminator.
    char text[19];
    const std::size_t n = PackedToUtf8(p, text);
    if (n)
        return QString::fromLatin1(text, qsizetype(n));
    // years the fixed-width text cannot hold: Qt's own formatting
    const QDate date = PackedDate(p);
    const QTime time = PackedTime(p);
    if (time.msecsSinceStartOfDay() == 0)
        return date.toString(ShortDateFormat);
    return date.toString(ShortDateFormat) + u' ' + time.toString(TimeFormat);
}

QString DateTimeToStr(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return PackedToStr(Pack(dt));
}

QString DateToStr(const QDate &d)
{
    return d.isValid() ? PackedToStr(Pack(d)) : QString();
}

QString DateToStr(const QDateTime &dt)
{
    // Only the date part is packed, so the text never shows a time.
    return dt.isValid() ? PackedToStr(Pack(dt.date())) : QString();
}

bool ToPacked(const QVariant &v, Packed &out)
{
    if (v.isNull() || !v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return false;
        out = Pack(dt);
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return false;
        out = Pack(d);
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // A byte array goes through QString, and non-Latin-1 characters fail the parse.
        const QByteArray b = v.toString().trimmed().toLatin1();
        return ParsePacked(b.constData(), std::size_t(b.size()), out);
    }
    default:
        return false;
    }
}

QDateTime ToDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        // A bare date becomes a date-time at midnight of that day.
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return ParseDateTime(v.toString());
    default:
        return QDateTime();
    }
}

} // namespace ZqDate
