// The mail's layout, the status classes and the outcome mapping of explicit
// requests, and the application reply record.

#include "../../stack/AppMail.h"
#include "../../os/buffers/Mail.h"

#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(CipLinkMail, FitsItsPoolBufferAndKeepsTheFrameRoom)
{
    // The pool hands out buffers of one fixed size, so a StackMail that outgrew kMailBufferSize
    // would write past its buffer.
    EXPECT_LE(sizeof(StackMail), kMailBufferSize);
    EXPECT_EQ(kMailDataAreaSize, 1516u);
    ASSERT_TRUE(MAIL_PoolCreate());
    StackMail* mail = MAIL_Alloc();
    ASSERT_NE(mail, nullptr);
    // Preparing a mail moves the data pointer past the reserve, so that headers can later be put
    // in front without moving the data. The room shrinks by the same amount: 1516 - 30 = 1486
    // bytes.
    MAIL_Prepare(mail, kMailTcpReserve);
    EXPECT_EQ(mail->m_lpbyData, mail->m_abyData + 30);
    EXPECT_EQ(MAIL_Room(mail), 1516u - 30u);
    MAIL_SetUdpDestination(mail, 7, 0xC0A8010A, 2222);
    EXPECT_EQ(MAIL_UdpHandle(mail), 7);
    EXPECT_EQ(MAIL_UdpDestinationIp(mail), 0xC0A8010Au);
    EXPECT_EQ(MAIL_UdpDestinationPort(mail), 2222);
    // Socket address items are big-endian in the parameters.
    const uint8_t expected[] = {0xC0, 0xA8, 0x01, 0x0A, 0x08, 0xAE};
    EXPECT_EQ(std::memcmp(mail->m_abyUdpParam + 8, expected, sizeof expected), 0);
    // The mail goes back before the pool that owns it is deleted.
    MAIL_Free(mail);
    MAIL_PoolDelete();
}

TEST(CipLinkMail, StatusClassOfAReceivedFrame)
{
    struct Case
    {
        uint32_t status;
        uint16_t statusClass;
        uint16_t extended;
    };
    // The values sit on the class borders: 0 has no class, 1 to 999 give 0x8200, 1000 to 3999 give
    // 0x8300, and 4000 upwards gives 0x8400. The extended status keeps the low 16 bits, so 0x12345
    // becomes 0x2345.
    const Case cases[] = {{0, 0, 0},
                          {1, 0x8200, 1},
                          {999, 0x8200, 999},
                          {1000, 0x8300, 1000},
                          {1061, 0x8300, 1061},
                          {3999, 0x8300, 3999},
                          {4000, 0x8400, 4000},
                          {0x12345, 0x8400, 0x2345}};
    for (const Case& c : cases) {
        EXPECT_EQ(AS_StatusClass(c.status), c.statusClass) << c.status;
        EXPECT_EQ(AS_ExtendedStatus(c.status), c.extended) << c.status;
    }
}

// The first four fields are the arguments of the mapping, the last three what it must return. The
// two "After" values are not compared when a reply was received.
struct OutcomeCase
{
    bool received;
    bool timedOut;
    uint16_t linkStatus;
    uint16_t linkDetail;
    uint32_t replyStatus;
    uint16_t linkStatusAfter;
    uint16_t linkDetailAfter;
};

TEST(CipLinkMail, OutcomeOfAnExplicitRequestFromItsLink)
{
    AS_ResetErrorCounters();
    // Statuses of the classes 0x8200 to 0x8400 are rewritten: 0x8300 with 1061 becomes 254 with 61
    // (1061 - 1000), and 0x8400 with 4003 becomes 253 with 3. The other link statuses come back
    // unchanged. Link status 251 gives reply status 33 after a time-out, but 65 without one.
    const OutcomeCase cases[] = {
        {true, false, 0x8300, 1061, 0, 0x8300, 1061}, {false, false, 0, 0, 0, 0, 0},
        {false, true, 251, 0xFB05, 33, 251, 0xFB05},  {false, false, 251, 0xFB05, 65, 251, 0xFB05},
        {false, false, 0x8100, 3, 0x8100, 0x8100, 3}, {false, false, 0x8500, 1, 0x8500, 0x8500, 1},
        {false, false, 0x8600, 2, 0x8600, 0x8600, 2}, {false, false, 0x8200, 12, 58, 252, 0},
        {false, false, 0x8300, 1061, 58, 254, 61},    {false, false, 0x8400, 4003, 70, 253, 3},
        {false, false, 0x1234, 9, 65, 0x1234, 9},
    };
    for (const OutcomeCase& c : cases) {
        const ExpMsgOutcome outcome = AS_MapExpMsgOutcome(c.received, c.timedOut, c.linkStatus, c.linkDetail);
        EXPECT_EQ(outcome.replyStatus, c.replyStatus) << std::hex << c.linkStatus;
        // A received reply wins over whatever the link reports: its extended status is 0 even
        // though the first case carries 0x8300.
        if (c.received) {
            EXPECT_EQ(outcome.extendedStatus, 0u);
            continue;
        }
        EXPECT_EQ(outcome.linkStatus, c.linkStatusAfter) << std::hex << c.linkStatus;
        EXPECT_EQ(outcome.linkDetail, c.linkDetailAfter) << std::hex << c.linkStatus;
        EXPECT_EQ(outcome.extendedStatus,
                  (static_cast<uint32_t>(c.linkStatusAfter) << 16) | c.linkDetailAfter);
    }
    // Of all the cases just the second, with no reply, no time-out and link status 0, raises this
    // counter. The reset at the start of the test makes the exact count of 1 valid.
    EXPECT_EQ(AS_GetErrorCounter(84), 1u) << "a block that ended without reply or link error";
    EXPECT_EQ(AS_MapExpMsgOutcome(false, false, 0x8300, 1061).extendedStatus, (254u << 16) | 61u);
}

TEST(CipLinkMail, ReplyRecordLayout)
{
    // The 0xEE filling shows that zeros found later, such as the high length byte at 1433, were
    // really written.
    std::vector<uint8_t> buffer(kMailBufferSize, 0xEE);
    const uint8_t reply[] = {0x8E, 0x00, 0x00, 0x00, 0x2A};
    // Numbers are stored little-endian, so 0x0102 appears as 02 01 at offset 0 and the transaction
    // 0x0304 as 04 03 at offset 8.
    AS_WriteReplyRecord(buffer.data(), ExpMsgReply{0x0102, 0x0304, reply, sizeof reply, 58, 0x00FE003D});
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[1], 0x01);
    EXPECT_EQ(buffer[8], 0x04);
    EXPECT_EQ(buffer[9], 0x03);
    EXPECT_EQ(std::memcmp(buffer.data() + 18, reply, sizeof reply), 0);
    EXPECT_EQ(buffer[1432], 5);
    EXPECT_EQ(buffer[1433], 0);
    EXPECT_EQ(buffer[1436], 58);
    const uint8_t ext[] = {0x3D, 0x00, 0xFE, 0x00};
    EXPECT_EQ(std::memcmp(buffer.data() + 1440, ext, 4), 0);
    ExpMsgReply read{};
    ASSERT_TRUE(AS_ReadReplyRecord(buffer.data(), read));
    EXPECT_EQ(read.transaction, 0x0304);
    EXPECT_EQ(read.length, 5u);
    EXPECT_EQ(read.status, 58u);
    EXPECT_EQ(read.extendedStatus, 0x00FE003Du);
}

TEST(CipLinkMail, ReplyRecordKeepsAtMost1414Bytes)
{
    std::vector<uint8_t> buffer(kMailBufferSize, 0);
    std::vector<uint8_t> reply(1500, 0x5A);
    // The data area runs from offset 18 to the length field at 1432, which leaves 1432 - 18 = 1414
    // bytes. A longer reply is cut, since byte 1415 would overwrite the length. The stored length
    // is the cut one, 0x0586, with low byte 0x86.
    AS_WriteReplyRecord(buffer.data(),
                        ExpMsgReply{1, 2, reply.data(), static_cast<uint32_t>(reply.size()), 0, 0});
    ExpMsgReply read{};
    ASSERT_TRUE(AS_ReadReplyRecord(buffer.data(), read));
    EXPECT_EQ(read.length, 1414u);
    EXPECT_EQ(buffer[18 + 1413], 0x5A);
    EXPECT_EQ(buffer[1432], static_cast<uint8_t>(1414 & 0xFF));
}

TEST(CipLinkMail, ReplyWithoutApplicationTaskIsFreedAndCounted)
{
    AS_ResetErrorCounters();
    ASSERT_TRUE(MAIL_PoolCreate());
    const uint8_t before = AS_GetErrorCounter(340);
    // Nobody takes the reply, so the post must fail. The pool's used count of 0 below shows that
    // no mail stays taken after it.
    EXPECT_FALSE(AS_PostExpMsgReply(ExpMsgReply{1, 2, nullptr, 0, 65, 0}));
    EXPECT_EQ(AS_GetErrorCounter(340), before + 1);
    PoolInfo info{};
    ASSERT_TRUE(POOL_Info(MAIL_Pool(), info));
    EXPECT_EQ(info.usedCount, 0u);
    MAIL_PoolDelete();
}

} // namespace
