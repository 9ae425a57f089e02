// Forward_Open, Large_Forward_Open and Forward_Close request layouts, the
// connection path of a parameter record and the bounded reading of replies.

#include "../../connections/CcoConnectionRecord.h"
#include "../../connections/ForwardOpenCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace ciplink {
namespace {

using Bytes = std::vector<uint8_t>;

// One set of open parameters for both layouts, so the tests differ only in the width of the
// network parameters. The 16-bit form holds the size in its low nine bits (0x43FF: 511 bytes), the
// 32-bit form in its low sixteen (0x42000586: 0x586 = 1414 bytes). The lower half of the T->O ID
// repeats the connection serial 0x0098.
ForwardOpenFields ExplicitFields(bool large)
{
    ForwardOpenFields fields{};
    fields.timePerTick = 7;
    fields.timeOutTicks = 234;
    fields.otConnectionId = 0;
    fields.toConnectionId = 0x40650098;
    fields.connectionSerial = 0x0098;
    fields.originatorVendorId = 0x1234;
    fields.originatorSerial = 0xA1B2C3D4;
    fields.timeoutMultiplier = 0;
    fields.otRpi = 10000000;
    fields.toRpi = 10000000;
    fields.otNetworkParameters = large ? 0x42000586 : 0x43FF;
    fields.toNetworkParameters = large ? 0x42000586 : 0x43FF;
    fields.transportTrigger = 0xA3;
    fields.large = large;
    return fields;
}

// Logical segments for class 2, instance 1: 0x20 introduces an 8-bit class and 0x24 an 8-bit
// instance.
const Bytes kMessageRouterPath = {0x20, 0x02, 0x24, 0x01};

// Compares the whole request with bytes written out by hand, so a wrong width, order or byte order
// shows up at its place. Multi-byte values go low byte first: 10,000,000 is 0x00989680 and appears
// as 80 96 98 00.
TEST(CipLinkForwardOpenCodec, NormalForwardOpenIsByteExact)
{
    const Bytes request = EncodeConnectionManagerRequest(
        korvo::cip::service::kForwardOpen, EncodeForwardOpenData(ExplicitFields(false), kMessageRouterPath));
    // The second byte counts the path in words: the four bytes for class 6, instance 1 make 2.
    const Bytes expected = {0x54, 0x02, 0x20, 0x06, 0x24, 0x01,  // service, CM path
                            0x07, 0xEA,                          // tick, time-out ticks
                            0x00, 0x00, 0x00, 0x00,              // O->T ID
                            0x98, 0x00, 0x65, 0x40,              // T->O ID
                            0x98, 0x00,                          // connection serial
                            0x34, 0x12,                          // vendor
                            0xD4, 0xC3, 0xB2, 0xA1,              // originator serial
                            0x00, 0x00, 0x00, 0x00,              // multiplier, reserved
                            0x80, 0x96, 0x98, 0x00, 0xFF, 0x43,  // O->T RPI, parameters
                            0x80, 0x96, 0x98, 0x00, 0xFF, 0x43,  // T->O RPI, parameters
                            0xA3, 0x02, 0x20, 0x02, 0x24, 0x01}; // transport, path
    EXPECT_EQ(request, expected);
    // The data offsets: transport at 34, path size at 35, path at 36.
    EXPECT_EQ(request[6 + 34], 0xA3);
    EXPECT_EQ(request[6 + 35], 2);
}

// Both parameter fields grow from two to four bytes. The first moves everything behind it by 2 and
// the second by another 2, so the transport byte goes from offset 34 to 38 and the data is 44
// bytes long instead of 40.
TEST(CipLinkForwardOpenCodec, LargeForwardOpenWidensTheParameters)
{
    const Bytes data = EncodeForwardOpenData(ExplicitFields(true), kMessageRouterPath);
    ASSERT_EQ(data.size(), 44u);
    // O->T parameters, T->O interval and T->O parameters lie directly behind each other; a field
    // left at 16 bits would shift the ones after it.
    EXPECT_EQ(Bytes(data.begin() + 26, data.begin() + 30), (Bytes{0x86, 0x05, 0x00, 0x42}));
    EXPECT_EQ(Bytes(data.begin() + 30, data.begin() + 34), (Bytes{0x80, 0x96, 0x98, 0x00}));
    EXPECT_EQ(Bytes(data.begin() + 34, data.begin() + 38), (Bytes{0x86, 0x05, 0x00, 0x42}));
    EXPECT_EQ(data[38], 0xA3);
    EXPECT_EQ(data[39], 2);
    EXPECT_EQ(EncodeConnectionManagerRequest(korvo::cip::service::kLargeForwardOpen, data)[0], 0x5B);
}

// An empty path still takes two bytes, a size of 0 and a reserved 0, so the close data is 12 bytes
// long and the request 18.
TEST(CipLinkForwardOpenCodec, ForwardCloseCarriesTheTriadAndAnEmptyPath)
{
    // In order: tick, ticks, connection serial, vendor and originator serial. The last three must
    // repeat the values of the open, since they identify the connection to close.
    const ForwardCloseFields fields{7, 234, 0x0098, 0x1234, 0xA1B2C3D4};
    const Bytes request = EncodeConnectionManagerRequest(korvo::cip::service::kForwardClose,
                                                         EncodeForwardCloseData(fields, {}));
    const Bytes expected = {0x4E, 0x02, 0x20, 0x06, 0x24, 0x01, 0x07, 0xEA, 0x98,
                            0x00, 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00};
    EXPECT_EQ(request, expected);
}

// The path size is sent in 16-bit words, so an odd number of bytes cannot be expressed. An empty
// result is the sign of refusal, and callers have to test for it before sending.
TEST(CipLinkForwardOpenCodec, OddOrOversizedPathsAreRefused)
{
    EXPECT_TRUE(EncodeForwardOpenData(ExplicitFields(false), Bytes{0x20}).empty());
    // Two bytes over the limit keep the length even, so this path is refused for its size and not
    // for being odd. The next line shows that the limit itself is still allowed.
    EXPECT_TRUE(EncodeForwardOpenData(ExplicitFields(false), Bytes(kMaxPathBytes + 2, 0)).empty());
    EXPECT_FALSE(EncodeForwardOpenData(ExplicitFields(false), Bytes(kMaxPathBytes, 0)).empty());
}

// One record and the path expected from it. The implementation type decides what happens to the
// stored path: 112 sends it whole, 101 sends only what follows a leading port segment.
struct PathCase
{
    const char* name;
    uint16_t implementationType;
    Bytes path;
    Bytes config1;
    Bytes config2;
    Bytes expected;
};

class CipLinkConnectionPath : public testing::TestWithParam<PathCase>
{
};

// The record only points into the test parameter, which outlives the call. Empty vectors are
// passed as null with size 0, the form of a record that lacks that part.
TEST_P(CipLinkConnectionPath, IsBuiltFromTheRecord)
{
    const PathCase& c = GetParam();
    CcoConnectionRecord record{};
    record.wImplementationType = c.implementationType;
    record.lpbyPath = c.path.empty() ? nullptr : c.path.data();
    // The record stores the path size in words, so a path in the table needs an even number of
    // bytes.
    record.byPathSizeWords = static_cast<uint8_t>(c.path.size() / 2);
    record.lpbyConfig1 = c.config1.empty() ? nullptr : c.config1.data();
    record.wConfig1Size = static_cast<uint16_t>(c.config1.size());
    record.lpbyConfig2 = c.config2.empty() ? nullptr : c.config2.data();
    record.wConfig2Size = static_cast<uint16_t>(c.config2.size());
    Bytes path;
    ASSERT_TRUE(BuildConnectionPath(record, path));
    EXPECT_EQ(path, c.expected);
}

// The port segment 12 03 'a' 'b' 'c' 00 is a port with a 3-byte link address and a pad byte, six
// bytes in all. Configuration data becomes one segment, 0x80 and a word count: three bytes are
// padded to 2 words. Two blocks are joined before padding, so 1 + 3 bytes fill 2 words with no pad
// between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, CipLinkConnectionPath,
    testing::Values(
        PathCase{"WholePath", 112, {0x20, 0x02, 0x24, 0x01}, {}, {}, {0x20, 0x02, 0x24, 0x01}},
        PathCase{"PortSegmentDropped",
                 101,
                 {0x12, 0x03, 'a', 'b', 'c', 0x00, 0x20, 0x02, 0x24, 0x01},
                 {},
                 {},
                 {0x20, 0x02, 0x24, 0x01}},
        PathCase{"NoPortSegmentSentEmpty", 101, {0x20, 0x02, 0x24, 0x01}, {}, {}, {}},
        PathCase{"ConfigurationDataPadded",
                 112,
                 {0x20, 0x04, 0x24, 0x01},
                 {0xA, 0xB, 0xC},
                 {},
                 {0x20, 0x04, 0x24, 0x01, 0x80, 0x02, 0xA, 0xB, 0xC, 0x00}},
        PathCase{
            "BothConfigurationBlocks", 112, {}, {0x1}, {0x2, 0x3, 0x4}, {0x80, 0x02, 0x1, 0x2, 0x3, 0x4}}),
    [](const testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

// Open reply data behind the router header: 26 fixed bytes, with the count of application words at
// offset 24, then that many words of filler. One word gives 28 bytes, two give 30.
Bytes SuccessfulReplyData(uint8_t applicationWords)
{
    Bytes data = {0x11, 0x22, 0x33, 0x44, 0x98,
                  0x00, 0x65, 0x40, 0x98, 0x00,
                  0x34, 0x12, 0xD4, 0xC3, 0xB2,
                  0xA1, 0x80, 0x96, 0x98, 0x00,
                  0x40, 0x42, 0x0F, 0x00, applicationWords,
                  0x00};
    data.resize(data.size() + 2u * applicationWords, 0xEE);
    return data;
}

// The two actual intervals differ, 10,000,000 and 1,000,000 us, so a decoder that swapped the
// directions would be caught.
TEST(CipLinkForwardOpenCodec, ReplyIsReadField_by_field)
{
    const Bytes data = SuccessfulReplyData(1);
    ForwardOpenReply reply{};
    ASSERT_TRUE(DecodeForwardOpenReply(data.data(), static_cast<uint32_t>(data.size()), reply));
    EXPECT_EQ(reply.otConnectionId, 0x44332211u);
    EXPECT_EQ(reply.toConnectionId, 0x40650098u);
    EXPECT_EQ(reply.connectionSerial, 0x98);
    EXPECT_EQ(reply.originatorVendorId, 0x1234);
    EXPECT_EQ(reply.originatorSerial, 0xA1B2C3D4u);
    EXPECT_EQ(reply.otApi, 10000000u);
    EXPECT_EQ(reply.toApi, 1000000u);
}

// The reply must be checked twice: first for the 26 fixed bytes, then for the application words
// they announce. With two words 30 bytes are needed, so 27 and 29 fail although the fixed part is
// complete.
TEST(CipLinkForwardOpenCodec, ShortRepliesAreRefusedBeforeReading)
{
    const Bytes data = SuccessfulReplyData(2);
    ForwardOpenReply reply{};
    // Cut inside the fixed part, and inside the announced application reply.
    for (uint32_t length : {0u, 4u, 25u, 27u, 29u})
        EXPECT_FALSE(DecodeForwardOpenReply(data.data(), length, reply)) << length;
    EXPECT_TRUE(DecodeForwardOpenReply(data.data(), 30, reply));
}

// The data starts behind the 4-byte header and the extended words: 7 - 4 - 2 leaves one byte, the
// 0x99. Extended status 00 01 reads as 0x0100.
TEST(CipLinkForwardOpenCodec, RouterReplyHeaderChecksTheExtendedStatusBlock)
{
    MessageRouterReply reply{};
    const Bytes refused = {0xD4, 0x00, 0x01, 0x01, 0x00, 0x01, 0x99};
    ASSERT_TRUE(DecodeMessageRouterReply(refused.data(), 7, reply));
    EXPECT_EQ(reply.generalStatus, 0x01);
    EXPECT_EQ(reply.extendedStatus, 0x0100);
    EXPECT_EQ(reply.dataLength, 1u);
    // The header announces two extended words but carries one.
    const Bytes cut = {0xD4, 0x00, 0x01, 0x02, 0x00, 0x01};
    EXPECT_FALSE(DecodeMessageRouterReply(cut.data(), 6, reply));
    EXPECT_FALSE(DecodeMessageRouterReply(cut.data(), 3, reply));
}

} // namespace
} // namespace ciplink
