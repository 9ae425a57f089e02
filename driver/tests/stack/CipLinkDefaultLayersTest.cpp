// The driver as shipped: nothing but the exported calls over the layer table
// the build fills by itself, against the test device on loopback. A layer
// left out of that table makes these requests fail.

#include "TestLoopback.h"
#include "../network/EpicTestSupport.h"

#include "CipLink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

const uint32_t kDefaultLayersLocalIp = OwnLoopback(0x7F5A0001); // 127.B.0.1

class CipLinkDefaultLayers : public testing::Test
{
protected:
    void SetUp() override
    {
        uint32_t status = 0;
        ASSERT_EQ(CipLink_Init(kDefaultLayersLocalIp, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status), 1u)
            << status;
    }
    void TearDown() override
    {
        uint32_t status = 0;
        EXPECT_EQ(CipLink_Exit(&status), 1u) << status;
    }
};

TEST_F(CipLinkDefaultLayers, UnconnectedGetAttributeSingleReadsTheProductName)
{
    const uint32_t kDeviceIp = OwnLoopback(0x7F5A0101); // 127.B.1.1
    EipDevice device("--address " + IpText(kDeviceIp) + " --time-limit 30 --product-name \"Shipped Layers\"");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    // Get_Attribute_Single of Identity instance 1, attribute 7.
    const uint8_t request[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
    const std::string name = "Shipped Layers";
    std::vector<uint8_t> expected(5 + name.size(), 0);
    expected[0] = 0x8E;
    expected[4] = static_cast<uint8_t>(name.size());
    std::memcpy(expected.data() + 5, name.data(), name.size());
    for (int round = 0; round < 2; ++round) {
        uint8_t reply[CIPLINK_MAX_EM_BYTES] = {};
        uint16_t length = sizeof reply;
        uint32_t status = 0;
        uint32_t extStatus = 0;
        ASSERT_EQ(CipLink_SendReceiveEm_UnConnected(kDeviceIp, 2, sizeof request, request, &length, reply,
                                                    &status, &extStatus),
                  1u)
            << "round " << round << ", status " << status;
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(std::vector<uint8_t>(reply, reply + length), expected) << "round " << round;
    }
}

} // namespace
} // namespace ciplink::test
