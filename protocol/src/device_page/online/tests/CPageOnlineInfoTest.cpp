// The online information page offscreen against the Python test device
// (its own loopback address, the driver online through the session): the
// rows of each object as the device's settings give them, "###" for what
// was not read, the identity compared with the configuration's, a chassis
// module reached through the backplane, a flex adapter's module object,
// the quality-of-service icons and the reset asked first. Message boxes are
// answered through the host-message interface.

#include "CPageOnlineInfo.h"

#include "OnlinePageFixture.h"

#include "CMFCCtrlList.h"
#include "DevicePageFactories.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"
#include "UserConfigKeys.h"

#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppStreamXML.h"
#include "CAppToolsXML.h"

#include "QtTextPrinters.h"

#include <QAbstractButton>
#include <QComboBox>

#include <memory>
#include <stdexcept>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

// Low byte first, as CIP sends numbers: 0x0030 becomes 30 00.
QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

// Built from two le16 halves with the low half first, so 0x11223344 becomes 44 33 22 11.
QByteArray le32(quint32 value)
{
    return le16(quint16(value)) + le16(quint16(value >> 16));
}

// A text behind a single length byte, which limits it to 255 bytes: "Port A" becomes 06 and its
// six letters.
QByteArray shortString(const QByteArray& text)
{
    return QByteArray(1, char(text.size())) + text;
}

// The Identity object's Get_Attributes_All answer.
QByteArray identityReply(quint16 vendor, quint16 type, quint16 product, const QByteArray& name)
{
    // The order is fixed by the Identity object: vendor, device type, product code, revision,
    // status, serial number, name. The revision bytes 02 03 are major and minor and show up as
    // "V2.3" in the module test.
    return le16(vendor) + le16(type) + le16(product) + QByteArray::fromHex("0203") + le16(0x0030) +
           le32(0x11223344) + shortString(name);
}

// The Ethernet Link object's Get_Attributes_All answer with the flags.
QByteArray ethernetReply(quint32 flags)
{
    // Speed, flags and the six bytes of the physical address, which the page shows as
    // 02-01-7F-00-00-02.
    QByteArray reply = le32(100) + le32(flags) + QByteArray::fromHex("02017f000002");
    // The interface and media counters, 23 values of four bytes each. Leaving one out would shift
    // the fields behind them, and the label would be read from the wrong place.
    for (int i = 0; i < 23; ++i)
        reply += le32(quint32(i));
    // The interface control of two 16-bit words, then three single bytes, then the label, which
    // comes last because its length varies.
    return reply + le16(1) + le16(0) + QByteArray::fromHex("020101") + shortString("Port A");
}

// Opens the page through the factory, as the application would, and reads back what the list
// displays. A test starts the device, builds a node with addDevice(), calls open() with the mode
// and then refresh(); until that last step the rows hold no values from the device.
class PageOnlineInfoTest : public korvo::test::OnlinePageFixture
{
protected:
    void SetUp() override
    {
        OnlinePageFixture::SetUp();
        RegisterOnlineInfoPage();
        // The tool path is shared by the whole process, so it points to the shipped files just for
        // the two loads and is put back before the assertion below can leave this method.
        const QString former = CAppToolsXML::GetPath();
        CAppToolsXML::SetPath(QStringLiteral(KORVO_SOURCE_DIR "/resources/KORVO_Protocol/xml/"));
        templates.Init();
        shippedRoot.reset(
            CAppStreamXML::Load(QStringLiteral("cfg_tcp"), &templates, QStringLiteral("SYS_ROOT")));
        CAppToolsXML::SetPath(former);
        CAppParamGroup* identity = nullptr;
        // The online information page gets these templates in open(). Without this group the tests
        // would fail later on missing rows, so its absence is reported here.
        ASSERT_TRUE(templates.GetAt<CAppParamGroup>(QStringLiteral("SYS_CONST\\MODULE_INFO"), identity));
    }
    void TearDown() override
    {
        // Reverse order of creation: the page goes while the templates and the loaded root still
        // exist, and the factory entry is removed once no page is left.
        page.reset();
        shippedRoot.reset();
        UnregisterOnlineInfoPage();
        OnlinePageFixture::TearDown();
    }
    // A device of the configuration at the device's address with the
    // identity its EDS gives.
    CAppParamGroup* addDevice(const QString& key, quint32 vendor = 1, quint32 type = 12, quint32 product = 1)
    {
        CAppParamGroup* node = AddGroup(scene.root(), key);
        auto* address = new CAppParamAddress(userkeys::kAddress);
        address->SetPartNumber(4);
        for (int i = 0; i < 4; ++i)
            address->GetData()[i] = char((deviceIp >> (24 - 8 * i)) & 0xFF);
        node->SetAt(userkeys::kAddress, address);
        setIdentity(node, vendor, type, product);
        // The file name matters beyond the identity rows: the flex test registers its list entry
        // under the first twelve characters of this name.
        AddText(node, userkeys::kEdsFile, QStringLiteral("000100000C00010101.eds"));
        return node;
    }
    void setIdentity(CAppParamGroup* node, quint32 vendor, quint32 type, quint32 product)
    {
        // The expected identity sits in a DEVICE group below the node. The page compares what it
        // reads with these three numbers, for devices and for chassis modules alike.
        CAppParamGroup* eds = AddGroup(node, QStringLiteral("DEVICE"));
        AddUnsigned(eds, QStringLiteral("VENDCODE"), vendor);
        AddUnsigned(eds, QStringLiteral("PRODTYPE"), type);
        AddUnsigned(eds, QStringLiteral("PRODCODE"), product);
    }
    void open(CAppParam* node, int mode)
    {
        // The cast is unchecked and relies on the factory giving the class asked for by name. A
        // null result stays null through it and is caught just below.
        page.reset(static_cast<CPageOnlineInfo*>(
            CreateDevicePage(QStringLiteral("CPageOnlineInfo"), node, &templates, mode)));
        // A fatal assertion would merely leave open() and let the caller go on with a null page;
        // an exception ends the test itself.
        if (!page)
            throw std::logic_error("no online information page");
        page->resize(624, 420);
        page->InitOnce();
        page->OnSetActive();
        page->show();
    }
    CMFCCtrlList* list() const { return page->findChild<CMFCCtrlList*>(QStringLiteral("13605")); }
    QAbstractButton* button(const char* id) const
    {
        return page->findChild<QAbstractButton*>(QLatin1String(id));
    }
    // The value column of the key's row, as the user sees it.
    QString shown(const QString& key) const
    {
        // Three outcomes that are no values: "<no row>" if the display group lacks the key, "<not
        // listed>" if the key exists but its row is hidden, and "###" from the page itself for a
        // value not read.
        CAppParam* param = nullptr;
        if (!page->GetDisplayGroup()->GetAt<CAppParam>(key, param) || !param)
            return QStringLiteral("<no row>");
        const int row = list()->FindParamRow(param);
        return row < 0 ? QStringLiteral("<not listed>") : list()->GetItemText(row, 1);
    }
    // Asks the list for the image alone, and gives -2 if the row cannot be fetched. The parameter
    // is not checked, so the key must exist in the display group.
    int rowImage(const QString& key) const
    {
        CAppParam* param = nullptr;
        page->GetDisplayGroup()->GetAt<CAppParam>(key, param);
        CListCtrlStyled::LVITEM item{};
        item.mask = CListCtrlStyled::LVIF_IMAGE;
        item.iItem = list()->FindParamRow(param);
        return list()->GetItem(item) ? item.iImage : -2;
    }
    // Presses the page's read button. The click works synchronously, so the rows can be checked
    // right after it; on a disabled button it would do nothing.
    void refresh() { button("11131")->click(); }

    // Declared before the two members that use it, so it is destroyed after them even if
    // TearDown() did not get to run.
    CAppResources templates;
    std::unique_ptr<CAppParamGroup> shippedRoot;
    std::unique_ptr<CPageOnlineInfo> page;
};

TEST_F(PageOnlineInfoTest, IdentityRowsFromTheDeviceSettings)
{
    struct Case
    {
        const char* settings;
        QStringList expected; // OWNED, CONFIGURED, EXT_DEVICE_STATUS, faults, REVISION
    };
    // Status bit 0 is owned, bit 2 configured, bits 4 to 7 the extended status and bits 8 to 11
    // the four faults. So 0x0034 is configured with extended status 3, 0x00A0 gives the
    // vendor-specific 10, and 0x0F01 is owned with extended status 0 and all four faults.
    const Case cases[] = {
        {"status=0x0034 revision=2.7",
         {"No", "Yes", "No I/O connection established", "No", "No", "No", "No", "V2.7"}},
        {"status=0x00A0 revision=1.1", {"No", "No", "Vendor Specific: 10", "No", "No", "No", "No", "V1.1"}},
        {"status=0x0F01 revision=10.20",
         {"Yes", "No", "Self-testing or unknown", "Yes", "Yes", "Yes", "Yes", "V10.20"}},
    };
    ASSERT_NO_FATAL_FAILURE(startDevice(91));
    CAppParamGroup* node = addDevice(QStringLiteral("DEVICE_1"));
    for (const Case& c : cases) {
        // One device serves all the cases; its settings are changed in place and a new page is
        // opened for each, so no row can carry over from the case before.
        ASSERT_NO_FATAL_FAILURE(script(std::string("set ") + c.settings));
        open(node, CPageOnlineInfo::kDeviceMode);
        EXPECT_EQ(shown("VENDOR"), u"0") << "nothing is read before Refresh";
        refresh();
        QStringList rows;
        for (const char* key : {"OWNED", "CONFIGURED", "EXT_DEVICE_STATUS", "MINOR_FAULT", "MINOR_UNRECFAULT",
                                "MAJOR_FAULT", "MAJOR_UNRECFAULT", "REVISION"})
            rows << shown(QLatin1String(key));
        EXPECT_EQ(rows, c.expected) << c.settings;
        EXPECT_EQ(shown("PRODUCT_NAME"), u"Test Adapter 1");
        // The serial number is shown in decimal: 0x00A0B0C0 appears as 10531008.
        EXPECT_EQ(shown("SERIAL_NUMBER"), QString::number(0x00A0B0C0));
        EXPECT_EQ(shown("NO_SHARP_STATUS"), u"");
    }
    // An empty list also says that the device's identity agreed with the 1, 12, 1 that addDevice()
    // gives by default, as a difference would have raised a box.
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
}

TEST_F(PageOnlineInfoTest, AnIdentityOtherThanTheEdsIsReported)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(92, "--vendor 5 --device-type 7 --product-code 9"));
    // Vendor, type and product all differ from the device's 5, 7 and 9, so each number in the log
    // message can be told from its counterpart.
    CAppParamGroup* node = addDevice(QStringLiteral("DEVICE_1"), 1, 12, 3);
    open(node, CPageOnlineInfo::kDeviceMode);
    scene.links.sink.messages.clear();
    refresh();
    EXPECT_EQ(boxes(),
              QStringList{"The informations read from the device are different from the informations in "
                          "the EDS."});
    // The box carries the general sentence only; the numbers of both sides go to the message log,
    // which was cleared just before the refresh.
    EXPECT_TRUE(
        scene.links.sink.messages.join(u'|').contains(u"Informations read from the device: product code 9, "
                                                      u"device type 7, vendor ID 5. Expected informations: "
                                                      u"product code 3, device type 12, vendor ID 1."))
        << scene.links.sink.messages.join(u'|').toStdString();
    EXPECT_EQ(shown("VENDOR"), u"5") << "the values read stay shown";

    // In module mode the expected identity is the hardware's.
    boxes().clear();
    ASSERT_TRUE(korvo::test::SetModuleAddress(scene.root(), deviceIp));
    // These settings are global rather than part of the node. They are given the device's own 5, 7
    // and 9, so a box here would mean that the page still compared with the EDS values.
    SetTargetVendorCode(5);
    SetTargetProductType(7);
    SetTargetProductCode(9);
    open(scene.root(), CPageOnlineInfo::kModuleMode);
    refresh();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
    EXPECT_EQ(button("11131")->text(), u"&Get Informations from Module");
    EXPECT_EQ(button("11145")->text(), u"&Reset Module");
}

TEST_F(PageOnlineInfoTest, AFailedReadShowsTheMessageAndEveryRowUnread)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(93));
    // Refusing this one service is enough to fail the Identity read. The TCP/IP object in the
    // expert mode test still gets its values after the same refusal, from single attributes.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=1 instance=1 status=0x08"));
    CAppParamGroup* node = addDevice(QStringLiteral("DEVICE_1"));
    open(node, CPageOnlineInfo::kDeviceMode);
    refresh();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(
        boxes().first().startsWith(u"Error reading parameters from the device.\n\n Function Status: "))
        << boxes().first().toStdString();
    EXPECT_EQ(shown("VENDOR"), u"###");
    EXPECT_EQ(shown("REVISION"), u"###");
    EXPECT_EQ(shown("NO_SHARP_STATUS"), u"") << "headers are never unread";
    // The button must be usable again after a failure, so that the user can try once more.
    EXPECT_TRUE(button("11131")->isEnabled());
}

TEST_F(PageOnlineInfoTest, TheObjectsOfExpertModeAndTheirRows)
{
    // Set before open(), because the object buttons checked below are offered in expert mode.
    SetExpertMode(1);
    ASSERT_NO_FATAL_FAILURE(startDevice(94, "--ip 192.168.1.10 --hostname plc-7"));
    // Attribute by attribute, the capability and control the case needs.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0xF5 instance=1 status=0x08"));
    // The capability 0x15, low byte first, has bits 0, 2 and 4 set: BOOTP client, DHCP client and
    // settable configuration, the three names expected in the row.
    ASSERT_NO_FATAL_FAILURE(script("attr class=0xF5 instance=1 attribute=2 hex=15000000"));
    // The control 0x13 holds two things: its low four bits are 3, which names no configuration
    // method and leaves the row at "###", and bit 4 is set, which turns DNS on.
    ASSERT_NO_FATAL_FAILURE(script("attr class=0xF5 instance=1 attribute=3 hex=13000000"));
    CAppParamGroup* node = addDevice(QStringLiteral("DEVICE_1"));
    open(node, CPageOnlineInfo::kDeviceMode);
    EXPECT_TRUE(button("11179")->isVisibleTo(page.get()));
    EXPECT_TRUE(button("11179")->isChecked());
    EXPECT_FALSE(button("11128")->isVisibleTo(page.get()));

    button("11181")->click();
    EXPECT_EQ(page->GetSelectedObject(), CPageOnlineInfo::kTcpIpInterface);
    refresh();
    EXPECT_EQ(shown("TCPIP_CONF_CAPA"), u"BOOTP Client DHCP Client Configuration Settable ");
    EXPECT_EQ(shown("TCPIP_CONF_CONTROL"), u"###") << "a control of 3 is no method";
    EXPECT_EQ(shown("TCPIP_DNS_ENABLE"), u"Yes");
    EXPECT_EQ(shown("TCPIP_HOST"), u"plc-7");
    CAppParamAddress* address = nullptr;
    ASSERT_TRUE(page->GetDisplayGroup()->GetAt<CAppParamAddress>(QStringLiteral("TCPIP_IPADDRESS"), address));
    QByteArray bytes;
    static_cast<CAppParamArray*>(address)->GetData(bytes);
    EXPECT_EQ(bytes.toHex().toStdString(), "c0a8010a");
    EXPECT_EQ(CPageOnlineInfo::CapabilityText(0), u"");

    // Connection Manager: a device lists the three module-only rows.
    button("11180")->click();
    refresh();
    EXPECT_NE(shown("CPU_UTILIZATION"), u"<not listed>");
    EXPECT_NE(shown("OPEN_REQUESTS"), u"###");

    // The flags 0x2D are 101101 in binary: bit 0 says the link is up, bit 1 is clear for half
    // duplex, bits 2 to 4 give 3 for speed and duplex negotiated, bit 5 is set for the setting
    // row, and bit 6 is clear for no fault.
    ASSERT_NO_FATAL_FAILURE(
        script("attr class=0xF6 instance=1 attribute=all hex=" + hexOf(ethernetReply(0x2D))));
    button("11182")->click();
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("11205"))->isVisibleTo(page.get()));
    refresh();
    QStringList flags;
    for (const char* key :
         {"ETH_FLAGS_STATUS", "ETH_FLAGS_DUPLEX", "ETH_FLAGS_NEGO", "ETH_FLAGS_SETTING", "ETH_FLAGS_FAULT"})
        flags << shown(QLatin1String(key));
    EXPECT_EQ(flags, QStringList({"Yes", "Half", "Speed and duplex negotiated", "Yes", "No"}));
    EXPECT_EQ(shown("ETH_LABEL"), u"Port A");
    EXPECT_EQ(shown("ETH_ADDRESS"), u"02-01-7F-00-00-02");
    // To look at: KORVO_PAGE_SHOTS names a folder for a picture of the page.
    if (const QString folder = qEnvironmentVariable("KORVO_PAGE_SHOTS"); !folder.isEmpty())
        page->grab().save(folder + QStringLiteral("/online-information-page.png"));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(u'|').toStdString();
}

TEST_F(PageOnlineInfoTest, ModuleModeHidesTheModuleOnlyManagerRows)
{
    SetExpertMode(1);
    ASSERT_NO_FATAL_FAILURE(startDevice(95));
    ASSERT_TRUE(korvo::test::SetModuleAddress(scene.root(), deviceIp));
    open(scene.root(), CPageOnlineInfo::kModuleMode);
    button("11180")->click();
    // The keys must still be in the display group: a missing one would give "<no row>" and fail
    // here. Module mode hides these rows rather than leaving them out.
    for (const char* key : {"CPU_UTILIZATION", "MAX_BUFFER_SIZE", "BUFSIZE_REMAINING"})
        EXPECT_EQ(shown(QLatin1String(key)), u"<not listed>") << key;
    refresh();
    EXPECT_NE(shown("OPEN_REQUESTS"), u"###");
}

TEST_F(PageOnlineInfoTest, TheInstanceListFollowsTheDeviceLinks)
{
    SetExpertMode(1);
    ASSERT_NO_FATAL_FAILURE(startDevice(96, "--ethernet-ports 2"));
    CAppParamGroup* node = addDevice(QStringLiteral("DEVICE_1"));
    open(node, CPageOnlineInfo::kDeviceMode);
    button("11182")->click();
    auto* combo = page->findChild<QComboBox*>(QStringLiteral("11205"));
    // Choosing the object fills the list at once, before any refresh.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_TRUE(combo->isEnabled());
    // Compared without htonl, so this page keeps the address in host order, unlike
    // GetInstancesAddress() of the port configuration page.
    EXPECT_EQ(page->GetInstanceListAddress(), deviceIp);
    combo->setCurrentIndex(1);
    refresh();
    EXPECT_EQ(shown("ETH_LABEL"), u"Port 2");

    // The device now has one link while the page still lists two, so the count tells whether the
    // list was read again: going to another object and back keeps 2, and the button below brings
    // it to 1.
    ASSERT_NO_FATAL_FAILURE(script("set ethernet_ports=1"));
    button("11179")->click();
    button("11182")->click();
    EXPECT_EQ(combo->count(), 2) << "the same address is not read again";
    button("11121")->click();
    EXPECT_EQ(combo->count(), 1);
    // With a single instance there is nothing to choose, so the combo box is disabled.
    EXPECT_FALSE(combo->isEnabled());
}

TEST_F(PageOnlineInfoTest, QualityOfServiceIconsAndWrite)
{
    SetExpertMode(1);
    // The icons the configuration's description gives.
    CAppResources* icons = scene.config()->GetResources();
    // Added before the page is opened, under the two names whose image indexes are then compared
    // with those of the rows.
    icons->AddIcon(QStringLiteral("IconKO"), QString(), 301, 0);
    icons->AddIcon(QStringLiteral("IconOK"), QString(), 11222, 0);
    const int failedIcon = icons->GetImageIndex(QStringLiteral("IconKO"), QString());
    const int confirmedIcon = icons->GetImageIndex(QStringLiteral("IconOK"), QString());
    // If both names gave the same image, the icon checks below would pass whatever the page did.
    ASSERT_NE(failedIcon, confirmedIcon);
    ASSERT_NO_FATAL_FAILURE(startDevice(97));
    // Attributes 1 and 2 alone are refused, so the read succeeds in part: of the eight rows two
    // get the failed icon and six the confirmed one.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0x48 instance=1 attribute=1 status=0x14"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0x48 instance=1 attribute=2 status=0x14"));
    CAppParamGroup* node = addDevice(QStringLiteral("DEVICE_1"));
    open(node, CPageOnlineInfo::kDeviceMode);
    button("11184")->click();
    EXPECT_TRUE(button("11128")->isVisibleTo(page.get()));
    refresh();
    EXPECT_EQ(page->GetFailedKeys(), QStringList({"QOS_ENABLE", "QOS_EVENT"}));
    EXPECT_EQ(page->GetConfirmedKeys().size(), 6);
    EXPECT_EQ(rowImage("QOS_ENABLE"), failedIcon);
    EXPECT_EQ(rowImage("QOS_EVENT"), failedIcon);
    for (const char* key :
         {"QOS_GENERAL", "QOS_URGENT", "QOS_SCHEDULED", "QOS_HIGH", "QOS_LOW", "QOS_EXPLICIT"})
        EXPECT_EQ(rowImage(QLatin1String(key)), confirmedIcon) << key;
    EXPECT_NE(shown("QOS_URGENT"), u"###");

    // Every attribute refused: the read fails; the next good one shows values.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0x48 status=0x08"));
    refresh();
    // One box in total, so the partial read before it raised none; only a read in which every
    // attribute is refused is reported.
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(shown("QOS_URGENT"), u"###");
    EXPECT_TRUE(page->GetFailedKeys().contains(u"QOS_URGENT"));
    // A rule is lifted by naming the same service, class, instance and attribute again with status
    // none, so the three rules need three lines.
    for (const char* rule : {"fail service=0x0E class=0x48 status=none",
                             "fail service=0x0E class=0x48 instance=1 attribute=1 status=none",
                             "fail service=0x0E class=0x48 instance=1 attribute=2 status=none"})
        ASSERT_NO_FATAL_FAILURE(script(rule));
    refresh();
    EXPECT_TRUE(page->GetFailedKeys().isEmpty()) << page->GetFailedKeys().join(u',').toStdString();
    EXPECT_NE(shown("QOS_ENABLE"), u"###");

    button("11128")->click();
    // The good read confirms eight keys and the write adds eight more, without clearing those of
    // the read.
    EXPECT_EQ(page->GetConfirmedKeys().size(), 16) << "a write adds to the keys of the read";
}

TEST_F(PageOnlineInfoTest, ResetIsAskedAndCountedByTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(98));
    CAppParamGroup* node = addDevice(QStringLiteral("DEVICE_1"));
    open(node, CPageOnlineInfo::kDeviceMode);
    // The answers must be in place before the click, because the question is put and answered
    // while the click runs. With this one the device counts no reset.
    scene.links.sink.boxAnswers = {7};
    button("11145")->click();
    EXPECT_EQ(boxes(), QStringList{"This action will reset the device. Do you want to continue?"});
    EXPECT_EQ(stat("resets"), 0);
    scene.links.sink.boxAnswers = {kAnswerYes};
    button("11145")->click();
    EXPECT_EQ(stat("resets"), 1);
    // The list is not cleared between the two clicks: two boxes are the two questions, so the
    // accepted reset raised no error.
    EXPECT_EQ(boxes().size(), 2) << boxes().join(u'|').toStdString();
}

// A module of a modular device: the device's node is the grandparent.
class ChassisModuleTest : public PageOnlineInfoTest
{
protected:
    CAppParamGroup* addModule(CAppParamGroup* holder, quint32 slot, const QString& edsFile)
    {
        CAppParamGroup* chassis = nullptr;
        // A second module joins the chassis group that the first one created. The holder is the
        // adapter's node, which makes it the module's grandparent, the place the class comment
        // names.
        if (!holder->GetAt<CAppParamGroup>(QStringLiteral("GRP_CHASSISMODULE_1"), chassis) || !chassis)
            chassis = AddGroup(holder, QStringLiteral("GRP_CHASSISMODULE_1"));
        CAppParamGroup* module = AddGroup(chassis, QStringLiteral("GRP_MODULE_%1").arg(slot));
        AddUnsigned(module, userkeys::kSlotIndex, slot);
        AddText(module, userkeys::kEdsFile, edsFile);
        return module;
    }
};

TEST_F(ChassisModuleTest, TheModuleAnswersThroughTheBackplane)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(99, "--slots 2,3"));
    // Gives slot 2 an identity of its own. Its name has 36 characters, so the expected row ends
    // after 32, with the blank behind "Long".
    ASSERT_NO_FATAL_FAILURE(script("attr slot=2 class=1 instance=1 attribute=all hex=" +
                                   hexOf(identityReply(7, 9, 11, "Analog Input Module With A Long Name"))));
    CAppParamGroup* adapter = addDevice(QStringLiteral("DEVICE_1"));
    CAppParamGroup* module = addModule(adapter, 2, QStringLiteral("module.eds"));
    // The EDS says product 12 where the module answers 11, so exactly one box is expected, with
    // "module" in its text instead of "device".
    setIdentity(module, 7, 9, 12);
    // Expert mode is on purposely: the object buttons stay hidden although the mode would show
    // them for a device.
    SetExpertMode(1);
    open(module, CPageOnlineInfo::kChassisModuleMode);
    EXPECT_FALSE(button("11179")->isVisibleTo(page.get())) << "only the identity of a module";
    EXPECT_EQ(button("11131")->text(), u"&Get Informations from Module");
    refresh();
    EXPECT_EQ(shown("VENDOR"), u"7");
    EXPECT_EQ(shown("PRODUCT_NAME"), u"Analog Input Module With A Long ") << "32 characters";
    EXPECT_EQ(shown("REVISION"), u"V2.3");
    EXPECT_EQ(boxes(),
              QStringList{"The informations read from the module are different from the informations in "
                          "the EDS."});

    // A slot the backplane refuses: the message, and the rows unread.
    boxes().clear();
    // Slot 5 is not among the slots 2 and 3 the device was started with, so the backplane has no
    // module to pass the request to.
    CAppParamGroup* refused = addModule(adapter, 5, QStringLiteral("module.eds"));
    open(refused, CPageOnlineInfo::kChassisModuleMode);
    refresh();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().first().startsWith(u"Error reading parameters from the device.\n\n"))
        << boxes().first().toStdString();
    EXPECT_EQ(shown("VENDOR"), u"###");
    EXPECT_EQ(shown("PRODUCT_NAME"), u"###");

    // The module reset goes to the slot.
    boxes().clear();
    scene.links.sink.boxAnswers = {kAnswerYes};
    open(module, CPageOnlineInfo::kChassisModuleMode);
    button("11145")->click();
    // The question is the only box, so the reset sent to slot 2 was accepted.
    EXPECT_EQ(boxes(), QStringList{"This action will reset the module. Do you want to continue?"});
}

TEST_F(ChassisModuleTest, TheFlexModuleObjectOfTheAdapter)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(100));
    CAppParamGroup* flexList = AddGroup(GetEquipListLink()->GetRootGroup(), QStringLiteral("FLEX_LIST"));
    // The key begins with the first twelve characters of the EDS file name that addDevice() gives
    // the adapter; the module's flex rows are then expected in the cases below.
    AddGroup(flexList, QStringLiteral("000100000C00_FLEX"));
    CAppParamGroup* adapter = addDevice(QStringLiteral("DEVICE_1"));
    CAppParamGroup* module = addModule(adapter, 3, QStringLiteral("module.eds"));
    // The bytes the module must report, written as text. The page compares them with attribute 7
    // of the flex object.
    AddText(AddGroup(module, QStringLiteral("MODULAR")), QStringLiteral("EXTERNALID"),
            QStringLiteral("01 02 0A"));
    struct Case
    {
        const char* status;   // attribute 6, or a fail rule
        const char* identity; // attribute 7
        const char* shownStatus;
        const char* shownMatch;
        int boxes;
    };
    // The status is a little-endian word: 0100 shows 1 and 0200 shows 2, while 0500 shows 65535.
    // The identity matches if it begins with 01 02 0A: 01020a0b does in spite of its extra byte,
    // 01020b differs in the third, and 0102 is too short. In the last case the match is still
    // shown although the status read fails.
    const Case cases[] = {
        {"hex=0100", "hex=01020a0b", "1", "Matches the configuration", 0},
        {"hex=0500", "hex=01020b", "65535", "Differs from the configuration", 0},
        {"hex=0200", "hex=0102", "2", "Differs from the configuration", 0},
        {"fail", "hex=01020a", "###", "Matches the configuration", 1},
    };
    for (const Case& c : cases) {
        boxes().clear();
        if (std::string(c.status) == "fail") {
            // Nothing in the loop lifts this rule again, so the failing case has to stay last; a
            // case after it would find attribute 6 still refused. Instance 3 is the slot the
            // module was added under.
            ASSERT_NO_FATAL_FAILURE(
                script("fail service=0x0E class=0x7D instance=3 attribute=6 status=0x05"));
        } else {
            ASSERT_NO_FATAL_FAILURE(
                script(std::string("attr class=0x7D instance=3 attribute=6 ") + c.status));
        }
        ASSERT_NO_FATAL_FAILURE(script(std::string("attr class=0x7D instance=3 attribute=7 ") + c.identity));
        open(module, CPageOnlineInfo::kChassisModuleMode);
        // Checked before the refresh: without the flex rows in the display group the comparisons
        // below would say nothing about reading.
        ASSERT_NE(shown("MODULE_FLEX_STATUS"), u"<no row>");
        refresh();
        EXPECT_EQ(shown("MODULE_FLEX_STATUS"), QLatin1String(c.shownStatus)) << c.status;
        EXPECT_EQ(shown("MODULE_FLEX_MATCH"), QLatin1String(c.shownMatch)) << c.identity;
        EXPECT_EQ(boxes().size(), c.boxes) << boxes().join(u'|').toStdString();
    }
}

} // namespace
