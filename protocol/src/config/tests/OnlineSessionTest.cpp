// The online session over the real driver, against the Python EtherNet/IP
// test device and the tests' FTP server on loopback addresses of this test
// process: the refusals while offline, going online and offline, requests,
// the ping, and the download with the module's reboot by the reboot module
// loaded from the program folder.

#include "COnlineSession.h"

#include "FtpClient.h"

#include "LinkTestSupport.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CipLink.h"
#include "EipTestDevice.h"
#include "FtpTestServer.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef KORVO_REBOOTER_WITHOUT_EXPORT_DIR
#error "the folder of the reboot module without its export is given by the test target"
#endif

namespace {

const QString kOfflineText = QStringLiteral(
    "This functionality cannot be used in offline mode. Please put online this configuration before.");
const QString kDownloaded = QStringLiteral("Configuration successfully downloaded in the module.\n");

// Host-order address 127.B.block.host of this process's block.
quint32 loopback(quint32 block, quint32 host)
{
    // The third octet is the test's block and the fourth its host: loopback(44, 2) passes
    // 0x7F002C02 on, and OwnLoopback puts this process's own second octet in. Tests use different
    // blocks so that their drivers and devices do not meet on one address.
    return korvo::test::OwnLoopback(0x7F000000u | (block << 8) | host);
}

// Brings up the loopback interface of the calling thread's namespace.
bool loopbackUp()
{
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    // The zeroed request keeps a terminating zero after at most IFNAMSIZ - 1 copied characters.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first because SIOCSIFFLAGS replaces the whole set; only IFF_UP is
    // added to them.
    bool up = control >= 0 && ioctl(control, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = short(request.ifr_flags | IFF_UP);
    up = up && ioctl(control, SIOCSIFFLAGS, &request) == 0;
    if (control >= 0)
        close(control);
    return up;
}

// The address as the address controls store it (first octet first).
quint32 stored(quint32 hostOrder)
{
    // SetSelectedAdapterIp, Ping and SendReceiveUnconnected are given this form, while
    // CipLink_Init, DownloadAndReboot and the device helper are given the host-order value. Mixing
    // the two on a little-endian machine reverses the octets.
    return htonl(hostOrder);
}

// Finds the row by kind and name, so the tests do not depend on its place in the table. A missing
// row throws, which fails the test at its fixture's construction.
const ST_LOAD_ROW& sessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

// The session as the library's load builds it at its row, ended as the
// unload ends it.
class SessionScope
{
public:
    // The row's construct function must have run before GetOnlineSession is dereferenced, which is
    // what the two operators below do on each use.
    SessionScope()
    {
        InstallOnlineSession();
        GetRowObject(sessionRow()).m_pfnConstruct();
    }
    // Going offline comes first, so that a test that stopped early on a failed assertion does not
    // leave its driver running. The selected adapter address lives outside the session and is
    // cleared here for the next test.
    ~SessionScope()
    {
        GoOffline();
        GetRowObject(sessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    // A copy would run the row's destroy function a second time.
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
    COnlineSession& operator*() const { return *GetOnlineSession(); }
    COnlineSession* operator->() const { return GetOnlineSession(); }
};

class OnlineSessionTest : public ::testing::Test
{
protected:
    // Messages and levels are parallel lists that messagesAt reads by one index, so they must be
    // emptied together.
    void clearHost()
    {
        links.sink.messages.clear();
        links.sink.levels.clear();
        links.sink.boxes.clear();
        links.sink.boxStyles.clear();
    }
    // Takes the session online on 127.B.block.1.
    ::testing::AssertionResult online(quint32 block)
    {
        // GoOnline takes no address, so the adapter has to be selected before the call. Both the
        // return value and m_bOnline must say online; otherwise the boxes shown become the failure
        // text.
        SetSelectedAdapterIp(stored(loopback(block, 1)));
        if (session->GoOnline() == 1 && session->m_bOnline == 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << links.sink.boxes.join(u'|').toStdString();
    }
    std::unique_ptr<korvo::test::EipTestDevice> device(quint32 ip, const std::string& arguments = "")
    {
        auto started = std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(ip) +
                                                                    " --time-limit 60 " + arguments);
        // EXPECT is used because ASSERT macros return without a value and cannot stand in a
        // function that returns the device.
        EXPECT_TRUE(started->Ready()) << started->ReadyLine();
        return started;
    }
    // Picks the messages logged at one level. In these tests level 0 carries refusals and errors,
    // and level 2 carries successes such as going online or a finished download.
    QStringList messagesAt(int level) const
    {
        QStringList found;
        for (qsizetype i = 0; i < links.sink.messages.size(); ++i)
            if (links.sink.levels.at(i) == level)
                found.append(links.sink.messages.at(i));
        return found;
    }

    // The order of these two members matters: the session is destroyed first, so the link scene
    // still exists while the session goes offline.
    korvo::test::LinkScene links;
    SessionScope session;
};

TEST_F(OnlineSessionTest, OfflineEveryNetworkOperationIsRefusedWithOneBox)
{
    struct Case
    {
        const char* label;
        std::function<int(quint32*)> call;
        // StartDetection and Ping have no status parameter, so for them the status is not checked.
        bool setsStatus;
    };
    quint8 request[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x01};
    quint8 reply[64] = {};
    quint16 replyLength = sizeof reply;
    CipLinkDetectedDevice detected{};
    QString pingText = QStringLiteral("untouched");
    const Case cases[] = {
        {"CheckOnline", [&](quint32* status) { return session->CheckOnline(status); }, true},
        {"SendReceiveUnconnected",
         [&](quint32* status) {
             quint32 extended = 0;
             return session->SendReceiveUnconnected(stored(loopback(40, 2)), sizeof request, request,
                                                    &replyLength, reply, status, &extended);
         },
         true},
        {"StartDetection", [&](quint32*) { return session->StartDetection(); }, false},
        {"GetDeviceDetected", [&](quint32* status) { return session->GetDeviceDetected(&detected, status); },
         true},
        {"Ping", [&](quint32*) { return session->Ping(stored(loopback(40, 2)), pingText); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clearHost();
        // A value the calls are not expected to return, set afresh for each case, so a status left
        // over from the case before cannot satisfy the check.
        quint32 status = 0xEEEE;
        EXPECT_EQ(c.call(&status), 0);
        if (c.setsStatus) {
            EXPECT_EQ(status, kOfflineStatus);
        }
        // Comparing the whole list also proves that there was one box and no second one; the log
        // gets the same text with a line break added.
        EXPECT_EQ(links.sink.boxes, QStringList{kOfflineText});
        EXPECT_EQ(messagesAt(0), QStringList{kOfflineText + u'\n'});
    }
    EXPECT_EQ(pingText, QStringLiteral("untouched"));
    EXPECT_EQ(session->m_bOnline, 0);
}

TEST_F(OnlineSessionTest, GoingOfflineWhileOfflineCallsNoDriver)
{
    // A driver that runs outside the session must still run afterwards.
    quint32 status = 0;
    // The driver is started directly, behind the session's back, and 1 means success.
    ASSERT_EQ(CipLink_Init(loopback(41, 1), 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status), 1u) << status;
    EXPECT_EQ(session->GoOffline(), 1);
    EXPECT_TRUE(links.sink.boxes.isEmpty());
    EXPECT_TRUE(links.sink.messages.isEmpty());
    // This call both checks and cleans up: it returns 1 only if there was still a driver to stop.
    EXPECT_EQ(CipLink_Exit(&status), 1u) << "the session stopped a driver it had not started: " << status;
}

TEST_F(OnlineSessionTest, GoingOnlineOnAnAddressNotOnThisMachineNamesTheDriversFailure)
{
    // In a network namespace of this thread alone, holding no address but
    // its loopback, the driver cannot take the adapter's address: nothing
    // is sent anywhere. The namespace goes with the thread's return home.
    const int home = open("/proc/self/ns/net", O_RDONLY);
    // The descriptor is taken before unshare, so it names the namespace that setns must bring the
    // thread back to.
    ASSERT_GE(home, 0);
    if (unshare(CLONE_NEWNET) != 0) {
        close(home);
        GTEST_SKIP() << "no network namespace may be made here: " << std::strerror(errno);
    }
    // With its loopback down a namespace lets any address be bound.
    ASSERT_TRUE(loopbackUp()) << std::strerror(errno);
    SetSelectedAdapterIp(stored(0x0AD30001)); // 10.211.0.1, on no interface of the namespace
    // The two results are kept in locals and compared only after setns, so a mismatch is reported
    // with the thread already back in its home namespace.
    const int result = session->GoOnline();
    const int stateAfter = session->m_bOnline;
    ASSERT_EQ(setns(home, CLONE_NEWNET), 0);
    close(home);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(stateAfter, 0);
    ASSERT_EQ(links.sink.boxes.size(), 1);
    // The returned number is matched as any run of digits, while the anchors pin the rest of the
    // text from its first to its last character.
    const QRegularExpression failure(QStringLiteral("^Error\\. The function \"CipLink_Init\" returns \\d+\\. "
                                                    "Please verify that the local network interface is "
                                                    "not already used by another application\\.$"));
    EXPECT_TRUE(failure.match(links.sink.boxes.front()).hasMatch()) << links.sink.boxes.front().toStdString();
    EXPECT_EQ(messagesAt(0), QStringList{links.sink.boxes.front() + u'\n'});
    EXPECT_TRUE(messagesAt(2).isEmpty());

    // The second half shows that a failed attempt does not block a later one: the same session
    // goes online on block 42 and offline again, with one level 2 message each time.
    clearHost();
    ASSERT_TRUE(online(42));
    EXPECT_EQ(messagesAt(2), QStringList{QStringLiteral("Configuration online.")});
    EXPECT_TRUE(links.sink.boxes.isEmpty());
    clearHost();
    EXPECT_EQ(session->GoOffline(), 1);
    EXPECT_EQ(session->m_bOnline, 0);
    EXPECT_EQ(messagesAt(2), QStringList{QStringLiteral("Configuration offline.")});
    quint32 status = 0;
    // Here 0 is the wanted answer: with the session's driver already stopped, there is nothing
    // left for CipLink_Exit to end.
    EXPECT_EQ(CipLink_Exit(&status), 0u) << "the driver still runs";
}

TEST_F(OnlineSessionTest, TheUnloadTakesTheSessionOffline)
{
    ASSERT_TRUE(online(43));
    // What the library's unload runs first.
    GoOffline();
    // The unqualified call above is the free function that the unload uses, not the session's own
    // method, so this checks that it reaches the installed session.
    EXPECT_EQ(session->m_bOnline, 0);
    quint32 status = 0;
    EXPECT_EQ(CipLink_Exit(&status), 0u) << "the driver still runs";
}

TEST_F(OnlineSessionTest, RequestsAndDetectionGoThroughTheDriver)
{
    const quint32 target = loopback(44, 2);
    auto adapter = device(target, "--vendor 0x1234");
    ASSERT_TRUE(online(44));
    clearHost();
    // Get_Attribute_Single of the Identity's vendor.
    const quint8 request[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x01};
    quint8 reply[64] = {};
    // Goes in as the room in the reply buffer and comes back as the number of bytes received, here
    // 6.
    quint16 replyLength = sizeof reply;
    quint32 status = 0xEEEE;
    quint32 extended = 0xEEEE;
    ASSERT_EQ(session->SendReceiveUnconnected(stored(target), sizeof request, request, &replyLength, reply,
                                              &status, &extended),
              1)
        << status;
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(extended, 0u);
    ASSERT_EQ(replyLength, 6u);
    // The first byte is the request's service 0x0E with 0x80 added, the next three are zero on
    // success, and the vendor 0x1234 follows with its low byte first.
    EXPECT_EQ(std::vector<quint8>(reply, reply + 6), (std::vector<quint8>{0x8E, 0, 0, 0, 0x34, 0x12}));

    CipLinkDetectedDevice detected{};
    // While online but before any detection the call still returns 0, but with a status of its own
    // instead of the offline one.
    EXPECT_EQ(session->GetDeviceDetected(&detected, &status), 0);
    EXPECT_EQ(status, CIPLINK_STATUS_NO_DEVICE_DETECTED);

    // The detection asks first; Cancel sends nothing.
    links.sink.boxAnswers = {2};
    EXPECT_EQ(session->StartDetection(), 0);
    EXPECT_EQ(links.sink.boxes,
              QStringList{
                  QStringLiteral("This detection of the devices on the network will send a Broadcast request "
                                 "on the network board(s) of this PC. Click on OK to continue.")});
    EXPECT_EQ(links.sink.boxStyles, QList<unsigned>{0x41u});
    // The device's own counter is the proof that no broadcast reached it; the statistics are read
    // as text, hence the quoted 0.
    EXPECT_EQ(korvo::test::JsonMemberText(adapter->Control("stats"), "list_identity"), "0");
}

TEST_F(OnlineSessionTest, APingNamesTheAddressAndItsRoundTrip)
{
    ASSERT_TRUE(online(45));
    const quint32 target = loopback(45, 2);
    QString text;
    // A failed ping skips the test instead of failing it, since the machine may not allow ICMP
    // echo; the text then gives the reason.
    if (session->Ping(stored(target), text) != 1)
        GTEST_SKIP() << "no ICMP echo on loopback here: " << text.toStdString();
    // The ping text pads octets to three digits: with process block 7 the address reads
    // 127.007.045.002.
    const QString octets =
        QStringLiteral("127.%1.045.002").arg(korvo::test::LoopbackBlock(), 3, 10, QLatin1Char('0'));
    // A round trip under one millisecond must read "<1 ms"; the pattern refuses "0 ms". The
    // address is escaped so that its dots match only dots.
    const QRegularExpression success(
        QStringLiteral("^Try %1: Success\\. \\d+ bytes sent in (<1|[1-9]\\d*) ms, "
                       "TTL=\\d+\\.$")
            .arg(QRegularExpression::escape(octets)));
    EXPECT_TRUE(success.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(links.sink.boxes.isEmpty());
}

TEST(OnlineSessionTexts, PingFailureReasons)
{
    // The codes 11000 and 11019 have no text of their own and fall through to the general one,
    // which prints the code as a signed number: 0xFFFFFFFE becomes -2. The blanks at the end of
    // some reasons belong to the text.
    const std::pair<quint32, const char*> cases[] = {
        {11001, "The reply buffer was too small."},
        {11010, "Request timed out."},
        {11013, "The time to live (TTL) expired in transit."},
        {11016, "Datagrams are arriving too fast to be processed and datagrams may have been discarded."},
        {11018, "Bad destination. "},
        {50000, "IcmpCreateFile. "},
        {50002, "Bad parameter sent to CipProbe.dll. "},
        {11000, "Extended error returned: 11000"},
        {11019, "Extended error returned: 11019"},
        {0xFFFFFFFEu, "Extended error returned: -2"},
    };
    for (const auto& [status, reason] : cases)
        EXPECT_EQ(GetPingFailureReason(status), QString::fromLatin1(reason)) << status;
}

TEST(OnlineSessionTexts, TransferErrorsNameTheFileOfTheirDirection)
{
    struct Case
    {
        int code;
        const char* download;
        const char* upload;
    };
    // Codes 1 and 2 read the same in both directions, 3 and 4 have a text only for a download, 5
    // and 6 only for an upload. For any other code in the table the caller's string is left as it
    // was, which "unchanged" makes visible.
    const Case cases[] = {
        {1, "Connection error.", "Connection error."},
        {2, "Set current configuration error.", "Set current configuration error."},
        {3, "Error downloading first.bin.", "unchanged"},
        {4, "Error downloading second.apa.", "unchanged"},
        {5, "unchanged", "Error uploading first.bin."},
        {6, "unchanged", "Error uploading second.apa."},
        {0, "unchanged", "unchanged"},
        {7, "unchanged", "unchanged"},
    };
    // A plain local object is enough, as the two text functions need neither an installed session
    // nor a driver.
    COnlineSession session;
    for (const Case& c : cases) {
        QString download = QStringLiteral("unchanged");
        QString upload = QStringLiteral("unchanged");
        session.GetDownloadErrorText(c.code, QStringLiteral("first.bin"), QStringLiteral("second.apa"),
                                     download);
        session.GetUploadErrorText(c.code, QStringLiteral("first.bin"), QStringLiteral("second.apa"), upload);
        EXPECT_EQ(download, QString::fromLatin1(c.download)) << c.code;
        EXPECT_EQ(upload, QString::fromLatin1(c.upload)) << c.code;
    }
}

class DownloadAndRebootTest : public OnlineSessionTest
{
protected:
    // A skip in SetUp keeps the test body from running, so no test here starts a device without
    // the FTP server; TearDown still runs.
    void SetUp() override
    {
        if (!korvo::test::HaveFtpServer())
            GTEST_SKIP() << "python3 with pyftpdlib not found; the download is not tested here";
    }
    void TearDown() override
    {
        // The reboot folder and the FTP port are settings outside the fixture, so they must be put
        // back or later tests would inherit them.
        SetRebooterFolder(QString());
        SetFtpServerPort(0);
    }
    // The module on 127.B.block.2: the test device and an FTP server on
    // the same address.
    void startModule(quint32 block)
    {
        // The steps build on one another: the port is known only once the FTP server runs, and
        // both files must exist before a download. Going online comes last, and clearHost then
        // removes its message so that tests see only what the download reports.
        moduleIp = loopback(block, 2);
        adapter = device(moduleIp);
        std::filesystem::create_directories(folder / "served");
        ftp = std::make_unique<korvo::test::FtpTestServer>(
            korvo::test::Ipv4Text(moduleIp), (folder / "served").string(), (folder / "commands.log").string(),
            "module", password);
        ASSERT_NE(ftp->Port(), 0) << ftp->StartError();
        SetFtpServerPort(ftp->Port());
        korvo::test::writeFileText(GetConfigPath().toStdString() + "EipConfData.BIN", "configuration bytes");
        korvo::test::writeFileText(GetStoredDataPath().toStdString() + "configuration.apa", "archive bytes");
        ASSERT_TRUE(online(block));
        clearHost();
    }
    std::string resets() const { return korvo::test::JsonMemberText(adapter->Control("stats"), "resets"); }
    int download(const std::string& withPassword, int& code)
    {
        // The module's address goes in host order here, unlike in Ping and SendReceiveUnconnected.
        // The code is an output: 0 after a successful transfer, the transfer error otherwise.
        return session->DownloadAndReboot(
            moduleIp, QStringLiteral("EipConfData.BIN"), QStringLiteral("configuration.apa"), QString(),
            QString::fromStdString(withPassword), QStringLiteral("module"), &code);
    }

    // Declared before the server, so the folder it serves and logs into is removed only after the
    // server object is gone.
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<korvo::test::EipTestDevice> adapter;
    std::unique_ptr<korvo::test::FtpTestServer> ftp;
    std::string password = korvo::test::RandomPassword();
    quint32 moduleIp = 0;
};

TEST_F(DownloadAndRebootTest, TheRebootModuleResetsTheModuleAfterTheFilesWent)
{
    struct Case
    {
        const char* label;
        QString rebooterFolder;
        QStringList boxes;
        const char* resets;
    };
    const QString missingFunction =
        QStringLiteral("The function RebootTarget is not found in libKORVO_Rebooter.so.");
    korvo::test::ScopedTempDir emptyFolder;
    // Only a reboot that worked stays without a box. With no reboot module the user gets the
    // success text as a box, and a module lacking its function adds a second box that names the
    // function. The download itself counts as successful in all three cases.
    const Case cases[] = {
        {"the reboot module of the program folder", QString(), {}, "1"},
        {"no reboot module", QString::fromStdString(emptyFolder.path().string()), {kDownloaded}, "0"},
        {"a reboot module without its function",
         QStringLiteral(KORVO_REBOOTER_WITHOUT_EXPORT_DIR),
         {kDownloaded, missingFunction},
         "0"},
    };
    quint32 block = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Blocks 50, 51 and 52 give each case its own pair of addresses. A new device also starts
        // its reset counter at 0, so the reset of the first case does not show up in the second.
        startModule(block++);
        SetRebooterFolder(c.rebooterFolder);
        int code = -1;
        EXPECT_EQ(download(password, code), 1);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(korvo::test::readFileText(folder / "served" / "EipConfData.BIN"), "configuration bytes");
        EXPECT_EQ(korvo::test::readFileText(folder / "served" / "configuration.apa"), "archive bytes");
        EXPECT_EQ(messagesAt(2), QStringList{kDownloaded});
        EXPECT_EQ(links.sink.boxes, c.boxes);
        EXPECT_EQ(resets(), c.resets);
        // The session leaves the network before the server and the device it was using are taken
        // down.
        EXPECT_EQ(session->GoOffline(), 1);
        ftp.reset();
        adapter.reset();
    }
}

TEST_F(DownloadAndRebootTest, AFailedTransferIsNamedAndRebootsNothing)
{
    startModule(53);
    // Starts at the success value, so the check below passes only if the failed download writes
    // its error.
    int code = 0;
    // The altered password makes the login fail, which is reported as a connection error before
    // any file is sent.
    EXPECT_EQ(download("wrong" + password, code), 0);
    EXPECT_EQ(code, kFtpConnectionError);
    const QString text =
        QStringLiteral("Impossible to download the configuration. Connection error. Please check "
                       "with a Ping command if the module is connected.");
    EXPECT_EQ(links.sink.boxes, QStringList{text});
    // Unlike the offline refusal, this text goes to the log without a line break.
    EXPECT_EQ(messagesAt(0), QStringList{text});
    EXPECT_TRUE(messagesAt(2).isEmpty());
    EXPECT_EQ(resets(), "0");
    // Neither the log nor a box may reveal the password. The rejected one contains the real one,
    // so this search would find either.
    for (const QString& line : links.sink.messages + links.sink.boxes)
        EXPECT_FALSE(line.contains(QString::fromStdString(password)));
}

} // namespace
