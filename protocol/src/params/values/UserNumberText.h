#pragma once
// Numbers to text and back as the C library writes and reads them, always
// with "." as the decimal point, whatever locale the user runs the tool in.

#include <QString>

namespace usernumber {

// "%.<decimals>f": fixed point, rounded by the formatter.
QString FormatFixed(double value, int decimals);
// "%.<decimals>e": exponent notation ("1.500000e+01").
QString FormatExponent(double value, int decimals);

// The C library's text to double: leading blanks skipped, an optional sign,
// reading stops at the first character that cannot continue the number; 0
// when nothing was read. *used (when given) gets the characters read,
// blanks included (0 when nothing was read).
double TextToDouble(const QString& text, int* used = nullptr);

// The C library's text to integer (atoi): leading blanks, a sign, digits;
// 0 when nothing was read. Values beyond 64 bits saturate.
qint64 TextToInteger(const QString& text);

} // namespace usernumber
