// Names of the per-process mutexes.

#include "NamedMutex.h"

#include "../os/OsWait.h"

namespace ciplink {

namespace {

constexpr size_t kMaxBaseName = 63;

} // namespace

std::string NamedMutexName(const char* baseName)
{
    return std::string(baseName).substr(0, kMaxBaseName) + std::to_string(OsProcessId());
}

} // namespace ciplink
