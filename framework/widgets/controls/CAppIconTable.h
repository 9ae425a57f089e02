#pragma once
// The icons of the loaded libraries by icon resource number: a library
// registers its icons when it loads; a number without a registered icon is
// looked for as the embedded file ":/icons/<number>.png". A number that
// names neither gives a null icon.

#include "KORVO_Kel_export.h"

#include <QIcon>

namespace kel::widgets {

KORVO_KEL_EXPORT void RegisterIcon(unsigned resourceNumber, const QIcon& icon);
KORVO_KEL_EXPORT void UnregisterIcon(unsigned resourceNumber);
KORVO_KEL_EXPORT QIcon FindIcon(unsigned resourceNumber);

} // namespace kel::widgets
