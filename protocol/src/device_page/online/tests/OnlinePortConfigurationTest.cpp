// The port configuration of a live device against the Python test device on
// a loopback address of this test process, the session online: the rows a
// read fills and the keys it marks, the four writes pinned byte for byte
// from the device's log and read back, the refusals that send nothing.

#include "CQRN_OnlinePortConfiguration.h"

#include "LinkTestSupport.h"
#include "LoopbackCapture.h"
#include "OnlinePageFixture.h"
#include "UserConfigScene.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"

#include "QtTextPrinters.h"
#include "TestLoopback.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;
using korvo::test::Bytes;
using korvo::test::fromHex;

using Port = CQRN_OnlinePortConfiguration;

// The parameter joins the group before its address is set, because SetAddress looks the row up by
// key in that group. Addresses are given in host order.
CAppParamAddress* addAddress(CAppParamGroup* group, const QString& key, quint32 address, const QString& name)
{
    auto* param = new CAppParamAddress(key);
    param->SetName(name);
    group->SetAt(key, param);
    Port::SetAddress(key, address, group);
    return param;
}

// The network node and its port-configuration group with the rows a read
// and the writes use.
struct PortRows
{
    // The same address goes into the node and into the group's GEN_IPADDR. Requests go to the
    // group's address, while a read compares the device's answer with the node's and warns when
    // they differ. With both equal a read stays silent.
    explicit PortRows(quint32 configured)
    {
        addAddress(&node, QStringLiteral("NET_IPADDR"), configured, QStringLiteral("IP address"));
        group = AddGroup(&node, QStringLiteral("ONLINE_ADDRESS"));
        // The address type is 0 for DHCP, 1 for BOOTP and 2 for a static address. The display
        // names set here and below matter too, because the error boxes quote them.
        AddUnsigned(group, QStringLiteral("ENABLE_ADDRESS_TYPE"), 2)
            ->SetName(QStringLiteral("Address assignment"));
        AddUnsigned(group, QStringLiteral("ENABLE_DNS"), 0)->SetName(QStringLiteral("Name server lookup"));
        for (const char* key : {"GEN_IPADDR", "GEN_NEWIPADDR", "GEN_IPMASK", "GEN_IPGATEWAY",
                                "GEN_PRIMARY_DNS", "GEN_SECONDARY_DNS"})
            addAddress(group, QString::fromLatin1(key), 0, QString::fromLatin1(key));
        // Replaces the 0 that the loop above gave this row, since the requests take their
        // destination from it.
        Port::SetAddress(QStringLiteral("GEN_IPADDR"), configured, group);
        AddText(group, QStringLiteral("GEN_DOMAIN"), QString());
        AddText(group, QStringLiteral("NET_HOST"), QString())->SetName(QStringLiteral("Host name"));
        for (const char* key :
             {"READ_INTERFACE_SPEED", "READ_HALF_FULL_DUPLEX", "READ_LINK_STATUS", "READ_NEGO_STATUS"})
            AddUnsigned(group, QString::fromLatin1(key), 0);
        // The three WRITE rows feed the physical part and are separate from the READ rows, so a
        // read does not change what will be written.
        AddUnsigned(group, QStringLiteral("WRITE_AUTO_GENO"), 1);
        AddUnsigned(group, QStringLiteral("WRITE_FORCED_SPEED"), 100);
        AddUnsigned(group, QStringLiteral("WRITE_FORCED_DUPLEX_MODE"), 1);
    }
    quint32 number(const char* key) const
    {
        // A row that GetValue leaves untouched shows up as 0xEEEE, a number no test expects.
        quint32 value = 0xEEEE;
        group->GetValue(QString::fromLatin1(key), value);
        return value;
    }
    QString text(const char* key) const
    {
        QString value;
        group->GetValue(QString::fromLatin1(key), value);
        return value;
    }
    // Without a second argument this reads the port group. Pass the node to see NET_IPADDR, which
    // lies one level up.
    quint32 address(const char* key, CAppParamGroup* in = nullptr) const
    {
        quint32 value = 0;
        Port::GetAddress(QString::fromLatin1(key), value, in ? in : group);
        return value;
    }
    // The address as the group stores it, for the requests.
    quint32 stored() const { return htonl(address("GEN_IPADDR")); }

    CAppParamGroup node{QStringLiteral("NET_EQUIP_1")};
    CAppParamGroup* group = nullptr;
    QStringList failed;
    QStringList confirmed;
};

class PortConfigurationTest : public korvo::test::OnlinePageFixture
{
protected:
    void start(quint32 block, const std::string& extra = "")
    {
        // A fatal failure in startDevice ends just that function. This check passes it on, and the
        // tests wrap start in the same way so that they stop too.
        ASSERT_NO_FATAL_FAILURE(startDevice(block, extra));
        target = deviceIp;
    }
    // The Set_Attribute_Single requests the device received since the mark.
    std::vector<Bytes> setsSince(size_t mark) const
    {
        // Filters on the service byte 0x10, so the read requests in the same log do not disturb
        // the comparison. The mark is a position in the unfiltered log, taken with sent().size().
        std::vector<Bytes> sets;
        const std::vector<Bytes> all = sent();
        for (size_t i = mark; i < all.size(); ++i)
            if (!all[i].empty() && all[i][0] == 0x10)
                sets.push_back(all[i]);
        return sets;
    }
    std::string boxText() const { return scene.links.sink.boxes.join(u'|').toStdString(); }

    quint32 target = 0;
};

TEST_F(PortConfigurationTest, AReadFillsTheRowsAndMarksWhatTheDeviceGave)
{
    struct Case
    {
        const char* name;
        std::string script;
        quint32 addressType;
        quint32 dns;
        QStringList failed;
    };
    // The low four bits of config_control name the method and bit 0x10 switches DNS on, so 0x12 is
    // DHCP with DNS. The row numbers differ from the device's: device 0 (static) is row 2, 1
    // (BOOTP) is row 1, and 2 (DHCP) is row 0. Device value 3 has no row number and is reported as
    // failed.
    const Case cases[] = {
        {"a static device", "set config_control=0", 2, 0, {}},
        {"DHCP with DNS", "set config_control=0x12", 0, 1, {}},
        {"BOOTP", "set config_control=1", 1, 0, {}},
        {"a control the rows cannot hold: the row keeps its value",
         "set config_control=0x03",
         2,
         0,
         {"ENABLE_ADDRESS_TYPE"}},
        {"no Ethernet Link",
         "fail service=0x01 class=0xF6 status=0x08",
         2,
         0,
         {"READ_INTERFACE_SPEED", "READ_HALF_FULL_DUPLEX", "READ_LINK_STATUS", "READ_NEGO_STATUS"}},
    };
    // One device serves all the cases, so what a case sets in it lasts into the next one.
    ASSERT_NO_FATAL_FAILURE(start(61,
                                  " --hostname plc-7 --domain plant.lan --netmask 255.255.0.0"
                                  " --gateway 127.0.0.254 --name-server 10.0.0.2 --name-server2 10.0.0.3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the control value of the case before. Without it the 0x03 of the fourth case
        // would still stand in the fifth, which expects a static device and no failed address
        // type.
        ASSERT_NO_FATAL_FAILURE(script("set config_control=0"));
        ASSERT_NO_FATAL_FAILURE(script(c.script));
        // The link values can be read with one Get_Attributes_All (0x01) or singly with
        // Get_Attribute_Single (0x0E), so both must fail before the rows count as unread. The
        // failures are not taken back, which is why this case stands last.
        if (std::string(c.name) == "no Ethernet Link") {
            ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0xF6 status=0x08"));
        }
        PortRows rows(target);
        rows.group->SetValue(QStringLiteral("ENABLE_ADDRESS_TYPE"), 2u);
        Port port;
        // The read succeeds even when some rows could not be filled. Those keys land in the failed
        // list, and no box is shown for them.
        ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed))
            << boxText();
        EXPECT_EQ(rows.failed, c.failed);
        EXPECT_EQ(rows.number("ENABLE_ADDRESS_TYPE"), c.addressType);
        EXPECT_EQ(rows.number("ENABLE_DNS"), c.dns);
        // The address the device reports goes into GEN_NEWIPADDR, the row a later write takes the
        // new address from.
        EXPECT_EQ(rows.address("GEN_NEWIPADDR"), target);
        EXPECT_EQ(rows.address("GEN_IPMASK"), 0xFFFF0000u);
        EXPECT_EQ(rows.address("GEN_IPGATEWAY"), 0x7F0000FEu);
        EXPECT_EQ(rows.address("GEN_PRIMARY_DNS"), 0x0A000002u);
        EXPECT_EQ(rows.address("GEN_SECONDARY_DNS"), 0x0A000003u);
        EXPECT_EQ(rows.text("GEN_DOMAIN"), u"plant.lan");
        EXPECT_EQ(rows.text("NET_HOST"), u"plc-7");
        for (const char* key : {"GEN_NEWIPADDR", "GEN_IPADDR", "GEN_IPMASK", "GEN_PRIMARY_DNS",
                                "GEN_SECONDARY_DNS", "GEN_IPGATEWAY", "GEN_DOMAIN", "NET_HOST", "ENABLE_DNS"})
            EXPECT_TRUE(rows.confirmed.contains(QString::fromLatin1(key))) << key;
        if (c.failed.isEmpty()) {
            // Interface flags 0x0F: link active, full duplex, negotiated.
            EXPECT_EQ(rows.number("READ_INTERFACE_SPEED"), 100u);
            EXPECT_EQ(rows.number("READ_HALF_FULL_DUPLEX"), 1u);
            EXPECT_EQ(rows.number("READ_LINK_STATUS"), 1u);
            // The negotiation status is bits 2 to 4 of the flags: 0x0F shifted right by two is 3.
            // Bit 0 gives the link and bit 1 the duplex mode.
            EXPECT_EQ(rows.number("READ_NEGO_STATUS"), 3u);
            EXPECT_TRUE(rows.confirmed.contains(QStringLiteral("READ_NEGO_STATUS")));
        }
        EXPECT_TRUE(scene.links.sink.boxes.isEmpty()) << boxText();
    }
}

TEST_F(PortConfigurationTest, TheLinkFlagsAndNamesTheReadCannotTake)
{
    ASSERT_NO_FATAL_FAILURE(start(62));
    // Speed 1000 with negotiation status 7 (flags 0x1D), then 50 Mbit/s.
    struct Case
    {
        const char* name;
        std::string attributes;
        quint32 speed;
        quint32 negotiation;
        QStringList failed;
    };
    // Both numbers are sent low byte first: e8030000 is 0x3E8, or 1000, and 32000000 is 0x32, or
    // 50. Flags 0x1D are binary 11101, so bits 2 to 4 give 7, which the row takes as 5 while the
    // key is marked failed. A speed of 50 leaves 0 in its row.
    const Case cases[] = {
        {"status 7 becomes 5",
         "e8030000"
         "1d000000",
         1000,
         5,
         {"READ_NEGO_STATUS"}},
        {"a speed of no kind",
         "32000000"
         "0f000000",
         0,
         3,
         {"READ_INTERFACE_SPEED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes after speed and flags are the six of the physical address, which complete the
        // answer to a read of all attributes.
        ASSERT_NO_FATAL_FAILURE(
            script("attr class=0xF6 instance=1 attribute=all hex=" + c.attributes + "020100000000"));
        PortRows rows(target);
        Port port;
        ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed))
            << boxText();
        EXPECT_EQ(rows.number("READ_INTERFACE_SPEED"), c.speed);
        EXPECT_EQ(rows.number("READ_NEGO_STATUS"), c.negotiation);
        EXPECT_EQ(rows.failed, c.failed);
    }
    // Takes the scripted answer away, so the reads below get the device's own link values.
    ASSERT_NO_FATAL_FAILURE(script("attr class=0xF6 instance=1 attribute=all remove=1"));

    // A host name the device does not give leaves a row that is not listed
    // as it is, and empties a listed one.
    PortRows rows(target);
    rows.group->SetValue(QStringLiteral("NET_HOST"), QStringLiteral("kept"));
    CAppParam* host = nullptr;
    rows.group->GetAt<CAppParam>(QStringLiteral("NET_HOST"), host);
    // The first argument names flags to clear and the second flags to set. This call sets flag 1
    // and so takes the row off the list; (1, 0) lists it again.
    host->ModifyFlags(0, 1);
    Port port;
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    EXPECT_EQ(rows.text("NET_HOST"), u"kept");
    EXPECT_TRUE(host->IsFlagsEnable(1));
    host->ModifyFlags(1, 0);
    // The device was started without a host name. The same read that kept the text of the unlisted
    // row now empties it, because the row is listed.
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    EXPECT_EQ(rows.text("NET_HOST"), QString());
    ASSERT_NO_FATAL_FAILURE(script("set hostname=plc-9"));
    // Takes the row off the list once more, so the final check shows that the read itself lists it
    // again.
    host->ModifyFlags(0, 1);
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    EXPECT_EQ(rows.text("NET_HOST"), u"plc-9");
    EXPECT_FALSE(host->IsFlagsEnable(1)) << "a name read makes the row listed";
}

TEST_F(PortConfigurationTest, AReadTellsWhenTheConfiguredAddressDiffersAndWhenItFails)
{
    ASSERT_NO_FATAL_FAILURE(start(63));
    PortRows rows(0xC0A8010A);
    Port::SetAddress(QStringLiteral("GEN_IPADDR"), target, rows.group);
    Port port;
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    ASSERT_EQ(scene.links.sink.boxes.size(), 1);
    EXPECT_EQ(scene.links.sink.boxes[0],
              QStringLiteral("Warning. The IP address read from the device is %1 and the IP "
                             "address configured is 192.168.1.10.")
                  .arg(korvo::test::Ipv4Text(target).c_str()));
    EXPECT_EQ(rows.address("GEN_NEWIPADDR"), target) << "the read goes on";

    scene.links.sink.boxes.clear();
    // Both read services fail for the TCP/IP class 0xF5. Unlike the missing Ethernet Link of the
    // first test, which just marks its rows, this fails the read as a whole.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x01 class=0xF5 status=0x08"));
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x0E class=0xF5 status=0x08"));
    // A leftover entry, put in so that an empty list afterwards proves the read clears it even
    // when it fails.
    rows.failed = QStringList{QStringLiteral("old")};
    EXPECT_FALSE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    ASSERT_EQ(scene.links.sink.boxes.size(), 1);
    EXPECT_TRUE(scene.links.sink.boxes[0].startsWith(
        u"Error reading parameters from the device.\n\n Function Status: "))
        << boxText();
    EXPECT_TRUE(scene.links.sink.boxes[0].contains(u"CIP Status: ")) << boxText();
    EXPECT_TRUE(rows.failed.isEmpty()) << "the lists are emptied first";
    // The text of the box must also arrive among the sink's messages, word for word.
    EXPECT_TRUE(scene.links.sink.messages.contains(scene.links.sink.boxes[0]));
}

TEST_F(PortConfigurationTest, EachPartSendsItsOwnLayoutAndTheDeviceReadsItBack)
{
    ASSERT_NO_FATAL_FAILURE(start(64));
    PortRows rows(target);
    Port port;
    // Fills the rows from the device first, so GEN_NEWIPADDR holds its present address and the
    // TCP/IP part below does not move it.
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    const quint32 before = rows.stored();

    rows.group->SetValue(QStringLiteral("ENABLE_ADDRESS_TYPE"), 0u);
    rows.group->SetValue(QStringLiteral("ENABLE_DNS"), 1u);
    size_t mark = sent().size();
    port.WritePartToDevice(before, 1, rows.group, Port::kGeneralPart, rows.failed, rows.confirmed);
    // Attribute 3 of class 0xF5 takes four bytes, low byte first. DHCP is 2 and DNS adds 0x10,
    // which makes 12 00 00 00.
    EXPECT_EQ(setsSince(mark), std::vector<Bytes>{fromHex("10 03 20 F5 24 01 30 03 12 00 00 00")});
    EXPECT_EQ(rows.confirmed, QStringList({"ENABLE_ADDRESS_TYPE", "ENABLE_DNS"}));

    // DHCP: the TCP/IP part sends nothing and marks nothing.
    mark = sent().size();
    port.WritePartToDevice(before, 1, rows.group, Port::kTcpIpPart, rows.failed, rows.confirmed);
    EXPECT_TRUE(setsSince(mark).empty());
    EXPECT_TRUE(rows.confirmed.isEmpty() && rows.failed.isEmpty());

    // The TCP/IP part is sent for a static address, so the row goes back to 2. This changes the
    // local row alone: the device keeps the DHCP setting it was sent above.
    rows.group->SetValue(QStringLiteral("ENABLE_ADDRESS_TYPE"), 2u);
    rows.group->SetValue(QStringLiteral("GEN_DOMAIN"), QStringLiteral("lan"));
    Port::SetAddress(QStringLiteral("GEN_IPMASK"), 0xFF000000, rows.group);
    Port::SetAddress(QStringLiteral("GEN_IPGATEWAY"), 0x7F000001, rows.group);
    Port::SetAddress(QStringLiteral("GEN_PRIMARY_DNS"), 0x0A000002, rows.group);
    Port::SetAddress(QStringLiteral("GEN_SECONDARY_DNS"), 0x0A000003, rows.group);
    mark = sent().size();
    port.WritePartToDevice(before, 1, rows.group, Port::kTcpIpPart, rows.failed, rows.confirmed);
    Bytes expected = fromHex("10 03 20 F5 24 01 30 05");
    // The five addresses follow in the order address, mask, gateway, first and second name server,
    // each with its lowest byte first. 0x0A000002 goes out as 02 00 00 0A.
    for (quint32 value : {target, 0xFF000000u, 0x7F000001u, 0x0A000002u, 0x0A000003u})
        for (int shift = 0; shift < 32; shift += 8)
            expected.push_back(quint8(value >> shift));
    // The name is a 16-bit length, 03 00, then "lan" and one zero byte that makes the data even.
    for (quint8 byte : fromHex("03 00 6C 61 6E 00"))
        expected.push_back(byte);
    EXPECT_EQ(setsSince(mark), std::vector<Bytes>{expected}) << "the odd name has its pad, its length not";
    EXPECT_EQ(rows.confirmed.size(), 7);

    rows.group->SetValue(QStringLiteral("NET_HOST"), QStringLiteral("cell-12"));
    mark = sent().size();
    port.WritePartToDevice(before, 1, rows.group, Port::kHostNamePart, rows.failed, rows.confirmed);
    // Seven characters give the length 07 00, and the odd count again brings a closing zero byte
    // that the length leaves out.
    EXPECT_EQ(setsSince(mark),
              std::vector<Bytes>{fromHex("10 03 20 F5 24 01 30 06 07 00 63 65 6C 6C 2D 31 32 00")});
    EXPECT_EQ(rows.confirmed, QStringList({"NET_HOST"}));

    struct Link
    {
        quint32 autoNegotiate;
        quint32 speed;
        quint32 duplex;
        const char* data;
    };
    // The first two bytes hold the control bits, 1 for negotiation and 2 for full duplex; the next
    // two hold the forced speed. Forced 10 full duplex is 02 00 0A 00, and forced 100 half duplex
    // is 00 00 64 00. With negotiation on, the speed and duplex rows are ignored and go out as
    // zero.
    const Link physical[] = {
        {1, 10, 1, "01 00 00 00"},
        {0, 10, 1, "02 00 0A 00"},
        {0, 100, 0, "00 00 64 00"},
    };
    for (const Link& link : physical) {
        SCOPED_TRACE(link.data);
        rows.group->SetValue(QStringLiteral("WRITE_AUTO_GENO"), link.autoNegotiate);
        rows.group->SetValue(QStringLiteral("WRITE_FORCED_SPEED"), link.speed);
        rows.group->SetValue(QStringLiteral("WRITE_FORCED_DUPLEX_MODE"), link.duplex);
        mark = sent().size();
        port.WritePartToDevice(before, 1, rows.group, Port::kPhysicalPart, rows.failed, rows.confirmed);
        Bytes request = fromHex("10 03 20 F6 24 01 30 06");
        for (quint8 byte : fromHex(link.data))
            request.push_back(byte);
        EXPECT_EQ(setsSince(mark), std::vector<Bytes>{request});
        EXPECT_EQ(rows.failed, QStringList()) << boxText();
    }
    mark = sent().size();
    // The parts are numbered 0 to 3, so 4 is the first number outside them. It must send nothing.
    port.WritePartToDevice(before, 1, rows.group, 4, rows.failed, rows.confirmed);
    EXPECT_TRUE(setsSince(mark).empty()) << "no fifth part";

    // Read back from the device.
    PortRows again(target);
    // Reads into fresh rows, so the values below come from the device and not from what the test
    // wrote into its own rows. The address type is 0 again because the general part was last sent
    // with DHCP.
    ASSERT_TRUE(port.ReadFromDevice(again.group, again.stored(), 1, again.failed, again.confirmed));
    EXPECT_EQ(again.number("ENABLE_ADDRESS_TYPE"), 0u);
    EXPECT_EQ(again.number("ENABLE_DNS"), 1u);
    EXPECT_EQ(again.address("GEN_IPGATEWAY"), 0x7F000001u);
    EXPECT_EQ(again.address("GEN_SECONDARY_DNS"), 0x0A000003u);
    EXPECT_EQ(again.text("GEN_DOMAIN"), u"lan");
    EXPECT_EQ(again.text("NET_HOST"), u"cell-12");
    EXPECT_TRUE(scene.links.sink.boxes.isEmpty()) << boxText();
}

TEST_F(PortConfigurationTest, WritingAllSendsTheFourPartsInOrderAndMovesToTheNewAddress)
{
    ASSERT_NO_FATAL_FAILURE(start(65));
    // A second device stands on the next address with its own host name, so that the name read
    // later tells which of the two answered. It is given no log, so the requests counted below are
    // those the first device received.
    const quint32 second = target + 1;
    korvo::test::EipTestDevice other("--address " + korvo::test::Ipv4Text(second) +
                                     " --time-limit 90 --hostname second");
    ASSERT_TRUE(other.Ready()) << other.ReadyLine();
    PortRows rows(target);
    Port port;
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    // The new address alone is changed; the other rows keep what the read brought.
    Port::SetAddress(QStringLiteral("GEN_NEWIPADDR"), second, rows.group);
    const size_t mark = sent().size();
    port.WriteAllToDevice(rows.stored(), 1, rows.group, rows.failed, rows.confirmed);
    const std::vector<Bytes> sets = setsSince(mark);
    // All four writes reach the first device, including the physical part that follows the change
    // of address. The fatal check also guards the indexing below.
    ASSERT_EQ(sets.size(), 4u) << boxText();
    // Eight bytes cover the service, the path length and the path, which is enough to tell the
    // parts apart. The order is general, host name, TCP/IP, then physical. Both attribute 6 writes
    // look alike but for the class, 0xF5 or 0xF6.
    EXPECT_EQ(Bytes(sets[0].begin(), sets[0].begin() + 8), fromHex("10 03 20 F5 24 01 30 03"));
    EXPECT_EQ(Bytes(sets[1].begin(), sets[1].begin() + 8), fromHex("10 03 20 F5 24 01 30 06"));
    EXPECT_EQ(Bytes(sets[2].begin(), sets[2].begin() + 8), fromHex("10 03 20 F5 24 01 30 05"));
    EXPECT_EQ(Bytes(sets[3].begin(), sets[3].begin() + 8), fromHex("10 03 20 F6 24 01 30 06"));
    EXPECT_EQ(rows.failed, QStringList());
    // The sum is written out by part, in sending order: two general keys, one host name, seven for
    // TCP/IP and three physical ones.
    EXPECT_EQ(rows.confirmed.size(), 2 + 1 + 7 + 3);
    // Both places that hold the address must move together. If the node kept the old one, the next
    // read would find a difference and warn.
    EXPECT_EQ(rows.address("GEN_IPADDR"), second);
    EXPECT_EQ(rows.address("NET_IPADDR", &rows.node), second);

    // The next read reaches the device at the new address.
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    EXPECT_EQ(rows.text("NET_HOST"), u"second");
    other.Stop();
}

TEST_F(PortConfigurationTest, RefusedWritesTellWhyAndMarkTheirKeys)
{
    ASSERT_NO_FATAL_FAILURE(start(66));
    PortRows rows(target);
    Port port;
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    // Function status 0 with CIP status 9 means that the request got through and the device itself
    // turned it down. The 9 is the status scripted on the next line.
    const QString tail = QStringLiteral("\n\nAdditional information: function status 0. CIP status 9.");

    // The rule covers attribute 3 alone, so the physical part tested below is refused by the
    // device's own check and not by this script.
    ASSERT_NO_FATAL_FAILURE(script("fail service=0x10 class=0xF5 instance=1 attribute=3 status=0x09"));
    port.WritePartToDevice(rows.stored(), 1, rows.group, Port::kGeneralPart, rows.failed, rows.confirmed);
    EXPECT_EQ(rows.failed, QStringList({"ENABLE_ADDRESS_TYPE", "ENABLE_DNS"}));
    ASSERT_EQ(scene.links.sink.boxes.size(), 1);
    EXPECT_TRUE(scene.links.sink.boxes[0].startsWith(
        u"Error writing Address assignment and Name server lookup parameters in the device.\n\nStatus: "))
        << boxText();
    EXPECT_TRUE(scene.links.sink.boxes[0].endsWith(tail)) << boxText();

    // The device refuses a speed it does not have.
    scene.links.sink.boxes.clear();
    // A forced speed is sent with negotiation off; with it on, the 1000 would not reach the
    // device.
    rows.group->SetValue(QStringLiteral("WRITE_AUTO_GENO"), 0u);
    rows.group->SetValue(QStringLiteral("WRITE_FORCED_SPEED"), 1000u);
    port.WritePartToDevice(rows.stored(), 1, rows.group, Port::kPhysicalPart, rows.failed, rows.confirmed);
    EXPECT_EQ(rows.failed,
              QStringList({"WRITE_AUTO_GENO", "WRITE_FORCED_SPEED", "WRITE_FORCED_DUPLEX_MODE"}));
    ASSERT_EQ(scene.links.sink.boxes.size(), 1);
    EXPECT_TRUE(
        scene.links.sink.boxes[0].startsWith(u"Error writing Physical Interface parameters in the device."))
        << boxText();

    // Names that do not fit the request are refused before anything goes.
    struct Long
    {
        const char* key;
        int length;
        int part;
        const char16_t* message;
    };
    const Long names[] = {
        {"NET_HOST", 600, Port::kHostNamePart, u"Error writing Host name parameter in the device."},
        {"GEN_DOMAIN", 2000, Port::kTcpIpPart, u"Error writing TCP/IP parameters in the device."},
        {"GEN_DOMAIN", 600, Port::kTcpIpPart, u"Error writing TCP/IP parameters in the device."},
    };
    // Each name goes through a part that carries it. The two lengths for the domain name must both
    // be refused with the same message.
    for (const Long& name : names) {
        SCOPED_TRACE(name.key);
        scene.links.sink.boxes.clear();
        rows.group->SetValue(QString::fromLatin1(name.key), QString(name.length, u'x'));
        const size_t mark = sent().size();
        port.WritePartToDevice(rows.stored(), 1, rows.group, name.part, rows.failed, rows.confirmed);
        // Compares the count of all logged requests and not just the writes, so a request sent to
        // prepare the write would show as well.
        EXPECT_EQ(sent().size(), mark) << "nothing is sent";
        // Looks for one key because the TCP/IP part carries several rows besides the domain name.
        EXPECT_TRUE(rows.failed.contains(QString::fromLatin1(name.key)));
        EXPECT_TRUE(rows.confirmed.isEmpty());
        ASSERT_EQ(scene.links.sink.boxes.size(), 1);
        EXPECT_TRUE(scene.links.sink.boxes[0].startsWith(QString::fromUtf16(name.message))) << boxText();
        // Empties the name again, so the next case is refused for its own text and not for one
        // left behind.
        rows.group->SetValue(QString::fromLatin1(name.key), QString());
    }
    EXPECT_EQ(rows.address("GEN_IPADDR"), target) << "a refused TCP/IP part keeps the address";
}

TEST_F(PortConfigurationTest, AddressesByKey)
{
    PortRows rows(0x0A000001);
    quint32 value = 0;
    // No device is started here: these calls work on the parameter groups alone.
    EXPECT_TRUE(Port::GetAddress(QStringLiteral("NET_IPADDR"), value, &rows.node));
    EXPECT_EQ(value, 0x0A000001u);
    // The row exists but holds text, so finding the key is not enough: the parameter must also be
    // an address.
    EXPECT_FALSE(Port::GetAddress(QStringLiteral("GEN_DOMAIN"), value, rows.group)) << "not an address";
    EXPECT_FALSE(Port::SetAddress(QStringLiteral("MISSING"), 1, rows.group));
    // Called with the port group, this writes NET_IPADDR in the node above it. Called with the
    // node, which has no parent, it gives false.
    EXPECT_TRUE(Port::SetParentAddress(0xC0A80102, rows.group));
    EXPECT_EQ(rows.address("NET_IPADDR", &rows.node), 0xC0A80102u);
    EXPECT_FALSE(Port::SetParentAddress(1, &rows.node)) << "the node has no parent";
    CAppParamAddress* address = nullptr;
    rows.node.GetAt<CAppParamAddress>(QStringLiteral("NET_IPADDR"), address);
    QByteArray bytes;
    // Host-order 0xC0A80102 is stored as the bytes c0 a8 01 02, so the result does not depend on
    // the byte order of the machine.
    address->GetData(bytes);
    EXPECT_EQ(bytes.toHex().toStdString(), "c0a80102") << "first octet first";
}

// An independent dissector reads the TCP/IP settings, the host name and
// the interface control as written: the interface configuration's
// addresses in their wire order, the padded domain name, nothing malformed.
TEST_F(PortConfigurationTest, TsharkDecodesThePartsAsWritten)
{
    if (!korvo::test::haveProgram("tshark"))
        GTEST_SKIP() << "tshark not found; the writes are not decoded";
    // The capture filter needs the address before the device exists, so it is worked out here in
    // the same way as in startDevice: block 96 is 0x60, which gives 0x7F006002. The two numbers
    // must be changed together, and the check after start confirms that they match.
    const quint32 expected = korvo::test::OwnLoopback(0x7F006002u);
    const std::string file = (logFolder / "port.pcapng").string();
    korvo::test::LoopbackCapture capture("host " + korvo::test::Ipv4Text(expected) + " and tcp port 44818",
                                         30, file);
    // The capture has to run before the device starts, so that the driver's connection is in the
    // file from its first packet.
    if (!capture.Running())
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    ASSERT_NO_FATAL_FAILURE(start(96));
    ASSERT_EQ(target, expected);
    PortRows rows(target);
    Port port;
    ASSERT_TRUE(port.ReadFromDevice(rows.group, rows.stored(), 1, rows.failed, rows.confirmed));
    Port::SetAddress(QStringLiteral("GEN_IPMASK"), 0xFFFFFF00, rows.group);
    Port::SetAddress(QStringLiteral("GEN_IPGATEWAY"), target - 1, rows.group);
    Port::SetAddress(QStringLiteral("GEN_PRIMARY_DNS"), 0x0A000002, rows.group);
    rows.group->SetValue(QStringLiteral("GEN_DOMAIN"), QStringLiteral("lan"));
    rows.group->SetValue(QStringLiteral("NET_HOST"), QStringLiteral("cell-12"));
    // The domain name has three letters and the host name seven, both odd, so the pad byte of each
    // is put before the dissector.
    port.WritePartToDevice(rows.stored(), 1, rows.group, Port::kTcpIpPart, rows.failed, rows.confirmed);
    port.WritePartToDevice(rows.stored(), 1, rows.group, Port::kHostNamePart, rows.failed, rows.confirmed);
    // No WRITE row was changed, so this sends the default with negotiation on, which the last
    // expected line looks for.
    port.WritePartToDevice(rows.stored(), 1, rows.group, Port::kPhysicalPart, rows.failed, rows.confirmed);
    ASSERT_TRUE(scene.links.sink.boxes.isEmpty()) << boxText();
    // The capture must be finished before its file is decoded.
    ASSERT_TRUE(capture.Finish());

    const std::string decoded = korvo::test::DecodeCapture(file, "-V -Y cip");
    // The second name server was not set and the device was started without one, so it must decode
    // as 0.0.0.0. Both attributes numbered 6 are told apart by the names the dissector prints.
    const std::vector<std::string> lines = {
        "Attribute: 5 (Interface Configuration)",  "IP Address: " + korvo::test::Ipv4Text(target),
        std::string("Subnet Mask: 255.255.255.0"), "Gateway: " + korvo::test::Ipv4Text(target - 1),
        std::string("Name Server: 10.0.0.2"),      std::string("Name Server2: 0.0.0.0"),
        std::string("Domain Name: lan"),           std::string("Attribute: 6 (Host Name)"),
        std::string("Hostname: cell-12"),          std::string("Attribute: 6 (Interface Control)"),
        std::string("Auto-negotiate: Enabled")};
    // Each line is searched for on its own, so the order in which the packets decode does not
    // matter.
    for (const std::string& line : lines)
        EXPECT_NE(decoded.find(line), std::string::npos) << line;
    // The lines above could all be present in a request with a bad length, so the decoded text is
    // also searched for complaints.
    EXPECT_EQ(korvo::test::CaptureComplaints(decoded), "") << decoded;
}

} // namespace
