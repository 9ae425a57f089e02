// The checks and the lock at the start of the exported calls.

#include "ReadyApiLock.h"

#include "CipLinkApi.h"

namespace ciplink {

ReadyApiLock::ReadyApiLock(uint32_t* status)
    : m_ready(CipLinkCheckReady(status)), m_lock(m_ready ? CipLinkApi().apiMutex.load() : nullptr)
{
    if (m_ready && !m_lock.Obtained())
        *status = CIPLINK_STATUS_SYSTEM_FAILURE;
}

} // namespace ciplink
