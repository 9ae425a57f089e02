// The unconnected send: the time-out ticks, and the requests pinned byte for
// byte as the Python test device receives them (plain, and routed through
// an Unconnected Send to a slot-scoped attribute, with and without a pad
// byte), the replies unpacked, the refusals, and tshark decoding a routed
// exchange without a warning.

#include "EipUnconnectedSend.h"

#include "COnlineSession.h"

#include "LinkTestSupport.h"

#include "BaseConfigModel.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CipLink.h"
#include "EipTestDevice.h"
#include "LoggedRequests.h"
#include "LoopbackCapture.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using korvo::test::Bytes;
using korvo::test::fromHex;
using korvo::test::loggedRequests;

// Pins the encoding by which a time-out becomes ticks shifted right by an exponent, rounding down.
// 5000 ms needs exponent 5, since 5000 >> 4 is 312 and too big, while 5000 >> 5 is 156; the
// encoded time is then 156 * 32 = 4992 ms.
TEST(UnconnectedSendTicks, TheSmallestExponentWhoseTicksHoldTheTimeOut)
{
    struct Case
    {
        quint32 timeoutMs;
        int result;
        quint8 exponent;
        quint8 ticks;
    };
    // The boundary is 254, not 255: 254 still fits exponent 0, but 255 moves on to exponent 1 with
    // 127 ticks. At exponent 16 the largest time-out is 255 * 65536 - 1 = 16711679; one more is
    // refused, and the 0xEE left in both outputs shows that a refusal writes neither.
    const Case cases[] = {
        {0, 1, 0, 0},
        {254, 1, 0, 254},
        {255, 1, 1, 127},
        {5000, 1, 5, 156},
        {16711679, 1, 16, 254},
        {16711680, 0, 0xEE, 0xEE},
        {0xFFFFFFFF, 0, 0xEE, 0xEE},
    };
    for (const Case& c : cases) {
        quint8 exponent = 0xEE;
        quint8 ticks = 0xEE;
        EXPECT_EQ(ComputeTimeoutTicks(c.timeoutMs, &exponent, &ticks), c.result) << c.timeoutMs;
        EXPECT_EQ(exponent, c.exponent) << c.timeoutMs;
        EXPECT_EQ(ticks, c.ticks) << c.timeoutMs;
    }
    // Either output pointer may be null without a crash, but the call then reports failure even
    // for a time-out that would encode.
    quint8 value = 0;
    EXPECT_EQ(ComputeTimeoutTicks(5000, nullptr, &value), 0);
    EXPECT_EQ(ComputeTimeoutTicks(5000, &value, nullptr), 0);
}

// The route record of the one caller: Unconnected Send to the Connection
// Manager, and the backplane route to a slot.
const quint8 kConnectionManagerPath[] = {0x20, 0x06, 0x24, 0x01};
// The second field counts 16-bit words, so the four path bytes give 2. The record only points at
// the path, which must therefore outlive it.
const EipExpMsgRequest kRoute{0x52, 2, kConnectionManagerPath};
// Class 4, instance 5, attribute 3.
const quint8 kAttributePath[] = {0x20, 0x04, 0x24, 0x05, 0x30, 0x03};

class UnconnectedSendTest : public ::testing::Test
{
protected:
    // gtest runs this before the fixture's members are destroyed, so the session goes offline
    // while the device process object still exists. The adapter address is process-wide state and
    // is cleared so that the next test doesn't inherit it.
    void TearDown() override
    {
        GoOffline();
        GetRowObject(sessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    // The row is found by name rather than by position. It is returned by reference, so there is
    // no null to hand back when the search fails, and it throws instead.
    static const ST_LOAD_ROW& sessionRow()
    {
        for (const ST_LOAD_ROW& row : GetLoadRows())
            if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
                return row;
        throw std::logic_error("no online session row");
    }
    // The session online on 127.B.block.1 and the device on .2, slot 3 of
    // its backplane holding the attribute's own value.
    void start(quint32 block, const std::string& slotValue = "0a0b0c")
    {
        // The ASSERT macros below only return from this helper, not from the test, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        InstallOnlineSession();
        GetRowObject(sessionRow()).m_pfnConstruct();
        // The block becomes the third octet, for example 80 gives .80.2. Each test that calls this
        // passes its own block, so their addresses don't collide.
        target = korvo::test::OwnLoopback(0x7F000002u | (block << 8));
        device = std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(target) +
                                                              " --time-limit 60 --log " + log().string());
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        // The same class, instance and attribute gets one value in slot 3 and another, ffff, on
        // the device itself. The value in a reply therefore shows whether the request was really
        // routed.
        ASSERT_NE(device->Control("attr slot=3 class=4 instance=5 attribute=3 hex=" + slotValue).find("true"),
                  std::string::npos);
        ASSERT_NE(device->Control("attr class=4 instance=5 attribute=3 hex=ffff").find("true"),
                  std::string::npos);
        // The target is held in host order, so subtracting 1 changes the last octet, from .2 to
        // .1. The subtraction has to come before htonl.
        SetSelectedAdapterIp(htonl(target - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << links.sink.boxes.join(u'|').toStdString();
    }
    std::filesystem::path log() const { return folder / "requests.log"; }

    // The outputs of one send, preset to values the call is not expected to produce, so a test can
    // tell an output that was written from one that was left alone.
    struct Result
    {
        int result = -1;
        quint16 replyLength = 0;
        quint32 status = 0xEEEE;
        quint32 extended = 0xEEEE;
        quint32 general = 0xEEEE;
        std::array<quint8, 4> additional{0xEE, 0xEE, 0xEE, 0xEE};
        Bytes data;
    };
    // One send with a reply buffer of `room` bytes.
    Result send(const EipExpMsgRequest& request, const EipExpMsgRequest* route, const Bytes& routePath,
                const Bytes& data, quint16 room = 64)
    {
        Result out;
        out.data.assign(room, 0xEE);
        // The length goes both ways: on entry it is the size of the reply buffer, on return the
        // length the send reports.
        out.replyLength = room;
        // An empty vector may return a null data pointer, and the send refuses null pointers even
        // when the length is zero. Empty input is passed as the address of this byte with length
        // 0.
        const quint8 noData = 0;
        // The route path length is passed in words, hence the division by 2; the two bytes 01 03
        // count as 1. The fixed 5000 ms is what puts 05 9C into every routed frame.
        out.result = EIP_EMUnconnectedSend(htonl(target), &request, route, 5000, quint8(routePath.size() / 2),
                                           routePath.empty() ? &noData : routePath.data(),
                                           data.empty() ? &noData : data.data(), quint16(data.size()),
                                           out.data.data(), &out.replyLength, &out.status, &out.extended,
                                           &out.general, out.additional.data());
        return out;
    }

    korvo::test::LinkScene links;
    korvo::test::ScopedTempDir folder;
    // Declared after the folder and so destroyed before it, because the device's log lives in that
    // folder. It stays null in the test that never goes online.
    std::unique_ptr<korvo::test::EipTestDevice> device;
    quint32 target = 0;
};

// The cases share one device and must stay in this order: the second sets the slot's attribute to
// 11 22 33, and the third reads that value back.
TEST_F(UnconnectedSendTest, RequestsArePinnedByteForByteAndRepliesUnpacked)
{
    ASSERT_NO_FATAL_FAILURE(start(80));
    const EipExpMsgRequest get{0x0E, 3, kAttributePath};
    const EipExpMsgRequest set{0x10, 3, kAttributePath};
    const Bytes slot3{0x01, 0x03};
    struct Case
    {
        const char* label;
        EipExpMsgRequest request;
        const EipExpMsgRequest* route;
        Bytes routePath;
        Bytes data;
        std::string sent;
        int result;
        // On success this counts four bytes of reply header as well as the data, so three data
        // bytes give 7. On a refusal by the device it is 0.
        quint16 replyLength;
        Bytes replyData;
        // The default is the preset from Result, so a successful case also checks that the send
        // leaves the general status unwritten.
        quint32 general = 0xEEEE;
    };
    // In a routed frame, 05 9C is followed by the length of the embedded request, low byte first:
    // 2 + 6 path bytes is 08 00, and three data bytes make it 0B 00. The pad byte is not counted
    // in it. Then come the route's word count, a zero byte and the route itself.
    const Case cases[] = {
        {"routed to slot 3: 5000 ms is tick 5 and 156 ticks",
         get,
         &kRoute,
         slot3,
         {},
         "52 02 20 06 24 01 05 9C 08 00 0E 03 20 04 24 05 30 03 01 00 01 03",
         1,
         4 + 3,
         {0x0A, 0x0B, 0x0C}},
        {"odd data: one pad byte before the route",
         set,
         &kRoute,
         slot3,
         {0x11, 0x22, 0x33},
         "52 02 20 06 24 01 05 9C 0B 00 10 03 20 04 24 05 30 03 11 22 33 00 01 00 01 03",
         1,
         4,
         {}},
        {"the value set is what the slot answers",
         get,
         &kRoute,
         slot3,
         {},
         "52 02 20 06 24 01 05 9C 08 00 0E 03 20 04 24 05 30 03 01 00 01 03",
         1,
         7,
         {0x11, 0x22, 0x33}},
        {"plain: no route record and no route path",
         get,
         nullptr,
         {},
         {},
         "0E 03 20 04 24 05 30 03",
         1,
         6,
         {0xFF, 0xFF}},
        {"even data with a route: no pad",
         set,
         &kRoute,
         slot3,
         {0x44, 0x55},
         "52 02 20 06 24 01 05 9C 0A 00 10 03 20 04 24 05 30 03 44 55 01 00 01 03",
         0,
         0,
         {},
         // Two bytes for a three-byte attribute: "not enough data".
         0x13},
    };
    size_t requestsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result got = send(c.request, c.route, c.routePath, c.data);
        const std::vector<Bytes> requests = loggedRequests(log());
        // Exactly one new log entry per send rules out a silent retry, and it guarantees that
        // back() below has an element to return.
        ASSERT_EQ(requests.size(), requestsBefore + 1);
        requestsBefore = requests.size();
        EXPECT_EQ(requests.back(), fromHex(c.sent));
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.replyLength, c.replyLength);
        // This status stays 0 even in the case the device refuses, because the exchange itself
        // worked; the refusal shows in the general status.
        EXPECT_EQ(got.status, 0u);
        EXPECT_EQ(got.general, c.general);
        EXPECT_EQ(Bytes(got.data.begin(), got.data.begin() + long(c.replyData.size())), c.replyData);
        // The buffer was filled with 0xEE, so the first byte past the reply data must still hold
        // it.
        EXPECT_EQ(got.data.at(c.replyData.size()), 0xEE) << "more than the reply data was copied";
    }
}

TEST_F(UnconnectedSendTest, AReplyWithStatusZeroButAdditionalStatusIsAFailure)
{
    ASSERT_NO_FATAL_FAILURE(start(81));
    ASSERT_NE(
        device->Control("fail service=0x0E class=4 instance=5 attribute=3 status=0/0x1234").find("true"),
        std::string::npos);
    const EipExpMsgRequest get{0x0E, 3, kAttributePath};
    const Result got = send(get, &kRoute, {0x01, 0x03}, {});
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.general, 0u);
    // The word 0x1234 arrives low byte first, and the two bytes the reply did not supply keep
    // their preset. The general status is 0 here, so a caller has to look at the result to see the
    // failure.
    EXPECT_EQ(got.additional, (std::array<quint8, 4>{0x34, 0x12, 0xEE, 0xEE}));
    EXPECT_EQ(got.replyLength, 0u);
    EXPECT_EQ(got.status, 0u);

    // Two words of additional status, and a general status besides.
    ASSERT_NE(device->Control("fail service=0x0E class=4 instance=5 attribute=3 status=0x1F/0x0102/0x0304")
                  .find("true"),
              std::string::npos);
    // Sent without a route this time, so the plain path is checked for the same unpacking. Two
    // words fill the four-byte array exactly.
    const Result twoWords = send(get, nullptr, {}, {});
    EXPECT_EQ(twoWords.result, 0);
    EXPECT_EQ(twoWords.general, 0x1Fu);
    EXPECT_EQ(twoWords.additional, (std::array<quint8, 4>{0x02, 0x01, 0x04, 0x03}));
}

TEST_F(UnconnectedSendTest, AReplyLargerThanTheCallersBufferIsNotTakenWhole)
{
    ASSERT_NO_FATAL_FAILURE(start(82, "0102030405060708"));
    const EipExpMsgRequest get{0x0E, 3, kAttributePath};
    // The attribute holds eight bytes and the buffer five. The first five are copied, and the
    // length reports the whole reply, 4 + 8 = 12, so the caller can see how much was missing.
    const Result got = send(get, &kRoute, {0x01, 0x03}, {}, 5);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(got.replyLength, 4 + 8);
    EXPECT_EQ(got.data, (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(UnconnectedSendTest, MissingArgumentsAndOversizedRequestsSendNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(83));
    const EipExpMsgRequest get{0x0E, 3, kAttributePath};
    const EipExpMsgRequest noPath{0x0E, 3, nullptr};
    quint8 reply[16] = {};
    // Serves wherever a pointer only has to be non-null; the lengths passed with it are 0.
    quint8 byte = 0;
    quint32 general = 0;
    quint8 additional[4] = {};
    struct Case
    {
        const char* label;
        quint32 ip;
        const EipExpMsgRequest* request;
        const EipExpMsgRequest* route;
        quint32 timeoutMs;
        const quint8* routePath;
        const quint8* data;
        quint8* replyData;
    };
    const quint32 ip = htonl(target);
    // Each row spoils one argument and keeps the rest valid, so the refusal can only come from
    // that one. In the last row ComputeTimeoutTicks succeeds with exponent 16, but four bits hold
    // at most 15, so the send has to refuse it itself.
    const Case cases[] = {
        {"no address", 0, &get, &kRoute, 5000, &byte, &byte, reply},
        {"no request", ip, nullptr, &kRoute, 5000, &byte, &byte, reply},
        {"a request path that is not there", ip, &noPath, &kRoute, 5000, &byte, &byte, reply},
        {"a route path that is not there", ip, &get, &noPath, 5000, &byte, &byte, reply},
        {"no time-out", ip, &get, &kRoute, 0, &byte, &byte, reply},
        {"no route path pointer", ip, &get, &kRoute, 5000, nullptr, &byte, reply},
        {"no data pointer", ip, &get, &kRoute, 5000, &byte, nullptr, reply},
        {"no reply buffer", ip, &get, &kRoute, 5000, &byte, &byte, nullptr},
        {"a time-out whose tick does not fit its four bits", ip, &get, &kRoute, 16711679, &byte, &byte,
         reply},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quint16 length = sizeof reply;
        quint32 status = 0;
        quint32 extended = 0;
        EXPECT_EQ(EIP_EMUnconnectedSend(c.ip, c.request, c.route, c.timeoutMs, 0, c.routePath, c.data, 0,
                                        c.replyData, &length, &status, &extended, &general, additional),
                  0);
        EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    }
    // 511 bytes fit; one more does not.
    const Bytes justFits(511 - 8, 0x5A);
    // The 8 is the request's own overhead, two bytes plus a six-byte path. With 504 data bytes the
    // request comes to 512, one over the limit.
    const Bytes tooLong(511 - 8 + 1, 0x5A);
    const Result fits = send(get, nullptr, {}, justFits);
    // Only the size check matters here, so whatever the device answers to a get with 503 bytes of
    // data is accepted.
    EXPECT_NE(fits.status, CIPLINK_STATUS_BAD_ARGUMENT);
    const size_t sent = loggedRequests(log()).size();
    // One logged request in total also proves that none of the refused cases above reached the
    // device.
    EXPECT_EQ(sent, 1u);
    const Result tooBig = send(get, nullptr, {}, tooLong);
    EXPECT_EQ(tooBig.result, 0);
    EXPECT_EQ(tooBig.status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(tooBig.replyLength, 0u);
    EXPECT_EQ(loggedRequests(log()).size(), sent) << "an oversized request was sent";
}

// The session is constructed but GoOnline is never called, and no device is started. The arguments
// are valid, so the refusal has to come from the session, which also raises exactly one message
// box.
TEST_F(UnconnectedSendTest, OfflineTheSendIsRefusedByTheSession)
{
    InstallOnlineSession();
    GetRowObject(sessionRow()).m_pfnConstruct();
    target = korvo::test::OwnLoopback(0x7F005402);
    const EipExpMsgRequest get{0x0E, 3, kAttributePath};
    const Result got = send(get, &kRoute, {0x01, 0x03}, {});
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.status, kOfflineStatus);
    EXPECT_EQ(got.replyLength, 0u);
    EXPECT_EQ(links.sink.boxes.size(), 1);
}

TEST_F(UnconnectedSendTest, TsharkDecodesTheRoutedExchangeWithoutAWarning)
{
    if (!korvo::test::haveProgram("tshark"))
        GTEST_SKIP() << "tshark not found; the exchange is not decoded";
    // Must be the address that start(85) works out, since 85 is 0x55. It is computed here because
    // the capture has to be running before the session connects.
    const quint32 deviceIp = korvo::test::OwnLoopback(0x7F005502);
    const std::string file = (folder / "routed.pcapng").string();
    korvo::test::LoopbackCapture capture("host " + korvo::test::Ipv4Text(deviceIp) + " and tcp port 44818",
                                         30, file);
    if (!capture.Running())
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    ASSERT_NO_FATAL_FAILURE(start(85));
    const EipExpMsgRequest get{0x0E, 3, kAttributePath};
    const EipExpMsgRequest set{0x10, 3, kAttributePath};
    ASSERT_EQ(send(get, &kRoute, {0x01, 0x03}, {}).result, 1);
    // Three data bytes are odd, so tshark also gets to judge a frame with the pad byte in it.
    ASSERT_EQ(send(set, &kRoute, {0x01, 0x03}, {0x01, 0x02, 0x03}).result, 1);
    // The capture has to be finished before its file is decoded.
    ASSERT_TRUE(capture.Finish());

    const std::string decoded = korvo::test::DecodeCapture(file, "-V -Y cip");
    EXPECT_NE(decoded.find("Unconnected Send"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("Get Attribute Single"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("Set Attribute Single"), std::string::npos) << decoded;
    EXPECT_EQ(korvo::test::CaptureComplaints(decoded), "") << decoded;
}

} // namespace
