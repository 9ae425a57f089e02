#include "CAppDebug.h"

#include "CAppDebugLogger.h"

CAppDebug::Logger* CAppDebug::GetLogger()
{
    static Logger logger;
    return &logger;
}

unsigned CAppDebug::GetMemoryUsed()
{
    return GetLogger()->MemoryUsed();
}

namespace {
// Builds the logger while the library loads, so that its first line is the
// load time and its file is written when the library unloads.
const CAppDebug::Logger* const kLoggerAtLoad = CAppDebug::GetLogger();
} // namespace
