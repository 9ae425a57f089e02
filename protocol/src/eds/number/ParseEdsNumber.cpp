#include "ParseEdsNumber.h"

#include <cstdint>

namespace {

constexpr int kEmptyValue = 11065;
constexpr int kFormatError = 11066;
constexpr int kRangeError = 11067;

constexpr std::uint64_t kUnsignedLimit = 0xFFFFFFFFu;
constexpr std::uint64_t kSignedLimit = 2147483647u;
constexpr std::uint64_t kNegativeLimit = 2147483648u;

// The upper-cased character at the index; the end of the text reads as 0.
char16_t CharAt(const QString& text, int index)
{
    if (index >= text.size())
        return u'\0';
    // ASCII letters directly; other characters (some of which upper-case
    // to ASCII letters) through the Unicode tables.
    const QChar c = text.at(index);
    const char16_t code = c.unicode();
    if (code >= 0x80)
        return c.toUpper().unicode();
    return code >= u'a' && code <= u'z' ? static_cast<char16_t>(code - u'a' + u'A') : code;
}

// The value of a digit of any radix up to 36, or 36 for no digit.
unsigned DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 36;
}

qint32 Signed(std::uint64_t value, bool negative)
{
    const auto bits = static_cast<quint32>(value);
    return static_cast<qint32>(negative ? 0u - bits : bits);
}

} // namespace

int RadixToFormatCode(int radix)
{
    switch (radix) {
    case 2:
        return 1;
    case 8:
        return 2;
    case 16:
        return 8;
    default:
        return 4;
    }
}

qint32 ParseEdsNumber(QString text, int& errorId, int signedMode, int* readIndex, int* displayBase)
{
    int ownIndex = 0;
    int& index = readIndex ? *readIndex : ownIndex;
    index = 0;
    auto setBase = [displayBase](int radix) {
        if (displayBase)
            *displayBase = RadixToFormatCode(radix);
    };

    char16_t c = CharAt(text, index);
    while (c == u' ')
        c = CharAt(text, ++index);
    if (c == u'\0') {
        errorId = kEmptyValue;
        index = 0;
        return 0;
    }

    int radix = 10;
    bool negative = false;
    bool hasDigit = false;
    if (c == u'+' || c == u'-') {
        negative = c == u'-';
        c = CharAt(text, ++index);
    } else if (c == u'0') {
        c = CharAt(text, ++index);
        if (c == u'X' || c == u'B') {
            radix = c == u'X' ? 16 : 2;
            c = CharAt(text, ++index);
        } else {
            // The zero is a digit of its own: a lone 0 is an octal zero.
            radix = 8;
            setBase(radix);
            hasDigit = true;
        }
    } else if (c == u'B') {
        radix = 2;
        c = CharAt(text, ++index);
    }

    std::uint64_t limit = kUnsignedLimit;
    if (signedMode && radix == 10)
        limit = negative ? kNegativeLimit : kSignedLimit;

    std::uint64_t value = 0;
    bool formatError = false;
    while (c != u'\0') {
        if (c == u' ') {
            // Blanks group the digits of hexadecimal and binary numbers only.
            if (radix == 8 || radix == 10) {
                formatError = true;
                break;
            }
            c = CharAt(text, ++index);
            continue;
        }
        const unsigned digit = DigitValue(c);
        if (digit >= static_cast<unsigned>(radix)) {
            formatError = true;
            break;
        }
        const std::uint64_t next = value * static_cast<unsigned>(radix) + digit;
        if (next > limit) {
            errorId = kRangeError;
            return 0;
        }
        value = next;
        hasDigit = true;
        c = CharAt(text, ++index);
    }

    if (formatError) {
        errorId = kFormatError;
        setBase(radix);
        return Signed(value, negative);
    }
    if (!hasDigit) {
        errorId = kEmptyValue;
        index = 0;
        return 0;
    }
    setBase(radix);
    return Signed(value, negative);
}
