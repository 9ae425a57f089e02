// Recovery of an originator session whose opening did not finish: a device
// that answers too slowly for the first request is read by the next one, on
// a fresh connection and session, instead of being asked to register a
// second time on the connection it already registered (which it refuses).

#include "EpicTestSupport.h"
#include "TestLoopback.h"

#include "CipLink.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

const uint32_t kSessionRecoveryLocalIp = OwnLoopback(0x7F5C0001); // 127.B.0.1
constexpr uint32_t kGeneralTimeoutMs = 1000;

class CipLinkSessionRecovery : public testing::Test
{
protected:
    void SetUp() override
    {
        uint32_t status = 0;
        ASSERT_EQ(CipLink_Init(kSessionRecoveryLocalIp, kGeneralTimeoutMs, CIPLINK_RECEIVE_MODE_PER_REQUEST,
                               &status),
                  1u)
            << status;
    }
    void TearDown() override
    {
        uint32_t status = 0;
        EXPECT_EQ(CipLink_Exit(&status), 1u) << status;
    }

    // Get_Attribute_Single of Identity instance 1, attribute 6 (serial
    // number) with a one-second time-out; the driver's status.
    static uint32_t ReadSerial(uint32_t ip, uint32_t& serial)
    {
        const uint8_t request[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x06};
        uint8_t reply[CIPLINK_MAX_EM_BYTES] = {};
        uint16_t length = sizeof reply;
        uint32_t status = 0xEEEE;
        uint32_t extStatus = 0;
        if (CipLink_SendReceiveEm_UnConnected(ip, 1, sizeof request, request, &length, reply, &status,
                                              &extStatus) != 1)
            return status == 0 ? 0xEEEE : status;
        if (length != 8 || reply[0] != 0x8E || reply[2] != 0)
            return 0xFFFF;
        serial = reply[4] | reply[5] << 8 | reply[6] << 16 | static_cast<uint32_t>(reply[7]) << 24;
        return 0;
    }
};

TEST_F(CipLinkSessionRecovery, SessionOpeningThatTimedOutIsOpenedAfreshByTheNextRequest)
{
    const uint32_t kDeviceIp = OwnLoopback(0x7F5C0101); // 127.B.1.1
    EipDevice device("--address " + IpText(kDeviceIp) +
                     " --time-limit 30 --delay-ms 1500 --serial 0x0BADCAFE");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    uint32_t serial = 0;
    EXPECT_EQ(ReadSerial(kDeviceIp, serial), CIPLINK_STATUS_TIMEOUT)
        << "the session opening outlasts the request";

    ASSERT_NE(device.Control("set delay_ms=0").find("\"ok\": true"), std::string::npos);
    // Give the late ListServices and RegisterSession answers time to come.
    usleep(800 * 1000);
    for (int round = 0; round < 2; ++round) {
        serial = 0;
        ASSERT_EQ(ReadSerial(kDeviceIp, serial), 0u) << "round " << round;
        EXPECT_EQ(serial, 0x0BADCAFEu) << "round " << round;
    }
    // The first connection was given up; one session serves both reads.
    const std::string stats = device.Control("stats");
    EXPECT_NE(stats.find("\"accepted\": 2"), std::string::npos) << stats;
    EXPECT_NE(stats.find("\"closed\": 1"), std::string::npos) << stats;
    EXPECT_NE(stats.find("\"sessions\": 1"), std::string::npos) << stats;
}

} // namespace
} // namespace ciplink::test
