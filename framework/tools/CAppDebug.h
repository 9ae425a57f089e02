#pragma once
// Process-wide developer diagnostics: owns the one developer logger.

#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppDebug
{
public:
    class Logger;

    // The logger that lives from the load of the library to its unload, when
    // it writes Log.txt.
    static Logger* GetLogger();

    // Bytes held by the logger's rows (texts, locations and counters).
    static unsigned GetMemoryUsed();

    CAppDebug() = delete;
};
