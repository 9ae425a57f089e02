#pragma once
// What the rule and link classes share: the empty profile each makes under
// its class name, and the text ids of their faults.

#include <QString>

class CAppResources;

namespace kel::detail {

constexpr unsigned kBaseClassCallText = 57827;
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadCountOfElementText = 57826;

// Creates the empty profile of a class; raises "Bad pointer" when it
// cannot be made.
void CreateEmptyProfile(CAppResources* resources, const QString& className);

} // namespace kel::detail
