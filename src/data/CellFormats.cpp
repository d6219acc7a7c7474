#include "CellFormats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

namespace ZqCellFormat {

Kind OfBuiltIn(int id)
{
    // 14-17 dates, 18-21 times, 22 date and time, 45-47 times; 27-36 and
    // 50-58 are the dates and times of the Chinese editions.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return Kind::Date;
    if ((id >= 18 && id <= 22) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return Kind::DateTime;
    return Kind::Number;
}

Kind OfCode(QStringView code)
{
    bool date = false;
    bool time = false;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        switch (c.unicode()) {
        case u';':
            i = n; // only the first section counts
            break;
        case u'"':
            while (++i < n && code.at(i) != u'"') { }
            break;
        case u'[':
            while (++i < n && code.at(i) != u']') { }
            break;
        case u'\\':
        case u'_':
        case u'*':
            ++i; // the next character is shown, padded or repeated as it is
            break;
        case u'd':
        case u'D':
        case u'm':
        case u'M':
        case u'y':
        case u'Y':
            date = true;
            break;
        case u'h':
        case u'H':
        case u's':
        case u'S':
            time = true;
            break;
        default:
            break;
        }
    }
    if (time)
        return Kind::DateTime;
    return date ? Kind::Date : Kind::Number;
}

QVariant FromSerial(double serial, Kind kind, bool date1904)
{
    // 2958466 is the first day after 9999-12-31 in the 1900 system.
    if (kind == Kind::Number || !std::isfinite(serial) || serial < 1 || serial >= 2958466)
        return serial;
    double whole = std::floor(serial);
    qint64 ms = std::llround((serial - whole) * 86400000.0);
    if (ms >= 86400000) {
        whole += 1;
        ms = 0;
    }
    const qint64 days = qint64(whole);
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)
        return serial; // 1900-02-29, a day that Excel counts and the calendar lacks
    else
        date = QDate(1899, 12, 30).addDays(days);
    if (kind == Kind::Date)
        return date;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace ZqCellFormat
