// Thread and descriptor counts from /proc, the manual tick source and the
// stack fixture.

#include "StackTestSupport.h"

#include "../../stack/CipLinkStack.h"

#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Mail.h"
#include "../../os/buffers/Pool.h"
#include "../../stack/EipStack.h"
#include "../../stack/StackDriver.h"
#include "../../network/StackLayers.h"
#include "../../stack/StackState.h"

#include <filesystem>

namespace ciplink::test {

namespace {

// A folder that can't be opened gives an end iterator and so a count of 0, and an error while
// stepping ends the loop. The error_code overloads are what keep both cases from throwing.
uint32_t EntriesOf(const char* folder)
{
    uint32_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

} // namespace

uint32_t ThreadCount()
{
    return EntriesOf("/proc/self/task");
}

uint32_t DescriptorCount()
{
    // The iterator's own descriptor is counted every time alike.
    return EntriesOf("/proc/self/fd");
}

uint32_t MailsInUse()
{
    PoolInfo info{};
    return POOL_Info(MAIL_Pool(), info) ? info.usedCount : 0xFFFFFFFFu;
}

bool WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs)
{
    const uint32_t start = OsTickCountMs();
    while (!condition()) {
        // The unsigned difference stays right when 32-bit ticks wrap: from 0xFFFFFFF0 to 0x10 it
        // is 32 ms. At the deadline the condition gets one last check, so a change during the
        // final sleep still counts.
        if (OsTickCountMs() - start >= timeoutMs)
            return condition();
        OsSleepMs(1);
    }
    return true;
}

bool ManualTickSource::Start(uint32_t periodMs, TimerCallback tick)
{
    m_periodMs.store(periodMs);
    // Stored after the period, so whoever sees Started() true also reads the period of this start.
    m_tick.store(tick);
    return true;
}

void ManualTickSource::Stop()
{
    m_tick.store(nullptr);
}

void ManualTickSource::Tick(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        // Loaded anew for each tick, so a Stop() made from inside the callback silences the ticks
        // left in count.
        TimerCallback tick = m_tick.load();
        if (tick != nullptr)
            tick();
    }
}

void StackFixture::SetUp()
{
    CipLinkInstallStack(nullptr);
    AS_ResetErrorCounters();
    EIP_ResetLayers();
    EIP_SetFailingStep(kStepNone);
}

void StackFixture::EndStackStepByStep()
{
    // Separate tests instead of an else chain: the state is read again after each step, so a
    // running stack passes through all three calls, while one in standby joins at the second.
    if (AS_GetStackState() == MODULE_STATE_IO_RUNNING) {
        EXPECT_TRUE(EIP_Stop());
    }
    if (AS_GetStackState() == MODULE_STATE_STANDBY) {
        EXPECT_TRUE(EIP_Offline());
    }
    if (AS_GetStackState() != MODULE_NONEXISTENT) {
        EXPECT_TRUE(EIP_Exit());
    }
}

void StackFixture::TearDown()
{
    EipStackDriver().Stop();
    if (AS_GetStackState() != MODULE_NONEXISTENT)
        EIP_Shutdown();
    EIP_SetFailingStep(kStepNone);
    EIP_ResetLayers();
    EIP_SetCommandTimeoutMs(10000);
    TIMER_SetTickSource(nullptr);
}

} // namespace ciplink::test
