#pragma once
// The framework library's own string table, looked up by string id.

#include "KORVO_Kel_export.h"

#include <QString>

// The framework text of an id, or an empty text when the table has none.
KORVO_KEL_EXPORT QString KelString(unsigned id);
