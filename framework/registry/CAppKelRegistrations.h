#pragma once
// The framework's own registration table, in the order its classes are
// registered (which is also the order of the profiles that a resources
// object makes for them). The registry reads it when the library loads; it
// is built with the widgets, since it lists the classes of every unit.

#include "CAppDynamic.h"

#include <cstddef>

namespace kel::detail {

const CAppDynamic::ST_REGISTRATION* FrameworkRegistrations(std::size_t& count);

} // namespace kel::detail
