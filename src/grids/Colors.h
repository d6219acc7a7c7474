#pragma once

#include <QColor>
#include <QString>

// Reads a colour as status colours are written: a colour name (clRed,
// clMoneyGreen ...), "$00BBGGRR" hexadecimal (blue, green, red bytes from the
// left), a decimal number in the same byte order, or "#RRGGBB". Anything else
// gives an invalid colour.
QColor ColorFromText(const QString &text);
