/*
 * Checks a value against optional limits, with the value's own type deciding how the two are
 * compared. Typed text is first converted to the wanted type, then each limit that is present is
 * converted to the same type and compared.
 */
#include "CAppVariantLimits.h"

namespace kel::widgets {

namespace {

// -1, 0 or 1 for two values of one type.
int compareOfType(const CAppVariant& left, const CAppVariant& right)
{
    // Only the left type is looked at, so both sides must already share it. Types not listed are
    // compared as unsigned numbers.
    switch (left.GetType()) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
    case CAppVariant::VT_I8:
    case CAppVariant::VT_INT:
        return left.RawSigned() < right.RawSigned() ? -1 : (left.RawSigned() > right.RawSigned() ? 1 : 0);
    case CAppVariant::VT_R4:
    case CAppVariant::VT_R8:
        return left.RawReal() < right.RawReal() ? -1 : (left.RawReal() > right.RawReal() ? 1 : 0);
    default:
        return left.RawUnsigned() < right.RawUnsigned() ? -1
                                                        : (left.RawUnsigned() > right.RawUnsigned() ? 1 : 0);
    }
}

CAppVariant limitOfType(const CAppVariant& limit, quint16 type)
{
    CAppVariant converted;
    converted.ChangeTypeThrow(type, &limit);
    return converted;
}

} // namespace

bool IsOutsideLimits(const CAppVariant& value, const CAppVariant& minimum, const CAppVariant& maximum)
{
    const quint16 type = value.GetType();
    // An empty limit is skipped before conversion, and a value below the minimum returns before
    // the maximum is converted.
    if (!minimum.IsEmpty() && compareOfType(value, limitOfType(minimum, type)) < 0)
        return true;
    return !maximum.IsEmpty() && compareOfType(value, limitOfType(maximum, type)) > 0;
}

bool ConvertWithinLimits(quint16 type, const QString& text, const CAppVariant& minimum,
                         const CAppVariant& maximum, CAppVariant& value)
{
    try {
        CAppVariant typed;
        typed.AssignString(text);
        // The caller's value is set before the check: "12" with a maximum of 10 gives false, yet
        // value holds 12. A limit that does not convert also ends in false here.
        value.ChangeTypeThrow(type, &typed);
        return !IsOutsideLimits(value, minimum, maximum);
    } catch (...) {
        // Text that is no value of the type is as much outside.
        return false;
    }
}

QString LimitText(const CAppVariant& limit)
{
    try {
        return limit.ToString();
    } catch (...) {
        return QString();
    }
}

} // namespace kel::widgets
