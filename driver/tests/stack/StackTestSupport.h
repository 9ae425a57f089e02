#pragma once
// Helpers for the stack tests: counting the process's threads and
// descriptors, a hand-driven tick source, and a fixture that gives every
// test a stopped stack with the layer table as built.

#include "../../os/OsWait.h"
#include "../../stack/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace ciplink::test {

// Entries of /proc/self/task and /proc/self/fd.
uint32_t ThreadCount();
uint32_t DescriptorCount();

// Mail buffers of the stack's pool in use; 0xFFFFFFFF without a pool.
uint32_t MailsInUse();

// Waits at most timeoutMs for the condition, polling every millisecond.
bool WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs = 3000);

// Ticks only when told to.
class ManualTickSource final : public TimerTickSource
{
public:
    bool Start(uint32_t periodMs, TimerCallback tick) override;
    void Stop() override;
    void Tick(uint32_t count = 1);
    bool Started() const { return m_tick.load() != nullptr; }
    uint32_t PeriodMs() const { return m_periodMs.load(); }

private:
    std::atomic<TimerCallback> m_tick{nullptr};
    std::atomic<uint32_t> m_periodMs{0};
};

// A fresh, stopped stack for each test; whatever the test started is
// stopped and the layers, faults and tick source are put back.
class StackFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Stops the scanner, goes offline and ends the stack, each step
    // expected to succeed, from whichever state the test reached.
    static void EndStackStepByStep();
};

} // namespace ciplink::test
