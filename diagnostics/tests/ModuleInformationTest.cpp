// Identity and module information: request bytes and records byte for byte.

#include "CipProbe.h"
#include "FakeCipDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using namespace cipprobe::test;

namespace {

// Feeds well-formed replies to the identity and module information exports and compares both the
// request sent and the whole record filled, byte for byte. The expected records are built with the
// same little-endian writer as the replies, so field order, packing and zeroed remainders are all
// pinned. Further tests make calls with a missing pointer, a zero address or too little room, and
// check the status and whether a line is printed.
constexpr uint32_t kModuleInformationDeviceIp = 0xC0A8010A;

// The module information a scanner module sends (its parameter list, two
// 17-byte tables, and the counters after them that are not decoded).
Bytes moduleInfoReply()
{
    const std::pair<const char*, uint32_t> parameters[] = {
        {"OUT_DATA_SIZE", 5000}, {"IN_DATA_SIZE", 5000},     {"EM_MAX_SIZE", 1414},
        {"OM_NB_OBJ_MAX", 32},   {"NB_MAIL_LIST", 256},      {"SYS_BUFFER_BLOCK_SIZE", 1632},
        {"ETH_NUM_OBJ", 1},      {"NB_DEVICE_FOR_EM", 128},  {"CLIENT_NB_DEVICE", 256},
        {"EM_NB_BLOCK", 16},     {"CIP_ORIGINATOR_IO", 128}, {"CIP_ORIGINATOR_EM", 128},
        {"ASM_NB_INSTANCE", 5},  {"SERVER_NB_DEVICE", 1},    {"CIP_TARGET_IO", 3},
        {"CIP_TARGET_EM", 20},   {"NB_OBJECT", 16},          {"NB_SERVICE", 16},
        {"NB_INSTANCE", 256},    {"NB_ATTRIBUTE", 256},      {"TICK_PERIOD", 1000},
    };
    ByteWriter data;
    // The last word, 21, has to equal the number of entries in the table above, because the reader
    // finds the fields after the list only by walking that many entries.
    data.u16(0x8003).u16(3).bytes({3, 0, 13, 0}).u32(0).u32(0x46).u16(21);
    for (const auto& [name, value] : parameters)
        data.u8(static_cast<uint32_t>(std::strlen(name))).text(name).u32(value);
    data.u16(0x0300).u32(0x12345678);
    data.u16(17);
    // The two tables use separate ranges, 0x10 to 0x20 here and 0x80 to 0x90 below, so swapped or
    // shifted tables show up in the comparison.
    for (uint32_t i = 0; i < 17; ++i)
        data.u8(0x10 + i);
    data.u16(17);
    for (uint32_t i = 0; i < 17; ++i)
        data.u8(0x80 + i);
    data.fill(40, 0x5A); // counters after the tables
    return data.take();
}

TEST(CipProbeModuleInfo, RealisticReplyFillsTheRecordByteForByte)
{
    FakeCipDevice device;
    device.answerData(moduleInfoReply());
    CipProbeModuleInfo info;
    // Clears the room that the tables leave unused, which the comparison below expects to be zero.
    std::memset(&info, 0, sizeof(info));
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
    ASSERT_EQ(1u, CipProbe_GetModuleInfo(kModuleInformationDeviceIp, &info, &cipStatus, &status));
    EXPECT_EQ(0u, status);
    ASSERT_EQ(1u, device.sent().size());
    // Service 0x01 with a path of 3 words: class 0x0300 in its 16-bit form, then instance 1.
    EXPECT_EQ("01 03 21 00 00 03 24 01", hex(device.sent()[0].bytes));
    // The reply built above has 487 data bytes and a 4-byte header, 491 in all, so it fits into
    // this capacity.
    EXPECT_EQ(600u, device.sent()[0].replyCapacity);

    ByteWriter expected;
    // The parameters are walked but not stored: the record goes from the first reply word straight
    // to version and id. Each table has 33 bytes of room, 17 used and 16 zero, which makes 2 + 2 +
    // 4 + 2 + 33 + 2 + 33 = 78 bytes.
    expected.u16(0x8003).u16(0x0300).u32(0x12345678).u16(17);
    for (uint32_t i = 0; i < 17; ++i)
        expected.u8(0x10 + i);
    expected.fill(16, 0).u16(17);
    for (uint32_t i = 0; i < 17; ++i)
        expected.u8(0x80 + i);
    expected.fill(16, 0);
    EXPECT_EQ(hex(expected.take()), hex(recordBytes(info)));
}

TEST(CipProbeModuleInfo, MissingArgumentPrintsItsLine)
{
    FakeCipDevice device;
    uint8_t cipStatus = 0;
    uint32_t status = 0;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_GetModuleInfo(kModuleInformationDeviceIp, nullptr, &cipStatus, &status));
    EXPECT_EQ("CipProbe_GetModuleInfo Failed: pointer in argument or IP address is NULL.\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    // The argument check comes before any exchange, so nothing may have been sent.
    EXPECT_TRUE(device.sent().empty());
}

class CipProbeGetIdentity : public ::testing::Test
{
protected:
    FakeCipDevice device;
    CipProbeIdentity identity{};
    // Goes in as the room of the record and comes back as the number of bytes in use.
    uint16_t size = sizeof(CipProbeIdentity);
    uint8_t cipStatus = 0xEE;
    uint32_t status = 0xEEEE;
};

TEST_F(CipProbeGetIdentity, ReplyFillsTheRecordAndTheNameLength)
{
    const std::string name = "TZ46KMD27 EtherNet/IP";
    device.answerData(ByteWriter()
                          .u16(0x0123)
                          .u16(0x000C)
                          .u16(0x0456)
                          .u8(3)
                          .u8(14)
                          .u16(0x0030)
                          .u32(0xA1B2C3D4)
                          .u8(static_cast<uint32_t>(name.size()))
                          .text(name)
                          .u8(3) // state byte after the name, not part of the record
                          .take());
    ASSERT_EQ(1u, CipProbe_GetIdentity(kModuleInformationDeviceIp, &identity, &size, &cipStatus, &status));
    EXPECT_EQ("01 02 20 01 24 01", hex(device.sent()[0].bytes));
    // 14 fixed bytes, the length byte and the 21 characters of the name give 36, not the size of
    // the whole record.
    EXPECT_EQ(15u + name.size(), size);

    ByteWriter expected;
    expected.u16(0x0123).u16(0x000C).u16(0x0456).u8(3).u8(14).u16(0x0030).u32(0xA1B2C3D4);
    // The name field always takes 256 bytes, and its unused part stays zero.
    expected.u8(static_cast<uint32_t>(name.size())).text(name).fill(256 - name.size(), 0);
    EXPECT_EQ(hex(expected.take()), hex(recordBytes(identity)));
}

TEST_F(CipProbeGetIdentity, RecordSmallerThanTheIdentityIsRefusedSilently)
{
    // One byte less than the record's 15 + 256 = 271. Unlike a null pointer or a zero address,
    // this refusal prints nothing.
    size = 270;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_GetIdentity(kModuleInformationDeviceIp, &identity, &size, &cipStatus, &status));
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
    EXPECT_TRUE(device.sent().empty());
}

TEST_F(CipProbeGetIdentity, ZeroAddressPrintsItsLine)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(0u, CipProbe_GetIdentity(0, &identity, &size, &cipStatus, &status));
    EXPECT_EQ("CipProbe_GetIdentity Failed: pointer in argument or IP address is NULL.\n",
              ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(CIPPROBE_STATUS_BAD_ARGUMENT, status);
}

} // namespace
