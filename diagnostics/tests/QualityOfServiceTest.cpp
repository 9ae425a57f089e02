// Reading and writing the Quality of Service object attribute by attribute.

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cipprobe::test;

namespace {

// Reads and writes the eight attributes of the Quality of Service object against scripted replies,
// one exchange per attribute. Each attribute has an entry in the record made of a 32-bit valid
// flag and a value byte, and entry i belongs to attribute i + 1. The tests follow how those flags
// steer a write and report the outcome of both directions, and which refusals end a call early.
constexpr uint32_t kQualityOfServiceDeviceIp = 0xC0A8010A;

class CipProbeQualityOfServiceTest : public ::testing::Test
{
protected:
    FakeCipDevice device;
    CipProbeQualityOfService record{};
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
};

TEST_F(CipProbeQualityOfServiceTest, ReadTakesEveryAttributeAndToleratesTheFirstThree)
{
    // Answers are used up in attribute order: one value, two refusals, then the five values of
    // attributes 4 to 8.
    device.answerData({1});
    device.answerStatus(0x14); // no PTP code points
    device.answerStatus(0x14);
    for (uint8_t value : {55, 47, 43, 31, 27})
        device.answerData({value});
    ASSERT_EQ(1u, CipProbe_GetQualityOfService(kQualityOfServiceDeviceIp, &record, sizeof(record), &cipStatus,
                                               &status));
    EXPECT_EQ(0u, status);
    ASSERT_EQ(8u, device.sent().size());
    // Service 0x0E with a path of 3 words: class 0x48, instance 1, attribute 1. The last request
    // differs only in its attribute number, 8.
    EXPECT_EQ("0E 03 20 48 24 01 30 01", hex(device.sent()[0].bytes));
    EXPECT_EQ("0E 03 20 48 24 01 30 08", hex(device.sent()[7].bytes));
    ByteWriter expected;
    // Five bytes per entry without padding give 8 * 5 = 40 bytes. A refused attribute leaves both
    // its flag and its value at 0.
    expected.u32(1).u8(1).u32(0).u8(0).u32(0).u8(0);
    for (uint8_t value : {55, 47, 43, 31, 27})
        expected.u32(1).u8(value);
    EXPECT_EQ(hex(expected.take()), hex(recordBytes(record)));
}

TEST_F(CipProbeQualityOfServiceTest, ReadFailsOnALaterAttribute)
{
    for (int i = 0; i < 4; ++i)
        device.answerData({1});
    // Answers attribute 5. The same status is tolerated for attributes 2 and 3 in the test above,
    // but here it ends the call.
    device.answerStatus(0x14);
    EXPECT_EQ(0u, CipProbe_GetQualityOfService(kQualityOfServiceDeviceIp, &record, sizeof(record), &cipStatus,
                                               &status));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x14, cipStatus);
    EXPECT_EQ(5u, device.sent().size());
    // What was read before the failure stays marked as valid.
    EXPECT_EQ(1u, valueOf(record.stAttribute[3].dwValid));
    EXPECT_EQ(0u, valueOf(record.stAttribute[4].dwValid));
}

TEST_F(CipProbeQualityOfServiceTest, WriteSendsOnlyTheFlaggedAttributes)
{
    record.stAttribute[3] = CipProbeValidU8{1, 50};
    record.stAttribute[4] = CipProbeValidU8{1, 46};
    record.stAttribute[6].byValue = 9; // not flagged: not sent
    // Only two answers are queued, one for each flagged entry.
    device.answerData({});
    device.answerData({});
    ASSERT_EQ(1u, CipProbe_SetQualityOfService(kQualityOfServiceDeviceIp, &record, sizeof(record), &cipStatus,
                                               &status));
    ASSERT_EQ(2u, device.sent().size());
    // Service 0x10 carries the value after the path: 50 is 0x32, and 46 in the next request is
    // 0x2E.
    EXPECT_EQ("10 03 20 48 24 01 30 04 32", hex(device.sent()[0].bytes));
    EXPECT_EQ("10 03 20 48 24 01 30 05 2E", hex(device.sent()[1].bytes));
    EXPECT_EQ(1u, valueOf(record.stAttribute[3].dwValid));
    EXPECT_EQ(1u, valueOf(record.stAttribute[4].dwValid));
    EXPECT_EQ(0u, valueOf(record.stAttribute[6].dwValid));
}

TEST_F(CipProbeQualityOfServiceTest, WriteClearsTheFlagsOfRefusedAttributes)
{
    // Every entry is flagged, so a cleared flag afterwards can only come from the call.
    for (auto& entry : record.stAttribute)
        entry = CipProbeValidU8{1, 1};
    device.answerData({});
    device.answerStatus(0x0E); // attribute 2 not settable: tolerated
    device.answerData({});
    device.answerStatus(0x0E); // attribute 4 refused: the call ends
    EXPECT_EQ(0u, CipProbe_SetQualityOfService(kQualityOfServiceDeviceIp, &record, sizeof(record), &cipStatus,
                                               &status));
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(4u, device.sent().size());
    EXPECT_EQ(1u, valueOf(record.stAttribute[0].dwValid));
    EXPECT_EQ(0u, valueOf(record.stAttribute[1].dwValid));
    EXPECT_EQ(1u, valueOf(record.stAttribute[2].dwValid));
    // Covers the refused attribute 4 and also attributes 5 to 8, which were never sent: after a
    // failed write, a set flag means that the device accepted the value.
    for (size_t i = 3; i < 8; ++i)
        EXPECT_EQ(0u, valueOf(record.stAttribute[i].dwValid));
}

TEST_F(CipProbeQualityOfServiceTest, SmallRecordIsRefused)
{
    // One byte less than the 40 the record needs. The write below passes the right size but no
    // record, so each call has a single reason to be refused.
    EXPECT_EQ(0u, CipProbe_GetQualityOfService(kQualityOfServiceDeviceIp, &record, 39, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_EQ(0u, CipProbe_SetQualityOfService(kQualityOfServiceDeviceIp, nullptr, 40, &cipStatus, &status));
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_TRUE(device.sent().empty());
}

} // namespace
