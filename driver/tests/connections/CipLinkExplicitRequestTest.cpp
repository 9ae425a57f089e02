// One explicit request through the stack: client block, link, connection
// manager and reply road, with the network replaced by captures.

#include "../stack/MessagingTestSupport.h"

#include "CipLink.h"

#include "../../connections/CcoConnectionRecord.h"
#include "../../connections/ConnectionManager.h"
#include "../../connections/ConnectionManagerObject.h"
#include "../../connections/ConnectionObjects.h"
#include "../../connections/LinkRecord.h"
#include "../../connections/LinkTable.h"
#include "../../connections/OriginatorSerial.h"
#include "../../connections/UserConnections.h"
#include "wire/ByteReader.h"
#include "../../os/ErrorCounters.h"
#include "../../stack/AppTask.h"
#include "../../stack/EmBlocks.h"
#include "../../stack/ScannerDevices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ciplink::test {
namespace {

constexpr uint32_t kExplicitRequestDeviceIp = 0x7F0D0201;
// A successful reply to service 0x0E: 0x8E is the service with the reply bit 0x80 set, then a
// reserved byte, general status 0 and an extended status size of 0. The data is a counted string,
// so the 4 must match the number of letters behind it.
const std::vector<uint8_t> kExplicitRequestNameReply = {0x8E, 0, 0, 0, 4, 'N', 'a', 'm', 'e'};

// Plays both ends of an exchange. Start() hands a request to the stack, what the stack sends is
// captured in Sent(), and the test builds the device's answer with ReplyTo() and feeds it to
// PF_ReceiveResponseFrame(); the outcome for the client appears in Replies(). Unconnected requests
// run on the device's link 2 and connected ones on link 3, so one of each can be pending together.
class CipLinkExplicitRequest : public MessagingFixture
{
protected:
    // A fatal assertion here makes gtest skip the test body, so the tests use device without
    // checking it again.
    void SetUp() override
    {
        MessagingFixture::SetUp();
        device = MakeDevice(129, kExplicitRequestDeviceIp);
        ASSERT_NE(device, nullptr);
    }

    // Returns the immediate status: 0 means the request was accepted and its outcome comes later
    // through Replies(). The request bytes live only until this function returns, yet a connected
    // request goes out only after the open was answered, so the stack cannot rely on the pointer
    // after the call.
    uint32_t Start(uint16_t connected, uint16_t transaction)
    {
        const std::vector<uint8_t> request = ProductNameRequest();
        return AS_ExpMsgMail(
            {129, connected, transaction, request.data(), static_cast<uint32_t>(request.size())});
    }

    // Time is simulated by calls, not by a clock. One pass stands for 10 ms: a time-out of one
    // second fires on pass 100.
    void RunTimerPasses(uint32_t passes)
    {
        for (uint32_t i = 0; i < passes; ++i)
            LNK_UsedLinkTimers();
    }

    ScnDevice* device = nullptr;
};

// The full life of a request: accepted, sent, answered, link released and block given back. The
// last two matter because a link that stayed in use would refuse the device's next request.
TEST_F(CipLinkExplicitRequest, UnconnectedRoundTrip)
{
    ASSERT_EQ(Start(0, 11), 0u);
    ASSERT_EQ(Sent().size(), 1u);
    const SentFrame& frame = Sent()[0];
    EXPECT_EQ(frame.cipType, kCipUnconnected);
    EXPECT_EQ(frame.bytes, ProductNameRequest());
    // The sender context is the only thing that ties an unconnected reply to its request. It holds
    // the transaction in bytes 0 and 1 and the link number in bytes 6 and 7; for device 129, link
    // 2 that number is 129 * 3 + 2 = 389.
    korvo::wire::ByteReader context(frame.senderContext, sizeof frame.senderContext);
    EXPECT_EQ(context.u16(), 11);
    context.skip(4);
    EXPECT_EQ(context.u16(), SCN_DeviceLink(129, 2)->dwLinkId);
    EXPECT_TRUE(LNK_IsUsedLink(SCN_DeviceLink(129, 2)));

    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(frame, kExplicitRequestNameReply)));
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Replies()[0].status, 0u);
    EXPECT_EQ(Replies()[0].transaction, 11);
    EXPECT_EQ(Replies()[0].deviceNumber, 129);
    EXPECT_EQ(Replies()[0].bytes, kExplicitRequestNameReply);
    EXPECT_FALSE(LNK_IsUsedLink(SCN_DeviceLink(129, 2)));
    EXPECT_EQ(EM_BlocksInUse(), 0u);
}

// Statuses are read from the link after the request has ended, which works because the link record
// belongs to the device and outlives its use. All cases run on the same link, so a value left over
// from the case before would show.
TEST_F(CipLinkExplicitRequest, ReplyStatusIsCopiedIntoTheLink)
{
    struct Case
    {
        std::vector<uint8_t> reply;
        uint16_t general;
        uint16_t extended;
    };
    // Byte 2 of a reply is the general status and byte 3 counts the extended words, which follow
    // low byte first. With two words only the first is kept: 01 02 03 04 gives 0x0201.
    const Case cases[] = {
        {kExplicitRequestNameReply, 0, 0},
        {{0x8E, 0, 0x05, 0}, 0x05, 0},                  // path destination unknown
        {{0x8E, 0, 0x0C, 1, 0x34, 0x12}, 0x0C, 0x1234}, // object state conflict, with detail
        {{0x8E, 0, 0x1F, 2, 0x01, 0x02, 0x03, 0x04}, 0x1F, 0x0201},
    };
    uint16_t transaction = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(transaction);
        ASSERT_EQ(Start(0, transaction), 0u);
        ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent().back(), c.reply)));
        ASSERT_FALSE(Replies().empty());
        EXPECT_EQ(Replies().back().bytes, c.reply);
        const LinkRecord* link = SCN_DeviceLink(129, 2);
        EXPECT_EQ(link->wGeneralStatus, c.general);
        EXPECT_EQ(link->wExtendedStatus, c.extended);
        // Large enough for the whole link image: the fields that LinkImageIsByteExact reads end at
        // offset 76.
        uint8_t image[76] = {};
        uint32_t size = 0;
        ASSERT_TRUE(LNK_GetLinkInfo(link, image, &size));
        korvo::wire::ByteReader status(image, size);
        EXPECT_EQ(status.u16(), c.general);
        EXPECT_EQ(status.u16(), c.extended);
        ++transaction;
    }
}

// A link carries one request at a time. The second one is refused at once with status 4 and is not
// queued behind the first.
TEST_F(CipLinkExplicitRequest, SecondRequestOnABusyLinkIsRefused)
{
    ASSERT_EQ(Start(0, 11), 0u);
    EXPECT_EQ(Start(0, 12), 4u);
}

// Uses up the blocks with one pending request per device, since a second request on the same
// device would already fail on its busy link with status 4. Device 129 is still idle at the end,
// so status 66 can only come from the lack of a block.
TEST_F(CipLinkExplicitRequest, SeventeenthBlockIsRefused)
{
    for (uint16_t i = 0; i < kEmBlockCount; ++i) {
        ASSERT_NE(MakeDevice(static_cast<uint16_t>(140 + i), kExplicitRequestDeviceIp + 1 + i), nullptr);
        const std::vector<uint8_t> request = ProductNameRequest();
        ASSERT_EQ(AS_ExpMsgMail({static_cast<uint16_t>(140 + i), 0, i, request.data(), 8}), 0u);
    }
    EXPECT_EQ(Start(0, 99), 66u);
    EXPECT_EQ(AS_GetErrorCounter(80), 1);
}

TEST_F(CipLinkExplicitRequest, SilentDeviceTimesOutWithStatus33)
{
    // With the general time-out switched off, the device's own byTimeOut applies. It counts half
    // seconds: 2 gives 1000 ms, or 100 timer passes of 10 ms.
    SCN_Encap(device)->bUseGeneralTimeOut = 0;
    SCN_Encap(device)->byTimeOut = 2; // one second
    ASSERT_EQ(Start(0, 21), 0u);
    RunTimerPasses(99);
    EXPECT_TRUE(Replies().empty());
    RunTimerPasses(1);
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Replies()[0].status, 33u);
    // The upper half carries the origin of the error and the lower half its detail, which is 0
    // here.
    EXPECT_EQ(Replies()[0].extendedStatus, 251u << 16);
    // The abort of the failed request goes to the network.
    ASSERT_FALSE(NetMails().empty());
    EXPECT_EQ(NetMails().back().event, 7);
    EXPECT_EQ(NetMails().back().command, 1);
}

// Once the time-out has answered the client, a reply that still arrives must not produce a second
// answer for the same transaction.
TEST_F(CipLinkExplicitRequest, LateReplyAfterTimeoutIsRefused)
{
    SCN_Encap(device)->bUseGeneralTimeOut = 0;
    SCN_Encap(device)->byTimeOut = 1;
    ASSERT_EQ(Start(0, 21), 0u);
    // A copy of the sent frame, so that the late reply carries the context of the request that has
    // already ended.
    const SentFrame frame = Sent()[0];
    RunTimerPasses(50);
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_FALSE(PF_ReceiveResponseFrame(ReplyTo(frame, kExplicitRequestNameReply)));
    EXPECT_EQ(Replies().size(), 1u);
}

// The forged reply has the right sender context and differs only in the device it came from.
// Dropping it must leave the request pending, which the genuine reply then proves by completing
// it.
TEST_F(CipLinkExplicitRequest, ReplyOfTheWrongDeviceIsDropped)
{
    ScnDevice* other = MakeDevice(130, kExplicitRequestDeviceIp + 1);
    ASSERT_EQ(Start(0, 31), 0u);
    CipReplyFrame forged = ReplyTo(Sent()[0], kExplicitRequestNameReply);
    forged.lpDevice = other;
    EXPECT_FALSE(PF_ReceiveResponseFrame(forged));
    EXPECT_TRUE(Replies().empty());
    EXPECT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent()[0], kExplicitRequestNameReply)));
    ASSERT_EQ(Replies().size(), 1u);
}

// A connected request needs two exchanges. The Forward Open (0x54) goes out unconnected while the
// request waits in its block; the successful open reply then triggers the request itself, without
// another call from the client.
TEST_F(CipLinkExplicitRequest, ConnectedRequestOpensClassThreeFirst)
{
    ASSERT_EQ(Start(1, 41), 0u);
    ASSERT_EQ(Sent().size(), 1u);
    const SentFrame open = Sent()[0];
    LinkRecord* link = SCN_DeviceLink(129, 3);
    EXPECT_EQ(open.cipType, kCipUnconnected);
    ASSERT_GE(open.bytes.size(), 42u);
    EXPECT_EQ(open.bytes[0], 0x54);
    EXPECT_EQ(link->wUsedBy, USEDBY_EM_CONNECTING);
    // Time-out for the open: tick 7 means 2^7 = 128 ms, times 234 ticks gives 29.952 s, held in
    // microseconds.
    EXPECT_EQ(link->dwCnxnPhaseTimeOut, 29952000u);
    // Lifetime of the open connection: the requested interval of 10,000,000 us times 4, the factor
    // that multiplier code 0 stands for.
    EXPECT_EQ(link->dwLinkTTL, 40000000u);

    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(open, ForwardOpenSuccess(open, 0x12345678))));
    ASSERT_EQ(Sent().size(), 2u);
    const SentFrame& request = Sent()[1];
    EXPECT_EQ(request.cipType, kCipConnected);
    // Connected frames must carry the O->T ID that the target chose in its reply, since the open
    // itself sent 0 for it.
    EXPECT_EQ(request.connectionId, 0x12345678);
    EXPECT_EQ(request.bytes, ProductNameRequest());
    EXPECT_EQ(CN_Record(link->lpCnxn->wInstance)->wOpenFlag, 2);

    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(request, kExplicitRequestNameReply)));
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Replies()[0].status, 0u);
    EXPECT_EQ(Replies()[0].bytes, kExplicitRequestNameReply);
    EXPECT_EQ(link->alFrameCounters[1], 1);

    // The connection stays: the next request goes out at once.
    ASSERT_EQ(Start(1, 42), 0u);
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[2].cipType, kCipConnected);
    EXPECT_EQ(Sent()[2].sequence, 42);
}

struct RefusalCase
{
    uint8_t generalStatus;
    uint16_t extendedStatus;
};

// Inherits the fixture as well as the parameter, so that Start() and the device are available to
// the parameterized test.
class CipLinkRefusedForwardOpen : public CipLinkExplicitRequest,
                                  public testing::WithParamInterface<RefusalCase>
{
};

// A refused open ends the waiting request with status 65 and passes on why the device refused.
// General 0x01 with extended 0x0113, for example, becomes 0x00010113. The connection record is
// detached and the link freed, and the request itself is never sent: Sent() still holds just the
// open.
TEST_P(CipLinkRefusedForwardOpen, EndsTheRequestWithStatus65)
{
    const RefusalCase& c = GetParam();
    ASSERT_EQ(Start(1, 51), 0u);
    std::vector<uint8_t> refusal = {0xD4, 0, c.generalStatus, 0};
    // The size byte counts words, so it has to change together with the two bytes appended. An
    // extended status of 0 is sent as no word at all.
    if (c.extendedStatus != 0) {
        refusal[3] = 1;
        refusal.push_back(static_cast<uint8_t>(c.extendedStatus));
        refusal.push_back(static_cast<uint8_t>(c.extendedStatus >> 8));
    }
    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent()[0], refusal)));
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Replies()[0].status, 65u);
    EXPECT_EQ(Replies()[0].extendedStatus, (static_cast<uint32_t>(c.generalStatus) << 16) | c.extendedStatus);
    LinkRecord* link = SCN_DeviceLink(129, 3);
    EXPECT_EQ(link->lpCnxn, nullptr);
    EXPECT_FALSE(LNK_IsUsedLink(link));
    EXPECT_EQ(Sent().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(StatusClasses, CipLinkRefusedForwardOpen,
                         testing::Values(RefusalCase{0x01, 0x0100}, RefusalCase{0x01, 0x0113},
                                         RefusalCase{0x01, 0x0315}, RefusalCase{0x08, 0},
                                         RefusalCase{0x05, 0}, RefusalCase{0x1F, 0x0000}),
                         [](const testing::TestParamInfo<RefusalCase>& param) {
                             // gtest requires unique names made of letters, digits and
                             // underscores. The longest text is 22 characters plus the terminator,
                             // so it fits.
                             char name[32];
                             std::snprintf(name, sizeof name, "General%02X_Extended%04X",
                                           param.param.generalStatus, param.param.extendedStatus);
                             return std::string(name);
                         });

// Two kinds of short reply end the request with the same status 65 but differ in the return value.
// In the first, the 4-byte header is intact and only the open data is short, so the frame is
// accepted and the open fails. In the second, the header itself cannot be read, so the call
// returns false.
TEST_F(CipLinkExplicitRequest, TruncatedForwardOpenReplyFailsTheOpen)
{
    ASSERT_EQ(Start(1, 61), 0u);
    std::vector<uint8_t> reply = ForwardOpenSuccess(Sent()[0], 0x1000);
    reply.resize(4 + 20); // the fixed part is 26 bytes
    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent()[0], reply)));
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Replies()[0].status, 65u);
    EXPECT_EQ(Sent().size(), 1u);
    // A header that announces more extended words than it carries.
    ASSERT_EQ(Start(1, 62), 0u);
    // The header announces 5 extended words, which is 10 bytes, and one byte follows.
    const std::vector<uint8_t> cut = {0xD4, 0, 0x01, 0x05, 0x00};
    EXPECT_FALSE(PF_ReceiveResponseFrame(ReplyTo(Sent()[1], cut)));
    ASSERT_EQ(Replies().size(), 2u);
    EXPECT_EQ(Replies()[1].status, 65u);
}

// 29.952 s divided by 10 ms is 2995.2 passes. After 2995 passes 2 ms are still left, so the next
// pass is the first on which the time has run out.
TEST_F(CipLinkExplicitRequest, ConnectingTimeoutFiresOnThe2996thPass)
{
    ASSERT_EQ(Start(1, 71), 0u);
    RunTimerPasses(2995);
    EXPECT_TRUE(Replies().empty());
    RunTimerPasses(1);
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Replies()[0].status, 65u);
    EXPECT_EQ(Replies()[0].extendedStatus, (251u << 16) | 0xFB01);
    EXPECT_EQ(CM_Counter(kCmConnectionTimeouts), 1);
}

// A network failure concerns the device as a whole, so it ends requests on both links: the
// unconnected one and the connected one whose open has already succeeded.
TEST_F(CipLinkExplicitRequest, DeviceFailureEndsEveryPendingRequest)
{
    ASSERT_EQ(Start(0, 81), 0u);
    ASSERT_EQ(Start(1, 82), 0u);
    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent()[1], ForwardOpenSuccess(Sent()[1], 0x2000))));
    ASSERT_EQ(Sent().size(), 3u);
    // No sender context or connection ID is filled in; the device pointer alone selects the
    // requests to end.
    CipReplyFrame failure{};
    failure.lpDevice = device;
    // The offset of 1000 is taken off again on the way to the client: only the 3 remains in the
    // low half of the extended status.
    failure.dwNetworkStatus = 1000 + 3; // the network layer's error 3
    ASSERT_TRUE(PF_ReceiveResponseFrame(failure));
    ASSERT_EQ(Replies().size(), 2u);
    for (const CapturedReply& reply : Replies()) {
        EXPECT_EQ(reply.status, 58u);
        EXPECT_EQ(reply.extendedStatus, (254u << 16) | 3u);
    }
    EXPECT_EQ(EM_BlocksInUse(), 0u);
}

// The connected request is finished before the device is cleared, so its connection is open but
// idle while the unconnected request is pending. Clearing must deal with both, and must leave no
// block and no connection record in use.
TEST_F(CipLinkExplicitRequest, ClosingTheDeviceAnswersItsRequestAndClosesTheConnection)
{
    ASSERT_EQ(Start(1, 91), 0u);
    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent()[0], ForwardOpenSuccess(Sent()[0], 0x3000))));
    ASSERT_TRUE(PF_ReceiveResponseFrame(ReplyTo(Sent()[1], kExplicitRequestNameReply)));
    ASSERT_EQ(Start(0, 92), 0u);
    ASSERT_TRUE(SCN_ClearDeviceConfiguration(129));
    // The pending unconnected request was answered, the connection closed
    // with an empty path.
    ASSERT_EQ(Replies().size(), 2u);
    EXPECT_EQ(Replies()[1].status, 65u);
    const SentFrame& close = Sent().back();
    EXPECT_EQ(close.bytes[0], 0x4E);
    // Six bytes of service and Connection Manager path plus 12 of close data. The path size is at
    // offset 10 of that data, hence index 16, and a reserved byte follows.
    ASSERT_EQ(close.bytes.size(), 18u);
    EXPECT_EQ(close.bytes[16], 0); // path size
    EXPECT_EQ(EM_BlocksInUse(), 0u);
    EXPECT_EQ(CN_InUseCount(), 0);
}

// Pins what a device with default parameters puts on the wire. The 40 data bytes are 36 fixed ones
// and a 4-byte path.
TEST_F(CipLinkExplicitRequest, DefaultForwardOpenFieldByField)
{
    ASSERT_EQ(Start(1, 5), 0u);
    const std::vector<uint8_t>& open = Sent()[0].bytes;
    ASSERT_EQ(open.size(), 6u + 40u);
    EXPECT_EQ(open[0], 0x54);
    // The Forward Open's fields behind the 6-byte header, in their order.
    korvo::wire::ByteReader in(open.data() + 6, open.size() - 6);
    EXPECT_EQ(in.u8(), 7);
    EXPECT_EQ(in.u8(), 234);
    EXPECT_EQ(in.u32(), 0u); // O->T chosen by the target
    const uint32_t toId = in.u32();
    const uint16_t serial = in.u16();
    EXPECT_GE(serial, 152);
    EXPECT_LE(serial, 279);
    // The T->O ID is built from a 12-bit sequence number with 0x4000 set in the upper half and the
    // connection serial in the lower. Sequence 101 (0x65) and serial 152 (0x98) give 0x40650098.
    EXPECT_EQ(toId, ((101u & 0x0FFF) | 0x4000u) << 16 | serial);
    in.skip(2); // the originator vendor
    const uint32_t originatorSerial = in.u32();
    EXPECT_EQ(originatorSerial, OriginatorSerialNumber());
    EXPECT_NE(originatorSerial, 0xFFFFFFFFu);
    EXPECT_EQ(in.u8(), 0);
    in.skip(3);
    EXPECT_EQ(in.u32(), 10000000u);
    // 0x43FF: point-to-point in bits 13 and 14, variable size in bit 9, and 511 bytes in the low
    // nine bits.
    EXPECT_EQ(in.u16(), 0x43FF);
    EXPECT_EQ(in.u32(), 10000000u);
    EXPECT_EQ(in.u16(), 0x43FF);
    // Transport class 3, application triggered, with the target as server.
    EXPECT_EQ(in.u8(), 0xA3);
    EXPECT_EQ(in.u8(), 2);
    std::vector<uint8_t> path(4);
    in.bytes(path.data(), path.size());
    EXPECT_EQ(path, (std::vector<uint8_t>{0x20, 0x02, 0x24, 0x01}));
}

// A link in a state the timers do not expect is counted but stays in the list, so three passes
// count three times. It is therefore taken out by hand at the end.
TEST_F(CipLinkExplicitRequest, TimersCountABadStateOnEveryPass)
{
    LinkRecord* link = SCN_DeviceLink(129, 1);
    link->wUsedBy = USEDBY_EM_CONNECTED;
    ASSERT_TRUE(LNK_AddUsedLink(link));
    RunTimerPasses(3);
    EXPECT_EQ(AS_GetErrorCounter(53), 3);
    LNK_RemoveUsedLink(link);
}

// The consumer picks the ID of a point-to-point connection and the producer that of a multicast
// one. For O->T point-to-point and T->O multicast both are the target, so the request carries 0
// twice.
TEST_F(CipLinkExplicitRequest, ConnectionIdsFollowTheConnectionTypes)
{
    // O->T point-to-point, T->O multicast: both IDs are left to the target.
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    // 0x23FF differs from the default 0x43FF only in the type bits, which now say multicast.
    parameters.wNetTOConnParam = 0x23FF;
    ASSERT_NE(MakeDevice(131, kExplicitRequestDeviceIp + 7, parameters), nullptr);
    const std::vector<uint8_t> request = ProductNameRequest();
    ASSERT_EQ(AS_ExpMsgMail({131, 1, 3, request.data(), 8}), 0u);
    const std::vector<uint8_t>& open = Sent().back().bytes;
    korvo::wire::ByteReader in(open.data(), open.size());
    in.skip(6 + 2);
    EXPECT_EQ(in.u32(), 0u);
    EXPECT_EQ(in.u32(), 0u);
}

// The sequence has 12 bits. After 4095 it continues at 1 and skips 0.
TEST(CipLinkConnectionManager, CidSequenceWrapsAndTimesAreComputed)
{
    CM_SetCidSequence(4094);
    EXPECT_EQ(CM_NextCidSequence(), 4095);
    EXPECT_EQ(CM_NextCidSequence(), 1);
}

// The time is 2^tick ms times the number of ticks, in microseconds: 5 and 155 give 32 ms * 155 =
// 4.96 s. Results above 32 bits must saturate, because a wrapped value would look like a valid but
// much shorter time-out.
TEST(CipLinkConnectionManager, ConnectingTimeIsComputedWithoutWrapping)
{
    struct Case
    {
        uint8_t tick;
        uint8_t ticks;
        uint32_t expectedUs;
    };
    const Case cases[] = {
        {7, 234, 29952000u}, // explicit connection default
        {5, 155, 4960000u},  // I/O connection default
        {0, 0, 0u},
        {0x1A, 10, 10240000u},  // only the low four bits give the tick
        {12, 255, 1044480000u}, // still below 2^32
        {13, 131, 1073152000u},
        {15, 131, 4292608000u}, // the largest product that fits
        {15, 132, 0xFFFFFFFFu}, // 4325 s: saturated, not wrapped to 30.4 s
        {15, 255, 0xFFFFFFFFu},
    };
    // The casts make a failure print numbers; a uint8_t would be streamed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(CM_ConnectingTimeUs(c.tick, c.ticks), c.expectedUs)
            << "tick " << int(c.tick) << " ticks " << int(c.ticks);
}

} // namespace
} // namespace ciplink::test
