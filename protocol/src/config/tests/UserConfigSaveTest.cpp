// The save of the channel configuration: the channel file is written only
// after the save checks, the copy of the EDS files and the configuration
// output, and only when the checks and the output succeeded; the rule is
// found by its alias.
#include "UserConfigScene.h"

#include "UserConfigOutput.h"
#include "UserProjectEds.h"
#include "UserRegistrations.h"

#include "BaseFolders.h"
#include "CBaseLnkConfig.h"
#include "BaseRegistrations.h"

#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppStreamBin.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// Installs itself as the output service for as long as it lives. A copy's destructor would clear
// the service while the first object still stood for it, hence the deleted copy operations.
struct ScriptedOutput : CConfigOutputService
{
    ScriptedOutput() { SetConfigOutputService(this); }
    ~ScriptedOutput() override { SetConfigOutputService(nullptr); }
    ScriptedOutput(const ScriptedOutput&) = delete;
    ScriptedOutput& operator=(const ScriptedOutput&) = delete;

    // Looks for the EDS copy at the moment of the call, because a look after Save() could not tell
    // which came first. The answer 1 lets the save go on and 0 refuses it.
    int WriteXML() override
    {
        calls.append(QStringLiteral("WriteXML"));
        backedUp = QFileInfo::exists(JoinFolder(ProjectEdsFolder(), QStringLiteral("order.eds")));
        return answer;
    }

    QStringList calls;
    bool backedUp = false;
    int answer = 1;
};

// Replaces the real checks with a set answer and logs into the same list as the output service, so
// one list shows the order of both.
class CheckedRule : public CUserRuleLoadSave
{
public:
    int CheckBeforeSave() override
    {
        calls->append(QStringLiteral("CheckBeforeSave"));
        return answer;
    }
    // Must be set before Save(), since CheckBeforeSave() uses it without a test for null.
    QStringList* calls = nullptr;
    int answer = 1;
};

class UserConfigSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rule.SetLink(scene.config());
        rule.SetResources(scene.config()->GetResources());
        rule.calls = &output.calls;
        // Loads while the folder is still empty, so the rule holds the default tree. The file
        // saved next holds a different one, and the two can be told apart after a save.
        rule.Load();
        CAppStreamBin::Save(MakeChannelRoot(true).get(), scene.file("EipIOBinV2.23"));
        WriteFile(scene.file("config.xml"), "old output");
        // Taken last, so it includes the channel file and the earlier output that a refused save
        // must leave alone.
        before = scene.folderBytes();
    }

    UserConfigScene scene;
    ScriptedOutput output;
    CheckedRule rule;
    QMap<QString, QByteArray> before;
};

TEST_F(UserConfigSaveTest, WritesTheChannelFileAfterTheChecksTheEdsCopyAndTheOutput)
{
    QDir().mkpath(GetEdsLibraryPath());
    WriteFile(GetEdsLibraryPath() + QStringLiteral("order.eds"), "[File]\n");
    // The device names the EDS file through INF_FILE_NAME. The copy has to find order.eds from
    // there.
    AddText(AddGroup(scene.root(), QStringLiteral("DEVICE_A"), QStringLiteral("EQUIPMENT_PROFILE_EIP")),
            QStringLiteral("INF_FILE_NAME"), QStringLiteral("order.eds"));
    EXPECT_EQ(rule.Save(), 1);
    EXPECT_EQ(output.calls, (QStringList{"CheckBeforeSave", "WriteXML"}));
    EXPECT_TRUE(output.backedUp) << "the EDS files are copied before the output is written";
    std::unique_ptr<CAppParamGroup> written(CAppStreamBin::Load(scene.file("EipIOBinV2.23")));
    ASSERT_TRUE(written);
    // The default tree has GEN_MODULE_EXC_TIME and MakeChannelRoot() does not, so this node shows
    // which tree was written.
    CAppParam* scanTime = nullptr;
    EXPECT_TRUE(written->GetAt<CAppParam>(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_MODULE_EXC_TIME"),
                                          scanTime))
        << "the file holds the loaded tree, not the test's";
}

TEST_F(UserConfigSaveTest, ARefusedSaveLeavesTheFolderByteIdentical)
{
    struct Case
    {
        int checks;
        int output;
        QStringList calls;
    };
    // Failed checks must stop the save before the output runs. With passed checks the output runs,
    // and its refusal must still keep the channel file from being written.
    const Case cases[] = {
        {0, 1, {"CheckBeforeSave"}},
        {1, 0, {"CheckBeforeSave", "WriteXML"}},
    };
    for (const Case& check : cases) {
        // The list grows over both cases, so without this the second would also hold the first
        // one's call.
        output.calls.clear();
        rule.answer = check.checks;
        output.answer = check.output;
        EXPECT_EQ(rule.Save(), 0);
        EXPECT_EQ(output.calls, check.calls);
        EXPECT_EQ(scene.folderBytes(), before);
    }
}

TEST(UserConfigOutputStandIn, RefusesTheSaveAfterAnError)
{
    // No ScriptedOutput exists here, and those of other tests have removed themselves, so the call
    // runs without a service from the tests.
    UserConfigScene scene;
    EXPECT_EQ(WriteConfigOutput(), 0);
    ASSERT_EQ(scene.links.sink.levels, QList<int>{0});
}

TEST(UserConfigRegistration, TheRuleJoinsItsRowAndIsFoundByItsAlias)
{
    RegisterUserModelClasses();
    const std::vector<ST_LOAD_ROW>& rows = GetLoadRows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const ST_LOAD_ROW& candidate) {
        return QString::fromUtf16(candidate.m_lpszName) == QLatin1String("CUserRuleLoadSave");
    });
    ASSERT_NE(row, rows.end());
    ASSERT_NE(GetRowRegistration(*row), nullptr);
    // Comparing the record pointers shows that the row refers to the same registration, not to one
    // that merely looks alike.
    EXPECT_EQ(GetRowRegistration(*row)->m_pRecord, GetUserLoadSaveRegistration().m_pRecord);
    EXPECT_EQ(QString::fromUtf16(row->m_lpszAlias).toStdString(), "Rule Load Save");

    KEL_EXTENSION_MODULE module;
    // Binding gets a local copy, so whatever it writes does not reach the row's registration. The
    // copy and the module are locals, which is why the module is terminated before the test ends.
    CAppDynamic::ST_REGISTRATION registration = *GetRowRegistration(*row);
    ASSERT_TRUE(CAppDynamic::KelBindExtensionModule(module, &module, &registration, 1));
    CAppDynamic::KelActiveExtensionModule(module);
    // The prefix "Rule " and the name "Load Save" together make the alias in the row. Upper case
    // on the result makes the comparison independent of the case in which the class name is kept.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Load Save"), QStringLiteral("Rule "))
                  .toUpper()
                  .toStdString(),
              "CUSERRULELOADSAVE");
    CAppDynamic::KelTermExtensionModule(module);
}

} // namespace
