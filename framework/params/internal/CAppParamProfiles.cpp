/*
 * Fills the profile of one class in the resources with its standard content: a link entry, an icon
 * entry and the icon images, each of them optional. The icon entry is made from the same alias
 * under which the images are added, which ties the two together.
 */
#include "CAppParamProfiles.h"

#include "CAppException.h"
#include "CAppParamValue.h"
#include "CAppResources.h"

#include <memory>

namespace {
constexpr unsigned kBadPointerText = 57811;

// Inserts the entry into the profile; raises when it is not held.
void insertEntry(CAppParamGroup* profile, const QString& key, std::unique_ptr<CAppParam> entry,
                 CAppParamGroup::EN_ADD_MODE mode)
{
    // The parent, not the result of SetAt, decides whether the profile took the entry; if it did
    // not, the raise frees it.
    profile->SetAt(key, entry.get(), mode);
    if (entry->GetParent() != profile)
        KEL_THROW(kBadPointerText);
    (void)entry.release();
}
} // namespace

namespace kel::detail {

void CreateBuiltInProfile(CAppResources* resources, const QString& className,
                          const QString& registrationAlias, const QString& linkName, bool withIconEntry,
                          ProfileIcons icons)
{
    if (!resources)
        KEL_THROW(kBadPointerText);
    // A class name already taken gives back the existing profile, and the entries below then go
    // into that one.
    CAppParamGroup* profile = resources->CreateProfile(className);
    if (!profile)
        KEL_THROW(kBadPointerText);
    if (!linkName.isEmpty())
        insertEntry(profile, QStringLiteral("SYS_LINK"), std::make_unique<CAppParamGroup>(linkName),
                    CAppParamGroup::ADD_AUTO_KEY);
    if (withIconEntry)
        insertEntry(profile, QStringLiteral("SYS_ICON_VALUE"),
                    std::make_unique<CAppParamValue>(registrationAlias), CAppParamGroup::ADD_KEY);
    struct Icon
    {
        const char* suffix;
        quint32 resource;
    };
    // An alias "Text" gets the keys "TEXT_", "TEXT_RO" and "TEXT_EX" from this table.
    static constexpr Icon kValueIcons[] = {{"", 13607}, {"RO", 13613}, {"EX", 13630}};
    static constexpr Icon kGroupIcons[] = {{"", 13580}, {"RO", 13581}};
    const auto addIcons = [&](const auto& table) {
        for (const Icon& icon : table)
            resources->AddIcon(registrationAlias, QString::fromLatin1(icon.suffix), icon.resource, 1);
    };
    if (icons == ProfileIcons::Value)
        addIcons(kValueIcons);
    else if (icons == ProfileIcons::Group)
        addIcons(kGroupIcons);
}

} // namespace kel::detail
