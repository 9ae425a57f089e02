// The base rules: the device number and icon texts, the read-only warning,
// the save filter, the base answers of the hooks, and the copy, paste and
// insert commands.
#include "LinkTestSupport.h"

#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamListKey.h"
#include "CAppParamNumeric.h"
#include "CAppParamValue.h"
#include "CAppLnkSheet.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppStreamBin.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::test::LinkScene;
using korvo::test::namedDump;

std::string basedllrulesText(const QString& value)
{
    return value.toStdString();
}

// Opens the configuration lnk_cfg for each test. The commands under test work on the node selected
// in its tree, so tests call select first and then run a rule on the link.
class RulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.open(scene.config(), scene.configTree, 1, QStringLiteral("lnk_cfg")))
            << basedllrulesText(scene.lastError);
    }
    // Looks up a direct child or a path below the root. The key need not name a device: the insert
    // test fetches the channel this way.
    CAppParamGroup* device(const char* key)
    {
        CAppParamGroup* group = nullptr;
        scene.config()->GetRootGroup()->GetAt<CAppParamGroup>(QString::fromUtf8(key), group);
        return group;
    }
    // Maps the parameter to its tree item and selects that, so the parameter has to be shown in
    // the tree of the given link.
    void select(CBaseLnkConfig* link, CAppParam* param)
    {
        link->GetTreeViewNode().SelectItem(link->GetTreeViewNode().FindParamItem(param));
    }
    // Saves the configuration to a file and returns its bytes for comparison. An empty result
    // means the file could not be read, so a caller has to rule that out first: two failed reads
    // would compare equal.
    QByteArray savedConfiguration()
    {
        const QString file = scene.configFolder() + QStringLiteral("snapshot.bin");
        CAppStreamBin::Save(scene.config()->GetRootGroup(), file);
        QFile stored(file);
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }

    LinkScene scene;
};

TEST_F(RulesTest, DeviceNumbersShowWithThreeDigitsOrNone)
{
    CBaseRuleNexilaneNumber rule;
    CAppParam* number = nullptr;
    // Fetched once: the loop changes the value through the device, and the rule reads the same
    // parameter.
    device("DEVICE_1")->GetAt<CAppParam>(QStringLiteral("NEXILANE NUMBER"), number);
    struct Case
    {
        quint32 value;
        const char* shown;
    };
    // 0x10000 stands for no number and shows as None. Shorter numbers are padded, 7 to 007, and
    // 1234 keeps its four digits because three is a minimum width.
    for (const Case& check :
         {Case{0x10000, "None"}, Case{0, "000"}, Case{7, "007"}, Case{255, "255"}, Case{1234, "1234"}}) {
        device("DEVICE_1")->SetValue(QStringLiteral("NEXILANE NUMBER"), check.value);
        EXPECT_EQ(basedllrulesText(rule.GetValue(number)), check.shown) << check.value;
    }
}

TEST_F(RulesTest, TheIconFollowsTheStateOfANumberedDevice)
{
    CAppParamListKey icons;
    // Appending at the end keeps the order, so Off has index 0 and On index 1, matching the states
    // 0 and 1.
    icons.InsertAfter(QStringLiteral("Off"), icons.GetEndPosition());
    icons.InsertAfter(QStringLiteral("On"), icons.GetEndPosition());
    CBaseRuleValueEquipmentIcon rule;
    rule.SetProfile(&icons);
    CAppParamGroup* drive = device("DEVICE_1");
    CAppParam* number = nullptr;
    drive->GetAt<CAppParam>(QStringLiteral("NEXILANE NUMBER"), number);
    struct Case
    {
        quint32 number;
        int state; // -1: no state
        const char* icon;
    };
    // On needs both a real number and state 1. A missing state and the number 0x10000 each lead to
    // Off.
    for (const Case& check :
         {Case{1, 1, "On"}, Case{1, 0, "Off"}, Case{1, -1, "Off"}, Case{0x10000, 1, "Off"}}) {
        drive->SetValue(QStringLiteral("NEXILANE NUMBER"), check.number);
        // Removed in each pass so that the case without a state does not find the one left by the
        // pass before.
        drive->RemoveParam(QStringLiteral("EQUIPMENT STATE"));
        if (check.state >= 0) {
            auto* state = new CAppParamNumeric;
            state->SetVariant(CAppVariant(quint8(check.state)));
            drive->SetAt(QStringLiteral("EQUIPMENT STATE"), state);
        }
        EXPECT_EQ(basedllrulesText(rule.GetValue(number)), check.icon) << check.number << " " << check.state;
    }
    // The rule takes its icons from a list, so a profile of another type is refused with an
    // exception.
    CAppParamValue notAList;
    EXPECT_THROW(rule.SetProfile(&notAList), CAppException);
}

TEST_F(RulesTest, ReadOnlyParametersTiedToTheNumberAreNotEditedInPlace)
{
    CBaseRuleLinkInfo rule;
    CAppParamValue value;
    EXPECT_EQ(rule.Run(&value), 1);
    // The first argument names flags to clear and the second flags to set, so this just adds the
    // read-only flag.
    value.ModifyFlags(0, CAppParam::FLAG_READ_ONLY);
    EXPECT_EQ(rule.Run(&value), 0);
    // The first run, on the writable value, must not open a box; the single one belongs to the
    // refusal.
    ASSERT_EQ(scene.sink.boxes.size(), 1);
    EXPECT_EQ(basedllrulesText(scene.sink.boxes.first()),
              "This parameter is related to the number of the device.  To modify it, "
              "please disable the option \" Link parameters\".");
    EXPECT_EQ(scene.sink.boxStyles.first(), 0x30u);
}

TEST_F(RulesTest, TheSaveFilterKeepsExactlyTheSubtreesWithAFlaggedParameter)
{
    CBaseRuleSave rule;
    struct Case
    {
        const char* key;
        int kept;
    };
    // DEVICE_1 holds its flagged parameter three levels down.
    for (const Case& check : {Case{"DEVICE_1", 1}, Case{"DEVICE_1\\LEVEL_1", 1}, Case{"DEVICE_3", 0},
                              Case{"CHANNEL", 0}, Case{"DEVICE_X", 1}}) {
        CAppParam* param = nullptr;
        scene.config()->GetRootGroup()->GetAt<CAppParam>(QString::fromUtf8(check.key), param);
        // Stops on a wrong key, as the rule throws on null and would hide the real cause.
        ASSERT_NE(param, nullptr) << check.key;
        EXPECT_EQ(rule.Run(param), check.kept) << check.key;
    }
    EXPECT_THROW(rule.Run(nullptr), CAppException);
}

TEST_F(RulesTest, BaseHooksGiveTheirNeutralAnswers)
{
    CBaseRuleCommand command;
    // The base command has no action of its own and throws, so a derived command has to override
    // OnCommand.
    EXPECT_THROW(command.OnCommand(scene.config()), CAppException);
    CBaseRuleNodeManagement node;
    // The defaults refuse editing in place but ask for sorting after an edit.
    EXPECT_EQ(node.CanEdit(nullptr), 0);
    EXPECT_EQ(node.IsSortAfterEdit(), 1);
    EXPECT_EQ(node.QueryFlag(), 0);
    CBaseRuleLoadSave loadSave;
    EXPECT_EQ(loadSave.Save(), 1);
    // A null result means that the base rule loads no device; a derived rule has to supply one.
    EXPECT_EQ(loadSave.LoadDevice(QStringLiteral("a.eds"), 0), nullptr);
    CBaseRuleAutoLink autoLink;
    EXPECT_EQ(autoLink.Apply(nullptr, nullptr, 0), 1);
    // An entry whose name is empty names the base node rule itself.
    CAppResources* resources = scene.config()->GetResources();
    CAppParamGroup* profile = resources->CreateProfile(QStringLiteral("EMPTY_NAME_PROFILE"));
    profile->SetAt(QStringLiteral("SYS_NODEMANAGEMENT"), new CAppParamValue);
    CBaseRuleNodeManagement* created = nullptr;
    EXPECT_TRUE(resources->CreateRule<CBaseRuleNodeManagement>(created, QStringLiteral("SYS_NODEMANAGEMENT"),
                                                               profile));
    ASSERT_NE(created, nullptr);
    // The class name is compared because a derived rule would also fit the pointer type.
    EXPECT_STREQ(created->GetRuntimeClass()->m_lpszClassName, "CBaseRuleNodeManagement");
    // The created rule belongs to the caller.
    delete created;
}

TEST_F(RulesTest, CopyAsksNothingInQueryModeAndAddsAClonedDeviceWithAFreeNumber)
{
    select(scene.config(), device("DEVICE_1"));
    CBaseRuleCommandCopy rule;
    rule.SetResources(scene.config()->GetResources());
    // With execution off, OnCommand only tells whether the command is available: 0 in the
    // diagnostic mode, 1 outside it. No sheet opens and nothing is copied.
    SetCommandExecute(0);
    SetDiagnosticMode(1);
    EXPECT_EQ(rule.OnCommand(scene.config()), 0);
    SetDiagnosticMode(0);
    EXPECT_EQ(rule.OnCommand(scene.config()), 1);

    SetCommandExecute(1);
    // Sets the start of the number search, so the result does not depend on numbers handed out by
    // earlier tests.
    SetLastNexilaneNumber(-1);
    // The sheet of the copy gives it a name of its own.
    scene.host.onSheet = [](CAppSheet& sheet) {
        CAppParamGroup* copy = sheet.GetPage(0)->GetUserParam()->GetGroup();
        copy->SetValue(QStringLiteral("TOPIC NAME"), QStringLiteral("DRIVE2"));
    };
    // The copy joins the tree as a second Drive at the end: the new topic name does not change the
    // name shown there.
    EXPECT_EQ(rule.OnCommand(scene.config()), 1);
    EXPECT_EQ(basedllrulesText(namedDump(scene.config(), scene.configTree)),
              "Channel\nDrive\nValve\nSpare\nDrive\n");
    // The copy gets a key that is not yet taken, DEVICE_0, and number 2, as 1 and 3 are in use.
    CAppParamGroup* copy = device("DEVICE_0");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetNexilaneNumber(copy), 2u);
    EXPECT_EQ(IsModified(), 1);
}

TEST_F(RulesTest, ACancelledPasteLeavesTheConfigurationAsItWas)
{
    const QByteArray before = savedConfiguration();
    ASSERT_FALSE(before.isEmpty());
    select(scene.config(), device("DEVICE_1"));
    CBaseRuleCommandCopy rule;
    SetCommandExecute(1);
    // The host answers the sheet with 2, which cancels it.
    scene.host.answers = {2};
    // The clone is held by a unique_ptr until release hands it to Paste, which takes it over even
    // if the user cancels.
    std::unique_ptr<CAppParam> clone(rule.CloneWithNewNumber(device("DEVICE_1")));
    ASSERT_TRUE(clone);
    EXPECT_EQ(rule.Paste(clone.release()), 0);
    // Comparing the saved bytes also finds leftovers that the tree does not show; the dump below
    // checks the tree itself.
    EXPECT_EQ(savedConfiguration(), before);
    EXPECT_EQ(basedllrulesText(namedDump(scene.config(), scene.configTree)),
              "Channel\nDrive\nValve\nSpare\n");
}

TEST_F(RulesTest, CopyStopsAtTheDeviceLimit)
{
    CAppParamNumeric* limit = nullptr;
    scene.config()->GetRootGroup()->GetAt<CAppParamNumeric>(
        QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MAX_NUMBER_DEVICE"), limit);
    ASSERT_NE(limit, nullptr);
    // Drive, Valve and Spare already fill a limit of 3, so the next copy has to be refused.
    limit->SetVariant(CAppVariant(quint32(3)));
    select(scene.config(), device("DEVICE_1"));
    CBaseRuleCommandCopy rule;
    SetCommandExecute(1);
    EXPECT_EQ(rule.OnCommand(scene.config()), 0);
    // The count of 4 is the channel and the three devices, so nothing was added before the
    // refusal.
    EXPECT_EQ(scene.config()->GetRootGroup()->GetCount(), 4u);
    EXPECT_EQ(scene.sink.boxes.size(), 1);
}

TEST_F(RulesTest, InsertOffersAChoiceOnlyBetweenSeveralCandidates)
{
    // Insert takes its candidates from the library, so that link has to be open beside the
    // configuration.
    ASSERT_TRUE(scene.open(scene.library(), scene.libraryTree, 0, QStringLiteral("lnk_lib")))
        << basedllrulesText(scene.lastError);
    select(scene.config(), device("CHANNEL"));
    // The choice sheet shows the test page in place of the editor's.
    CAppParam* choicePage = nullptr;
    scene.config()->GetResources()->GetAt<CAppParam>(QStringLiteral("CAppParamEnumSingle\\SYS_LINK_0"),
                                                     choicePage);
    ASSERT_NE(choicePage, nullptr);
    choicePage->SetName(QStringLiteral("Test Page"));
    CBaseRuleCommandInsert rule;
    SetCommandExecute(0);
    EXPECT_EQ(rule.OnCommand(scene.config()), 1);
    // Three library nodes can be inserted: the choice sheet opens, cancelled.
    SetCommandExecute(1);
    scene.host.answers = {2};
    EXPECT_EQ(rule.OnCommand(scene.config()), 0);
    // One sheet means that the device's own sheet does not follow a cancelled choice, and the
    // count of 4 shows that nothing was inserted.
    EXPECT_EQ(scene.host.sheets.size(), 1);
    EXPECT_EQ(scene.config()->GetRootGroup()->GetCount(), 4u);
    // Accepted: the first, preselected candidate is copied, then its own
    // sheet opens.
    scene.host.sheets.clear();
    // Two answers are queued, one for the choice sheet and one for the sheet of the new device.
    scene.host.answers = {1, 1};
    // The device page gives a device entering the configuration its keys.
    scene.host.onSheet = [](CAppSheet& sheet) {
        CAppParam* shown = sheet.GetPage(0)->GetUserParam();
        // The hook runs for both sheets. The parent tells them apart: a device being inserted
        // already hangs below the configuration root, the choice parameter does not.
        if (shown->GetParent() == GetUserConfigLink()->GetRootGroup())
            LoadExtended(shown, shown);
    };
    EXPECT_EQ(rule.OnCommand(scene.config()), 1);
    EXPECT_EQ(scene.host.sheets.size(), 2);
    EXPECT_EQ(scene.config()->GetRootGroup()->GetCount(), 5u);
    // With one candidate left there is no choice to make.
    scene.library()->RemoveParam(scene.at(scene.library(), QStringLiteral("EDS_B")));
    scene.library()->RemoveParam(scene.at(scene.library(), QStringLiteral("EDS_C")));
    scene.host.sheets.clear();
    EXPECT_EQ(rule.OnCommand(scene.config()), 1);
    // The single sheet is that of the new device; the choice sheet is skipped.
    EXPECT_EQ(scene.host.sheets.size(), 1);
}

} // namespace
