// What the device pages' parameter list does with an edited cell's text:
// the class profile's validity rule, the limits (scaled where the
// parameter scales), the value stored by the parameter's class, and the
// page told or the rows rebuilt afterwards.
#include "CMFCCtrlList.h"

#include "UserParamNumAndEnum.h"
#include "UserParamNumericEIP.h"

#include "BaseHostMessages.h"

#include "CAppException.h"
#include "CAppParamAddress.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppTools.h"
#include "CAppVariantLimits.h"

#include <memory>

namespace {

constexpr unsigned kApplyIntervalText = 13510;

// NotInTable is the starting value in ApplyInPlaceValue and remains when no branch knows the class
// name; only Refused ends the call early.
enum class Stored { Yes, Refused, NotInTable };

// A limit of the parameter: its own, else its type's.
CAppVariant limitOrType(const CAppVariant& limit, CAppParamNumeric* numeric, bool highest)
{
    // Each end falls back on its own: a parameter with a minimum but no maximum keeps its minimum
    // and takes only the highest value from its type.
    if (!limit.IsEmpty())
        return limit;
    const quint32 type = static_cast<quint32>(numeric->GetType());
    return highest ? CAppParamNumeric::HighestOfType(type) : CAppParamNumeric::LowestOfType(type);
}

void refuseInterval(const QString& minimum, const QString& maximum)
{
    CAppTools::MessageBoxW(KelFormat(ProtocolString(kApplyIntervalText), minimum, maximum), kBoxExclamation);
}

bool ruleAccepts(CAppRuleCheckParam* rule, const CAppVariant& value)
{
    // Without a rule every value passes, so a parameter with no "SYS_VALID" entry is held by its
    // limits alone.
    return !rule || rule->IsValueValid(value);
}

// The text converted to the parameter's type within its limits; the
// interval message when it is not.
bool plainInRange(CAppParamNumeric* numeric, const QString& text, CAppVariant& value)
{
    // The limits are worked out first because they serve both the conversion and the message. The
    // caller may use the value only when true comes back.
    const CAppVariant minimum = limitOrType(numeric->GetMinValue(), numeric, false);
    const CAppVariant maximum = limitOrType(numeric->GetMaxValue(), numeric, true);
    if (kel::widgets::ConvertWithinLimits(static_cast<quint16>(static_cast<quint32>(numeric->GetType())),
                                          text, minimum, maximum, value))
        return true;
    refuseInterval(kel::widgets::LimitText(minimum), kel::widgets::LimitText(maximum));
    return false;
}

// The scaled texts of the parameter's limits.
void scaledLimits(CUserParamNumericEIP* numeric, QString& minimum, QString& maximum)
{
    int scaled = 0;
    // The limits go through the same formatting as the value, so the message and the comparison
    // use the figures the user sees. The scaled flag is not needed here.
    minimum = numeric->FormatScaledValue(limitOrType(numeric->GetMinValue(), numeric, false), scaled);
    maximum = numeric->FormatScaledValue(limitOrType(numeric->GetMaxValue(), numeric, true), scaled);
}

// A scaled text: decimal, within the scaled limits; the raw value back.
bool scaledInRange(CUserParamNumericEIP* numeric, const QString& text, CAppVariant& value)
{
    QString minimum;
    QString maximum;
    scaledLimits(numeric, minimum, maximum);
    bool ok = false;
    const double typed = text.trimmed().toDouble(&ok);
    if (!ok || !CUserParamNumericEIP::IsDecimalText(text.trimmed()) || typed < minimum.toDouble() ||
        typed > maximum.toDouble()) {
        refuseInterval(minimum, maximum);
        return false;
    }
    value = numeric->ParseScaledValue(text.trimmed());
    // The scaled limits are rounded to the shown decimals: a text at the
    // rounded maximum may stand for a raw value past the real one, which
    // the parameter's type would not hold.
    bool outside = true;
    // Starting from true and catching everything means that a comparison that throws counts as
    // outside, and the value is refused.
    try {
        outside = kel::widgets::IsOutsideLimits(value, limitOrType(numeric->GetMinValue(), numeric, false),
                                                limitOrType(numeric->GetMaxValue(), numeric, true));
    } catch (...) {
        outside = true;
    }
    // Say a raw maximum of 32767 is scaled by 1000 and shown with two decimals as 32.77. The typed
    // 32.77 passes the first test, comes back as 32770 and is refused here.
    if (outside) {
        refuseInterval(minimum, maximum);
        return false;
    }
    return true;
}

// The current value is formatted only for the flag that comes back with it; the text is dropped.
bool isScaled(CUserParamNumericEIP* numeric)
{
    int scaled = 0;
    numeric->FormatScaledValue(numeric->GetVariant(), scaled);
    return scaled != 0;
}

// A CAppException from the parameter becomes a plain refusal; exceptions of other types go on to
// the caller.
template <typename Param> bool storeVariant(Param* param, const CAppVariant& value)
{
    try {
        param->SetVariant(value);
        return true;
    } catch (const CAppException&) {
        return false;
    }
}

Stored storeNumeric(CAppParamNumeric* numeric, const QString& text, CAppRuleCheckParam* rule,
                    CAppResources* resources, unsigned base, bool scaled)
{
    // The rule gets the typed text here, before any conversion, whereas storeNumAndEnum hands it
    // the converted value.
    if (!ruleAccepts(rule, CAppVariant(text)))
        return Stored::Refused;
    CAppVariant value;
    // The cast holds because the scaled argument can be true only from the CUserParamNumericEIP
    // branch of ApplyInPlaceValue.
    const bool inRange = scaled ? scaledInRange(static_cast<CUserParamNumericEIP*>(numeric), text, value)
                                : plainInRange(numeric, text, value);
    // The order matters: the range check fills the value that is then stored, and a failed check
    // stops before the parameter is touched.
    if (!inRange || !storeVariant(numeric, value))
        return Stored::Refused;
    // The base follows only after the value was stored, so a refused edit leaves the old base.
    // Scaled texts are decimal and leave the base alone.
    if (!scaled)
        numeric->SetBase(static_cast<CAppTools::EN_BASE>(base), resources);
    return Stored::Yes;
}

Stored storeNumAndEnum(CUserParamNumAndEnum* param, const QString& text, CAppRuleCheckParam* rule)
{
    CAppVariant value;
    // The text is tried through TextToValue first. What that takes is stored at once, without the
    // limits or the rule; only other texts go on as typed numbers.
    if (param->TextToValue(text, value))
        return storeVariant(param, value) ? Stored::Yes : Stored::Refused;
    if (param->GetDescriptor() & CUserParamNumericEIP::DESC_SCALING) {
        if (!scaledInRange(param, text, value))
            return Stored::Refused;
    } else {
        int error = 0;
        value = param->ParseValueText(text, error);
        const CAppVariant minimum = limitOrType(param->GetMinValue(), param, false);
        const CAppVariant maximum = limitOrType(param->GetMaxValue(), param, true);
        bool outside = true;
        try {
            // The error is asked first, so a text that did not parse is never compared with the
            // limits.
            outside = error != 0 || kel::widgets::IsOutsideLimits(value, minimum, maximum);
        } catch (...) {
            outside = true;
        }
        if (outside) {
            refuseInterval(kel::widgets::LimitText(minimum), kel::widgets::LimitText(maximum));
            return Stored::Refused;
        }
    }
    // The rule comes after the range check, on the raw value, for scaled and plain numbers alike.
    if (!ruleAccepts(rule, value))
        return Stored::Refused;
    return storeVariant(param, value) ? Stored::Yes : Stored::Refused;
}

Stored storeEnumeration(CAppParamEnumSingle* choice, const QString& text, CAppRuleCheckParam* rule)
{
    for (unsigned i = 0; i < choice->GetCount(); ++i) {
        quint32 entryValue = 0;
        QString entryText;
        choice->GetEntry(i, entryValue, entryText);
        // The match is exact, case included, and the first entry wins: with "On" listed for 1 and
        // again for 2, "On" stores 1. If the rule refuses that entry, the later one is not tried.
        if (entryText != text)
            continue;
        if (!ruleAccepts(rule, CAppVariant(entryValue)))
            return Stored::Refused;
        return storeVariant(choice, CAppVariant(entryValue)) ? Stored::Yes : Stored::Refused;
    }
    // A text that matches no entry is refused without a message.
    return Stored::Refused;
}

Stored storeAddress(CAppParamAddress* address, const QByteArray& bytes, CAppRuleCheckParam* rule)
{
    // The bytes are those the editor left through SetInPlaceData; the cell's text plays no part
    // for an address.
    if (rule && !rule->IsDataValid(bytes))
        return Stored::Refused;
    address->SetData(bytes);
    return Stored::Yes;
}

// The class profile's "SYS_VALID" rule, made anew for the value; null
// without a profile, an entry or a class by the entry's name.
std::unique_ptr<CAppRuleCheckParam> validityRule(CAppResources* resources, CAppParam* param)
{
    if (!resources)
        return nullptr;
    CAppParamGroup* profile = nullptr;
    try {
        // A profile lookup that throws counts as no rule, so the edit goes on under the remaining
        // checks.
        profile = resources->FindProfile(param);
    } catch (const CAppException&) {
        return nullptr;
    }
    CAppRuleCheckParam* created = nullptr;
    if (profile)
        resources->CreateRule<CAppRuleCheckParam>(created, QStringLiteral("SYS_VALID"), profile);
    // The new rule is owned from here on, so it is freed on every way out, also if SetParam
    // throws.
    std::unique_ptr<CAppRuleCheckParam> rule(created);
    if (rule)
        rule->SetParam(param);
    return rule;
}

} // namespace

int CMFCCtrlList::ApplyInPlaceValue(const QString& text)
{
    // The row is copied first, as the rebuild or a page's handler in AfterChange may open another
    // editor and change m_nInPlaceRow.
    const int row = m_nInPlaceRow;
    CAppParam* param = GetParam(row);
    if (!param)
        return 0;
    const std::unique_ptr<CAppRuleCheckParam> rule = validityRule(m_pResources, param);
    // The branches go by the exact class name, and the casts rely on it. A new parameter class,
    // even a derived one, needs its own branch here to have its edits stored.
    const QString className = param->GetClassName();
    Stored stored = Stored::NotInTable;
    if (className == u"CUserParamNumericEIP") {
        auto* numeric = static_cast<CUserParamNumericEIP*>(param);
        // The base is the one last set through SetInPlaceBase, and whether the value is scaled is
        // asked anew for each edit.
        stored = storeNumeric(numeric, text, rule.get(), m_pResources, m_InPlaceBase, isScaled(numeric));
    } else if (className == u"CAppParamNumeric") {
        stored = storeNumeric(static_cast<CAppParamNumeric*>(param), text, rule.get(), m_pResources,
                              m_InPlaceBase, false);
    } else if (className == u"CAppParamValue") {
        stored = ruleAccepts(rule.get(), CAppVariant(text)) &&
                         storeVariant(static_cast<CAppParamValue*>(param), CAppVariant(text))
                     ? Stored::Yes
                     : Stored::Refused;
    } else if (className == u"CUserParamNumAndEnum") {
        stored = storeNumAndEnum(static_cast<CUserParamNumAndEnum*>(param), text, rule.get());
    } else if (className == u"CUserParamEnumSingleEIP" || className == u"CAppParamEnumSingle") {
        stored = storeEnumeration(static_cast<CAppParamEnumSingle*>(param), text, rule.get());
    } else if (className == u"CAppParamAddress") {
        stored = storeAddress(static_cast<CAppParamAddress*>(param), m_InPlaceBytes, rule.get());
    }
    if (stored == Stored::Refused)
        return 0;
    // The parameter is still valid after the rows are rebuilt, since the rows hold only its
    // address.
    AfterChange(param, row);
    return 1;
}

void CMFCCtrlList::AfterChange(CAppParam* param, int row)
{
    // In notify mode the list leaves its rows as they are, so the cell shows the new value only
    // once the page answers the signal, for instance with UpdateValues.
    if (m_bNotifyMode) {
        emit ParamChanged(param, row);
    } else {
        // RemoveAll has to come first because BuildRows appends. It also resets the current row to
        // -1, which is why the row is selected again below.
        RemoveAll();
        BuildRows();
    }
    SelectAndFocus(row);
}

void CMFCCtrlList::SelectAndFocus(int row)
{
    // The row is restored by number, not by parameter. After a rebuild with fewer rows the number
    // may lie past the end, and then nothing is selected.
    if (row >= 0 && row < GetItemCount())
        SetCurrentItem(row);
}
