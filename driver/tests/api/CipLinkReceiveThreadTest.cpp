// The receive thread under floods: it keeps running, stores what fits,
// counts what it drops, and the driver keeps answering.

#include "CipLinkApi.h"
#include "CipLinkApiTestSupport.h"
#include "CipLinkUpcalls.h"

#include "../../os/buffers/Memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using ciplink::CipLinkApi;
using ciplink::CipLinkGetDropCounts;
using ciplink::test::DriverFixture;

// Builds an identity item whose multi-byte numbers mostly have differing bytes, so a swapped byte
// order shows. The item only points at the name, so the string must outlive every use of the item.
// The length field is one byte, which limits names to 255 characters.
EpicIdentityItem Item(uint32_t ip, const char* name)
{
    EpicIdentityItem item{};
    item.wEncapsulationVersion = 1;
    item.wSocketFamily = 2;
    item.wSocketPort = 44818;
    item.dwSocketIpAddress = ip;
    item.wVendorId = 0x0102;
    item.wDeviceType = 0x000C;
    item.wProductCode = 0x0304;
    item.byMajorRevision = 5;
    item.byMinorRevision = 6;
    item.wStatus = 0x0030;
    item.dwSerialNumber = 0x11223344;
    item.byProductNameLength = static_cast<uint8_t>(std::strlen(name));
    item.byState = 3;
    item.pbyProductName = reinterpret_cast<const uint8_t*>(name);
    return item;
}

// Waits (bounded) until the upcall queue is empty.
void WaitUntilDrained()
{
    // Gives up after 400 * 5 ms = 2 s, so a stuck receive thread makes the caller's checks fail
    // instead of hanging the test.
    for (int i = 0; i < 400 && ciplink::MsgQueueCount(CipLinkApi().upcallQueue) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // An empty queue only means that the last item was taken out; the receive thread may still be
    // working on it, hence this extra pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

using CipLinkReceiveThread = DriverFixture;

TEST_F(CipLinkReceiveThread, DetectedDeviceRecordIsFilledFieldByField)
{
    StartDriver();
    const EpicIdentityItem item = Item(0xC0A80A14, "Drive 7");
    USER_SCN_ReceiveListIdentityRes(&item, 40);
    WaitUntilDrained();
    CipLinkDetectedDevice device;
    // The fill makes any byte the call leaves unwritten show up, both in the head and in the
    // zeroed tail.
    std::memset(&device, 0xEE, sizeof device);
    uint32_t status = 99;
    ASSERT_EQ(CipLink_GetDeviceDetected(&device, &status), 1u);
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&device);
    // The record is packed: numbers are little-endian, so vendor 0x0102 is 02 01, but the address
    // is in network order, C0 A8 0A 14. Socket family and port are not carried over. The 21 bytes
    // end with the state, and the name follows directly.
    const uint8_t expectedHead[21] = {0x01, 0x00, 0xC0, 0xA8, 0x0A, 0x14, 0x02, 0x01, 0x0C, 0x00, 0x04,
                                      0x03, 0x05, 0x06, 0x30, 0x00, 0x44, 0x33, 0x22, 0x11, 0x03};
    EXPECT_EQ(std::memcmp(bytes, expectedHead, sizeof expectedHead), 0);
    EXPECT_STREQ(device.szProductName, "Drive 7");
    // The name takes 7 bytes after the 21 of the head, so everything from byte 28 on, terminator
    // included, must be zero.
    for (size_t i = 21 + 7; i < sizeof device; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(CipLink_GetDeviceDetected(&device, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_DEVICE_DETECTED);
}

TEST_F(CipLinkReceiveThread, ItemFromAddressZeroIsDropped)
{
    StartDriver();
    const EpicIdentityItem item = Item(0, "none");
    USER_SCN_ReceiveListIdentityRes(&item, 40);
    // A null item must be tolerated like one from address zero: neither leaves a device behind.
    USER_SCN_ReceiveListIdentityRes(nullptr, 0);
    WaitUntilDrained();
    CipLinkDetectedDevice device;
    uint32_t status = 0;
    EXPECT_EQ(CipLink_GetDeviceDetected(&device, &status), 0u);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_DEVICE_DETECTED);
}

TEST_F(CipLinkReceiveThread, SurvivesAFloodOfListIdentityReplies)
{
    StartDriver();
    constexpr uint32_t kFlood = 1500;
    const char name[] = "Flood";
    for (uint32_t i = 0; i < kFlood; ++i) {
        const EpicIdentityItem item = Item(0x0A000000 + i + 1, name);
        USER_SCN_ReceiveListIdentityRes(&item, 40);
        // A short pause after every 256 items lets the receive thread catch up a little, so the
        // flood reaches the device queue too.
        if (i % 256 == 255)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    WaitUntilDrained();
    EXPECT_TRUE(ciplink::CipLinkReceiveThreadRunning());
    const ciplink::CipLinkDropCounts drops = CipLinkGetDropCounts();
    EXPECT_EQ(ciplink::MsgQueueCount(CipLinkApi().detectedQueue), ciplink::kDetectedQueueSlots);
    // An item can be lost at either queue, and timing decides how the losses are split, so only
    // the sum is fixed: every item is either stored or counted as dropped once.
    EXPECT_EQ(drops.devicesQueueFull + drops.upcallsQueueFull, kFlood - ciplink::kDetectedQueueSlots);

    // The driver still answers, and the oldest device comes first.
    CipLinkDetectedDevice device;
    uint32_t status = 0;
    ASSERT_EQ(CipLink_GetDeviceDetected(&device, &status), 1u);
    // A full queue refuses newcomers and keeps what it has, so the very first address is still at
    // the front.
    EXPECT_EQ(ciplink::NetworkToHost32(device.dwIpAddress), 0x0A000001u);
    EXPECT_EQ(ciplink::test::SendReceive(0x0A000001, ciplink::test::Request(0x0E)).returned, 1u);
}

TEST_F(CipLinkReceiveThread, SurvivesRepliesNobodyAskedFor)
{
    StartDriver();
    const uint8_t reply[] = {0x8E, 0, 0, 0};
    for (uint16_t transaction = 1; transaction <= 300; ++transaction)
        USER_EM_ReceiveRes(transaction, reply, sizeof reply, 0, 0);
    WaitUntilDrained();
    EXPECT_TRUE(ciplink::CipLinkReceiveThreadRunning());
    // The exact count also needs all 300 replies to fit through the upcall queue; one refused
    // there would be counted under upcallsQueueFull instead.
    EXPECT_EQ(CipLinkGetDropCounts().repliesWithoutRequest, 300u);
    EXPECT_EQ(ciplink::MsgQueueCount(CipLinkApi().responseStore), 0u);
}

TEST_F(CipLinkReceiveThread, StopsEvenWhenTheUpcallQueueIsFull)
{
    StartDriver();
    const uint8_t reply[] = {0x8E, 0, 0, 0};
    std::thread stopper;
    {
        // Holding the API mutex keeps the receive thread on its first reply
        // while the queue fills up, so no stop item fits any more.
        ciplink::ApiLock lock(CipLinkApi().apiMutex);
        ASSERT_TRUE(lock.Obtained());
        // One reply more than the queue holds, because the receive thread takes the first one out
        // and then waits for the mutex with it.
        for (uint32_t i = 0; i <= ciplink::kUpcallQueueSlots; ++i)
            USER_EM_ReceiveRes(static_cast<uint16_t>(i + 1), reply, sizeof reply, 0, 0);
        ASSERT_EQ(ciplink::MsgQueueCount(CipLinkApi().upcallQueue), ciplink::kUpcallQueueSlots);
        stopper = std::thread([] {
            uint32_t status = 0;
            EXPECT_EQ(CipLink_Exit(&status), 1u);
        });
        // Gives CipLink_Exit time to begin while the queue is still full; the mutex is released
        // only when this block ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Measured from after the mutex is released, so the limit covers only the stop itself.
    const auto start = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(ciplink::CipLinkReceiveThreadRunning());
}

TEST_F(CipLinkReceiveThread, RepliesAfterStopAreRefusedQuietly)
{
    const uint8_t reply[] = {0x8E, 0, 0, 0};
    // No driver is running in this test, so the queue takes nothing. The reply is counted as if
    // the queue were full, as there is no separate count for this case.
    USER_EM_ReceiveRes(1, reply, sizeof reply, 0, 0);
    EXPECT_EQ(CipLinkGetDropCounts().upcallsQueueFull, 1u);
}

} // namespace
