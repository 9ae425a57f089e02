// The network detection: the scan of the devices answering in a network
// namespace of the test's own (only its loopback up, so the limited
// broadcast stays inside it), the nodes it builds, the names of the
// network list, and the modular query's reading of replies.

#include "CommandScene.h"
#include "NetworkScanScene.h"
#include "EipTestDevice.h"
#include "OwnNetwork.h"
#include "UserModularQuery.h"
#include "UserNetwork.h"

#include "BaseConfigModel.h"
#include "BaseDllRules.h"
#include "COnlineSession.h"
#include "CBaseLnkConfig.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvo::test {
namespace {

// Checks network detection at three depths. Some tests hand prepared device records to the tree
// builder and read the nodes and names it makes; others call the address, pattern and chassis
// rules directly, without a scene. The scan tests run the detect command against test devices in a
// network namespace: they set the module's address and time limit, go online through a chosen
// adapter, run the scan, then read nodes and messages. The tree, the chosen adapter and the
// session are shared between tests, so the fixture clears old nodes first and goes offline
// afterwards.
constexpr unsigned kCmdDetect = 0xFFFF0003u;

CAppParamGroup* networkRoot()
{
    return GetNetConfigLink()->GetRootGroup();
}

QString textOf(CAppParamGroup* group, const QString& key)
{
    QString text;
    group->GetValue(key, text);
    return text;
}

// Returns a copy of the bytes, which stays valid after the node is removed, or an empty array when
// the node has no such parameter.
QByteArray bytesOf(CAppParamGroup* group, const QString& key)
{
    CAppParamArray* array = nullptr;
    if (!group->GetAt(key, array) || !array)
        return {};
    return QByteArray(array->GetData(), int(array->GetSize()));
}

// Makes the least a record needs to become a node: an address in stored byte order and a product
// name. The copy stops one byte short of the field, leaving the last byte for the terminator.
std::unique_ptr<stEquipment> detected(quint32 ipStored, const char* name)
{
    auto record = std::make_unique<stEquipment>();
    record->stIdentity.dwIpAddress = ipStored;
    std::strncpy(record->stIdentity.szProductName, name, sizeof record->stIdentity.szProductName - 1);
    return record;
}

// The detected nodes of an earlier test go first.
void clearDetectedNodes()
{
    // The three prefixes take in devices, chassis and modules but not the NET_TEMP template, which
    // later tests need in place.
    for (const QString& prefix :
         {QStringLiteral("NET_EQUIP"), QStringLiteral("NET_CHASSIS"), QStringLiteral("NET_MODULE")})
        for (CAppParamGroup* node : DetectedNodes(prefix))
            networkRoot()->RemoveParam(node->GetKey());
}

class NetworkDetectionTest : public ::testing::Test
{
protected:
    void SetUp() override { clearDetectedNodes(); }
    void TearDown() override
    {
        // Adapter 0 stands for the automatic choice. Going offline here also covers a test that
        // stopped at a failed ASSERT while still online, and the session is tested for null first.
        SetSelectedAdapterIp(0);
        if (COnlineSession* session = GetOnlineSession())
            session->GoOffline();
    }
    RecordingSink& sink() { return scene.links().sink; }
    QStringList messagesAt(int level) { return LinesAtLevel(sink(), level); }
    void setModuleAddress(quint32 ipStored) { ASSERT_TRUE(SetScannerAddress(ipStored)); }
    // Bounds the scan through the resource it is configured by, in milliseconds, so the scan tests
    // do not wait for the shipped limit.
    void setTimeLimit(quint32 ms)
    {
        ASSERT_EQ(GetNetConfigLink()->GetResources()->SetValue(
                      QStringLiteral("SYS_CONST\\MAX_TIME_NETWORK_DETECTION"), ms),
                  1);
    }

    CommandScene scene;
};

TEST_F(NetworkDetectionTest, TheRootIsNamedAfterTheChosenAdapter)
{
    CUserRuleNameNetRoot rule;
    SetSelectedAdapterIp(0);
    // The rule takes its text from the chosen adapter and not from a node, which is why null is
    // enough as its argument.
    EXPECT_EQ(rule.GetValue(nullptr), QStringLiteral("Network (Automatic)"));
    SetSelectedAdapterIp(StoredAddress(10, 0, 0, 5));
    EXPECT_EQ(rule.GetValue(nullptr), QStringLiteral("Network (10.0.0.5)"));
}

// The address reads in the format the network description gives it.
TEST_F(NetworkDetectionTest, ADeviceNodeIsNamedAfterItsProductAndAddress)
{
    CUserNetwork network;
    auto record = detected(StoredAddress(192, 168, 1, 20), "Adapter");
    network.BuildNetworkTree(record.get());
    auto unnamed = detected(StoredAddress(192, 168, 1, 21), "");
    network.BuildNetworkTree(unnamed.get());
    const QList<CAppParamGroup*> devices = DetectedNodes(QStringLiteral("NET_EQUIP"));
    ASSERT_EQ(devices.size(), 2);
    CUserRuleNameNetEquipment rule;
    // Each part of the address is padded with blanks to three characters, so 1 reads "  1" and 20
    // reads " 20". A device without a product name keeps the separator in front of its address.
    EXPECT_EQ(rule.GetValue(devices[0]), QStringLiteral("Adapter : 192.168.  1. 20"));
    EXPECT_EQ(rule.GetValue(devices[1]), QStringLiteral(" : 192.168.  1. 21"));
    auto* bare = new CAppParamGroup(QStringLiteral("BARE"));
    // This node never enters the tree, so the test owns it and frees it.
    std::unique_ptr<CAppParamGroup> owner(bare);
    EXPECT_EQ(rule.GetValue(bare), QStringLiteral("[???.???.???.???]"));
    EXPECT_EQ(rule.GetValue(nullptr), QStringLiteral("[???.???.???.???]"));
}

TEST_F(NetworkDetectionTest, TheTreeOfADeviceHoldsItsAddressNameAndMacAndKeepsTheTemplates)
{
    CAppParam* templ = nullptr;
    ASSERT_TRUE(networkRoot()->GetAt(QStringLiteral("NET_TEMP"), templ) && templ);
    // Nodes are made from this template, so its flags are noted now and compared at the end, to
    // show that changing the copies left it alone.
    const quint32 templateFlags = templ->GetFlags();
    CUserNetwork network;
    auto record = detected(StoredAddress(10, 1, 2, 3), "Plain Device");
    const quint8 mac[6] = {0x02, 0x01, 0x0A, 0x01, 0x02, 0x03};
    std::memcpy(record->byMacAddress, mac, 6);
    std::memcpy(record->szHostName, "plc-one", 7);
    // The seven characters of "plc-one" are copied without a terminator. The length field tells
    // where the name ends.
    record->wHostNameLength = 7;
    network.BuildNetworkTree(record.get());
    auto noIdentity = detected(StoredAddress(10, 1, 2, 4), "Second");
    network.BuildNetworkTree(noIdentity.get());

    const QList<CAppParamGroup*> devices = DetectedNodes(QStringLiteral("NET_EQUIP"));
    ASSERT_EQ(devices.size(), 2);
    EXPECT_NE(devices[0]->GetKey(), devices[1]->GetKey());
    EXPECT_FALSE(devices[0]->IsFlagsEnable(1));
    EXPECT_EQ(devices[0]->GetName(), QStringLiteral("Plain Device"));
    EXPECT_EQ(bytesOf(devices[0], QStringLiteral("NET_IPADDR")), QByteArray("\x0A\x01\x02\x03", 4));
    EXPECT_EQ(bytesOf(devices[0], QStringLiteral("NET_MAC_ADDRESS")),
              QByteArray(reinterpret_cast<const char*>(mac), 6));
    EXPECT_EQ(textOf(devices[0], QStringLiteral("NET_HOST")), QStringLiteral("plc-one"));
    // Without a host name the template's stays; without an identity object
    // the file name says so.
    EXPECT_EQ(textOf(devices[1], QStringLiteral("NET_HOST")), QString());
    EXPECT_EQ(textOf(devices[0], QStringLiteral("INF_FILE_NAME")), QStringLiteral("No EtherNet/IP device"));
    EXPECT_EQ(templ->GetFlags(), templateFlags);
    EXPECT_EQ(textOf(templ->GetGroup(), QStringLiteral("NET_HOST")), QString());
    EXPECT_TRUE(DetectedNodes(QStringLiteral("NET_CHASSIS")).isEmpty());
}

TEST_F(NetworkDetectionTest, AModularDeviceGetsAChassisBelowItAndItsSlotsBelowTheChassis)
{
    CUserNetwork network;
    auto record = detected(StoredAddress(10, 1, 2, 5), "Station");
    // Module 0 repeats the identity of the equipment itself, while the other three slots hold
    // default identities, which the tree shows as empty. The module count and the size of the list
    // are kept equal at 4.
    record->pEquipmentEds = std::make_unique<CEdsFileName>(1, 12, 7, 1, 1);
    record->pChassisEds = std::make_unique<CEdsFileName>();
    record->wModuleCount = 4;
    record->pModuleEds.assign(4, CEdsFileName());
    record->pModuleEds[0] = *record->pEquipmentEds;
    network.BuildNetworkTree(record.get());

    const QList<CAppParamGroup*> devices = DetectedNodes(QStringLiteral("NET_EQUIP"));
    const QList<CAppParamGroup*> chassis = DetectedNodes(QStringLiteral("NET_CHASSIS"));
    const QList<CAppParamGroup*> modules = DetectedNodes(QStringLiteral("NET_MODULE"));
    ASSERT_EQ(devices.size(), 1);
    ASSERT_EQ(chassis.size(), 1);
    ASSERT_EQ(modules.size(), 4);
    // A node's place is given by the key it refers to: the chassis names the device and each
    // module names the chassis. That is how the three levels are checked although the nodes are
    // found by prefix.
    EXPECT_EQ(chassis[0]->GetRef(), devices[0]->GetKey());
    for (CAppParamGroup* module : modules) {
        EXPECT_EQ(module->GetRef(), chassis[0]->GetKey());
        EXPECT_FALSE(module->IsFlagsEnable(1));
    }
    EXPECT_EQ(modules[1]->GetName(), QStringLiteral("[Empty]"));
    EXPECT_EQ(textOf(modules[1], QStringLiteral("INF_FILE_NAME")), QString());
    // The identities end with the tree build.
    EXPECT_FALSE(record->pEquipmentEds);
    EXPECT_FALSE(record->pChassisEds);
    EXPECT_TRUE(record->pModuleEds.empty());
}

TEST(NetworkDetectionRules, AddressesEndingIn0Or255AndTheModulesOwnAreSkipped)
{
    CUserNetwork network;
    const quint8 module[4] = {192, 168, 1, 10};
    // The address is copied byte by byte in network order, the same order in which the candidates
    // are passed.
    std::memcpy(network.m_dwModuleIp, module, 4);
    const struct
    {
        quint8 ip[4];
        int accepted;
    } cases[] = {
        {{192, 168, 1, 20}, 1}, {{192, 168, 1, 0}, 0}, {{192, 168, 1, 255}, 0},
        {{192, 168, 1, 10}, 0}, {{10, 168, 1, 10}, 1}, {{192, 168, 255, 1}, 1},
    };
    for (const auto& check : cases)
        EXPECT_EQ(network.AcceptDetectedAddress(check.ip), check.accepted)
            << int(check.ip[0]) << "." << int(check.ip[3]);
}

TEST(NetworkDetectionRules, TheModulesOfAPatternAreTheElementsThatDifferFromTheEmptyOne)
{
    stEquipment record;
    record.pChassisEds = std::make_unique<CEdsFileName>();
    stQuery query;
    query.elementSize = 4;
    query.pattern = QStringLiteral("00 00 00 00");
    // 16 bytes and a partial element of two.
    QByteArray reply(16, '\0');
    // With elements of 4 bytes, these two bytes fall into element 1 (bytes 4 to 7), which becomes
    // "01 00 0A 00". Element 0 belongs to slot 1, so this one lands in slot 2. The two trailing 05
    // bytes do not fill an element and give no module.
    reply[4] = 0x01;
    reply[6] = 0x0A;
    reply.append(QByteArray("\x05\x05", 2));
    record.wModuleCount = 5;
    record.pModuleEds.assign(5, CEdsFileName());
    EXPECT_EQ(ReadModulesFromPattern(int(reply.size()), query, reply, &record), 1);
    EXPECT_EQ(record.pModuleEds[2].GetExternalID(), QByteArray("01 00 0A 00"));
    for (int slot : {1, 3, 4}) {
        EXPECT_EQ(record.pModuleEds[size_t(slot)].GetExternalID(), QByteArray()) << slot;
        EXPECT_EQ(record.pModuleEds[size_t(slot)].GetProductName(), QByteArray("[Empty]")) << slot;
    }
    // An element size of 0 cuts nothing.
    query.elementSize = 0;
    EXPECT_EQ(ReadModulesFromPattern(int(reply.size()), query, reply, &record), 0);
}

TEST(NetworkDetectionRules, ABackplaneReplyShorterThanTheChassisRecordIsRefused)
{
    stChassisInfo chassis;
    // The record takes 14 bytes, so 13 is the longest reply that must still be refused.
    EXPECT_FALSE(chassis.Read(QByteArray(13, '\x01')));
    // Two-byte values have their low byte first: 04 00 is 4 slots, 0C 00 is type 12 and 2A 00 is
    // code 42. The length is passed because the reply contains zeros.
    const QByteArray reply("\x04\x00\xFF\xFF\x01\x00\x0C\x00\x2A\x00\x02\x03\x00\x00", 14);
    ASSERT_TRUE(chassis.Read(reply));
    EXPECT_EQ(chassis.slotCount, 4);
    EXPECT_EQ(chassis.vendor, 1);
    EXPECT_EQ(chassis.productType, 12);
    EXPECT_EQ(chassis.productCode, 42);
    EXPECT_EQ(chassis.major, 2);
    EXPECT_EQ(chassis.minor, 3);
}

TEST(NetworkDetectionRules, AStringMissingFromTheTableNamesItsId)
{
    EXPECT_EQ(LoadStringOrId(35008), QStringLiteral("Network"));
    EXPECT_EQ(LoadStringOrId(35005), QStringLiteral("No EtherNet/IP device"));
    EXPECT_EQ(LoadStringOrId(64999), QStringLiteral("String 64999 not found"));
}

class NetworkScanTest : public NetworkDetectionTest
{
protected:
    // The base setup comes first so that old nodes are cleared in any case. Where no namespace can
    // be made, the skip keeps the test body from running, so no broadcast reaches the real
    // network.
    void SetUp() override
    {
        NetworkDetectionTest::SetUp();
        if (!network.Ready())
            GTEST_SKIP() << "no network namespace may be made here: " << network.Error();
    }
    bool goOnline(quint32 adapterStored)
    {
        // The adapter is chosen before the session goes online, so that the session is opened with
        // it.
        SetSelectedAdapterIp(adapterStored);
        return GetOnlineSession()->GoOnline() == 1;
    }
    int detect()
    {
        // Earlier lines are dropped so that the message counts belong to this scan alone. The one
        // prepared answer, 1, is for the box that asks about the broadcast.
        sink().messages.clear();
        sink().levels.clear();
        sink().boxAnswers = {1};
        return scene.run(scene.network(), kCmdDetect);
    }
    OwnNetwork network;
};

TEST_F(NetworkScanTest, EachAnsweringDeviceBecomesOneNodeWithItsNameAndAddress)
{
    // Four addresses cover the cases: .2 answers normally, .3 answers twice, .4 is also the
    // module's own, and .255 has an ending that is refused. The expected result is two nodes, with
    // .3 reported twice and one duplicate error.
    EipTestDevice devices("--addresses 127.0.1.2,127.0.1.3,127.0.1.4,127.0.1.255 --broadcast 255.255.255.255 "
                          "--time-limit 60");
    ASSERT_TRUE(devices.Ready()) << devices.ReadyLine();
    // The devices are adjusted before the scan starts, because the host name and the doubled
    // answer must be in effect when the broadcast arrives.
    devices.Control("set device=127.0.1.2 hostname=first-plc");
    devices.Control("set device=127.0.1.3 listidentity=duplicate");
    setModuleAddress(StoredAddress(127, 0, 1, 4));
    setTimeLimit(1500);
    ASSERT_TRUE(goOnline(StoredAddress(127, 0, 1, 1))) << sink().boxes.join(u'\n').toStdString();
    EXPECT_EQ(detect(), 1);

    const QStringList info = messagesAt(2);
    EXPECT_EQ(info.count(QStringLiteral("Device detected: 127.0.1.2")), 1) << info.join(u'\n').toStdString();
    EXPECT_EQ(info.count(QStringLiteral("Device detected: 127.0.1.3")), 2);
    EXPECT_FALSE(info.contains(QStringLiteral("Device detected: 127.0.1.4")));
    EXPECT_FALSE(info.contains(QStringLiteral("Device detected: 127.0.1.255")));
    const QStringList errors = messagesAt(0);
    EXPECT_EQ(
        errors.count(QStringLiteral("Duplicate IP address on the network: 127.0.1.3, or previous Network "
                                    "Detection may be cancelled. Retry at a later time if it was "
                                    "cancelled.\n")),
        1)
        << errors.join(u'\n').toStdString();

    const QList<CAppParamGroup*> devicesFound = DetectedNodes(QStringLiteral("NET_EQUIP"));
    ASSERT_EQ(devicesFound.size(), 2);
    CUserRuleNameNetEquipment rule;
    QStringList names;
    for (CAppParamGroup* node : devicesFound)
        names.append(rule.GetValue(node));
    // Sorted so that the order in which the devices answered does not matter.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Test Adapter 1 : 127.  0.  1.  2"),
                                  QStringLiteral("Test Adapter 2 : 127.  0.  1.  3")}));
    for (CAppParamGroup* node : devicesFound) {
        if (bytesOf(node, QStringLiteral("NET_IPADDR")) != QByteArray("\x7F\x00\x01\x02", 4))
            continue;
        EXPECT_EQ(textOf(node, QStringLiteral("NET_HOST")), QStringLiteral("first-plc"));
        EXPECT_EQ(bytesOf(node, QStringLiteral("NET_MAC_ADDRESS")),
                  QByteArray("\x02\x01\x7F\x00\x01\x02", 6));
    }
    devices.Stop();
}

TEST_F(NetworkScanTest, FailingObjectReadsLeaveTheMacAndHostNameOut)
{
    EipTestDevice device("--address 127.0.2.2 --broadcast 255.255.255.255 --time-limit 60 --hostname named "
                         "--fail 0x0E/0xF6/any/any=0x08 --fail 0x01/0xF6/any/any=0x08 "
                         "--fail 0x0E/0xF5/any/any=0x08 --fail 0x01/0xF5/any/any=0x08");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    setModuleAddress(StoredAddress(127, 0, 2, 9));
    setTimeLimit(1000);
    ASSERT_TRUE(goOnline(StoredAddress(127, 0, 2, 1)));
    // The nodes are what count here, so the command's result is not checked. The device is still
    // found when these reads fail, and its hardware address keeps six zero bytes.
    detect();
    const QList<CAppParamGroup*> found = DetectedNodes(QStringLiteral("NET_EQUIP"));
    ASSERT_EQ(found.size(), 1) << messagesAt(0).join(u'\n').toStdString();
    EXPECT_EQ(bytesOf(found[0], QStringLiteral("NET_MAC_ADDRESS")), QByteArray(6, '\0'));
    EXPECT_EQ(textOf(found[0], QStringLiteral("NET_HOST")), QString());
    device.Stop();
}

TEST_F(NetworkScanTest, WithoutTheModulesAddressTheScanStopsWithItsMessage)
{
    ASSERT_TRUE(goOnline(StoredAddress(127, 0, 3, 1)));
    // Removed after going online, so the scan itself meets the missing address and the session
    // does not. It must stop with a single error line and before the broadcast question, hence the
    // check for no boxes.
    GetUserConfigRoot()->RemoveParam(QStringLiteral("TCPIP\\GEN_IPADDR"));
    detect();
    EXPECT_EQ(messagesAt(0), QStringList{QStringLiteral("Exception in the function ScanNetwork.\n")});
    EXPECT_TRUE(sink().boxes.isEmpty()) << "the broadcast was asked for";
}

TEST_F(NetworkScanTest, OfflineTheCommandIsNotOffered)
{
    // Asked before and after going online with the same scene, so the session's state is what
    // changes the answer from 0 to 1.
    EXPECT_EQ(scene.ask(scene.network(), kCmdDetect), 0);
    ASSERT_TRUE(goOnline(StoredAddress(127, 0, 4, 1)));
    EXPECT_EQ(scene.ask(scene.network(), kCmdDetect), 1);
}

} // namespace
} // namespace korvo::test
