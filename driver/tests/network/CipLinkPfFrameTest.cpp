// The common packet format: the three frame kinds written byte for byte,
// the exact-room rule, and the checks of received CPF parts.

#include "EpicTestSupport.h"

#include "../../network/PfFrame.h"
#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Pool.h"
#include "../../os/buffers/Mail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace ciplink::test {
namespace {

// The frame works on the mail's buffer, so the mail must live as long as the frame. Each test
// reserves room for the headers, appends its data, and then has the headers written in front of
// it.
class CipLinkPfFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        // Later checks expect counters of exactly 1, so counts left by other tests must go first.
        AS_ResetErrorCounters();
        MAIL_Prepare(&m_mail, kMailTcpReserve);
        PF_StartFrame(m_frame, &m_mail);
    }
    std::vector<uint8_t> FrameBytes() const
    {
        // Reads the length the build step stored in the mail, so it is of use only after a
        // successful build.
        return std::vector<uint8_t>(m_mail.m_lpbyData, m_mail.m_lpbyData + m_mail.m_dwLen);
    }

    StackMail m_mail{};
    PfFrame m_frame;
};

const uint8_t kPath[] = {0x20, 0x01, 0x24, 0x01};

TEST_F(CipLinkPfFrame, UnconnectedRequest)
{
    // The room is 10 bytes for the item count, null address and data item head, 2 for service and
    // path size, and 4 for the path: 16 in all.
    ASSERT_TRUE(PF_Reserve(m_frame, 10 + 2 + sizeof kPath));
    const uint8_t data[] = {0xAA, 0xBB};
    ASSERT_TRUE(PF_Append(m_frame, data, sizeof data));
    m_frame.wCommand = 14;
    // The path size is given in 16-bit words, so 2 stands for the four bytes of kPath. The data
    // item's length comes to 2 + 4 + 2 = 8.
    ASSERT_TRUE(PF_BuildRequest(m_frame, nullptr, PfRequestHeader{0x0E, 2, kPath}));
    EXPECT_EQ(FrameBytes(), Hex("0200 0000 0000 b200 0800 0e02 20012401 aabb"));
    EXPECT_EQ(m_mail.m_lpbyData, m_mail.m_abyData + kMailTcpReserve) << "the encapsulation prefix still fits";
    EXPECT_EQ(m_mail.m_byFlag, kPfKindSendRRData);
    EXPECT_EQ(m_mail.m_wCmd, 14);
}

TEST_F(CipLinkPfFrame, ConnectedExplicitRequest)
{
    // A connected frame needs 16 bytes ahead of the request: item count 2, address item 4 + 4,
    // data item head 4 and sequence count 2. The sequence count belongs to the data item, whose
    // length is therefore 2 + 2 + 4 = 8.
    ASSERT_TRUE(PF_Reserve(m_frame, 16 + 2 + sizeof kPath));
    m_frame.wSequenceCount = 0x0102;
    const PfConnection connection{true, 0, 0x11223344};
    ASSERT_TRUE(PF_BuildRequest(m_frame, &connection, PfRequestHeader{0x01, 2, kPath}));
    EXPECT_EQ(FrameBytes(), Hex("0200 a100 0400 44332211 b100 0800 0201 0102 20012401"));
    EXPECT_EQ(m_mail.m_byFlag, kPfKindSendUnitData);
}

TEST_F(CipLinkPfFrame, ReplyWithAndWithoutAdditionalStatus)
{
    // A reply head has 4 bytes: service, a zero, status and the number of additional status words.
    // One such word makes it 6, so the second half of the test reserves two bytes more.
    ASSERT_TRUE(PF_Reserve(m_frame, 10 + 4));
    const uint8_t data[] = {0x01};
    ASSERT_TRUE(PF_Append(m_frame, data, 1));
    ASSERT_TRUE(PF_BuildResponse(m_frame, nullptr, PfReplyHeader{0x8E, 0, 0, 0}));
    EXPECT_EQ(FrameBytes(), Hex("0200 0000 0000 b200 0500 8e00 0000 01"));

    // The first reply has set the mail's length and used its room, so mail and frame both start
    // afresh.
    MAIL_Prepare(&m_mail, kMailTcpReserve);
    PF_StartFrame(m_frame, &m_mail);
    ASSERT_TRUE(PF_Reserve(m_frame, 10 + 6));
    ASSERT_TRUE(PF_BuildResponse(m_frame, nullptr, PfReplyHeader{0x8E, 0x1F, 1, 0x0203}));
    EXPECT_EQ(FrameBytes(), Hex("0200 0000 0000 b200 0600 8e00 1f01 0302"));
}

TEST_F(CipLinkPfFrame, IoFrame)
{
    m_frame.wProtocol = kPfProtocolUdp;
    m_frame.dwSequenceNumber = 7;
    // The 18 bytes are the item count 2, the address item 4 + 8 with connection id and sequence
    // number, and the data item head 4. No 16-bit sequence count is put before the data here, so
    // the item's length is just 4.
    ASSERT_TRUE(PF_Reserve(m_frame, 18));
    const uint8_t data[] = {1, 2, 3, 4};
    ASSERT_TRUE(PF_Append(m_frame, data, sizeof data));
    // The second field selects the address item: 1 gives the sequenced one here, while 0 gave the
    // plain connected one above.
    const PfConnection connection{true, 1, 0xCAFE0001};
    ASSERT_TRUE(PF_EncapsuleFrame(m_frame, &connection));
    const std::vector<uint8_t> bytes(m_frame.frameStart, m_frame.frameStart + PF_FrameLength(m_frame));
    EXPECT_EQ(bytes, Hex("0200 0280 0800 0100feca 07000000 b100 0400 01020304"));
}

TEST_F(CipLinkPfFrame, RoomMustFitExactly)
{
    // The unconnected headers take 10 bytes. Two reserved bytes would be left as a gap in the
    // frame, so it is refused.
    ASSERT_TRUE(PF_Reserve(m_frame, 12));
    EXPECT_FALSE(PF_EncapsuleFrame(m_frame, nullptr));
    EXPECT_EQ(AS_GetErrorCounter(31), 1);

    PF_StartFrame(m_frame, &m_mail);
    // Service, path size and path need 2 + 4 = 6 bytes and do not fit into 4.
    ASSERT_TRUE(PF_Reserve(m_frame, 4));
    EXPECT_FALSE(PF_BuildRequest(m_frame, nullptr, PfRequestHeader{0x0E, 2, kPath}));
    EXPECT_EQ(AS_GetErrorCounter(35), 1);

    PF_StartFrame(m_frame, &m_mail);
    // 16 is the exact room of a connected frame, so the two refusals that follow come from the
    // connection and not from the room: first one that is not open, then one with the unknown kind
    // 5.
    ASSERT_TRUE(PF_Reserve(m_frame, 16));
    const PfConnection closed{false, 0, 1};
    EXPECT_FALSE(PF_EncapsuleFrame(m_frame, &closed));
    EXPECT_EQ(AS_GetErrorCounter(34), 1);
    const PfConnection odd{true, 5, 1};
    EXPECT_FALSE(PF_EncapsuleFrame(m_frame, &odd));
    EXPECT_EQ(AS_GetErrorCounter(33), 1);

    PF_StartFrame(m_frame, &m_mail);
    // The whole data area has 1516 bytes, so 2000 cannot be reserved.
    EXPECT_FALSE(PF_Reserve(m_frame, 2000)) << "more room than the mail has";
}

// The frame type is compared only for accepted input; refused cases carry 0 as a filler.
struct ReceivedCase
{
    const char* what;
    const char* cpf;
    bool accepted;
    uint16_t frameType;
};

// The data item's length must match the rest of the frame exactly: with 4 bytes left, both 5 and 3
// are refused. An empty data item is refused, and so is a connected one holding just its sequence
// count. Each socket address item adds 4 + 16 = 20 bytes, and losing one byte of the last spoils
// the frame.
const ReceivedCase kReceived[] = {
    {"unconnected reply", "0200 0000 0000 b200 0400 8e000000", true, kPfFrameUnconnected},
    {"9 bytes", "0200 0000 0000 b200 04", false, 0},
    {"10 bytes, empty data item", "0200 0000 0000 b200 0000", false, 0},
    {"data item longer than the frame", "0200 0000 0000 b200 0500 8e000000", false, 0},
    {"data item shorter than the frame", "0200 0000 0000 b200 0300 8e000000", false, 0},
    {"null address with a length", "0200 0000 0400 b200 0400 8e000000", false, 0},
    {"connected data after a null address", "0200 0000 0000 b100 0400 8e000000", false, 0},
    {"item count 1", "0100 0000 0000 b200 0400 8e000000", false, 0},
    {"item count 5", "0500 0000 0000 b200 0400 8e000000", false, 0},
    {"unknown address item", "0200 0100 0000 b200 0400 8e000000", false, 0},
    {"connected reply", "0200 a100 0400 01000000 b100 0600 0500 8e000000", true, kPfFrameConnected},
    {"connected, sequence count only", "0200 a100 0400 01000000 b100 0200 0500", false, 0},
    {"connected, cut in the address", "0200 a100 0400 01000000", false, 0},
    {"connected, address of 8", "0200 a100 0800 01000000 b100 0600 0500 8e000000", false, 0},
    {"sequenced I/O", "0200 0280 0800 01000000 02000000 b100 0200 aabb", true, kPfFrameSequenced},
    {"sequenced, cut in the data head", "0200 0280 0800 01000000 02000000 b100", false, 0},
    {"two socket items",
     "0400 0000 0000 b200 0200 aabb"
     "0080 1000 0002 08ae 7f000001 0000000000000000"
     "0180 1000 0002 08ae 7f000002 0000000000000000",
     true, kPfFrameUnconnected},
    {"two socket items, one byte missing",
     "0400 0000 0000 b200 0200 aabb"
     "0080 1000 0002 08ae 7f000001 0000000000000000"
     "0180 1000 0002 08ae 7f000002 00000000000000",
     false, 0},
};

TEST(CipLinkPfFrameReceive, ChecksEveryLengthAgainstTheFrame)
{
    for (const ReceivedCase& c : kReceived) {
        std::vector<uint8_t> cpf = Hex(c.cpf);
        PfFrame frame;
        // Receiving needs no mail. The frame points into the caller's bytes, so the vector must
        // outlive its use.
        PF_StartReceive(frame, nullptr, cpf.data(), static_cast<uint32_t>(cpf.size()));
        EXPECT_EQ(PF_UnEncapsuleFrame(frame), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_EQ(frame.wFrameType, c.frameType) << c.what;
        }
    }
}

TEST(CipLinkPfFrameReceive, PointsAtTheCipData)
{
    std::vector<uint8_t> cpf = Hex("0200 a100 0400 78563412 b100 0600 0900 8e000000");
    PfFrame frame;
    PF_StartReceive(frame, nullptr, cpf.data(), static_cast<uint32_t>(cpf.size()));
    ASSERT_TRUE(PF_UnEncapsuleFrame(frame));
    EXPECT_EQ(frame.dwConnectionId, 0x12345678u);
    EXPECT_EQ(frame.wSequenceCount, 9);
    // The CIP data starts after 2 bytes of item count, 8 of address item, 4 of data item head and
    // 2 of sequence count, which makes 16. The size 4 is the item's length 6 less the sequence
    // count.
    EXPECT_EQ(frame.lpBufCurrentPtr, cpf.data() + 16);
    EXPECT_EQ(frame.wRecFrameSize, 4);
    EXPECT_EQ(frame.lpBufCurrentPtr[0], 0x8E);
}

TEST(CipLinkPfFrameReceive, SocketAddressItems)
{
    // The ports differ in one byte, 08ae = 2222 and 08af = 2223, so a mix-up of the two directions
    // would show. The item of type 0x8000 fills the OT values and 0x8001 the TO values.
    std::vector<uint8_t> cpf = Hex("0400 0000 0000 b200 0200 aabb"
                                   "0080 1000 0002 08ae 7f000001 0000000000000000"
                                   "0180 1000 0002 08af 7f000002 0000000000000000");
    PfFrame frame;
    PF_StartReceive(frame, nullptr, cpf.data(), static_cast<uint32_t>(cpf.size()));
    ASSERT_TRUE(PF_UnEncapsuleFrame(frame));
    uint32_t ipOT = 0, ipTO = 0;
    uint16_t portOT = 0, portTO = 0;
    ASSERT_TRUE(PF_GetSocketAddrInfoItem(frame, &ipOT, &portOT, &ipTO, &portTO));
    EXPECT_EQ(ipOT, 0x7F000001u);
    EXPECT_EQ(portOT, 2222);
    EXPECT_EQ(ipTO, 0x7F000002u);
    EXPECT_EQ(portTO, 2223);

    cpf[14] = 0x02; // family bytes 02 00: little-endian, refused
    cpf[15] = 0x00;
    PF_StartReceive(frame, nullptr, cpf.data(), static_cast<uint32_t>(cpf.size()));
    ASSERT_TRUE(PF_UnEncapsuleFrame(frame));
    EXPECT_FALSE(PF_GetSocketAddrInfoItem(frame, &ipOT, &portOT, &ipTO, &portTO));
}

TEST(CipLinkPfFrameReceive, WithoutSocketItemsTheDefaultsStay)
{
    std::vector<uint8_t> cpf = Hex("0200 0000 0000 b200 0200 aabb");
    PfFrame frame;
    PF_StartReceive(frame, nullptr, cpf.data(), static_cast<uint32_t>(cpf.size()));
    ASSERT_TRUE(PF_UnEncapsuleFrame(frame));
    // Missing socket items are no error: the call returns true and leaves the caller's values
    // alone. Four different start values make any overwriting visible.
    uint32_t ipOT = 5, ipTO = 6;
    uint16_t portOT = 7, portTO = 8;
    EXPECT_TRUE(PF_GetSocketAddrInfoItem(frame, &ipOT, &portOT, &ipTO, &portTO));
    EXPECT_EQ(ipOT, 5u);
    EXPECT_EQ(portTO, 8);
}

} // namespace
} // namespace ciplink::test
