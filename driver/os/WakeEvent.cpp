// The wake-up object over the kernel's eventfd.

#include "WakeEvent.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace ciplink {

WakeEvent::~WakeEvent()
{
    Close();
}

bool WakeEvent::Open()
{
    Close();
    // Semaphore mode: each read takes one signal, as each wake-up datagram
    // of a socket pair would be read one by one.
    m_descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    return m_descriptor >= 0;
}

void WakeEvent::Close()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
}

bool WakeEvent::Signal()
{
    const uint64_t one = 1;
    return m_descriptor >= 0 && write(m_descriptor, &one, sizeof one) == static_cast<ssize_t>(sizeof one);
}

bool WakeEvent::Consume()
{
    uint64_t value = 0;
    return m_descriptor >= 0 &&
           read(m_descriptor, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

} // namespace ciplink
