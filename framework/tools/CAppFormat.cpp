/*
 * Turns a printf-style format and a list of typed arguments into text. Format walks the string
 * once, copies plain runs and has parsePlaceholder split each placeholder into flags, width,
 * precision, integer size and conversion. A width or precision given as * is then filled in from
 * the arguments, and the conversion picks formatInteger, formatReal or formatText. These read the
 * value through the CAppFormatArg accessors, which convert between kinds, so %d with a text
 * argument prints the number read from that text. CountArguments makes the same walk without
 * producing text.
 */
#include "CAppFormat.h"

#include <cmath>

std::int64_t CAppFormatArg::asSigned() const
{
    switch (m_kind) {
    case Kind::Signed:
        return m_signed;
    case Kind::Unsigned:
        return static_cast<std::int64_t>(m_unsigned);
    case Kind::Real:
        // The fraction is cut off, so 3.9 gives 3; NaN and the infinities give 0 because they have
        // no integer value.
        return std::isfinite(m_real) ? static_cast<std::int64_t>(m_real) : 0;
    case Kind::Text:
        // toLongLong returns 0 for text that is not a whole decimal number, so "abc" and "1.5"
        // both give 0.
        return m_text.toLongLong();
    }
    return 0;
}

// Kinds other than Unsigned go through asSigned, so a negative value wraps modulo 2^64: -1 becomes
// 18446744073709551615.
std::uint64_t CAppFormatArg::asUnsigned() const
{
    if (m_kind == Kind::Unsigned)
        return m_unsigned;
    return static_cast<std::uint64_t>(asSigned());
}

double CAppFormatArg::asReal() const
{
    switch (m_kind) {
    case Kind::Signed:
        return static_cast<double>(m_signed);
    case Kind::Unsigned:
        return static_cast<double>(m_unsigned);
    case Kind::Real:
        return m_real;
    case Kind::Text:
        return m_text.toDouble();
    }
    return 0.0;
}

QString CAppFormatArg::asText() const
{
    switch (m_kind) {
    case Kind::Signed:
        return QString::number(m_signed);
    case Kind::Unsigned:
        return QString::number(m_unsigned);
    case Kind::Real:
        // Fifteen significant digits print 0.1 as "0.1"; seventeen would show 0.10000000000000001.
        return QString::number(m_real, 'g', 15);
    case Kind::Text:
        return m_text;
    }
    return QString();
}

namespace {

// One parsed placeholder.
struct Placeholder
{
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool alternate = false;
    bool zeroPad = false;
    int width = -1; // -1: none
    bool widthFromArgument = false;
    int precision = -1; // -1: none
    bool precisionFromArgument = false;
    int integerBits = 32; // size of d i u o x X arguments
    QChar conversion;
    int end = 0; // index after the placeholder
};

// A letter added here also needs a branch in Format, where a conversion that is neither an integer
// nor a real one falls through to formatText.
bool isConversion(QChar c)
{
    return QStringLiteral("diuoxXcsSfFeEgG").contains(c);
}

// Parses the placeholder starting at format[start] == '%'. Returns false when
// the text there is not a complete placeholder.
bool parsePlaceholder(const QString& format, int start, Placeholder& out)
{
    int i = start + 1;
    const int size = format.size();
    for (; i < size; ++i) {
        const QChar c = format.at(i);
        if (c == u'-')
            out.leftAlign = true;
        else if (c == u'+')
            out.plusSign = true;
        else if (c == u' ')
            out.spaceSign = true;
        else if (c == u'#')
            out.alternate = true;
        else if (c == u'0')
            out.zeroPad = true;
        else
            break;
    }
    if (i < size && format.at(i) == u'*') {
        out.widthFromArgument = true;
        ++i;
    } else {
        // Leading zeros were already taken as flags, so %08d arrives here with zeroPad set and
        // only the 8 to read. The limit keeps the int from overflowing: no digit is read once the
        // value reaches 100000, and a digit left over makes the conversion test below fail.
        int width = 0;
        bool any = false;
        while (i < size && format.at(i).isDigit() && width < 100000) {
            width = width * 10 + format.at(i).digitValue();
            any = true;
            ++i;
        }
        if (any)
            out.width = width;
    }
    if (i < size && format.at(i) == u'.') {
        ++i;
        if (i < size && format.at(i) == u'*') {
            out.precisionFromArgument = true;
            ++i;
        } else {
            int precision = 0;
            while (i < size && format.at(i).isDigit() && precision < 100000) {
                precision = precision * 10 + format.at(i).digitValue();
                ++i;
            }
            // A point without digits means precision 0, not an absent precision, so %.s prints no
            // text.
            out.precision = precision;
        }
    }
    // Size prefixes, compared in place: formatting is on the path of every
    // logged line.
    const QStringView rest = QStringView(format).mid(i);
    // The longer prefixes are tested before the single letters they begin with. Otherwise %lld
    // would skip one l and then be rejected, since the second l is no conversion.
    if (rest.startsWith(QLatin1String("I64"))) {
        out.integerBits = 64;
        i += 3;
    } else if (rest.startsWith(QLatin1String("I32"))) {
        i += 3;
    } else if (rest.startsWith(QLatin1String("ll"))) {
        out.integerBits = 64;
        i += 2;
    } else if (rest.startsWith(QLatin1String("hh"))) {
        out.integerBits = 8;
        i += 2;
    } else if (i < size && format.at(i) == u'h') {
        out.integerBits = 16;
        ++i;
    } else if (i < size && (format.at(i) == u'l' || format.at(i) == u'L' || format.at(i) == u'I' ||
                            format.at(i) == u'w')) {
        ++i;
    }
    // On failure the output may be partly filled, so callers drop it, step over the per cent sign
    // alone and go on with the next character.
    if (i >= size || !isConversion(format.at(i)))
        return false;
    out.conversion = format.at(i);
    out.end = i + 1;
    return true;
}

QString pad(const QString& body, const Placeholder& p, bool numeric)
{
    if (p.width <= body.size())
        return body;
    const int fill = p.width - static_cast<int>(body.size());
    if (p.leftAlign)
        return body + QString(fill, u' ');
    // Left alignment has already won over zero padding here, and an explicit precision turns zero
    // padding off, as in C. With width 5, "-5" has a fill of 3 and becomes "-0005"; with width 8,
    // "0xff" becomes "0x0000ff".
    if (numeric && p.zeroPad && p.precision < 0) {
        // Zeros go after the sign or the 0x prefix.
        int prefix = 0;
        if (!body.isEmpty() && (body.at(0) == u'-' || body.at(0) == u'+' || body.at(0) == u' '))
            prefix = 1;
        if (body.mid(prefix, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
            prefix += 2;
        return body.left(prefix) + QString(fill, u'0') + body.mid(prefix);
    }
    return QString(fill, u' ') + body;
}

std::uint64_t truncateUnsigned(std::uint64_t value, int bits)
{
    // Shifting a 64-bit value by 64 is undefined, so the full size is returned without building a
    // mask.
    return bits >= 64 ? value : (value & ((std::uint64_t(1) << bits) - 1));
}

// Keeps the low bits and reads them as two's complement. For 200 at 8 bits, the sign bit 128 is
// set, so the result is 200 - 256 = -56.
std::int64_t truncateSigned(std::uint64_t value, int bits)
{
    if (bits >= 64)
        return static_cast<std::int64_t>(value);
    const std::uint64_t kept = truncateUnsigned(value, bits);
    const std::uint64_t signBit = std::uint64_t(1) << (bits - 1);
    return (kept & signBit)
               ? static_cast<std::int64_t>(kept) - static_cast<std::int64_t>(std::uint64_t(1) << bits)
               : static_cast<std::int64_t>(kept);
}

QString formatInteger(const Placeholder& p, const CAppFormatArg& argument)
{
    // Both kinds are brought to one 64-bit pattern, and the size is applied afterwards. An
    // argument of -1 thus prints as 4294967295 with %u and as ffff with %hx.
    const std::uint64_t raw = argument.kind() == CAppFormatArg::Kind::Unsigned
                                  ? argument.asUnsigned()
                                  : static_cast<std::uint64_t>(argument.asSigned());
    QString digits;
    QString sign;
    QString prefix;
    const QChar c = p.conversion;
    if (c == u'd' || c == u'i') {
        const std::int64_t value = truncateSigned(raw, p.integerBits);
        // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose
        // magnitude does not fit a signed integer.
        const std::uint64_t magnitude =
            value < 0 ? (0 - static_cast<std::uint64_t>(value)) : static_cast<std::uint64_t>(value);
        digits = QString::number(magnitude);
        if (value < 0)
            sign = QStringLiteral("-");
        else if (p.plusSign)
            sign = QStringLiteral("+");
        else if (p.spaceSign)
            sign = QStringLiteral(" ");
    } else {
        const std::uint64_t value = truncateUnsigned(raw, p.integerBits);
        const int base = (c == u'o') ? 8 : (c == u'u') ? 10 : 16;
        digits = QString::number(value, base);
        if (c == u'X')
            digits = digits.toUpper();
        // Zero gets no 0x prefix, as in C. The prefix is kept apart from the digits so that the
        // precision below counts digits alone.
        if (p.alternate && value != 0 && base == 16)
            prefix = (c == u'X') ? QStringLiteral("0X") : QStringLiteral("0x");
        if (p.alternate && base == 8 && !digits.startsWith(u'0'))
            prefix = QStringLiteral("0");
    }
    // Precision is the least number of digits: 42 with precision 4 becomes "0042". Zero with
    // precision 0 leaves no digits, so only a sign or padding can remain.
    if (p.precision >= 0) {
        if (p.precision == 0 && digits == QLatin1String("0"))
            digits.clear();
        else if (digits.size() < p.precision)
            digits = QString(p.precision - static_cast<int>(digits.size()), u'0') + digits;
    }
    return pad(sign + prefix + digits, p, true);
}

QString formatReal(const Placeholder& p, double value)
{
    // The placeholder is rebuilt from the parsed parts, so only a vetted
    // conversion with a double ever reaches the formatter.
    QString placeholder = QStringLiteral("%");
    if (p.leftAlign)
        placeholder += u'-';
    if (p.plusSign)
        placeholder += u'+';
    if (p.spaceSign)
        placeholder += u' ';
    if (p.alternate)
        placeholder += u'#';
    if (p.zeroPad)
        placeholder += u'0';
    // The caps bound the length of the output whatever the format asks for; an absent width or
    // precision is left out, so the formatter's defaults apply.
    if (p.width >= 0)
        placeholder += QString::number(qMin(p.width, 1000));
    if (p.precision >= 0)
        placeholder += u'.' + QString::number(qMin(p.precision, 100));
    placeholder += p.conversion;
    // The temporary Latin-1 bytes live until the end of this statement, so the pointer stays valid
    // during the call.
    return QString::asprintf(placeholder.toLatin1().constData(), value);
}

// For c, a text gives its first UTF-16 unit (nothing when empty) and a number is taken as a
// character code, so 65 prints "A". For s and S, precision is the greatest length. Padding uses
// spaces even with the 0 flag.
QString formatText(const Placeholder& p, const CAppFormatArg& argument)
{
    QString text;
    if (p.conversion == u'c') {
        if (argument.kind() == CAppFormatArg::Kind::Text)
            text = argument.asText().left(1);
        else
            text = QChar(static_cast<char16_t>(argument.asUnsigned() & 0xFFFF));
    } else {
        text = argument.asText();
        if (p.precision >= 0)
            text = text.left(p.precision);
    }
    return pad(text, p, false);
}

} // namespace

QString CAppFormat::Format(const QString& format, const QList<CAppFormatArg>& arguments, bool* complete)
{
    QString out;
    out.reserve(format.size() + 16);
    qsizetype next = 0;
    bool matched = true;
    const int size = static_cast<int>(format.size());
    int i = 0;
    while (i < size) {
        const QChar c = format.at(i);
        if (c != u'%') {
            // The text up to the next per cent sign in one piece.
            qsizetype end = format.indexOf(u'%', i);
            if (end < 0)
                end = size;
            out.append(format.constData() + i, end - i);
            i = static_cast<int>(end);
            continue;
        }
        // Must come before parsing: otherwise the first sign of "%%d" would be copied alone and
        // the second would start a %d that takes an argument.
        if (i + 1 < size && format.at(i + 1) == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        Placeholder p;
        if (!parsePlaceholder(format, i, p)) {
            out += c;
            ++i;
            continue;
        }
        // The arguments for *, if present, and the value are checked together before one is taken,
        // so the arguments.at calls below stay in range. "%*.*f" needs three.
        const int needed = 1 + (p.widthFromArgument ? 1 : 0) + (p.precisionFromArgument ? 1 : 0);
        if (next + needed > arguments.size()) {
            matched = false;
            out += format.mid(i, p.end - i);
            i = p.end;
            // Marks the remaining arguments as used, so that later placeholders are copied too
            // instead of taking values meant for this one. With one argument, "%*d %s" comes out
            // unchanged.
            next = arguments.size();
            continue;
        }
        // The order of taking is width, precision, value, as in C. A negative width means left
        // alignment, so -8 acts like the - flag with width 8; a negative precision counts as none.
        if (p.widthFromArgument) {
            const std::int64_t width = arguments.at(next++).asSigned();
            if (width < 0) {
                p.leftAlign = true;
                p.width = static_cast<int>(qMin<std::int64_t>(-width, 1000));
            } else {
                p.width = static_cast<int>(qMin<std::int64_t>(width, 1000));
            }
        }
        if (p.precisionFromArgument) {
            const std::int64_t precision = arguments.at(next++).asSigned();
            p.precision = precision < 0 ? -1 : static_cast<int>(qMin<std::int64_t>(precision, 1000));
        }
        const CAppFormatArg& argument = arguments.at(next++);
        const QChar conversion = p.conversion;
        if (QStringLiteral("diuoxX").contains(conversion))
            out += formatInteger(p, argument);
        else if (QStringLiteral("fFeEgG").contains(conversion))
            out += formatReal(p, argument.asReal());
        else
            out += formatText(p, argument);
        i = p.end;
    }
    // Catches surplus arguments. A shortage was recorded in the loop, since next has then been
    // moved to the end and would look like a match.
    if (next != arguments.size())
        matched = false;
    if (complete)
        *complete = matched;
    return out;
}

// Steps through the format by the same rules as Format, which reports a complete match exactly
// when the list holds this many arguments. A change to how one of them skips or parses must be
// made in both.
int CAppFormat::CountArguments(const QString& format)
{
    int count = 0;
    const int size = static_cast<int>(format.size());
    int i = 0;
    while (i < size) {
        if (format.at(i) != u'%') {
            ++i;
            continue;
        }
        if (i + 1 < size && format.at(i + 1) == u'%') {
            i += 2;
            continue;
        }
        Placeholder p;
        if (!parsePlaceholder(format, i, p)) {
            ++i;
            continue;
        }
        count += 1 + (p.widthFromArgument ? 1 : 0) + (p.precisionFromArgument ? 1 : 0);
        i = p.end;
    }
    return count;
}
