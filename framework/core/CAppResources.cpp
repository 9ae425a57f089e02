/*
 * Looks up texts for parameters in profiles, which are groups held here under an alias or a class
 * name. Load first picks the parameter's profile, then tries a rule that computes the text, and
 * last a fixed text entry. Both entries are searched for through FindWithDefault, and an entry's
 * name carries its content: the rule's alias or the text itself.
 */
#include "CAppResources.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppRuleValue.h"
#include "CAppTools.h"

#include <memory>

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadAliasText = 57796;
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppResources, CAppParamGroup)

CAppResources::CAppResources() = default;

CAppResources::~CAppResources() = default;

CAppParamGroup* CAppResources::CreateProfile(const QString& name)
{
    auto profile = std::make_unique<CAppParamGroup>();
    if (!SetAt(name, profile.get(), ADD_KEY))
        KEL_THROW(kBadPointerText);
    // A successful SetAt does not prove that the new group was stored, so the holder of the name
    // is looked up. Ownership is released only if that is the new group; otherwise the unique_ptr
    // deletes it.
    CAppParam* held = nullptr;
    GetAt<CAppParam>(name, held);
    if (held == profile.get())
        return profile.release();
    // The name was taken: a new group would not be held, and what the caller
    // put into it would be lost, so the profile that holds the name is given.
    return held ? held->GetGroup() : nullptr;
}

CAppParamGroup* CAppResources::FindProfile(CAppParam* param)
{
    if (!param)
        KEL_THROW(kBadPointerText);
    const QString alias = param->GetAlias();
    // An alias without a profile is only traced, and the class name is tried next. If that fails
    // too the method throws, so callers never get null.
    if (!alias.isEmpty()) {
        CAppParamGroup* profile = nullptr;
        if (GetAt<CAppParamGroup>(alias, profile) && profile)
            return profile;
        CAppDebug::GetLogger()->Trace(CAppTools::LoadStringW(kBadAliasText), alias, param->GetKey(), GetKey());
    }
    CAppParamGroup* profile = nullptr;
    if (GetAt<CAppParamGroup>(param->GetClassName(), profile) && profile)
        return profile;
    KEL_THROW(kBadPointerText);
}

CAppParamGroup* CAppResources::DefaultProfile(const QString& profileName)
{
    QString name;
    // The entry's name is itself an alias: for profile X, an entry X\SYS_DEFAULT named "base"
    // leads to the profile BASE. Null means that the entry, the class name or the profile is
    // missing.
    if (!FindName(profileName + QStringLiteral("\\SYS_DEFAULT"), name, nullptr))
        return nullptr;
    const QString className = CAppDynamic::GetClassByAlias(name, QStringLiteral("Param "));
    CAppParamGroup* profile = nullptr;
    if (className.isEmpty())
        return nullptr;
    GetAt<CAppParamGroup>(className, profile);
    return profile;
}

int CAppResources::FindNameWithDefault(CAppParam* profile, const QString& key, QString& text)
{
    CAppParam* entry = nullptr;
    // On a miss the caller's text is left unchanged.
    if (!FindWithDefault<CAppParam>(profile, key, entry) || !entry)
        return 0;
    text = entry->GetName();
    return 1;
}

int CAppResources::Load(QString& text, CAppParam* param, const QString& key)
{
    CAppParamGroup* profile = FindProfile(param);
    CAppParam* entry = nullptr;
    // For the key UNIT this looks for UNIT_RULE, and UNIT_VALUE is used only if no rule can be
    // run.
    if (FindWithDefault<CAppParam>(profile, key + QStringLiteral("_RULE"), entry) && entry) {
        const QString className = CAppDynamic::GetClassByAlias(entry->GetName(), QStringLiteral("Rule "));
        CAppRuleValue* created = nullptr;
        // A rule whose class cannot be created is no error; control falls through to the fixed
        // text.
        if (CAppDynamic::CreateByName<CAppRuleValue>(created, className) && created) {
            std::unique_ptr<CAppRuleValue> rule(created);
            // The rule gets its entry and these resources before GetValue runs, and is deleted
            // once the text is taken.
            rule->SetProfile(entry);
            rule->SetResources(this);
            text = rule->GetValue(param);
            return 1;
        }
    }
    return FindNameWithDefault(profile, key + QStringLiteral("_VALUE"), text);
}
