// The road of explicit requests through the exported calls: ten thousand
// from eight threads to four test devices, while another thread reads the
// application task's device cache, leave no mail, client block, link, cache
// entry or API record in use; a request the stack task cannot take is
// answered at once under its own transaction.

#include "../network/EpicTestSupport.h"
#include "../stack/StackTestSupport.h"
#include "TestLoopback.h"

#include "CipLink.h"

#include "../../api/CipLinkApi.h"
#include "../../connections/LinkTable.h"
#include "../../os/buffers/OsMsgQ.h"
#include "../../os/OsTask.h"
#include "../../os/buffers/Pool.h"
#include "../../stack/AppTask.h"
#include "../../stack/EipStack.h"
#include "../../stack/EmBlocks.h"
#include "wire/ByteReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

const uint32_t kRequestLeakLocalIp = OwnLoopback(0x7F0E0001); // 127.B.0.1
const uint32_t kFirstDevice = OwnLoopback(0x7F0E0101);        // 127.B.1.1-4
constexpr int kLeakDevices = 4, kLeakThreads = 8, kLeakPerThread = 1250;
// The cache report: its buffer, then u16 127 and 14 bytes per entry.
constexpr uint32_t kReportSize = 1794;
constexpr uint16_t kReportEntries = 127;
constexpr uint32_t kReportEntrySize = 14;

const uint8_t kNameRequest[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};

bool NameRequest(int index)
{
    uint8_t reply[CIPLINK_MAX_EM_BYTES];
    uint16_t length = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    const std::string name = "Device " + std::to_string(index + 1);
    return CipLink_SendReceiveEm_UnConnected(kFirstDevice + static_cast<uint32_t>(index), 5,
                                             sizeof kNameRequest, kNameRequest, &length, reply, &status,
                                             &extStatus) == 1 &&
           length == 5 + name.size() && std::memcmp(reply + 5, name.data(), name.size()) == 0;
}

// Requests of the cache report marked pending; -1 when no report came.
int PendingInCacheReport()
{
    std::vector<uint8_t> report(kReportSize);
    uint32_t length = 0;
    if (!EIP_DeviceCacheReport(report.data(), kReportSize, length) || length != 1780)
        return -1;
    korvo::wire::ByteReader in(report.data(), length);
    if (in.u16() != kReportEntries)
        return -1;
    // The pending count sits at byte 6 of each entry.
    int pending = 0;
    for (uint16_t entry = 0; entry < kReportEntries; ++entry) {
        in.skip(6);
        pending += in.u16();
        in.skip(kReportEntrySize - 8);
    }
    return pending;
}

// Client blocks and used links, read under the stack task's lock.
struct StackUse
{
    uint32_t blocks;
    uint32_t links;
};

StackUse StackInUse()
{
    OS_SemTake(EIP_StackLock());
    const StackUse use{EM_BlocksInUse(), LNK_UsedLinkCount()};
    OS_SemGive(EIP_StackLock());
    return use;
}

uint16_t PendingUnconnected()
{
    uint16_t count = 0xFFFF;
    CipLinkCounter(CounterKind::PendingUnconnected, CounterOperation::Read, &count);
    return count;
}

// The driver started in per-request receive mode for the test's span.
struct RunningDriver
{
    RunningDriver()
    {
        started = CipLink_Init(kRequestLeakLocalIp, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status) == 1;
    }
    ~RunningDriver()
    {
        uint32_t exitStatus = 0;
        CipLink_Exit(&exitStatus);
    }
    uint32_t status = 0;
    bool started = false;
};

using CipLinkRequestLeak = StackFixture;

TEST_F(CipLinkRequestLeak, TenThousandRequestsLeaveNothingInUse)
{
    const RunningDriver driver;
    ASSERT_TRUE(driver.started) << driver.status;
    EipDevice devices(std::string("--addresses ") + IpText(kFirstDevice) + "-" +
                      IpText(kFirstDevice + kLeakDevices - 1) +
                      " --time-limit 120 --product-name \"Device {index}\"");
    ASSERT_TRUE(devices.Ready()) << devices.ReadyLine();
    // The first request to each device makes its slot and session, which
    // stay; they hold no mail.
    for (int index = 0; index < kLeakDevices; ++index)
        ASSERT_TRUE(NameRequest(index)) << "device " << index + 1;
    ASSERT_TRUE(WaitUntil([] { return MailsInUse() == 0; })) << MailsInUse() << " mails in use when idle";

    CipLinkResetDropCounts();
    std::atomic<bool> running{true};
    std::atomic<int> badReports{0};
    std::thread reader([&] {
        while (running.load()) {
            const int pending = PendingInCacheReport();
            if (pending < 0 || pending > kLeakThreads)
                ++badReports;
        }
    });
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kLeakThreads; ++t)
        threads.emplace_back([&wrong, t] {
            for (int i = 0; i < kLeakPerThread; ++i)
                if (!NameRequest((t + i) % kLeakDevices))
                    ++wrong;
        });
    for (std::thread& thread : threads)
        thread.join();
    running.store(false);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(badReports.load(), 0) << "a cache report with a pending count no request can have";

    // The last replies' mails go back once the application task is done
    // with them; nothing else may stay behind.
    EXPECT_TRUE(WaitUntil([] { return MailsInUse() == 0; })) << MailsInUse() << " mails in use";
    const StackUse use = StackInUse();
    EXPECT_EQ(use.blocks, 0u) << "client blocks";
    EXPECT_EQ(use.links, 0u) << "used links";
    EXPECT_EQ(PendingInCacheReport(), 0) << "cache entries pending";
    const CipLinkApiState& api = CipLinkApi();
    EXPECT_EQ(MsgQueueCount(api.pendingTable.load()), 0u) << "pending records";
    EXPECT_EQ(MsgQueueCount(api.responseStore.load()), 0u) << "stored replies";
    EXPECT_EQ(MsgQueueCount(api.upcallQueue.load()), 0u) << "upcalls";
    EXPECT_EQ(PendingUnconnected(), 0u);
    const CipLinkDropCounts drops = CipLinkGetDropCounts();
    EXPECT_EQ(drops.repliesWithoutRequest + drops.repliesStoreFull + drops.upcallsQueueFull, 0u)
        << "replies dropped";
}

// The stack task's queue full: the application task answers the request
// with 66 under the caller's transaction (not the stack's, which nobody
// waits for), so the caller learns it at once instead of at its time-out.
TEST_F(CipLinkRequestLeak, RequestTheStackCannotTakeIsAnsweredAtOnce)
{
    const RunningDriver driver;
    ASSERT_TRUE(driver.started) << driver.status;
    EipDevice device("--address " + IpText(kFirstDevice) + " --time-limit 60 --product-name \"Device 1\"");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    ASSERT_TRUE(NameRequest(0)) << "the device and its session are ready";
    uint8_t reply[CIPLINK_MAX_EM_BYTES];
    uint16_t length = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    // Refused before the application task: the API's transaction numbers
    // now run ahead of the stack's.
    ASSERT_EQ(CipLink_SendReceiveEm_UnConnected(0, 2, sizeof kNameRequest, kNameRequest, &length, reply,
                                                &status, &extStatus),
              0u);
    ASSERT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    OS_SemTake(EIP_StackLock()); // the stack task is held as if busy
    int posted = 0;
    while (posted < 1000 && EIP_PostCommand(99, nullptr, 0))
        ++posted;
    length = sizeof reply;
    const auto start = std::chrono::steady_clock::now();
    const uint32_t result = CipLink_SendReceiveEm_UnConnected(
        kFirstDevice, 2, sizeof kNameRequest, kNameRequest, &length, reply, &status, &extStatus);
    const auto waited = std::chrono::steady_clock::now() - start;
    OS_SemGive(EIP_StackLock());
    EXPECT_LT(posted, 1000) << "the stack queue never filled";
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_RESOURCE);
    EXPECT_LT(waited, std::chrono::seconds(1));
    ASSERT_TRUE(WaitUntil([] {
        OsMsgQInfo info{};
        return OS_MsgQInfo(EIP_StackQueue(), info) && info.usedCount == 0;
    })) << "the stack task takes what was posted";
    EXPECT_TRUE(NameRequest(0)) << "the road works again once the stack task runs";
}

} // namespace
} // namespace ciplink::test
