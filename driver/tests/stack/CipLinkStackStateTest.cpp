// The stack's states and events as a table, and the calls that drive a
// running stack through them.

#include "StackTestSupport.h"
#include "TestLoopback.h"

#include "../../os/ErrorCounters.h"
#include "../../os/OsTask.h"
#include "../../stack/EipStack.h"
#include "../../network/StackLayers.h"
#include "../../stack/StackState.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

// Checks the stack's state machine on two levels. The first tests feed events straight into
// AS_SetStackState and read the state back, with layer hooks that answer from three globals a test
// can flip midway. The later ones start the stack with EIP_Init and drive it by calls: configure,
// online and start lead up to running I/O, and stop, offline and exit lead back down. Posted
// commands and timer work are carried out by the stack task, so those tests poll for the result
// with WaitUntil; error counters show what was refused or failed.
const uint32_t kStackStateLocalIp = OwnLoopback(0x7F510001); // 127.B.0.1

// The three answers live at namespace scope because the hooks that return them are lambdas without
// captures.
bool gConfigurationValid = true;
uint16_t gCcoState = 2;
bool gDeleteConnections = true;

// One row of the table: the events in path are replayed first, then event is the step under test,
// and the state is checked after that step alone.
struct TransitionCase
{
    const char* name;
    std::vector<uint16_t> path; // events from MODULE_NONEXISTENT
    uint16_t event;
    uint16_t expectedState;
    // Expected AS_GoingOnline after the event. It turns true with kEventReady and false again once
    // both the configured and the sockets-open steps have arrived.
    bool expectedGoingOnline;
};

// GoogleTest finds this overload through the namespace of TransitionCase and prints the row's name
// in failure messages instead of its raw bytes.
void PrintTo(const TransitionCase& c, std::ostream* out)
{
    *out << c.name;
}

class CipLinkStackStateTest : public StackFixture, public testing::WithParamInterface<TransitionCase>
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // The globals outlive a test, so a value flipped by the previous one has to be put back
        // before the hooks use it.
        gConfigurationValid = true;
        gCcoState = 2;
        gDeleteConnections = true;
        StackLayers& layers = EIP_Layers();
        layers.configurationValid = [] { return gConfigurationValid; };
        layers.connectionConfigurationState = [] { return gCcoState; };
        layers.deleteAllConnections = [] { return gDeleteConnections; };
        // Sets the value directly instead of sending an event, so that each path begins at the
        // same state whatever ran before.
        AS_SetStackStateValue(MODULE_NONEXISTENT);
    }
    void TearDown() override
    {
        AS_SetStackStateValue(MODULE_NONEXISTENT);
        StackFixture::TearDown();
    }
};

TEST_P(CipLinkStackStateTest, EventMovesTheState)
{
    // For BothStepsGiveStandby the path brings the stack to MODULE_READY with the configured step
    // done; kEventSocketsOpen is then the missing second step, which gives standby and ends going
    // online.
    const TransitionCase& c = GetParam();
    for (uint16_t event : c.path)
        AS_SetStackState(event);
    AS_SetStackState(c.event);
    EXPECT_EQ(AS_GetStackState(), c.expectedState);
    EXPECT_EQ(AS_GoingOnline(), c.expectedGoingOnline);
}

// Events that do not fit the current state must leave it alone, so the table holds refused steps
// beside the accepted ones. A second kEventReady in standby is the way back: it gives MODULE_READY
// with going online true again.
const TransitionCase kTransitions[] = {
    {"ReadyStartsGoingOnline", {}, kEventReady, MODULE_READY, true},
    {"ConfiguredAloneStaysReady", {kEventReady}, kEventStackConfigured, MODULE_READY, true},
    {"SocketsAloneStayReady", {kEventReady}, kEventSocketsOpen, MODULE_READY, true},
    {"BothStepsGiveStandby",
     {kEventReady, kEventStackConfigured},
     kEventSocketsOpen,
     MODULE_STATE_STANDBY,
     false},
    {"SocketsWhileNotGoingOnlineChangeNothing", {}, kEventSocketsOpen, MODULE_NONEXISTENT, false},
    {"StartScannerFromStandby",
     {kEventReady, kEventStackConfigured, kEventSocketsOpen},
     kEventStartScanner,
     MODULE_STATE_IO_RUNNING,
     false},
    {"StartScannerWhileReadyChangesNothing", {kEventReady}, kEventStartScanner, MODULE_READY, true},
    {"StopScannerFromRunning",
     {kEventReady, kEventStackConfigured, kEventSocketsOpen, kEventStartScanner},
     kEventStopScanner,
     MODULE_STATE_STANDBY,
     false},
    {"StopScannerInStandbyStays",
     {kEventReady, kEventStackConfigured, kEventSocketsOpen},
     kEventStopScanner,
     MODULE_STATE_STANDBY,
     false},
    {"OfflineReportGivesReady",
     {kEventReady, kEventStackConfigured, kEventSocketsOpen},
     kEventReady,
     MODULE_READY,
     true},
    {"NonexistentFromRunning",
     {kEventReady, kEventStackConfigured, kEventSocketsOpen, kEventStartScanner},
     kEventNonexistent,
     MODULE_NONEXISTENT,
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, CipLinkStackStateTest, testing::ValuesIn(kTransitions),
                         [](const testing::TestParamInfo<TransitionCase>& testCase) {
                             // The row name becomes part of the test name, so it must be unique in
                             // the table and hold only letters and digits.
                             return testCase.param.name;
                         });

TEST_F(CipLinkStackStateTest, InvalidConfigurationKeepsStandbyAndCounts)
{
    for (uint16_t event : {kEventReady, kEventStackConfigured, kEventSocketsOpen})
        AS_SetStackState(event);
    // Flipped only after standby is reached, so that the start of the scanner is the step that
    // meets the invalid configuration.
    gConfigurationValid = false;
    // Compared as a difference, so the test does not depend on the counter starting at zero.
    const uint8_t before = AS_GetErrorCounter(26);
    AS_SetStackState(kEventStartScanner);
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_STANDBY);
    EXPECT_EQ(AS_GetErrorCounter(26), before + 1);
}

TEST_F(CipLinkStackStateTest, ConfigurationObjectNotReadyKeepsStandby)
{
    for (uint16_t event : {kEventReady, kEventStackConfigured, kEventSocketsOpen})
        AS_SetStackState(event);
    // SetUp answers 2, with which the scanner starts; with 1 the same event must leave the stack
    // in standby.
    gCcoState = 1;
    AS_SetStackState(kEventStartScanner);
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_STANDBY);
}

TEST_F(CipLinkStackStateTest, FailedConnectionDeletionKeepsRunning)
{
    for (uint16_t event : {kEventReady, kEventStackConfigured, kEventSocketsOpen, kEventStartScanner})
        AS_SetStackState(event);
    // Leaving the running state depends on the connections being deleted; when the hook reports
    // failure, the stop event must not move the state to standby.
    gDeleteConnections = false;
    AS_SetStackState(kEventStopScanner);
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_IO_RUNNING);
}

TEST_F(CipLinkStackStateTest, StateTestUsesOneBitPerState)
{
    struct Case
    {
        uint16_t state, mask;
        bool passes;
    };
    // State n is tested by the bit 2 << n: state 0 by 2, state 1 by 4, state 2 by 8 and state 3 by
    // 16. Mask 24 is 8 + 16, so it passes states 2 and 3 and rejects 0 and 1.
    const Case cases[] = {{0, 2, true},  {1, 4, true},   {2, 24, true},
                          {3, 24, true}, {1, 24, false}, {0, 24, false}};
    for (const Case& c : cases) {
        AS_SetStackStateValue(c.state);
        EXPECT_EQ(AS_StateTest(c.mask), c.passes) << "state " << c.state << " mask " << c.mask;
    }
}

// A running stack, on a hand-driven tick.
class CipLinkStackCommandTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // Installed before a test calls Init, so the stack's timer starts on this source and time
        // moves only when a test calls Tick.
        TIMER_SetTickSource(&m_ticks);
    }
    bool Init()
    {
        EipInitParameters parameters{kStackStateLocalIp, 0xFFFF0000u, 0, 5000000, 0};
        return EIP_Init(&parameters);
    }

    // Handed out by address; as a fixture member it still exists while TearDown runs.
    ManualTickSource m_ticks;
};

TEST_F(CipLinkStackCommandTest, DrivesThroughEveryStateAndBack)
{
    ASSERT_TRUE(Init());
    EXPECT_EQ(AS_GetStackState(), MODULE_READY);
    // Init itself completes the configured step, so opening the sockets is the one step left for
    // EIP_Online.
    EXPECT_EQ(AS_OnlineSteps(), kEventStackConfigured);
    EXPECT_FALSE(EIP_Online()) << "no configuration loaded";
    // An empty configuration is accepted and counts as loaded, which is what lets the next
    // EIP_Online succeed.
    ASSERT_TRUE(EIP_Configure(nullptr, 0, nullptr));
    ASSERT_TRUE(EIP_Online());
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_STANDBY);
    EXPECT_TRUE(EIP_HandlerOnline());
    EXPECT_GE(EIP_SendingSocket(), 0);
    ASSERT_TRUE(EIP_Start());
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_IO_RUNNING);
    // The refused exit must leave the stack running, since the EIP_Stop that follows still has to
    // succeed.
    EXPECT_FALSE(EIP_Exit()) << "not offline";
    ASSERT_TRUE(EIP_Stop());
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_STANDBY);
    ASSERT_TRUE(EIP_Offline());
    EXPECT_EQ(AS_GetStackState(), MODULE_READY);
    EXPECT_FALSE(EIP_HandlerOnline());
    EXPECT_EQ(EIP_SendingSocket(), -1);
    ASSERT_TRUE(EIP_Exit());
    EXPECT_EQ(AS_GetStackState(), MODULE_NONEXISTENT);
    // Exit also drops the loaded configuration, so a new start has to configure again before going
    // online.
    EXPECT_FALSE(EIP_ConfigurationLoaded());
}

TEST_F(CipLinkStackCommandTest, RefusedCallsSendNothing)
{
    ASSERT_TRUE(Init());
    // The second start must fail without disturbing the first, hence the state check after it.
    EXPECT_FALSE(Init()) << "second start";
    EXPECT_EQ(AS_GetStackState(), MODULE_READY);
    EXPECT_FALSE(EIP_Start());
    EXPECT_FALSE(EIP_Stop());
    EXPECT_FALSE(EIP_Offline());
    ASSERT_TRUE(EIP_Configure(nullptr, 0, nullptr));
    ASSERT_TRUE(EIP_Online());
    // A configuration is accepted in MODULE_READY but refused once the stack is online.
    EXPECT_FALSE(EIP_Configure(nullptr, 0, nullptr));
    EXPECT_FALSE(EIP_Stop()) << "standby is not running";
}

TEST_F(CipLinkStackCommandTest, InvalidConfigurationLeavesStandbyAndStopIsRefused)
{
    EIP_Layers().configurationValid = [] { return false; };
    ASSERT_TRUE(Init());
    ASSERT_TRUE(EIP_Configure(nullptr, 0, nullptr));
    ASSERT_TRUE(EIP_Online());
    // True means that the command was answered, not that the scanner runs; a caller has to read
    // the state to know.
    EXPECT_TRUE(EIP_Start()) << "answered";
    EXPECT_EQ(AS_GetStackState(), MODULE_STATE_STANDBY);
    EXPECT_FALSE(EIP_Stop());
}

TEST_F(CipLinkStackCommandTest, FailedOnlineReportKeepsTheStackOffline)
{
    // Puts the opening of the server sockets on the path to online, so that the failing hook below
    // can break it.
    EIP_SetAdapterSide(true);
    EIP_Layers().openServerSockets = [](uint32_t) { return false; };
    ASSERT_TRUE(Init());
    ASSERT_TRUE(EIP_Configure(nullptr, 0, nullptr));
    const uint8_t before = AS_GetErrorCounter(332);
    EXPECT_FALSE(EIP_Online());
    EXPECT_EQ(AS_GetStackState(), MODULE_READY);
    EXPECT_FALSE(EIP_HandlerOnline());
    EXPECT_EQ(AS_GetErrorCounter(332), before + 1);
    EIP_SetAdapterSide(false);
    // The failed online left the stack in MODULE_READY, from which an exit is allowed without a
    // call to EIP_Offline.
    EXPECT_TRUE(EIP_Exit());
}

TEST_F(CipLinkStackCommandTest, UnknownCommandsAreCountedInEitherMode)
{
    ASSERT_TRUE(Init());
    const uint8_t offlineBefore = AS_GetErrorCounter(334);
    // True only says that the mail was posted. The stack task rejects it later, so the counter is
    // polled: 334 while offline, 335 once online.
    ASSERT_TRUE(EIP_PostCommand(99, nullptr, 0));
    EXPECT_TRUE(WaitUntil([&] { return AS_GetErrorCounter(334) == offlineBefore + 1; }));
    ASSERT_TRUE(EIP_Configure(nullptr, 0, nullptr));
    ASSERT_TRUE(EIP_Online());
    const uint8_t onlineBefore = AS_GetErrorCounter(335);
    ASSERT_TRUE(EIP_PostCommand(99, nullptr, 0));
    EXPECT_TRUE(WaitUntil([&] { return AS_GetErrorCounter(335) == onlineBefore + 1; }));
}

// Mails that arrive while the stack task is busy are all handled in its next
// wake-up, not one per tick: no tick comes here at all.
TEST_F(CipLinkStackCommandTest, MailsPostedTogetherAreHandledWithoutATick)
{
    ASSERT_TRUE(Init());
    constexpr int kMails = 5;
    const uint8_t before = AS_GetErrorCounter(334);
    OS_SemTake(EIP_StackLock()); // the stack task is held as if busy
    // Posting succeeds while the lock is held, so the five mails pile up before the task can
    // handle them.
    for (int i = 0; i < kMails; ++i)
        ASSERT_TRUE(EIP_PostCommand(99, nullptr, 0));
    OS_SemGive(EIP_StackLock());
    EXPECT_TRUE(WaitUntil([&] { return AS_GetErrorCounter(334) == before + kMails; }))
        << "handled " << AS_GetErrorCounter(334) - before << " of " << kMails;
}

// Atomic because the stack task increments the counts while the test thread reads them.
std::atomic<int> gLinkTimerRuns{0};
std::atomic<int> gRackChecks{0};

TEST_F(CipLinkStackCommandTest, StackTaskRunsTheTimersFromInjectedTicks)
{
    gLinkTimerRuns.store(0);
    gRackChecks.store(0);
    EIP_Layers().linkTimers = [] { ++gLinkTimerRuns; };
    EIP_Layers().rackOptimisationCheck = [] { ++gRackChecks; };
    ASSERT_TRUE(Init());
    ASSERT_TRUE(m_ticks.Started());
    EXPECT_EQ(m_ticks.PeriodMs(), 1u);
    // Real time passes here without a tick, which shows that the timer work follows the injected
    // ticks and not the clock.
    OsSleepMs(20);
    EXPECT_EQ(gLinkTimerRuns.load(), 0) << "no tick, no timer work";
    m_ticks.Tick(30);
    // The link timers run every 10 ticks, so 30 ticks give 3 runs; the 70 after them complete 100
    // ticks, 10 runs and the first slow pass.
    EXPECT_TRUE(WaitUntil([] { return gLinkTimerRuns.load() == 3; }));
    m_ticks.Tick(70);
    EXPECT_TRUE(WaitUntil([] { return gRackChecks.load() == 1; })) << "slow timer 1 at the first 100 ms pass";
    // Read without waiting: the tenth link run must be over by the time the rack check of the same
    // pass has run.
    EXPECT_EQ(gLinkTimerRuns.load(), 10);
}

} // namespace
} // namespace ciplink::test
