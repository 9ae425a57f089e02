// The declarations of EtherNet/IP devices with their modules, of local
// slaves and of devices without modules to the item interface, against a
// recording interface: order and arguments, sizes by connection type, the
// assembly kinds, and malformed assemblies that throw after the
// declaration was ended.
#include "UserTreeNodesScene.h"

#include "UserInterfaceTagRules.h"

#include "BaseConfigServices.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "UserParamConnection.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace korvo::test;

// Each test gets its own scene, whose item interface records the calls it receives as texts. The
// helpers build nodes, run a rule on them and spell out the expected texts, so a test can compare
// the whole list of calls, including order and arguments.
class UserInterfaceTagRulesTest : public ::testing::Test
{
protected:
    CAppParamGroup* slave(quint32 number = 4)
    {
        CAppParamGroup* node = scene.addNode(QStringLiteral("SLAVE_4"), QStringLiteral("SLAVE_EIP"), number,
                                             QStringLiteral("SLAVE"));
        AddUnsigned(node, QStringLiteral("EQUIPMENT STATE"), 0);
        return node;
    }
    // An empty optional leaves the parameter out altogether, which is not the same as a value of
    // 0. The group is returned so that a test can still change its flags.
    static CAppParamGroup* assembly(CAppParamGroup* node, const QString& key, std::optional<quint32> type,
                                    std::optional<quint32> size)
    {
        CAppParamGroup* group = AddGroup(node, key);
        if (type)
            AddUnsigned(group, QStringLiteral("LINK_IO_ASSY_TYPE"), *type);
        if (size)
            AddUnsigned(group, QStringLiteral("LINK_IO_ASSY_SIZE"), *size);
        return group;
    }
    // The device and the resources are set before Declare runs. The rule object lives for one
    // call, so nothing it holds reaches the next declaration; what carries over is what was
    // written to the parameters and the rack flag. In these tests Declare returns 0 for a node off
    // the tree and 1 otherwise.
    template <typename Rule> int declare(CAppParamGroup* node)
    {
        Rule rule;
        rule.SetDevice(node);
        rule.SetResources(scene.scene.config()->GetResources());
        return rule.Declare(nullptr, scene.scene.config());
    }
    // The tree item appears in the text as the number of its address, so the node must come from
    // this test's scene for the texts to match.
    QString deviceCall(CAppParamGroup* node, int number, int state) const
    {
        return QStringLiteral("DeclareDevice(%1,%2,-1,%3,%4)")
            .arg(reinterpret_cast<quintptr>(scene.itemOf(node)))
            .arg(number)
            .arg(state)
            .arg(scene.modulesImage);
    }
    // Input and output are given in bits here, while the parameters hold bytes: a size of 8 is
    // expected as 64.
    QString moduleCall(const QString& text, const QString& key, int input, int output) const
    {
        return QStringLiteral("DeclareModule(%1,%2,%3,%4,%5)")
            .arg(text)
            .arg(scene.moduleImage)
            .arg(key)
            .arg(input)
            .arg(output);
    }
    // The inner scene.scene holds the configuration and the message sink, while the recorded calls
    // and items are in scene.tags.
    TreeNodesScene scene;
};

TEST_F(UserInterfaceTagRulesTest, ALocalSlaveDeclaresEachVisibleAssemblyByItsKind)
{
    CAppParamGroup* node = slave();
    // The type selects the name and the direction. Type 2 gives 8 bytes as 64 input bits, type 1
    // gives 3 bytes as 24 bits on the input side, and type 3 gives 16 bytes as 128 output bits.
    // The heartbeat types 4 and 5 are declared without a name and with both sizes 0, whatever
    // their size parameter says.
    assembly(node, QStringLiteral("ASSY_IN"), 2, 8);
    assembly(node, QStringLiteral("ASSY_CONFIG"), 1, 3);
    assembly(node, QStringLiteral("ASSY_OUT"), 3, 16);
    assembly(node, QStringLiteral("ASSY_HEARTBEAT_IN"), 4, 2);
    assembly(node, QStringLiteral("ASSY_HEARTBEAT_OUT"), 5, 2);
    // Type 9 is none of the five kinds, yet the declaration succeeds: this group is passed over
    // because it is hidden, and the next one because its key does not start with ASSY.
    assembly(node, QStringLiteral("ASSY_HIDDEN"), 9, 1)->ModifyFlags(0, 0x1);
    assembly(node, QStringLiteral("OTHER"), 9, 1);

    EXPECT_EQ(declare<CUserRuleInterfaceTagSlaveEIP>(node), 1);
    EXPECT_EQ(scene.tags.calls,
              (QStringList{deviceCall(node, 4, 0), moduleCall("Input Module", "ASSY_IN", 64, 0),
                           moduleCall("Configuration Module", "ASSY_CONFIG", 24, 0),
                           moduleCall("Output Module", "ASSY_OUT", 0, 128),
                           moduleCall("", "ASSY_HEARTBEAT_IN", 0, 0),
                           moduleCall("", "ASSY_HEARTBEAT_OUT", 0, 0), "EndDeclaration()"}));
}

TEST_F(UserInterfaceTagRulesTest, AMalformedAssemblyThrowsAfterTheDeclarationWasEnded)
{
    struct Case
    {
        const char* label;
        std::optional<quint32> type;
        std::optional<quint32> size;
        const char* text;
    };
    // Types 0 and 6 lie just outside the valid range 1 to 5. A missing type has a message of its
    // own, whereas a missing size is reported as a bad pointer.
    const Case cases[] = {
        {"type 6", 6, 8, "Error: LINK_IO_ASSY_TYPE bad value"},
        {"type 0", 0, 8, "Error: LINK_IO_ASSY_TYPE bad value"},
        {"no type", std::nullopt, 8, "Error: No LINK_IO_ASSY_TYPE in ASSY*"},
        {"no size", 2, std::nullopt, "Bad pointer"},
    };
    for (const Case& check : cases) {
        // A new scene for each case, so that the count of recorded calls below starts from zero.
        TreeNodesScene fresh;
        CAppParamGroup* node =
            fresh.addNode(QStringLiteral("SLAVE_4"), QStringLiteral("SLAVE_EIP"), 4, QStringLiteral("SLAVE"));
        // A valid assembly comes first, to show that what was declared before the fault stays
        // declared.
        assembly(node, QStringLiteral("ASSY_GOOD"), 3, 1);
        assembly(node, QStringLiteral("ASSY_BAD"), check.type, check.size);
        CUserRuleInterfaceTagSlaveEIP rule;
        rule.SetDevice(node);
        try {
            rule.Declare(nullptr, fresh.scene.config());
            // Reached only when nothing was thrown; without it a rule that accepts the bad
            // assembly would get past the message check.
            ADD_FAILURE() << check.label << ": no exception";
        } catch (const CAppException& fault) {
            EXPECT_TRUE(fault.GetMessageW().contains(QString::fromLatin1(check.text)))
                << check.label << ": " << fault.GetMessageW().toStdString();
        }
        // The three calls are the device, the good assembly and the end. The assertion also
        // protects the access to the second entry below.
        ASSERT_EQ(fresh.tags.calls.size(), 3) << check.label;
        EXPECT_TRUE(fresh.tags.calls.at(1).startsWith(QStringLiteral("DeclareModule(Output Module,")))
            << check.label;
        // The declaration is closed although the exception leaves Declare, so the interface does
        // not keep an open one.
        EXPECT_EQ(fresh.tags.calls.back(), "EndDeclaration()") << check.label;
    }
}

TEST_F(UserInterfaceTagRulesTest, ANodeWithoutNumberOrTreeItemDeclaresNothing)
{
    CAppParamGroup* node = slave(0x10000); // the number of a node without one
    assembly(node, QStringLiteral("ASSY_IN"), 2, 8);
    // A missing number counts as nothing to do and returns 1, whereas the node off the tree below
    // returns 0.
    EXPECT_EQ(declare<CUserRuleInterfaceTagSlaveEIP>(node), 1);
    EXPECT_EQ(declare<CUserRuleInterfaceTagNameEIP>(node), 1);
    EXPECT_TRUE(scene.tags.calls.isEmpty());

    // This group has a usable number but was never added to the scene, so the missing tree item
    // alone is what stops the rule.
    CAppParamGroup offTree(QStringLiteral("OFF_TREE"));
    AddUnsigned(&offTree, QStringLiteral("NEXILANE NUMBER"), 9);
    EXPECT_EQ(declare<CUserRuleInterfaceTagSlaveEIP>(&offTree), 0);
    EXPECT_TRUE(scene.tags.calls.isEmpty());
}

TEST_F(UserInterfaceTagRulesTest, ADeviceWithoutModulesIsDeclaredAloneAndTheRackFlagStaysOff)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_6"), 6, QStringLiteral("PUMP"));
    EXPECT_EQ(declare<CUserRuleInterfaceTagNameEIP>(device), 1);
    // The end follows the device call directly, so this rule adds no module entry of its own.
    EXPECT_EQ(scene.tags.calls, (QStringList{deviceCall(device, 6, 1), "EndDeclaration()"}));
    EXPECT_EQ(GetRackOptimisedFlag(), 0);
}

// A displayed connection with its type, sizes and, when it has a key, a
// configured connection behind it that asks for items.
CAppParamGroup* AddTypedConnection(TreeNodesScene& scene, CAppParamGroup* node, const QString& key,
                                   const QString& name, quint32 type, std::optional<qint32> input,
                                   std::optional<qint32> output, const QString& configured = QString())
{
    CAppParamGroup* connection = scene.addConnection(node, key, name, 1);
    AddUnsigned(connection, QStringLiteral("CONNTYPE"), type);
    // An absent size creates no parameter at all, which is how the device tests build a connection
    // that cannot be declared.
    if (input)
        AddNumeric(connection, QStringLiteral("GEN_INPUT_SIZE"), *input, 0, 1000, 3);
    if (output)
        AddNumeric(connection, QStringLiteral("GEN_OUTPUT_SIZE"), *output, 0, 1000, 3);
    // GENERATE_ITEM 1 asks for items, and KEY_CONN names the entry under CONFIGURED_CONN that
    // belongs to this displayed connection. Both are left out when no key is given.
    if (!configured.isEmpty()) {
        AddNumeric(connection, QStringLiteral("GENERATE_ITEM"), 1, 0, 1, 3);
        AddText(connection, QStringLiteral("KEY_CONN"), configured);
        CAppParamGroup* configuredGroup = nullptr;
        // The group is created for the first configured connection of a node and reused for later
        // ones, so that they end up side by side.
        if (!node->GetAt<CAppParamGroup>(QStringLiteral("CONFIGURED_CONN"), configuredGroup))
            configuredGroup = AddGroup(node, QStringLiteral("CONFIGURED_CONN"));
        configuredGroup->SetAt(configured, new CUserParamConnection(configured));
    }
    return connection;
}

qint32 ValueOf(CAppParamGroup* group, const char* key)
{
    // No test expects -1, so a value that was never filled in cannot pass for the 0 that several
    // checks look for.
    qint32 value = -1;
    group->GetValue(QString::fromLatin1(key), value);
    return value;
}

// Adds a device with two connections of its own and a chassis of three modules: the adapter in
// slot 0, a complete module in slot 3 and one with an incomplete connection in slot 2. They are
// added in the order 0, 3, 2, which differs from the slot order.
class UserInterfaceTagDeviceTest : public UserInterfaceTagRulesTest
{
protected:
    void SetUp() override
    {
        device = scene.addDevice(QStringLiteral("DEVICE_6"), 6, QStringLiteral("RACK"));
        AddText(device, QStringLiteral("INF_FILE_NAME"), QStringLiteral("adapter.eds"));
        // Type 64 is the rack connection. Its sizes start at 1 and 1 so that the test can see them
        // replaced by those of the rack.
        rack = AddTypedConnection(scene, device, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("Rack"), 64,
                                  1, 1);
        owner = AddTypedConnection(scene, device, QStringLiteral("DISPLAY_CONN2"), QStringLiteral("Owner"), 4,
                                   4, 2, QStringLiteral("C2"));
        CAppParamGroup* chassis = scene.addChassis(device, 4);
        CAppParamGroup* adapter =
            scene.addModule(chassis, QStringLiteral("GRP_MODULE_0"), QStringLiteral("Adapter"), 0);
        AddText(adapter, QStringLiteral("INF_FILE_NAME"), QStringLiteral("adapter.eds"));
        // This connection is complete and would show up in the recorded calls if the adapter
        // module were declared a second time.
        AddTypedConnection(scene, adapter, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("Own"), 4, 1, 1);
        io = scene.addModule(chassis, QStringLiteral("GRP_MODULE_3"), QStringLiteral("IO"), 3);
        AddText(io, QStringLiteral("INF_FILE_NAME"), QStringLiteral("io.eds"));
        // The number 2 differs from the slot number 3, so the expected key MODULE_2 and the
        // expected text "Slot: 3" cannot be mistaken for one another.
        AddUnsigned(io, QStringLiteral("IDENTIFY_MODULE"), 2);
        // Type 63 is a module's part in the rack connection. It has 5 bytes each way but is
        // expected with both sizes 0.
        rackPart = AddTypedConnection(scene, io, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("RackPart"),
                                      63, 5, 5, QStringLiteral("R1"));
        AddTypedConnection(scene, io, QStringLiteral("DISPLAY_CONN2"), QStringLiteral("Extra"), 2, 1, 0);
        CAppParamGroup* broken =
            scene.addModule(chassis, QStringLiteral("GRP_MODULE_2"), QStringLiteral("IO2"), 2);
        AddText(broken, QStringLiteral("INF_FILE_NAME"), QStringLiteral("io2.eds"));
        // The output size is left out on purpose; this is what produces the one expected message.
        AddTypedConnection(scene, broken, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("Broken"), 4, 2,
                           std::nullopt);
        // Complete in itself, but placed after the broken connection. Its absence from the calls
        // shows that the module is abandoned at the first fault.
        AddTypedConnection(scene, broken, QStringLiteral("DISPLAY_CONN2"), QStringLiteral("Never"), 4, 1, 1);
        // Messages from building the scene are dropped, because the test expects exactly one from
        // the declaration.
        scene.scene.links.sink.messages.clear();
        scene.scene.links.sink.levels.clear();
    }
    // The rack flag is kept outside the scene and would outlive it. One test leaves it at 1, so it
    // is reset here for the tests that expect 0.
    void TearDown() override { SetRackOptimisedFlag(0); }
    CAppParamGroup* device = nullptr;
    CAppParamGroup* rack = nullptr;
    CAppParamGroup* owner = nullptr;
    CAppParamGroup* io = nullptr;
    CAppParamGroup* rackPart = nullptr;
};

TEST_F(UserInterfaceTagDeviceTest, ADeviceDeclaresItsConnectionsThenThoseOfItsOwnModulesBySlot)
{
    // In the calls below, Owner's 4 and 2 bytes appear as 32 and 16 bits, and it gets two
    // identical InsertItem entries, one per direction. The device's own connections have
    // 4294967295, the largest quint32, in place of a module number. RenameModule follows each
    // connection of the module in slot 3.
    EXPECT_EQ(declare<CUserRuleInterfaceTagEthernetIP>(device), 1);
    // The rack connection's sizes are the rack's (module slot 3: 10 in, 6
    // out), written back; type 63 is declared empty; the module in slot 2
    // lacks a size and stops after its message; the adapter module uses the
    // device's EDS file and is not declared again.
    EXPECT_EQ(
        scene.tags.calls,
        (QStringList{deviceCall(device, 6, 1),
                     moduleCall("Slot: 0 Rack", "MODULE_4294967295DISPLAY_CONN1", 80, 48),
                     moduleCall("Slot: 0 Owner", "MODULE_4294967295DISPLAY_CONN2", 32, 16),
                     "InsertItem(SLOT0-OWNER,1,MODULE_4294967295DISPLAY_CONN2)",
                     "InsertItem(SLOT0-OWNER,1,MODULE_4294967295DISPLAY_CONN2)",
                     moduleCall("Slot: 3 RackPart", "MODULE_2DISPLAY_CONN1", 0, 0), "RenameModule(Slot3_,1)",
                     moduleCall("Slot: 3 Extra", "MODULE_2DISPLAY_CONN2", 8, 0), "RenameModule(Slot3_,1)",
                     "EndDeclaration()"}));
    // The sizes written back are in bytes: the 80 and 48 bits of the call divided by 8.
    EXPECT_EQ(ValueOf(rack, "GEN_INPUT_SIZE"), 10);
    EXPECT_EQ(ValueOf(rack, "GEN_OUTPUT_SIZE"), 6);
    // Exactly one message must exist before the first one is read, since the checks below use the
    // front of both lists.
    ASSERT_EQ(scene.scene.links.sink.messages.size(), 1);
    EXPECT_TRUE(scene.scene.links.sink.messages.front().startsWith(
        QStringLiteral("File io2.eds. IO2. GEN_OUTPUT_SIZE parameter not found in DISPLAY_CONN1.")))
        << scene.scene.links.sink.messages.front().toStdString();
    EXPECT_EQ(scene.scene.links.sink.levels.front(), 0);
    // Items are no longer asked for, also from the module's rack part once
    // the declaration ended.
    EXPECT_EQ(ValueOf(owner, "GENERATE_ITEM"), 0);
    EXPECT_EQ(ValueOf(rackPart, "GENERATE_ITEM"), 0);
    EXPECT_EQ(GetRackOptimisedFlag(), 0) << "the last connection declared is no rack connection";
}

TEST_F(UserInterfaceTagDeviceTest, AConnectionThatAsksForItemsGetsOneByteArrayPerDirection)
{
    EXPECT_EQ(declare<CUserRuleInterfaceTagEthernetIP>(device), 1);
    // Only the owner connection asks: 4 input bytes and 2 output bytes,
    // each from the start of its area.
    ASSERT_EQ(scene.tags.items.size(), 2);
    // The input item is recorded before the output item. They are told apart by wType, 10 for
    // input and 11 for output, and dwCount holds the number of bytes.
    const ST_ITEM_DESC& input = scene.tags.items.at(0);
    const ST_ITEM_DESC& output = scene.tags.items.at(1);
    // The descriptor is packed: its members are compared as copies.
    EXPECT_EQ(quint32(input.dwKind), kItemKindArray);
    EXPECT_EQ(quint16(input.wType), 10);
    EXPECT_EQ(quint32(input.array.dwCount), 4u);
    EXPECT_EQ(quint16(output.wType), 11);
    EXPECT_EQ(quint32(output.array.dwCount), 2u);
    for (const ST_ITEM_DESC& item : scene.tags.items) {
        EXPECT_EQ(quint32(item.dwPlace), 0u);
        EXPECT_EQ(quint32(item.dwReadOnly), 0u);
        EXPECT_EQ(quint32(item.array.props.dwFlags), 0u);
    }

    // Asked once: the next declaration generates nothing more.
    scene.tags.items.clear();
    // The first declaration set GENERATE_ITEM to 0. The list was emptied just before, so an item
    // found now could only come from this second run.
    EXPECT_EQ(declare<CUserRuleInterfaceTagEthernetIP>(device), 1);
    EXPECT_TRUE(scene.tags.items.isEmpty());
}

TEST_F(UserInterfaceTagRulesTest, AGeneratedItemNameKeepsOnlyTheCharactersOfAnItemName)
{
    struct Case
    {
        const char* connection;
        qint32 input;
        qint32 output;
        const char* name;
        int items;
    };
    // The name is trimmed, put in capitals, and characters outside the permitted set become
    // hyphens: the blank and the bracket before the 1 give two in a row. Accented letters are
    // replaced as well, so the fifth name becomes -T--1. The long name is cut after 50 characters.
    // One item is made for each direction with a size above 0, so the third case makes none.
    const Case cases[] = {
        {"  Exclusive owner (1) ", 2, 0, "EXCLUSIVE-OWNER--1-", 1},
        {"Input only", 0, 3, "INPUT-ONLY", 1},
        {"No data", 0, 0, "", 0},
        {"An exceedingly long connection name that goes on and on", 1, 1,
         "AN-EXCEEDINGLY-LONG-CONNECTION-NAME-THAT-GOES-ON-A", 2},
        {"\u00e9t\u00e9 1", 1, 0, "-T--1", 1},
    };
    for (const Case& check : cases) {
        // Each case needs an empty recording and a single connection, because the item count and
        // the key DISPLAY_CONN1 are compared.
        TreeNodesScene fresh;
        CAppParamGroup* plain = fresh.addDevice(QStringLiteral("DEVICE_8"), 8, QStringLiteral("PLAIN"));
        AddTypedConnection(fresh, plain, QStringLiteral("DISPLAY_CONN1"), QString::fromUtf8(check.connection),
                           4, check.input, check.output, QStringLiteral("C1"));
        CUserRuleInterfaceTagEthernetIP rule;
        rule.SetDevice(plain);
        rule.SetResources(fresh.scene.config()->GetResources());
        rule.Declare(nullptr, fresh.scene.config());
        ASSERT_EQ(fresh.tags.items.size(), check.items) << check.connection;
        // Without items there is no InsertItem call in which a name could be looked up.
        if (check.items > 0) {
            EXPECT_TRUE(
                fresh.tags.calls.contains(QStringLiteral("InsertItem(%1,1,MODULE_4294967295DISPLAY_CONN1)")
                                              .arg(QLatin1String(check.name))))
                << check.connection << ": " << fresh.tags.calls.join(u' ').toStdString();
        }
    }
}

TEST_F(UserInterfaceTagDeviceTest, ARackPartKeepsItsItemsWhileTheModulesAreDeclared)
{
    CUserRuleInterfaceTagEthernetIP rule;
    rule.SetDevice(device);
    // Called directly, without Declare around it, so the end of the declaration does not run. That
    // is why the rack part still has its 1 here, while after a full declaration the other test
    // finds 0.
    rule.DeclareNodeConnections(io);
    EXPECT_EQ(ValueOf(rackPart, "GENERATE_ITEM"), 1);
    rule.DeclareNodeConnections(device);
    // An ordinary connection loses its request as soon as it has been declared, unlike the rack
    // part above.
    EXPECT_EQ(ValueOf(owner, "GENERATE_ITEM"), 0);
    // The device has a rack connection, but Owner with type 4 comes after it, and the flag follows
    // the connection declared last.
    EXPECT_EQ(GetRackOptimisedFlag(), 0);
    CAppParamGroup* only = scene.addDevice(QStringLiteral("DEVICE_7"), 7, QStringLiteral("ONLY"));
    // As the sole connection of its node it is also the last one, so the flag must stay at 1.
    // Sizes of 0 do not prevent that.
    AddTypedConnection(scene, only, QStringLiteral("DISPLAY_CONN1"), QStringLiteral("Rack"), 64, 0, 0);
    // The rule still points at the first device and has to be moved to the new one before its
    // connections are declared.
    rule.SetDevice(only);
    rule.DeclareNodeConnections(only);
    EXPECT_EQ(GetRackOptimisedFlag(), 1) << "the last connection declared is a rack connection";
}

TEST_F(UserInterfaceTagDeviceTest, ADeviceWithoutANumberIsStillDeclaredButNotOneOffTheTree)
{
    // The slave rule declares nothing for this number. This rule goes on and passes 0x10000 to the
    // interface as it stands.
    device->SetValue(QStringLiteral("NEXILANE NUMBER"), quint32(0x10000));
    EXPECT_EQ(declare<CUserRuleInterfaceTagEthernetIP>(device), 1);
    EXPECT_EQ(scene.tags.calls.front(), deviceCall(device, 0x10000, 1));
    // Emptied so that the last check sees only what the node off the tree causes.
    scene.tags.calls.clear();
    CAppParamGroup offTree(QStringLiteral("OFF_TREE"));
    AddUnsigned(&offTree, QStringLiteral("NEXILANE NUMBER"), 9);
    // The tree item is the condition that counts for this rule: without it nothing is declared and
    // the result is 0, even though the number 9 is usable.
    EXPECT_EQ(declare<CUserRuleInterfaceTagEthernetIP>(&offTree), 0);
    EXPECT_TRUE(scene.tags.calls.isEmpty());
}

} // namespace
