#pragma once
// Holding one of the driver interface's mutexes for a scope, with a bounded
// wait.

#include "NamedMutex.h"

#include <cstdint>

namespace ciplink {

// How long any API call waits for one of the driver's locks before it gives
// up with status 52.
constexpr uint32_t kApiLockWaitMs = 10000;

// Holds a named mutex for a scope, obtained within kApiLockWaitMs.
class ApiLock
{
public:
    explicit ApiLock(NamedMutex* mutex);
    ~ApiLock();
    ApiLock(const ApiLock&) = delete;
    ApiLock& operator=(const ApiLock&) = delete;
    bool Obtained() const { return m_obtained; }

private:
    NamedMutex* m_mutex;
    bool m_obtained = false;
};

} // namespace ciplink
