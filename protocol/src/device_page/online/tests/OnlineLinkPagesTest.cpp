// The link pages the framework opens by their aliases on the shipped
// descriptions, offscreen in their real sheet window: the module's TCP/IP
// page (the hidden selector, the listed rows of each address mode, the
// address check that keeps the page, diagnostic mode), the QoS page behind
// its "Enable" box, and the port configuration of a detected device.

#include "CUserLnkPortConfiguration.h"
#include "CUserLnkQOS.h"
#include "CUserLnkTCPIPProperties.h"

#include "CPageDiag.h"
#include "COnlineSession.h"
#include "LoggedRequests.h"
#include "CommandScene.h"
#include "OnlinePageTemplates.h"

#include "BaseConfigModel.h"
#include "BaseGlobalEntry.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"
#include "CBaseLnkConfig.h"

#include "CAppCtrlCheck.h"
#include "CAppCtrlCombo.h"
#include "CAppCtrlList.h"
#include "CAppPage.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "KelSheetHost.h"

#include "EipTestDevice.h"
#include "QtTextPrinters.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The link pages' rows join the registrations before the scene binds them.
struct OnlineLinksInstalled
{
    OnlineLinksInstalled() { AddRowRegistrationSource(&GetOnlineLinkRegistration); }
};

// Each test opens a sheet with open() and checks the pages inside the script it passes. A fatal
// assertion in such a script leaves the lambda and not the test, so results that must be proven
// are also kept in locals and checked after open() returns.
class OnlineLinkPagesTest : public ::testing::Test
{
protected:
    // Diagnostic mode is set through a free function and not through the fixture, so it would
    // carry over into the next test. TearDown also runs when a fatal assertion ends a test early.
    void TearDown() override { SetDiagnosticMode(0); }
    CAppParamGroup* tcpip() const
    {
        // Stays null when the root group gives no TCPIP entry, which is why the tests assert on
        // the result before they use it.
        CAppParam* found = nullptr;
        scene.config()->GetRootGroup()->GetAt<CAppParam>(QStringLiteral("TCPIP"), found);
        return found ? found->GetGroup() : nullptr;
    }
    quint32 value(CAppParamGroup* group, const char* key) const
    {
        // Starts at a number that no test expects, so a key that GetValue leaves untouched cannot
        // pass for a stored 0, 1 or 2.
        quint32 number = 0xEEEE;
        group->GetValue(QString::fromLatin1(key), number);
        return number;
    }
    // Opens the node's properties; the script sees each page of its sheet.
    void open(CAppParamGroup* node, CBaseLnkConfig* link,
              const std::function<void(CAppSheetDialog&, CAppSheet&)>& script)
    {
        // The scripts capture locals of the test by reference. The host therefore holds one just
        // for this call, and a sheet opened later cannot run a script whose locals are gone.
        host.script = script;
        link->GetResources()->OnProperties(node, nullptr, nullptr, nullptr);
        host.script = nullptr;
    }
    // A detected device shown in the network list.
    CAppParamGroup* addDetectedDevice()
    {
        // A chassis or slot node carries its parent's key as its ref, while the device carries a
        // lone backslash. The result is null when the network list does not show the node, so
        // callers assert on it.
        CAppParamGroup* detected = scene.addDetected(QStringLiteral("NET_EQUIP_1"));
        detected->SetRef(QStringLiteral("\\"));
        return scene.network()->ShowParam(detected) ? detected : nullptr;
    }
    // The port configuration link of the sheet's first page.
    static CUserLnkPortConfiguration* portLink(CAppSheet& sheet)
    {
        // Null has two causes here: the sheet has no first page, or that page belongs to a link of
        // another class.
        CAppPage* page = sheet.GetAppPage(0);
        return page ? dynamic_cast<CUserLnkPortConfiguration*>(page->GetLink()) : nullptr;
    }
    // A chassis or slot node of the network list below its parent, as a
    // detection adds them beside the device.
    CAppParamGroup* addNetworkChild(const QString& key, CAppParamGroup* parent)
    {
        // Every node goes into the same root group under its own key, and the ref to the parent's
        // key is what places it below another node. Add and show the parent first, as the callers
        // do with the rack and its slots.
        auto* child = new CAppParamGroup(key);
        child->SetKey(key);
        child->SetRef(parent->GetKey());
        scene.network()->GetRootGroup()->SetAt(key, child);
        EXPECT_NE(scene.network()->ShowParam(child), nullptr) << key.toStdString();
        return child;
    }
    // Controls carry their decimal control id as Qt object name, so 13605 is looked up as "13605"
    // at any depth below the page. The result is null when no child has both that name and the
    // type T.
    template <typename T> static T* child(CAppPage* page, unsigned id)
    {
        return page->findChild<T*>(QString::number(id));
    }
    // The bytes are the address with its first octet first: c0a80101 is 192.168.1.1. The assertion
    // ends this helper and not its caller, so a missing row shows up as a failure while the test
    // goes on.
    void setAddress(CAppParamGroup* group, const char* key, const QByteArray& bytes)
    {
        CAppParamAddress* address = nullptr;
        ASSERT_TRUE(group->GetAt<CAppParamAddress>(QString::fromLatin1(key), address) && address);
        address->SetData(bytes);
    }

    // Must stay above the scene. Members are built in the order of declaration, and the
    // registration source has to be added before the scene's constructor runs.
    OnlineLinksInstalled installed;
    korvo::test::CommandScene scene;
    kel::test::ScriptedSheetHost host;
};

TEST_F(OnlineLinkPagesTest, TheModulesTcpIpSheetHasItsTwoLinkPages)
{
    CAppParamGroup* group = tcpip();
    ASSERT_NE(group, nullptr);
    QStringList links;
    open(group, scene.config(), [&](CAppSheetDialog&, CAppSheet& sheet) {
        // The loop ends at the first index without a page, so the list holds the link classes in
        // page order. It stays empty if no sheet opens, and the comparison below then fails.
        for (int index = 0; CAppPage* page = sheet.GetAppPage(index); ++index)
            links << QString::fromLatin1(page->GetLink()->GetRuntimeClass()->m_lpszClassName);
    });
    EXPECT_EQ(links, QStringList({"CUserLnkTCPIPProperties", "CUserLnkQOS"}));
}

TEST_F(OnlineLinkPagesTest, LeavingTheFirstTcpIpPageKeepsTheAddressModeAndChecksTheAddress)
{
    CAppParamGroup* group = tcpip();
    ASSERT_NE(group, nullptr);
    group->SetValue(QStringLiteral("ADDR_MODE"), 2u);
    // Starts at a value that OnKillActive is not expected to give, so the checks after the sheet
    // also fail if the script did not get this far.
    int leftWithGoodAddress = -1;
    int leftWithLoopback = -1;
    bool selectorHidden = false;
    open(group, scene.config(), [&](CAppSheetDialog&, CAppSheet& sheet) {
        CAppPage* page = sheet.GetAppPage(0);
        ASSERT_NE(page, nullptr);
        // isVisibleTo asks whether the control would show once its page is shown. Plain isVisible
        // would also be false merely because the page itself is not on screen, and so would prove
        // nothing.
        selectorHidden = !child<CAppCtrlCombo>(page, 11111)->isVisibleTo(page) &&
                         !child<QWidget>(page, 11112)->isVisibleTo(page);
        // OnKillActive answers 1 when the page may be left and 0 when it stays.
        leftWithGoodAddress = page->OnKillActive();
        EXPECT_EQ(value(group, "ADDR_MODE"), 2u) << "no mode was chosen: the mode stays";
        setAddress(group, "GEN_IPADDR", QByteArray::fromHex("7f000001"));
        leftWithLoopback = page->OnKillActive();
        setAddress(group, "GEN_IPADDR", QByteArray::fromHex("c0a80101"));
    });
    EXPECT_TRUE(selectorHidden);
    EXPECT_EQ(leftWithGoodAddress, 1);
    EXPECT_EQ(leftWithLoopback, 0) << "a loopback address keeps the page";
    // Fatal, because calling last() on an empty list is not allowed.
    ASSERT_FALSE(scene.links().sink.boxes.isEmpty());
    EXPECT_TRUE(scene.links().sink.boxes.last().contains(u"127"))
        << scene.links().sink.boxes.last().toStdString();
}

TEST_F(OnlineLinkPagesTest, AnAddressModeListsItsRows)
{
    CAppParamGroup* group = tcpip();
    ASSERT_NE(group, nullptr);
    // The test adds this row itself and does so before the sheet opens, because the checks below
    // need a name row whose flag the modes can switch.
    auto* name = new CAppParamValue(QStringLiteral("GEN_NAME"));
    group->SetAt(QStringLiteral("GEN_NAME"), name);
    struct Case
    {
        int mode;
        bool addressesListed;
        bool nameListed;
    };
    open(group, scene.config(), [&](CAppSheetDialog&, CAppSheet& sheet) {
        auto* link = dynamic_cast<CUserLnkTCPIPProperties*>(sheet.GetAppPage(0)->GetLink());
        ASSERT_NE(link, nullptr);
        // Flag 1 on a row means that it is not listed. Mode 0 lists the mask and leaves the name
        // out, mode 1 leaves out both, and mode 2 lists the name without the mask.
        for (const Case& c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true}}) {
            SCOPED_TRACE(c.mode);
            link->ApplyAddressMode(c.mode);
            // Applying a mode also moves the hidden selector, so the two must agree after every
            // step.
            EXPECT_EQ(link->GetSelector()->GetCurrentItem(), c.mode);
            CAppParam* mask = nullptr;
            group->GetAt<CAppParam>(QStringLiteral("GEN_IPMASK"), mask);
            CAppParam* address = nullptr;
            group->GetAt<CAppParam>(QStringLiteral("GEN_IPADDR"), address);
            EXPECT_EQ(!mask->IsFlagsEnable(1), c.addressesListed);
            EXPECT_FALSE(address->IsFlagsEnable(1)) << "the address itself is always listed";
            EXPECT_EQ(!name->IsFlagsEnable(1), c.nameListed);
        }
        // A chosen mode is what the exit stores.
        group->SetValue(QStringLiteral("ADDR_MODE"), 0u);
        EXPECT_EQ(sheet.GetAppPage(0)->OnKillActive(), 1);
        // The loop ended on mode 2 and the group was set to 0 just before leaving, so a 2 here can
        // only have been written by OnKillActive.
        EXPECT_EQ(value(group, "ADDR_MODE"), 2u);
    });
}

TEST_F(OnlineLinkPagesTest, ALaterTcpIpPageLeavesTheAddressModeAlone)
{
    CAppParamGroup* group = tcpip();
    ASSERT_NE(group, nullptr);
    CAppResources* resources = scene.config()->GetResources();
    // This profile turns the page order round: the QoS link comes first and the TCP/IP link
    // second. The group finds it through its alias, which is swapped for the time of the sheet and
    // restored at the end.
    CAppParamGroup* profile = resources->CreateProfile(QStringLiteral("TEST_TCPIP_LATER"));
    profile->SetAt(QStringLiteral("SYS_LINK_0"), new CAppParamGroup(QStringLiteral("QOS")));
    profile->SetAt(QStringLiteral("SYS_LINK_1"), new CAppParamGroup(QStringLiteral("Big_Group")));
    const QString alias = group->GetAlias();
    group->SetAlias(QStringLiteral("TEST_TCPIP_LATER"));
    group->SetValue(QStringLiteral("ADDR_MODE"), 1u);
    open(group, scene.config(), [&](CAppSheetDialog& window, CAppSheet& sheet) {
        CAppPage* page = sheet.GetAppPage(1);
        ASSERT_NE(page, nullptr);
        window.ActivatePage(1);
        auto* link = dynamic_cast<CUserLnkTCPIPProperties*>(page->GetLink());
        ASSERT_NE(link, nullptr);
        ASSERT_NE(link->GetSelector(), nullptr);
        // Selects mode 0 while the group holds 1. On the sheet's first page, leaving would store
        // the selection; here the page lets go and the 1 must survive.
        link->GetSelector()->SetCurrentItem(0);
        EXPECT_EQ(page->OnKillActive(), 1);
        EXPECT_EQ(value(group, "ADDR_MODE"), 1u);
    });
    group->SetAlias(alias);
}

TEST_F(OnlineLinkPagesTest, InDiagnosticModeTheTcpIpListTakesNoChange)
{
    CAppParamGroup* group = tcpip();
    ASSERT_NE(group, nullptr);
    // Set before the sheet opens, so the page is built and activated with the mode already on.
    SetDiagnosticMode(1);
    open(group, scene.config(), [&](CAppSheetDialog&, CAppSheet& sheet) {
        CAppPage* page = sheet.GetAppPage(0);
        // The activation is called by hand, and the enabled states checked below are those it
        // leaves.
        page->OnSetActive();
        EXPECT_FALSE(child<CAppCtrlList>(page, 13605)->isEnabled());
        EXPECT_FALSE(child<CAppCtrlCombo>(page, 11111)->isEnabled());
        // The answer 0 refuses the edit, so a greyed list is backed by the link itself.
        EXPECT_EQ(page->GetLink()->OnUserChange(13605), 0);
    });
}

TEST_F(OnlineLinkPagesTest, TheQosListFollowsItsEnableBox)
{
    CAppParamGroup* group = tcpip();
    ASSERT_NE(group, nullptr);
    group->SetValue(QStringLiteral("ENABLE_QOS"), 0u);
    open(group, scene.config(), [&](CAppSheetDialog& window, CAppSheet& sheet) {
        CAppPage* page = sheet.GetAppPage(1);
        ASSERT_NE(page, nullptr);
        // QoS is the second page of this sheet, so it is brought to the front before its controls
        // are read or clicked.
        window.ActivatePage(1);
        auto* box = child<CAppCtrlCheck>(page, 11198);
        auto* list = child<CAppCtrlList>(page, 13605);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(list->isEnabled()) << "greyed while quality of service is off";
        EXPECT_EQ(page->GetLink()->OnUserChange(13605), 0) << "edits are refused";
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->isChecked());
        // The click reaches the group at once, without leaving the page. The second click below
        // checks the way back, from 1 to 0.
        EXPECT_EQ(value(group, "ENABLE_QOS"), 1u);
        EXPECT_TRUE(list->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(value(group, "ENABLE_QOS"), 0u);
        EXPECT_FALSE(list->isEnabled());
    });

    SetDiagnosticMode(1);
    // With the box's value at 1 the list would normally be enabled, so the grey state seen below
    // can come from diagnostic mode alone.
    group->SetValue(QStringLiteral("ENABLE_QOS"), 1u);
    open(group, scene.config(), [&](CAppSheetDialog& window, CAppSheet& sheet) {
        window.ActivatePage(1);
        CAppPage* page = sheet.GetAppPage(1);
        EXPECT_FALSE(child<CAppCtrlList>(page, 13605)->isEnabled());
        EXPECT_FALSE(child<CAppCtrlCheck>(page, 11198)->isEnabled());
    });
}

TEST_F(OnlineLinkPagesTest, ThePortConfigurationOfADetectedDevice)
{
    CAppParamGroup* detected = addDetectedDevice();
    ASSERT_NE(detected, nullptr);
    addNetworkChild(QStringLiteral("NET_CHASSIS_1"), detected); // a rack without slots
    // The selection is made before the properties open, since the page takes its device from the
    // selected node.
    scene.select(scene.network(), detected);
    open(detected, scene.network(), [&](CAppSheetDialog&, CAppSheet& sheet) {
        CUserLnkPortConfiguration* link = portLink(sheet);
        ASSERT_NE(link, nullptr);
        CAppPage* page = sheet.GetAppPage(0);
        CAppParamGroup* rows = link->GetPortGroup();
        ASSERT_NE(rows, nullptr);
        // The link edits its own group of port rows, not the detected node it was opened on.
        EXPECT_EQ(link->GetUserParam(), rows);
        // GetNextPtr moves the position on, which is why the loop header has no step of its own.
        for (CAppKeyPosition at = rows->GetStartPosition(); at;) {
            CAppParam* row = rows->GetNextPtr(at);
            const bool heading = row->GetKey().endsWith(u"_GRP");
            // A value row needs all three bits of 0x4042, that is 0x4000, 0x40 and 0x2. Flags of
            // 0x4002 would fail, as 0x4002 & 0x4042 is 0x4002. The next check is stricter for
            // headings: they must lack the 0x4000 bit itself.
            EXPECT_EQ((row->GetFlags() & 0x4042) == 0x4042, !heading) << row->GetKey().toStdString();
            EXPECT_EQ(row->IsFlagsEnable(0x4000) != 0, !heading) << row->GetKey().toStdString();
        }
        CAppParam* hostRow = nullptr;
        rows->GetAt<CAppParam>(QStringLiteral("NET_HOST"), hostRow);
        EXPECT_FALSE(hostRow->IsFlagsEnable(1));
        EXPECT_TRUE(child<QRadioButton>(page, 11195)->isChecked());

        // Writes before the first read only tell the user.
        scene.clearHost();
        QTest::mouseClick(child<QPushButton>(page, 11128), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(page, 11129), Qt::LeftButton);
        // The whole list is compared, so each of the two write buttons must give exactly one box.
        EXPECT_EQ(scene.links().sink.boxes,
                  QStringList({"You have to get values from device before doing a write.",
                               "You have to get values from device before doing a write."}));

        // The radio buttons choose the parts 0, 1, 3 and 2.
        const std::pair<unsigned, int> radios[] = {{11196, 1}, {11197, 3}, {11198, 2}, {11195, 0}};
        // Button 11195 is already checked, so it is clicked last, when choosing it is a real
        // change again. Ids and parts do not run in step: 11197 is part 3 and 11198 is part 2.
        for (const auto& [id, part] : radios) {
            QTest::mouseClick(child<QRadioButton>(page, id), Qt::LeftButton);
            EXPECT_EQ(link->GetSelectedPart(), part) << id;
        }

        // A rack without slots shows no chassis size below 0; one that is
        // no number is refused.
        scene.clearHost();
        auto* size = child<QLineEdit>(page, 11157);
        ASSERT_NE(size, nullptr);
        // The field shows the slot count less one. With no slots that would be -1, and it is held
        // at 0.
        EXPECT_EQ(size->text(), u"0");
        size->clear();
        QTest::keyClicks(size, QStringLiteral("x"));
        QTest::mouseClick(child<QPushButton>(page, 11146), Qt::LeftButton);
        EXPECT_EQ(scene.links().sink.boxes, QStringList({"The chassis size must be a numeric value"}));

        // The heading rows' colour and the marks of rows not read.
        auto* list = child<CAppCtrlList>(page, 13605);
        for (int row = 0; row < list->GetItemCount(); ++row) {
            // The list keeps the row's parameter pointer as item data. It may be null, hence the
            // test before each use.
            auto* param = reinterpret_cast<CAppParam*>(list->GetItemData(row));
            if (param && param->GetKey() == u"IP_GRP") {
                EXPECT_EQ(list->GetItemText(row, 1), QString());
            }
            if (param && param->GetKey() == u"GEN_NEWIPADDR") {
                // The sheet has read nothing from a device, so a value row shows the mark instead
                // of its content, while the heading above shows an empty text.
                EXPECT_EQ(list->GetItemText(row, 1), u"###");
            }
        }
    });
}

// A detected device answering on a loopback address of this test process,
// the driver online to it, its rack of four slots shown below it.
class OnlinePortLinkPageTest : public OnlineLinkPagesTest
{
protected:
    // The order matters: the device must answer before the driver goes online, and the node needs
    // its address and rack before it is selected. A fatal failure here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        // Block 74 is 0x4A, so the address starts out as 0x7F004A02, or 127.0.74.2. The driver's
        // adapter takes the address just below it.
        deviceIp = korvo::test::OwnLoopback(0x7F000002u | (74u << 8));
        device = std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(deviceIp) +
                                                              " --time-limit 90 --log " +
                                                              (logFolder / "requests.log").string());
        ASSERT_TRUE(device->Ready()) << device->ReadyLine();
        // Two ports give the page's instance box two entries to list.
        ASSERT_NE(device->Control("set ethernet_ports=2").find("\"ok\": true"), std::string::npos);
        SetSelectedAdapterIp(htonl(deviceIp - 1));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << scene.links().sink.boxes.join(u'|').toStdString();
        detected = addDetectedDevice();
        ASSERT_NE(detected, nullptr);
        auto* address = new CAppParamAddress(QStringLiteral("NET_IPADDR"));
        detected->SetAt(QStringLiteral("NET_IPADDR"), address);
        // In network order the four bytes in memory run from the first octet to the last, which is
        // how the address parameter stores them.
        const quint32 stored = htonl(deviceIp);
        address->SetData(QByteArray(reinterpret_cast<const char*>(&stored), 4));
        CAppParamGroup* rack = addNetworkChild(QStringLiteral("NET_CHASSIS_1"), detected);
        for (int slot = 0; slot < 4; ++slot)
            addNetworkChild(QStringLiteral("NET_MODULE_%1").arg(slot + 1), rack);
        scene.select(scene.network(), detected);
    }
    void TearDown() override
    {
        // Goes offline while the device still runs: the device is a member and is destroyed after
        // TearDown.
        GoOffline();
        SetSelectedAdapterIp(0);
        OnlineLinkPagesTest::TearDown();
    }
    // The requests the device received since the mark.
    std::vector<korvo::test::Bytes> sentSince(size_t mark) const
    {
        const std::vector<korvo::test::Bytes> all = korvo::test::loggedRequests(logFolder / "requests.log");
        // The mark is held to the log's length, since an iterator past the end is not allowed. A
        // mark of 5 with three requests logged gives an empty list.
        return {all.begin() + qMin(mark, all.size()), all.end()};
    }
    size_t sentCount() const { return korvo::test::loggedRequests(logFolder / "requests.log").size(); }

    // Declared before the device and so destroyed after it: the folder outlives the process that
    // writes its log there.
    korvo::test::ScopedTempDir logFolder;
    std::unique_ptr<korvo::test::EipTestDevice> device;
    quint32 deviceIp = 0;
    CAppParamGroup* detected = nullptr;
};

TEST_F(OnlinePortLinkPageTest, ThePageReadsAndWritesTheSelectedDevice)
{
    open(detected, scene.network(), [&](CAppSheetDialog&, CAppSheet& sheet) {
        CUserLnkPortConfiguration* link = portLink(sheet);
        ASSERT_NE(link, nullptr);
        CAppPage* page = sheet.GetAppPage(0);
        CAppParamGroup* rows = link->GetPortGroup();
        CAppParamAddress* target = nullptr;
        ASSERT_TRUE(rows->GetAt<CAppParamAddress>(QStringLiteral("GEN_IPADDR"), target) && target);
        const quint32 stored = htonl(deviceIp);
        EXPECT_EQ(QByteArray(target->GetData(), 4), QByteArray(reinterpret_cast<const char*>(&stored), 4))
            << "the page goes to the selected node's address";
        auto* size = child<QLineEdit>(page, 11157);
        EXPECT_EQ(size->text(), u"3") << "the rack's four slots less one";

        // The first Get lists the two links, then reads the first.
        scene.clearHost();
        QTest::mouseClick(child<QPushButton>(page, 11131), Qt::LeftButton);
        EXPECT_TRUE(scene.links().sink.boxes.isEmpty()) << scene.links().sink.boxes.join(u'|').toStdString();
        auto* instances = child<QComboBox>(page, 11205);
        EXPECT_EQ(instances->count(), 2);
        EXPECT_EQ(link->AreValuesNotRead(), 0);
        EXPECT_TRUE(link->GetConfirmedKeys().contains(u"GEN_NEWIPADDR"));
        // A row read is marked with the network list's "IconOK".
        auto* list = child<CAppCtrlList>(page, 13605);
        CListCtrlStyled::LVITEM read;
        // Asks GetItem for the image alone. The loop below supplies the row to ask about.
        read.mask = CListCtrlStyled::LVIF_IMAGE;
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (auto* param = reinterpret_cast<CAppParam*>(list->GetItemData(row));
                param && param->GetKey() == u"GEN_NEWIPADDR")
                read.iItem = row;
        ASSERT_TRUE(list->GetItem(read));
        EXPECT_EQ(read.iImage,
                  scene.network()->GetResources()->GetImageIndex(QStringLiteral("IconOK"), QString()));

        // A second Get reads without listing again.
        size_t mark = sentCount();
        QTest::mouseClick(child<QPushButton>(page, 11131), Qt::LeftButton);
        int linkReads = 0;
        // Byte 3 of a request is the class in its path, and 0xF6 is the Ethernet Link class.
        // Listing the instances again would add requests of this class and raise the count above
        // 1.
        for (const korvo::test::Bytes& request : sentSince(mark))
            linkReads += request.size() >= 4 && request[3] == 0xF6;
        EXPECT_EQ(linkReads, 1);

        // The chassis size goes to the module's chassis attribute plus one.
        size->clear();
        QTest::keyClicks(size, QStringLiteral("7"));
        mark = sentCount();
        QTest::mouseClick(child<QPushButton>(page, 11146), Qt::LeftButton);
        // The field shows the highest slot number, so 7 is sent as a size of 8, low byte first: 08
        // 00. Ahead of it stand service 0x10, a path of four words, class 0x0300 in its 16-bit
        // form, instance 1 and attribute 1.
        EXPECT_EQ(sentSince(mark), std::vector<korvo::test::Bytes>{
                                       korvo::test::fromHex("10 04 21 00 00 03 24 01 30 01 08 00")});
    });
}

} // namespace
