// What the scanner supports of a connection entry, and the caps of a
// displayed connection's sizes and time-out multiplier.
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "ParseEdsNumber.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

namespace {

constexpr unsigned kClassOneText = 11406;
constexpr unsigned kTriggerText = 11532;
constexpr unsigned kTransportTypeText = 11408;
constexpr unsigned kClientServerText = 11409;
constexpr unsigned kOtSizeKindText = 11410;
constexpr unsigned kToSizeKindText = 11531;
constexpr unsigned kChecksTriggerNotANumberText = 11528;
constexpr unsigned kChecksParametersNotANumberText = 11530;
constexpr unsigned kRpiBitStringText = 11582;
constexpr unsigned kSizeBitStringText = 11583;
constexpr unsigned kConfigBitStringText = 11584;
constexpr unsigned kPathBitStringText = 11585;
constexpr unsigned kInputMissingText = 11311;
constexpr unsigned kOutputMissingText = 11312;
constexpr unsigned kInputWordText = 11519;
constexpr unsigned kOutputWordText = 11520;
constexpr unsigned kMaximumCappedText = 11521;
constexpr unsigned kValueCappedText = 11522;
constexpr unsigned kDefaultCappedText = 11523;
constexpr unsigned kEnumTooLargeText = 11524;

// The bit must be 0 to 31, since a shift by the full width of the word is undefined.
bool IsBitSet(quint32 word, int bit)
{
    return (word >> bit) & 1u;
}

// A single bit's limit: allowed when its number is odd or it is missing.
bool LimitAllows(CAppParamGroup* limits, int bit)
{
    CAppParam* entry = nullptr;
    if (!limits || !limits->GetAt(QString::number(bit), entry) || !entry)
        return true;
    return VariantToUInt32(ParamVariant(entry)) & 1u;
}

// A missing limit reads as an empty text. No value is found in that, so the callers refuse, unlike
// LimitAllows, which lets a missing limit pass.
QString LimitText(CAppParamGroup* limits, const QString& key)
{
    CAppParam* entry = nullptr;
    if (!limits || !limits->GetAt(key, entry) || !entry)
        return QString();
    return ParamVariant(entry).ToString();
}

CAppParam* ChildOf(CAppParamGroup* group, const QString& key)
{
    CAppParam* found = nullptr;
    return group && group->GetAt(key, found) ? found : nullptr;
}

// The limit as a value of the numeric parameter's own type.
CAppVariant TypedLimit(CAppParamNumeric* numeric, quint32 limit)
{
    return ValueOfParamType(numeric, CAppVariant(limit));
}

} // namespace

// Answers 0 so that a check can return it directly. The flag has to fit the message: with it the
// text is given the key and the name, without it the name alone.
int CUserParamConnection::Refuse(unsigned textId, int level, bool withKey)
{
    const QString text = withKey ? KelFormat(ProtocolString(textId), GetKey(), GetName())
                                 : KelFormat(ProtocolString(textId), GetName());
    OutputParamMessage(text, level, this);
    return 0;
}

// One set and allowed bit is enough, and other set bits that are not allowed do no harm. For word
// 0x6 with limit "1" at 0 and limit "2" at 1, bit 1 fails but bit 2 gives 1. A range with no bit
// set gives 0.
int CUserParamConnection::HasAllowedBit(int firstBit, int lastBit, quint32 word, CAppParamGroup* limits)
{
    for (int bit = firstBit; bit <= lastBit; ++bit)
        if (IsBitSet(word, bit) && LimitAllows(limits, bit))
            return 1;
    return 0;
}

int CUserParamConnection::IsFieldValueAllowed(int firstBit, int lastBit, quint32 word)
{
    // The field must be narrower than 32 bits for this shift. Bits 8 to 10 give (1 << 3) - 1 = 7,
    // so word 0x200 holds the value 2, looked up under the key "8 - 10".
    const quint32 mask = (1u << (lastBit - firstBit + 1)) - 1u;
    const quint32 value = (word >> firstBit) & mask;
    const QString allowed =
        LimitText(m_pConnectionParametersLimits, KelFormat(QStringLiteral("%d - %d"), firstBit, lastBit));
    // This is a plain search for the digits. The fields checked here have at most three bits, so
    // the value is one digit from 0 to 7; a wider field could find 1 inside 10.
    return allowed.contains(QString::number(value)) ? 1 : 0;
}

int CUserParamConnection::IsBitStringParam(CAppParam* param)
{
    // The data type is known only to the two EIP classes, so a parameter of neither class, or a
    // null one, counts as no bit string.
    if (auto* numeric = CAppDynamic::GetPtrClass(CUserParamNumericEIP::GetThisClass(), param))
        return IsBitStringDataType(static_cast<CUserParamNumericEIP*>(numeric)->GetEdsType());
    if (auto* enumeration = CAppDynamic::GetPtrClass(CUserParamEnumSingleEIP::GetThisClass(), param))
        return IsBitStringDataType(static_cast<CUserParamEnumSingleEIP*>(enumeration)->GetEdsType());
    return 0;
}

int CUserParamConnection::IsFieldNotBitString(quint8 kind, const QString& text, CAppParam* node,
                                              CAppParam* owner)
{
    // The mask drops the proxy mark for this test, but the lookup below gets the whole kind byte.
    if ((kind & KIND_MASK) != KIND_PARAM)
        return 1;
    CAppParam* param = FindFieldParam(kind, QStringLiteral("Params"), text, owner, node);
    // A reference that cannot be resolved also gives 1: FindFieldParam has reported it, and it
    // does not refuse the entry here.
    return param && IsBitStringParam(param) ? 0 : 1;
}

int CUserParamConnection::PathHasBitStringParam(CAppParam* node, CAppParam* owner)
{
    QList<CAppParam*> params;
    CollectPathParamRefs(this, node, owner ? owner : node, params);
    for (CAppParam* param : params) {
        // Stops at the first bit string found, so one message is given even when the path names
        // several. Here 1 is the bad answer.
        if (IsBitStringParam(param)) {
            OutputParamMessage(KelFormat(ProtocolString(kPathBitStringText), param->GetKey(), GetName()), 0,
                               this);
            return 1;
        }
    }
    return 0;
}

// Most ranges are tested first against the limits and then for bits required whatever the limits
// say. As an example, 0x04010002 has bits 1, 16 and 26 set and bit 31 clear; it passes if the
// limits allow those three bits and the text of limit "31" contains 0.
int CUserParamConnection::CheckTriggerWord(quint32 word)
{
    if (!HasAllowedBit(0, 15, word, m_pTriggerAndTransportLimits))
        return Refuse(kClassOneText, 2, true);
    // The range test above can be met by another bit of 0 to 15, so bit 1 is asked for by itself.
    if (!IsBitSet(word, 1))
        return Refuse(kClassOneText, 0, true);
    if (!HasAllowedBit(16, 23, word, m_pTriggerAndTransportLimits))
        return Refuse(kTriggerText, 2, true);
    // Bits 18 to 23 may satisfy the limits, but without bit 16 or 17 the entry is still refused.
    if (!IsBitSet(word, 16) && !IsBitSet(word, 17))
        return Refuse(kTriggerText, 0, true);
    if (!HasAllowedBit(24, 27, word, m_pTriggerAndTransportLimits))
        return Refuse(kTransportTypeText, 2, false);
    // Bit 31 counts as a value, 0 or 1, that the limit's text must contain, so a clear bit can be
    // refused too.
    if (!LimitText(m_pTriggerAndTransportLimits, QStringLiteral("31")).contains(QString::number(word >> 31)))
        return Refuse(kClientServerText, 2, false);
    return 1;
}

int CUserParamConnection::CheckParametersWord(quint32 word)
{
    if (!IsBitSet(word, 0) && !IsBitSet(word, 1))
        return Refuse(kOtSizeKindText, 0, true);
    if (!IsBitSet(word, 2) && !IsBitSet(word, 3))
        return Refuse(kToSizeKindText, 0, true);
    struct Field
    {
        int first;
        int last;
        unsigned text;
    };
    // These ranges hold numbers, each compared as a whole with the list of allowed values. In
    // 0x44640405 bits 8 to 10 hold 4 and bits 12 to 14 hold 0.
    static constexpr Field kFields[] = {{4, 5, 11411}, {6, 7, 11412}, {8, 10, 11413}, {12, 14, 11414}};
    for (const Field& field : kFields)
        if (!IsFieldValueAllowed(field.first, field.last, word))
            return Refuse(field.text, 0, false);
    // These ranges hold independent flags, so one allowed bit in each is enough. In 0x44640405
    // bits 20 to 23 are 6, meaning bits 21 and 22, and either may satisfy the limit.
    static constexpr Field kTypes[] = {{16, 19, 11415}, {20, 23, 11416}, {24, 27, 11417}, {28, 31, 11418}};
    for (const Field& type : kTypes)
        if (!HasAllowedBit(type.first, type.last, word, m_pConnectionParametersLimits))
            return Refuse(type.text, 0, type.first < 24);
    // Reached only when each range has passed; the first failure returns after a single message.
    return 1;
}

int CUserParamConnection::CheckBitStringFields(CAppParam* node, CAppParam* owner)
{
    struct Field
    {
        // The text is a reference to the member, which is fine because the array lives no longer
        // than this call.
        const QString& text;
        quint8 kind;
        unsigned message;
    };
    const Field fields[] = {
        {m_strOTRPI, m_byOTRPI, kRpiBitStringText},
        {m_strTORPI, m_byTORPI, kRpiBitStringText},
        {m_strTOSize, m_byTOSize, kSizeBitStringText},
        {m_strOTSize, m_byOTSize, kSizeBitStringText},
        {m_strConfig2Size, m_byConfig2Size, kConfigBitStringText},
        {m_strConfig1Size, m_byConfig1Size, kConfigBitStringText},
    };
    // The order of the array decides which field is reported when several are bit strings, as the
    // first one ends the check.
    for (const Field& field : fields) {
        if (!IsFieldNotBitString(field.kind, field.text, node, owner)) {
            OutputParamMessage(KelFormat(ProtocolString(field.message), field.text, GetName()), 0, this);
            return 0;
        }
    }
    return 1;
}

int CUserParamConnection::CheckConnection(int& ioType, CAppParam* owner, CAppParam* node)
{
    // Cleared first, so that each early return below leaves the entry marked invalid and IsValid
    // gives the result of the latest check.
    m_bIsValid = 0;
    // A word that is no constant is refused below without a message, so its
    // type is 0 here rather than a conversion error.
    const bool constantWord = (m_byTriggerAndTransportMask & KIND_MASK) == KIND_CONSTANT;
    ioType = m_nRackOptimization != -1 || constantWord ? GetIOType() : 0;
    // A rack module connection is accepted without its words. The adapter override 64 does not
    // take this way out and goes through the full checks.
    if (m_nRackOptimization == kRackModuleConnection) {
        m_bIsValid = 1;
        return 1;
    }
    // Missing limit groups refuse the entry here, without a message from this method.
    if ((m_byTriggerAndTransportMask & KIND_MASK) != KIND_CONSTANT ||
        (m_byConnectionParameters & KIND_MASK) != KIND_CONSTANT || !m_pTriggerAndTransportLimits ||
        !m_pConnectionParametersLimits)
        return 0;
    int error = 0;
    const auto trigger = static_cast<quint32>(ParseEdsNumber(m_strTriggerAndTransportMask, error, 0));
    if (error)
        return Refuse(kChecksTriggerNotANumberText, 0, true);
    if (!CheckTriggerWord(trigger))
        return 0;
    const auto parameters = static_cast<quint32>(ParseEdsNumber(m_strConnectionParameters, error, 0));
    if (error)
        return Refuse(kChecksParametersNotANumberText, 0, true);
    // The helpers take the node before the owner, the reverse of this method. Both have the same
    // type, so the compiler would not notice a swap.
    if (!CheckParametersWord(parameters) || !CheckBitStringFields(node, owner) ||
        PathHasBitStringParam(node, owner))
        return 0;
    m_bIsValid = 1;
    return 1;
}

void CUserParamConnection::CapSizeParam(CAppParam* size, quint32 limit, unsigned directionText)
{
    const QString direction = ProtocolString(directionText);
    if (auto* found = CAppDynamic::GetPtrClass(CAppParamNumeric::GetThisClass(), size)) {
        auto* numeric = static_cast<CAppParamNumeric*>(found);
        const auto warn = [&](unsigned text) {
            OutputParamMessage(KelFormat(ProtocolString(text), direction, GetName(), limit, limit), 1, size);
        };
        // Maximum, value and default are tested separately, so one parameter can give up to three
        // messages. With a limit of 1444, a maximum of 2000, a value of 500 and a default of 1500,
        // the maximum and the default become 1444 and the value stays.
        if (VariantToUInt32(numeric->GetMaxValue()) > limit) {
            numeric->SetMaxValue(TypedLimit(numeric, limit));
            warn(kMaximumCappedText);
        }
        if (VariantToUInt32(numeric->GetVariant()) > limit) {
            numeric->SetVariant(TypedLimit(numeric, limit));
            warn(kValueCappedText);
        }
        if (VariantToUInt32(numeric->GetDefaultValue()) > limit) {
            numeric->SetDefaultValue(TypedLimit(numeric, limit));
            warn(kDefaultCappedText);
        }
        return;
    }
    if (auto* found = CAppDynamic::GetPtrClass(CAppParamEnumSingle::GetThisClass(), size)) {
        // An enumeration that is too large is only reported; its selection is not changed.
        if (VariantToUInt32(static_cast<CAppParamEnumSingle*>(found)->GetVariant()) > limit)
            OutputParamMessage(KelFormat(ProtocolString(kEnumTooLargeText), direction, GetName(), limit), 0,
                               this);
    }
}

void CUserParamConnection::LimitSizes(CAppParamGroup* displayed)
{
    if (!displayed)
        return;
    struct Size
    {
        const char* key;
        unsigned direction;
        unsigned missing;
    };
    static constexpr Size kSizes[] = {{"GEN_INPUT_SIZE", kInputWordText, kInputMissingText},
                                      {"GEN_OUTPUT_SIZE", kOutputWordText, kOutputMissingText}};
    for (const Size& size : kSizes) {
        // A missing size is reported against the entry and the loop goes on, so the other
        // direction is still capped.
        if (CAppParam* param = ChildOf(displayed, QString::fromLatin1(size.key)))
            CapSizeParam(param, kMaxConnectionBytes, size.direction);
        else
            OutputParamMessage(KelFormat(ProtocolString(size.missing), displayed->GetName()), 0, this);
    }
    // Has to follow the capping: for types 1 and 2 the output size becomes 0, whatever the cap
    // left there.
    const int type = GetConnType(displayed);
    CAppParam* output = ChildOf(displayed, QStringLiteral("GEN_OUTPUT_SIZE"));
    if ((type == 1 || type == 2) && output) {
        output->SetValueFromDword(0);
        output->ModifyFlags(0, CAppParam::FLAG_READ_ONLY);
    }
}

void CUserParamConnection::ClearGenerateItem(CAppParamGroup* displayed)
{
    quint32 generate = 0;
    // The item is written only when it exists and is not already 0.
    if (displayed && displayed->GetValue(QStringLiteral("GENERATE_ITEM"), generate) && generate != 0)
        displayed->SetValue(QStringLiteral("GENERATE_ITEM"), quint32(0));
}

// Raises the multiplier until multiplier times input RPI exceeds the channel's time-out; it does
// not lower it. If the time-out, the multiplier list or the RPI is missing, nothing changes.
void CUserParamConnection::AdjustTimeoutMultiplier(CAppParamGroup* displayed)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    quint32 timeout = 0;
    if (!root || !displayed ||
        !root->GetValue(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_TIMEOUT"), timeout))
        return;
    auto* multipliers = static_cast<CAppParamEnumSingle*>(CAppDynamic::GetPtrClass(
        CAppParamEnumSingle::GetThisClass(), ChildOf(displayed, QStringLiteral("GEN_TIMEOUT_MULT"))));
    CAppParam* rpiParam = ChildOf(displayed, QStringLiteral("GEN_INPUT_RPI"));
    if (!multipliers || !rpiParam)
        return;
    const quint32 current = VariantToUInt32(multipliers->GetVariant());
    // The selections 0 to 7 stand for 4, 8, 16 and so on up to 512. A larger number is counted as
    // 32.
    quint32 multiplier = current <= 7 ? 4u << current : 32u;
    const float rpi = VariantToFloat(ParamVariant(rpiParam));
    // The comparison is strict, so a product equal to the time-out does not cover it.
    const auto covers = [&](quint32 m) { return static_cast<float>(m) * rpi > static_cast<float>(timeout); };
    if (covers(multiplier))
        return;
    do {
        // The test comes before the doubling, so 512 can still become 1024, but nothing goes
        // beyond that. It also ends the loop for an RPI of 0, which no multiplier could make
        // sufficient. With time-out 100, RPI 10 and multiplier 4 the products are 40, 80 and 160,
        // and the result is 16.
        if (multiplier > 512)
            return;
        multiplier *= 2;
    } while (!covers(multiplier));
    // The entry is found by its label, such as "x16", and the value stored with that label is then
    // selected. If no entry has the label, the old selection stays.
    const QString wanted = KelFormat(QStringLiteral("x%lu"), multiplier);
    for (unsigned index = 0; index < multipliers->GetCount(); ++index) {
        quint32 value = 0;
        QString text;
        multipliers->GetEntry(index, value, text);
        if (text == wanted)
            multipliers->SetVariant(CAppVariant(value));
    }
}
