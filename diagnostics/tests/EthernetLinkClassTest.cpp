// The Ethernet Link reader: Get_Attributes_All, a reply ending inside the
// media counters, and the attribute-by-attribute fallback.

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cipprobe::test;

namespace {

// Checks the Ethernet Link reader against scripted replies. It asks for all attributes at once and
// turns to single requests on general status 0x08. In that fallback speed, flags and address are
// required, while the two counter groups may be missing. Distinct number ranges for the counters
// and whole-record comparisons show whether each value lands in its field.
constexpr uint32_t kEthernetLinkClassDeviceIp = 0xC0A8010A;

class CipProbeEthernetLink : public ::testing::Test
{
protected:
    // Tests pass 2 or 3 to see the instance number appear in the request path.
    uint32_t read(uint8_t instance = 1)
    {
        return CipProbe_GetClassEthernetLink(kEthernetLinkClassDeviceIp, instance, &record, sizeof(record),
                                             &cipStatus, &status);
    }

    FakeCipDevice device;
    CipProbeEthernetLinkClass record{};
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
};

const Bytes kMac = {0x00, 0x1D, 0x9C, 0x12, 0x34, 0x56};

// Speed, flags and address, then `interfaceCounters` and `mediaCounters`
// counters numbered from 0x1000 and 0x2000.
ByteWriter linkHead(size_t interfaceCounters, size_t mediaCounters)
{
    // The fixed part is 14 bytes. With 11 and 12 counters of 4 bytes each, the optional attributes
    // begin at offset 106.
    ByteWriter data;
    data.u32(100).u32(0x0F).bytes(kMac);
    for (uint32_t i = 0; i < interfaceCounters; ++i)
        data.u32(0x1000 + i);
    for (uint32_t i = 0; i < mediaCounters; ++i)
        data.u32(0x2000 + i);
    return data;
}

TEST_F(CipProbeEthernetLink, AttributesAllFillsEveryField)
{
    // The label is preceded by its length in one byte, here 5.
    device.answerData(linkHead(11, 12).u16(0x0003).u16(100).u8(2).u8(1).u8(1).u8(5).text("Port1").take());
    ASSERT_EQ(1u, read(2));
    EXPECT_EQ(0u, status);
    EXPECT_EQ("01 02 20 F6 24 02", hex(device.sent()[0].bytes));

    ByteWriter expected;
    // Speed, flags and address have no valid flag of their own. The 1 after the address belongs to
    // the interface counters that follow it.
    expected.u32(100).u32(0x0F).bytes(kMac).u32(1);
    for (uint32_t i = 0; i < 11; ++i)
        expected.u32(0x1000 + i);
    expected.u32(1);
    for (uint32_t i = 0; i < 12; ++i)
        expected.u32(0x2000 + i);
    expected.u32(1).u16(3).u16(100);
    expected.u32(1).u8(2).u32(1).u8(1).u32(1).u8(1);
    // The label field is 64 bytes wide: 5 characters and 59 zeros.
    expected.u32(1).u8(5).text("Port1").fill(59, 0);
    EXPECT_EQ(hex(expected.take()), hex(recordBytes(record)));
}

TEST_F(CipProbeEthernetLink, ReplyEndingInsideTheMediaCountersKeepsTheRest)
{
    // This reader does not clear the record first, so fields beyond the end of the reply keep the
    // filler. Callers should zero the record themselves.
    std::memset(&record, 0x77, sizeof(record));
    // Zeroed by hand, because the filler would otherwise look like a set flag. It must still be 0
    // afterwards, as the media counters arrived incomplete.
    record.dwMediaCountersValid = 0;
    device.answerData(linkHead(11, 5).u16(0xFFFF).take()); // half a sixth counter
    ASSERT_EQ(1u, read());
    EXPECT_EQ(1u, valueOf(record.dwInterfaceCountersValid));
    // The five complete counters are stored even though the group is not marked valid.
    EXPECT_EQ(0x2004u, valueOf(record.dwMediaCounters[4]));
    EXPECT_EQ(0x77777777u, valueOf(record.dwMediaCounters[5]));
    EXPECT_EQ(0u, valueOf(record.dwMediaCountersValid));
    EXPECT_EQ(0x7777u, valueOf(record.wControlBits));
    EXPECT_EQ(0x77, record.szInterfaceLabel[0]);
}

// A label of 70 characters is cut to 64 and its stored length says 64. The field is then full with
// no terminating zero, so it must be read by its length.
TEST_F(CipProbeEthernetLink, LabelLongerThanItsFieldIsCut)
{
    device.answerData(linkHead(11, 12).u16(0).u16(0).u8(0).u8(0).u8(0).u8(70).fill(70, 'x').take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(64u, record.byInterfaceLabelLength);
    EXPECT_EQ(1u, valueOf(record.dwInterfaceLabelValid));
    EXPECT_EQ('x', record.szInterfaceLabel[63]);
}

// A refused attribute 4 and a lost attribute 5 both leave the call successful with status 0. Only
// the valid flags, still 0, tell the caller that the counters are missing.
TEST_F(CipProbeEthernetLink, FallbackToleratesMissingCounters)
{
    device.answerStatus(0x08);
    device.answerData(ByteWriter().u32(1000).take());
    device.answerData(ByteWriter().u32(3).take());
    device.answerData(kMac);
    device.answerStatus(0x14);                   // attribute 4 not supported
    device.failExchange(CIPLINK_STATUS_TIMEOUT); // attribute 5 lost
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(1u, read(3));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, status);
    // One request for all attributes and five single ones: a refused attribute 4 does not stop the
    // reader from asking for attribute 5.
    ASSERT_EQ(6u, device.sent().size());
    EXPECT_EQ("0E 03 20 F6 24 03 30 01", hex(device.sent()[1].bytes));
    EXPECT_EQ("0E 03 20 F6 24 03 30 05", hex(device.sent()[5].bytes));
    EXPECT_EQ(1000u, valueOf(record.dwInterfaceSpeed));
    EXPECT_EQ(3u, valueOf(record.dwInterfaceFlags));
    EXPECT_EQ(hex(kMac), hex(Bytes(record.byPhysicalAddress, record.byPhysicalAddress + 6)));
    EXPECT_EQ(0u, valueOf(record.dwInterfaceCountersValid));
    EXPECT_EQ(0u, valueOf(record.dwMediaCountersValid));
}

// Attribute 2 is lost, so the call ends after three requests. The caller sees the device error
// here, not the driver's timeout.
TEST_F(CipProbeEthernetLink, FallbackNeedsTheFirstThreeAttributes)
{
    device.answerStatus(0x08);
    device.answerData(ByteWriter().u32(1000).take());
    device.failExchange(CIPLINK_STATUS_TIMEOUT);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, read());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(3u, device.sent().size());
}

TEST_F(CipProbeEthernetLink, FallbackWithCountersSetsTheirFlags)
{
    device.answerStatus(0x08);
    device.answerData(ByteWriter().u32(10).take());
    device.answerData(ByteWriter().u32(1).take());
    device.answerData(kMac);
    ByteWriter interfaceCounters;
    for (uint32_t i = 0; i < 11; ++i)
        interfaceCounters.u32(i + 1);
    // All 11 counters come in a single reply of 44 bytes; the 12 media counters take 48.
    device.answerData(interfaceCounters.take());
    ByteWriter mediaCounters;
    for (uint32_t i = 0; i < 12; ++i)
        mediaCounters.u32(100 + i);
    device.answerData(mediaCounters.take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(1u, valueOf(record.dwInterfaceCountersValid));
    EXPECT_EQ(11u, valueOf(record.dwInterfaceCounters[10]));
    EXPECT_EQ(1u, valueOf(record.dwMediaCountersValid));
    EXPECT_EQ(111u, valueOf(record.dwMediaCounters[11]));
}

} // namespace
