// Connection object instance ranges and counts, and the Connection Manager
// object's services.

#include "../../connections/ConnectionManagerObject.h"
#include "../../connections/ConnectionObjects.h"
#include "../../connections/OriginatorSerial.h"
#include "wire/ByteReader.h"
#include "../../os/ErrorCounters.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Exercises the table of connection records and the Connection Manager object, which answers
// requests from its own counters. Records are created by side and type, each pair drawing its
// instance numbers from a range of its own, and a refused create or delete shows up in a numbered
// error counter. The record cases need the table that the fixture creates and destroys; the object
// cases use plain tests and start the object themselves.
class CipLinkConnectionObjects : public testing::Test
{
protected:
    void SetUp() override
    {
        // Error counters outlive a case, and the cases below compare them with absolute values.
        AS_ResetErrorCounters();
        ciplink::SetConnectionSerialFile("");
        ASSERT_TRUE(CN_TableCreate());
    }
    void TearDown() override { CN_TableDestroy(); }
};

TEST_F(CipLinkConnectionObjects, RangesHoldTheirCounts)
{
    struct Range
    {
        uint16_t side;
        uint8_t type;
        uint16_t first;
        uint16_t count;
    };
    // The three ranges meet without overlap: 129 to 131 for target I/O, 132 to 151 for target
    // explicit and 152 to 279 for originator explicit.
    for (const Range& range : {Range{kCnxnSideTarget, kCnxnTypeExplicit, 132, 20},
                               Range{kCnxnSideOriginator, kCnxnTypeExplicit, 152, 128},
                               Range{kCnxnSideTarget, kCnxnTypeIo, 129, 3}}) {
        const int32_t instance = range.type == kCnxnTypeIo ? kCnxnAnyIoInstance : 0;
        // Originator explicit numbers go round robin from wherever the last
        // one stood: the range holds them all, each once.
        const bool roundRobin = range.side == kCnxnSideOriginator;
        std::set<uint16_t> seen;
        uint16_t previous = 0;
        for (uint16_t i = 0; i < range.count; ++i) {
            CnxnObject* record = CN_Create(range.side, range.type, instance);
            ASSERT_NE(record, nullptr);
            if (roundRobin) {
                EXPECT_GE(record->wInstance, range.first);
                EXPECT_LT(record->wInstance, range.first + range.count);
                // After the range's last number, 152 + 128 - 1 = 279, the next is 152 again. The
                // first pass has no previous number to compare with, so it checks only the range.
                const int expected = previous == range.first + range.count - 1 ? range.first : previous + 1;
                if (i > 0) {
                    EXPECT_EQ(record->wInstance, expected);
                }
            } else {
                EXPECT_EQ(record->wInstance, range.first + i);
            }
            previous = record->wInstance;
            seen.insert(record->wInstance);
            EXPECT_EQ(record->wConnectionSerial, record->wInstance);
            EXPECT_EQ(record->byState, kCnxnStateEstablished);
            EXPECT_EQ(record->wOpenFlag, 1);
        }
        EXPECT_EQ(seen.size(), range.count);
        // A full range refuses one more create even while other ranges have room. Each of the
        // three refusals adds one to error counter 131, checked after the loop.
        EXPECT_EQ(CN_Create(range.side, range.type, instance), nullptr) << range.first;
    }
    EXPECT_EQ(AS_GetErrorCounter(131), 3);
    // 20 + 128 + 3 records are in use; the table's 280 records also include the numbers 0 to 128,
    // which these creates never hand out.
    EXPECT_EQ(CN_InUseCount(), 151);
    EXPECT_EQ(CN_RecordCount(), 280);
}

TEST_F(CipLinkConnectionObjects, CountsAndPeaksFollowCreateAndDelete)
{
    CnxnObject* records[3];
    for (auto& record : records)
        record = CN_Create(kCnxnSideOriginator, kCnxnTypeExplicit, 0);
    // The delete takes the address of the caller's pointer and clears it, so the second delete
    // further down passes a null record, which is counted in error counter 132 and leaves the rest
    // alone.
    CN_Delete(&records[1]);
    EXPECT_EQ(records[1], nullptr);
    uint8_t counters[8];
    CN_GetCounters(counters);
    korvo::wire::ByteReader in(counters, sizeof counters);
    in.skip(4);
    EXPECT_EQ(in.u16(), 3); // explicit peak
    EXPECT_EQ(in.u16(), 2); // explicit current
    CN_Delete(&records[1]);
    EXPECT_EQ(AS_GetErrorCounter(132), 1);
    EXPECT_EQ(CN_Create(kCnxnSideOriginator, 7, 0), nullptr);
    EXPECT_EQ(AS_GetErrorCounter(130), 1);
}

TEST_F(CipLinkConnectionObjects, StatesNeedRoomForEveryRecord)
{
    std::vector<uint8_t> states(280, 0xEE);
    // One byte per record is needed, so room for 279 is refused.
    uint32_t size = 279;
    EXPECT_FALSE(CN_GetStates(states.data(), &size));
    const uint16_t number = CN_Create(kCnxnSideOriginator, kCnxnTypeExplicit, 0)->wInstance;
    size = 280;
    ASSERT_TRUE(CN_GetStates(states.data(), &size));
    // The array is indexed by instance number. 151 is the last target number, just below the
    // originator range, and has no connection here.
    EXPECT_EQ(states[number], kCnxnStateEstablished);
    EXPECT_EQ(states[151], kCnxnStateFree);
    CN_SetOpen(CN_Record(number));
    EXPECT_EQ(CN_Record(number)->wOpenFlag, 2);
}

// A negative attribute stands for a request path without one: the flag is then false and the
// number 0.
std::vector<uint8_t> Ask(uint8_t service, uint32_t instance, int attribute)
{
    CmObjectRequest request{service, true, instance, attribute >= 0,
                            static_cast<uint16_t>(attribute < 0 ? 0 : attribute)};
    return CM_ObjectRequest(request);
}

TEST(CipLinkConnectionManagerObject, ServicesAnswerFromTheCounters)
{
    ASSERT_TRUE(CM_ObjectInit());
    CM_CountUp(kCmConnectionTimeouts);
    CM_CountUp(kCmOpenFormatRejects);
    // A reply is the service with its top bit set (0x0E gives 0x8E), a zero byte, the general
    // status and the size of the extended status; data follows, low byte first.
    EXPECT_EQ(Ask(0x0E, 1, 8), (std::vector<uint8_t>{0x8E, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Ask(0x0E, 1, 9), (std::vector<uint8_t>{0x8E, 0, 0x14, 0}));
    EXPECT_EQ(Ask(0x0E, 2, 1), (std::vector<uint8_t>{0x8E, 0, 0x05, 0}));
    EXPECT_EQ(Ask(0x0E, 1, -1), (std::vector<uint8_t>{0x8E, 0, 0x04, 0}));
    EXPECT_EQ(Ask(0x4C, 1, -1), (std::vector<uint8_t>{0xCC, 0, 0x08, 0}));
    EXPECT_EQ(Ask(0x54, 1, -1), (std::vector<uint8_t>{0xD4, 0, 0x08, 0}));
    const std::vector<uint8_t> all = Ask(0x01, 1, -1);
    ASSERT_EQ(all.size(), 4u + 16u);
    korvo::wire::ByteReader counts(all.data(), all.size());
    // Past the 4-byte header come eight 16-bit counters. Format rejects are the second, so one is
    // skipped; five more lie between them and the time-outs, the eighth, which attribute 8 also
    // reads.
    counts.skip(4 + 2);
    EXPECT_EQ(counts.u16(), 1); // format rejects
    counts.skip(10);
    EXPECT_EQ(counts.u16(), 1); // time-outs
    EXPECT_EQ(Ask(0x0E, 0, 1), (std::vector<uint8_t>{0x8E, 0, 0, 0, 1, 0}));
    CmObjectRequest noInstance{0x0E, false, 0, false, 0};
    EXPECT_EQ(CM_ObjectRequest(noInstance)[2], 0x04);
    uint16_t rejects[2];
    CM_GetRejectCounters(rejects);
    EXPECT_EQ(rejects[0], 1);
    EXPECT_EQ(rejects[1], 1);
    CM_ObjectExit();
}

TEST(CipLinkConnectionManagerObject, ReplyHeaderCarriesTheExtendedStatusOnlyWhenSet)
{
    uint8_t out[6] = {};
    EXPECT_EQ(MR_BuildReplyHeader(0x0E, out, 0, 0), 4u);
    EXPECT_EQ(out[0], 0x8E);
    // The extended status adds its size, one word, to the header and then its value low byte
    // first: 0x0100 goes out as 00 01, making 6 bytes instead of 4.
    EXPECT_EQ(MR_BuildReplyHeader(0x54, out, 1, 0x0100), 6u);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 6)), (std::vector<uint8_t>{0xD4, 0, 1, 1, 0x00, 0x01}));
}

} // namespace
