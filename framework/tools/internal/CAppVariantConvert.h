#pragma once
// The plain conversion between variant types, written out so that it is the
// same on every machine: decimal texts with a dot, no thousands separators,
// no locale; integers range-checked; reals rounded half to even.

#include "CAppVariant.h"

class CAppVariantConvert
{
public:
    // Converts source into target type; false when the value does not fit,
    // the text is not a number, or the types do not convert.
    static bool Change(CAppVariant& out, const CAppVariant& source, quint16 type);

    // Text of a value as the plain conversion gives it.
    static bool ToText(const CAppVariant& source, QString& text);

    // A 32-bit value typed signed or unsigned.
    static CAppVariant FromWord(quint32 value, bool isSigned);

    // The source's value as 32 bits for the tolerant integer conversion;
    // false for a source type that has no such value.
    static bool WordOf(const CAppVariant& source, quint32& value);

    // Scans a real number at the start of the text (spaces first) as a
    // "%f" scan does; false when none is there or it does not fit.
    static bool ScanFloat(const QString& text, float& value);

    static bool IsIntegerTarget(quint16 type);
    static bool IsSignedType(quint16 type);
    static unsigned BitsOf(quint16 type);
};
