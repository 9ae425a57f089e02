// Start and stop of the whole stack: repeated through the exported calls
// without leaking threads, descriptors, mails or memory; a failure at every
// start-up step unwinds to nothing; a shutdown that fails half way still
// leaves a stack that starts again.

#include "StackTestSupport.h"
#include "TestLoopback.h"

#include "CipLink.h"

#include "../../os/buffers/Memory.h"
#include "../../os/buffers/OsMsgQ.h"
#include "../../os/buffers/Pool.h"
#include "../../stack/EipStack.h"
#include "../../stack/StackDriver.h"
#include "../../network/StackLayers.h"
#include "../../stack/StackState.h"
#include "../../stack/Timer.h"

#include <gtest/gtest.h>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

const uint32_t kStackLifeLocalIp = OwnLoopback(0x7F510101); // 127.B.1.1

struct Resources
{
    uint32_t threads;
    uint32_t descriptors;
    int32_t memoryBlocks;
    uint32_t queues;
};

Resources Snapshot()
{
    return Resources{ThreadCount(), DescriptorCount(), AS_GetMemoryAccounting().blockCount, OS_MsgQCount()};
}

void ExpectSame(const Resources& before, const char* when)
{
    // Threads end a moment after they signal it.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == before.threads; })) << when;
    const Resources after = Snapshot();
    EXPECT_EQ(after.threads, before.threads) << when;
    EXPECT_EQ(after.descriptors, before.descriptors) << when;
    EXPECT_EQ(after.memoryBlocks, before.memoryBlocks) << when;
    EXPECT_EQ(after.queues, before.queues) << when;
    EXPECT_EQ(MAIL_Pool(), nullptr) << when;
    EXPECT_FALSE(TIMER_Running()) << when;
    EXPECT_EQ(AS_GetStackState(), MODULE_NONEXISTENT) << when;
}

class CipLinkStackLifeTest : public StackFixture
{
protected:
    static uint32_t Init(uint32_t* status, uint32_t receiveMode = CIPLINK_RECEIVE_MODE_PER_REQUEST)
    {
        return CipLink_Init(kStackLifeLocalIp, 5000, receiveMode, status);
    }
    // One start and stop first creates what the library keeps for good (its
    // named mutexes); the counts are taken after it.
    static Resources WarmedUpSnapshot()
    {
        uint32_t status = 0;
        EXPECT_EQ(Init(&status), 1u);
        EXPECT_EQ(CipLink_Exit(&status), 1u) << status;
        return Snapshot();
    }
    // A stop that reported a failure must still leave a driver that starts.
    static void ExpectRestartsAfterFailedExit(const Resources& before, const char* when)
    {
        uint32_t status = 0;
        EXPECT_EQ(CipLink_Exit(&status), 0u) << when;
        EXPECT_EQ(status, CIPLINK_STATUS_SYSTEM_FAILURE) << when;
        ExpectSame(before, when);
        EIP_ResetLayers();
        EXPECT_EQ(Init(&status), 1u) << when << ": " << status;
        EXPECT_EQ(CipLink_Exit(&status), 1u) << when;
    }
};

TEST_F(CipLinkStackLifeTest, InitAndExitHundredTimesLeakNothing)
{
    const Resources before = WarmedUpSnapshot();
    uint32_t status = 0;
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(Init(&status, round % 2), 1u) << "round " << round;
        ASSERT_EQ(status, 0u);
        ASSERT_EQ(AS_GetStackState(), MODULE_STATE_IO_RUNNING);
        ASSERT_TRUE(WaitUntil([] { return MailsInUse() == 0; })) << "round " << round;
        ASSERT_EQ(CipLink_Exit(&status), 1u) << "round " << round;
        ASSERT_EQ(status, 0u);
    }
    ExpectSame(before, "after 100 rounds");
}

TEST_F(CipLinkStackLifeTest, FailureAtEveryStartStepUnwindsCleanly)
{
    TIMER_SetTickSource(nullptr);
    EipInitParameters parameters{kStackLifeLocalIp, 0xFFFF0000u, 0, 5000000, 0};
    ASSERT_TRUE(EIP_Init(&parameters));
    ASSERT_TRUE(EIP_Exit());
    const Resources before = Snapshot();
    for (int step = 0; step < kStepCount; ++step) {
        EIP_SetFailingStep(step);
        EXPECT_FALSE(EIP_Init(&parameters)) << "step " << step;
        ExpectSame(before, ("step " + std::to_string(step)).c_str());
    }
    EIP_SetFailingStep(kStepNone);
    ASSERT_TRUE(EIP_Init(&parameters));
    EXPECT_EQ(AS_GetStackState(), MODULE_READY);
    ASSERT_TRUE(EIP_Exit());
    ExpectSame(before, "after the steps");
}

TEST_F(CipLinkStackLifeTest, FailedStartOfTheDriverReportsNoResource)
{
    uint32_t status = 0;
    EIP_SetFailingStep(kStepTask);
    EXPECT_EQ(Init(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_RESOURCE);
    EXPECT_EQ(CipLink_Exit(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_STARTED);
    EIP_SetFailingStep(kStepNone);
    EXPECT_EQ(Init(&status), 1u);
    EXPECT_EQ(CipLink_Exit(&status), 1u);
}

TEST_F(CipLinkStackLifeTest, ScannerLeftInStandbyStillStopsCleanly)
{
    const Resources before = WarmedUpSnapshot();
    uint32_t status = 0;
    // The scanner cannot start: the stack stays in standby, where the stop
    // of the scanner is refused; the exit must still take it down.
    EIP_Layers().connectionConfigurationState = [] { return static_cast<uint16_t>(1); };
    EXPECT_EQ(Init(&status), 1u) << "the start command is answered even when the scanner stays in standby";
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_STANDBY);
    EXPECT_EQ(CipLink_Exit(&status), 1u);
    ExpectSame(before, "after a standby start");
}

TEST_F(CipLinkStackLifeTest, ExitFailingHalfWayStillStopsEverything)
{
    const Resources before = WarmedUpSnapshot();
    EIP_Layers().deleteAllObjects = [] { return false; };
    uint32_t status = 0;
    ASSERT_EQ(Init(&status), 1u);
    ExpectRestartsAfterFailedExit(before, "after a failed object exit");
}

TEST_F(CipLinkStackLifeTest, OfflineThatIsNeverAnsweredStillShutsDown)
{
    const Resources before = WarmedUpSnapshot();
    EIP_SetCommandTimeoutMs(200);
    // The socket task takes far longer than the command may wait.
    EIP_Layers().closeIoSocket = [] { OsSleepMs(600); };
    uint32_t status = 0;
    ASSERT_EQ(Init(&status), 1u);
    ExpectRestartsAfterFailedExit(before, "after an unanswered offline");
}

TEST_F(CipLinkStackLifeTest, RequestsNeedTheStackOnline)
{
    EmRequest request{kStackLifeLocalIp, 0, 1, 0, nullptr, 0};
    EXPECT_EQ(EipStackDriver().PostEmRequest(request), CIPLINK_STATUS_BAD_ARGUMENT);
    const uint8_t bytes[] = {0x0E, 0x02, 0x20, 0x01, 0x24, 0x01};
    request.bytes = bytes;
    request.length = sizeof bytes;
    EXPECT_EQ(EipStackDriver().PostEmRequest(request), CIPLINK_STATUS_BAD_STACK_STATE);
    EXPECT_FALSE(EipStackDriver().StartDetection(0xFFFFFFFFu));
}

} // namespace
} // namespace ciplink::test
