/*
 * Controls which electronic keying fields are visible and how the selectors' first entry reads.
 * The mode rule sets the visibility of all selectors and custom values at once, the selector rule
 * then adjusts the single value that belongs to the edited selector, and the compatibility rule
 * changes only texts. All three walk the same table, kPairs, which ties each selector to its
 * value. They keep no state of their own: selector settings are read from the parameter group when
 * a mode needs them.
 */
#include "UserKeyingRules.h"

#include "UserConfigKeys.h"
#include "UserRuleFaults.h"
#include "UserRuleValues.h"
#include "UserTreeWalk.h"

#include "BaseHostMessages.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

// The class names and the rule names are easy to confuse: CUserRuleCustomValidKeying is "Rule
// Valid Custom Keying", the compatibility choice, while CUserRuleValidCustomKeying is "Rule Valid
// Keying Custom", the selector rule.
KEL_IMPLEMENT_DYNCREATE(CUserRuleValidKeying, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(CUserRuleValidKeying, u"Rule Valid Keying")
KEL_IMPLEMENT_DYNCREATE(CUserRuleCustomValidKeying, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(CUserRuleCustomValidKeying, u"Rule Valid Custom Keying")
KEL_IMPLEMENT_DYNCREATE(CUserRuleValidCustomKeying, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(CUserRuleValidCustomKeying, u"Rule Valid Keying Custom")

namespace {

using namespace userkeys;

constexpr quint32 kModeAllShown = 0;
constexpr quint32 kModeAllHidden = 1;
constexpr quint32 kModeValuesShown = 2;
constexpr quint32 kModeCustom = 3;
constexpr quint32 kModeNone = 4;
constexpr quint32 kCompatible = 1;
constexpr unsigned kMustMatchText = 11327;
constexpr unsigned kCompatibleText = 11328;

// Both keys are relative to the group that holds the edited parameter: the selector lies directly
// in it, the value in its GENERIC_KEYING subgroup. A new keying field needs only a new pair in the
// table.
struct KeyPair
{
    const char* selector;
    const char* value;
};

// In the order the rules visit them: minor version first, vendor last.
constexpr KeyPair kPairs[] = {
    {"KEYING_MINOR_VERSION", "GENERIC_KEYING\\MINREV"},  {"KEYING_MAJOR_VERSION", "GENERIC_KEYING\\MAJREV"},
    {"KEYING_PRODUCT_CODE", "GENERIC_KEYING\\PRODCODE"}, {"KEYING_PRODUCT_TYPE", "GENERIC_KEYING\\PRODTYPE"},
    {"KEYING_VENDOR", "GENERIC_KEYING\\VENDCODE"},
};

// Takes the caller's line so that the fault points to the rule concerned and not to this helper.
CAppParamGroup* keyingGroup(CAppParam* edited, unsigned line)
{
    CAppParamGroup* group = edited ? edited->GetParent() : nullptr;
    if (!group)
        RaiseRuleFault(line);
    return group;
}

// Mode 3 hides a custom value only while its selector is exactly 1.
void applyModeToValue(CAppParamGroup* group, const KeyPair& pair, quint32 mode)
{
    CAppParam* custom = ParamAt<CAppParam>(group, QString::fromLatin1(pair.value));
    // A mode above 4 leaves the custom value's visibility as it was.
    if (!custom || mode > kModeNone)
        return;
    if (mode == kModeCustom) {
        // A missing selector counts as 0, so its custom value is shown in mode 3.
        quint32 selector = 0;
        if (ParamAt<CAppParam>(group, QString::fromLatin1(pair.selector)))
            group->GetValue(QString::fromLatin1(pair.selector), selector);
        ShowRuleField(custom, selector != 1);
        return;
    }
    // Modes 0 and 2 show the value; 1 and 4 hide it.
    ShowRuleField(custom, mode == kModeAllShown || mode == kModeValuesShown);
}

} // namespace

void CUserRuleValidKeying::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("CUserRuleValidKeying"));
}

void CUserRuleCustomValidKeying::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("CUserRuleCustomValidKeying"));
}

void CUserRuleValidCustomKeying::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("CUserRuleValidCustomKeying"));
}

// The record is a local static, built on the first call, so the returned reference stays valid for
// later use.
const CAppDynamic::ST_REGISTRATION& GetValidKeyingRegistration()
{
    static const CAppDynamic::ST_REGISTRATION row = KEL_REGISTRATION_ROW(CUserRuleValidKeying);
    return row;
}

const CAppDynamic::ST_REGISTRATION& GetCustomValidKeyingRegistration()
{
    static const CAppDynamic::ST_REGISTRATION row = KEL_REGISTRATION_ROW(CUserRuleCustomValidKeying);
    return row;
}

const CAppDynamic::ST_REGISTRATION& GetValidCustomKeyingRegistration()
{
    static const CAppDynamic::ST_REGISTRATION row = KEL_REGISTRATION_ROW(CUserRuleValidCustomKeying);
    return row;
}

// Selectors are visible in mode 3 only. Mode 2, for instance, hides the selectors and shows all
// custom values, while mode 3 shows the selectors and hides just the values whose selector is 1.
int CUserRuleValidKeying::IsValueValid(const CAppVariant& value)
{
    CAppParamGroup* group = keyingGroup(GetParam(), __LINE__);
    const std::optional<quint32> mode = RuleUnsignedValue(value);
    if (!mode)
        return 0;
    ShowRuleField(ParamAt<CAppParam>(group, QStringLiteral("KEYING_CUSTOM")), *mode == kModeCustom);
    for (const KeyPair& pair : kPairs)
        ShowRuleField(ParamAt<CAppParam>(group, QString::fromLatin1(pair.selector)), *mode == kModeCustom);
    // Runs through the table backwards, from vendor to minor version, unlike the selector loop
    // above.
    for (auto pair = std::rbegin(kPairs); pair != std::rend(kPairs); ++pair)
        applyModeToValue(group, *pair, *mode);
    return 1;
}

// Writes the text of the choice into entry 0 of each selector: 1 gives the compatible text, any
// other number the must-match text. The selected entries and the visibility stay unchanged.
int CUserRuleCustomValidKeying::IsValueValid(const CAppVariant& value)
{
    CAppParamGroup* group = keyingGroup(GetParam(), __LINE__);
    const std::optional<quint32> choice = RuleUnsignedValue(value);
    if (!choice)
        return 0;
    const QString text = ProtocolString(*choice == kCompatible ? kCompatibleText : kMustMatchText);
    for (const KeyPair& pair : kPairs) {
        CAppParam* selector = ParamAt<CAppParam>(group, QString::fromLatin1(pair.selector));
        if (!selector)
            continue;
        // The selector is looked up twice to tell two cases apart: a missing one is skipped, but
        // one that exists and is not a single-choice enumeration raises a fault, as it has no
        // entry text to set.
        auto* enumeration = ParamAt<CAppParamEnumSingle>(group, QString::fromLatin1(pair.selector));
        if (!enumeration)
            RaiseRuleFault(__LINE__);
        enumeration->SetEntryText(0, text);
    }
    return 1;
}

// Finds the pair by the edited parameter's key, ignoring case, and shows its custom value for 0 or
// hides it for any other number. A parameter that matches no pair changes nothing and is accepted.
int CUserRuleValidCustomKeying::IsValueValid(const CAppVariant& value)
{
    CAppParam* edited = GetParam();
    const std::optional<quint32> selector = RuleUnsignedValue(value);
    if (!selector)
        return 0;
    CAppParamGroup* group = edited ? edited->GetParent() : nullptr;
    for (const KeyPair& pair : kPairs) {
        if (edited && edited->GetKey().compare(QLatin1String(pair.selector), Qt::CaseInsensitive) == 0)
            ShowRuleField(ParamAt<CAppParam>(group, QString::fromLatin1(pair.value)), *selector == 0);
    }
    return 1;
}
