/*
 * Measures a parameter's data and compares variant values that may differ in type. The size is
 * read by testing the parameter's class in turn. For a comparison both values are copied, a text
 * on one side is converted to the other side's type, and the first value's type then decides
 * whether the pair is read as signed, real or unsigned.
 */
#include "UserVariantTools.h"

#include "UserParamEnumSingleEIP.h"
#include "UserParamHelpers.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"

#include "CAppDynamic.h"

namespace {

enum class CompareDomain { Signed, Real, Unsigned, None };

CompareDomain domainOf(quint16 type)
{
    switch (type) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
        return CompareDomain::Signed;
    case CAppVariant::VT_R4:
    case CAppVariant::VT_R8:
        return CompareDomain::Real;
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_UI2:
    case CAppVariant::VT_UI4:
        return CompareDomain::Unsigned;
    // Texts end here too, so of two texts neither counts as greater.
    default:
        return CompareDomain::None;
    }
}

// The value as the domain reads it, whatever type holds it.
double realValue(const CAppVariant& value)
{
    // Each number is read by the accessor for its own type and only then widened, so an integer
    // limit can stand against a real value.
    switch (domainOf(value.GetType())) {
    case CompareDomain::Signed:
        return double(value.RawSigned());
    case CompareDomain::Unsigned:
        return double(value.RawUnsigned());
    default:
        return value.RawReal();
    }
}

qint64 signedValue(const CAppVariant& value)
{
    // A real loses its fraction here: a signed 6 against 6.5 is compared as 6 against 6 and is not
    // greater.
    return domainOf(value.GetType()) == CompareDomain::Real ? qint64(value.RawReal()) : value.RawSigned();
}

quint64 unsignedValue(const CAppVariant& value)
{
    // The step through qint64 gives a negative real a defined result: -1.0 becomes the largest
    // 64-bit number, while a direct cast to unsigned would be undefined.
    return domainOf(value.GetType()) == CompareDomain::Real ? quint64(qint64(value.RawReal()))
                                                            : value.RawUnsigned();
}

// The text side of two values of different types in the other's type;
// false when it does not convert.
bool alignTextSide(CAppVariant& first, CAppVariant& second)
{
    if (first.GetType() == second.GetType())
        return true;
    // A failed conversion throws; it ends here as false, so the caller can answer 0. When neither
    // side is a text both keep their types, and the value readers above bridge the difference.
    try {
        if (first.GetType() == CAppVariant::VT_BSTR)
            first.ChangeTypeThrow(second.GetType());
        else if (second.GetType() == CAppVariant::VT_BSTR)
            second.ChangeTypeThrow(first.GetType());
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

quint32 GetParamDataSize(CAppParam* param)
{
    if (auto* numeric = CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param))
        return static_cast<CUserParamNumericEIP*>(numeric)->GetDataSize();
    if (auto* enumeration = CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param))
        return static_cast<CUserParamEnumSingleEIP*>(enumeration)->GetDataSize();
    if (auto* path = CAppDynamic::GetPtrClass(CUserParamPath::GetThisClass(), param))
        return static_cast<CUserParamPath*>(path)->GetSize();
    if (auto* text = CAppDynamic::GetPtrClass(CUserParamString::GetThisClass(), param))
        return quint32(static_cast<CUserParamString*>(text)->GetVariant().RawText().size());
    return 0;
}

quint16 GetCompareVarType(quint16 type)
{
    switch (type) {
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
    case CAppVariant::VT_I1:
        return CAppVariant::VT_I4;
    case CAppVariant::VT_R4:
        return CAppVariant::VT_R4;
    default:
        return CAppVariant::VT_UI4;
    }
}

int CompareVariantGreater(const CAppVariant& variant, const CAppVariant& other)
{
    // Copies, because aligning the types changes a value in place. A text "12" against a VT_UI2 of
    // 10 becomes a VT_UI2 of 12, is compared as unsigned and gives 1.
    CAppVariant first = variant;
    CAppVariant second = other;
    if (!alignTextSide(first, second))
        return 0;
    switch (domainOf(first.GetType())) {
    case CompareDomain::Signed:
        return signedValue(first) > signedValue(second) ? 1 : 0;
    case CompareDomain::Real:
        return realValue(first) > realValue(second) ? 1 : 0;
    case CompareDomain::Unsigned:
        return unsignedValue(first) > unsignedValue(second) ? 1 : 0;
    default:
        return 0;
    }
}

int FindVariantValue(CAppParamGroup* group, const QString& keyPath, CAppVariant& value)
{
    return GetGroupVariant(group, keyPath, value);
}
