// What device, chassis and module nodes do around their property sheets:
// the EDS data of a device built from a real EDS file loaded before the
// sheet and stripped after it, its edits kept on OK and dropped on Cancel,
// and a chassis whose file cannot be analysed opening no sheet.

#include "UserDeviceTestSupport.h"

#include "UserParamNumericEIP.h"
#include "UserDeviceModel.h"
#include "UserNodeManagement.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using usereds::test::EditableParam;
using usereds::test::NodeAt;

// The tests play the part of a property sheet: CanEdit of a node's rule runs before the sheet and
// OnSheetClosed after it with one of these two results. CanEdit loads the EDS data into the tree
// and answers 1, or answers 0 when there is nothing to show. OnSheetClosed strips that data again,
// and only OK keeps the edits, in a part of the node that outlives the sheet. For a chassis or
// module the device above it is loaded as well, so after a refusal the tests unload the device
// themselves.
constexpr unsigned kSheetOk = 1;
constexpr unsigned kSheetCancelled = 2;

// The vendor name is there only while the EDS data is loaded, so it serves as the sign for all of
// it.
bool IsBuilt(CAppParamGroup* node)
{
    return NodeAt<CAppParam>(node, devicekeys::kVendorName) != nullptr;
}

// A parameter that is not there gives a text of its own, so it cannot be mistaken for one with an
// empty value.
QString ValueAt(CAppParamGroup* node, const QString& path)
{
    CAppParam* param = NodeAt<CAppParam>(node, path);
    return param ? ParamVariant(param).ToString() : QStringLiteral("(missing)");
}

class UserNodeSheetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KORVO_REQUIRE_SHARED_EDS();
        ASSERT_TRUE(scene.opened) << scene.Errors().join('\n').toStdString();
        ASSERT_TRUE(scene.LinkLibraryFile(kDriveFile, korvo::test::sharedEdsDir() / "drive.eds"));
        device = scene.NewNode(QStringLiteral("Drive"), kDriveFile);
        ASSERT_NE(device, nullptr);
        // Drops what opening the library and making the node wrote, so that a test sees only its
        // own messages.
        scene.ClearOutput();
    }

    const QString kDriveFile = QStringLiteral("drive.eds");
    usereds::test::DeviceModelScene scene;
    // Declared after the scene and so destroyed before it, while the library and the bound classes
    // still exist.
    std::unique_ptr<CAppParamGroup> device;
};

TEST_F(UserNodeSheetsTest, ADeviceSheetLoadsTheEdsDataAndTheEndStripsItKeepingOnlyConfirmedEdits)
{
    CUserRuleAddSubNode rule;
    ASSERT_EQ(rule.CanEdit(device.get()), 1) << scene.Errors().join('\n').toStdString();
    ASSERT_TRUE(IsBuilt(device.get()));
    // The node keeps the name it was given; loading the EDS does not replace it.
    EXPECT_EQ(device->GetName(), "Drive");
    CAppVariant edit;
    // Takes a number that can change and gives its minimum, or its maximum if it already is at the
    // minimum: with a range of 0 to 10, a 4 becomes 0 and a 0 becomes 10.
    const QString key = EditableParam(device.get(), edit);
    ASSERT_FALSE(key.isEmpty()) << "drive.eds has a number to edit";
    const QString path = QStringLiteral("Params\\") + key;
    const QString original = ValueAt(device.get(), path);
    NodeAt<CUserParamNumericEIP>(device.get(), path)->SetVariant(edit);
    const QString changed = ValueAt(device.get(), path);
    // If the edit had no effect, the checks below could not tell a kept value from the one in the
    // file.
    ASSERT_NE(changed, original);

    rule.OnSheetClosed(device.get(), kSheetOk);
    EXPECT_FALSE(IsBuilt(device.get()));
    EXPECT_EQ(NodeAt<CAppParam>(device.get(), devicekeys::kParams), nullptr);
    // Params is gone with the EDS data, so the confirmed value is found under the same key among
    // the saved parameters.
    EXPECT_EQ(ValueAt(device.get(), userkeys::kSavedParams + u'\\' + key), changed);

    // The next sheet shows the confirmed value; a cancelled edit is dropped.
    ASSERT_EQ(rule.CanEdit(device.get()), 1);
    // The file is loaded afresh and the saved value is put over the one it defines.
    EXPECT_EQ(ValueAt(device.get(), path), changed);
    // Goes back to the file's value, so a Cancel that saved by mistake would show as the original
    // below.
    NodeAt<CUserParamNumericEIP>(device.get(), path)->SetVariant(CAppVariant(original));
    rule.OnSheetClosed(device.get(), kSheetCancelled);
    EXPECT_FALSE(IsBuilt(device.get()));
    EXPECT_EQ(ValueAt(device.get(), userkeys::kSavedParams + u'\\' + key), changed);
}

TEST_F(UserNodeSheetsTest, ADeviceWhoseEdsCannotBeBuiltOpensNoSheetAndKeepsNothingOfIt)
{
    auto missing = scene.NewNode(QStringLiteral("Missing"), QStringLiteral("no-such-file.eds"));
    ASSERT_NE(missing, nullptr);
    CUserRuleAddSubNode rule;
    // After a 0 no sheet is closed, so CanEdit itself must leave nothing behind.
    EXPECT_EQ(rule.CanEdit(missing.get()), 0);
    EXPECT_FALSE(IsBuilt(missing.get()));
    EXPECT_EQ(NodeAt<CAppParam>(missing.get(), devicekeys::kParams), nullptr);
}

TEST_F(UserNodeSheetsTest, AChassisWhoseFileCannotBeAnalysedGivesItsMessageAndNoSheet)
{
    struct Case
    {
        const char* label;
        const char* file;
        int opens;
    };
    // The last case shows that the set-up itself is sound: the same chassis opens once its file
    // can be analysed.
    const Case cases[] = {
        {"missing file", "no-such-chassis.eds", 0},
        {"a name that leaves the library", "../drive.eds", 0},
        {"an analysable file", "drive.eds", 1},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.label);
        // A new node for each case, as CanEdit loads data into the device and not just into the
        // chassis.
        auto node = scene.NewNode(QStringLiteral("Drive"), kDriveFile);
        ASSERT_NE(node, nullptr);
        CAppParamGroup* chassis =
            AdoptChild(node.get(), QStringLiteral("GRP_CHASSISMODULE_1"), std::make_unique<CAppParamGroup>());
        ASSERT_NE(chassis, nullptr);
        chassis->SetName(QStringLiteral("Chassis"));
        auto file = std::make_unique<CAppParamValue>(QStringLiteral("EDS file"));
        file->SetVariant(CAppVariant(QString::fromLatin1(check.file)));
        AdoptChild(chassis, userkeys::kEdsFile, std::move(file));
        scene.ClearOutput();

        CUserRuleNodeChassis rule;
        EXPECT_EQ(rule.IsSortAfterEdit(), 0);
        EXPECT_EQ(rule.CanEdit(chassis), check.opens);
        // Holds for the refused files too: the device is loaded before the chassis file is tried
        // and stays loaded after the refusal.
        EXPECT_TRUE(IsBuilt(node.get())) << "the device is loaded first";
        if (check.opens) {
            EXPECT_TRUE(scene.Boxes().isEmpty());
            EXPECT_TRUE(IsBuilt(chassis));
            EXPECT_EQ(chassis->GetName(), "Chassis");
            // Closing the chassis sheet strips the device above it as well.
            rule.OnSheetClosed(chassis, kSheetOk);
            EXPECT_FALSE(IsBuilt(chassis));
            EXPECT_FALSE(IsBuilt(node.get()));
        } else {
            EXPECT_EQ(
                scene.Boxes(),
                QStringList{QStringLiteral("Error analyzing file %1.").arg(QString::fromLatin1(check.file))});
            // No sheet was opened that could strip the device, so it is unloaded here, with
            // nothing to keep.
            UnloadDeviceEdsData(node.get(), kSheetCancelled);
        }
    }
    // A chassis without a file name opens nothing, without a message.
    auto node = scene.NewNode(QStringLiteral("Drive"), kDriveFile);
    CAppParamGroup* chassis =
        AdoptChild(node.get(), QStringLiteral("GRP_CHASSISMODULE_1"), std::make_unique<CAppParamGroup>());
    scene.ClearOutput();
    CUserRuleNodeChassis rule;
    // Without a file name there is no file to report, so the answer is the same 0 but no box is
    // shown.
    EXPECT_EQ(rule.CanEdit(chassis), 0);
    EXPECT_TRUE(scene.Boxes().isEmpty());
    UnloadDeviceEdsData(node.get(), kSheetCancelled);
}

TEST_F(UserNodeSheetsTest, AModuleSheetBuildsDeviceAndModuleAndItsEndStripsBoth)
{
    CAppParamGroup* chassis =
        AdoptChild(device.get(), QStringLiteral("GRP_CHASSISMODULE_1"), std::make_unique<CAppParamGroup>());
    ASSERT_NE(chassis, nullptr);
    // The module is a node of the same template and file as the device, placed below the chassis,
    // so the rule has to find the device two levels up.
    CAppParamGroup* module = AdoptChild(chassis, QStringLiteral("GRP_MODULE_1"),
                                        scene.NewNode(QStringLiteral("Module"), kDriveFile));
    ASSERT_NE(module, nullptr);
    CUserRuleNodeModule rule;
    EXPECT_EQ(rule.IsSortAfterEdit(), 0);
    ASSERT_EQ(rule.CanEdit(module), 1) << scene.Errors().join('\n').toStdString();
    EXPECT_TRUE(IsBuilt(device.get()));
    EXPECT_TRUE(IsBuilt(module));
    rule.OnSheetClosed(module, kSheetOk);
    EXPECT_FALSE(IsBuilt(device.get()));
    EXPECT_FALSE(IsBuilt(module));
    // The modular mark is checked apart from the vendor name: it too must be gone from both nodes.
    EXPECT_EQ(NodeAt<CAppParam>(device.get(), devicekeys::kIsModular), nullptr);
    EXPECT_EQ(NodeAt<CAppParam>(module, devicekeys::kIsModular), nullptr);

    // A module whose EDS cannot be built opens no sheet.
    CAppParamGroup* broken = AdoptChild(chassis, QStringLiteral("GRP_MODULE_2"),
                                        scene.NewNode(QStringLiteral("Broken"), QStringLiteral("none.eds")));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(rule.CanEdit(broken), 0);
    // The refused module leaves the device to be unloaded by hand, as with a refused chassis.
    UnloadDeviceEdsData(device.get(), kSheetCancelled);
}

} // namespace
