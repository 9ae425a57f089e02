#pragma once
// A value against the limits of a numeric parameter, compared as the
// value's own type: 64-bit integers as 64-bit numbers, signed types as
// signed, reals as reals. Limits are converted to that type first. The
// parameter lists of the framework and of the protocol library check typed
// values with it.

#include "CAppVariant.h"
#include "KORVO_Kel_export.h"

#include <QString>

namespace kel::widgets {

// True when the value lies below the minimum or above the maximum (an
// empty limit bounds nothing); raises when a limit does not convert.
KORVO_KEL_EXPORT bool IsOutsideLimits(const CAppVariant& value, const CAppVariant& minimum,
                                      const CAppVariant& maximum);

// The typed text as a value of the type within the limits; false when the
// text is no value of the type or lies outside them.
KORVO_KEL_EXPORT bool ConvertWithinLimits(quint16 type, const QString& text, const CAppVariant& minimum,
                                          const CAppVariant& maximum, CAppVariant& value);

// A limit as the interval message shows it; empty for one without text.
KORVO_KEL_EXPORT QString LimitText(const CAppVariant& limit);

} // namespace kel::widgets
