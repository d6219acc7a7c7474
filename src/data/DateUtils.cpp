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

QDateTime Unpack(Packed p)
{
    qint64 day = p / MsecsPerDay;
    qint64 ms = p % MsecsPerDay;
    if (ms < 0) {
        ms += MsecsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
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
    while (len > 0 && s[len - 1] == ' ')
        --len;
    if (len < 10)
        return false;
    int y, m, d;
    if (!digits(s, 4, y) || (s[4] != '-' && s[4] != '/') || !digits(s + 5, 2, m) || s[7] != s[4]
        || !digits(s + 8, 2, d))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    qint64 ms = 0;
    if (len > 10) {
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
        if (hh > 23 || mi > 59 || ss > 59)
            return false;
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

QString DateTimeToStr(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    if (dt.time().msecsSinceStartOfDay() == 0)
        return dt.date().toString(ShortDateFormat);
    return dt.toString(LongDateFormat);
}

QString DateToStr(const QDate &d)
{
    return d.isValid() ? d.toString(ShortDateFormat) : QString();
}

QString DateToStr(const QDateTime &dt)
{
    return dt.isValid() ? dt.date().toString(ShortDateFormat) : QString();
}

QDateTime ToDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return ParseDateTime(v.toString());
    default:
        return QDateTime();
    }
}

} // namespace ZqDate
