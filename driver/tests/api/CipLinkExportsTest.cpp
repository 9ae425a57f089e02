// Argument checks and status words of the exports, and the driver's life
// cycle: start, double start, stop, stop while a receive waits.

#include "CipLinkApi.h"
#include "CipLinkApiTestSupport.h"

#include "../../stack/EipStack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using ciplink::test::DriverFixture;

// Checks what the driver's exports return and report in each state. A table of calls runs against
// a stopped driver, once with a status pointer and once without; the life-cycle tests then start
// the driver over the fake stack and look at what reached it. Exports return 1 or 0 and give the
// reason in the status word. CIPLINK_STATUS_NOT_STARTED is reported not only on a stopped driver
// but also by a second start, an identity set too late and an exit during a receive, so it should
// be read together with the return value.
struct CallCase
{
    // Also becomes part of the test's name, so it has to be unique and made of letters and digits.
    std::string name;
    std::function<uint32_t(uint32_t* status)> call;
    uint32_t expectedStatus;
};

// Shared arguments for the calls below. They are globals so that lambdas without captures can use
// them and they outlive the table.
uint8_t gRequest[] = {0x0E, 0x02, 0x20, 0x01, 0x24, 0x01};
uint8_t gReply[64];
uint16_t gReplyLen = sizeof gReply;
uint16_t gTransaction = 1;
uint16_t gHandle = 0;
uint16_t gCount = 1;
uint32_t gExtStatus = 0;
CipLinkDetectedDevice gDevice;
CipLinkInterface gInterfaces[64];
CipLinkConnectionParams gParams{};

// A start whose stack cannot create its task.
uint32_t InitWithFailingStart(uint32_t* status)
{
    // The failure switch belongs to the stack and outlasts the call. It is set back before
    // returning, or later starts over that stack would fail too.
    EIP_SetFailingStep(kStepTask);
    const uint32_t result = CipLink_Init(0x7F000001, 5000, 1, status);
    EIP_SetFailingStep(kStepNone);
    return result;
}

// Every call that needs the driver, made on a stopped driver (and with the
// argument errors that are checked first).
std::vector<CallCase> StoppedCases()
{
    // Arguments are checked before the driver's state: a null pointer or bad handle gives 32 even
    // here, and only a call with valid arguments gets as far as 1125. The handle limits differ by
    // call: deleting refuses 129, while sending lets 256 through to the state check and refuses
    // 257. Receive mode 2 is refused as a bad argument.
    return {
        {"ExitNotStarted", [](uint32_t* s) { return CipLink_Exit(s); }, 1},
        {"StartDetectionNoThread", [](uint32_t* s) { return CipLink_StartDetection(0xFFFFFFFF, s); }, 1125},
        {"GetDeviceDetectedNullOut", [](uint32_t* s) { return CipLink_GetDeviceDetected(nullptr, s); }, 32},
        {"GetDeviceDetectedNoThread", [](uint32_t* s) { return CipLink_GetDeviceDetected(&gDevice, s); },
         1125},
        {"CreateConnectionNullParams",
         [](uint32_t* s) { return CipLink_CreateConnection(0x0A000001, nullptr, &gHandle, s); }, 32},
        {"CreateConnectionNullHandle",
         [](uint32_t* s) { return CipLink_CreateConnection(0x0A000001, &gParams, nullptr, s); }, 32},
        {"CreateConnectionNoThread",
         [](uint32_t* s) { return CipLink_CreateConnection(0x0A000001, &gParams, &gHandle, s); }, 1125},
        {"DeleteConnectionHandle0", [](uint32_t* s) { return CipLink_DeleteConnection(0, s); }, 32},
        {"DeleteConnectionHandle129", [](uint32_t* s) { return CipLink_DeleteConnection(129, s); }, 32},
        {"DeleteConnectionNoThread", [](uint32_t* s) { return CipLink_DeleteConnection(1, s); }, 1125},
        {"SendUnconnectedNullRequest",
         [](uint32_t* s) {
             return CipLink_SendEmReq_UnConnected(0x0A000001, 0, 6, nullptr, &gTransaction, s);
         },
         32},
        {"SendUnconnectedNullTransaction",
         [](uint32_t* s) { return CipLink_SendEmReq_UnConnected(0x0A000001, 0, 6, gRequest, nullptr, s); },
         32},
        {"SendUnconnectedNoThread",
         [](uint32_t* s) {
             return CipLink_SendEmReq_UnConnected(0x0A000001, 0, 6, gRequest, &gTransaction, s);
         },
         1125},
        {"SendConnectedHandle0",
         [](uint32_t* s) { return CipLink_SendEmReq_Connected(0, 0, 6, gRequest, &gTransaction, s); }, 32},
        {"SendConnectedHandle257",
         [](uint32_t* s) { return CipLink_SendEmReq_Connected(257, 0, 6, gRequest, &gTransaction, s); }, 32},
        {"SendConnectedNoThread",
         [](uint32_t* s) { return CipLink_SendEmReq_Connected(256, 0, 6, gRequest, &gTransaction, s); },
         1125},
        {"ReceiveNullReply",
         [](uint32_t* s) {
             return CipLink_ReceiveEmRes(&gTransaction, 0, &gReplyLen, nullptr, s, &gExtStatus);
         },
         32},
        {"ReceiveNullExtStatus",
         [](uint32_t* s) { return CipLink_ReceiveEmRes(&gTransaction, 0, &gReplyLen, gReply, s, nullptr); },
         32},
        {"ReceiveNoThread",
         [](uint32_t* s) {
             return CipLink_ReceiveEmRes(&gTransaction, 0, &gReplyLen, gReply, s, &gExtStatus);
         },
         1125},
        {"SendReceiveUnconnectedNoThread",
         [](uint32_t* s) {
             return CipLink_SendReceiveEm_UnConnected(0x0A000001, 0, 6, gRequest, &gReplyLen, gReply, s,
                                                      &gExtStatus);
         },
         1125},
        {"SendReceiveConnectedHandle0",
         [](uint32_t* s) {
             return CipLink_SendReceiveEm_Connected(0, 0, 6, gRequest, &gReplyLen, gReply, s, &gExtStatus);
         },
         32},
        {"SendReceiveNullReplyLen",
         [](uint32_t* s) {
             return CipLink_SendReceiveEm_UnConnected(0x0A000001, 0, 6, gRequest, nullptr, gReply, s,
                                                      &gExtStatus);
         },
         32},
        {"SetIpInTimeOutBeforeInit", [](uint32_t* s) { return CipLink_SetIpInTimeOut(0x0A000001, s); }, 52},
        {"GetInterfacesNullCount", [](uint32_t* s) { return CipLink_GetInterfaces(nullptr, gInterfaces, s); },
         32},
        {"GetInterfacesNullOut", [](uint32_t* s) { return CipLink_GetInterfaces(&gCount, nullptr, s); }, 32},
        {"InitBadReceiveMode", [](uint32_t* s) { return CipLink_Init(0x7F000001, 5000, 2, s); }, 32},
        {"InitFailingStart", [](uint32_t* s) { return InitWithFailingStart(s); }, 66},
        {"SetIdentityNull", [](uint32_t* s) { return CipLink_SetIdentity(nullptr, s); }, 32},
    };
}

// Prints the case's name in a failure, as the stored function has no readable form.
void PrintTo(const CallCase& c, std::ostream* out)
{
    *out << c.name;
}

class CipLinkStoppedDriver : public testing::TestWithParam<CallCase>
{
};

TEST_P(CipLinkStoppedDriver, ReportsTheStatusOfAStoppedDriver)
{
    // No case expects this value, so a call that leaves the status unwritten fails the check.
    uint32_t status = 12345;
    EXPECT_EQ(GetParam().call(&status), 0u);
    EXPECT_EQ(status, GetParam().expectedStatus);
    // Matters most for the two Init cases, which must not leave a thread behind.
    EXPECT_FALSE(ciplink::CipLinkReceiveThreadRunning());
}

TEST_P(CipLinkStoppedDriver, NullStatusPointerDoesNothing)
{
    // Even calls with valid arguments have to return 0 here rather than write through the null
    // pointer.
    EXPECT_EQ(GetParam().call(nullptr), 0u);
}

// Names each test after its case instead of its index, so adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(CipLinkCalls, CipLinkStoppedDriver, testing::ValuesIn(StoppedCases()),
                         [](const testing::TestParamInfo<CallCase>& param) { return param.param.name; });

// A start that fails midway has to undo what it had set up: no receive thread, no message queues,
// and a state in which Exit finds nothing to stop.
TEST(CipLinkStoppedDriverInit, FailedStartLeavesNothingBehind)
{
    uint32_t status = 0;
    EXPECT_EQ(InitWithFailingStart(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_RESOURCE);
    EXPECT_FALSE(ciplink::CipLinkReceiveThreadRunning());
    EXPECT_EQ(ciplink::MsgQueueTotal(), 0u);
    EXPECT_EQ(CipLink_Exit(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_STARTED);
}

using CipLinkLifeCycle = DriverFixture;

TEST_F(CipLinkLifeCycle, StartsWithTheParametersAndStops)
{
    StartDriver();
    EXPECT_TRUE(ciplink::CipLinkReceiveThreadRunning());
    EXPECT_EQ(m_stack.startedWith.ipAddress, kLocalIp);
    // Init takes no mask or gateway, so these two values come from the driver itself.
    EXPECT_EQ(m_stack.startedWith.subnetMask, 0xFFFF0000u);
    EXPECT_EQ(m_stack.startedWith.gateway, 0u);
    // No identity was set, and SetUp clears any left by an earlier test, so the stack gets a null
    // pointer.
    EXPECT_EQ(m_stack.startedWith.identity, nullptr);
    uint32_t status = 99;
    EXPECT_EQ(CipLink_Exit(&status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    EXPECT_FALSE(ciplink::CipLinkReceiveThreadRunning());
    // Queues left over here would show that stopping does not release everything.
    EXPECT_EQ(ciplink::MsgQueueTotal(), 0u);
}

TEST_F(CipLinkLifeCycle, GeneralTimeoutOfTheSystemsCallIsFiveSeconds)
{
    // The system starts the driver with 5000: five seconds, computed without
    // wrapping.
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Init(kLocalIp, 5000, 1, &status), 1u);
    // Milliseconds become microseconds: 5000 * 1000 = 5000000.
    EXPECT_EQ(m_stack.startedWith.generalEmTimeoutUs, 5000000u);
    // The largest input needs a 64-bit product; in 32 bits it would wrap to 4294966296.
    EXPECT_EQ(ciplink::CipLinkGeneralEmTimeoutUs(0xFFFFFFFFu), 4294967295000ull);
}

TEST_F(CipLinkLifeCycle, SecondInitReportsStartedAndChangesNothing)
{
    StartDriver(CIPLINK_RECEIVE_MODE_PER_REQUEST);
    uint32_t status = 0;
    // Every argument differs from the first start, so any value taken over would show below. The
    // call still returns 1, and only the status tells that the driver was already running.
    EXPECT_EQ(CipLink_Init(0x0A000001, 9999, CIPLINK_RECEIVE_MODE_SHARED, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_STARTED);
    EXPECT_EQ(m_stack.startedWith.ipAddress, kLocalIp);
    EXPECT_EQ(ciplink::CipLinkApi().receiveMode.load(), CIPLINK_RECEIVE_MODE_PER_REQUEST);
}

TEST_F(CipLinkLifeCycle, BadReceiveModeKeepsTheDriverStopped)
{
    uint32_t status = 0;
    EXPECT_EQ(CipLink_Init(kLocalIp, 200, 2, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // Exit tells whether the refused Init left the driver marked as started.
    EXPECT_EQ(CipLink_Exit(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_STARTED);
}

TEST_F(CipLinkLifeCycle, StackThatCannotStartLeavesTheDriverStopped)
{
    m_stack.startResult = false;
    uint32_t status = 0;
    EXPECT_EQ(CipLink_Init(kLocalIp, 200, 0, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_RESOURCE);
    EXPECT_FALSE(ciplink::CipLinkReceiveThreadRunning());
    // The shared reply semaphore must not stay published after a failed start.
    EXPECT_EQ(ciplink::CipLinkApi().sharedReplySemaphore.load(), nullptr);
}

TEST_F(CipLinkLifeCycle, FailedStopStillStopsTheDriver)
{
    StartDriver();
    m_stack.stopResult = false;
    uint32_t status = 0;
    // The stack's failure is reported once, but the driver counts as stopped all the same. A
    // second Exit therefore finds nothing to stop and does not try the stack again.
    EXPECT_EQ(CipLink_Exit(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    EXPECT_EQ(CipLink_Exit(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_STARTED);
}

TEST_F(CipLinkLifeCycle, ExitWhileAReceiveWaitsIsRefused)
{
    // Set before any other thread exists, since the answer mode is a plain member without a lock.
    m_stack.answer = ciplink::test::FakeStack::Answer::Never;
    StartDriver();
    // Nobody answers this request, so the thread stays inside the receive until the short
    // time-outs from StartDriver end it.
    std::thread waiter([] { ciplink::test::SendReceive(0x0A000001, ciplink::test::Request(0x0E)); });
    uint16_t receiving = 0;
    // Waits for the receive counter instead of a fixed time: up to 200 rounds of at least 1 ms,
    // ending as soon as the receive is counted. Exit has to be called while the waiter is still
    // inside.
    for (int i = 0; i < 200 && receiving == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ciplink::CipLinkCounter(ciplink::CounterKind::Receive, ciplink::CounterOperation::Read, &receiving);
    }
    ASSERT_EQ(receiving, 1);
    uint32_t status = 0;
    EXPECT_EQ(CipLink_Exit(&status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_STARTED);
    // A refused exit leaves the driver running, so the waiting receive can end normally.
    EXPECT_TRUE(ciplink::CipLinkReceiveThreadRunning());
    // Joined before TearDown, whose own Exit would otherwise be refused as well and leave the
    // driver running.
    waiter.join();
}

TEST_F(CipLinkLifeCycle, IdentityIsTakenBeforeStartOnly)
{
    CipLinkIdentity identity{};
    identity.wVendorId = 0x1234;
    identity.dwSerialNumber = 0xA1B2C3D4;
    // Longer than the 32 characters the stack is given, to show that the length is cut down. The
    // name is filled to its end without a terminator, so the length alone bounds it.
    identity.byProductNameLength = 40;
    std::memset(identity.szProductName, 'N', sizeof identity.szProductName);
    uint32_t status = 99;
    // Has to come before StartDriver, as the identity is handed over with the start parameters.
    ASSERT_EQ(CipLink_SetIdentity(&identity, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    StartDriver();
    ASSERT_NE(m_stack.startedWith.identity, nullptr);
    EXPECT_EQ(m_stack.startedWith.identity->vendorId, 0x1234);
    EXPECT_EQ(m_stack.startedWith.identity->serialNumber, 0xA1B2C3D4u);
    EXPECT_EQ(m_stack.startedWith.identity->productNameLength, 32);
    // The same identity was accepted before the start, so only the running driver can be the
    // reason for this refusal.
    EXPECT_EQ(CipLink_SetIdentity(&identity, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_STARTED);
}

TEST_F(CipLinkLifeCycle, RestartAfterStopWorks)
{
    StartDriver();
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Exit(&status), 1u);
    // Restarts in the other receive mode, so nothing from the first run may hold the driver to its
    // old one.
    StartDriver(CIPLINK_RECEIVE_MODE_SHARED);
    EXPECT_TRUE(ciplink::CipLinkReceiveThreadRunning());
}

TEST_F(CipLinkLifeCycle, DetectionIsHandedToTheStack)
{
    StartDriver();
    uint32_t status = 99;
    EXPECT_EQ(CipLink_StartDetection(0xFFFFFFFF, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    ASSERT_EQ(m_stack.detections.size(), 1u);
    EXPECT_EQ(m_stack.detections[0], 0xFFFFFFFFu);
    // The stack now declines the request, which the driver reports with a status of its own.
    m_stack.detectionResult = false;
    EXPECT_EQ(CipLink_StartDetection(0xFFFFFFFF, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NOT_HANDED_ON);
    CipLinkDetectedDevice device;
    // The fake only records the address and never reports a device, so there is none to fetch even
    // after a successful detection call.
    EXPECT_EQ(CipLink_GetDeviceDetected(&device, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_DEVICE_DETECTED);
}

} // namespace
