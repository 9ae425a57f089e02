// Detection through the exported calls against the test device on
// loopback: the identity a device reports, duplicate, truncated, oversized
// and spoofed replies, replies outside a detection, a flood, and the
// originator's own socket that answers no list request.

#include "EpicTestSupport.h"
#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "CipLink.h"

#include "../../network/EpicLayer.h"
#include "../../network/Ntw.h"
#include "../../os/OsSocketCalls.h"
#include "../../network/StackLayers.h"
#include "../../stack/StackState.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

// Runs real detections over loopback: a test starts one or more device processes, calls Detect for
// their addresses and gathers the records with Collect. The records show what the caller gets,
// while EPIC_Counters shows what became of the replies that gave no record. The fixture fills the
// layer table before it initialises the driver, and it puts the detection window back afterwards
// because one test shortens it. The last test goes the other way and sends list requests to the
// driver itself.
const uint32_t kDetectionLocalIp = OwnLoopback(0x7F0A0001); // 127.B.0.1

// Returns the options the devices here have in common; a test appends its own, so what it adds has
// to begin with a blank.
std::string Device(uint32_t ip)
{
    return "--address " + IpText(ip) + " --time-limit 60";
}

class CipLinkDetection : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        EPIC_FillLayers(EIP_Layers());
        EPIC_SetDetectionWindowMs(kEpicDefaultDetectionWindowMs);
        uint32_t status = 0;
        ASSERT_EQ(CipLink_Init(kDetectionLocalIp, 5000, CIPLINK_RECEIVE_MODE_SHARED, &status), 1u) << status;
    }
    void TearDown() override
    {
        uint32_t status = 0;
        CipLink_Exit(&status);
        // The window outlives the driver's exit as a setting, so a shortened one would otherwise
        // reach the next test.
        EPIC_SetDetectionWindowMs(kEpicDefaultDetectionWindowMs);
        StackFixture::TearDown();
    }
    static void Detect(uint32_t ip)
    {
        // Starts at 1 so that the check for 0 below proves the call wrote a status.
        uint32_t status = 1;
        ASSERT_EQ(CipLink_StartDetection(ip, &status), 1u);
        ASSERT_EQ(status, 0u);
    }
    // Every record that arrives until none came for quietMs (bounded).
    static std::vector<CipLinkDetectedDevice> Collect(uint32_t quietMs = 700, uint32_t limitMs = 8000)
    {
        std::vector<CipLinkDetectedDevice> devices;
        // Two clocks run here: last restarts with each record and measures the quiet time, start
        // stays put and bounds the whole wait. Both are looked at only after a poll that found
        // nothing, because a found record goes straight on to the next poll.
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        for (;;) {
            CipLinkDetectedDevice device{};
            uint32_t status = 0;
            if (CipLink_GetDeviceDetected(&device, &status) == 1) {
                devices.push_back(device);
                last = std::chrono::steady_clock::now();
                continue;
            }
            // An empty poll must say that no device was detected; another status means the call
            // failed for a different reason and the test should show it.
            EXPECT_EQ(status, static_cast<uint32_t>(CIPLINK_STATUS_NO_DEVICE_DETECTED));
            const auto now = std::chrono::steady_clock::now();
            if (now - last > std::chrono::milliseconds(quietMs) ||
                now - start > std::chrono::milliseconds(limitMs))
                return devices;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The field keeps the address in network order in memory. Reading it byte by byte gives the
    // host value whatever the machine's byte order: 7F 0A 01 01 becomes 0x7F0A0101, which compares
    // directly with the OwnLoopback constants.
    static uint32_t Address(const CipLinkDetectedDevice& device)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &device.dwIpAddress, 4);
        return static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    }
};

TEST_F(CipLinkDetection, DeviceIsDetectedWithItsIdentity)
{
    const uint32_t kDevice = OwnLoopback(0x7F0A0101);
    // Each option has a value of its own, so two swapped fields would show. The revision 3.9 has
    // to arrive as major 3 and minor 9, in separate bytes.
    EipDevice device(Device(kDevice) + " --vendor 7 --device-type 12 --product-code 65 --revision 3.9 "
                                       "--serial 0x01020304 --state 3 --product-name \"Detect One\"");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    Detect(kDevice);
    const std::vector<CipLinkDetectedDevice> devices = Collect();
    ASSERT_EQ(devices.size(), 1u);
    const CipLinkDetectedDevice& found = devices[0];
    EXPECT_EQ(Address(found), kDevice);
    EXPECT_EQ(found.wEncapsulationVersion, 1);
    EXPECT_EQ(found.wVendorId, 7);
    EXPECT_EQ(found.wDeviceType, 12);
    EXPECT_EQ(found.wProductCode, 65);
    EXPECT_EQ(found.byMajorRevision, 3);
    EXPECT_EQ(found.byMinorRevision, 9);
    EXPECT_EQ(found.dwSerialNumber, 0x01020304u);
    EXPECT_EQ(found.byState, 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(found.szProductName), "Detect One");
    EXPECT_EQ(EPIC_Counters().identityAccepted, 1u);
}

TEST_F(CipLinkDetection, DuplicateRepliesGiveTwoRecords)
{
    const uint32_t kDevice = OwnLoopback(0x7F0A0201);
    EipDevice device(Device(kDevice) + " --listidentity duplicate");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    Detect(kDevice);
    const std::vector<CipLinkDetectedDevice> devices = Collect();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(Address(devices[0]), kDevice);
    // Replies are not merged by address: two equal answers give two records that match in every
    // byte.
    EXPECT_EQ(std::memcmp(&devices[0], &devices[1], sizeof devices[0]), 0);
}

TEST_F(CipLinkDetection, TruncatedAndOversizedRepliesAreDropped)
{
    EipDevice truncated(Device(OwnLoopback(0x7F0A0301)) + " --listidentity truncated");
    EipDevice oversized(Device(OwnLoopback(0x7F0A0302)) + " --listidentity oversized");
    // The well-formed device is asked last. Its single record shows that the two bad answers gave
    // no record and did not stop the detection after them.
    EipDevice sound(Device(OwnLoopback(0x7F0A0303)));
    ASSERT_TRUE(truncated.Ready() && oversized.Ready() && sound.Ready());
    Detect(OwnLoopback(0x7F0A0301));
    Detect(OwnLoopback(0x7F0A0302));
    Detect(OwnLoopback(0x7F0A0303));
    const std::vector<CipLinkDetectedDevice> devices = Collect();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Address(devices[0]), OwnLoopback(0x7F0A0303));
    // The oversized answer is longer than the 529 bytes a datagram may
    // have and is lost at the receive; the truncated one is refused.
    EXPECT_GE(EPIC_Counters().identityDropped, 1u);
}

TEST_F(CipLinkDetection, ClaimedAddressIsNotTakenAtFaceValue)
{
    // This device answers from 127.B.4.1 but names 127.B.4.9 in its identity, so the record tells
    // which of the two addresses the driver believes.
    EipDevice spoofing(Device(OwnLoopback(0x7F0A0401)) + " --claim-ip " + IpText(OwnLoopback(0x7F0A0409)));
    EipDevice unconfigured(Device(OwnLoopback(0x7F0A0402)) + " --claim-ip 0.0.0.0");
    ASSERT_TRUE(spoofing.Ready() && unconfigured.Ready());
    Detect(OwnLoopback(0x7F0A0401));
    Detect(OwnLoopback(0x7F0A0402));
    const std::vector<CipLinkDetectedDevice> devices = Collect();
    ASSERT_EQ(devices.size(), 1u) << "a device claiming 0.0.0.0 is not listed";
    EXPECT_EQ(Address(devices[0]), OwnLoopback(0x7F0A0401)) << "listed under the address it answered from";
    EXPECT_EQ(EPIC_Counters().identityOtherAddress, 1u);
}

TEST_F(CipLinkDetection, RepliesOutsideADetectionAreIgnored)
{
    // The reply comes after 900 ms, well past the 300 ms window. Collect then waits for 1500 ms of
    // quiet, which must be longer than the delay: a shorter wait would find nothing simply because
    // the reply had not come yet.
    EPIC_SetDetectionWindowMs(300);
    EipDevice late(Device(OwnLoopback(0x7F0A0501)) + " --delay-ms 900");
    ASSERT_TRUE(late.Ready());
    Detect(OwnLoopback(0x7F0A0501));
    EXPECT_TRUE(Collect(1500).empty());
    EXPECT_EQ(EPIC_Counters().identityUnsolicited, 1u);
}

TEST_F(CipLinkDetection, FloodKeepsAtMostTheQueueAndTheDriverWorks)
{
    EipDevice flooding(Device(OwnLoopback(0x7F0A0601)) + " --listidentity flood --flood-count 5000");
    EipDevice quiet(Device(OwnLoopback(0x7F0A0602)) + " --product-name After");
    ASSERT_TRUE(flooding.Ready() && quiet.Ready());
    Detect(OwnLoopback(0x7F0A0601));
    // Let the flood arrive before anything is taken out: until the count
    // of accepted replies stands still (the kernel may drop some).
    uint32_t accepted = 0;
    // Gives up after 40 rounds of 250 ms, ten seconds in all. Two equal readings in a row that are
    // not zero count as standing still; zero does not, as the flood may not have begun.
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const uint32_t now = EPIC_Counters().identityAccepted;
        if (now != 0 && now == accepted)
            break;
        accepted = now;
    }
    EXPECT_GT(accepted, 0u);
    const std::vector<CipLinkDetectedDevice> flood = Collect(300, 15000);
    // The counter goes on past the queue's 1024 places: 3000 accepted replies still give 1024
    // records, while 700 give 700.
    EXPECT_EQ(flood.size(), std::min<size_t>(accepted, 1024u));
    Detect(OwnLoopback(0x7F0A0602));
    const std::vector<CipLinkDetectedDevice> after = Collect();
    ASSERT_FALSE(after.empty()) << "the driver still detects after a flood";
    // The last record is compared rather than the first, since leftovers of the flood may still
    // come out ahead of it.
    EXPECT_EQ(Address(after.back()), OwnLoopback(0x7F0A0602));
}

TEST_F(CipLinkDetection, OriginatorSocketAnswersNoListRequest)
{
    uint32_t address = 0;
    uint16_t port = 0;
    // Asks for the address and port of the driver's own sending socket, which is where the probe
    // aims its requests.
    ASSERT_TRUE(OsNetLocalAddress(EIP_SendingSocket(), address, port));
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one; the address differs from the driver's,
    // which makes the probe a stranger.
    local.sin_addr.s_addr = htonl(OwnLoopback(0x7F0A0701));
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    // Both are bare 24-byte headers with length 0, command 0x0004 for ListServices and 0x0064 for
    // ListInterfaces.
    const std::vector<uint8_t> services = Hex("0400 0000 00000000 00000000 0102030405060708 00000000");
    const std::vector<uint8_t> interfaces = Hex("6400 0000 00000000 00000000 0102030405060708 00000000");
    sendto(probe, services.data(), services.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    sendto(probe, interfaces.data(), interfaces.size(), 0, reinterpret_cast<sockaddr*>(&target),
           sizeof target);
    pollfd entry{probe, POLLIN, 0};
    EXPECT_EQ(poll(&entry, 1, 500), 0) << "no answer to a stranger";
    close(probe);
    // Silence alone could also mean lost datagrams. The count of 2 shows that both arrived and
    // were ignored on purpose.
    EXPECT_EQ(EPIC_Counters().listRequestsIgnored, 2u);
}

} // namespace
} // namespace ciplink::test
