#include "NumberText.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

QString FloatToText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return u"0"_s; // also -0
    const double magnitude = std::fabs(value);
    if (magnitude < 1e-9 || magnitude >= 1e15)
        return QString::number(value, 'g', 15);
    // the decimal exponent after rounding to 15 digits (9.9999999999999999
    // becomes 10), then as many decimals as those 15 digits reach
    const QString scientific = QString::number(value, 'e', 14);
    const int exponent = scientific.mid(scientific.indexOf(u'e') + 1).toInt();
    QString text = QString::number(value, 'f', std::max(0, 14 - exponent));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}
