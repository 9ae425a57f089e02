#pragma once
// The per-process named mutexes of the driver interface.

#include "../os/OsMutex.h"

#include <string>
#include <utility>

namespace ciplink {

// A mutex named by a base name followed by the process ID in decimal. The
// driver's callers all live in this process, so an in-process recursive
// mutex serves; the name is kept for traces.
class NamedMutex
{
public:
    explicit NamedMutex(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    OsMutex& Mutex() { return m_mutex; }

private:
    std::string m_name;
    OsMutex m_mutex;
};

// "<base><process ID>", the base cut to 63 characters.
std::string NamedMutexName(const char* baseName);

} // namespace ciplink
