/*
 * Checks the fields of EDS parameter entries and replaces loaded numeric parameters by kinds that
 * show names: bit strings and booleans become enumerations, and numbers with named values become a
 * combined type. Each conversion fills the new object from the old one and only then exchanges
 * them in the group under the same key, so the old object must not be used after a successful
 * exchange. Until then the new object belongs to a unique_ptr, which is released once the group
 * has it. Further functions give the size of a parameter in bits and compare a value with the
 * range of its type.
 */
#include "UserParamConvert.h"

#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "BaseHostMessages.h"
#include "UserParamHelpers.h"
#include "UserParamNumAndEnum.h"
#include "UserServices.h"

#include <bit>
#include <limits>
#include <QHash>
#include <memory>

namespace {

constexpr unsigned kNoDefaultFieldText = 11396;
constexpr unsigned kSyntaxErrorText = 11062;
constexpr unsigned kNoDataTypeText = 11397;
constexpr unsigned kMemoryErrorText = 11064;
constexpr unsigned kFalseText = 11399;
constexpr unsigned kTrueText = 11400;
constexpr unsigned kNoSizeText = 11294;
constexpr unsigned kBitOutsideRangeText = 11586;
// Applies to the name alone; the bit number and text are added after the cut, so an entry may be
// longer.
constexpr int kBitNameLength = 40;
// A bit an enumeration names outside the parameter's bit range.
constexpr unsigned kNamedBitOutsideText = 11588;

// The group's "PARAM*" children: the conversions replace children.
QStringList ParamKeys(CAppParamGroup* group)
{
    return ChildKeysMatching(group, QStringLiteral("PARAM*"));
}

CAppParam* ChildAt(CAppParamGroup* group, const QString& key)
{
    // The result of GetAt is not checked, so the null start value is what tells the callers that
    // the key is absent.
    CAppParam* found = nullptr;
    group->GetAt(key, found);
    return found;
}

// Removes the old parameter and enters the new one under its key; false
// after "Memory error." when the old one is not in the group.
bool TakePlaceOf(CAppParam* old, CAppParam* replacement, CAppParamGroup* group)
{
    // The key is copied first because it is needed after the old parameter has left the group.
    // When this returns false the replacement was not entered and still belongs to the caller.
    const QString key = old->GetKey();
    if (!group || !group->RemoveParam(key)) {
        CAppTools::MessageBoxW(ProtocolString(kMemoryErrorText), kBoxOk);
        return false;
    }
    group->SetAt(key, replacement);
    return true;
}

bool IsBitStringCode(quint32 type)
{
    return type == 0xD1 || type == 24 || type == 0xD2 || type == 1 || type == 0xD3 || type == 25;
}

} // namespace

// Fields 0 and 1 form the key, field 2 is the equals sign and field 7 the data type. Fields 6 and
// 7 are rewritten in place. A missing data type fills the message and sets typeMissing but still
// returns 1, so the caller has to look at both. typeMissing is never set to 0 here and must be
// initialized by the caller.
int CheckEdsParamFields(QStringList& fields, QString& message, int& typeMissing)
{
    // The entry's key, only for the messages.
    const auto entry = [&fields] { return EdsField(fields, 0) + EdsField(fields, 1); };
    // This check comes first because the code below reads fields by their index.
    if (fields.size() < 15) {
        message = KelFormat(ProtocolString(kNoDefaultFieldText), entry());
        return 0;
    }
    if (fields.at(6) == QStringLiteral(" "))
        fields[6] = QStringLiteral("0");
    if (fields.at(2).compare(QStringLiteral("="), Qt::CaseInsensitive) != 0) {
        message = ProtocolString(kSyntaxErrorText);
        return 0;
    }
    fields[7] = fields.at(7).trimmed();
    if (fields.at(7).isEmpty()) {
        message = KelFormat(ProtocolString(kNoDataTypeText), entry());
        typeMissing = 1;
    }
    return 1;
}

int ConvertBitStringParams(CAppParamGroup* group, const QString& edsName, QString& message)
{
    if (!group)
        return 1;
    // One refused parameter does not stop the others, and the function returns 1 all the same. The
    // message then holds the text written last. Parameters are looked up again by key because each
    // conversion exchanges children of the group.
    for (const QString& key : ParamKeys(group))
        if (CAppParam* param = ChildAt(group, key))
            ConvertBitStringParam(param, group, edsName, message);
    return 1;
}

// The lowest set bit of the minimum gives the first bit, and the last bit is derived from the
// maximum. It returns 0 with a message when the current value has a bit set outside that range;
// the two bit numbers are written even then.
int GetParamBitRange(quint32& firstBit, quint32& lastBit, CUserParamNumericEIP* param, QString& message)
{
    firstBit = LowestSetBitIndex(VariantToUInt32(param->GetMinValue()));
    GetBitRangeLastBit(VariantToUInt32(param->GetMaxValue()), param, lastBit, message);
    // For the bits 2 to 4 this is 0x1F without 0x03, so 0x1C, and a value of 0x20 is refused. The
    // shift needs 64 bits because a last bit of 31 shifts by 32, which is undefined for a 32-bit
    // number.
    const quint64 inRange = ((quint64(1) << (lastBit + 1)) - 1) & ~((quint64(1) << firstBit) - 1);
    const quint32 value = VariantToUInt32(param->GetVariant());
    if (value & ~static_cast<quint32>(inRange)) {
        message = KelFormat(ProtocolString(kBitOutsideRangeText), param->GetKey(), param->GetName());
        return 0;
    }
    return 1;
}

// Every matching bit sends its own message of level 1, so a descriptor of 0x0044 sends two.
// Nothing is returned, and the conversion goes on after the messages.
void CheckBitStringDescriptor(quint16 descriptor, CAppParam* param, const QString& edsName)
{
    struct Refusal
    {
        quint16 bit;
        unsigned text;
    };
    static constexpr Refusal kRefusals[] = {{0x0004, 11220}, {0x0040, 11226}, {0x0100, 11227}};
    for (const Refusal& refusal : kRefusals)
        if (descriptor & refusal.bit)
            OutputParamMessage(
                KelFormat(ProtocolString(refusal.text), edsName, param->GetKey(), param->GetName()), 1,
                param);
}

// Returns 1 both after a conversion and for a parameter that needs none, so the result does not
// tell whether the object was exchanged. It returns 0 when the value has bits outside the range or
// the exchange fails. The class must match exactly, which leaves derived classes as they are.
int ConvertBitStringParam(CAppParam* param, CAppParamGroup* group, const QString& edsName, QString& message)
{
    if (!IsExactClass(param, "CUserParamNumericEIP"))
        return 1;
    auto* numeric = static_cast<CUserParamNumericEIP*>(param);
    if (!IsBitStringCode(numeric->GetEdsType()))
        return 1;
    quint32 first = 0;
    quint32 last = 0;
    if (!GetParamBitRange(first, last, numeric, message))
        return 0;
    CheckBitStringDescriptor(numeric->GetDescriptor(), numeric, edsName);
    auto enumeration = std::make_unique<CUserParamEnumSingleEIP>();
    const QString name = numeric->GetName().left(kBitNameLength);
    // A parameter named Status with the bits 2 to 4 gets the entries "Status-bit 2", "Status-bit
    // 3" and "Status-bit 4". The entry value is the bit number and not its mask.
    for (quint32 bit = first; bit <= last; ++bit)
        enumeration->AddEntry(bit, name + QStringLiteral("-bit ") + QString::number(bit));
    if (!ReplaceParamByEnumSingle(numeric, enumeration.get(), group))
        return 0;
    // The group holds the enumeration now, so the pointer has to let go of it. On the failure path
    // above it stays with the unique_ptr and is deleted.
    enumeration.release();
    return 1;
}

// Adds one entry for each bit of the range, in rising order. For Status with the bits 2 to 4 and
// the pair 3, "Ready", these are "Status-bit 2", "Status-3-Ready" and "Status-bit 4". If two pairs
// name the same bit, the later one wins.
void AddNamedBitEntries(CUserParamNumericEIP* numeric, quint32 firstBit, quint32 lastBit,
                        const std::vector<std::pair<quint32, QString>>& pairs, const QString& edsName,
                        CUserParamEnumSingleEIP& merged,
                        const std::function<void(const QString&)>& reportOutside)
{
    const QString name = numeric->GetName().left(kBitNameLength);
    // One text per bit of the range; a bit number is checked against the
    // range before it names a text.
    QStringList texts;
    // A reversed range leaves the list empty. Every bit then fails the range check below, so
    // nothing is indexed.
    if (lastBit >= firstBit)
        texts.resize(static_cast<qsizetype>(lastBit - firstBit) + 1);
    for (const auto& [bit, text] : pairs) {
        if (bit < firstBit || bit > lastBit) {
            reportOutside(KelFormat(ProtocolString(kNamedBitOutsideText), edsName, numeric->GetKey(),
                                    numeric->GetName(), bit, text, firstBit, lastBit));
            continue;
        }
        // The stored text always contains the hyphens and the number, even for an empty name, so
        // an empty text in the second loop reliably marks a bit that no pair named.
        texts[bit - firstBit] = name + u'-' + QString::number(bit) + u'-' + text;
    }
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const quint32 bit = firstBit + static_cast<quint32>(index);
        const QString& text = texts.at(index);
        merged.AddEntry(bit, text.isEmpty() ? name + QStringLiteral("-bit ") + QString::number(bit) : text);
    }
}

int ConvertBoolParams(CAppParamGroup* group)
{
    if (!group)
        return 1;
    for (const QString& key : ParamKeys(group))
        if (CAppParam* param = ChildAt(group, key))
            ConvertBoolParam(param, group);
    return 1;
}

int ConvertBoolParam(CAppParam* param, CAppParamGroup* group)
{
    // Both classes are read through CUserParamNumericEIP, so the cast relies on
    // CUserParamNumAndEnum being derived from it. Names that such a parameter already carries are
    // not taken over; the two standard texts replace them.
    if (!IsExactClass(param, "CUserParamNumericEIP") && !IsExactClass(param, "CUserParamNumAndEnum"))
        return 1;
    auto* numeric = static_cast<CUserParamNumericEIP*>(param);
    if (numeric->GetEdsType() != 0xC1 && numeric->GetEdsType() != 4)
        return 1;
    auto enumeration = std::make_unique<CUserParamEnumSingleEIP>();
    enumeration->AddEntry(0, ProtocolString(kFalseText));
    enumeration->AddEntry(1, ProtocolString(kTrueText));
    if (!ReplaceParamByEnumSingle(numeric, enumeration.get(), group))
        return 0;
    enumeration.release();
    return 1;
}

// Overlays the bits with fixed values on the given value and leaves the others alone. With 0x05,
// bit 0 fixed to 0 and bit 1 fixed to 1, the result is 0x06. If no fixed values are found, the
// value stays unchanged.
void CollectBitParamValues(CAppParam* param, CAppParamGroup* group, quint32& value)
{
    QHash<quint32, quint32> fixed;
    if (!GetFixedBitValues(param, group, fixed))
        return;
    for (auto entry = fixed.cbegin(); entry != fixed.cend(); ++entry) {
        const quint32 bit = entry.key();
        const quint32 bitValue = entry.value();
        // Shifting a 32-bit number by 32 or more is undefined, so such bit numbers are skipped.
        if (bit >= 32)
            continue;
        if (bitValue != 0)
            value |= 1u << bit;
        else
            value &= ~(1u << bit);
    }
}

// Copies the description and values of the numeric parameter and then takes its place in the
// group. After a result of 1 the group holds the enumeration and the caller must give up its
// ownership; after 0 the caller still owns it.
int ReplaceParamByEnumSingle(CUserParamNumericEIP* numeric, CUserParamEnumSingleEIP* enumeration,
                             CAppParamGroup* group)
{
    enumeration->SetKey(numeric->GetKey());
    enumeration->SetName(numeric->GetName());
    enumeration->SetHelp(numeric->GetHelp());
    enumeration->ModifyFlags(0xFFFFFFFFu, numeric->GetFlags() | CAppParam::FLAG_NEVER_TRANSLATED);
    const bool bitString = IsBitStringDataType(numeric->GetEdsType());
    quint32 defaultValue = VariantToUInt32(numeric->GetDefaultValue());
    if (bitString) {
        CollectBitParamValues(numeric, group, defaultValue);
        enumeration->SetDefaultValue(defaultValue);
    } else {
        // The qualified name calls the base class function directly and bypasses the one of
        // CUserParamEnumSingleEIP, which the bit strings use.
        enumeration->CAppParamEnumSingle::SetDefaultValue(defaultValue);
    }
    // Only bit strings that can be written get limits; for a read-only one or a boolean they stay
    // as the enumeration was created.
    if (bitString && !(numeric->GetDescriptor() & CUserParamNumericEIP::DESC_READ_ONLY)) {
        enumeration->SetMinValue(VariantToUInt32(numeric->GetMinValue()));
        enumeration->SetMaxValue(VariantToUInt32(numeric->GetMaxValue()));
    }
    // The fixed bits are applied to the current value as they were to the default, so the two
    // agree on those bits whatever the entry stated.
    if (bitString) {
        quint32 current = VariantToUInt32(numeric->GetVariant());
        CollectBitParamValues(numeric, group, current);
        enumeration->SetCurrentValue(current);
    } else {
        enumeration->SetVariant(numeric->GetVariant());
    }
    enumeration->SetEdsAttributes(numeric->GetDataSize(), numeric->GetPathSize(), numeric->GetCIPPath(),
                                  numeric->GetDescriptor(), static_cast<quint32>(numeric->GetType()),
                                  numeric->GetEdsType());
    // The exchange comes last because everything above still reads from the numeric parameter.
    return TakePlaceOf(numeric, enumeration, group) ? 1 : 0;
}

// The returned pointer belongs to the group, so the caller must not delete it. Null means that the
// exchange failed and the new object has already been deleted.
CUserParamNumAndEnum* ConvertNumericToNumAndEnum(CUserParamNumericEIP* numeric, CAppParamGroup* enumGroup,
                                                 CAppParamGroup* group)
{
    auto named = std::make_unique<CUserParamNumAndEnum>();
    named->SetKey(numeric->GetKey());
    named->SetName(numeric->GetName());
    named->SetHelp(numeric->GetHelp());
    named->ModifyFlags(0xFFFFFFFFu, numeric->GetFlags());
    named->SetDefaultValue(numeric->GetDefaultValue());
    named->SetUnit(numeric->GetUnit());
    named->SetMinValue(numeric->GetMinValue());
    named->SetMaxValue(numeric->GetMaxValue());
    // The EDS type comes before the value type here, whereas the enumeration above takes them the
    // other way round. Both are plain numbers, so the compiler would not notice a swap.
    named->SetEdsAttributes(
        numeric->GetDataSize(), numeric->GetPathSize(), numeric->GetCIPPath(), numeric->GetDescriptor(),
        numeric->GetEdsType(), static_cast<quint16>(static_cast<quint32>(numeric->GetType())),
        numeric->GetScalingMultiplier(), numeric->GetScalingDivider(), numeric->GetScalingBase(),
        numeric->GetScalingOffset(), numeric->GetDecimalPrecision(), numeric->GetFloatDigits());
    // Reading starts at Value0 with Text0 and ends at the first index where either is missing, so
    // a gap hides all later pairs. Without a group of names the loop does not run, and the
    // parameter is still converted.
    for (int index = 0; enumGroup; ++index) {
        CAppVariant value;
        QString text;
        if (!GetGroupVariant(enumGroup, QStringLiteral("Value%1").arg(index), value) ||
            !enumGroup->GetValue(QStringLiteral("Text%1").arg(index), text))
            break;
        named->AddEntry(value, text);
    }
    named->SetVariant(numeric->GetVariant());
    named->ModifyFlags(0, CAppParam::FLAG_NEVER_TRANSLATED);
    CUserParamNumAndEnum* placed = named.get();
    if (!TakePlaceOf(numeric, placed, group))
        return nullptr;
    named.release();
    return placed;
}

// Data sizes are in bytes and are multiplied by 8. A numeric parameter without one falls back to
// the width of its value type, but an enumeration has no fallback and can give 0 bits with a
// result of 1. For texts the current length counts, so "abcd" gives 32 and the size changes with
// the value. Other classes give 0 and a message.
int GetParamSizeInBits(CAppParam* param, quint32& bits)
{
    bits = 0;
    if (IsExactClass(param, "CUserParamNumericEIP") || IsExactClass(param, "CUserParamNumAndEnum")) {
        auto* numeric = static_cast<CUserParamNumericEIP*>(param);
        bits = numeric->GetDataSize() ? numeric->GetDataSize() * 8u : numeric->GetType().GetBitSize();
    } else if (IsExactClass(param, "CUserParamEnumSingleEIP")) {
        bits = static_cast<CUserParamEnumSingleEIP*>(param)->GetDataSize() * 8u;
    } else if (IsExactClass(param, "CUserParamString") || IsExactClass(param, "CAppParamValue")) {
        bits = static_cast<quint32>(ParamVariant(param).ToString().size()) * 8u;
    } else if (IsExactClass(param, "CUserParamPath")) {
        bits = static_cast<CUserParamPath*>(param)->GetSize() * 8u;
    } else {
        OutputParamMessage(KelFormat(ProtocolString(kNoSizeText), param ? param->GetKey() : QString()), 0,
                           param);
        return 0;
    }
    return 1;
}

// For a type not listed, such as VT_R8, it returns 0 and leaves bits untouched, so the caller must
// check the result before using it.
int GetVarTypeBits(quint32 valueType, quint8& bits)
{
    switch (valueType) {
    case CAppVariant::VT_I1:
    case CAppVariant::VT_UI1:
        bits = 8;
        return 1;
    case CAppVariant::VT_I2:
    case CAppVariant::VT_UI2:
        bits = 16;
        return 1;
    case CAppVariant::VT_I4:
    case CAppVariant::VT_R4:
    case CAppVariant::VT_UI4:
    case CAppVariant::VT_INT:
    case CAppVariant::VT_UINT:
        bits = 32;
        return 1;
    default:
        return 0;
    }
}

namespace {

// The kind decides how the 32 bits of a value are read before the comparison. Doubles hold every
// 32-bit integer exactly, so one type serves all the limits.
struct TypeRange
{
    enum Kind { Signed, Unsigned, Real } kind;
    double minimum;
    double maximum;
};

TypeRange RangeOf(quint32 valueType)
{
    constexpr double floatMax = std::numeric_limits<float>::max();
    switch (valueType) {
    case CAppVariant::VT_I1:
        return {TypeRange::Signed, -128, 127};
    case CAppVariant::VT_I2:
        return {TypeRange::Signed, -32768, 32767};
    case CAppVariant::VT_I4:
        return {TypeRange::Signed, -2147483648.0, 2147483647.0};
    case CAppVariant::VT_UI1:
        return {TypeRange::Unsigned, 0, 255};
    case CAppVariant::VT_UI2:
        return {TypeRange::Unsigned, 0, 65535};
    case CAppVariant::VT_R4:
        return {TypeRange::Real, -floatMax, floatMax};
    // Value types not listed above are compared with the unsigned 32-bit range.
    default:
        return {TypeRange::Unsigned, 0, 4294967295.0};
    }
}

// A real's whole part as the processor's truncating conversion gives it:
// outside the 64-bit range, and for a NaN, its one "indefinite" value, the
// lowest. (A plain cast of such a real is undefined.)
qint64 TruncatedToInt64(double real)
{
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The upper bound is exclusive because 2^63 itself no longer fits. A NaN fails both
    // comparisons and so reaches the lowest value.
    if (real >= -limit && real < limit)
        return static_cast<qint64>(real);
    return std::numeric_limits<qint64>::min();
}

// The value in the comparison type of the value type, its bits kept.
double CompareValue(const CAppVariant& value, TypeRange::Kind kind)
{
    const bool real = value.GetType() == CAppVariant::VT_R4 || value.GetType() == CAppVariant::VT_R8;
    // Reals lose their fraction and keep the low 32 bits: 300.7 becomes 300, and -1.0 becomes
    // 0xFFFFFFFF. The same bits then read as -1 for a signed type and as 4294967295 for an
    // unsigned one.
    const auto bits = real ? static_cast<quint32>(TruncatedToInt64(value.RawReal())) : VariantToUInt32(value);
    switch (kind) {
    case TypeRange::Signed:
        return static_cast<qint32>(bits);
    case TypeRange::Real:
        return real ? static_cast<double>(static_cast<float>(value.RawReal()))
                    : static_cast<double>(std::bit_cast<float>(bits));
    default:
        return bits;
    }
}

} // namespace

// A limit that was not given passes without a look at the value. For VT_UI1 a value of 255 passes
// and 300 does not. A real -1 is refused here as well, since it compares as 4294967295.
int IsNotAboveTypeMax(const CAppVariant& value, int notGiven, quint32 valueType)
{
    if (notGiven)
        return 1;
    const TypeRange range = RangeOf(valueType);
    return CompareValue(value, range.kind) > range.maximum ? 0 : 1;
}

// Unsigned types cannot fail this test, because their compared value is never negative. For VT_I1
// a value of -129 is refused and -128 passes.
int IsNotBelowTypeMin(const CAppVariant& value, int notGiven, quint32 valueType)
{
    if (notGiven)
        return 1;
    const TypeRange range = RangeOf(valueType);
    return CompareValue(value, range.kind) < range.minimum ? 0 : 1;
}
