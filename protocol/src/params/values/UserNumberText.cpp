/*
 * Turns numbers into text and text into numbers with the character conversions of the C++ library,
 * which ignore the locale. The two format functions share one helper, and the two readers share
 * the skipping of blanks but handle the sign themselves. Nothing is stored between calls.
 */
#include "UserNumberText.h"

#include <array>
#include <charconv>
#include <limits>
#include <string>

namespace usernumber {

namespace {

QString FormatWith(double value, std::chars_format format, int decimals)
{
    // The largest double has 309 digits before the point, so with sign and point about 89 decimals
    // still fit. If the buffer is too small, the result is an empty text and not a cut number.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, decimals);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), static_cast<qsizetype>(result.ptr - buffer.data()));
}

// The index of the first character that is not a blank (space, tab, line
// feed and the other white space the C library skips).
qsizetype SkipSpaces(const std::string& text)
{
    qsizetype index = 0;
    while (index < static_cast<qsizetype>(text.size()) &&
           (text[static_cast<size_t>(index)] == ' ' ||
            (text[static_cast<size_t>(index)] >= '\t' && text[static_cast<size_t>(index)] <= '\r')))
        ++index;
    return index;
}

} // namespace

QString FormatFixed(double value, int decimals)
{
    return FormatWith(value, std::chars_format::fixed, decimals);
}

QString FormatExponent(double value, int decimals)
{
    return FormatWith(value, std::chars_format::scientific, decimals);
}

double TextToDouble(const QString& text, int* used)
{
    const std::string latin = text.toStdString();
    qsizetype index = SkipSpaces(latin);
    bool negative = false;
    // The sign is read here because std::from_chars accepts neither leading blanks nor a plus
    // sign.
    if (index < static_cast<qsizetype>(latin.size()) &&
        (latin[static_cast<size_t>(index)] == '+' || latin[static_cast<size_t>(index)] == '-')) {
        negative = latin[static_cast<size_t>(index)] == '-';
        ++index;
    }
    double value = 0.0;
    const char* first = latin.data() + index;
    const auto result = std::from_chars(first, latin.data() + latin.size(), value);
    // Blanks or a sign without a number count as nothing read, so *used is 0 even though
    // characters were skipped.
    if (result.ec == std::errc::invalid_argument || result.ptr == first) {
        if (used)
            *used = 0;
        return 0.0;
    }
    // Counted from the start of the text: two blanks followed by "-1.5x" give 6 and the value
    // -1.5.
    if (used)
        *used = static_cast<int>(result.ptr - latin.data());
    return negative ? -value : value;
}

qint64 TextToInteger(const QString& text)
{
    const std::string latin = text.toStdString();
    size_t index = static_cast<size_t>(SkipSpaces(latin));
    bool negative = false;
    if (index < latin.size() && (latin[index] == '+' || latin[index] == '-'))
        negative = latin[index++] == '-';
    quint64 value = 0;
    constexpr quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    for (; index < latin.size() && latin[index] >= '0' && latin[index] <= '9'; ++index) {
        value = value * 10 + static_cast<quint64>(latin[index] - '0');
        if (value > limit)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    // The value is at most 2^63 - 1 here, so neither the cast nor the negation can overflow.
    return negative ? -static_cast<qint64>(value) : static_cast<qint64>(value);
}

} // namespace usernumber
