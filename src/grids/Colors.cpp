/*
 * Parses colour text into a QColor: known names first (any case, surrounding spaces ignored), then
 * "$" hexadecimal and plain decimal numbers in blue-green-red byte order, then "#RRGGBB". A table
 * lookup and one byte-reordering helper do the work; text that fits none of these forms, or a
 * value out of range, ends as an invalid QColor.
 */
#include "Colors.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

const QHash<QString, QRgb> &namedColours()
{
    // Keys are lowercase because the lookup lowercases the text; values here are 0xRRGGBB, unlike
    // numeric input, and an entry above 0xFFFFFF gives an invalid colour.
    static const QHash<QString, QRgb> colours {
        { u"clblack"_s, 0x000000 },         { u"clmaroon"_s, 0x800000 },     { u"clgreen"_s, 0x008000 },
        { u"clolive"_s, 0x808000 },         { u"clnavy"_s, 0x000080 },       { u"clpurple"_s, 0x800080 },
        { u"clteal"_s, 0x008080 },          { u"clgray"_s, 0x808080 },       { u"clgrey"_s, 0x808080 },
        { u"clsilver"_s, 0xC0C0C0 },        { u"clred"_s, 0xFF0000 },        { u"cllime"_s, 0x00FF00 },
        { u"clyellow"_s, 0xFFFF00 },        { u"clblue"_s, 0x0000FF },       { u"clfuchsia"_s, 0xFF00FF },
        { u"claqua"_s, 0x00FFFF },          { u"clwhite"_s, 0xFFFFFF },      { u"clltgray"_s, 0xC0C0C0 },
        { u"cldkgray"_s, 0x808080 },        { u"clmoneygreen"_s, 0xC0DCC0 }, { u"clskyblue"_s, 0xA6CAF0 },
        { u"clcream"_s, 0xFFFBF0 },         { u"clmedgray"_s, 0xA0A0A4 },    { u"clwindow"_s, 0xFFFFFF },
        { u"clwindowtext"_s, 0x000000 },    { u"clbtnface"_s, 0xF0F0F0 },    { u"clhighlight"_s, 0x0078D7 },
        { u"clhighlighttext"_s, 0xFFFFFF }, { u"clbtntext"_s, 0x000000 },    { u"clgraytext"_s, 0x6D6D6D },
        { u"clinfobk"_s, 0xFFFFE1 },        { u"clinfotext"_s, 0x000000 },   { u"clnone"_s, 0x1FFFFFFF },
    };
    return colours;
}

// The number format of the colour values: blue, green and red bytes from the
// most significant end, so 255 is red and $00FF0000 is blue.
QColor fromBgr(quint32 v)
{
    if (v > 0x00FFFFFFu)
        return QColor(); // system colours and "none" have no fixed value here
    // Example: 0x0080FF gives red 255, green 128, blue 0, an orange.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

} // namespace

QColor ColorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QColor();
    const auto it = namedColours().constFind(t.toLower());
    if (it != namedColours().cend()) {
        if (*it > 0xFFFFFFu)
            return QColor();
        return QColor::fromRgb(*it);
    }
    bool ok = false;
    if (t.startsWith(u'$')) {
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        // A lone "$" fails this test and gives an invalid colour.
        return ok && t.size() > 1 ? fromBgr(v) : QColor();
    }
    if (t.startsWith(u'#')) {
        // Only six hex digits are accepted; a short form such as "#F00" is invalid.
        if (t.size() != 7)
            return QColor();
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        return ok ? QColor::fromRgb(v) : QColor();
    }
    // Decimal text: "16711680" (0xFF0000) gives blue; text that is not a number or overflows
    // leaves ok false and ends invalid.
    const qlonglong n = t.toLongLong(&ok);
    if (ok && n >= 0)
        return fromBgr(quint32(std::min<qlonglong>(n, 0xFFFFFFFFLL)));
    if (ok && n < 0)
        return QColor();
    return QColor();
}
