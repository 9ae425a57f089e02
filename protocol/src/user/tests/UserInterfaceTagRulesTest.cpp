// The declarations of local slaves and of devices without modules to the
// item interface, against a recording interface: order and arguments, the
// assembly kinds, and malformed assemblies that throw after the declaration
// was ended.
#include "UserTreeNodesScene.h"

#include "userinterfacetagrules.h"

#include "baseconfigservices.h"
#include "baselnkconfig.h"

#include "CAppException.h"
#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace korvo::test;

// Each test gets a new scene, whose recording interface keeps the calls as text in
// scene.tags.calls; the helpers build the nodes under test and the call texts expected from them.
class UserInterfaceTagRulesTest : public ::testing::Test
{
protected:
    // The state 0 set here is the value that deviceCall(node, 4, 0) expects back as the state
    // argument.
    CAppParamGroup* slave(quint32 number = 4)
    {
        CAppParamGroup* node = scene.addNode(QStringLiteral("SLAVE_4"), QStringLiteral("SLAVE_EIP"), number,
                                             QStringLiteral("SLAVE"));
        AddUnsigned(node, QStringLiteral("EQUIPMENT STATE"), 0);
        return node;
    }
    // An empty optional leaves its key out of the group altogether, which is how a missing type or
    // size is told apart from a wrong one.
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
    // Takes the rule class as a parameter so that slave and device rules run through the same
    // steps; device and resources are set before Declare, and its result is handed back for the
    // test to check.
    template <typename Rule> int declare(CAppParamGroup* node)
    {
        Rule rule;
        rule.SetDevice(node);
        rule.SetResources(scene.scene.config()->GetResources());
        return rule.Declare(nullptr, scene.scene.config());
    }
    // The tree item appears in the recorded text as its pointer value in decimal, so the expected
    // text has to be built at run time from the same scene.
    QString deviceCall(CAppParamGroup* node, int number, int state) const
    {
        return QStringLiteral("DeclareDevice(%1,%2,-1,%3,%4)")
            .arg(reinterpret_cast<quintptr>(scene.itemOf(node)))
            .arg(number)
            .arg(state)
            .arg(scene.modulesImage);
    }
    // Input and output are sizes in bits, while the assembly groups hold bytes.
    QString moduleCall(const QString& text, const QString& key, int input, int output) const
    {
        return QStringLiteral("DeclareModule(%1,%2,%3,%4,%5)")
            .arg(text)
            .arg(scene.moduleImage)
            .arg(key)
            .arg(input)
            .arg(output);
    }
    TreeNodesScene scene;
};

// Sizes turn from bytes into bits: 8 becomes 64, 3 becomes 24 and 16 becomes 128. Types 1 and 2
// fill the input size, type 3 the output size, and the heartbeat types 4 and 5 are declared with
// an empty text and no size at all, although theirs is 2.
TEST_F(UserInterfaceTagRulesTest, ALocalSlaveDeclaresEachVisibleAssemblyByItsKind)
{
    CAppParamGroup* node = slave();
    assembly(node, QStringLiteral("ASSY_IN"), 2, 8);
    assembly(node, QStringLiteral("ASSY_CONFIG"), 1, 3);
    assembly(node, QStringLiteral("ASSY_OUT"), 3, 16);
    assembly(node, QStringLiteral("ASSY_HEARTBEAT_IN"), 4, 2);
    assembly(node, QStringLiteral("ASSY_HEARTBEAT_OUT"), 5, 2);
    // This node and the next carry type 9, outside the kinds 1 to 5, and must leave no trace in
    // the calls: one is left out by its flag, the other by its key.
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
    // The texts are matched as parts of the message, so what the exception adds around them
    // doesn't matter.
    const Case cases[] = {
        {"type 6", 6, 8, "Error: LINK_IO_ASSY_TYPE bad value"},
        {"type 0", 0, 8, "Error: LINK_IO_ASSY_TYPE bad value"},
        {"no type", std::nullopt, 8, "Error: No LINK_IO_ASSY_TYPE in ASSY*"},
        {"no size", 2, std::nullopt, "Bad pointer"},
    };
    for (const Case& check : cases) {
        // A scene per case keeps the recorded calls of one case from counting in the next.
        TreeNodesScene fresh;
        CAppParamGroup* node =
            fresh.addNode(QStringLiteral("SLAVE_4"), QStringLiteral("SLAVE_EIP"), 4, QStringLiteral("SLAVE"));
        // The good assembly comes first, so its module call must already be recorded when the bad
        // one throws.
        assembly(node, QStringLiteral("ASSY_GOOD"), 3, 1);
        assembly(node, QStringLiteral("ASSY_BAD"), check.type, check.size);
        CUserRuleInterfaceTagSlaveEIP rule;
        rule.SetDevice(node);
        try {
            rule.Declare(nullptr, fresh.scene.config());
            // Records the failure without leaving the loop, so the calls are still checked.
            ADD_FAILURE() << check.label << ": no exception";
        } catch (const CAppException& fault) {
            EXPECT_TRUE(fault.GetMessageW().contains(QString::fromLatin1(check.text)))
                << check.label << ": " << fault.GetMessageW().toStdString();
        }
        // Device, good module and end make three calls. ASSERT stops the test here on any other
        // count, before at(1) and back() read the list.
        ASSERT_EQ(fresh.tags.calls.size(), 3) << check.label;
        EXPECT_TRUE(fresh.tags.calls.at(1).startsWith(QStringLiteral("DeclareModule(Output Module,")))
            << check.label;
        EXPECT_EQ(fresh.tags.calls.back(), "EndDeclaration()") << check.label;
    }
}

// The two cases differ in their result: a node numbered 0x10000 is skipped with 1, a group outside
// the tree gives 0. Neither may reach the interface, not even with EndDeclaration.
TEST_F(UserInterfaceTagRulesTest, ANodeWithoutNumberOrTreeItemDeclaresNothing)
{
    CAppParamGroup* node = slave(0x10000); // the number of a node without one
    assembly(node, QStringLiteral("ASSY_IN"), 2, 8);
    EXPECT_EQ(declare<CUserRuleInterfaceTagSlaveEIP>(node), 1);
    EXPECT_EQ(declare<CUserRuleInterfaceTagNameEIP>(node), 1);
    EXPECT_TRUE(scene.tags.calls.isEmpty());

    CAppParamGroup offTree(QStringLiteral("OFF_TREE"));
    AddUnsigned(&offTree, QStringLiteral("NEXILANE NUMBER"), 9);
    EXPECT_EQ(declare<CUserRuleInterfaceTagSlaveEIP>(&offTree), 0);
    EXPECT_TRUE(scene.tags.calls.isEmpty());
}

// The declaration is still closed with EndDeclaration when no module call comes between.
TEST_F(UserInterfaceTagRulesTest, ADeviceWithoutModulesIsDeclaredAloneAndTheRackFlagStaysOff)
{
    CAppParamGroup* device = scene.addDevice(QStringLiteral("DEVICE_6"), 6, QStringLiteral("PUMP"));
    EXPECT_EQ(declare<CUserRuleInterfaceTagNameEIP>(device), 1);
    EXPECT_EQ(scene.tags.calls, (QStringList{deviceCall(device, 6, 1), "EndDeclaration()"}));
    EXPECT_EQ(GetRackOptimisedFlag(), 0);
}

} // namespace
