// The TCP/IP Interface reader: Get_Attributes_All with names and optional
// attributes, early stops, and the attribute-by-attribute fallback.

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace cipprobe::test;

namespace {

// Each test queues replies on a fake device, calls the reader once through the fixture, then
// checks the return value and either the record or the two status outputs. Replies are handed out
// in the order they were queued, so the order of the answer calls decides which request gets which
// reply. Tests that ask what the reader leaves alone first fill the record with 0x77: an untouched
// field then reads 0x7777 or 0x77777777, while a cleared one reads 0.
constexpr uint32_t kTcpIpClassDeviceIp = 0xC0A8010A;

class CipProbeTcpIp : public ::testing::Test
{
protected:
    uint32_t read()
    {
        return CipProbe_GetClassTcpIp(kTcpIpClassDeviceIp, &record, sizeof(record), &cipStatus, &status);
    }

    FakeCipDevice device;
    CipProbeTcpIpClass record{};
    // Starts nonzero, as status does, so that a zero found after the read must have been written
    // by the call.
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
};

// Attributes 1 to 5 with a two-word path and the given domain name.
ByteWriter tcpIpHead(const std::string& domain)
{
    ByteWriter data;
    // The path size counts 16-bit words, so 2 announces the four path bytes that follow.
    data.u32(2).u32(0x34).u32(0x10).u16(2).bytes({0x20, 0xF6, 0x24, 0x01});
    data.u32(0x0A01A8C0).u32(0x00FFFFFF).u32(0xFE01A8C0).u32(0x0101A8C0).u32(0);
    data.u16(static_cast<uint32_t>(domain.size())).text(domain);
    // An odd name is followed by one zero byte that its length does not count: "plant.local" sends
    // length 11 and 12 bytes, a name of 50 gets no pad.
    if (domain.size() % 2 != 0)
        data.u8(0);
    return data;
}

TEST_F(CipProbeTcpIp, AttributesAllFillsEveryField)
{
    device.answerData(tcpIpHead("plant.local")
                          .u16(5)
                          .text("io-01")
                          .u8(0)
                          .bytes({1, 2, 3, 4, 5, 6})
                          .u8(64)
                          .bytes({0, 0, 1, 0, 0x00, 0x01, 0xC0, 0xEF})
                          .take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(0u, status);
    EXPECT_EQ("01 02 20 F5 24 01", hex(device.sent()[0].bytes));

    // The record is wider than the reply: the path is zero-filled to 12 bytes and each name to
    // 256, the pad bytes are gone, and a 32-bit valid flag precedes each optional attribute.
    ByteWriter expected;
    expected.u32(2).u32(0x34).u32(0x10).u16(2).bytes({0x20, 0xF6, 0x24, 0x01}).fill(8, 0);
    expected.u32(0x0A01A8C0).u32(0x00FFFFFF).u32(0xFE01A8C0).u32(0x0101A8C0).u32(0);
    expected.u16(11).text("plant.local").fill(256 - 11, 0);
    expected.u16(5).text("io-01").fill(256 - 5, 0);
    expected.u32(1)
        .bytes({1, 2, 3, 4, 5, 6})
        .u32(1)
        .u8(64)
        .u32(1)
        .bytes({0, 0, 1, 0, 0x00, 0x01, 0xC0, 0xEF});
    EXPECT_EQ(hex(expected.take()), hex(recordBytes(record)));
}

TEST_F(CipProbeTcpIp, DomainNameBeyond48StopsWithSuccessKeepingTheRest)
{
    std::memset(&record, 0x77, sizeof(record));
    // The host name "h1" is well formed, yet it never reaches the record because parsing ends at
    // the domain name.
    device.answerData(tcpIpHead(std::string(50, 'd')).u16(2).text("h1").take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0x0A01A8C0u, valueOf(record.dwIpAddress));
    EXPECT_EQ(0u, valueOf(record.wDomainNameLength));
    EXPECT_EQ(0x7777u, valueOf(record.wHostNameLength));
    EXPECT_EQ(0x77777777u, valueOf(record.dwSafetyNetworkNumberValid));
}

TEST_F(CipProbeTcpIp, PathBeyondTwelveBytesStopsBeforeThePath)
{
    std::memset(&record, 0x77, sizeof(record));
    // Seven words are 14 bytes, two more than the path field holds; the size is still stored, so 7
    // can stand beside path bytes that were not written.
    device.answerData(ByteWriter().u32(1).u32(2).u32(3).u16(7).fill(14, 0x20).take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(7u, valueOf(record.wPhysicalLinkPathSize));
    EXPECT_EQ(0x77, record.byPhysicalLinkPath[0]);
    EXPECT_EQ(0x77777777u, valueOf(record.dwIpAddress));
}

TEST_F(CipProbeTcpIp, MissingOptionalAttributesAreNotValid)
{
    std::memset(&record, 0x77, sizeof(record));
    // Only five bytes remain where the safety network number needs six, so its flag and the two
    // after it are written as 0.
    device.answerData(tcpIpHead("a").u16(1).text("b").u8(0).bytes({1, 2, 3, 4, 5}).take());
    ASSERT_EQ(1u, read());
    EXPECT_EQ(1u, valueOf(record.wDomainNameLength));
    EXPECT_EQ(1u, valueOf(record.wHostNameLength));
    EXPECT_EQ(0u, valueOf(record.dwSafetyNetworkNumberValid));
    EXPECT_EQ(0u, valueOf(record.stTtlValue.dwValid));
    EXPECT_EQ(0u, valueOf(record.dwMulticastConfigValid));
}

TEST_F(CipProbeTcpIp, FallbackToleratesAnErrorOnAttributeEight)
{
    // Refusing Get_Attributes_All makes the reader ask for attributes 1 to 9 singly, hence ten
    // requests in all.
    device.answerStatus(0x08);
    device.answerData(ByteWriter().u32(1).take());
    device.answerData(ByteWriter().u32(0x14).take());
    device.answerData(ByteWriter().u32(0x02).take());
    device.answerData(ByteWriter().u16(2).bytes({0x20, 0xF6, 0x24, 0x01}).take());
    // The odd-length name ends this reply without a pad byte, and the reader accepts that.
    device.answerData(
        ByteWriter().u32(0x0A01A8C0).u32(0x00FFFFFF).u32(0xFE01A8C0).u32(0).u32(0).u16(3).text("lan").take());
    device.answerData(ByteWriter().u16(4).text("node").take());
    device.answerData({9, 8, 7, 6, 5, 4});
    // This error clears only the TTL flag: attribute 9 is still requested and cipStatus ends at 0.
    device.answerStatus(0x14);
    device.answerData({0, 0, 1, 0, 0, 1, 0xC0, 0xEF});
    ASSERT_EQ(1u, read());
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0, cipStatus);
    ASSERT_EQ(10u, device.sent().size());
    EXPECT_EQ("0E 03 20 F5 24 01 30 09", hex(device.sent()[9].bytes));
    EXPECT_EQ(0x14u, valueOf(record.dwConfigCapability));
    EXPECT_EQ(2u, valueOf(record.wPhysicalLinkPathSize));
    EXPECT_EQ(3u, valueOf(record.wDomainNameLength));
    EXPECT_EQ(0, std::memcmp(record.szDomainName, "lan", 3));
    EXPECT_EQ(4u, valueOf(record.wHostNameLength));
    EXPECT_EQ(1u, valueOf(record.dwSafetyNetworkNumberValid));
    EXPECT_EQ(0u, valueOf(record.stTtlValue.dwValid));
    EXPECT_EQ(1u, valueOf(record.dwMulticastConfigValid));
    EXPECT_EQ(0xEF, record.byMulticastConfig[7]);
}

TEST_F(CipProbeTcpIp, FallbackFailsOnARequiredAttribute)
{
    device.answerStatus(0x08);
    device.answerData(ByteWriter().u32(1).take());
    // The same status that attribute 8 may return ends the read here, on attribute 2, so nothing
    // is sent after the third request.
    device.answerStatus(0x14);
    EXPECT_EQ(0u, read());
    EXPECT_EQ(CIPPROBE_STATUS_DEVICE_ERROR, status);
    EXPECT_EQ(0x14, cipStatus);
    EXPECT_EQ(3u, device.sent().size());
}

} // namespace
