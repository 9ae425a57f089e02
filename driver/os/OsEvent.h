#pragma once
// An auto-reset event whose waits are bounded.

#include "OsWait.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ciplink {

// An auto-reset event: Set wakes one waiter (or the next one to wait).
class OsEvent final : public OsWaitable
{
public:
    WaitResult Wait(uint32_t timeoutMs) override;
    void Set();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

} // namespace ciplink
