#pragma once
// An auto-reset event whose waits are bounded.

#include "OsWait.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ciplink {

// An auto-reset event: Set wakes one waiter (or the next one to wait).
class HandOffSpin;

class OsEvent final : public OsWaitable
{
public:
    WaitResult Wait(uint32_t timeoutMs) override;
    // Spins on the spin first, then waits as Wait does.
    WaitResult WaitSpinning(uint32_t timeoutMs, HandOffSpin& spin);
    void Set();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled = false;
    // Mirrors m_signalled for a spinning waiter.
    std::atomic<bool> m_ready{false};
};

} // namespace ciplink
