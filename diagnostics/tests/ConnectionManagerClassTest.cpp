// The Connection Manager reader: Get_Attributes_All, a shorter reply, and
// the attribute-by-attribute fallback.

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cipprobe::test;

namespace {

// Checks how the Connection Manager record is filled from scripted replies. The reader first asks
// for all attributes in one request; only general status 0x08 makes it fetch them one by one. Both
// ways must produce the same record layout, so the tests build the expected record byte by byte
// and compare it whole. Replies are queued in the order the reader will ask for them.
constexpr uint32_t kConnectionManagerClassDeviceIp = 0xC0A8010A;

class CipProbeConnectionManager : public ::testing::Test
{
protected:
    uint32_t read()
    {
        return CipProbe_GetClassConnectionManager(kConnectionManagerClassDeviceIp, &record, sizeof(record),
                                                  &cipStatus, &status);
    }

    FakeCipDevice device;
    CipProbeConnectionManagerClass record{};
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
};

// Attributes 1 to 9 as counters 0x101, 0x102, ... with 20 connection entries.
ByteWriter countersWithEntries(uint16_t entries)
{
    ByteWriter data;
    // The high byte marks the source and the low byte the attribute, so a value stored in the
    // wrong field is visible. The writer is returned open so that a test can append the open bits
    // and the remaining attributes.
    for (uint32_t attribute = 1; attribute <= 8; ++attribute)
        data.u16(0x100 + attribute);
    data.u16(entries);
    return data;
}

// With 20 connection entries the open bits take 3 bytes, one bit per entry rounded up, and the
// next attribute starts right after them.
TEST_F(CipProbeConnectionManager, AttributesAllFillsEveryField)
{
    device.answerData(countersWithEntries(20).bytes({0xFF, 0x0F, 0x05}).u16(42).u32(4000).u32(1234).take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(0u, status);
    EXPECT_EQ("01 02 20 06 24 01", hex(device.sent()[0].bytes));

    // Each value in the record follows its own 32-bit valid flag. The open bits have a fixed field
    // of 128 bytes, here 3 from the reply and 125 zeros.
    ByteWriter expected;
    for (uint32_t attribute = 1; attribute <= 8; ++attribute)
        expected.u32(1).u16(0x100 + attribute);
    expected.u32(1).u16(20).u32(1).bytes({0xFF, 0x0F, 0x05}).fill(125, 0);
    expected.u32(1).u16(42).u32(1).u32(4000).u32(1).u32(1234);
    EXPECT_EQ(hex(expected.take()), hex(recordBytes(record)));
}

TEST_F(CipProbeConnectionManager, RecordIsClearedAndShortReplyFillsWhatItCarries)
{
    // The filler shows that the call clears the record itself: fields the reply does not reach
    // must read 0, not 0x77.
    std::memset(&record, 0x77, sizeof(record));
    // Five words end the reply after the fifth counter, which still counts as success.
    device.answerData(ByteWriter().u16(1).u16(2).u16(3).u16(4).u16(5).take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(1u, valueOf(record.stCloseRequests.dwValid));
    EXPECT_EQ(5u, valueOf(record.stCloseRequests.wValue));
    EXPECT_EQ(0u, valueOf(record.stCloseFormatRequests.dwValid));
    EXPECT_EQ(0u, valueOf(record.stConnectionEntries.dwValid));
    EXPECT_EQ(0u, valueOf(record.dwConnectionOpenBitsValid));
    EXPECT_EQ(0u, valueOf(record.stBufferSizeRemaining.dwValid));
    EXPECT_EQ(0, record.byConnectionOpenBits[0]);
}

TEST_F(CipProbeConnectionManager, ServiceNotSupportedReadsAttributeByAttribute)
{
    device.answerStatus(0x08);
    for (uint32_t attribute = 1; attribute <= 8; ++attribute)
        device.answerData(ByteWriter().u16(0x200 + attribute).take());
    // The ninth attribute brings the entry count and the open bits in one reply: 9 entries need 2
    // bytes, leaving 126 of the 128 zero.
    device.answerData(ByteWriter().u16(9).bytes({0xAA, 0x01}).take());
    device.answerData(ByteWriter().u16(33).take());
    device.answerData(ByteWriter().u32(70000).take());
    device.answerData(ByteWriter().u32(60000).take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0, cipStatus);
    ASSERT_EQ(13u, device.sent().size());
    const char* expectedRequests[] = {
        "0E 03 20 06 24 01 30 01", "0E 03 20 06 24 01 30 02", "0E 03 20 06 24 01 30 03",
        "0E 03 20 06 24 01 30 04", "0E 03 20 06 24 01 30 05", "0E 03 20 06 24 01 30 06",
        "0E 03 20 06 24 01 30 07", "0E 03 20 06 24 01 30 08", "0E 03 20 06 24 01 30 09",
        "0E 03 20 06 24 01 30 0B", "0E 03 20 06 24 01 30 0C", "0E 03 20 06 24 01 30 0D",
    };
    // Entry 0 of the log is the refused request for all attributes, hence the offset of one. The
    // list goes from 09 to 0B, so attribute 0A is not requested.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(expectedRequests[i], hex(device.sent()[i + 1].bytes));

    ByteWriter expected;
    for (uint32_t attribute = 1; attribute <= 8; ++attribute)
        expected.u32(1).u16(0x200 + attribute);
    expected.u32(1).u16(9).u32(1).bytes({0xAA, 0x01}).fill(126, 0);
    expected.u32(1).u16(33).u32(1).u32(70000).u32(1).u32(60000);
    EXPECT_EQ(hex(expected.take()), hex(recordBytes(record)));
}

// Three requests are sent: the one for all attributes, attribute 1, and the refused attribute 2.
// The call fails, yet attribute 1 stays in the record with its valid flag set, so a caller must
// check the return value first.
TEST_F(CipProbeConnectionManager, FallbackEndsAtTheFirstRefusedAttribute)
{
    device.answerStatus(0x08);
    device.answerData(ByteWriter().u16(1).take());
    device.answerStatus(0x14);
    EXPECT_EQ(0u, read());
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x14, cipStatus);
    EXPECT_EQ(3u, device.sent().size());
    EXPECT_EQ(1u, valueOf(record.stOpenRequests.dwValid));
}

// Any retry would show up as a second request.
TEST_F(CipProbeConnectionManager, OtherGeneralStatusFailsWithoutFallback)
{
    device.answerStatus(0x05);
    EXPECT_EQ(0u, read());
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(1u, device.sent().size());
}

// The record takes 208 bytes, so 207 is the largest size that must be refused.
TEST_F(CipProbeConnectionManager, SmallRecordIsRefused)
{
    EXPECT_EQ(0u, CipProbe_GetClassConnectionManager(kConnectionManagerClassDeviceIp, &record, 207,
                                                     &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_TRUE(device.sent().empty());
}

} // namespace
