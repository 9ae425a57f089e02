/*
 * Carries a value from one variant type to another and reports failure by returning false. Change
 * picks the path by target type: texts come from ToText, while flags, reals and integers first
 * pass through numberOf, which reduces the source to an exact integer or a real. Integer targets
 * then go through toInteger, which rounds and checks the range before it builds the result.
 * WordOf, FromWord, ScanFloat and the type queries serve the tolerant second attempt in
 * CAppVariant::ChangeTypeThrow.
 */
#include "CAppVariantConvert.h"

#include <charconv>
#include <cfloat>
#include <cmath>

namespace {

using Wide = __int128;

// Inclusive limits of an integer type. At 128 bits, one signed type holds both the VT_I8 minimum
// and the VT_UI8 maximum, so comparisons need no signed and unsigned mixing.
struct Range
{
    Wide minimum;
    Wide maximum;
};

// The false answer also serves as the test for a target that is no integer type, such as VT_DATE.
bool integerRange(quint16 type, Range& range)
{
    switch (type) {
    case CAppVariant::VT_I1:
        range = {-128, 127};
        return true;
    case CAppVariant::VT_UI1:
        range = {0, 0xFF};
        return true;
    case CAppVariant::VT_I2:
        range = {-32768, 32767};
        return true;
    case CAppVariant::VT_UI2:
        range = {0, 0xFFFF};
        return true;
    case CAppVariant::VT_I4:
    case CAppVariant::VT_INT:
        range = {-Wide(0x80000000LL), 0x7FFFFFFF};
        return true;
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_UINT:
        range = {0, 0xFFFFFFFFLL};
        return true;
    case CAppVariant::VT_I8:
        // The minimum is reached as -maximum - 1, since its magnitude does not fit a signed 64-bit
        // literal.
        range = {-Wide(0x7FFFFFFFFFFFFFFFLL) - 1, 0x7FFFFFFFFFFFFFFFLL};
        return true;
    case CAppVariant::VT_UI8:
        range = {0, Wide(~quint64(0))};
        return true;
    default:
        return false;
    }
}

bool isUnsignedInteger(quint16 type)
{
    return type == CAppVariant::VT_UI1 || type == CAppVariant::VT_UI2 || type == CAppVariant::VT_UI4 ||
           type == CAppVariant::VT_UINT || type == CAppVariant::VT_UI8;
}

// VT_BOOL is in neither list, so numberOf and ToText name it themselves.
bool isSignedInteger(quint16 type)
{
    return type == CAppVariant::VT_I1 || type == CAppVariant::VT_I2 || type == CAppVariant::VT_I4 ||
           type == CAppVariant::VT_INT || type == CAppVariant::VT_I8;
}

// A value as a number: an exact integer or a real.
struct Number
{
    // This flag tells which of the two values counts; the other one may be stale. The defaults
    // form the integer 0, which numberOf uses for an empty variant.
    bool isInteger = true;
    Wide integer = 0;
    double real = 0.0;

    // A double holds 53 significant bits, so larger integers may be rounded here.
    double asReal() const { return isInteger ? static_cast<double>(integer) : real; }
};

// Only these six characters count, so a no-break space around a number makes the text fail.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// A decimal number with an optional sign, fraction and exponent, and blanks
// around it; nothing else.
bool parseNumberText(const QString& text, Number& out)
{
    // The two ends close in on the part between the blanks. A text of blanks alone leaves them
    // equal and fails at the digit count below.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    qsizetype i = begin;
    bool negative = false;
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // This lies behind the sign, which is applied at the end. The slice given to from_chars must
    // not start with a plus, because from_chars does not accept one.
    const qsizetype digitsBegin = i;
    // Digits on both sides of the dot are counted together, so "5." and ".5" pass while "." fails.
    int digits = 0;
    while (i < end && text.at(i) >= u'0' && text.at(i) <= u'9') {
        ++i;
        ++digits;
    }
    bool real = false;
    if (i < end && text.at(i) == u'.') {
        real = true;
        ++i;
        while (i < end && text.at(i) >= u'0' && text.at(i) <= u'9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < end && (text.at(i) == u'e' || text.at(i) == u'E')) {
        real = true;
        ++i;
        if (i < end && (text.at(i) == u'+' || text.at(i) == u'-'))
            ++i;
        int exponentDigits = 0;
        while (i < end && text.at(i) >= u'0' && text.at(i) <= u'9') {
            ++i;
            ++exponentDigits;
        }
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (exponentDigits == 0)
            return false;
    }
    // Anything left over refuses the whole text, as in "12abc" or "1,5".
    if (i != end)
        return false;
    if (!real) {
        Wide value = 0;
        for (qsizetype d = digitsBegin; d < end; ++d) {
            value = value * 10 + (text.at(d).unicode() - u'0');
            // Checking after each digit stops long before the 128-bit value could overflow. A
            // number above 18446744073709551615 is read again as a real, so it can still become a
            // VT_R8.
            if (value > Wide(~quint64(0))) {
                real = true;
                break;
            }
        }
        if (!real) {
            out.isInteger = true;
            out.integer = negative ? -value : value;
            return true;
        }
    }
    const QByteArray latin = text.mid(digitsBegin, end - digitsBegin).toLatin1();
    double value = 0.0;
    // from_chars takes a dot whatever the locale is. A value too large for a double, such as
    // "1e999", comes back as an error and fails.
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (result.ec != std::errc() || result.ptr != latin.constData() + latin.size())
        return false;
    out.isInteger = false;
    out.real = negative ? -value : value;
    return true;
}

// Types without a numeric reading, such as VT_NULL and VT_DATE, give false.
bool numberOf(const CAppVariant& source, Number& out)
{
    const quint16 type = source.GetType();
    if (type == CAppVariant::VT_EMPTY) {
        out = Number{};
        return true;
    }
    if (isSignedInteger(type) || type == CAppVariant::VT_BOOL) {
        out.isInteger = true;
        out.integer = source.RawSigned();
        return true;
    }
    if (isUnsignedInteger(type)) {
        out.isInteger = true;
        // The unsigned member is read here so that a VT_UI8 above the VT_I8 maximum stays positive
        // in the wide integer.
        out.integer = source.RawUnsigned();
        return true;
    }
    if (type == CAppVariant::VT_R4 || type == CAppVariant::VT_R8) {
        out.isInteger = false;
        out.real = source.RawReal();
        return true;
    }
    if (type == CAppVariant::VT_BSTR)
        return parseNumberText(source.RawText(), out);
    return false;
}

bool toInteger(const CAppVariant& source, quint16 type, CAppVariant& out)
{
    Range range;
    if (!integerRange(type, range))
        return false;
    Number number;
    if (!numberOf(source, number))
        return false;
    Wide value;
    if (number.isInteger) {
        // A true flag is stored as -1. For VT_I2 it stays -1, and for VT_UI1 the step below turns
        // it into 255.
        value = number.integer;
        // A true flag (all bits set) keeps its bits in an unsigned type.
        if (source.GetType() == CAppVariant::VT_BOOL && value < 0 && range.minimum == 0)
            value = range.maximum;
    } else {
        // NaN and infinity have no integer value, and casting them would be undefined.
        if (!std::isfinite(number.real))
            return false;
        // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and
        // 3.5 gives 4.
        const double rounded = std::nearbyint(number.real); // half to even
        // The bound is 2^64 and keeps the cast below within what the wide integer holds. A real of
        // exactly 2^64 passes here and is refused by the exact range check.
        if (rounded < -1.8446744073709552e19 || rounded > 1.8446744073709552e19)
            return false;
        value = static_cast<Wide>(rounded);
    }
    // Both branches meet at this check, so the narrowing casts below cannot lose bits.
    if (value < range.minimum || value > range.maximum)
        return false;
    switch (type) {
    case CAppVariant::VT_I1:
        out = CAppVariant(static_cast<qint8>(value));
        break;
    case CAppVariant::VT_UI1:
        out = CAppVariant(static_cast<quint8>(value));
        break;
    case CAppVariant::VT_I2:
        out = CAppVariant(static_cast<qint16>(value));
        break;
    case CAppVariant::VT_UI2:
        out = CAppVariant(static_cast<quint16>(value));
        break;
    case CAppVariant::VT_I4:
        out = CAppVariant(static_cast<qint32>(value));
        break;
    case CAppVariant::VT_UI4:
        out = CAppVariant(static_cast<quint32>(value));
        break;
    case CAppVariant::VT_I8:
        out = CAppVariant(static_cast<qint64>(value));
        break;
    case CAppVariant::VT_UI8:
        out = CAppVariant(static_cast<quint64>(value));
        break;
    default:
        out = CAppVariant(static_cast<quint32>(value));
        break;
    }
    return true;
}

} // namespace

// Gives false for types with no text form here, such as VT_NULL, and leaves the text untouched
// then.
bool CAppVariantConvert::ToText(const CAppVariant& source, QString& text)
{
    switch (source.GetType()) {
    case CAppVariant::VT_EMPTY:
        text = QStringLiteral("");
        return true;
    case CAppVariant::VT_BSTR:
        text = source.RawText();
        return true;
    case CAppVariant::VT_BOOL:
        text = source.RawSigned() ? QStringLiteral("-1") : QStringLiteral("0");
        return true;
    case CAppVariant::VT_R8:
        // Fifteen significant digits hide the binary tail of a double, so 0.1 prints as 0.1.
        text = QString::asprintf("%.15G", source.RawReal());
        return true;
    case CAppVariant::VT_R4:
        // A float is held widened to double; 0.1f is about 0.100000001, and seven digits bring it
        // back to 0.1.
        text = QString::asprintf("%.7G", source.RawReal());
        return true;
    default:
        break;
    }
    if (isSignedInteger(source.GetType())) {
        text = QString::number(source.RawSigned());
        return true;
    }
    if (isUnsignedInteger(source.GetType())) {
        text = QString::number(source.RawUnsigned());
        return true;
    }
    return false;
}

// The order of the tests matters. Equal types are copied first, so VT_NULL to VT_NULL and types
// without any conversion succeed. The VT_EMPTY target comes before the refusal of a VT_NULL
// source, so null may become empty but nothing else.
bool CAppVariantConvert::Change(CAppVariant& out, const CAppVariant& source, quint16 type)
{
    const quint16 from = source.GetType();
    if (type == from) {
        out = source;
        return true;
    }
    if (type == CAppVariant::VT_EMPTY) {
        out = CAppVariant();
        return true;
    }
    if (from == CAppVariant::VT_NULL)
        return false;
    if (type == CAppVariant::VT_NULL) {
        if (from != CAppVariant::VT_EMPTY)
            return false;
        out = CAppVariant();
        // No constructor makes a VT_NULL variant, so the type is written directly, which the
        // friend declaration in CAppVariant allows.
        out.m_vt = CAppVariant::VT_NULL;
        return true;
    }
    if (type == CAppVariant::VT_BSTR) {
        QString text;
        if (!ToText(source, text))
            return false;
        out = CAppVariant(text);
        return true;
    }
    if (type == CAppVariant::VT_BOOL) {
        // The two words are matched without regard to case or outer blanks. Other texts fall
        // through to the number reading, so "0.5" gives true, "0" gives false and "yes" fails.
        if (from == CAppVariant::VT_BSTR) {
            const QString word = source.RawText().trimmed();
            if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                out = CAppVariant(true);
                return true;
            }
            if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                out = CAppVariant(false);
                return true;
            }
        }
        Number number;
        if (!numberOf(source, number))
            return false;
        out = CAppVariant(number.isInteger ? number.integer != 0 : number.real != 0.0);
        return true;
    }
    if (type == CAppVariant::VT_R4 || type == CAppVariant::VT_R8) {
        Number number;
        if (!numberOf(source, number))
            return false;
        const double value = number.asReal();
        if (type == CAppVariant::VT_R8) {
            out = CAppVariant(value);
            return true;
        }
        // A finite value beyond the float range, such as 1e39, is refused because the cast would
        // be undefined. Infinity and NaN pass through as they are.
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
            return false;
        out = CAppVariant(static_cast<float>(value));
        return true;
    }
    if (type == CAppVariant::VT_INT || type == CAppVariant::VT_UINT) {
        CAppVariant word;
        // The value is converted as the matching 32-bit type and then only relabelled, so range
        // and rounding are the same as for VT_I4 or VT_UI4.
        if (!toInteger(source, type == CAppVariant::VT_INT ? CAppVariant::VT_I4 : CAppVariant::VT_UI4, word))
            return false;
        out = word;
        out.m_vt = type;
        return true;
    }
    // Targets not handled so far, such as VT_CY, end with false from integerRange.
    return toInteger(source, type, out);
}

// The word 0xFFFFFFFF becomes -1 when signed and 4294967295 when not. ChangeTypeThrow then
// range-checks that value against its real target.
CAppVariant CAppVariantConvert::FromWord(quint32 value, bool isSigned)
{
    return isSigned ? CAppVariant(static_cast<qint32>(value)) : CAppVariant(value);
}

bool CAppVariantConvert::WordOf(const CAppVariant& source, quint32& value)
{
    switch (source.GetType()) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
    case CAppVariant::VT_INT:
        // Going through qint32 keeps the sign bits, so a VT_I1 of -1 becomes 0xFFFFFFFF.
        value = static_cast<quint32>(static_cast<qint32>(source.RawSigned()));
        return true;
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_UI2:
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_UINT:
        value = static_cast<quint32>(source.RawUnsigned());
        return true;
    // Flags, reals and 64-bit integers have no word here, and ChangeTypeThrow raises for them.
    // Texts do not come this way, since it parses those separately.
    default:
        return false;
    }
}

bool CAppVariantConvert::ScanFloat(const QString& text, float& value)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // The first sign is already taken. from_chars would accept a minus of its own, so without this
    // test "--5" would be read as 5.
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        return false;
    const QByteArray latin = text.mid(i).toLatin1();
    float scanned = 0.0f;
    // The end position is left unchecked on purpose of the scan: "2.5 kHz" gives 2.5. An error
    // means that no number starts here or that it does not fit a float, and value then stays
    // untouched.
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), scanned);
    if (result.ec != std::errc())
        return false;
    value = negative ? -scanned : scanned;
    return true;
}

// Tells which targets may use the 32-bit fallback. The 64-bit types are left out, so they get the
// plain conversion or an exception.
bool CAppVariantConvert::IsIntegerTarget(quint16 type)
{
    return type == CAppVariant::VT_I2 || type == CAppVariant::VT_I4 || type == CAppVariant::VT_I1 ||
           type == CAppVariant::VT_UI1 || type == CAppVariant::VT_UI2 || type == CAppVariant::VT_UI4;
}

bool CAppVariantConvert::IsSignedType(quint16 type)
{
    return isSignedInteger(type);
}

// The default would also answer 32 for 64-bit types, so ask only after IsIntegerTarget has
// accepted the type, as ChangeTypeThrow does.
unsigned CAppVariantConvert::BitsOf(quint16 type)
{
    switch (type) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        return 8;
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        return 16;
    default:
        return 32;
    }
}
