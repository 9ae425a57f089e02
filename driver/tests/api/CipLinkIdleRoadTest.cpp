// The road's waits spin only right after work: once the requests stop, the
// driver's threads block, and an idle driver uses next to no CPU time.

#include "../network/EpicTestSupport.h"
#include "../stack/StackTestSupport.h"
#include "TestLoopback.h"

#include "CipLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/resource.h>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

const uint32_t kIdleRoadLocalIp = OwnLoopback(0x7F0F0001);  // 127.B.0.1
const uint32_t kIdleRoadDeviceIp = OwnLoopback(0x7F0F0101); // 127.B.1.1

const uint8_t kNameRequest[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};

bool NameRequest()
{
    uint8_t reply[CIPLINK_MAX_EM_BYTES];
    uint16_t length = sizeof reply;
    uint32_t status = 0;
    uint32_t extStatus = 0;
    return CipLink_SendReceiveEm_UnConnected(kIdleRoadDeviceIp, 5, sizeof kNameRequest, kNameRequest, &length,
                                             reply, &status, &extStatus) == 1;
}

std::chrono::microseconds ProcessCpuTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec;
    const auto micros = usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
}

using CipLinkIdleRoad = StackFixture;

TEST_F(CipLinkIdleRoad, IdleDriverDoesNotSpin)
{
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Init(kIdleRoadLocalIp, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status), 1u) << status;
    EipDevice device("--address " + IpText(kIdleRoadDeviceIp) +
                     " --time-limit 60 --product-name \"Device 1\"");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    // Busy traffic first, so that every waiting place has just spun.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(NameRequest()) << "request " << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto before = ProcessCpuTime();
    const auto wall = std::chrono::milliseconds(400);
    std::this_thread::sleep_for(wall);
    const auto used = ProcessCpuTime() - before;
    // The stack's 1 ms tick still runs (its wake-ups cost some per cent of
    // a core on a loaded machine); a thread that kept spinning would use the
    // whole span.
    EXPECT_LT(used, wall / 2) << used.count() << " us of CPU in " << wall.count() << " ms idle";
    uint32_t exitStatus = 0;
    CipLink_Exit(&exitStatus);
}

} // namespace
} // namespace ciplink::test
