#pragma once

#include <QString>

// The text a floating-point value is shown, edited and exported as: rounded
// to 15 significant digits (what a double holds for sure), so binary noise
// such as 0.1 + 0.2 = 0.30000000000000004 reads "0.3", with no needless
// zeros. Values from 1e-9 up to below 1e15 are written out in full
// ("12345678901.5", "0.0000001"), as money and counts always are; smaller and
// larger ones in exponent form ("1e+15", "1e-10"), where fifteen digits could
// not be written out without zeros that mean nothing.
QString FloatToText(double value);
