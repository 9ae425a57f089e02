#pragma once
// The wake-up object a thread waiting in poll() is woken with.

namespace ciplink {

// A counter a thread can wait on with poll(): every Signal adds one, every
// Consume takes one. The kernel's eventfd does this directly, so no loopback
// socket pair (and no port) is needed for it.
class WakeEvent
{
public:
    WakeEvent() = default;
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    bool Open();
    void Close();
    // The descriptor to poll for reading; -1 when not open.
    int Handle() const { return m_descriptor; }
    bool Signal();
    // Takes one signal without waiting; false when none is pending.
    bool Consume();

private:
    int m_descriptor = -1;
};

} // namespace ciplink
