/*
 * Validates values entered for connection fields and EDS strings, and adjusts the fields that
 * depend on them. Each IsValueValid converts the proposed value to its own type first and answers
 * 1 to accept or 0 to refuse. The connection rules reach sibling fields through the parent of the
 * edited parameter, so they work only on a parameter that sits directly in its connection group.
 * The tag check widens step by step: the text itself, the connection's own device with its
 * modules, then the devices with the same address. The RPI, inhibit time and activation rules
 * guard one relation, inhibit time below RPI, each from its own side.
 */
#include "UserConnectionRules.h"

#include "UserConfigKeys.h"
#include "CUserConnectionPage.h"
#include "UserFieldAccess.h"
#include "UserRuleFaults.h"
#include "UserRuleValues.h"
#include "UserTreeWalk.h"
#include "UserValueServices.h"

#include "UserParamString.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppTools.h"

USER_RULE_DEFINE(CUserRuleValidSymbolDevice, CAppRuleCheckParam, u"Rule Valid Symbol Device",
                 GetValidSymbolDeviceRegistration)
USER_RULE_DEFINE(CUserRuleValidRPI, CAppRuleCheckParam, u"Rule Valid RPI", GetValidRpiRegistration)
USER_RULE_DEFINE(CUserRuleValidInhibitTime, CAppRuleCheckParam, u"Rule Valid Inhibit Time",
                 GetValidInhibitTimeRegistration)
USER_RULE_DEFINE(CUserRuleValidTrigger, CAppRuleCheckParam, u"Rule Valid Trigger",
                 GetValidTriggerRegistration)
USER_RULE_DEFINE(CUserRuleValidInhibitActivation, CAppRuleCheckParam, u"Rule Valid Inhibit Activation",
                 GetValidInhibitActivationRegistration)
USER_RULE_DEFINE(CUserRuleValidTransfert, CAppRuleCheckParam, u"Rule Valid Transfert",
                 GetValidTransfertRegistration)
USER_RULE_DEFINE(CUserRuleValidParamString, CAppRuleCheckParam, u"Rule Valid Param String",
                 GetValidParamStringRegistration)

namespace {

using namespace userkeys;

// Text numbers for ProtocolString. The two size texts and the interval text are filled in by
// KelFormat with two values each, so their placeholders must fit the argument order used below:
// entered length then limit, and minimum then maximum.
constexpr unsigned kMinimumSizeText = 11007;
constexpr unsigned kMaximumSizeText = 11008;
constexpr unsigned kEmptyTagText = 11059;
constexpr unsigned kInhibitNotBelowRpiText = 11206;
constexpr unsigned kTagUsedText = 11604;
constexpr unsigned kTagCharactersText = 11615;
constexpr unsigned kIntervalText = 13510;
// This 2 and the next belong to different fields, the input trigger and the inhibit activation, so
// they must stay separate constants.
constexpr quint32 kTriggerCyclic = 2;
constexpr quint32 kInhibitActive = 2;
// A size limit with all bits set means that this side is unlimited. It must be tested before the
// cast to qint32, where it would turn into -1 and refuse every length.
constexpr quint32 kNoSizeLimit = 0xFFFFFFFFu;
constexpr unsigned kHighestCode = 255;

const QString kInputTrigger = QStringLiteral("GEN_INPUT_TRIGGER");
const QString kOutputTransfer = QStringLiteral("GEN_OUTPUT_TRANSFERT");
const QString kOutputSize = QStringLiteral("GEN_OUTPUT_SIZE");
const QString kInputSize = QStringLiteral("GEN_INPUT_SIZE");

// Always answers 0, so that a rule can show its message and refuse in one return statement.
int refuse(const QString& text, unsigned style = kBoxOk)
{
    CAppTools::MessageBoxW(text, style);
    return 0;
}

int refuse(unsigned text)
{
    return refuse(ProtocolString(text));
}

// Passes null through, which lets callers chain several levels up without testing each step.
CAppParamGroup* parentOf(CAppParam* param)
{
    return param ? param->GetParent() : nullptr;
}

// Starts from 0 so that a read that delivers nothing does not leave the result undefined. The
// group must not be null; callers make sure of that by looking up a field in it first.
quint32 unsignedAt(CAppParamGroup* group, const QString& key)
{
    quint32 value = 0;
    group->GetValue(key, value);
    return value;
}

// 13510 with the edited numeric parameter's own limits, in a warning box.
int refuseOutsideInterval(CAppParam* edited)
{
    auto* numeric = ParamAt<CAppParamNumeric>(parentOf(edited), edited ? edited->GetKey() : QString());
    QString minimum;
    QString maximum;
    // An exception while the limits are read or turned into text must not suppress the refusal.
    // The message then appears with whatever limits were obtained, possibly blank ones.
    try {
        if (numeric) {
            minimum = numeric->GetMinValue().ToString();
            maximum = numeric->GetMaxValue().ToString();
        }
    } catch (...) {
    }
    return refuse(KelFormat(ProtocolString(kIntervalText), minimum, maximum), kBoxOk | kBoxExclamation);
}

// The device of a connection: the owner of its connection list, or, for a
// chassis module's connection, the device two levels above the module.
CAppParamGroup* deviceOf(CAppParamGroup* connection)
{
    // Two steps up lead from the connection over its list to the owner. If that owner is not a
    // device it is taken for a module, and two more steps lead over the module list to the device.
    // Null anywhere on the way gives null.
    CAppParamGroup* owner = parentOf(parentOf(connection));
    if (!owner || owner->GetAlias() == kDeviceAlias)
        return owner;
    return parentOf(parentOf(owner));
}

// An empty name is reported twice, as a host message and in a box; a bad character only in a box.
// Codes up to 255 pass unless they are control characters, so an accented Latin-1 letter such as
// U+00E9 is not stopped by the 255 limit, while U+20AC is.
int checkTagCharacters(const QString& name)
{
    if (name.isEmpty()) {
        const QString text = ProtocolString(kEmptyTagText);
        SendHostMessage(text, 0);
        return refuse(text);
    }
    for (QChar character : name)
        if (character.unicode() > kHighestCode || !IsNotControlChar(character.unicode()))
            return refuse(kTagCharactersText);
    return 1;
}

// Every device of the configuration whose address reads as the text.
int checkDevicesOfAddress(const QString& address, const QString& name, CAppParamGroup* edited)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    // The walk has no early exit, so this flag makes the remaining devices pass without a check
    // after the first conflict. Without it the user could get one message box per conflicting
    // device, and a later free device would overwrite the refusal.
    int free = 1;
    ForEachChildGroup(link ? link->GetRootGroup() : nullptr, [&](CAppParamGroup* device) {
        CAppParam* other = ParamAt<CAppParam>(device, kAddress);
        if (free && other && device->GetAlias() == kDeviceAlias && other->GetFmtValue() == address)
            free = CheckTagNameInDevice(device, name, edited);
    });
    return free;
}

// Whether inhibit time and RPI are in the wrong order under an active,
// cyclic production inhibit.
bool inhibitNotBelow(CAppParamGroup* connection, float rpi)
{
    float time = 0;
    // A connection that lacks one of the three fields has no order to keep, so the answer is
    // false. These lookups also protect the reads below from a null group.
    if (!ParamAt<CAppParam>(connection, kInhibitActivation) ||
        !ParamAt<CAppParam>(connection, kInputTrigger) || !FindFloatValue(connection, kInhibitTime, time))
        return false;
    // Equal values count as the wrong order: with an RPI of 10, a time of 10 is reported and 9.5
    // is not.
    return unsignedAt(connection, kInhibitActivation) == kInhibitActive &&
           unsignedAt(connection, kInputTrigger) == kTriggerCyclic && time >= rpi;
}

// Only these transfer formats touch the size field; for any other, such as 2, the rule accepts the
// value and leaves the size as it is.
bool appliesToSize(quint8 format)
{
    return format == 0 || format == 1 || format == 3 || format == 4;
}

// The maximum is tested first and both bounds are inclusive. With limits 2 and 8, lengths 2 to 8
// pass, 9 is refused with the values 9 and 8, and 1 with the values 1 and 2.
int checkStringSize(CUserParamString* param, qint32 length)
{
    const quint32 maximum = param->GetMaxSizeString();
    const quint32 minimum = param->GetMinSizeString();
    if (maximum != kNoSizeLimit && qint32(maximum) < length)
        return refuse(KelFormat(ProtocolString(kMaximumSizeText), length, qint32(maximum)));
    if (minimum != kNoSizeLimit && length < qint32(minimum))
        return refuse(KelFormat(ProtocolString(kMinimumSizeText), length, qint32(minimum)));
    return 1;
}

} // namespace

// Compares the name case-sensitively with the symbol of each connection in the list and stops at
// the first match, after showing the message. A group without a connection list counts as free.
int CheckTagNameInConnections(CAppParamGroup* group, const QString& name, CAppParamGroup* edited)
{
    CAppParamGroup* connections = ParamAt<CAppParamGroup>(group, kDisplayedConnections);
    for (CAppKeyPosition position = connections ? connections->GetStartPosition() : nullptr; position;) {
        CAppParam* child = connections->GetNextPtr(position);
        if (!child)
            return 1;
        CAppParamGroup* connection = child->GetGroup();
        CAppParam* symbol = ParamAt<CAppParam>(connection, kSymbol);
        // The edited connection is recognised by its pointer. Without this test, entering a
        // connection's present name again would collide with itself.
        if (!connection || connection == edited || !symbol)
            continue;
        QString text;
        connection->GetValue(kSymbol, text);
        if (text == name)
            return refuse(kTagUsedText);
    }
    return 1;
}

// Checks the device's own connections before those of its modules. The flag keeps later modules
// from being checked after a conflict, so only one message appears and the refusal is not
// overwritten.
int CheckTagNameInDevice(CAppParamGroup* device, const QString& name, CAppParamGroup* edited)
{
    if (!CheckTagNameInConnections(device, name, edited))
        return 0;
    int free = 1;
    ForEachModule(device, [&](CAppParamGroup* module) {
        if (free)
            free = CheckTagNameInConnections(module, name, edited);
    });
    return free;
}

// The checks run from cheap to wide, and each shows its own message, so a failure here just
// returns 0. A connection without a device above it has nothing to be compared with and is
// accepted; a device without an address parameter leads to a refusal with no message.
int CUserRuleValidSymbolDevice::IsValueValid(const CAppVariant& value)
{
    const std::optional<QString> name = RuleTextValue(value);
    if (!name || !checkTagCharacters(*name))
        return 0;
    CAppParamGroup* connection = parentOf(GetParam());
    CAppParamGroup* device = deviceOf(connection);
    if (!device)
        return 1;
    if (!CheckTagNameInDevice(device, *name, connection))
        return 0;
    CAppParam* address = ParamAt<CAppParam>(device, kAddress);
    if (!address)
        return 0;
    // The formatted text of the address is compared, not its raw value, so two devices match when
    // their addresses read the same.
    return checkDevicesOfAddress(address->GetFmtValue(), *name, connection);
}

// Judges the new RPI against the stored inhibit time, but only under an active inhibit with a
// cyclic trigger. A value that is not a number, or an exception during the comparison, is answered
// with the message that names the permitted interval.
int CUserRuleValidRPI::IsValueValid(const CAppVariant& value)
{
    const std::optional<double> rpi = RuleRealValue(value);
    if (!rpi)
        return refuseOutsideInterval(GetParam());
    try {
        if (inhibitNotBelow(parentOf(GetParam()), float(*rpi)))
            return refuse(kInhibitNotBelowRpiText);
    } catch (...) {
        return refuseOutsideInterval(GetParam());
    }
    return 1;
}

// Mirror of the RPI rule, but it compares with the stored RPI without looking at the activation or
// the trigger. With an RPI of 20, a time of 20 is refused and 19 accepted; if no RPI can be read,
// the number is accepted.
int CUserRuleValidInhibitTime::IsValueValid(const CAppVariant& value)
{
    const std::optional<double> time = RuleRealValue(value);
    if (!time)
        return refuseOutsideInterval(GetParam());
    float rpi = 0;
    if (FindFloatValue(parentOf(GetParam()), kInputRpi, rpi) && float(*time) >= rpi)
        return refuse(kInhibitNotBelowRpiText);
    return 1;
}

int CUserRuleValidTrigger::IsValueValid(const CAppVariant& value)
{
    const std::optional<quint32> trigger = RuleUnsignedValue(value);
    if (!trigger)
        return 0;
    CAppParamGroup* connection = parentOf(GetParam());
    // The fields to show or hide live in the connection, so a trigger outside any group is raised
    // as a fault instead of being refused like a bad entry.
    if (!connection)
        RaiseRuleFault(__LINE__);
    // The new trigger is handed over as an argument, so the access does not depend on the value
    // stored in the connection. The page is refreshed afterwards to pick up the changed access.
    UpdateInhibitFieldsAccess(connection, *trigger);
    RefreshConnectionPage();
    return 1;
}

// Shows the inhibit time for activation 2 and hides it for any other value. A connection without a
// numeric inhibit time has nothing to switch and accepts the value.
int CUserRuleValidInhibitActivation::IsValueValid(const CAppVariant& value)
{
    const std::optional<quint8> activation = RuleByteValue(value);
    if (!activation)
        return 0;
    CAppParamGroup* connection = parentOf(GetParam());
    auto* time = ParamAt<CAppParamNumeric>(connection, kInhibitTime);
    if (!time)
        return 1;
    if (*activation == kInhibitActive) {
        float current = 0;
        float rpi = 0;
        const bool cyclic = ParamAt<CAppParam>(connection, kInputTrigger) &&
                            unsignedAt(connection, kInputTrigger) == kTriggerCyclic;
        GetFloatValue(time, current);
        if (cyclic && FindFloatValue(connection, kInputRpi, rpi) && current >= rpi)
            return refuse(kInhibitNotBelowRpiText);
        // This comes after the refusal above, so a refused activation leaves the field untouched.
        // Activating replaces the earlier inhibit time with the parameter's default.
        ShowRuleField(time, true);
        time->SetVariant(time->GetDefaultValue());
    } else {
        ShowRuleField(time, false);
    }
    RefreshConnectionPage();
    return 1;
}

// Serves both directions with one class: the key of the edited parameter decides whether the
// output or the input size follows the format. A parameter that is not a single-choice
// enumeration, or a connection without that size field, accepts the value unchanged.
int CUserRuleValidTransfert::IsValueValid(const CAppVariant& value)
{
    const std::optional<quint8> format = RuleByteValue(value);
    if (!format)
        return 0;
    CAppParam* edited = GetParam();
    if (!edited || !CAppDynamic::GetPtrClass(CAppParamEnumSingle::GetThisClass(), edited) ||
        !appliesToSize(*format))
        return 1;
    CAppParamGroup* connection = parentOf(edited);
    const QString& sizeKey = edited->GetKey() == kOutputTransfer ? kOutputSize : kInputSize;
    if (auto* size = ParamAt<CAppParamNumeric>(connection, sizeKey))
        ApplyTransferTypeToSize(size, *format, connection, parentOf(connection), 0);
    return 1;
}

int CUserRuleValidParamString::IsValueValid(const CAppVariant& value)
{
    const std::optional<QString> text = RuleTextValue(value);
    if (!text || RefuseCodesAbove255(*text))
        return 0;
    CAppParam* edited = GetParam();
    // The class test is what makes the static_cast below valid; any other kind of parameter has no
    // string limits and is accepted.
    if (!edited || !CAppDynamic::GetPtrClass(CUserParamString::GetThisClass(), edited))
        return 1;
    return checkStringSize(static_cast<CUserParamString*>(edited), qint32(text->size()));
}
