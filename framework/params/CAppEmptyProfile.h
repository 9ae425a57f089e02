#pragma once
// The profile that the rule, link, control and page classes make in a
// resources object: an empty one under the class name.

#include "KORVO_Kel_export.h"

#include <QString>

class CAppResources;

namespace kel::detail {

// Creates the empty profile of a class; raises "Bad pointer" when it
// cannot be made.
KORVO_KEL_EXPORT void CreateEmptyProfile(CAppResources* resources, const QString& className);

} // namespace kel::detail

// Defines the resources initialiser of a class whose profile is the empty
// one under its class name.
#define KEL_IMPLEMENT_EMPTY_PROFILE(ClassName)                                                               \
    void ClassName::_ResourcesInit(CAppResources* resources)                                                 \
    {                                                                                                        \
        kel::detail::CreateEmptyProfile(resources, QStringLiteral(#ClassName));                              \
    }
