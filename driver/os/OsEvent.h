#pragma once
// An auto-reset event whose waits are bounded.

#include "FutexCondition.h"
#include "OsWait.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace ciplink {

// An auto-reset event: Set wakes one waiter (or the next one to wait).
class HandOffSpin;

class OsEvent final : public OsWaitable
{
public:
    OsEvent() = default;
    // Waits for a Set still running in another thread.
    ~OsEvent() override;
    OsEvent(const OsEvent&) = delete;
    OsEvent& operator=(const OsEvent&) = delete;
    WaitResult Wait(uint32_t timeoutMs) override;
    // Spins on the spin first, then waits as Wait does.
    WaitResult WaitSpinning(uint32_t timeoutMs, HandOffSpin& spin);
    void Set();
    // Set in two steps, for a setter that finds the event under a lock of
    // its owner and sets it once that lock is left (so that the woken
    // waiter does not find it held): after AnnounceSet the event is not
    // destroyed before SetAnnounced is done with it.
    void AnnounceSet();
    void SetAnnounced();

private:
    std::mutex m_lock;
    FutexCondition m_changed;
    bool m_signalled = false;
    // Mirrors m_signalled for a spinning waiter.
    std::atomic<bool> m_ready{false};
    // Set calls not yet done with this event.
    std::atomic<uint32_t> m_setting{0};
};

} // namespace ciplink
