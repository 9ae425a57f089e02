#pragma once
// A value against the limits of a numeric parameter, compared as the
// value's own type: 64-bit integers as 64-bit numbers, signed types as
// signed, reals as reals. Limits are converted to that type first.

#include "CAppVariant.h"

namespace kel::widgets {

// True when the value lies below the minimum or above the maximum (an
// empty limit bounds nothing); raises when a limit does not convert.
bool IsOutsideLimits(const CAppVariant& value, const CAppVariant& minimum, const CAppVariant& maximum);

} // namespace kel::widgets
