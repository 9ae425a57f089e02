// Number parsing and printing of CAppTools.

#include "CAppTools.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLog.h"

namespace {

constexpr unsigned kBadBaseText = 13687;
constexpr unsigned kEmptyDwordText = 13688;
constexpr unsigned kErrorText = 13604;

// A failed number text raises an int, as the callers expect.
[[noreturn]] void failNumber()
{
    throw 0;
}

// The value of a digit character ("A" counts 10); 36 for any other character,
// which no base accepts.
unsigned digitOf(QChar upper)
{
    if (upper >= u'0' && upper <= u'9')
        return upper.unicode() - u'0';
    if (upper >= u'A' && upper <= u'Z')
        return upper.unicode() - u'A' + 10;
    return 36;
}

// What parsePrefix hands to parseDigits: the radix, the sign, and in next the position of the
// first character still to be read.
struct ParsedPrefix
{
    unsigned radix = 0;
    bool negative = false;
    bool digitSeen = false; // a leading "0" of an octal number counts as a digit
    qsizetype next = 0;
};

// The radix of text without a prefix. Binary, octal or hexadecimal applies only when it is the
// sole allowed base; otherwise decimal wins if allowed, and 0 means that a prefix is required.
unsigned defaultRadix(unsigned bases)
{
    if (bases == CAppTools::BASE_BINARY)
        return 2;
    if (bases == CAppTools::BASE_OCTAL)
        return 8;
    if (bases == CAppTools::BASE_HEXADECIMAL)
        return 16;
    if (bases & CAppTools::BASE_DECIMAL)
        return 10;
    return 0;
}

// Skips leading spaces and picks the radix from the first characters. A prefix whose base is not
// allowed is left in place and read as digits: "B1" gives 177 when only hexadecimal is allowed,
// but binary 1 when binary is allowed too.
ParsedPrefix parsePrefix(const QString& text, unsigned bases)
{
    ParsedPrefix out;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    if (i >= text.size())
        failNumber();
    const QChar c = text.at(i).toUpper();
    const QChar following = i + 1 < text.size() ? text.at(i + 1).toUpper() : QChar();
    if ((c == u'+' || c == u'-') && (bases & CAppTools::BASE_DECIMAL)) {
        out.radix = 10;
        out.negative = c == u'-';
        ++i;
    } else if (c == u'0' && following == u'X' && (bases & CAppTools::BASE_HEXADECIMAL)) {
        // Tested before the octal "0": with both bases allowed, "0X1F" would otherwise turn octal
        // and fail at the "X".
        out.radix = 16;
        i += 2;
    } else if (c == u'0' && (bases & CAppTools::BASE_OCTAL)) {
        out.radix = 8;
        // The zero is consumed here, so without this mark a plain "0" would fail for having no
        // digits.
        out.digitSeen = true;
        ++i;
    } else if (c == u'B' && (bases & CAppTools::BASE_BINARY)) {
        out.radix = 2;
        ++i;
    } else {
        out.radix = defaultRadix(bases);
        if (out.radix == 0)
            failNumber();
    }
    out.next = i;
    return out;
}

// Reads the digits after the prefix into an unsigned number of up to
// maxValue, with the limits of the format: before each digit the value must
// not exceed the limit, and no value may pass maxValue.
template <typename Unsigned>
Unsigned parseDigits(const QString& text, const ParsedPrefix& prefix, bool isSigned, Unsigned maxValue)
{
    const unsigned radix = prefix.radix;
    Unsigned limit = maxValue / radix;
    // Signed decimal stops earlier: for 32 bits the limit is 214748364, so the result is at most
    // 2147483649 and the caller's range check settles the last step.
    if (isSigned && radix == 10)
        limit /= 2;
    // Spaces may separate groups in these two bases, so the output of BinaryToString can be read
    // back; in decimal and octal even a trailing space fails.
    const bool spacesAllowed = radix == 2 || radix == 16;
    bool digitSeen = prefix.digitSeen;
    Unsigned value = 0;
    for (qsizetype i = prefix.next; i < text.size(); ++i) {
        const QChar c = text.at(i).toUpper();
        if (c == u' ') {
            if (!spacesAllowed)
                failNumber();
            continue;
        }
        const unsigned digit = digitOf(c);
        if (digit >= radix)
            failNumber();
        // Keeps the multiplication below from wrapping, since limit is at most maxValue / radix.
        if (value > limit)
            failNumber();
        const Unsigned shifted = static_cast<Unsigned>(value * radix);
        // Subtracting on the right avoids an overflowing sum. For an unsigned "4294967296",
        // shifted is 4294967290 and maxValue - 6 is 4294967289, so the text fails.
        if (shifted > maxValue - digit)
            failNumber();
        value = static_cast<Unsigned>(shifted + digit);
        digitSeen = true;
    }
    if (!digitSeen)
        failNumber();
    return value;
}

QString groupedBinary(quint64 value)
{
    // Zero has no set bit, so the search for the top bit below would never find one.
    if (value == 0)
        return QStringLiteral("0");
    int top = 63;
    while (!(value & (quint64(1) << top)))
        --top;
    QString text;
    for (int bit = top; bit >= 0; --bit) {
        text += (value & (quint64(1) << bit)) ? u'1' : u'0';
        // Groups are counted from bit 0, so the first may be short and the text ends in a space:
        // 21 gives "1 0101 ".
        if (bit % 4 == 0)
            text += u' ';
    }
    return text;
}

} // namespace

quint32 CAppTools::StringToDwordThrow(const QString& text, int isSigned, unsigned allowedBases)
{
    const ParsedPrefix prefix = parsePrefix(text, allowedBases);
    const quint32 value = parseDigits<quint32>(text, prefix, isSigned != 0, 0xFFFFFFFFu);
    if (isSigned) {
        // The negative side reaches one further, so "-2147483648" passes while "2147483648" fails.
        if (prefix.negative ? value > 0x80000000u : value > 0x7FFFFFFFu)
            failNumber();
    }
    // Negation modulo 2^32 gives the two's complement pattern: "-5" becomes 0xFFFFFFFB.
    return prefix.negative ? static_cast<quint32>(0u - value) : value;
}

quint32 CAppTools::StringToDword(const QString& text, int isSigned, unsigned allowedBases)
{
    // Every exception ends here, so a caller cannot tell a failed text from a valid "0" by the
    // result alone.
    try {
        return StringToDwordThrow(text, isSigned, allowedBases);
    } catch (...) {
        CAppLog::DisplayErrorMessage(LoadStringW(kEmptyDwordText));
        return 0;
    }
}

quint64 CAppTools::StringToInt64(const QString& text, int isSigned, unsigned allowedBases)
{
    // Nothing is caught here: unlike StringToDword, bad text reaches the caller as a raised int.
    const ParsedPrefix prefix = parsePrefix(text, allowedBases);
    const quint64 value = parseDigits<quint64>(text, prefix, isSigned != 0, ~quint64(0));
    return prefix.negative ? static_cast<quint64>(0u - value) : value;
}

QString CAppTools::BinaryToString(quint32 value)
{
    return groupedBinary(value);
}

QString CAppTools::Binary64ToString(quint64 value)
{
    return groupedBinary(value);
}

QString CAppTools::DwordToString(quint32 value, const QString& format)
{
    return KelFormat(format, value);
}

QString CAppTools::Dump(const QByteArray& bytes, const QString& format)
{
    QString text;
    // Going through unsigned char stops sign extension where char is signed; the byte 0xFF would
    // otherwise print as 0xFFFFFFFF.
    for (char byte : bytes)
        text += KelFormat(format, static_cast<unsigned>(static_cast<unsigned char>(byte)));
    return text;
}

void CAppTools::GetData(QByteArray& bytes, const QString& text, unsigned base)
{
    // The base must be exactly one of these two values, not a set; any other is reported to the
    // user and leaves bytes unchanged.
    unsigned radix;
    if (base == BASE_DECIMAL) {
        radix = 10;
    } else if (base == BASE_HEXADECIMAL) {
        radix = 16;
    } else {
        CAppLog::DisplayErrorMessage(
            KelFormat(LoadStringW(kBadBaseText), base, QStringLiteral("CAppTools::GetData")));
        return;
    }
    // The bytes are collected apart, so that bad text appends nothing.
    QByteArray read;
    unsigned number = 0;
    bool inNumber = false;
    for (QChar character : text) {
        const QChar c = character.toUpper();
        if (c == u' ' || c == u',') {
            // Only a number in progress is stored, so repeated separators add no zero bytes: "10,
            // 255" in decimal gives 0A FF.
            if (inNumber)
                read.append(static_cast<char>(number));
            inNumber = false;
            number = 0;
            continue;
        }
        const unsigned digit = digitOf(c);
        if (digit >= radix)
            KEL_THROW(kErrorText);
        number = number * radix + digit;
        // Checked after each digit, which also keeps number from overflowing on long input.
        if (number > 0xFF)
            KEL_THROW(kErrorText);
        inNumber = true;
    }
    if (inNumber)
        read.append(static_cast<char>(number));
    bytes.append(read);
}

// Finds the base from the first "%" conversion by skipping flags, width, precision and size
// letters: "%08lX" skips "08l" and gives hexadecimal. Without a "%" or a conversion letter the
// answer is decimal.
CAppTools::EN_BASE CAppTools::GetFormatBase(const QString& format)
{
    qsizetype i = format.indexOf(u'%');
    if (i < 0)
        return BASE_DECIMAL;
    const QString skipped = QStringLiteral("#*+.0123456789FILNhl");
    for (++i; i < format.size() && skipped.contains(format.at(i)); ++i) {
    }
    if (i >= format.size())
        return BASE_DECIMAL;
    switch (format.at(i).unicode()) {
    case u'B':
    case u'b':
        return BASE_BINARY;
    case u'o':
        return BASE_OCTAL;
    case u'X':
    case u'x':
        return BASE_HEXADECIMAL;
    case u'e':
    case u'f':
    case u'g':
    case u'G':
        return BASE_FLOAT;
    default:
        return BASE_DECIMAL;
    }
}

quint32 CAppTools::AllignType(quint32 value, int isSigned, unsigned bitCount)
{
    // Returns early because shifting a 32-bit value by 32 is undefined.
    if (bitCount >= 32)
        return value;
    quint32 kept = value & ((quint32(1) << bitCount) - 1);
    // Extends the sign: with 8 bits, 0x1FE is cut to 0xFE, its top bit is set, and subtracting
    // 0x100 wraps to 0xFFFFFFFE.
    if (isSigned && bitCount > 0 && (kept & (quint32(1) << (bitCount - 1))))
        kept -= quint32(1) << bitCount;
    return kept;
}

// The same bits order differently by sign: all ones is below 1 when signed, as -1, and above it
// when unsigned.
int CAppTools::IsInferiorTo(quint64 first, quint64 second, int isSigned)
{
    if (isSigned)
        return static_cast<qint64>(first) < static_cast<qint64>(second);
    return first < second;
}

int CAppTools::IsSuperiorTo(quint64 first, quint64 second, int isSigned)
{
    if (isSigned)
        return static_cast<qint64>(first) > static_cast<qint64>(second);
    return first > second;
}

void CAppTools::IPStringToDword(const QString& text, quint32& value)
{
    constexpr qsizetype kMaxCharacters = 16;
    const QStringList parts = text.left(kMaxCharacters).split(u'.');
    quint32 result = 0;
    for (qsizetype part = 0; part < 4 && part < parts.size(); ++part) {
        unsigned number = 0;
        int digits = 0;
        for (QChar c : parts.at(part)) {
            if (!c.isDigit() || digits == 3)
                break;
            number = number * 10 + static_cast<unsigned>(c.digitValue());
            ++digits;
        }
        // The mask keeps a part above 255 from spilling into the next byte.
        result |= (number & 0xFF) << (8 * part);
    }
    value = result;
}

QString CAppTools::FormatReturn(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // Dropping each "\r" and adding one before each "\n" makes "a\nb" and "a\r\nb" both come
        // out as "a\r\nb", so formatting twice changes nothing.
        if (c == u'\r')
            continue;
        if (c == u'\n')
            out += u'\r';
        out += c;
    }
    return out;
}
