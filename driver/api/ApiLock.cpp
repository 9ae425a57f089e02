// Scoped holding of a named mutex.

#include "ApiLock.h"

namespace ciplink {

ApiLock::ApiLock(NamedMutex* mutex) : m_mutex(mutex)
{
    m_obtained = m_mutex != nullptr && m_mutex->Mutex().Wait(kApiLockWaitMs) == WaitResult::Obtained;
}

ApiLock::~ApiLock()
{
    if (m_obtained)
        m_mutex->Mutex().Release();
}

} // namespace ciplink
