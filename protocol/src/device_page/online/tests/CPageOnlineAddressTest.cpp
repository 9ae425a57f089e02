// The "Port Configuration" page of a configured device, offscreen in a
// device sheet, against the Python test device on a loopback address of
// this test process: the page offline, the configured values it starts
// from, the read and the writes driven by its buttons, the host name
// carried into the configuration when the page is left online, and the
// width of its first column.

#include "CPageOnlineAddress.h"

#include "CMFCCtrlList.h"
#include "CNextPrevSheet.h"
#include "CQRN_OnlinePortConfiguration.h"
#include "OnlinePageFixture.h"
#include "UserConfigScene.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

#include "QtTextPrinters.h"
#include "TestLoopback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;
using korvo::test::Bytes;
using Port = CQRN_OnlinePortConfiguration;

CAppParamAddress* addAddress(CAppParamGroup* group, const QString& key, quint32 address)
{
    auto* param = new CAppParamAddress(key);
    param->SetName(key);
    group->SetAt(key, param);
    Port::SetAddress(key, address, group);
    return param;
}

// A device of the configuration with its port-configuration rows.
CAppParamGroup* addDevice(CAppParamGroup* root, quint32 address, const QString& host)
{
    CAppParamGroup* device = AddGroup(root, QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
    addAddress(device, QStringLiteral("NET_IPADDR"), address);
    // The second argument of ModifyFlags is the flags to add. Flag 2 is the one the tests read
    // back as read-only, so the device's own host name starts read-only, and the leave test can
    // see whether the page lifted that.
    AddText(device, QStringLiteral("NET_HOST"), host)->ModifyFlags(0, 2);
    AddUnsigned(device, QStringLiteral("AUTOLINK"), 1);
    CAppParamGroup* group = AddGroup(device, QStringLiteral("ONLINE_ADDRESS"));
    // Flag 64 goes on the four *_GRP rows, which are headings without a value. The tests expect
    // them to stay blank where an unread row shows "###", and to stay out of the failed keys.
    AddText(group, QStringLiteral("GENERAL_GRP"), QString())->ModifyFlags(0, 64);
    AddUnsigned(group, QStringLiteral("ENABLE_ADDRESS_TYPE"), 2);
    AddUnsigned(group, QStringLiteral("ENABLE_DNS"), 0);
    AddText(group, QStringLiteral("IP_GRP"), QString())->ModifyFlags(0, 64);
    // The address rows start at 0, so a configured address found here after open() can only have
    // been put there by the page.
    addAddress(group, QStringLiteral("GEN_IPADDR"), 0);
    for (const char* key :
         {"GEN_NEWIPADDR", "GEN_IPMASK", "GEN_IPGATEWAY", "GEN_PRIMARY_DNS", "GEN_SECONDARY_DNS"})
        addAddress(group, QString::fromLatin1(key), 0);
    AddText(group, QStringLiteral("GEN_DOMAIN"), QString());
    AddText(group, QStringLiteral("HOST_GRP"), QString())->ModifyFlags(0, 64);
    // Starts with flags 1 and 2 both set, hidden and read-only. The offline test expects both to
    // be gone once the page is open, so that the change is visibly the page's work.
    AddText(group, QStringLiteral("NET_HOST"), QString())->ModifyFlags(0, 3);
    AddText(group, QStringLiteral("PHYS_GRP"), QString())->ModifyFlags(0, 64);
    for (const char* key :
         {"READ_INTERFACE_SPEED", "READ_HALF_FULL_DUPLEX", "READ_LINK_STATUS", "READ_NEGO_STATUS"})
        AddUnsigned(group, QString::fromLatin1(key), 0);
    // The WRITE_ rows carry settings to send rather than values read, so the list shows them as
    // they are even before a first Get, for instance 100 for the forced speed.
    AddUnsigned(group, QStringLiteral("WRITE_AUTO_GENO"), 1);
    AddUnsigned(group, QStringLiteral("WRITE_FORCED_SPEED"), 100);
    AddUnsigned(group, QStringLiteral("WRITE_FORCED_DUPLEX_MODE"), 1);
    return device;
}

// The general page of a device sheet, with its " Link Parameters" box.
class GeneralPage : public CHelpPage
{
public:
    // Stands in for the sheet's first page. The box carries its control number as object name and
    // starts checked, so finding it unchecked later shows that leaving the port page reached
    // across the sheet to it.
    GeneralPage()
    {
        SetTitle(QStringLiteral("General"));
        box = new QCheckBox(QStringLiteral(" Link Parameters"), this);
        box->setObjectName(QStringLiteral("11087"));
        box->setChecked(true);
    }
    QCheckBox* box = nullptr;
};

// Drives the port page through its real buttons, found by control number as object name, and
// judges it by three things: the rows of the page's group, the requests the device received and
// the message boxes collected by the scene. A test calls start() first if it needs a device, then
// addDevice(), then open().
class PageOnlineAddressTest : public korvo::test::OnlinePageFixture
{
protected:
    void TearDown() override
    {
        // The sheet goes first, while the configuration and the resources its page was given
        // pointers to still exist; the base fixture takes down its own part afterwards.
        sheet.reset();
        OnlinePageFixture::TearDown();
    }
    void start(quint32 block, const std::string& extra = "")
    {
        // A failed start returns here and leaves target at 0. The tests wrap start() in the same
        // macro, so they stop as well instead of going on without a device.
        ASSERT_NO_FATAL_FAILURE(startDevice(block, extra));
        target = deviceIp;
    }
    // The device's sheet: the general page, then the port page, shown.
    void open(CAppParamGroup* node)
    {
        // Page 0 is the general page and page 1 the port page, and the tests switch by these
        // indexes: 1 shows the port page, 0 leaves it. The raw pointers general and page are valid
        // only as long as this sheet lives, so they must not be used after sheet.reset().
        sheet = std::make_unique<CNextPrevSheet>(QStringLiteral("Device"));
        general = new GeneralPage;
        sheet->AddPage(general);
        page = new CPageOnlineAddress(node, &resources);
        sheet->AddPage(page);
        sheet->Open();
        ASSERT_TRUE(sheet->SetActivePage(1));
    }
    size_t sentCount() const { return sent().size(); }
    CAppParamGroup* group() const { return page->GetGroup(); }
    CMFCCtrlList* list() const { return page->findChild<CMFCCtrlList*>(QStringLiteral("13605")); }
    QPushButton* button(unsigned id) const { return page->findChild<QPushButton*>(QString::number(id)); }
    // Gives null for a key the group does not hold, and the callers use the result unchecked, so
    // pass only keys that addDevice() creates.
    CAppParam* row(const char* key) const
    {
        CAppParam* found = nullptr;
        group()->GetAt<CAppParam>(QString::fromLatin1(key), found);
        return found;
    }
    // Reads column 1 of the list, the text the user sees. This can differ from the value in the
    // group: an unread row shows "###" while the group already holds a value.
    QString rowText(const char* key) const
    {
        const int index = list()->FindParamRow(row(key));
        return index < 0 ? QStringLiteral("(not listed)") : list()->GetItemText(index, 1);
    }
    quint32 address(CAppParamGroup* in, const char* key) const
    {
        quint32 value = 0;
        Port::GetAddress(QString::fromLatin1(key), value, in);
        return value;
    }
    // The Ethernet Link instances asked for since the mark, in order.
    std::vector<int> linkRequestsSince(size_t mark) const
    {
        std::vector<int> instances;
        const std::vector<Bytes> all = sent();
        // A CIP request starts with the service and the path length, then 20 and the class, 24 and
        // the instance. The path 20 F6 24 02 therefore adds 2 to the result. The service is not
        // looked at, so reads and writes both count, and requests shorter than six bytes are
        // skipped before their bytes are touched.
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].size() >= 6 && all[i][2] == 0x20 && all[i][3] == 0xF6 && all[i][4] == 0x24)
                instances.push_back(all[i][5]);
        return instances;
    }
    std::string boxText() const { return scene.links.sink.boxes.join(u'|').toStdString(); }

    std::unique_ptr<CNextPrevSheet> sheet;
    GeneralPage* general = nullptr;
    CPageOnlineAddress* page = nullptr;
    // The device's address in host byte order, the form addDevice() and Port::SetAddress take.
    // GetInstancesAddress() answers in network order, hence the htonl in the comparisons.
    quint32 target = 0;
};

TEST_F(PageOnlineAddressTest, OfflineThePageShowsTheConfiguredValues)
{
    CAppParamGroup* node = addDevice(scene.root(), 0xC0A8010A, QStringLiteral("press-3"));
    open(node);
    for (unsigned id :
         {CPageOnlineAddress::kGetValuesId, CPageOnlineAddress::kSetAllId, CPageOnlineAddress::kSetPartId})
        EXPECT_FALSE(button(id)->isEnabled()) << id;
    EXPECT_EQ(address(group(), "GEN_IPADDR"), 0xC0A8010Au);
    EXPECT_EQ(address(group(), "GEN_NEWIPADDR"), 0xC0A8010Au);
    EXPECT_TRUE(row("GEN_IPADDR")->IsFlagsEnable(2)) << "the current address is read-only";
    EXPECT_FALSE(row("GEN_NEWIPADDR")->IsFlagsEnable(2));
    // The list hides the host name as unread although the group already holds "press-3", so the
    // text shown and the stored value are checked separately.
    EXPECT_EQ(rowText("NET_HOST"), u"###") << "unread until the first Get";
    QString host;
    group()->GetValue(QStringLiteral("NET_HOST"), host);
    EXPECT_EQ(host, u"press-3");
    EXPECT_FALSE(row("NET_HOST")->IsFlagsEnable(1) || row("NET_HOST")->IsFlagsEnable(2))
        << "the host name is listed and editable";
    EXPECT_EQ(rowText("IP_GRP"), QString()) << "headings are never unread";
    EXPECT_EQ(rowText("WRITE_FORCED_SPEED"), u"100") << "a setting to write is never unread";
    EXPECT_TRUE(page->findChild<QRadioButton*>(QStringLiteral("11195"))->isChecked());

    // Leaving the page offline carries nothing.
    group()->SetValue(QStringLiteral("NET_HOST"), QStringLiteral("changed"));
    ASSERT_TRUE(sheet->SetActivePage(0));
    // Starts at a value that is neither 0 nor 1, so a GetValue that finds nothing cannot pass for
    // the expected 1.
    quint32 autoLink = 9;
    node->GetValue(QStringLiteral("AUTOLINK"), autoLink);
    EXPECT_EQ(autoLink, 1u);
    EXPECT_TRUE(general->box->isChecked());
}

TEST_F(PageOnlineAddressTest, AReadOnlyConfiguredAddressKeepsTheNewAddressReadOnly)
{
    CAppParamGroup* node = addDevice(scene.root(), 0x0A000001, QString());
    CAppParam* configured = nullptr;
    node->GetAt<CAppParam>(QStringLiteral("NET_IPADDR"), configured);
    // The flag has to be on the configured address before open(). It is what sets this node apart
    // from that of the offline test, where the new address comes out editable.
    configured->ModifyFlags(0, 2);
    open(node);
    EXPECT_TRUE(row("GEN_NEWIPADDR")->IsFlagsEnable(2));
    EXPECT_TRUE(row("GEN_IPADDR")->IsFlagsEnable(2));
}

TEST_F(PageOnlineAddressTest, TheButtonsReadAndWriteTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(start(71, " --hostname plc-7"));
    CAppParamGroup* node = addDevice(scene.root(), target, QString());
    open(node);
    for (unsigned id :
         {CPageOnlineAddress::kGetValuesId, CPageOnlineAddress::kSetAllId, CPageOnlineAddress::kSetPartId})
        EXPECT_TRUE(button(id)->isEnabled()) << id;

    // A write before the first read sends nothing.
    const size_t before = sentCount();
    // Both write buttons are enabled as soon as the device is online, so the refusal has to come
    // from the click itself: one message for each click and no request sent.
    QTest::mouseClick(button(CPageOnlineAddress::kSetAllId), Qt::LeftButton);
    QTest::mouseClick(button(CPageOnlineAddress::kSetPartId), Qt::LeftButton);
    EXPECT_EQ(scene.links.sink.boxes,
              QStringList({"You have to get values from device before doing a write.",
                           "You have to get values from device before doing a write."}));
    EXPECT_EQ(sentCount(), before);

    // The sink keeps adding to its list, so the two refusals are cleared before the Get is checked
    // for having raised no box.
    scene.links.sink.boxes.clear();
    QTest::mouseClick(button(CPageOnlineAddress::kGetValuesId), Qt::LeftButton);
    EXPECT_TRUE(scene.links.sink.boxes.isEmpty()) << boxText();
    EXPECT_EQ(page->AreValuesNotRead(), 0);
    EXPECT_EQ(rowText("NET_HOST"), u"plc-7");
    EXPECT_EQ(rowText("READ_NEGO_STATUS"), u"3");
    EXPECT_TRUE(page->GetConfirmedKeys().contains(u"NET_HOST"));
    EXPECT_EQ(page->GetInstancesAddress(), htonl(target)) << "the instances follow the address";

    // The Host Name part, chosen by its radio button.
    group()->SetValue(QStringLiteral("NET_HOST"), QStringLiteral("plc-8"));
    QTest::mouseClick(page->findChild<QRadioButton*>(QStringLiteral("11198")), Qt::LeftButton);
    const size_t mark = sentCount();
    QTest::mouseClick(button(CPageOnlineAddress::kSetPartId), Qt::LeftButton);
    EXPECT_EQ(page->GetSelectedPart(), int(Port::kHostNamePart));
    const std::vector<Bytes> requests = sent();
    // Exactly one request more than at the mark: writing a part sends that part alone, where the
    // Set All further down sends four.
    ASSERT_EQ(requests.size(), mark + 1);
    // Set_Attribute_Single (10) with a path of three words: class F5, instance 1, attribute 6, the
    // host name. The length 05 00 is little-endian, then come the five letters of "plc-8" and a 00
    // that pads the odd length to an even one.
    EXPECT_EQ(requests.back(), korvo::test::fromHex("10 03 20 F5 24 01 30 06 05 00 70 6C 63 2D 38 00"));
    // The write replaces the confirmed keys of the earlier Get instead of adding to them, so the
    // host name stands alone.
    EXPECT_EQ(page->GetConfirmedKeys(), QStringList({"NET_HOST"}));

    // A read that fails marks every row but the headings.
    ASSERT_NE(device->Control("fail service=0x01 class=0xF5 status=0x08").find("true"), std::string::npos);
    ASSERT_NE(device->Control("fail service=0x0E class=0xF5 status=0x08").find("true"), std::string::npos);
    QTest::mouseClick(button(CPageOnlineAddress::kGetValuesId), Qt::LeftButton);
    EXPECT_TRUE(page->GetFailedKeys().contains(u"WRITE_AUTO_GENO"));
    EXPECT_FALSE(page->GetFailedKeys().contains(u"IP_GRP"));
    ASSERT_FALSE(scene.links.sink.boxes.isEmpty());
    EXPECT_TRUE(scene.links.sink.boxes.last().startsWith(u"Error reading parameters from the device."));

    // After a failed read a write still goes.
    ASSERT_NE(device->Control("fail service=0x01 class=0xF5 status=none").find("true"), std::string::npos);
    const size_t again = sentCount();
    QTest::mouseClick(button(CPageOnlineAddress::kSetAllId), Qt::LeftButton);
    // A failed Get still counts as a read for the guard that blocked the first two clicks, so Set
    // All goes out, as four requests.
    EXPECT_EQ(sentCount(), again + 4);
}

TEST_F(PageOnlineAddressTest, LeavingThePageOnlineCarriesAChangedHostName)
{
    ASSERT_NO_FATAL_FAILURE(start(72));
    // The fields after edited are what the device's node and the general page must hold once the
    // port page has been left.
    struct Case
    {
        const char* name;
        QString edited;
        quint32 autoLink;
        bool boxChecked;
        bool nodeHostReadOnly;
    };
    // The node starts with "press-3", AUTOLINK 1, a checked box and a read-only host name. Editing
    // to "line-4" must turn all four round; leaving "press-3" as it is must touch none of them.
    const Case cases[] = {
        {"a changed name", QStringLiteral("line-4"), 0, false, false},
        {"the same name", QStringLiteral("press-3"), 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the device of the previous round, so that addDevice() starts again from AUTOLINK 1
        // and a read-only host name rather than from what the last case left behind.
        scene.root()->RemoveParam(QStringLiteral("DEVICE_ETHERNETIP_EDS_1"));
        CAppParamGroup* node = addDevice(scene.root(), target, QStringLiteral("press-3"));
        open(node);
        group()->SetValue(QStringLiteral("NET_HOST"), c.edited);
        // Switching to the general page is what triggers the carrying. No Get was made before it,
        // so being online is enough.
        ASSERT_TRUE(sheet->SetActivePage(0));
        quint32 autoLink = 9;
        node->GetValue(QStringLiteral("AUTOLINK"), autoLink);
        EXPECT_EQ(autoLink, c.autoLink);
        EXPECT_EQ(general->box->isChecked(), c.boxChecked);
        QString host;
        node->GetValue(QStringLiteral("NET_HOST"), host);
        EXPECT_EQ(host, c.edited);
        CAppParam* nodeHost = nullptr;
        node->GetAt<CAppParam>(QStringLiteral("NET_HOST"), nodeHost);
        EXPECT_EQ(nodeHost->IsFlagsEnable(2) != 0, c.nodeHostReadOnly);
        // The page holds a pointer to the node that the next round removes, so the sheet has to be
        // gone before the loop comes round.
        sheet.reset();
    }
}

TEST_F(PageOnlineAddressTest, TheInstanceListIsFilledOncePerAddress)
{
    ASSERT_NO_FATAL_FAILURE(start(73));
    ASSERT_NO_FATAL_FAILURE(script("set ethernet_ports=2"));
    CAppParamGroup* node = addDevice(scene.root(), target, QString());
    open(node);
    auto* instances = page->findChild<QComboBox*>(QStringLiteral("11205"));
    ASSERT_NE(instances, nullptr);

    // The first Get lists the device's two links (the third instance does
    // not answer), then reads the first.
    size_t mark = sentCount();
    QTest::mouseClick(button(CPageOnlineAddress::kGetValuesId), Qt::LeftButton);
    // Instances 1 and 2 answer and 3 does not, which ends the listing; the last 1 is the actual
    // read of the selected link.
    EXPECT_EQ(linkRequestsSince(mark), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(page->GetInstancesAddress(), htonl(target));
    ASSERT_EQ(instances->count(), 2);
    EXPECT_TRUE(instances->isEnabled());

    // The second link chosen: the next Get reads it without listing again.
    instances->setCurrentIndex(1);
    mark = sentCount();
    QTest::mouseClick(button(CPageOnlineAddress::kGetValuesId), Qt::LeftButton);
    // The combo box counts from 0 and the link instances from 1, so index 1 asks for instance 2.
    // The missing 1, 2, 3 in front shows that the list was kept.
    EXPECT_EQ(linkRequestsSince(mark), (std::vector<int>{2}));

    // Refresh lists again for the same address.
    mark = sentCount();
    QTest::mouseClick(button(CPageOnlineAddress::kRefreshInstancesId), Qt::LeftButton);
    // Refresh stops after the listing, without the extra read that follows it in a Get.
    EXPECT_EQ(linkRequestsSince(mark), (std::vector<int>{1, 2, 3}));

    // A new address: the device moved; the next Get lists for it.
    korvo::test::EipTestDevice other("--address " + korvo::test::Ipv4Text(target + 1) + " --time-limit 90");
    // The second device must be answering before the configuration points to it, or the Get below
    // would find nobody at the new address.
    ASSERT_TRUE(other.Ready());
    // Changes the address in the device's node, not a row of the open page, so the Get has to look
    // at the configuration again to notice the move.
    Port::SetAddress(QStringLiteral("NET_IPADDR"), target + 1, node);
    QTest::mouseClick(button(CPageOnlineAddress::kGetValuesId), Qt::LeftButton);
    EXPECT_EQ(page->GetInstancesAddress(), htonl(target + 1));
    EXPECT_EQ(instances->count(), 1) << "the other device has one link";
    other.Stop();
}

TEST_F(PageOnlineAddressTest, ANarrowFirstColumnIsWidened)
{
    struct Case
    {
        int autosized;
        int shown;
    };
    // The pairs lie on both sides of a limit of 130. Below it the width grows by about 15 percent,
    // 100 to 114 and 129 to 148; from 130 on it stays as it is.
    for (const Case& c : {Case{100, 114}, Case{129, 148}, Case{130, 130}, Case{200, 200}})
        EXPECT_EQ(CPageOnlineAddress::WidenNarrowColumn(c.autosized), c.shown) << c.autosized;

    open(addDevice(scene.root(), 0x0A000001, QString()));
    CMFCCtrlList* shown = list();
    // Taken before resizeColumnToContents() overwrites the width the page chose. The new width is
    // the plain fitted one, and widening it by the same rule must give the page's width again.
    const int widened = shown->columnWidth(0);
    shown->resizeColumnToContents(0);
    EXPECT_EQ(widened, CPageOnlineAddress::WidenNarrowColumn(shown->columnWidth(0)));
}

} // namespace
