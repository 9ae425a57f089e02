#pragma once
// The built-in profiles of the framework's parameter classes: each class's
// resources initialiser makes one under its class name.

#include <QString>

class CAppResources;

namespace kel::detail {

// The icon set a built-in profile registers.
enum class ProfileIcons {
    None,
    Value, // plain, read-only and expert icons of value parameters
    Group, // plain and read-only icons of groups
};

// Creates the profile under the class name with, when named, a link entry
// (a group named by the link, under an automatically numbered "SYS_LINK"
// key), an icon entry ("SYS_ICON_VALUE" named by the registration alias)
// and the icons under the registration alias. Raises "Bad pointer" when
// the profile or an entry cannot be made.
void CreateBuiltInProfile(CAppResources* resources, const QString& className,
                          const QString& registrationAlias, const QString& linkName, bool withIconEntry,
                          ProfileIcons icons);

} // namespace kel::detail
