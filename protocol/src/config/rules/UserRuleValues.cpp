/*
 * Gives the rules typed readings of an edited variant. The four reading functions pass through
 * converted, which changes a separate copy to the wanted type, and then take the raw member that
 * belongs to that type. The caller's variant is not modified.
 */
#include "UserRuleValues.h"

#include "UserConfigKeys.h"

#include "BaseHostMessages.h"

#include "CAppParam.h"
#include "CAppTools.h"

namespace {

std::optional<CAppVariant> converted(const CAppVariant& value, quint16 type)
{
    // Whatever ChangeTypeThrow raises ends here as "no value", so the reading functions do not
    // pass a conversion error on to the rule.
    try {
        CAppVariant result;
        result.ChangeTypeThrow(type, &value);
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

std::optional<quint32> RuleUnsignedValue(const CAppVariant& value)
{
    const std::optional<CAppVariant> result = converted(value, CAppVariant::VT_UI4);
    return result ? std::optional<quint32>(quint32(result->RawUnsigned())) : std::nullopt;
}

std::optional<quint8> RuleByteValue(const CAppVariant& value)
{
    const std::optional<CAppVariant> result = converted(value, CAppVariant::VT_UI1);
    return result ? std::optional<quint8>(quint8(result->RawUnsigned())) : std::nullopt;
}

std::optional<double> RuleRealValue(const CAppVariant& value)
{
    const std::optional<CAppVariant> result = converted(value, CAppVariant::VT_R8);
    return result ? std::optional<double>(result->RawReal()) : std::nullopt;
}

std::optional<QString> RuleTextValue(const CAppVariant& value)
{
    const std::optional<CAppVariant> result = converted(value, CAppVariant::VT_BSTR);
    return result ? std::optional<QString>(result->RawText()) : std::nullopt;
}

void ShowRuleField(CAppParam* param, bool shown)
{
    // The first argument names the flags to clear, the second those to set; the unused one is 0.
    if (param)
        param->ModifyFlags(shown ? userkeys::kFlagHidden : 0, shown ? 0 : userkeys::kFlagHidden);
}

int RefuseCodesAbove255(const QString& text)
{
    constexpr unsigned kNonAsciiText = 11009;
    for (QChar character : text) {
        // The limit is 255, not 127: "é" (233) passes, "€" (8364) is refused. Returning at the
        // first hit shows the message once per text.
        if (character.unicode() > 255) {
            CAppTools::MessageBoxW(ProtocolString(kNonAsciiText), kBoxOk);
            return 1;
        }
    }
    return 0;
}
