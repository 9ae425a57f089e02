// The diagnostic page offscreen against the Python test device as the
// scanner module (loopback address of this test process, the driver online
// through the session): the trees of the four modes, the values and their
// "###", the packet counts, the I/O data cut at 1400 bytes (1408 bytes
// are the most a reply carries through the driver), the failure
// texts, the counter controls and the local slave without its id. Each tick
// is driven by calling the timer's handler.

#include "CPageDiag.h"

#include "CGridCtrl.h"

#include "COnlineSession.h"
#include "UserConfigScene.h"

#include "CMFCCtrlList.h"
#include "DevicePageFactories.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"
#include "UserConfigKeys.h"
#include "UserParamConnection.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include "EipTestDevice.h"
#include "QtTextPrinters.h"
#include "TestLoopback.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <stdexcept>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

// Keys that SetUp seeds into the DIAG_LIST group with empty texts, one row of the page's value
// list each. The tests look values up by these keys, so a key they read must stay here. STATUS is
// a heading: it stays empty when the value rows turn to "###".
const QStringList kDiagKeys = {
    "STATUS",
    "INPUT_STATUS",
    "OUTPUT_STATUS",
    "GENERAL_STATUS",
    "EXTENDED_STATUS",
    "COUNTER",
    "FRAME_ERROR_COUNTER",
    "TIME_OUT_COUNTER",
    "REFUSED_COUNTER",
    "PRODUCTION_COUNTER",
    "CONSUMPTION_COUNTER",
    "PROD_BYTE_COUNTER",
    "CONS_BYTE_COUNTER",
    "THEO_PACKETS",
    "REAL_PACKETS",
    "DIAGNOSTIC",
    "CIP_STATUS",
    "EXT_STATUS",
    "PROD_CONN_ID",
    "CONS_CONN_ID",
    "OT_API",
    "TO_API",
    "SOCKET_DIAG",
    "SEND_REMOTE_IP",
};

// Finds the session's row among the load rows by kind and name, so that SetUp and TearDown can
// construct and destroy the session object by hand. A missing row throws, which ends the test with
// a clear text instead of leaving a reference to nothing.
const ST_LOAD_ROW& pageSessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

// Low byte first whatever the host's own byte order: 0x0102 becomes 02 01.
QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// Low word first, each word low byte first: 0xABCD becomes CD AB 00 00.
QByteArray le32(quint32 value)
{
    return le16(quint16(value)) + le16(quint16(value >> 16));
}

// The module's Get_Attributes_All answer: its checking word, then the
// record with the counters, the state words and the interval fields.
QByteArray statReply(quint32 produced, quint32 consumed, quint16 output = 0x36, quint32 otApi = 10)
{
    // The offsets below count from the start of this record. The checking word is put in front
    // only at the end, so on the wire each field lies two bytes further on and the whole answer is
    // 184 bytes. Each replace swaps as many bytes as it writes, which keeps the record at 182.
    QByteArray record(182, '\0');
    record.replace(6, 4, le32(produced));
    record.replace(10, 4, le32(consumed));
    // The default 0x36 is what the page shows as decimal 54 under OUTPUT_STATUS.
    record.replace(24, 2, le16(output));
    // Comes back on the page as PROD_CONN_ID, in hexadecimal with its prefix.
    record.replace(30, 4, le32(0xABCD));
    record.replace(38, 4, le32(otApi));
    record.replace(42, 4, le32(20));
    // Comes back as the dotted text of SEND_REMOTE_IP with the highest byte first (C0, A8, 00,
    // 0A), although le32 stores the lowest byte first.
    record.replace(74, 4, le32(0xC0A8000A));
    return le16(1) + record;
}

// Two hexadecimal digits a byte with no separator, the form the test device's commands carry their
// data in.
std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

// Holds one page at a time over a scene, with the session built by hand. A test that needs answers
// first calls startModule, then script for each reply, then addDevice and open, and last drives
// the refreshes with tick. Tests without a module can open the page straight away.
class PageDiagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallOnlineSession();
        InstallOnlinePages();
        // The session is constructed here and not by a program start, so TearDown has to destroy
        // it through the same row.
        GetRowObject(pageSessionRow()).m_pfnConstruct();
        // Hands out a pointer into the fixture's own scene, which is why TearDown sets it back to
        // null before the scene goes.
        SetHardwareCustom(&scene.hardware);
        // Out of diagnostic mode a tick switches the page's refresh off and disables its box, so
        // the mode has to be on before a test ticks.
        SetDiagnosticMode(1);
        resources.Init();
        CAppParamGroup* constants = AddGroup(&resources, QStringLiteral("SYS_CONST"));
        CAppParamGroup* list = AddGroup(constants, QStringLiteral("DIAG_LIST"));
        // The page gets its rows from the resources, so the keys must be in place before a test
        // opens a page.
        for (const QString& key : kDiagKeys)
            AddText(list, key, QString());
    }
    void TearDown() override
    {
        // The page goes first: it was built on nodes of the scene and on the resources, and it may
        // use the session that is taken down below.
        page.reset();
        SetDiagnosticMode(0);
        // Undoes the developer mode that the counter test turns on, since it would otherwise carry
        // over into the next test of this process.
        SetDevMode(0);
        SetHardwareCustom(nullptr);
        // Going offline comes before the session object is destroyed in the next step.
        GoOffline();
        GetRowObject(pageSessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    // Starts the test device, goes online to it and enters its address in the scene. Each test
    // that starts a module passes a block of its own (71 to 77). The asserts return from this
    // helper only, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void startModule(quint32 block)
    {
        // The block becomes the third byte of the address: block 71 gives 0x7F004702 as the input
        // of OwnLoopback.
        const quint32 moduleIp = korvo::test::OwnLoopback(0x7F000002u | (block << 8));
        module = std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(moduleIp) +
                                                              " --time-limit 120");
        ASSERT_TRUE(module->Ready()) << module->ReadyLine();
        // The adapter takes the address just below the module's. It is passed in network byte
        // order, while SetModuleAddress below gets the host order value.
        SetSelectedAdapterIp(htonl(moduleIp - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << scene.links.sink.boxes.join(u'|').toStdString();
        ASSERT_TRUE(korvo::test::SetModuleAddress(scene.root(), moduleIp));
    }
    // Sends one control command and takes it as done only if the answer holds the literal text
    // with the blank after the colon. Like startModule it fails by assert, so callers wrap it too.
    void script(const std::string& command) const
    {
        const std::string answer = module->Control(command);
        ASSERT_NE(answer.find("\"ok\": true"), std::string::npos) << command << " -> " << answer;
    }
    // A device with displayed connections of those types, each behind a
    // configured connection of its id.
    CAppParamGroup* addDevice(const QString& key, const std::vector<std::pair<quint32, int>>& connections)
    {
        // Returned to the caller, which opens the page on it. With no connections both groups
        // below exist but stay empty, which is the case of the "No configured connection" leaf.
        CAppParamGroup* device = AddGroup(scene.root(), key);
        AddText(device, userkeys::kEdsFile, QStringLiteral("device.eds"));
        CAppParamGroup* displayed = AddGroup(device, userkeys::kDisplayedConnections);
        CAppParamGroup* configured = AddGroup(device, userkeys::kConfiguredConnections);
        for (size_t i = 0; i < connections.size(); ++i) {
            const QString name = QStringLiteral("Connection%1").arg(i + 1);
            CAppParamGroup* shown = AddGroup(displayed, QStringLiteral("DISPLAY_CONN%1").arg(i + 1));
            shown->SetName(QStringLiteral("Exclusive Owner %1").arg(i + 1));
            // Links the two groups: the displayed entry names its configured connection by key.
            // The same name must be used in SetAt below, or the entry would point to no
            // connection.
            AddText(shown, QStringLiteral("KEY_CONN"), name);
            // The second of the pair. The tests use 1 for a connection with I/O data and 63 for a
            // rack-optimised one.
            AddUnsigned(shown, QStringLiteral("CONNTYPE"), quint32(connections[i].second));
            auto* connection = new CUserParamConnection(name);
            // The first of the pair. It is the instance the scripted replies are set for, so id 5
            // is answered by the commands with instance=5.
            connection->SetConnectionID(connections[i].first);
            configured->SetAt(name, connection);
        }
        return device;
    }
    void open(CAppParam* node)
    {
        // The new page is built before the assignment deletes the old one, so a second open in the
        // same test has both alive for a moment. Pointers to the old page's widgets are dead
        // afterwards.
        page = std::make_unique<CPageDiag>(node, &resources);
        // Has to run before anything looks at the page, as the tests find the filled tree right
        // after open.
        page->InitOnce();
        page->show();
    }
    // Widgets are found by object name, which is the control's id as text.
    QTreeWidget* tree() const { return page->findChild<QTreeWidget*>(QStringLiteral("11128")); }
    QString treeText() const
    {
        QStringList lines;
        // Depth first, parent before children, two blanks a level. It is a std::function so that
        // the lambda can call itself by name. The lines are joined without a final line break,
        // which the expected texts rely on.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            lines << QString(depth * 2, u' ') + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            walk(tree()->topLevelItem(i), 0);
        return lines.join(u'\n');
    }
    QString value(const QString& key) const
    {
        // Starts empty and the result of GetValue is not checked, so a comparison with an empty
        // text cannot tell an empty value from one that was not written.
        QString text;
        page->GetDiagList()->GetValue(key, text);
        return text;
    }
    QString status() const
    {
        return page->findChild<QPlainTextEdit*>(QStringLiteral("11200"))->toPlainText();
    }
    // One refresh without waiting: the timer's handler is called directly with the page's own id,
    // so the number of refreshes is exactly the number of calls.
    void tick() { page->OnTimer(CPageDiag::kTimerId); }
    // Changes the current item as a user's click would, and the page then switches to the controls
    // of that node.
    void select(QTreeWidgetItem* item) { tree()->setCurrentItem(item); }
    bool shown(const char* id) const
    {
        // Asks whether the control would be seen once the page is, so the answer depends on what
        // the page hid and not on the window. The id must exist, since the widget is used without
        // a null check.
        return page->findChild<QWidget*>(QLatin1String(id))->isVisibleTo(page.get());
    }

    // Members are destroyed in reverse order, so the page would go before the module, the
    // resources and the scene even without the reset in TearDown.
    korvo::test::UserConfigScene scene;
    CAppResources resources;
    std::unique_ptr<korvo::test::EipTestDevice> module;
    std::unique_ptr<CPageDiag> page;
};

// Opens one page after another to reach all four modes: 0 for a device, 3 for a local slave, 2 and
// 1 for a chassis module with and without its device's EDS file.
TEST_F(PageDiagTest, TheTreesOfTheModes)
{
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}, {6, 63}});
    open(device);
    // A sheet gives the page the whole of its template.
    EXPECT_EQ(page->minimumSize(), QSize(624, 420));
    EXPECT_EQ(page->GetMode(), 0);
    EXPECT_EQ(treeText().toStdString(), "DEVICE_ETHERNETIP_EDS_1\n  Exclusive Owner 1\n    IO Data\n"
                                        "  Exclusive Owner 2")
        << "a rack-optimised connection has no IO Data";
    EXPECT_EQ(tree()->currentItem()->text(0), u"Exclusive Owner 1");
    EXPECT_TRUE(shown("11173"));
    // The items' pictures are frames 0, 1 and 6 of the page's strip, each
    // drawn and each its own.
    const QImage deviceImage = tree()->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    const QImage connectionImage = tree()->topLevelItem(0)->child(0)->icon(0).pixmap(16, 16).toImage();
    const QImage ioImage = tree()->topLevelItem(0)->child(0)->child(0)->icon(0).pixmap(16, 16).toImage();
    // Each icon must really be drawn at 16 by 16 before the comparisons below, because two null
    // images would say nothing about the frames.
    for (const QImage* image : {&deviceImage, &connectionImage, &ioImage}) {
        ASSERT_FALSE(image->isNull());
        EXPECT_EQ(image->size(), QSize(16, 16));
    }
    EXPECT_NE(deviceImage, connectionImage);
    EXPECT_NE(connectionImage, ioImage);

    // The tree still gets a child, the leaf text, but the page shows the control for a node
    // without information in place of the connection's values.
    CAppParamGroup* empty = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_2"), {});
    open(empty);
    EXPECT_EQ(treeText().toStdString(), "DEVICE_ETHERNETIP_EDS_2\n  No configured connection");
    EXPECT_TRUE(shown("11192")) << "No informations on this node.";
    EXPECT_FALSE(shown("11173"));

    CAppParamGroup* slave = AddGroup(scene.root(), QStringLiteral("SLAVE_1"), userkeys::kLocalSlaveAlias);
    open(slave);
    EXPECT_EQ(page->GetMode(), 3);
    EXPECT_EQ(treeText().toStdString(), "Local Slave\n  IO Data");

    // A chassis module with its device's EDS file shows the device.
    CAppParamGroup* chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"));
    CAppParamGroup* module2 = AddGroup(chassis, QStringLiteral("GRP_MODULE_2"));
    // The same file name that addDevice gives the device. This match alone makes the page show the
    // parent device's tree; GRP_MODULE_3 differs only in its key and file name and gets its own,
    // empty tree.
    AddText(module2, userkeys::kEdsFile, QStringLiteral("device.eds"));
    open(module2);
    EXPECT_EQ(page->GetMode(), 2);
    EXPECT_TRUE(treeText().startsWith(u"DEVICE_ETHERNETIP_EDS_1\n  Exclusive Owner 1"));
    CAppParamGroup* module3 = AddGroup(chassis, QStringLiteral("GRP_MODULE_3"));
    AddText(module3, userkeys::kEdsFile, QStringLiteral("module.eds"));
    open(module3);
    EXPECT_EQ(page->GetMode(), 1);
    EXPECT_EQ(treeText().toStdString(), "GRP_MODULE_3\n  No configured connection");
}

// Follows one page through its refreshes: first values, packet count, refresh switched off, a
// rack-optimised connection and a failed read. The steps build on each other, as the packet count
// depends on the samples of earlier ticks.
TEST_F(PageDiagTest, ValuesPacketCountsAndHiddenValues)
{
    ASSERT_NO_FATAL_FAILURE(startModule(71));
    ASSERT_NO_FATAL_FAILURE(
        script("attr class=0x301 instance=5 attribute=all hex=" + hexOf(statReply(100, 50))));
    ASSERT_NO_FATAL_FAILURE(
        script("attr class=0x301 instance=6 attribute=all hex=" + hexOf(statReply(1, 1))));
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}, {6, 63}});
    open(device);
    tick();
    // Opening the page counts as no refresh; only the tick does.
    EXPECT_EQ(page->GetRefreshCount(), 1u);
    EXPECT_EQ(value("PRODUCTION_COUNTER"), u"100");
    EXPECT_EQ(value("PROD_CONN_ID"), u"0xABCD");
    EXPECT_EQ(value("SEND_REMOTE_IP"), u"192.168.0.10");
    EXPECT_EQ(value("OUTPUT_STATUS"), u"54");
    EXPECT_EQ(value("REAL_PACKETS"), u"") << "no sample yet";
    EXPECT_TRUE(status().contains(u"Connection established")) << status().toStdString();
    ASSERT_NO_FATAL_FAILURE(
        script("attr class=0x301 instance=5 attribute=all hex=" + hexOf(statReply(110, 60))));
    tick();
    EXPECT_EQ(value("REAL_PACKETS"), u"") << "the second tick has only its own sample";
    // Third sample. Against the first one, 130 - 100 produced and 70 - 50 consumed make 30 + 20 =
    // 50 for REAL_PACKETS. Compared with the second sample it would be 20 + 10 = 30, so the
    // expected number tells which sample is used.
    ASSERT_NO_FATAL_FAILURE(
        script("attr class=0x301 instance=5 attribute=all hex=" + hexOf(statReply(130, 70))));
    tick();
    EXPECT_EQ(value("REAL_PACKETS"), u"50") << "the third tick compares with the first";
    // To look at: KORVO_PAGE_SHOTS names a folder for a picture of the page.
    if (const QString folder = qEnvironmentVariable("KORVO_PAGE_SHOTS"); !folder.isEmpty())
        page->grab().save(folder + QStringLiteral("/diagnostic-page.png"));

    // Refresh off: "###" at the next tick, headings untouched.
    page->findChild<QAbstractButton*>(QStringLiteral("11119"))->setChecked(false);
    tick();
    EXPECT_EQ(value("PRODUCTION_COUNTER"), u"###");
    // A heading has no value to hide, so it must not turn into "###".
    EXPECT_EQ(value("STATUS"), u"");
    page->findChild<QAbstractButton*>(QStringLiteral("11119"))->setChecked(true);

    // A rack-optimised connection hides every connection-level value.
    select(tree()->topLevelItem(0)->child(1));
    tick();
    // Now read from instance 6, whose reply was scripted with both counters at 1.
    EXPECT_EQ(value("PRODUCTION_COUNTER"), u"1");
    // The reply did carry these fields, the remote address among them; they are hidden because of
    // the connection's type, not because the read lacked them.
    EXPECT_EQ(value("CIP_STATUS"), u"###");
    EXPECT_EQ(value("SEND_REMOTE_IP"), u"###");

    // A failed read: "###" and the failure text at error level.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0x301 instance=6 status=0x05"));
    // Cleared so that the last message can only come from the tick below.
    scene.links.sink.messages.clear();
    tick();
    EXPECT_EQ(value("PRODUCTION_COUNTER"), u"###");
    ASSERT_FALSE(scene.links.sink.messages.isEmpty());
    EXPECT_TRUE(scene.links.sink.messages.last().contains(
        u"Impossible to get informations from the connection Exclusive Owner 2."))
        << scene.links.sink.messages.last().toStdString();
}

// Takes the two data reads through a cut reply, a normal one, a refused one and one that is too
// long. Service 0x62 fills one direction's fields and service 0x61, the output, the other's.
TEST_F(PageDiagTest, IoDataIsCutAt1400BytesWithTheWarning)
{
    ASSERT_NO_FATAL_FAILURE(startModule(72));
    // The word 0x21 shows up as 33 in its field. With it the 1408 bytes fill the reply: 4 bytes of
    // reply header + 2 + 1408 = 1414. The page then shows the first 1400, eight fewer than
    // arrived.
    ASSERT_NO_FATAL_FAILURE(script("service service=0x62 class=0x301 instance=5 hex=" +
                                   hexOf(le16(0x21) + QByteArray(1408, '\x5A'))));
    ASSERT_NO_FATAL_FAILURE(
        script("service service=0x61 class=0x301 instance=5 hex=" + hexOf(le16(7) + "ab")));
    // The record read is made to fail for the first tick, because a good one would replace the
    // status text and the cut warning could not be seen.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0x301 instance=5 status=0x05"));
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
    open(device);
    select(tree()->topLevelItem(0)->child(0)->child(0));
    EXPECT_TRUE(shown("11184"));
    EXPECT_FALSE(shown("11173"));
    tick();
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("11196"))->text(), u"1400");
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("11186"))->text(), u"33")
        << scene.links.sink.messages.join(u"|").toStdString();
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("11195"))->text(), u"2");
    EXPECT_TRUE(status().startsWith(ProtocolString(11608))) << status().toStdString();
    // The record read that ends the refresh replaces the whole text.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0x301 instance=5 status=none"));
    ASSERT_NO_FATAL_FAILURE(
        script("attr class=0x301 instance=5 attribute=all hex=" + hexOf(statReply(1, 1))));
    tick();
    EXPECT_FALSE(status().contains(ProtocolString(11608)));
    EXPECT_TRUE(status().contains(u"Connection established"));
    // A failed data read empties the direction.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x62 class=0x301 instance=5 status=0x05"));
    tick();
    // The length is emptied and not set to 0, so an unread direction differs from one without
    // data.
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("11196"))->text(), u"");
    EXPECT_TRUE(scene.links.sink.messages.last().contains(u"Impossible to read data from the connection"));
    // 1500 bytes are more than one explicit reply carries through the
    // driver (1414 bytes of Message Router reply): the read fails as any
    // other, and the direction is emptied; nothing past the reply is read.
    ASSERT_NO_FATAL_FAILURE(script("service service=0x61 class=0x301 instance=5 hex=" +
                                   hexOf(le16(7) + QByteArray(1500, '\x11'))));
    scene.links.sink.messages.clear();
    tick();
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("11195"))->text(), u"");
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("11191"))->text(), u"");
    const QStringList said = scene.links.sink.messages.filter(u"Impossible to read data from the connection");
    // Service 0x62 still fails from the step above and 0x61 now fails for its length, so a single
    // tick reports once for each direction.
    ASSERT_EQ(said.size(), 2) << scene.links.sink.messages.join(u"|").toStdString();
    EXPECT_TRUE(said.last().contains(u"Function Status")) << said.last().toStdString();
}

// Two cases in one test: a local slave without an identifier, which a tick reports in a box, and a
// device whose counter controls are refused by the module.
TEST_F(PageDiagTest, TheLocalSlaveWithoutItsIdAndTheCounterControls)
{
    ASSERT_NO_FATAL_FAILURE(startModule(73));
    CAppParamGroup* slave = AddGroup(scene.root(), QStringLiteral("SLAVE_1"), userkeys::kLocalSlaveAlias);
    open(slave);
    scene.links.sink.boxes.clear();
    tick();
    // Compares the whole list, so a second box in the same tick would fail the test too.
    EXPECT_EQ(scene.links.sink.boxes, QStringList{QStringLiteral("Error. Local slave identifier not found")});

    // Set before the page is opened, as the test expects the reset button on the new page.
    SetDevMode(1);
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
    open(device);
    EXPECT_TRUE(shown("11121"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x63 class=0x301 instance=5 status=0x08"));
    auto* reset = page->findChild<QAbstractButton*>(QStringLiteral("11121"));
    reset->click();
    EXPECT_TRUE(status().startsWith(u"Impossible to reset diagnostic counters.")) << status().toStdString();
    auto* refresh = page->findChild<QAbstractButton*>(QStringLiteral("11193"));
    // Service 0x10 is CIP's Set_Attribute_Single. The click has already checked the box when the
    // refusal arrives, so the page must uncheck it again to keep showing the module's real state.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x10 class=0x301 instance=5 status=0x08"));
    refresh->click();
    EXPECT_FALSE(refresh->isChecked()) << "a failed setting returns the box to its state";
    EXPECT_TRUE(status().contains(u"Impossible to change refresh state")) << status().toStdString();
}

// Needs no module: the timer is followed through activation and deactivation, and the last tick
// only has to find the diagnostic mode gone.
TEST_F(PageDiagTest, TheTimerRunsOnlyWhileThePageIsActiveAndStopsOutOfDiagnosticMode)
{
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
    open(device);
    page->OnSetActive();
    EXPECT_TRUE(page->IsTimerRunning());
    page->OnKillActive();
    EXPECT_FALSE(page->IsTimerRunning());
    // The mode changes under the open page. The next tick must notice it, uncheck the refresh box
    // and lock it, so the user cannot switch it on again.
    SetDiagnosticMode(0);
    tick();
    auto* refresh = page->findChild<QAbstractButton*>(QStringLiteral("11119"));
    EXPECT_FALSE(refresh->isChecked());
    EXPECT_FALSE(refresh->isEnabled());
}

// The module's configuration file with one connection of the id, as small
// as the reader takes it: the general and EIP headers, the connection
// record with empty path, data and name, and its implementation data.
QByteArray confDataFile(quint16 connectionId)
{
    // The first part is 2 + 6 + 4 + 12 + 4 + 4 = 32 bytes, and the 32 written in it is where the
    // second part begins.
    QByteArray bytes =
        le16(0x0300) + QByteArray(6, '\0') + le32(1) + QByteArray(12, '\0') + le32(32) + QByteArray(4, '\0');
    // Another 32 bytes. The 65 in it is the offset of the connection record: 32 + 32 + the one
    // filler byte that follows. Adding or removing bytes before the record means changing this
    // number.
    bytes += QByteArray(4, '\0') + le16(1) + le16(0) + QByteArray(10, '\0') + le32(65) + QByteArray(10, '\0');
    bytes += QByteArray(1, '\xEE');
    // 38 bytes with the lengths left at zero. The 0xEE filler is not zero, so a reader that takes
    // a field from the wrong place gets a wrong value instead of a harmless zero.
    bytes += QByteArray(30, '\0') + le16(0) + QByteArray(1, '\0') + QByteArray(5, '\xEE');
    // The id lies at offset 65 + 38 = 103. It must equal the id of the connection the page shows,
    // 5 in openIoData.
    bytes += le16(connectionId) + QByteArray(8, '\0') + le16(0x0102) + QByteArray(6, '\0');
    bytes += le16(0) + QByteArray(88, '\xEE');
    return bytes;
}

// The diagnostic scanner's output grid, typed into through its in-place
// editor as a user types.
class OutputGridTest : public PageDiagTest
{
protected:
    void SetUp() override
    {
        PageDiagTest::SetUp();
        // The base has already handed out the pointer to this hardware object, so changing its
        // name afterwards is enough for pages opened later.
        scene.hardware.Name = QStringLiteral("CipProbeScanner");
    }
    // Brings the page to its filled output grid: module online, configuration file written or
    // removed, replies scripted, I/O data node selected, one refresh done. The file and the
    // replies must be ready before the page is opened and ticked.
    void openIoData(quint32 block, const QByteArray& output, bool withIndex = true)
    {
        ASSERT_NO_FATAL_FAILURE(startModule(block));
        QFile file(GetConfigPath() + QStringLiteral("EipConfData.BIN"));
        if (withIndex) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(confDataFile(5));
            // Closed here so that the bytes are written out before the page is opened.
            file.close();
        } else {
            // A file left by an earlier test would give the page its index, so it is removed and
            // not merely left unwritten.
            file.remove();
        }
        setOutput(output);
        ASSERT_NO_FATAL_FAILURE(
            script("service service=0x62 class=0x301 instance=5 hex=" + hexOf(le16(1) + "ab")));
        ASSERT_NO_FATAL_FAILURE(
            script("attr class=0x301 instance=5 attribute=all hex=" + hexOf(statReply(1, 1))));
        CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
        scene.links.sink.boxes.clear();
        open(device);
        select(tree()->topLevelItem(0)->child(0)->child(0));
        tick();
    }
    void setOutput(const QByteArray& output)
    {
        // The data after the leading word is what the grid shows. Called again in a test, it
        // changes what the next tick reads, not what the grid holds now.
        ASSERT_NO_FATAL_FAILURE(
            script("service service=0x61 class=0x301 instance=5 hex=" + hexOf(le16(7) + output)));
    }
    CGridCtrl* grid() const { return page->findChild<CGridCtrl*>(QStringLiteral("11187")); }
    QAbstractButton* hexa() const { return page->findChild<QAbstractButton*>(QStringLiteral("11225")); }
    QString cell(int row, int column) const
    {
        QTableWidgetItem* item = grid()->item(row, column);
        // A cell past the data has no item at all; the marker keeps it apart from a cell with an
        // empty text.
        return item ? item->text() : QStringLiteral("<none>");
    }
    // Types into the cell's in-place editor and ends the edit with Enter.
    void type(int row, int column, const QString& keys)
    {
        grid()->setCurrentCell(row, column);
        // The cell must have an item, so only cells within the data can be typed into.
        grid()->editItem(grid()->item(row, column));
        auto* editor = grid()->findChild<CInPlaceEdit*>();
        ASSERT_NE(editor, nullptr);
        // The typed keys replace the old text. Without this they would be added to it and run into
        // the editor's limit of three characters.
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        // The edit ends once the queued commit is handled; the closed
        // editor goes.
        QCoreApplication::processEvents();
        // processEvents alone leaves deferred deletions waiting when it is called outside an event
        // loop, so they are sent by hand. Otherwise the next call could find the old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(grid()->findChild<CInPlaceEdit*>(), nullptr);
    }
    bool marked(int row, int column) const { return CGridCtrl::IsMarked(grid()->item(row, column)); }
};

TEST_F(OutputGridTest, TwelveBytesFillTwoRowsOfEightAndTheTypedCellIsKept)
{
    // Byte 11, 0x0B, lands in row 1, column 11 - 8 = 3, and columns 4 to 7 of that row stay
    // without items.
    ASSERT_NO_FATAL_FAILURE(openIoData(74, QByteArray::fromHex("000102030405060708090a0b")));
    EXPECT_TRUE(shown("11187"));
    EXPECT_TRUE(shown("11225"));
    EXPECT_FALSE(shown("11201")) << "the grid replaces the output dump";
    EXPECT_TRUE(shown("11215"));
    EXPECT_TRUE(shown("11216"));
    ASSERT_EQ(grid()->rowCount(), 2);
    ASSERT_EQ(grid()->columnCount(), 8);
    EXPECT_EQ(grid()->columnWidth(3), 30);
    EXPECT_EQ(cell(0, 0), u"00");
    EXPECT_EQ(cell(1, 3), u"0B");
    for (int column = 4; column < 8; ++column)
        EXPECT_EQ(grid()->item(1, column), nullptr) << "cells past the data are not written";
    EXPECT_EQ(grid()->item(0, 0)->background().color(), QColor(0xFF, 0xFF, 0xE0));
    EXPECT_EQ(grid()->item(0, 0)->textAlignment(), int(Qt::AlignCenter));

    // "ff" shows as typed in upper case, blue and bold.
    ASSERT_NO_FATAL_FAILURE(type(0, 2, QStringLiteral("ff")));
    EXPECT_EQ(cell(0, 2), u"FF");
    EXPECT_TRUE(marked(0, 2));
    EXPECT_EQ(grid()->item(0, 2)->foreground().color(), QColor(0, 0, 0xFF));
    EXPECT_EQ(grid()->item(0, 2)->font().weight(), QFont::Bold);
    if (const QString folder = qEnvironmentVariable("KORVO_PAGE_SHOTS"); !folder.isEmpty())
        page->grab().save(folder + QStringLiteral("/diagnostic-output-grid.png"));
    // The refreshes write the module's values around it.
    ASSERT_NO_FATAL_FAILURE(setOutput(QByteArray::fromHex("101112131415161718191a1b")));
    // Two refreshes, so that the typed cell is shown to survive more than the first one, while its
    // unmarked neighbour takes the new value 13.
    tick();
    tick();
    EXPECT_EQ(cell(0, 2), u"FF");
    EXPECT_EQ(cell(0, 3), u"13");
    // The editor holds three characters.
    ASSERT_NO_FATAL_FAILURE(type(0, 4, QStringLiteral("1234")));
    EXPECT_EQ(cell(0, 4), u"14") << "1234 is cut to 123, above 255: dropped";

    // Dismiss: the marks go, the next refresh writes the module's value.
    page->findChild<QAbstractButton*>(QStringLiteral("11216"))->click();
    EXPECT_FALSE(marked(0, 2));
    EXPECT_EQ(grid()->item(0, 2)->font().weight(), QFont::Normal);
    EXPECT_NE(grid()->item(0, 2)->foreground().color(), QColor(0, 0, 0xFF));
    // Dismissing clears only the mark. The typed text stays until a refresh is free to overwrite
    // the cell, which happens at the tick below.
    EXPECT_EQ(cell(0, 2), u"FF");
    tick();
    EXPECT_EQ(cell(0, 2), u"12");
    page->findChild<QAbstractButton*>(QStringLiteral("11216"))->click();
    EXPECT_EQ(cell(0, 2), u"12") << "dismissing nothing changes nothing";
}

TEST_F(OutputGridTest, TypedValuesAreCheckedInTheGridsBase)
{
    ASSERT_NO_FATAL_FAILURE(openIoData(75, QByteArray::fromHex("0102030405060708")));
    ASSERT_TRUE(hexa()->isChecked());
    // Hexadecimal 100 is 256, one above what a byte holds; in the decimal base the same text would
    // be accepted.
    ASSERT_NO_FATAL_FAILURE(type(0, 0, QStringLiteral("100")));
    EXPECT_EQ(cell(0, 0), u"01") << "above 255 in hexadecimal";
    EXPECT_FALSE(marked(0, 0));
    // Equal to the text already shown, so there is no change to keep and later refreshes may go on
    // writing the cell.
    ASSERT_NO_FATAL_FAILURE(type(0, 1, QStringLiteral("02")));
    EXPECT_FALSE(marked(0, 1)) << "the text the cell shows marks nothing";
    ASSERT_NO_FATAL_FAILURE(type(0, 2, QStringLiteral("0g")));
    EXPECT_EQ(cell(0, 2), u"03");

    QTest::mouseClick(hexa(), Qt::LeftButton);
    ASSERT_FALSE(hexa()->isChecked());
    // The decimal base pads to three digits, the hexadecimal one to two.
    EXPECT_EQ(cell(0, 0), u"001");
    EXPECT_EQ(cell(0, 7), u"008");
    ASSERT_NO_FATAL_FAILURE(type(0, 0, QStringLiteral("255")));
    EXPECT_EQ(cell(0, 0), u"255");
    EXPECT_TRUE(marked(0, 0));
    ASSERT_NO_FATAL_FAILURE(type(0, 1, QStringLiteral("256")));
    EXPECT_EQ(cell(0, 1), u"002");
    // Reads as ten, not as octal eight, and differs from the shown 004, so the cell is marked.
    ASSERT_NO_FATAL_FAILURE(type(0, 3, QStringLiteral("010")));
    EXPECT_EQ(cell(0, 3), u"010") << "kept as typed";
    EXPECT_TRUE(marked(0, 3));

    struct Case
    {
        const char* text;
        bool valid;
        quint8 value;
    };
    // Run while the grid is in decimal: in hexadecimal 010 would be 16. An empty text counts as 0,
    // while a sign or a prefix is refused.
    for (const Case& c :
         {Case{"010", true, 10}, Case{"000", true, 0}, Case{"", true, 0}, Case{"255", true, 255},
          Case{"256", false, 0}, Case{"-1", false, 0}, Case{"0x1", false, 0}}) {
        SCOPED_TRACE(c.text);
        // A start value that none of the cases expects, so a valid case passes only if
        // ValidateCell has written its result.
        quint8 value = 99;
        EXPECT_EQ(page->ValidateCell(QString::fromLatin1(c.text), value), c.valid ? 1 : 0);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }

    // The base switches both ways, marks kept.
    QTest::mouseClick(hexa(), Qt::LeftButton);
    // The typed decimal 010 is converted by value, 10 to 0A, and comes back as 010 after the next
    // switch. The marks and the colour stay, so a switch of base loses no typed value.
    EXPECT_EQ(cell(0, 3), u"0A");
    EXPECT_EQ(cell(0, 0), u"FF");
    EXPECT_TRUE(marked(0, 3));
    QTest::mouseClick(hexa(), Qt::LeftButton);
    EXPECT_EQ(cell(0, 3), u"010");
    EXPECT_EQ(grid()->item(0, 3)->foreground().color(), QColor(0, 0, 0xFF));
}

TEST_F(OutputGridTest, SetValuesChecksEveryCellThenClearsTheMarks)
{
    ASSERT_NO_FATAL_FAILURE(openIoData(76, QByteArray::fromHex("000102030405060708090a0b")));
    ASSERT_NO_FATAL_FAILURE(type(0, 0, QStringLiteral("7f")));
    // Written past the editor, which would have dropped the text, because the button has to check
    // the cells' own contents.
    grid()->item(1, 1)->setText(QStringLiteral("ZZ"));
    auto* setValues = page->findChild<QAbstractButton*>(QStringLiteral("11215"));
    setValues->click();
    EXPECT_EQ(scene.links.sink.boxes, QStringList{QStringLiteral("A data is not valid.")});
    // One bad cell stops the whole action, also for the valid cells before it.
    EXPECT_TRUE(marked(0, 0)) << "nothing cleared";
    // The value the module gave for this cell, byte 8 + 1 = 9.
    grid()->item(1, 1)->setText(QStringLiteral("09"));
    scene.links.sink.boxes.clear();
    setValues->click();
    EXPECT_TRUE(scene.links.sink.boxes.isEmpty());
    EXPECT_FALSE(marked(0, 0)) << "every cell valid: the marks are dismissed";
}

TEST_F(OutputGridTest, WithoutTheModulesIndexTheGridTakesNoTypedValue)
{
    ASSERT_NO_FATAL_FAILURE(openIoData(77, QByteArray::fromHex("0102"), false));
    EXPECT_TRUE(shown("11187"));
    EXPECT_FALSE(shown("11215"));
    EXPECT_FALSE(shown("11216"));
    EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Fewer than eight bytes give a single row with just as many columns, here two.
    EXPECT_EQ(grid()->columnCount(), 2);
    EXPECT_EQ(grid()->rowCount(), 1);
    // A failed read empties the grid.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x61 class=0x301 instance=5 status=0x05"));
    tick();
    EXPECT_EQ(grid()->rowCount(), 0);
}

// Enter ends a cell's edit only: the dialog's default button stays
// unpressed, so the page is not closed under the typing user.
TEST(GridCellEditor, EnterDoesNotPressTheDialogsDefaultButton)
{
    QDialog dialog;
    auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
    button->setDefault(true);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    auto* edit = new CInPlaceEdit(&dialog);
    dialog.show();
    // A dialog presses its default button on Enter only if that button is visible, so without this
    // check the test could pass for the wrong reason.
    ASSERT_TRUE(button->isVisible());
    QTest::keyClicks(edit, QStringLiteral("ab1f"));
    EXPECT_EQ(edit->text(), u"AB1") << "three characters, in upper case";
    // Return and the keypad's Enter are different keys, and a dialog reacts to both.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(pressed, 0);
}

// The "Diagnostic PLC Module" page, made through the table of page
// factories as a sheet would make it: its four controls by their ids, with
// nothing to do of its own.
TEST_F(PageDiagTest, TheDiagnosticPlcModulePageHoldsItsControls)
{
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
    // The factory is asked by the page's class name and the caller owns the page it returns.
    std::unique_ptr<CHelpPage> plc(CreateDevicePage(QStringLiteral("CPageDiagPLC"), device, &resources, 1));
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(plc->GetDialogId(), 20160u);
    EXPECT_EQ(plc->GetTitle(), u"Diagnostic PLC Module");
    plc->InitOnce();
    // The same template size as the diagnostic page's own.
    EXPECT_EQ(plc->minimumSize(), QSize(624, 420));
    EXPECT_NE(plc->findChild<QTreeWidget*>(QStringLiteral("13605")), nullptr);
    auto* refresh = plc->findChild<QAbstractButton*>(QStringLiteral("11119"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(), u"Refresh Every 500ms");
    EXPECT_NE(plc->findChild<QLineEdit*>(QStringLiteral("11208")), nullptr);
    EXPECT_NE(plc->findChild<QPlainTextEdit*>(QStringLiteral("13515")), nullptr);
    // Both calls answer 1, so the page neither refuses to be shown nor holds the user back.
    EXPECT_EQ(plc->OnSetActive(), 1);
    EXPECT_EQ(plc->OnKillActive(), 1);
}

} // namespace
