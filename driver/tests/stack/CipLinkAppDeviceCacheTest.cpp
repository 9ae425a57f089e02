// The application task's device cache and slots, the request time-out
// byte and the default parameters.

#include "../../connections/OriginatorSerial.h"
#include "wire/ByteReader.h"
#include "../../stack/AppDeviceCache.h"
#include "../../stack/AppTask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The connection parameters are packed: a member is copied out before a
// check takes it by reference.
template <typename T> T Copied(T value)
{
    return value;
}

// Gives the cache two callbacks that record their calls instead of reaching a real stack, so a
// test can see which devices were configured or removed and in what order.
class CipLinkAppDeviceCache : public testing::Test
{
protected:
    void SetUp() override
    {
        cache.configureDevice = [this](uint16_t device, uint32_t ip, uint16_t slot) {
            configured.push_back({device, ip, slot});
            // Read at the time of the call, so a test can make configuration fail by changing the
            // flag after set-up.
            return configureWorks;
        };
        cache.removeDevice = [this](uint16_t device) {
            removed.push_back(device);
            return true;
        };
    }

    struct Configured
    {
        uint16_t device;
        uint32_t ip;
        uint16_t slot;
    };
    AppDeviceCache cache;
    std::vector<Configured> configured;
    std::vector<uint16_t> removed;
    bool configureWorks = true;
};

TEST_F(CipLinkAppDeviceCache, SameDeviceIsReusedAfterItsReply)
{
    AppRouting first{};
    // The arguments are address, connection slot, and the caller's transaction; 0 means the
    // request was routed.
    ASSERT_EQ(cache.Route(0x7F0D0301, 0, 7, first), 0u);
    // Device numbers follow the cache entry: entry 1 is 129 and entry 2 is 130, that is 128 plus
    // the entry.
    EXPECT_EQ(first.deviceNumber, 129);
    EXPECT_EQ(first.explicitType, 0);
    EXPECT_EQ(first.stackTransaction, 1);
    // From here until Complete the entry is busy and cannot serve another request.
    cache.MarkPending(first.entry);
    uint16_t api = 0;
    // The reply is matched by device number and stack transaction, and the caller's own
    // transaction 7 comes back.
    ASSERT_TRUE(cache.Complete(129, 1, api));
    EXPECT_EQ(api, 7);
    AppRouting again{};
    ASSERT_EQ(cache.Route(0x7F0D0301, 0, 8, again), 0u);
    EXPECT_EQ(again.deviceNumber, 129);
    // The second request reused the configured device, so the callback ran once for both.
    EXPECT_EQ(configured.size(), 1u);
}

TEST_F(CipLinkAppDeviceCache, PendingEntryMakesASecondDevice)
{
    AppRouting first{};
    AppRouting second{};
    ASSERT_EQ(cache.Route(0x7F0D0301, 0, 1, first), 0u);
    cache.MarkPending(first.entry);
    ASSERT_EQ(cache.Route(0x7F0D0301, 0, 2, second), 0u);
    // Entry 1 is still waiting for its reply, so the same address gets a second entry.
    EXPECT_EQ(second.deviceNumber, 130);
    // A connection slot is another kind: another device too.
    cache.MarkPending(second.entry);
    AppRouting connected{};
    ASSERT_EQ(cache.Route(0x7F0D0301, 5, 3, connected), 0u);
    EXPECT_EQ(connected.deviceNumber, 131);
    EXPECT_EQ(connected.explicitType, 1);
    EXPECT_EQ(configured.back().slot, 5);
}

TEST_F(CipLinkAppDeviceCache, SeventeenthRequestInFlightIsRefused)
{
    for (uint16_t i = 0; i < 16; ++i) {
        AppRouting routing{};
        ASSERT_EQ(cache.Route(0x7F0D0400 + i, 0, i, routing), 0u);
        // The entries stay pending, so the limit of 16 counts requests in flight; the cache itself
        // has far more entries.
        cache.MarkPending(routing.entry);
    }
    AppRouting routing{};
    EXPECT_EQ(cache.Route(0x7F0D0500, 0, 99, routing), 66u);
}

TEST_F(CipLinkAppDeviceCache, FullCacheEvictsTheOldestIdleEntry)
{
    for (uint16_t i = 0; i < kCacheEntries; ++i) {
        AppRouting routing{};
        // Nothing is marked pending here, so all entries stay idle and may be evicted.
        ASSERT_EQ(cache.Route(0x7F0D1000 + i, 0, i, routing), 0u);
    }
    // Entry 1 used again: entry 2 becomes the oldest.
    AppRouting routing{};
    ASSERT_EQ(cache.Route(0x7F0D1000, 0, 500, routing), 0u);
    ASSERT_EQ(cache.Route(0x7F0D2000, 0, 501, routing), 0u);
    ASSERT_EQ(removed.size(), 1u);
    // Device 130 is removed and at once configured again for the new address, in the same entry 2.
    EXPECT_EQ(removed[0], 130);
    EXPECT_EQ(routing.deviceNumber, 130);
    EXPECT_EQ(configured.back().device, 130);
    EXPECT_EQ(cache.Entry(2).ipAddress, 0x7F0D2000u);
}

TEST_F(CipLinkAppDeviceCache, StampsAreComparedAcrossTheClockWrap)
{
    // Starts the clock just below its 32-bit limit, so filling the cache carries the stamps past
    // zero. A plain smaller-than test would then take a later entry, with its small stamp, for the
    // oldest.
    cache.SetUseClock(0xFFFFFFF0u);
    for (uint16_t i = 0; i < kCacheEntries; ++i) {
        AppRouting routing{};
        ASSERT_EQ(cache.Route(0x7F0D1000 + i, 0, i, routing), 0u);
    }
    AppRouting routing{};
    ASSERT_EQ(cache.Route(0x7F0D2000, 0, 1, routing), 0u);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], 129); // stamped before the wrap, so the oldest
}

TEST_F(CipLinkAppDeviceCache, FailedConfigurationLeavesTheEntryFree)
{
    configureWorks = false;
    AppRouting routing{};
    EXPECT_EQ(cache.Route(0x7F0D0301, 0, 1, routing), 52u);
    // A failed configuration must not use up an entry, or repeated failures would fill the cache.
    EXPECT_EQ(cache.UsedCount(), 0);
}

TEST_F(CipLinkAppDeviceCache, StackTransactionsRunFrom1To32000)
{
    for (uint32_t i = 1; i <= 32000; ++i)
        ASSERT_EQ(cache.NextStackTransaction(), i);
    // After 32000 the count returns to 1, so 0 is not handed out.
    EXPECT_EQ(cache.NextStackTransaction(), 1);
}

TEST_F(CipLinkAppDeviceCache, ReportListsEntries1To127)
{
    AppRouting routing{};
    ASSERT_EQ(cache.Route(0x7F0D0301, 3, 9, routing), 0u);
    cache.MarkPending(routing.entry);
    std::vector<uint8_t> buffer(kCacheReportMinimum);
    uint32_t length = 0;
    // One byte below the minimum is refused.
    EXPECT_FALSE(cache.Report(buffer.data(), kCacheReportMinimum - 1, length));
    ASSERT_TRUE(cache.Report(buffer.data(), kCacheReportMinimum, length));
    // 2 bytes of count and 127 entries of 14 bytes each: 2 + 1778 = 1780.
    EXPECT_EQ(length, 1780u);
    korvo::wire::ByteReader in(buffer.data(), length);
    // The count covers all 127 entries, although just one is in use.
    EXPECT_EQ(in.u16(), 127);
    EXPECT_EQ(in.u32(), 0x7F0D0301u);
    EXPECT_EQ(in.u16(), 3);
    EXPECT_EQ(in.u16(), 1);
    EXPECT_EQ(in.u16(), 9);
}

TEST(CipLinkAppDeviceSlots, SlotsKeepTheirOwnPathCopy)
{
    AppDeviceSlots slots;
    // The first two bytes give the length of the path, 4, low byte first; the path itself follows.
    uint8_t path[] = {4, 0, 0x20, 0x02, 0x24, 0x01};
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    parameters.lpConnectionPath = path;
    uint16_t slot = 0;
    ASSERT_TRUE(slots.Alloc(parameters, slot));
    EXPECT_EQ(slot, kSlotFirst);
    path[2] = 0xFF; // the caller's record changes afterwards
    CipLinkConnectionParams copy{};
    std::vector<uint8_t> record;
    ASSERT_TRUE(slots.Get(slot, copy, record));
    EXPECT_EQ(record, (std::vector<uint8_t>{4, 0, 0x20, 0x02, 0x24, 0x01}));
    // The returned parameters point into the record vector, so that vector must live, unchanged,
    // as long as the parameters are used.
    EXPECT_EQ(Copied(copy.lpConnectionPath), record.data());
    EXPECT_TRUE(slots.Free(slot));
    EXPECT_FALSE(slots.Get(slot, copy, record));
    // A slot number that is not in use is refused.
    EXPECT_FALSE(slots.Free(1));
    // The first slot was freed above, so the whole range can be taken; the allocation after it
    // must fail.
    for (uint16_t i = kSlotFirst; i <= kSlotLast; ++i)
        ASSERT_TRUE(slots.Alloc(parameters, slot));
    EXPECT_FALSE(slots.Alloc(parameters, slot));
}

TEST(CipLinkAppTask, TimeoutByteNeverWrapsToZero)
{
    struct Case
    {
        uint32_t seconds;
        uint8_t byte;
    };
    // The byte counts half seconds: 60 gives 120 and 127 gives 254. 128 would give 256, which is 0
    // in a byte, so from there on the value is held at 255.
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{60, 120}, Case{127, 254}, Case{128, 255},
                          Case{256, 255}, Case{0xFFFFFFFFu, 255}})
        EXPECT_EQ(EIP_TimeoutByte(c.seconds), c.byte) << c.seconds;
}

TEST(CipLinkAppTask, DefaultParametersOfUnconnectedRequests)
{
    const CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    // The tick is 2 to the power 7, or 128 ms, and 234 ticks make 29952 ms, close to 30 seconds.
    EXPECT_EQ(Copied(parameters.byPriorityTimeTick), 7);
    EXPECT_EQ(Copied(parameters.byTimeOutTicks), 234);
    // Packet intervals are in microseconds, so this is 10 seconds in each direction.
    EXPECT_EQ(Copied(parameters.dwRPIOT), 10000000u);
    EXPECT_EQ(Copied(parameters.dwRPITO), 10000000u);
    // The low nine bits, 0x1FF, hold the connection size of 511 bytes.
    EXPECT_EQ(Copied(parameters.wNetOTConnParam), 0x43FF);
    EXPECT_EQ(Copied(parameters.wNetTOConnParam), 0x43FF);
    EXPECT_EQ(Copied(parameters.byConnTimeOutX), 0);
    // The low four bits give transport class 3.
    EXPECT_EQ(Copied(parameters.byTransClass), 0xA3);
    EXPECT_EQ(Copied(parameters.byLargeForwardOpen), 0);
    EXPECT_EQ(Copied(parameters.dwOriSerialNum), ciplink::OriginatorSerialNumber());
    EXPECT_EQ(
        std::vector<uint8_t>(Copied(parameters.lpConnectionPath), Copied(parameters.lpConnectionPath) + 6),
        (std::vector<uint8_t>{4, 0, 0x20, 0x02, 0x24, 0x01}));
}

} // namespace
