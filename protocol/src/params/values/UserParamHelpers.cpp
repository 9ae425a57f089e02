/*
 * Shared helpers for reading EDS parameters: they answer questions about data types and bit
 * positions, turn text into bytes or fixed bit values, and read a parameter's value whatever its
 * class. Numeric reads go through VariantToInt64, which the 32-bit readers narrow and
 * VariantToFloat uses for what is neither real nor plainly unsigned. Nothing is kept between
 * calls. ReplaceChild is the one function here that changes a group and takes over the parameter
 * it is given.
 */
#include "UserParamHelpers.h"

#include "CAppParamArray.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "ParseEdsNumber.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "UserParamConvert.h"

#include <bit>

int IsBitStringDataType(quint32 edsType)
{
    switch (edsType) {
    case 1:
    case 24:
    case 25:
    case 26:
    case 0xD1:
    case 0xD2:
    case 0xD3:
    case 0xD4:
        return 1;
    default:
        return 0;
    }
}

quint32 LowestSetBitIndex(quint32 value)
{
    // Zero needs its own case because countr_zero gives 32 for it, outside the 0 to 31 range. 0x50
    // gives 4.
    return value ? static_cast<quint32>(std::countr_zero(value)) : 0;
}

quint32 HighestSetBitIndex(quint32 value)
{
    // For zero, countl_zero is 32 and the subtraction would give -1, a huge unsigned number. 0x50
    // has 25 leading zeros and gives 6.
    return value ? static_cast<quint32>(31 - std::countl_zero(value)) : 0;
}

int GetBitRangeLastBit(quint32 maximum, CAppParam* param, quint32& lastBit, QString& /*message*/)
{
    lastBit = HighestSetBitIndex(maximum);
    // A maximum of 0x0F ends here with bit 3. Maximums 0 and 1 both give 0, so they fall through
    // to the type's width.
    if (lastBit != 0)
        return 1;
    quint8 bits = 0;
    // The call fills bits before the second operand reads it, and testing bits for zero keeps bits
    // - 1 from wrapping. A width of 16 gives 15.
    lastBit = GetVarTypeBits(GetParamVarType(param), bits) && bits ? bits - 1u : 0u;
    return 1;
}

int GetFixedBitValues(CAppParam* param, CAppParamGroup* group, QHash<quint32, quint32>& bits)
{
    bits.clear();
    if (!param || !group || param->GetKey().contains(QStringLiteral("ProxiedParam")))
        return 0;
    // The key "Param12" is cut down to "12", which leads to the enumeration stored as "Fixed12".
    QString number = param->GetKey().trimmed();
    number.remove(QStringLiteral("Param"));
    CAppParam* found = nullptr;
    if (!group->GetAt(QStringLiteral("Fixed") + number, found))
        return 0;
    auto* fixed = CAppDynamic::GetPtrClass(CAppParamEnumSingle::GetThisClass(), found);
    if (!fixed)
        return 0;
    auto* list = static_cast<CAppParamEnumSingle*>(fixed);
    for (unsigned index = 0; index < list->GetCount(); ++index) {
        quint32 bit = 0;
        QString text;
        list->GetEntry(index, bit, text);
        int error = 0;
        // In this list the entry's number is the bit position and its text is the value for that
        // bit, so the text has to be parsed.
        const qint32 value = ParseEdsNumber(text, error, 0);
        if (error) {
            // One unreadable text discards the bits gathered so far, so a caller gets a complete
            // map or an empty one.
            bits.clear();
            return 0;
        }
        bits[bit] = static_cast<quint32>(value);
    }
    return 1;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%02X" on two characters: both digits, or one leading digit.
char PairValue(char high, char low)
{
    // The first character decides: if it is no digit the pair is 0, while a bad second one leaves
    // the first digit's value. "1A" gives 0x1A and "1" alone gives 1.
    const int first = HexDigit(high);
    if (first < 0)
        return 0;
    const int second = HexDigit(low);
    return static_cast<char>(second < 0 ? first : first * 16 + second);
}

} // namespace

bool IsAsciiText(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

int ParseHexBytes(const QByteArray& text, QByteArray& bytes)
{
    int pairs = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        if (text.at(index) == ' ') {
            ++index;
            continue;
        }
        // The zero character stands in for a missing second digit at the end of the text;
        // PairValue then takes the first digit alone.
        const char low = index + 1 < text.size() ? text.at(index + 1) : '\0';
        bytes.append(PairValue(text.at(index), low == ' ' ? '\0' : low));
        // A blank after a single digit is not consumed here but skipped on the next round. "1A 2
        // FF" therefore gives 0x1A, 0x02 and 0xFF, three pairs.
        index += low == ' ' ? 1 : 2;
        ++pairs;
    }
    return pairs;
}

quint16 GetParamVarType(CAppParam* param)
{
    if (auto* numeric = CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param))
        return static_cast<quint16>(
            static_cast<quint32>(static_cast<CUserParamNumericEIP*>(numeric)->GetType()));
    if (auto* enumeration = CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param))
        return static_cast<quint16>(static_cast<CUserParamEnumSingleEIP*>(enumeration)->GetKelType());
    if (CAppDynamic::GetPtrClass(CUserParamPath::GetThisClass(), param))
        return CAppVariant::VT_UI1;
    if (CAppDynamic::GetPtrClass(CUserParamString::GetThisClass(), param))
        return CAppVariant::VT_BSTR;
    return CAppVariant::VT_UI4;
}

CAppVariant ParamVariant(CAppParam* param)
{
    if (auto* value = CAppDynamic::GetPtrClass(CAppParamValue::GetThisClass(), param))
        return static_cast<CAppParamValue*>(value)->GetVariant();
    if (auto* enumeration = CAppDynamic::GetPtrClass(CAppParamEnumSingle::GetThisClass(), param))
        return static_cast<CAppParamEnumSingle*>(enumeration)->GetVariant();
    return CAppVariant();
}

int GetGroupVariant(CAppParamGroup* group, const QString& key, CAppVariant& value)
{
    if (!group)
        return 0;
    CAppParam* child = nullptr;
    if (!group->GetAt(key, child))
        return 0;
    value = ParamVariant(child);
    return 1;
}

namespace {

bool IsIntegerType(quint16 type)
{
    switch (type) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_I2:
    case CAppVariant::VT_I4:
    case CAppVariant::VT_I8:
    case CAppVariant::VT_INT:
    case CAppVariant::VT_UI1:
    case CAppVariant::VT_UI2:
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_UI8:
    case CAppVariant::VT_UINT:
    case CAppVariant::VT_BOOL:
    case CAppVariant::VT_ERROR:
        return true;
    default:
        return false;
    }
}

qint64 VariantToInt64(const CAppVariant& value)
{
    if (IsIntegerType(value.GetType()))
        return value.RawSigned();
    if (value.GetType() == CAppVariant::VT_R4 || value.GetType() == CAppVariant::VT_R8) {
        const double real = value.RawReal();
        // Written as a negated range test so that NaN fails it as well and gives 0. The bound lies
        // just below 2^63, since casting a real that does not fit qint64 is undefined.
        if (!(real > -9.2e18 && real < 9.2e18))
            return 0;
        return static_cast<qint64>(real);
    }
    if (value.GetType() == CAppVariant::VT_BSTR) {
        try {
            CAppVariant converted;
            // A text that does not convert throws, and the handler below turns that into 0, so
            // callers cannot tell it from a real zero.
            converted.ChangeTypeThrow(CAppVariant::VT_I8, &value, 0);
            return converted.RawSigned();
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

} // namespace

quint32 VariantToUInt32(const CAppVariant& value)
{
    // Going through quint64 keeps the low 32 bits: -1 becomes 0xFFFFFFFF, which VariantToInt32
    // turns back into -1.
    return static_cast<quint32>(static_cast<quint64>(VariantToInt64(value)));
}

qint32 VariantToInt32(const CAppVariant& value)
{
    return static_cast<qint32>(VariantToUInt32(value));
}

float VariantToFloat(const CAppVariant& value)
{
    if (value.GetType() == CAppVariant::VT_R4 || value.GetType() == CAppVariant::VT_R8)
        return static_cast<float>(value.RawReal());
    const quint16 type = value.GetType();
    // Unsigned types are read separately because a VT_UI8 value of 2^63 or more does not fit the
    // signed path below.
    if (type == CAppVariant::VT_UI1 || type == CAppVariant::VT_UI2 || type == CAppVariant::VT_UI4 ||
        type == CAppVariant::VT_UI8 || type == CAppVariant::VT_UINT)
        return static_cast<float>(value.RawUnsigned());
    return static_cast<float>(VariantToInt64(value));
}

bool IsExactClass(CAppParam* param, const char* className)
{
    // Comparing the class name, not the kind, means an object of a derived class does not match
    // its base's name.
    return param && qstrcmp(param->GetRuntimeClass()->m_lpszClassName, className) == 0;
}

QStringList ChildKeysMatching(CAppParamGroup* group, const QString& pattern)
{
    // The keys are copied before anything is changed, so the caller may replace children without
    // disturbing a walk. The group must not be null.
    QStringList keys;
    CAppKeyPosition position = group->GetStartPosition();
    while (position)
        if (CAppParam* child = group->GetNextPtr(pattern, position))
            keys.append(child->GetKey());
    return keys;
}

CAppVariant ValueOfParamType(CAppParamNumeric* param, CAppVariant value)
{
    if (!param)
        return value;
    CAppVariant typed;
    try {
        // Converts into a separate variant, so the untouched input can still be returned when the
        // conversion throws.
        typed.ChangeTypeThrow(static_cast<quint16>(static_cast<quint32>(param->GetType())), &value, 0);
    } catch (...) {
        return value;
    }
    return typed;
}

CAppParam* ReplaceChild(CAppParamGroup* group, const QString& key, CAppParam* param)
{
    // Owns the parameter from the call on: it ends up in the group or is deleted, also when the
    // group is null. After a null answer the caller must not use its pointer again.
    CAppParam* former = nullptr;
    if (group && group->GetAt(key, former) && former)
        group->RemoveParam(key);
    CAppParam* stored = group ? group->SetAt(key, param) : nullptr;
    // Being stored is not enough: the parameter must also name this group as its parent before it
    // counts as accepted.
    if (stored && param->GetParent() == group)
        return param;
    delete param;
    return nullptr;
}
