// The device names of a configuration, the device-name and connection
// nodes below every named node of the tree, the device label and the slot
// order of modules.
#include "UserTreeNodesScene.h"

#include "UserConnectionNodes.h"
#include "UserConfigModel.h"
#include "UserDeviceNames.h"

#include "BaseConfigModel.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace korvo::test;

// Builds trees of devices, local slaves, tags and chassis modules in a scene, then runs the
// naming, branch-building, labelling and sorting functions on them and compares item texts, tree
// records and message boxes. A device's values live in its parameter group; RebuildConnectionNodes
// turns them into a device-name item with connection items below it, and later changes reach the
// texts only through a refresh or another rebuild. The three numbers select the protocol strings
// that a rejected name must show.
constexpr unsigned kNameTakenText = 13606;
constexpr unsigned kBadFirstCharacterText = 13604;
constexpr unsigned kBadCharacterText = 13605;

class UserDeviceNodesTest : public ::testing::Test
{
protected:
    // Goes from a tree item to the record behind it, which holds the node type and the parameter
    // the item stands for.
    CTreeNode* recordOf(HTREEITEM item) const
    {
        return scene.scene.config()->GetTreeViewNode().GetRecord(item);
    }
    // After a rebuild this is the device-name item of the node. It is null for a node without
    // children, which the test with the unnamed device relies on.
    HTREEITEM firstChild(CAppParam* node) const { return scene.tree().GetChildItem(scene.itemOf(node)); }
    TreeNodesScene scene;
};

QString Name(const char* text)
{
    return QString::fromLatin1(text);
}

// Candidates run from DEVICE-A to DEVICE-Z, then DEVICEA-A to DEVICEA-Z, then DEVICEB-A. With 27
// taken, 26 use up the first series and one uses DEVICEA-A, so DEVICEA-B is next; 52 use up two
// series.
TEST(UserDeviceNames, DefaultNamesSkipThoseOfOtherNodes)
{
    struct Case
    {
        const char* label;
        int othersTaking;  // DEVICE-A, DEVICE-B, ... in candidate order
        bool ownNameFirst; // the numbered device itself holds DEVICE-A
        const char* expected;
    };
    const Case cases[] = {
        {"none taken", 0, false, "DEVICE-A"},     {"two taken", 2, false, "DEVICE-C"},
        {"all 26 taken", 26, false, "DEVICEA-A"}, {"27 taken", 27, false, "DEVICEA-B"},
        {"52 taken", 52, false, "DEVICEB-A"},     {"its own name", 0, true, "DEVICE-A"},
    };
    for (const Case& check : cases) {
        // A new scene for each row, so that names taken in one row do not count in the next.
        TreeNodesScene fresh;
        for (int index = 0; index < check.othersTaking; ++index) {
            QString name;
            // The names to occupy come from the function itself. No device has the number 1000, so
            // every name given out so far counts as taken by another and each pass yields the next
            // candidate.
            MakeDefaultTopicName(name, 1000);
            fresh.addDevice(QStringLiteral("DEVICE_%1").arg(index), quint32(index + 10), name);
        }
        // Number 7 is also the one asked for below: a name held by the device itself stays
        // available to it.
        if (check.ownNameFirst)
            fresh.addDevice(QStringLiteral("OWN"), 7, QStringLiteral("DEVICE-A"));
        // A node without a number takes no name away.
        fresh.addNode(QStringLiteral("LOOSE"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), std::nullopt,
                      QString::fromLatin1(check.expected));
        QString name;
        MakeDefaultTopicName(name, 7);
        EXPECT_EQ(name.toStdString(), check.expected) << check.label;
    }
}

// A name is checked first against those of the other devices, then by its first character, then by
// the remaining ones. The first check that fails decides the one message shown.
TEST_F(UserDeviceNodesTest, NamesAreCheckedInTheirOrderWithTheirMessage)
{
    scene.addDevice(QStringLiteral("PUMP"), 2, QStringLiteral("PUMP-1"));
    // A name that breaks the character rules yet is in use, which makes the order of the checks
    // visible: "pump" must be reported as taken, not as badly spelled.
    scene.addDevice(QStringLiteral("LOWER"), 3, QStringLiteral("pump"));
    scene.addDevice(QStringLiteral("MINE"), 7, QStringLiteral("MINE"));
    struct Case
    {
        const char* name;
        int valid;
        unsigned text;
    };
    const Case cases[] = {
        {"A.B_C-1", 1, 0},
        {"MINE", 1, 0}, // the device's own name
        {"PUMP-1", 0, kNameTakenText},
        {"pump", 0, kNameTakenText},      // taken comes before the character rules
        {"Pump-1", 0, kBadCharacterText}, // case counts: not taken, but a bad character
        {"1ABC", 0, kBadFirstCharacterText},
        {"abc", 0, kBadFirstCharacterText},
        {"", 0, kBadFirstCharacterText},
        {"AB C", 0, kBadCharacterText},
        {"AB/C", 0, kBadCharacterText},
        {"DEVICE-\u00c4", 0, kBadCharacterText},
    };
    for (const Case& check : cases) {
        // Emptied for each row, so that the box found afterwards belongs to this name.
        scene.scene.links.sink.boxes.clear();
        scene.scene.links.sink.boxStyles.clear();
        EXPECT_EQ(CheckTopicName(7, QString::fromUtf8(check.name)), check.valid) << check.name;
        if (check.valid) {
            EXPECT_TRUE(scene.scene.links.sink.boxes.isEmpty()) << check.name;
            continue;
        }
        // Fatal on purpose: the two checks below read the front of the lists, which needs an
        // entry.
        ASSERT_EQ(scene.scene.links.sink.boxes.size(), 1) << check.name;
        EXPECT_EQ(scene.scene.links.sink.boxes.front(), ProtocolString(check.text)) << check.name;
        EXPECT_EQ(scene.scene.links.sink.boxStyles.front(), kBoxOk) << check.name;
    }
    // The rows compare with whatever ProtocolString returns for a number; these two checks pin the
    // wording itself.
    EXPECT_EQ(ProtocolString(kBadFirstCharacterText),
              "Error: the device name must begin with an uppercase letter.");
    EXPECT_EQ(
        ProtocolString(kBadCharacterText),
        "Error: the topic name is not valid. The topic name must only contain uppercase letters, numbers "
        "and the characters \".\", \"_\" and \"-\".");
}

TEST_F(UserDeviceNodesTest, TheEntryLayerReachesTheModelsNamesOnceInstalled)
{
    scene.addDevice(QStringLiteral("PUMP"), 2, QStringLiteral("DEVICE-A"));
    // The calls below go through GetConfigModel instead of the free functions, so the model has to
    // be installed first. Device 2 holds DEVICE-A, so number 7 is offered DEVICE-B and is refused
    // DEVICE-A.
    InstallUserConfigModel();
    EXPECT_EQ(GetConfigModel().MakeDefaultTopicName(7), "DEVICE-B");
    EXPECT_EQ(GetConfigModel().CheckTopicName(7, QStringLiteral("DEVICE-A")), 0);
    // Takes the installed model out again, so that it does not outlast this test.
    SetConfigModel(nullptr);
}

TEST_F(UserDeviceNodesTest, EveryNamedNodeGetsItsDeviceNameAndConnectionNodes)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_1"), 1, QStringLiteral("PUMP"));
    scene.addConnection(device, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("Exclusive Owner"), 7);
    scene.addConnection(device, QStringLiteral("DISPLAY_CONN2"), QStringLiteral("Listen Only"), 12);
    CAppParamGroup* slave =
        scene.addNode(QStringLiteral("SLAVE_2"), QStringLiteral("SLAVE_EIP"), 2, QStringLiteral("SLAVE"));
    // Slaves and tags carry their connection number on the node itself; they have no connection
    // group as a device has.
    AddUnsigned(slave, QStringLiteral("GEN_CONN_ID"), 3);
    CAppParamGroup* target = scene.addNode(QStringLiteral("TAG_3"), QStringLiteral("TARGET_CLASS_1_TAG"), 3,
                                           QStringLiteral("TARGET"));
    AddUnsigned(target, QStringLiteral("GEN_CONN_ID"), 12);
    CAppParamGroup* unnamed =
        scene.addNode(QStringLiteral("UNNAMED"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 4, std::nullopt);
    // Records are counted against this baseline, as the configuration nodes added above may have
    // records of their own.
    const int recordsBefore = CTreeNode::GetLiveCount();

    RebuildConnectionNodes();

    // Connection numbers are padded to three digits, so 7 is shown as 007 and 12 as 012.
    EXPECT_EQ(scene.childTexts(firstChild(device)).toStdString(),
              "Connection No.: 007 Exclusive Owner\nConnection No.: 012 Listen Only\n");
    EXPECT_EQ(scene.item(firstChild(device))->data.text, "Item Configuration  Device Name: PUMP");
    // A slave's connection has no name, which leaves the blank after the number at the end of the
    // text. A tag gets the fixed words Input Module there.
    EXPECT_EQ(scene.childTexts(firstChild(slave)).toStdString(), "Connection No.: 003 \n");
    EXPECT_EQ(scene.childTexts(firstChild(target)).toStdString(), "Connection No.: 012  Input Module\n");
    // Without a device name, a node gets no branch at all, not an empty one.
    EXPECT_EQ(firstChild(unnamed), nullptr);
    // Three device-name items for the device, the slave and the tag, plus four connections: two of
    // the device and one each of the others.
    EXPECT_EQ(CTreeNode::GetLiveCount() - recordsBefore, 3 + 4);

    // The records hold the node type, the parameter and the image by name.
    CTreeNode* deviceName = recordOf(firstChild(device));
    // Fatal, because the lines below go through this pointer.
    ASSERT_NE(deviceName, nullptr);
    EXPECT_EQ(deviceName->GetType(), kTreeNodeDeviceName);
    EXPECT_EQ(deviceName->GetParam()->GetKey(), "TOPIC NAME");
    EXPECT_EQ(scene.item(firstChild(device))->data.image, scene.modulesImage);
    const HTREEITEM connection = scene.tree().GetChildItem(firstChild(device));
    EXPECT_EQ(recordOf(connection)->GetType(), kTreeNodeConnection);
    EXPECT_EQ(recordOf(connection)->GetParam()->GetKey(), "DISPLAY_CONN1");
    EXPECT_EQ(scene.item(connection)->data.image, scene.moduleImage);
    EXPECT_EQ(scene.item(connection)->data.selectedImage, scene.moduleImage);
    // There is no connection parameter below a slave, so the record of its connection item points
    // to the slave itself.
    EXPECT_EQ(recordOf(scene.tree().GetChildItem(firstChild(slave)))->GetParam(), slave);

    // A second rebuild replaces the branch instead of adding to it.
    RebuildConnectionNodes();
    EXPECT_EQ(CTreeNode::GetLiveCount() - recordsBefore, 3 + 4);
    EXPECT_EQ(scene.childTexts(firstChild(device)).count(u'\n'), 2);

    RemoveDeviceConnectionNodes(device);
    // The device's branch had three records, its name item and two connections. Four remain, and
    // the slave's branch is untouched.
    EXPECT_EQ(CTreeNode::GetLiveCount() - recordsBefore, 3 + 4 - 3);
    EXPECT_NE(recordOf(firstChild(slave)), nullptr);
}

TEST_F(UserDeviceNodesTest, AModularDevicesConnectionsComeFirstThenItsModulesBySlot)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_1"), 1, QStringLiteral("RACK"));
    scene.addConnection(device, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("Adapter"), 1);
    CAppParamGroup* chassis = scene.addChassis(device, 8);
    struct Module
    {
        const char* key;
        std::optional<quint32> slot;
        quint32 id;
    };
    // Added out of slot order and with connection numbers unlike the slots, so that the sequence
    // shown can be traced to the slot: slots 0, 3 and 5 give the connections 2, 4 and 5.
    const Module modules[] = {{"GRP_MODULE_5", 5, 5},
                              {"GRP_MODULE_0", 0, 2},
                              {"GRP_MODULE_LOOSE", std::nullopt, 9},
                              {"GRP_MODULE_3", 3, 4}};
    for (const Module& module : modules) {
        CAppParamGroup* group = scene.addModule(chassis, Name(module.key), Name(module.key), module.slot);
        scene.addConnection(group, QStringLiteral("DISPLAY_CONN1"), Name(module.key), module.id);
    }
    RebuildConnectionNodes();
    // The device's own connection leads although the modules are sorted. The module without a slot
    // is left out of the branch, so its connection 9 does not appear.
    EXPECT_EQ(scene.childTexts(firstChild(device)).toStdString(),
              "Connection No.: 001 Adapter\nConnection No.: 002 GRP_MODULE_0\n"
              "Connection No.: 004 GRP_MODULE_3\nConnection No.: 005 GRP_MODULE_5\n");
}

TEST_F(UserDeviceNodesTest, AnExpandedDeviceNameNodeStaysExpandedAndANewOneStartsCollapsed)
{
    CAppParamGroup* first = scene.addDevice(QStringLiteral("DEVICE_1"), 1, QStringLiteral("FIRST"));
    CAppParamGroup* second = scene.addDevice(QStringLiteral("DEVICE_2"), 2, QStringLiteral("SECOND"));
    RebuildConnectionNodes();
    EXPECT_EQ(scene.tree().GetItemState(firstChild(first), TVIS_EXPANDED), 0u);
    // Only the first device's name item is opened. The next rebuild replaces that item, so the
    // open state has to be carried from the old item to the new one.
    scene.tree().Expand(firstChild(first), TVE_EXPAND);
    // The state of the first does not carry over to a device shown later.
    CAppParamGroup* third = scene.addDevice(QStringLiteral("DEVICE_3"), 3, QStringLiteral("THIRD"));
    RebuildConnectionNodes();
    EXPECT_EQ(scene.tree().GetItemState(firstChild(first), TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(scene.tree().GetItemState(firstChild(second), TVIS_EXPANDED), 0u);
    EXPECT_EQ(scene.tree().GetItemState(firstChild(third), TVIS_EXPANDED), 0u);
    // The flag reads false after this rebuild, although the first device's name item is open.
    EXPECT_FALSE(LastDeviceNameExpanded());
}

TEST_F(UserDeviceNodesTest, RelabellingFollowsNamesAndIdsAndLeavesOtherItemsAlone)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_1"), 1, QStringLiteral("PUMP"));
    CAppParamGroup* connection =
        scene.addConnection(device, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("Owner"), 7);
    CAppParamGroup* target = scene.addNode(QStringLiteral("TAG_3"), QStringLiteral("TARGET_CLASS_1_TAG"), 3,
                                           QStringLiteral("TARGET"));
    AddUnsigned(target, QStringLiteral("GEN_CONN_ID"), 12);
    RebuildConnectionNodes();
    // Stands for a text that the connection refresh does not own; the last check of the test
    // expects it unchanged.
    scene.tree().SetItemText(scene.itemOf(device), QStringLiteral("device label"));

    // These three changes touch parameters only. The items keep their old texts until a refresh
    // reads the values again.
    device->SetValue(QStringLiteral("TOPIC NAME"), QStringLiteral("VALVE"));
    connection->SetValue(QStringLiteral("GEN_CONN_ID"), quint32(8));
    target->SetValue(QStringLiteral("GEN_CONN_ID"), quint32(13));
    // A null node refreshes nothing, so the old name PUMP still shows. The call without an
    // argument is the one that covers the whole tree.
    RefreshConnectionNodeTextsBelow(nullptr);
    EXPECT_EQ(scene.item(firstChild(device))->data.text, "Item Configuration  Device Name: PUMP");
    RefreshConnectionNodeTexts();
    EXPECT_EQ(scene.item(firstChild(device))->data.text, "Item Configuration  Device Name: VALVE");
    EXPECT_EQ(scene.childTexts(firstChild(device)).toStdString(), "Connection No.: 008 Owner\n");
    EXPECT_EQ(scene.childTexts(firstChild(target)).toStdString(), "Connection No.: 013  Input Module\n");
    EXPECT_EQ(scene.item(scene.itemOf(device))->data.text, "device label");
}

TEST_F(UserDeviceNodesTest, DeviceLabelsArePutTogetherByTheDisplayOptions)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_5"), 5, QStringLiteral("PUMP"));
    device->SetName(QStringLiteral("Drive"));
    auto* address = new CAppParamAddress(QStringLiteral("NET_IPADDR"));
    address->SetPartNumber(4);
    // The address is stored as one raw byte for each part, in reading order: index 0 holds 192 and
    // index 3 holds 120.
    for (int index = 0; index < 4; ++index)
        address->GetData()[index] = char(QList<int>{192, 168, 100, 120}.at(index));
    device->SetAt(QStringLiteral("NET_IPADDR"), address);
    // Never added to the configuration or the tree, so the test owns it and deletes it at the end.
    CAppParamGroup* hidden = new CAppParamGroup(QStringLiteral("HIDDEN"));
    AddUnsigned(hidden, QStringLiteral("NEXILANE NUMBER"), 1234);
    AddText(hidden, QStringLiteral("TOPIC NAME"), QStringLiteral("OFFTREE"));
    hidden->SetName(QStringLiteral("Valve"));
    struct Case
    {
        const char* label;
        QMap<QString, quint32> options;
        CAppParamGroup* node;
        const char* expected;
    };
    const QString number = QStringLiteral("DISPLAY_NEXILANE NUMBER");
    const QString shown = QStringLiteral("DISPLAY_ADDRESS");
    // The label is joined from pieces that bring their own blanks: the number with one after it,
    // the address with one before and three after, then the device name, two blanks and the node's
    // name. With number and address off, FROM-HOST and Drive remain. The number is padded to three
    // digits, so 5 gives [005], but 1234 is not cut.
    const Case cases[] = {
        {"both on", {{number, 1}, {shown, 1}}, device, "[005]  192.168.100.120   FROM-HOST  Drive"},
        {"missing options count as on", {}, device, "[005]  192.168.100.120   FROM-HOST  Drive"},
        {"number only", {{number, 1}, {shown, 0}}, device, "[005] FROM-HOST  Drive"},
        {"address only", {{number, 0}, {shown, 1}}, device, " 192.168.100.120   FROM-HOST  Drive"},
        {"both off", {{number, 0}, {shown, 0}}, device, "FROM-HOST  Drive"},
        // Not in the tree: its own name; no address: the blanks stay.
        {"not shown", {}, hidden, "[1234]     OFFTREE  Valve"},
    };
    for (const Case& check : cases) {
        scene.setOptions(check.options);
        EXPECT_EQ(GetEquipmentNodeText(check.node).toStdString(), check.expected) << check.label;
    }
    // A node in the tree takes its device name from the host. When the host reports none, that
    // piece stays empty: the label does not fall back to PUMP, and the two blanks before Drive
    // remain.
    scene.tags.reportedName.clear();
    scene.setOptions({{number, 0}, {shown, 0}});
    EXPECT_EQ(GetEquipmentNodeText(device), "  Drive");
    delete hidden;
}

TEST_F(UserDeviceNodesTest, ADeviceLabelWithoutDisplayOptionsIsAnInternalFault)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_5"), 5, QStringLiteral("PUMP"));
    // The setter itself may throw on null, and that is accepted here. What counts is that building
    // a label afterwards throws.
    try {
        SetDisplayOption(nullptr);
    } catch (const CAppException&) {
    }
    EXPECT_THROW(GetEquipmentNodeText(device), CAppException);
}

// The comparison gives -1, 0 or 1 by slot. A missing slot, or a null first module, counts as
// behind every slot, and two modules without a slot are equal.
TEST_F(UserDeviceNodesTest, ModulesSortStablyBySlotWithModulesWithoutASlotLast)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_1"), 1, QStringLiteral("RACK"));
    CAppParamGroup* chassis = scene.addChassis(device, 8);
    CAppParamGroup* three = scene.addModule(chassis, QStringLiteral("M3"), QStringLiteral("M3"), 3);
    // Shares slot 3 with M3, so the comparison gives 0 and only a stable sort keeps the two in the
    // order in which they were inserted.
    CAppParamGroup* threeAgain = scene.addModule(chassis, QStringLiteral("M3B"), QStringLiteral("M3B"), 3);
    CAppParamGroup* five = scene.addModule(chassis, QStringLiteral("M5"), QStringLiteral("M5"), 5);
    CAppParamGroup* loose =
        scene.addModule(chassis, QStringLiteral("LOOSE"), QStringLiteral("LOOSE"), std::nullopt);
    struct Case
    {
        CAppParamGroup* first;
        CAppParamGroup* second;
        int expected;
    };
    const Case cases[] = {{three, five, -1},      {five, three, 1},   {three, threeAgain, 0},
                          {threeAgain, three, 0}, {loose, three, 1},  {three, loose, -1},
                          {loose, loose, 0},      {nullptr, three, 1}};
    // The first module may be null and is guarded in the message; the second is used without a
    // guard, so no row may have a null there.
    for (const Case& check : cases)
        EXPECT_EQ(CompareModulesBySlot(check.first, check.second), check.expected)
            << (check.first ? check.first->GetKey().toStdString() : "none") << " "
            << check.second->GetKey().toStdString();

    // Shown in the order loose, 5, 3, 3b, 0: sorted 0, 3, 3b, 5, loose.
    CBaseLnkConfig* link = scene.scene.config();
    const HTREEITEM chassisItem = link->InsertParamInTree(chassis, nullptr);
    for (CAppParamGroup* module : {loose, five, three, threeAgain})
        link->InsertParamInTree(module, nullptr);
    // Slot 0 is inserted last, so the sort has to move it across the whole list.
    link->InsertParamInTree(scene.addModule(chassis, QStringLiteral("M0"), QStringLiteral("M0"), 0), nullptr);
    link->GetTreeViewNode().SortChildren(chassisItem, &CompareModulesBySlot);
    QStringList order;
    // Walks the siblings from the first child until there is none left, reading the keys in the
    // order shown.
    for (HTREEITEM child = scene.tree().GetChildItem(chassisItem); child;
         child = scene.tree().GetNextSiblingItem(child))
        order << recordOf(child)->GetParam()->GetKey();
    EXPECT_EQ(order.join(u' ').toStdString(), "M0 M3 M3B M5 LOOSE");
}

} // namespace
