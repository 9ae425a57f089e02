// The explicit-message helper against the Python test device on a loopback
// address of this test process, the session online: every request pinned
// byte for byte from the device's log, the replies split, the refusals that
// send nothing.

#include "CQRN_EipExpMsg.h"

#include "COnlineSession.h"
#include "UserDevicePageTools.h"

#include "LinkTestSupport.h"
#include "LoggedRequests.h"

#include "BaseConfigModel.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "EipTestDevice.h"
#include "LoopbackCapture.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <array>
#include <memory>
#include <stdexcept>

namespace {

using korvo::test::Bytes;
using korvo::test::fromHex;

// Each test passes its own block number to start(), which constructs the session, launches the
// Python device and goes online. The checks then read the device's request log from the temporary
// folder. TearDown also runs after a start() that failed halfway, so it relies on the constructed
// flag and not on how far the test got.
class ExpMsgTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The session goes offline while its object still exists; destroying the object first
        // would leave GoOffline() without the session that start() brought online.
        GoOffline();
        // start() sets the flag directly after the construct call, so a device that is not ready
        // or a failed GoOnline() still leads to the destroy, and a test that never constructed
        // skips it.
        if (constructed)
            GetRowObject(sessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    // Finds the session's registration by kind and display name. The result is a reference, so a
    // missing row can only be reported by the throw, which gtest turns into a failed test.
    static const ST_LOAD_ROW& sessionRow()
    {
        for (const ST_LOAD_ROW& row : GetLoadRows())
            if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
                return row;
        throw std::logic_error("no online session row");
    }
    // The ASSERT macros in here return from start() only, not from the test. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on without a device or a session.
    void start(quint32 block, const std::string& extra = "")
    {
        InstallOnlineSession();
        GetRowObject(sessionRow()).m_pfnConstruct();
        constructed = true;
        // The block becomes the third octet: 91 is 0x5B, so OwnLoopback() is given 0x7F005B02. A
        // separate block for each test keeps their devices on separate addresses.
        target = korvo::test::OwnLoopback(0x7F000002u | (block << 8));
        device =
            std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(target) +
                                                         " --time-limit 60 --log " + log().string() + extra);
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        // target is kept in host order, because it is used for arithmetic and for the device's
        // command line, and is converted with htonl where the code under test takes an address.
        // The adapter is the address one below the device.
        SetSelectedAdapterIp(htonl(target - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << links.sink.boxes.join(u'|').toStdString();
    }
    std::filesystem::path log() const { return folder / "requests.log"; }
    size_t sentCount() const { return korvo::test::loggedRequests(log()).size(); }
    // An empty log gives an empty byte string, so a comparison with the expected request fails
    // cleanly instead of calling back() on an empty vector.
    Bytes lastSent() const
    {
        const auto requests = korvo::test::loggedRequests(log());
        return requests.empty() ? Bytes{} : requests.back();
    }
    // The device has to answer the command with a text containing "true". Like start(), this needs
    // ASSERT_NO_FATAL_FAILURE around it, or a test would continue with a device that did not take
    // its script.
    void control(const std::string& command)
    {
        ASSERT_NE(device->Control(command).find("true"), std::string::npos) << command;
    }

    korvo::test::LinkScene links;
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<korvo::test::EipTestDevice> device;
    quint32 target = 0;
    bool constructed = false;
};

TEST_F(ExpMsgTest, SendToSlotSendsTheRoutedRequestAndCopiesTheSlotsReply)
{
    ASSERT_NO_FATAL_FAILURE(start(91));
    ASSERT_NO_FATAL_FAILURE(control("attr slot=3 class=1 instance=1 attribute=all hex=0a0b0c0d0e"));
    ASSERT_NO_FATAL_FAILURE(control("attr slot=3 class=0x0f instance=2 attribute=all hex=aabb"));
    std::array<quint8, 271> identity{};
    // Preset to a value that is not a success, so the zero checked below must have been written by
    // the helper.
    quint32 status = 0xEEEE;
    CQRN_EipExpMsg helper;
    ASSERT_TRUE(helper.SendToSlot(htonl(target), 3, 1, 1, 0x01, identity.data(), 271, &status)) << status;
    EXPECT_EQ(status, 0u);
    // In order: service 52 with the two-word path to the connection manager, the timing bytes 06
    // 9A, the embedded size 06 00, the embedded request 01 02 20 01 24 01, one route word with its
    // reserved byte, then port 1 and slot 3.
    EXPECT_EQ(lastSent(), fromHex("52 02 20 06 24 01 06 9A 06 00 01 02 20 01 24 01 01 00 01 03"));
    // The device holds five bytes for this object. They arrive without the reply header, and the
    // sixth byte is still the zero of the array.
    EXPECT_EQ(Bytes(identity.begin(), identity.begin() + 6), fromHex("0a 0b 0c 0d 0e 00"));

    // The reply is aa bb and the buffer holds one byte: the call still succeeds and the second
    // byte is dropped.
    std::array<quint8, 1> small{0xEE};
    ASSERT_TRUE(helper.SendToSlot(htonl(target), 3, 0x0F, 2, 0x01, small.data(), 1, &status));
    EXPECT_EQ(lastSent(), fromHex("52 02 20 06 24 01 06 9A 06 00 01 02 20 0F 24 02 01 00 01 03"));
    EXPECT_EQ(small[0], 0xAA) << "at most the buffer's size is copied";

    // A reset carries no buffer; the general status still decides.
    EXPECT_TRUE(helper.SendToSlot(htonl(target), 3, 1, 1, 0x05, nullptr, 0, &status));
    ASSERT_NO_FATAL_FAILURE(control("fail service=0x05 class=1 status=0x0C"));
    EXPECT_FALSE(helper.SendToSlot(htonl(target), 3, 1, 1, 0x05, nullptr, 0, &status));
    // A false result with status 0 means that the device answered with a refusal, so a caller has
    // to test the return value and cannot rely on the status alone.
    EXPECT_EQ(status, 0u) << "the exchange went; the device refused";
    // Slot 3 no longer exists, so the read that succeeded at the start of the test now returns
    // false.
    ASSERT_NO_FATAL_FAILURE(control("set slots=1,2"));
    EXPECT_FALSE(helper.SendToSlot(htonl(target), 3, 1, 1, 0x01, identity.data(), 271, &status));
}

// Collects everything one SendReceive() call can write. The reply does not point at the two arrays
// by itself; a test has to set its data and additionalStatus pointers before the call.
struct ReplyProbe
{
    bool result = false;
    quint32 status = 0xEEEE;
    EipExpMsgReply reply;
    std::array<quint16, 254> additional{};
    std::array<quint8, 507> data{};
};

TEST_F(ExpMsgTest, RequestAndReplyEdgeCases)
{
    ASSERT_NO_FATAL_FAILURE(start(92));
    ASSERT_NO_FATAL_FAILURE(control("attr class=0x64 instance=1 attribute=3 hex=112233"));
    ASSERT_NO_FATAL_FAILURE(control("fail service=0x0e class=0x65 status=0x08/0x1234"));
    // Ends in an attribute segment without its value. The padding supplies 00, so five bytes go
    // out as three words and the device is asked for attribute 0.
    const quint8 oddPath[] = {0x20, 0x64, 0x24, 0x01, 0x30};
    const quint8 attributePath[] = {0x20, 0x64, 0x24, 0x01, 0x30, 0x03};
    const quint8 failingPath[] = {0x20, 0x65, 0x24, 0x01, 0x30, 0x01};
    const quint8 identityPath[] = {0x20, 0x01, 0x24, 0x01};
    // Gives a request a data pointer that is not null while its data size is 0, which keeps these
    // cases apart from the one that passes no pointer.
    const quint8 noData = 0;
    struct Case
    {
        const char* label;
        EipExpMsgRequest request;
        bool nullData;
        bool result;
        // The transport's status, not the device's. Requests turned down before sending expect 32
        // here; a refusal by the device leaves it 0 and shows up in general.
        quint32 status;
        std::string sent; // "" when nothing may be sent
        quint8 general;
        quint8 additionalSize;
        // 0xBEEF is what the loop stores before the call, so expecting it means the helper must
        // leave the length untouched. That holds for replies that end with the header or the
        // additional status.
        quint16 dataLength;
        Bytes data;
    };
    // A request gives its path size in bytes and the wire carries words: 6 becomes 03.
    // SendReceive() returns true even when the device answers 0x14 or 0x08, unlike SendToSlot(),
    // because the caller gets the whole reply and judges it.
    const Case cases[] = {
        {"odd path padded, size in words",
         {0x0E, 5, oddPath, 0, &noData},
         false,
         true,
         0,
         "0E 03 20 64 24 01 30 00",
         0x14,
         0,
         0xBEEF,
         {}},
        {"attribute read: data after the four-byte header",
         {0x0E, 6, attributePath, 0, &noData},
         false,
         true,
         0,
         "0E 03 20 64 24 01 30 03",
         0,
         0,
         3,
         fromHex("112233")},
        {"no data and no data pointer: a plain Get_Attribute_Single",
         {0x0E, 6, attributePath, 0, nullptr},
         false,
         true,
         0,
         "0E 03 20 64 24 01 30 03",
         0,
         0,
         3,
         fromHex("112233")},
        {"four-byte reply leaves the data length",
         {0x05, 4, identityPath, 0, &noData},
         false,
         true,
         0,
         "05 02 20 01 24 01",
         0,
         0,
         0xBEEF,
         {}},
        {"0x08 with one word: data from offset 6",
         {0x0E, 6, failingPath, 0, &noData},
         false,
         true,
         0,
         "0E 03 20 65 24 01 30 01",
         0x08,
         1,
         0xBEEF,
         {}},
        {"null reply buffer refused",
         {0x0E, 6, attributePath, 0, &noData},
         true,
         false,
         32,
         "",
         0,
         0,
         0xBEEF,
         {}},
        {"empty path refused", {0x0E, 0, attributePath, 0, &noData}, false, false, 32, "", 0, 0, 0xBEEF, {}},
        {"data size without data refused",
         {0x10, 6, attributePath, 2, nullptr},
         false,
         false,
         32,
         "",
         0,
         0,
         0xBEEF,
         {}},
    };
    CQRN_EipExpMsg helper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The log grows over all cases, so a refused request is recognised by an unchanged count
        // and not by an empty log.
        const size_t before = sentCount();
        ReplyProbe probe;
        probe.reply.additionalStatus = probe.additional.data();
        probe.reply.data = c.nullData ? nullptr : probe.data.data();
        probe.reply.dataLength = 0xBEEF;
        probe.result = helper.SendReceive(htonl(target), &c.request, &probe.reply, &probe.status);
        EXPECT_EQ(probe.result, c.result);
        EXPECT_EQ(probe.status, c.status);
        // Nothing was sent, so there is no reply to check, and lastSent() would return the request
        // of an earlier case.
        if (c.sent.empty()) {
            EXPECT_EQ(sentCount(), before);
            continue;
        }
        EXPECT_EQ(lastSent(), fromHex(c.sent));
        // A reply repeats the service with the top bit set: 0x0E comes back as 0x8E.
        EXPECT_EQ(probe.reply.service, c.request.service | 0x80);
        EXPECT_EQ(probe.reply.generalStatus, c.general);
        EXPECT_EQ(probe.reply.additionalStatusSize, c.additionalSize);
        EXPECT_EQ(probe.reply.dataLength, c.dataLength);
        // Without this guard the untouched 0xBEEF, 48879, would be used as a length and run far
        // past the 507-byte array.
        if (c.dataLength != 0xBEEF) {
            EXPECT_EQ(Bytes(probe.data.begin(), probe.data.begin() + c.dataLength), c.data);
        }
        if (c.additionalSize == 1) {
            EXPECT_EQ(probe.additional[0], 0x1234);
        }
    }
    quint32 status = 0;
    ReplyProbe unused;
    EXPECT_FALSE(helper.SendReceive(htonl(target), nullptr, &unused.reply, &status));
    EXPECT_EQ(status, 32u);
    const EipExpMsgRequest request{0x0E, 6, attributePath, 0, &noData};
    EXPECT_FALSE(helper.SendReceive(htonl(target), &request, &unused.reply, nullptr));
}

TEST_F(ExpMsgTest, AnUnconnectedSendThatDoesNotFitIsRefusedAndNothingIsSent)
{
    ASSERT_NO_FATAL_FAILURE(start(93));
    const quint8 managerPath[] = {0x20, 0x06, 0x24, 0x01};
    const quint8 embeddedPath[] = {0x20, 0x01, 0x24, 0x01};
    // The embedded request counts its path in words, 2 for these four bytes, while the outer
    // request below counts bytes, 4 for a path of the same length. Mixing up the two units changes
    // the layout.
    const EipExpMsgRequest embedded{0x01, 2, embeddedPath};
    // Starts with port 1, slot 3 and is zero after that. It is long enough for the 510 bytes that
    // the oversized route claims to have.
    std::array<quint8, 530> route{};
    route[0] = 1;
    route[1] = 3;
    std::array<quint8, 530> outerData{};
    ReplyProbe probe;
    probe.reply.data = probe.data.data();
    CQRN_EipExpMsg helper;
    EipExpMsgRequest outer{0x52, 4, managerPath};
    // 255 route words are 510 bytes: with the 12 bytes before them, 522 fit
    // the 530 bytes but not a 16-byte buffer.
    const EipUnconnectedSendParams oversized{0x06, 0x9A, 6, 255, 0, route.data()};
    EXPECT_FALSE(helper.SendUnconnectedSend(htonl(target), &outer, outerData.data(), 16, &embedded, oversized,
                                            &probe.reply, &probe.status));
    EXPECT_EQ(probe.status, 32u);
    // Going online leaves no request in the log, so the total itself is expected to be zero.
    EXPECT_EQ(sentCount(), 0u);
    // Laid out in 530 bytes it is built, but exceeds the 511-byte request.
    EXPECT_FALSE(helper.SendUnconnectedSend(htonl(target), &outer, outerData.data(), 530, &embedded,
                                            oversized, &probe.reply, &probe.status));
    EXPECT_NE(probe.status, 0u);
    EXPECT_EQ(sentCount(), 0u);
    // The caller's size is laid as given; no embedded data and no pad byte.
    const EipUnconnectedSendParams slot3{0x06, 0x9A, 6, 1, 0, route.data()};
    EXPECT_TRUE(helper.SendUnconnectedSend(htonl(target), &outer, outerData.data(), 530, &embedded, slot3,
                                           &probe.reply, &probe.status));
    // The helper writes the laid out size back into outer: 2 timing bytes, 2 for the embedded
    // size, 6 embedded, 2 for the route size and its reserved byte, and 2 of route make 14.
    EXPECT_EQ(outer.dataSize, 14u);
    EXPECT_EQ(lastSent(), fromHex("52 02 20 06 24 01 06 9A 06 00 01 02 20 01 24 01 01 00 01 03"));
}

// A plain TEST without the fixture, so no session is installed and no device is started. Only a
// status other than zero is required, not a particular value.
TEST(ExpMsgOffline, WithoutASessionTheOfflineStatusComesBack)
{
    const quint8 path[] = {0x20, 0x01, 0x24, 0x01};
    const quint8 noData = 0;
    const EipExpMsgRequest request{0x01, 4, path, 0, &noData};
    std::array<quint8, 507> data{};
    EipExpMsgReply reply;
    reply.data = data.data();
    quint32 status = 0;
    CQRN_EipExpMsg helper;
    EXPECT_FALSE(helper.SendReceive(0x0100007F, &request, &reply, &status));
    EXPECT_NE(status, 0u);
}

TEST_F(ExpMsgTest, TheChassisSizeIsWrittenOnePastTheSizeLowByteFirst)
{
    ASSERT_NO_FATAL_FAILURE(start(94));
    // Gives the device a two-byte attribute that the two-byte writes below can replace.
    ASSERT_NO_FATAL_FAILURE(control("attr class=0x300 instance=1 attribute=1 hex=0000"));
    EXPECT_EQ(SetChassisSizeOnline(7, htonl(target)), 1);
    // Class 0x300 does not fit one byte and takes the 16-bit segment 21 00 00 03, which makes the
    // path eight bytes or four words. The size 7 is written as 8, hence 08 00.
    EXPECT_EQ(lastSent(), fromHex("10 04 21 00 00 03 24 01 30 01 08 00"));
    EXPECT_EQ(SetChassisSizeOnline(0x01FF, htonl(target)), 1);
    // 0x01FF plus one is 0x0200. The carry into the high byte shows that the increment works on
    // the whole 16-bit value before it is split.
    EXPECT_EQ(lastSent(), fromHex("10 04 21 00 00 03 24 01 30 01 00 02"));
    EXPECT_TRUE(links.sink.boxes.isEmpty()) << links.sink.boxes.join(u'|').toStdString();

    // A refusal of the device is told, naming its status.
    ASSERT_NO_FATAL_FAILURE(control("fail service=0x10 class=0x300 status=0x0F"));
    EXPECT_EQ(SetChassisSizeOnline(7, htonl(target)), 0);
    ASSERT_EQ(links.sink.boxes.size(), 1);
    EXPECT_TRUE(links.sink.boxes[0].startsWith(QStringLiteral("The request has failed.")))
        << links.sink.boxes[0].toStdString();
    EXPECT_TRUE(links.sink.boxes[0].contains(QStringLiteral("status(0x15)")))
        << links.sink.boxes[0].toStdString();
}

TEST_F(ExpMsgTest, TsharkDecodesTheChassisSizeRequest)
{
    if (!korvo::test::haveProgram("tshark"))
        GTEST_SKIP() << "tshark not found; the request is not decoded";
    // Worked out before start(), since the capture must already be running when the session
    // connects. 0x5F is block 95, and the assertion after start(95) checks that both calculations
    // agree.
    const quint32 deviceIp = korvo::test::OwnLoopback(0x7F005F02u);
    const std::string file = (folder / "chassis.pcapng").string();
    korvo::test::LoopbackCapture capture("host " + korvo::test::Ipv4Text(deviceIp) + " and tcp port 44818",
                                         30, file);
    // Without the right to capture the test is skipped and not failed, as it is when tshark is not
    // installed.
    if (!capture.Running())
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    ASSERT_NO_FATAL_FAILURE(start(95));
    ASSERT_EQ(target, deviceIp);
    ASSERT_NO_FATAL_FAILURE(control("attr class=0x300 instance=1 attribute=1 hex=0000"));
    ASSERT_EQ(SetChassisSizeOnline(7, htonl(target)), 1);
    // The capture has to be finished before its file is decoded.
    ASSERT_TRUE(capture.Finish());

    const std::string decoded = korvo::test::DecodeCapture(file, "-V -Y cip");
    EXPECT_NE(decoded.find("Set Attribute Single"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("(0x0300)"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("Instance: 0x01"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("Attribute: 1"), std::string::npos) << decoded;
    // The chassis size 7 plus one, low byte first, as the dissector prints the data.
    EXPECT_NE(decoded.find("0800"), std::string::npos) << decoded;
    EXPECT_EQ(korvo::test::CaptureComplaints(decoded), "") << decoded;
}

} // namespace
