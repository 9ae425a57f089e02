// The diagnostic page offscreen against the Python test device as the
// scanner module (loopback address of this test process, the driver online
// through the session): the trees of the four modes, the values and their
// "###", the packet counts, the I/O data cut at 1400 bytes (1408 bytes
// are the most a reply carries through the driver), the failure
// texts, the counter controls and the local slave without its id. Each tick
// is driven by calling the timer's handler.

#include "CPageDiag.h"

#include "COnlineSession.h"
#include "UserConfigScene.h"

#include "CMFCCtrlList.h"
#include "DevicePageFactories.h"

#include "BaseConfigModel.h"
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
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <stdexcept>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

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

const ST_LOAD_ROW& pageSessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

QByteArray le32(quint32 value)
{
    return le16(quint16(value)) + le16(quint16(value >> 16));
}

// The module's Get_Attributes_All answer: its checking word, then the
// record with the counters, the state words and the interval fields.
QByteArray statReply(quint32 produced, quint32 consumed, quint16 output = 0x36, quint32 otApi = 10)
{
    QByteArray record(182, '\0');
    record.replace(6, 4, le32(produced));
    record.replace(10, 4, le32(consumed));
    record.replace(24, 2, le16(output));
    record.replace(30, 4, le32(0xABCD));
    record.replace(38, 4, le32(otApi));
    record.replace(42, 4, le32(20));
    record.replace(74, 4, le32(0xC0A8000A));
    return le16(1) + record;
}

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

class PageDiagTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallOnlineSession();
        InstallOnlinePages();
        GetRowObject(pageSessionRow()).m_pfnConstruct();
        SetHardwareCustom(&scene.hardware);
        SetDiagnosticMode(1);
        resources.Init();
        CAppParamGroup* constants = AddGroup(&resources, QStringLiteral("SYS_CONST"));
        CAppParamGroup* list = AddGroup(constants, QStringLiteral("DIAG_LIST"));
        for (const QString& key : kDiagKeys)
            AddText(list, key, QString());
    }
    void TearDown() override
    {
        page.reset();
        SetDiagnosticMode(0);
        SetDevMode(0);
        SetHardwareCustom(nullptr);
        GoOffline();
        GetRowObject(pageSessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    void startModule(quint32 block)
    {
        const quint32 moduleIp = korvo::test::OwnLoopback(0x7F000002u | (block << 8));
        module = std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(moduleIp) +
                                                              " --time-limit 120");
        ASSERT_TRUE(module->Ready()) << module->ReadyLine();
        SetSelectedAdapterIp(htonl(moduleIp - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << scene.links.sink.boxes.join(u'|').toStdString();
        ASSERT_TRUE(korvo::test::SetModuleAddress(scene.root(), moduleIp));
    }
    void script(const std::string& command) const
    {
        const std::string answer = module->Control(command);
        ASSERT_NE(answer.find("\"ok\": true"), std::string::npos) << command << " -> " << answer;
    }
    // A device with displayed connections of those types, each behind a
    // configured connection of its id.
    CAppParamGroup* addDevice(const QString& key, const std::vector<std::pair<quint32, int>>& connections)
    {
        CAppParamGroup* device = AddGroup(scene.root(), key);
        AddText(device, userkeys::kEdsFile, QStringLiteral("device.eds"));
        CAppParamGroup* displayed = AddGroup(device, userkeys::kDisplayedConnections);
        CAppParamGroup* configured = AddGroup(device, userkeys::kConfiguredConnections);
        for (size_t i = 0; i < connections.size(); ++i) {
            const QString name = QStringLiteral("Connection%1").arg(i + 1);
            CAppParamGroup* shown = AddGroup(displayed, QStringLiteral("DISPLAY_CONN%1").arg(i + 1));
            shown->SetName(QStringLiteral("Exclusive Owner %1").arg(i + 1));
            AddText(shown, QStringLiteral("KEY_CONN"), name);
            AddUnsigned(shown, QStringLiteral("CONNTYPE"), quint32(connections[i].second));
            auto* connection = new CUserParamConnection(name);
            connection->SetConnectionID(connections[i].first);
            configured->SetAt(name, connection);
        }
        return device;
    }
    void open(CAppParam* node)
    {
        page = std::make_unique<CPageDiag>(node, &resources);
        page->InitOnce();
        page->show();
    }
    QTreeWidget* tree() const { return page->findChild<QTreeWidget*>(QStringLiteral("11128")); }
    QString treeText() const
    {
        QStringList lines;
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
        QString text;
        page->GetDiagList()->GetValue(key, text);
        return text;
    }
    QString status() const
    {
        return page->findChild<QPlainTextEdit*>(QStringLiteral("11200"))->toPlainText();
    }
    void tick() { page->OnTimer(CPageDiag::kTimerId); }
    void select(QTreeWidgetItem* item) { tree()->setCurrentItem(item); }
    bool shown(const char* id) const
    {
        return page->findChild<QWidget*>(QLatin1String(id))->isVisibleTo(page.get());
    }

    korvo::test::UserConfigScene scene;
    CAppResources resources;
    std::unique_ptr<korvo::test::EipTestDevice> module;
    std::unique_ptr<CPageDiag> page;
};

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
    for (const QImage* image : {&deviceImage, &connectionImage, &ioImage}) {
        ASSERT_FALSE(image->isNull());
        EXPECT_EQ(image->size(), QSize(16, 16));
    }
    EXPECT_NE(deviceImage, connectionImage);
    EXPECT_NE(connectionImage, ioImage);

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
    EXPECT_EQ(value("STATUS"), u"");
    page->findChild<QAbstractButton*>(QStringLiteral("11119"))->setChecked(true);

    // A rack-optimised connection hides every connection-level value.
    select(tree()->topLevelItem(0)->child(1));
    tick();
    EXPECT_EQ(value("PRODUCTION_COUNTER"), u"1");
    EXPECT_EQ(value("CIP_STATUS"), u"###");
    EXPECT_EQ(value("SEND_REMOTE_IP"), u"###");

    // A failed read: "###" and the failure text at error level.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0x301 instance=6 status=0x05"));
    scene.links.sink.messages.clear();
    tick();
    EXPECT_EQ(value("PRODUCTION_COUNTER"), u"###");
    ASSERT_FALSE(scene.links.sink.messages.isEmpty());
    EXPECT_TRUE(scene.links.sink.messages.last().contains(
        u"Impossible to get informations from the connection Exclusive Owner 2."))
        << scene.links.sink.messages.last().toStdString();
}

TEST_F(PageDiagTest, IoDataIsCutAt1400BytesWithTheWarning)
{
    ASSERT_NO_FATAL_FAILURE(startModule(72));
    ASSERT_NO_FATAL_FAILURE(script("service service=0x62 class=0x301 instance=5 hex=" +
                                   hexOf(le16(0x21) + QByteArray(1408, '\x5A'))));
    ASSERT_NO_FATAL_FAILURE(
        script("service service=0x61 class=0x301 instance=5 hex=" + hexOf(le16(7) + "ab")));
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
    ASSERT_EQ(said.size(), 2) << scene.links.sink.messages.join(u"|").toStdString();
    EXPECT_TRUE(said.last().contains(u"Function Status")) << said.last().toStdString();
}

TEST_F(PageDiagTest, TheLocalSlaveWithoutItsIdAndTheCounterControls)
{
    ASSERT_NO_FATAL_FAILURE(startModule(73));
    CAppParamGroup* slave = AddGroup(scene.root(), QStringLiteral("SLAVE_1"), userkeys::kLocalSlaveAlias);
    open(slave);
    scene.links.sink.boxes.clear();
    tick();
    EXPECT_EQ(scene.links.sink.boxes, QStringList{QStringLiteral("Error. Local slave identifier not found")});

    SetDevMode(1);
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
    open(device);
    EXPECT_TRUE(shown("11121"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x63 class=0x301 instance=5 status=0x08"));
    auto* reset = page->findChild<QAbstractButton*>(QStringLiteral("11121"));
    reset->click();
    EXPECT_TRUE(status().startsWith(u"Impossible to reset diagnostic counters.")) << status().toStdString();
    auto* refresh = page->findChild<QAbstractButton*>(QStringLiteral("11193"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x10 class=0x301 instance=5 status=0x08"));
    refresh->click();
    EXPECT_FALSE(refresh->isChecked()) << "a failed setting returns the box to its state";
    EXPECT_TRUE(status().contains(u"Impossible to change refresh state")) << status().toStdString();
}

TEST_F(PageDiagTest, TheTimerRunsOnlyWhileThePageIsActiveAndStopsOutOfDiagnosticMode)
{
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
    open(device);
    page->OnSetActive();
    EXPECT_TRUE(page->IsTimerRunning());
    page->OnKillActive();
    EXPECT_FALSE(page->IsTimerRunning());
    SetDiagnosticMode(0);
    tick();
    auto* refresh = page->findChild<QAbstractButton*>(QStringLiteral("11119"));
    EXPECT_FALSE(refresh->isChecked());
    EXPECT_FALSE(refresh->isEnabled());
}

// The "Diagnostic PLC Module" page, made through the table of page
// factories as a sheet would make it: its four controls by their ids, with
// nothing to do of its own.
TEST_F(PageDiagTest, TheDiagnosticPlcModulePageHoldsItsControls)
{
    CAppParamGroup* device = addDevice(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"), {{5, 1}});
    std::unique_ptr<CHelpPage> plc(CreateDevicePage(QStringLiteral("CPageDiagPLC"), device, &resources, 1));
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(plc->GetDialogId(), 20160u);
    EXPECT_EQ(plc->GetTitle(), u"Diagnostic PLC Module");
    plc->InitOnce();
    EXPECT_EQ(plc->minimumSize(), QSize(624, 420));
    EXPECT_NE(plc->findChild<QTreeWidget*>(QStringLiteral("13605")), nullptr);
    auto* refresh = plc->findChild<QAbstractButton*>(QStringLiteral("11119"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(), u"Refresh Every 500ms");
    EXPECT_NE(plc->findChild<QLineEdit*>(QStringLiteral("11208")), nullptr);
    EXPECT_NE(plc->findChild<QPlainTextEdit*>(QStringLiteral("13515")), nullptr);
    EXPECT_EQ(plc->OnSetActive(), 1);
    EXPECT_EQ(plc->OnKillActive(), 1);
}

} // namespace
