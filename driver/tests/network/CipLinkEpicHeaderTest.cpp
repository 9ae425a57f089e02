// The encapsulation header and the fixed packets, byte for byte.

#include "EpicTestSupport.h"

#include "../../network/EpicHeader.h"

#include <gtest/gtest.h>

namespace ciplink::test {
namespace {

// Compares the packet writers with hand-written bytes, so that a change in field order, byte order
// or length shows up without a network. The expected strings group the header as command, length,
// session, status, context and options, 24 bytes in all, followed by the packet's data. The
// context here has eight different bytes, which reveals a reply that reorders or drops some of
// them.
const uint8_t kContext[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

std::vector<uint8_t> Written(uint32_t (*write)(uint8_t*))
{
    // Filled with 0xEE rather than 0, so a byte the writer forgets stands out where zero is
    // expected. Cutting the buffer to the returned count checks that count as well.
    std::vector<uint8_t> out(64, 0xEE);
    out.resize(write(out.data()));
    return out;
}

TEST(CipLinkEpicHeader, HeaderRoundTripIsLittleEndian)
{
    EpicHeader header;
    header.command = 0x006F;
    header.length = 0x0123;
    header.sessionHandle = 0x01020304;
    header.status = 0x00000065;
    // The context is opaque and keeps its byte order, while the numbers around it are turned
    // round: 0x0123 goes out as 23 01.
    std::copy(kContext, kContext + 8, header.senderContext);
    header.options = 0xA0B0C0D0;
    uint8_t out[24];
    EPIC_PutHeader(out, header);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 24),
              Hex("6f00 2301 04030201 65000000 1122334455667788 d0c0b0a0"));
    EpicHeader back;
    ASSERT_TRUE(EPIC_GetHeader(out, 24, back));
    EXPECT_EQ(back.command, header.command);
    EXPECT_EQ(back.length, header.length);
    EXPECT_EQ(back.sessionHandle, header.sessionHandle);
    EXPECT_EQ(back.status, header.status);
    EXPECT_EQ(back.options, header.options);
    // One byte short of a header has to be refused.
    EXPECT_FALSE(EPIC_GetHeader(out, 23, back));
}

TEST(CipLinkEpicHeader, OriginatorRequests)
{
    EXPECT_EQ(Written(EPIC_WriteListServicesRequest),
              Hex("0400 0000 00000000 00000000 0000000000000000 00000000"));
    EXPECT_EQ(Written(EPIC_WriteListIdentityRequest),
              Hex("6300 0000 00000000 00000000 0000000000000000 00000000"));
    uint8_t out[28];
    // 24 bytes of header and 4 of data: protocol version 1 and option flags 0.
    ASSERT_EQ(EPIC_WriteRegisterSessionRequest(out, kContext), 28u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 28),
              Hex("6500 0400 00000000 00000000 1122334455667788 00000000 0100 0000"));
    ASSERT_EQ(EPIC_WriteUnRegisterSessionRequest(out, 0x11223344), 24u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 24),
              Hex("6600 0000 44332211 00000000 0000000000000000 00000000"));
}

TEST(CipLinkEpicHeader, RegisterSessionAnswers)
{
    // Only the status and the flags vary. The last case has flags 0x0102, which must come back as
    // 02 01.
    struct Case
    {
        uint32_t status;
        uint16_t flags;
        const char* bytes;
    };
    const Case cases[] = {
        {0x0000, 0, "6500 0400 07000000 00000000 1122334455667788 00000000 0100 0000"},
        {0x0001, 0, "6500 0400 07000000 01000000 1122334455667788 00000000 0100 0000"},
        {0x0065, 0, "6500 0400 07000000 65000000 1122334455667788 00000000 0100 0000"},
        {0x0069, 0x0102, "6500 0400 07000000 69000000 1122334455667788 00000000 0100 0201"},
    };
    for (const Case& c : cases) {
        uint8_t out[28];
        ASSERT_EQ(EPIC_WriteRegisterSessionReply(out, 7, c.status, kContext, c.flags), 28u);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 28), Hex(c.bytes)) << "status " << c.status;
    }
}

TEST(CipLinkEpicHeader, ListAnswersOfTheTargetSide)
{
    uint8_t out[64];
    // The length 0x1a is 26: item count, type and item length take 2 each, and the item has 0x14,
    // or 20, bytes: version, capability flags and a 16-byte name padded with zeros. With the
    // header that makes 50.
    ASSERT_EQ(EPIC_WriteListServicesReply(out, kContext), 50u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 50),
              Hex("0400 1a00 00000000 00000000 1122334455667788 00000000"
                  "0100 0001 1400 0100 2001 436f6d6d756e69636174696f6e730000"));
    ASSERT_EQ(EPIC_WriteListInterfacesReply(out, kContext), 26u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 26),
              Hex("6400 0200 00000000 00000000 1122334455667788 00000000 0000"));
}

TEST(CipLinkEpicHeader, DataPrefixOfBothCommands)
{
    uint8_t out[30];
    // The length field covers the 6 bytes of interface handle and timeout too, so 20 bytes become
    // 0x1a and the 22 below become 0x1c. The timeout is 30 for SendRRData and 0 for SendUnitData.
    EPIC_WriteDataPrefix(out, kEpicCmdSendRRData, 20, 0x11223344, 0, kContext);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 30),
              Hex("6f00 1a00 44332211 00000000 1122334455667788 00000000 00000000 1e00"));
    EPIC_WriteDataPrefix(out, kEpicCmdSendUnitData, 22, 0x11223344, 0, kContext);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 30),
              Hex("7000 1c00 44332211 00000000 1122334455667788 00000000 00000000 0000"));
}

TEST(CipLinkEpicHeader, DataErrorAnswers)
{
    EpicHeader request;
    request.command = kEpicCmdSendRRData;
    // The answer does not repeat this length. It has its own, 16: handle 4, timeout 2, item count
    // 2 and two empty items of 4 each, which after the header makes 40 bytes.
    request.length = 2000;
    request.sessionHandle = 3;
    std::copy(kContext, kContext + 8, request.senderContext);
    uint8_t out[40];
    ASSERT_EQ(EPIC_WriteDataErrorReply(out, request, kEpicStatusInvalidLength), 40u);
    EXPECT_EQ(
        std::vector<uint8_t>(out, out + 40),
        Hex("6f00 1000 03000000 65000000 1122334455667788 00000000 00000000 1e00 0200 0000 0000 b200 0000"));
    // For SendUnitData the empty data item changes from 0xB2 to 0xB1, while the timeout remains
    // 30, unlike in the data prefix.
    request.command = kEpicCmdSendUnitData;
    request.sessionHandle = 9;
    ASSERT_EQ(EPIC_WriteDataErrorReply(out, request, kEpicStatusInvalidSession), 40u);
    EXPECT_EQ(
        std::vector<uint8_t>(out, out + 40),
        Hex("7000 1000 09000000 64000000 1122334455667788 00000000 00000000 1e00 0200 0000 0000 b100 0000"));
}

} // namespace
} // namespace ciplink::test
