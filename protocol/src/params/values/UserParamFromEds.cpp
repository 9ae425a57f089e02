/*
 * Builds a parameter object from the field list of one EDS Param entry, and lays parameter values
 * out as bits. CreateParamFromEds drives the building: the fields are checked, the data type is
 * read, CreateParamByDataType makes the object and enters it in the group, and then name, help and
 * flags are set. Trouble that still leaves a usable parameter sets the warning and a message,
 * while an answer of 0 ends the work. The bit functions append one byte of 0 or 1 per bit, lowest
 * bit first, and PackBitsToUInt64 folds such a row into a number.
 */
#include "UserParamFromEds.h"

#include "CAppDynamic.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"
#include "ParseEdsNumber.h"
#include "TextCodec.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"
#include "BaseHostMessages.h"
#include "UserParamConvert.h"
#include "UserParamHelpers.h"
#include "UserServices.h"
#include "UserNumberText.h"

#include <bit>
#include <memory>
#include <optional>

namespace {

constexpr unsigned kMissingFieldText = 11088;
constexpr unsigned kVariableFormatText = 11076;
constexpr unsigned kTypeNotNumericText = 11398;
constexpr unsigned kUnsupportedFormatText = 11423;
constexpr unsigned kCheckErrorText = 11299;
constexpr unsigned kLinkPathSizeText = 11078;
constexpr unsigned kNonAsciiText = 11005;
// Stands in when the type field is missing or does not read; InfoOf turns it into an unsigned
// 32-bit number.
constexpr quint32 kDefaultDataType = 0xC8;

// Numeric and Real both become a CUserParamNumericEIP, String a CUserParamString, and Path and
// Bytes a CUserParamPath that is loaded by two different methods.
enum class Kind { Numeric, Real, String, Path, Bytes };

struct TypeInfo
{
    quint16 valueType;
    Kind kind;
};

// Answers for every code: one that is not listed falls to Bytes, which CreateParamByDataType
// builds with a warning about the format.
TypeInfo InfoOf(quint32 dataType)
{
    switch (dataType) {
    case 0x05:
    case 0xC2:
        return {CAppVariant::VT_I1, Kind::Numeric};
    case 0x04:
    case 0xC1:
    case 0x08:
    case 0xC6:
    case 0x18:
    case 0xD1:
        return {CAppVariant::VT_UI1, Kind::Numeric};
    case 0x03:
    case 0xC3:
        return {CAppVariant::VT_I2, Kind::Numeric};
    case 0x02:
    case 0xC7:
    case 0x01:
    case 0xD2:
        return {CAppVariant::VT_UI2, Kind::Numeric};
    case 0x06:
    case 0xC4:
        return {CAppVariant::VT_I4, Kind::Numeric};
    case 0x09:
    case 0xC8:
    case 0x19:
    case 0xD3:
        return {CAppVariant::VT_UI4, Kind::Numeric};
    case 0x0B:
    case 0xCA:
        return {CAppVariant::VT_R4, Kind::Real};
    case 0x14:
    case 0xD0:
        return {CAppVariant::VT_BSTR, Kind::String};
    case 0xDC:
        return {CAppVariant::VT_BSTR, Kind::Path};
    default:
        return {CAppVariant::VT_BSTR, Kind::Bytes};
    }
}

// Null while there is no link; the callers hand the result on to SetBase and Check as it is.
CAppResources* LibraryResources()
{
    CBaseLnkConfig* link = GetEquipListLink();
    return link ? link->GetResources() : nullptr;
}

// Fields 0 and 1 are joined without a separator, so "Param" and "7" give "Param7". The same text
// is the key in the group and the name used in messages.
QString EntryKey(const QStringList& fields)
{
    return EdsField(fields, 0) + EdsField(fields, 1);
}

// A field of one blank (the analyser's empty quoted text) or none counts as
// absent.
bool IsPresent(const QStringList& fields, int index)
{
    // The index is tested first because at() needs a valid one. An empty string, unlike a single
    // blank, counts as present.
    return index < fields.size() && fields.at(index) != QStringLiteral(" ");
}

// A field's text; empty for an absent one.
QString PresentText(const QStringList& fields, int index)
{
    return IsPresent(fields, index) ? fields.at(index) : QString();
}

// Enters the parameter under the key; null (the parameter deleted) when the
// group refuses it.
template <typename Param>
Param* AddToGroup(CAppParamGroup* group, const QString& key, std::unique_ptr<Param> param)
{
    // Ownership passes to the group only once it is the parent. On the refusing path the
    // unique_ptr still holds the object and destroys it on return.
    if (!group || !group->SetAt(key, param.get()) || param->GetParent() != group)
        return nullptr;
    return param.release();
}

// The reading of one limit or the default: the value, or none.
struct LimitTexts
{
    // The position of the text in the entry's field list, followed by the message numbers for a
    // value above or below the type's limits.
    int index;
    unsigned aboveText;
    unsigned belowText;
};

// A number of an integer entry, checked against the value type's limits;
// none (with the message) when it does not read or does not fit.
std::optional<CAppVariant> ReadIntegerLimit(const QStringList& fields, const LimitTexts& texts,
                                            quint16 valueType, const QString& key, int& warning,
                                            QString& message)
{
    int error = 0;
    const auto bits = static_cast<quint32>(ParseEdsNumber(fields.at(texts.index), error, 0));
    if (error)
        return std::nullopt;
    const CAppVariant parsed(bits);
    // The upper limit is tested first and 0 means the value fits, so one value never leads to more
    // than one message.
    const unsigned refusal = !IsNotAboveTypeMax(parsed, 0, valueType)   ? texts.aboveText
                             : !IsNotBelowTypeMin(parsed, 0, valueType) ? texts.belowText
                                                                        : 0u;
    if (refusal) {
        message = KelFormat(ProtocolString(refusal), key);
        warning = 1;
        return std::nullopt;
    }
    // The number was read as 32 raw bits. For a signed type they are taken as signed again:
    // 0xFFFFFFFB becomes -5, which a 16-bit signed type can hold, whereas 4294967291 could not be
    // converted.
    const bool isSigned = CAppTools::Type(static_cast<quint32>(valueType)).IsSigned();
    const CAppVariant held = isSigned ? CAppVariant(static_cast<qint32>(bits)) : parsed;
    CAppVariant typed;
    try {
        typed.ChangeTypeThrow(valueType, &held, 1);
    } catch (...) {
        // A failed conversion does not lose the limit; the 32-bit value is used in its place.
        return held;
    }
    return typed;
}

// The limits are tested on the double, before it is narrowed. A text of 1e39 lies above the
// largest float (about 3.4e38) and is refused here, where a cast made first would already have
// left the float range.
std::optional<CAppVariant> ReadRealLimit(const QStringList& fields, const LimitTexts& texts,
                                         const QString& key, int& warning, QString& message)
{
    int used = 0;
    const double value = usernumber::TextToDouble(fields.at(texts.index), &used);
    if (used == 0)
        return std::nullopt;
    const CAppVariant parsed(value);
    const unsigned refusal = !IsNotAboveTypeMax(parsed, 0, CAppVariant::VT_R4)   ? texts.aboveText
                             : !IsNotBelowTypeMin(parsed, 0, CAppVariant::VT_R4) ? texts.belowText
                                                                                 : 0u;
    if (refusal) {
        message = KelFormat(ProtocolString(refusal), key);
        warning = 1;
        return std::nullopt;
    }
    return CAppVariant(static_cast<float>(value));
}

constexpr LimitTexts kDefaultTexts{14, 11565, 11566};
constexpr LimitTexts kMinimumTexts{12, 11567, 11568};
constexpr LimitTexts kMaximumTexts{13, 11569, 11570};

// A missing value leaves what the parameter already has. The default also becomes the current
// value, so a new parameter starts out at its default.
void ApplyLimits(CUserParamNumericEIP* param, const std::optional<CAppVariant>& defaultValue,
                 const std::optional<CAppVariant>& minimum, const std::optional<CAppVariant>& maximum)
{
    if (defaultValue) {
        param->SetDefaultValue(*defaultValue);
        param->SetVariant(*defaultValue);
    }
    if (minimum)
        param->SetMinValue(*minimum);
    if (maximum)
        param->SetMaxValue(*maximum);
}

// An absent unit is set as an empty text. A failed load replaces any earlier message, so the
// caller sees the last problem only.
void LoadScalingInto(CUserParamNumericEIP* param, const QStringList& fields, quint32 dataType, int& warning,
                     QString& message)
{
    param->SetUnit(PresentText(fields, 10));
    int errorId = 0;
    if (!param->LoadFromEds(fields, dataType, errorId)) {
        message = ProtocolString(static_cast<unsigned>(errorId));
        warning = 1;
    }
}

// The parameter enters the group before its limits are read, so a bad limit costs only that limit
// and a warning, not the parameter. The three values are collected first and applied after the
// scaling has been loaded.
CAppParam* CreateInteger(QStringList& fields, CAppParamGroup* group, quint16 valueType, quint32 dataType,
                         int base, int& warning, QString& message)
{
    const QString key = EntryKey(fields);
    auto* param = AddToGroup(group, key, std::make_unique<CUserParamNumericEIP>());
    if (!param)
        return nullptr;
    param->SetAlias(QStringLiteral("ALIAS__NUMERIC"));
    param->SetType(valueType);
    param->SetBase(static_cast<CAppTools::EN_BASE>(base), LibraryResources());
    std::optional<CAppVariant> defaultValue;
    if (IsPresent(fields, kDefaultTexts.index)) {
        defaultValue = ReadIntegerLimit(fields, kDefaultTexts, valueType, key, warning, message);
    } else {
        message = KelFormat(ProtocolString(kMissingFieldText), 12);
        warning = 1;
    }
    LoadScalingInto(param, fields, dataType, warning, message);
    std::optional<CAppVariant> minimum;
    if (IsPresent(fields, kMinimumTexts.index))
        minimum = ReadIntegerLimit(fields, kMinimumTexts, valueType, key, warning, message);
    std::optional<CAppVariant> maximum;
    if (IsPresent(fields, kMaximumTexts.index))
        maximum = ReadIntegerLimit(fields, kMaximumTexts, valueType, key, warning, message);
    // These two types are held in an unsigned byte, which would allow 255. Without a usable
    // maximum the limit becomes 1; this also covers a stated maximum such as 300 that was refused
    // as too large for the byte.
    if (!maximum && (dataType == 0x04 || dataType == 0xC1))
        maximum = CAppVariant(quint8(1));
    ApplyLimits(param, defaultValue, minimum, maximum);
    return param;
}

// Differs from CreateInteger in two ways: an absent default passes without a warning, and the
// limits are applied before the scaling is loaded.
CAppParam* CreateReal(QStringList& fields, CAppParamGroup* group, int base, quint32 dataType, int& warning,
                      QString& message)
{
    const QString key = EntryKey(fields);
    auto* param = AddToGroup(group, key, std::make_unique<CUserParamNumericEIP>());
    if (!param)
        return nullptr;
    std::optional<CAppVariant> minimum;
    if (IsPresent(fields, kMinimumTexts.index))
        minimum = ReadRealLimit(fields, kMinimumTexts, key, warning, message);
    std::optional<CAppVariant> maximum;
    if (IsPresent(fields, kMaximumTexts.index))
        maximum = ReadRealLimit(fields, kMaximumTexts, key, warning, message);
    param->SetType(CAppVariant::VT_R4);
    param->SetBase(static_cast<CAppTools::EN_BASE>(base), LibraryResources());
    std::optional<CAppVariant> defaultValue;
    if (IsPresent(fields, kDefaultTexts.index))
        defaultValue = ReadRealLimit(fields, kDefaultTexts, key, warning, message);
    ApplyLimits(param, defaultValue, minimum, maximum);
    LoadScalingInto(param, fields, dataType, warning, message);
    return param;
}

// Shared by the string and path classes. The load callback receives the base pointer and must cast
// it to the class its caller passed in as made. A failed load sets the warning but keeps the
// parameter in the group; the message comes from the callback.
template <typename Load>
CAppParam* CreateArrayKind(const QStringList& fields, CAppParamGroup* group, std::unique_ptr<CAppParam> made,
                           const QString& alias, Load load, int& warning)
{
    CAppParam* param = AddToGroup(group, EntryKey(fields), std::move(made));
    if (!param)
        return nullptr;
    param->SetAlias(alias);
    if (!load(param))
        warning = 1;
    return param;
}

} // namespace

void GetEdsDataTypeInfo(const QStringList& fields, quint16& valueType, quint32& dataType, int& base,
                        CAppParamGroup* group, int typeMissing)
{
    base = CAppTools::BASE_DECIMAL;
    dataType = kDefaultDataType;
    if (!typeMissing) {
        // A type text that does not read as a number is reported at once through
        // OutputParamMessage and the default type stays in force, so the entry is still built.
        int error = 0;
        const qint32 code = ParseEdsNumber(EdsField(fields, 7), error, 0);
        if (error)
            OutputParamMessage(
                KelFormat(ProtocolString(kTypeNotNumericText), EntryKey(fields), EdsField(fields, 9)), 1,
                group);
        else
            dataType = static_cast<quint32>(code);
    }
    valueType = InfoOf(dataType).valueType;
}

// The value type is used for Numeric only and has to be the one InfoOf gives for the same data
// type, as GetEdsDataTypeInfo delivers it.
CAppParam* CreateParamByDataType(QStringList& fields, CAppParamGroup* group, quint16 valueType,
                                 quint32 dataType, int base, int& warning, QString& message)
{
    switch (InfoOf(dataType).kind) {
    case Kind::Numeric:
        return CreateInteger(fields, group, valueType, dataType, base, warning, message);
    case Kind::Real:
        return CreateReal(fields, group, base, dataType, warning, message);
    case Kind::String:
        return CreateArrayKind(
            fields, group, std::make_unique<CUserParamString>(), QStringLiteral("ALIAS_PARAMSTRING"),
            [&](CAppParam* p) { return static_cast<CUserParamString*>(p)->LoadFromEds(fields, message); },
            warning);
    case Kind::Path:
        return CreateArrayKind(
            fields, group, std::make_unique<CUserParamPath>(), QStringLiteral("ARRAYPARAMPATH"),
            [&](CAppParam* p) { return static_cast<CUserParamPath*>(p)->LoadFromEds(fields, message); },
            warning);
    case Kind::Bytes:
        break;
    }
    CAppParam* param = CreateArrayKind(
        fields, group, std::make_unique<CUserParamPath>(), QStringLiteral("ARRAYPARAMPATH"),
        [&](CAppParam* p) { return static_cast<CUserParamPath*>(p)->LoadFixedTypeFromEds(fields, message); },
        warning);
    // Runs after the load, so the unsupported-format message replaces whatever the loader
    // reported, and the warning is set even when the load succeeded.
    if (param) {
        warning = 1;
        message = KelFormat(ProtocolString(kUnsupportedFormatText), EntryKey(fields));
    }
    return param;
}

namespace {

// EDS help holds a line break as the two characters backslash and n; they become one real newline.
QString HelpText(const QString& text)
{
    QString help = text;
    help.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return help;
}

void SetDescriptorFlags(CAppParam* param, quint16 descriptor)
{
    const bool readOnly = descriptor & CUserParamNumericEIP::DESC_READ_ONLY;
    const bool hidden = descriptor & CUserParamNumericEIP::DESC_NOT_DISPLAYED;
    const quint32 readOnlyBit = CAppParam::FLAG_READ_ONLY;
    const quint32 hiddenBit = CAppParam::FLAG_HIDDEN;
    // The first argument names the flags to clear and the second those to set. Each flag goes into
    // one of the two, so a descriptor bit that is off also removes a flag the parameter already
    // had.
    param->ModifyFlags(readOnly ? 0u : readOnlyBit, readOnly ? readOnlyBit : 0u);
    param->ModifyFlags(hidden ? 0u : hiddenBit, hidden ? hiddenBit : 0u);
    param->ModifyFlags(0, CAppParam::FLAG_NEVER_TRANSLATED);
}

} // namespace

// The descriptor is written only when the answer is 1. After an answer of 0 param is null, except
// when Check threw: then it still points to the parameter, which is in the group.
int CreateParamFromEds(QStringList& fields, CAppParamGroup* group, QString& message, CAppParam*& param,
                       quint16& descriptor, int& warning)
{
    message.clear();
    warning = 0;
    param = nullptr;
    int typeMissing = 0;
    // Must come before any field is read, because it corrects the list in place: the trimmed data
    // type and the "0" for an empty descriptor are what the parsing below relies on.
    if (!CheckEdsParamFields(fields, message, typeMissing))
        return 0;
    if (typeMissing)
        warning = 1;
    quint16 valueType = 0;
    quint32 dataType = 0;
    int base = 0;
    GetEdsDataTypeInfo(fields, valueType, dataType, base, group, typeMissing);
    param = CreateParamByDataType(fields, group, valueType, dataType, base, warning, message);
    if (!param) {
        message = KelFormat(ProtocolString(kVariableFormatText), EdsField(fields, 9));
        return 0;
    }
    param->SetName(PresentText(fields, 9));
    param->SetHelp(HelpText(PresentText(fields, 11)));
    // Check is not run for bit strings; the two flags record that on the parameter.
    if (IsBitStringDataType(dataType)) {
        param->ModifyFlags(0, CAppParam::FLAG_NOT_CHECKED | CAppParam::FLAG_CLASS_CHECK_SKIPPED);
    } else {
        try {
            param->Check(LibraryResources());
        } catch (...) {
            message = KelFormat(ProtocolString(kCheckErrorText), EdsField(fields, 9));
            return 0;
        }
    }
    int error = 0;
    descriptor = static_cast<quint16>(ParseEdsNumber(EdsField(fields, 6), error, 0));
    SetDescriptorFlags(param, descriptor);
    // A wrong path size is only reported; it changes neither the answer nor the warning.
    CheckLinkPathSize(EdsField(fields, 5), EdsField(fields, 4), EdsField(fields, 9), group);
    return 1;
}

// A word is counted at its first character, so runs of blanks and tabs add nothing: "20 04  24 01"
// gives 4 and an empty text gives 0.
int CountWords(const QString& text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool separator = c == u' ' || c == u'\t';
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
    }
    return words;
}

namespace {

// The words of the path as the code page holds it; ASCII text is held as it
// is in every code page.
int CountPathWords(const QString& path)
{
    if (IsAsciiText(path))
        return CountWords(path);
    // Each encoded byte becomes one character again through Latin-1, so CountWords looks for
    // separators among the code page's bytes and not in the Unicode text.
    const std::string ansi = korvo::textcodec::encode(path.toStdU16String());
    return CountWords(QString::fromLatin1(ansi.data(), static_cast<qsizetype>(ansi.size())));
}

} // namespace

void CheckLinkPathSize(const QString& path, const QString& sizeText, const QString& name,
                       CAppParamGroup* group)
{
    const int count = CountPathWords(path);
    const QString trimmed = sizeText.trimmed();
    int error = 0;
    // A blank size counts as 0 and so agrees with an empty path. For the path "20 04 24 01" the
    // size has to be 4; a size of 2 brings the message.
    const qint32 size = trimmed.isEmpty() ? 0 : ParseEdsNumber(trimmed, error, 0);
    if (count != size)
        OutputParamMessage(KelFormat(ProtocolString(kLinkPathSizeText), name), 1, group);
}

namespace {

// The value 5 with a count of 4 appends 1, 0, 1, 0 as numbers, not as digit characters. The count
// must not exceed 32, since a larger shift of a 32-bit value is undefined; the callers keep to
// that.
void AppendBits(quint32 value, unsigned count, QByteArray& bits)
{
    for (unsigned bit = 0; bit < count; ++bit)
        bits.append(static_cast<char>((value >> bit) & 1u));
}

// Capped at 32 because the values reach AppendBits as 32-bit numbers.
unsigned BitSizeOf(const CAppVariant& value)
{
    const unsigned size = CAppTools::Type(static_cast<quint32>(value.GetType())).GetBitSize();
    return size > 32 ? 32 : size;
}

} // namespace

void ExpandNumericValueBits(const CAppVariant& value, QByteArray& bits)
{
    // A float contributes its stored bit pattern, not its rounded number: 1.0 is 0x3F800000 and
    // gives 23 zeros, seven ones and two zeros.
    const quint32 raw = value.GetType() == CAppVariant::VT_R4
                            ? std::bit_cast<quint32>(static_cast<float>(value.RawReal()))
                            : VariantToUInt32(value);
    AppendBits(raw, BitSizeOf(value), bits);
}

// The data size is in bytes and goes before the type's width: 2 gives 16 bits whatever the variant
// holds, 0 falls back to the variant's type, and 8 is cut to 32 bits.
void ExpandEnumValueBits(const CAppVariant& value, quint32 dataSize, QByteArray& bits)
{
    unsigned count = dataSize ? 8u * dataSize : BitSizeOf(value);
    if (count > 32)
        count = 32;
    AppendBits(VariantToUInt32(value), count, bits);
}

// Appends without clearing, so the bits of several parameters can be gathered in one array by
// calling it in their order. The first class that matches decides, and whatever matches none is
// treated as a number.
void GetParamBits(CAppParam* param, QByteArray& bits)
{
    if (auto* array = CAppDynamic::GetPtrClass(CAppParamArray::GetThisClass(), param)) {
        QByteArray data;
        static_cast<CAppParamArray*>(array)->GetData(data);
        for (const char byte : data)
            AppendBits(static_cast<quint8>(byte), 8, bits);
    } else if (auto* text = CAppDynamic::GetPtrClass(CUserParamString::GetThisClass(), param)) {
        bool told = false;
        for (const QChar c : static_cast<CUserParamString*>(text)->GetVariant().ToString()) {
            // The user is told once per text, however many such characters it has. Each of them
            // still adds its low 8 bits: U+20AC goes out as 0xAC.
            if (c.unicode() > 255 && !told) {
                CAppTools::MessageBoxW(ProtocolString(kNonAsciiText), kBoxOk);
                told = true;
            }
            AppendBits(c.unicode() & 0xFFu, 8, bits);
        }
    } else if (auto* found = CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param)) {
        auto* enumeration = static_cast<CUserParamEnumSingleEIP*>(found);
        // A bit string takes the raw current number, which can hold several set bits at once;
        // other enumerations take the value of the variant.
        const CAppVariant value = IsBitStringDataType(enumeration->GetEdsType())
                                      ? CAppVariant(enumeration->GetCurrentValue())
                                      : enumeration->GetVariant();
        ExpandEnumValueBits(value, enumeration->GetDataSize(), bits);
    } else {
        ExpandNumericValueBits(ParamVariant(param), bits);
    }
}

// Adds to the value, so it has to be 0 on entry for the result to be the bits alone. The row 1, 0,
// 1 gives 5 and answers 3, the number of bits used. Bits after the 64th are dropped, and an entry
// other than 0 or 1 would spill into its neighbours.
int PackBitsToUInt64(quint64& value, const QByteArray& bits)
{
    const qsizetype count = bits.size() > 64 ? 64 : bits.size();
    for (qsizetype index = 0; index < count; ++index)
        value += static_cast<quint64>(static_cast<quint8>(bits.at(index))) << index;
    return static_cast<int>(count);
}
