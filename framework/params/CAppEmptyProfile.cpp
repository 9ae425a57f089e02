/*
 * Makes a class's empty profile: two empty strings, false and no icon.
 */
#include "CAppEmptyProfile.h"

#include "CAppParamProfiles.h"

namespace kel::detail {

void CreateEmptyProfile(CAppResources* resources, const QString& className)
{
    CreateBuiltInProfile(resources, className, QString(), QString(), false, ProfileIcons::None);
}

} // namespace kel::detail
