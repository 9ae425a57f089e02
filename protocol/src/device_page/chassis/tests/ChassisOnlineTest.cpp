// The chassis size and the module reset against the Python test device on
// a loopback address of this run, the configuration online: Set writes
// the configured size with the adapter's slot, Get shows one less than the
// device's slot count, a refused or too short reply gives the
// status message and shows nothing, the request is pinned byte for byte
// from the device's log and decoded by tshark, and a module's reset is
// routed to its slot.

#include "ChassisPageScene.h"

#include "CPageChassis.h"
#include "CPageGeneralModule.h"
#include "DevicePageFactories.h"

#include "COnlineSession.h"

#include "UserConfigKeys.h"

#include "BaseConfigModel.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CAppParamGroup.h"

#include "EipTestDevice.h"
#include "LoggedRequests.h"
#include "LoopbackCapture.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <arpa/inet.h>
#include <stdexcept>

namespace {

using namespace chassistest;
using korvo::test::fromHex;

// Finds the session's row in the load table by kind and name together. A missing row throws, so
// callers can use the returned reference without a check and the test fails with a readable
// reason.
const ST_LOAD_ROW& SessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

// Runs a test device, an online session and a chassis page together. Each test passes its own
// block number to Start, giving it a separate loopback address. Members are destroyed in reverse
// order, so the page goes before the device and the scene, and the log's folder outlives the
// device writing to it.
class ChassisOnline : public ::testing::Test
{
protected:
    // Also runs when Start stopped at a failed assertion, so the session object is destroyed only
    // if it was constructed. Going offline comes first, while that object still exists, and the
    // adapter choice is cleared for the next test.
    void TearDown() override
    {
        GoOffline();
        if (constructed)
            GetRowObject(SessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    // The order matters: the session is constructed before it is used, the test device answers
    // before going online, and the page is shown last so that it finds the session online. A
    // failed step returns early, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Start(quint32 block)
    {
        ASSERT_TRUE(scene.ready) << scene.library.link.lastError.toStdString();
        InstallOnlineSession();
        GetRowObject(SessionRow()).m_pfnConstruct();
        constructed = true;
        // The block lands in the third byte of the address: 61 is 0x3D, giving 0x7F003D02 as the
        // input to OwnLoopback.
        target = korvo::test::OwnLoopback(0x7F000002u | (block << 8));
        testDevice = std::make_unique<korvo::test::EipTestDevice>(
            "--address " + korvo::test::Ipv4Text(target) + " --time-limit 60 --log " + Log().string());
        ASSERT_TRUE(testDevice->Ready()) << testDevice->ReadyLine();
        // The session's own side uses the address just below the device's. It is passed in network
        // byte order, whereas target is kept in host order for the arithmetic.
        SetSelectedAdapterIp(htonl(target - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << Boxes().join(u'|').toStdString();
        // The station carries the test device's address, so the requests of the page reach that
        // device.
        device = scene.AddDevice(QStringLiteral("DEVICE_1"),
                                 QString::fromStdString(korvo::test::Ipv4Text(target)));
        ASSERT_NE(device, nullptr);
        shown = scene.ShowPage(QStringLiteral("CPageChassis"), device);
        page = static_cast<CPageChassis*>(shown.get());
    }
    // Sends one command to the test device and expects its answer to contain "true". A failure
    // ends only this helper, so the tests wrap it too; otherwise they would go on with a device in
    // the wrong state.
    void Control(const std::string& command)
    {
        ASSERT_NE(testDevice->Control(command).find("true"), std::string::npos) << command;
    }
    std::filesystem::path Log() const { return folder / "requests.log"; }
    QStringList Boxes() const { return scene.library.link.sink.boxes; }
    QPushButton* Button(const char* id) const
    {
        return page->findChild<QPushButton*>(QString::fromLatin1(id));
    }
    QString ReadSize() const { return page->findChild<QLabel*>(QStringLiteral("11158"))->text(); }

    ChassisPageScene scene;
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<korvo::test::EipTestDevice> testDevice;
    quint32 target = 0;
    bool constructed = false;
    CAppParamGroup* device = nullptr;
    std::unique_ptr<CHelpPage> shown;
    CPageChassis* page = nullptr;
};

TEST_F(ChassisOnline, GetShowsOneLessThanTheDevicesSlotCount)
{
    ASSERT_NO_FATAL_FAILURE(Start(61));
    // The attribute is a 16-bit value with the low byte first: 08 00 is 8 slots, and without the
    // adapter's slot the page shows 7.
    ASSERT_NO_FATAL_FAILURE(Control("attr class=0x300 instance=1 attribute=1 hex=0800"));
    EXPECT_TRUE(Button("11147")->isEnabled()) << "online";
    QTest::mouseClick(Button("11147"), Qt::LeftButton);
    EXPECT_EQ(ReadSize(), QStringLiteral("7"));
    EXPECT_EQ(page->GetReadSizeText(), QStringLiteral("7"));
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    const auto requests = korvo::test::loggedRequests(Log());
    ASSERT_FALSE(requests.empty());
    // Only the last request is compared, since others may have been logged before it. It reads
    // attribute 1 of instance 1 of class 0x300, the same path the Control command above set up.
    EXPECT_EQ(requests.back(), fromHex("0E 04 21 00 00 03 24 01 30 01"));
}

// Set writes the configured size with the adapter's slot (one more than
// shown), which a Get then reads back as the same size; a refusal is
// reported and writes nothing.
TEST_F(ChassisOnline, SetWritesTheConfiguredSizeAndGetReadsItBack)
{
    ASSERT_NO_FATAL_FAILURE(Start(65));
    // The device starts with 8 slots, a value different from the configured one, so reading back 3
    // later can only come from the Set.
    ASSERT_NO_FATAL_FAILURE(Control("attr class=0x300 instance=1 attribute=1 hex=0800"));
    ASSERT_EQ(page->GetConfiguredSizeText(), QStringLiteral("3"));
    EXPECT_TRUE(Button("11146")->isEnabled()) << "online";
    QTest::mouseClick(Button("11146"), Qt::LeftButton);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'\n').toStdString();
    auto requests = korvo::test::loggedRequests(Log());
    ASSERT_FALSE(requests.empty());
    // The path equals that of the Get; the value follows it, low byte first. The configured 3 plus
    // the adapter's slot gives 4, sent as 04 00.
    EXPECT_EQ(requests.back(), fromHex("10 04 21 00 00 03 24 01 30 01 04 00"));
    QTest::mouseClick(Button("11147"), Qt::LeftButton);
    EXPECT_EQ(ReadSize(), QStringLiteral("3"));

    // Switching to the eight-slot chassis makes the configured size 7, so a refused write that
    // took effect anyway would show up as 7 instead of 3.
    ChooseChassis(page, 1);
    ASSERT_EQ(page->GetConfiguredSizeText(), QStringLiteral("7"));
    // Only the Set service is made to fail; the Get must keep working to show what the device
    // still holds.
    ASSERT_NO_FATAL_FAILURE(Control("fail service=0x10 class=0x300 status=0x08"));
    QTest::mouseClick(Button("11146"), Qt::LeftButton);
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_TRUE(Boxes().first().startsWith(QStringLiteral("The request has failed.")))
        << Boxes().first().toStdString();
    QTest::mouseClick(Button("11147"), Qt::LeftButton);
    EXPECT_EQ(ReadSize(), QStringLiteral("3")) << "the refused size was not written";
}

// A refusal of the device and a reply too short for its 16-bit value both
// tell the user the request failed; the size read before stays shown.
TEST_F(ChassisOnline, ARefusalOrAOneByteReplyGivesTheStatusMessage)
{
    ASSERT_NO_FATAL_FAILURE(Start(62));
    // A successful read first puts a known size on the page, 5 - 1 = 4, against which both
    // failures are compared.
    ASSERT_NO_FATAL_FAILURE(Control("attr class=0x300 instance=1 attribute=1 hex=0500"));
    QTest::mouseClick(Button("11147"), Qt::LeftButton);
    ASSERT_EQ(ReadSize(), QStringLiteral("4"));
    // The single byte 09 would be shown as 8 if the page accepted it, so an unchanged 4 proves
    // that it was rejected.
    const struct
    {
        const char* what;
        const char* command;
    } cases[] = {
        {"a CIP error", "fail service=0x0e class=0x300 status=0x08"},
        {"one byte of reply", "attr class=0x300 instance=1 attribute=1 hex=09"},
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.what);
        // Lifts the refusal left by the previous case. Without this the short reply would never be
        // reached, because the device would still answer with the error.
        ASSERT_NO_FATAL_FAILURE(Control("fail service=0x0e class=0x300 status=none"));
        ASSERT_NO_FATAL_FAILURE(Control(check.command));
        // The boxes accumulate over the test, so they are emptied to let each case expect exactly
        // one.
        scene.library.link.sink.boxes.clear();
        QTest::mouseClick(Button("11147"), Qt::LeftButton);
        ASSERT_EQ(Boxes().size(), 1);
        EXPECT_TRUE(Boxes().first().startsWith(QStringLiteral("The request has failed.")))
            << Boxes().first().toStdString();
        EXPECT_EQ(ReadSize(), QStringLiteral("4"));
    }
}

TEST_F(ChassisOnline, TsharkDecodesTheGetOfTheChassisSize)
{
    if (!korvo::test::haveProgram("tshark"))
        GTEST_SKIP() << "tshark not found; the request is not decoded";
    // The capture filter needs the address before Start has computed it. Block 63 is 0x3F, which
    // gives the same 0x7F003F02; the comparison with target below guards against the two drifting
    // apart.
    const quint32 deviceIp = korvo::test::OwnLoopback(0x7F003F02);
    const std::string file = (folder / "chassis.pcapng").string();
    korvo::test::LoopbackCapture capture("host " + korvo::test::Ipv4Text(deviceIp) + " and tcp port 44818",
                                         30, file);
    if (!capture.Running())
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    // The session starts only after the capture is running, so that the connection is recorded
    // from its first packet.
    ASSERT_NO_FATAL_FAILURE(Start(63));
    ASSERT_EQ(target, deviceIp);
    ASSERT_NO_FATAL_FAILURE(Control("attr class=0x300 instance=1 attribute=1 hex=0300"));
    QTest::mouseClick(Button("11147"), Qt::LeftButton);
    ASSERT_EQ(ReadSize(), QStringLiteral("2"));
    // The capture has to be finished before its file is decoded.
    ASSERT_TRUE(capture.Finish());
    const std::string decoded = korvo::test::DecodeCapture(file, "-V -x -Y cip");
    EXPECT_NE(decoded.find("Get Attribute Single"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("Request Path Size: 4 words"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("Request Path: Class: 0x0300, Instance: 0x01, Attribute: 1"), std::string::npos)
        << decoded;
    EXPECT_EQ(korvo::test::CaptureComplaints(decoded), "") << decoded;
}

TEST_F(ChassisOnline, AModulesResetIsRoutedToItsSlot)
{
    ASSERT_NO_FATAL_FAILURE(Start(64));
    // The module is added through the page already on show, and then gets its own general page,
    // opened while the session is online.
    AddByButton(page, QStringLiteral("Input card"), 2);
    CAppParamGroup* module = EntryAt(ChassisPageScene::Chassis(device), 2);
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->GetName(), QStringLiteral("Input card"));
    std::unique_ptr<CHelpPage> general = scene.ShowPage(QStringLiteral("CPageGeneralModule"), module);
    auto* reset = general->findChild<QPushButton*>(QStringLiteral("11151"));
    ASSERT_TRUE(reset->isEnabled()) << "online";
    // Answers Yes to the question in advance; the click below runs straight through to the
    // request.
    scene.library.link.sink.boxAnswers = {6};
    QTest::mouseClick(reset, Qt::LeftButton);
    const std::string stats = testDevice->Control("stats");
    // The device counts resets by slot. A single entry for slot 2 shows that one reset arrived
    // there and that the adapter in slot 0 was not reset.
    EXPECT_NE(stats.find("\"slot_resets\": {\"2\": 1}"), std::string::npos) << stats;
    const auto requests = korvo::test::loggedRequests(Log());
    ASSERT_FALSE(requests.empty());
    // The last byte of the routed request is the module's slot, 2 here.
    EXPECT_EQ(requests.back(), fromHex("52 02 20 06 24 01 06 9A 06 00 05 02 20 01 24 01 01 00 01 02"));
}

} // namespace
