// The application object's checks and save-all.

#include "CConfigApp.h"
#include "CConfigEdit.h"
#include "COutputInfo.h"
#include "ConsoleStrings.h"
#include "MessageBoxes.h"
#include "SettingsSandbox.h"
#include "StartupChecks.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <array>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>

namespace {

using korvo::test::ScopedTempDir;

// Tests the start-up checks, save-all and the help command with real temporary folders, a
// sandboxed settings store and scripted message boxes. The StartupChecks tests call the functions
// and the lock directly. SaveAllTest names an answer file in an environment variable, fills it
// before building the application, and then compares the result, the settings file and the boxes
// shown.
TEST(StartupChecks, DeveloperSwitchAnywhereInAnyCase)
{
    // "/device" and "a/Dev" show that the switch is found inside a longer argument; "/DE" followed
    // by "V" shows that arguments are searched one by one, not joined.
    struct Case
    {
        QStringList arguments;
        bool developer;
    } cases[] = {{{}, false},         {{"/DEV"}, true},       {{"/dev"}, true},
                 {{"/device"}, true}, {{"x", "a/Dev"}, true}, {{"/DE", "V"}, false},
                 {{"-dev"}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasDeveloperSwitch(c.arguments), c.developer) << c.arguments.join(u' ').toStdString();
}

TEST(StartupChecks, RightsByGroups)
{
    const QStringList user{"staff", "korvo-power"};
    // An empty administrator list makes everyone an administrator, even a user whom the power user
    // list would leave out.
    EXPECT_EQ(CheckUserRights(user, {}, {"other"}), UserRights::Administrator);
    EXPECT_EQ(CheckUserRights(user, {"staff"}, {}), UserRights::Administrator);
    EXPECT_EQ(CheckUserRights(user, {"admins"}, {"korvo-power"}), UserRights::PowerUser);
    EXPECT_EQ(CheckUserRights(user, {"admins"}, {"other"}), UserRights::Refused);
    // Once administrators are named, a user without groups is refused.
    EXPECT_EQ(CheckUserRights({}, {"admins"}, {}), UserRights::Refused);
    // These are the groups of whoever runs the test, so no names can be expected.
    EXPECT_FALSE(CurrentUserGroups().isEmpty());
}

TEST(StartupChecks, RightsGroupsFromTheStore)
{
    korvo::test::SettingsSandbox sandbox;
    EXPECT_TRUE(RightsGroups(QLatin1String(kAdministratorGroupsValue)).isEmpty());
    // Blanks around a name are cut off and the blank entry between the semicolons is dropped,
    // which leaves two names.
    sandbox.setSystemValue(QLatin1String(kPowerUserGroupsValue),
                           korvo::registry::RegistryValue::string(QStringLiteral(" plant ; ;operators")));
    EXPECT_EQ(RightsGroups(QLatin1String(kPowerUserGroupsValue)), (QStringList{"plant", "operators"}));
}

TEST(StartupChecks, ReadOnlyFileByModeBits)
{
    ScopedTempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    EXPECT_TRUE(FirstReadOnlyFile(folder).isEmpty());
    korvo::test::writeFileText(dir / "configuration.ini", "x");
    korvo::test::writeFileText(dir / "DescCnf.ini", "x");
    std::filesystem::create_directories(dir / "sub");
    korvo::test::writeFileText(dir / "sub" / "locked.ini", "x");
    // A locked file in a sub-folder must not count: only the folder itself is searched.
    std::filesystem::permissions(dir / "sub" / "locked.ini", std::filesystem::perms::owner_read);
    EXPECT_TRUE(FirstReadOnlyFile(folder).isEmpty());
    // Takes the write bit from owner, group and others alike, so that no class is left with write
    // permission.
    std::filesystem::permissions(dir / "DescCnf.ini", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    EXPECT_EQ(FirstReadOnlyFile(folder), folder + QStringLiteral("/DescCnf.ini"));
    EXPECT_TRUE(FirstReadOnlyFile(folder + QStringLiteral("/missing")).isEmpty());
}

TEST(StartupChecks, OneLockHolderAtATimeAndADeadOneRefusesNothing)
{
    ScopedTempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    SingleInstanceLock first, second;
    ASSERT_TRUE(first.Acquire(folder));
    // The lock also holds between two objects of the same process.
    EXPECT_FALSE(second.Acquire(folder));
    first.Release();
    EXPECT_TRUE(second.Acquire(folder));
    second.Release();

    // A lock left by a process that is gone: the child takes it and ends
    // without letting it go.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstanceLock orphan;
        // _exit runs no destructors, so the lock stays behind as after a crash, and the child does
        // not go on into the remaining tests. The exit code carries the result of Acquire to the
        // parent.
        _exit(orphan.Acquire(folder) ? 0 : 1);
    }
    int status = 0;
    // Waiting makes sure the child is gone before the lock is tried again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without the file left behind, the last Acquire would prove nothing about dead holders.
    ASSERT_TRUE(QFile::exists(folder + u'/' + QLatin1String(SingleInstanceLock::kLockName)));
    SingleInstanceLock third;
    EXPECT_TRUE(third.Acquire(folder));
}

// The application object over a sandboxed store and configuration folder.
class SaveAllTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = m_sandbox.configFolder() + QStringLiteral("/CONFIG01");
        QDir().mkpath(m_folder);
        qputenv("KORVO_CONSOLE_BOX_SCRIPT", QFile::encodeName(m_sandbox.root() + QStringLiteral("/script")));
    }
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    void TearDown() override { qunsetenv("KORVO_CONSOLE_BOX_SCRIPT"); }

    std::unique_ptr<CConfigApp> App(const std::string& answers)
    {
        korvo::test::writeFileText((m_sandbox.root() + QStringLiteral("/script")).toStdString(), answers);
        auto app = std::make_unique<CConfigApp>();
        app->setConfigDir(m_folder);
        app->Settings().SetDefaults();
        return app;
    }
    QString SettingsFile() const { return m_folder + QStringLiteral("/configuration.ini"); }
    // The cast relies on the application having scripted boxes, as the variable from SetUp
    // arranges.
    QStringList Shown(CConfigApp& app) { return static_cast<ScriptedMessageBoxes&>(app.Boxes()).Shown(); }

    korvo::test::SettingsSandbox m_sandbox;
    QString m_folder;
};

TEST_F(SaveAllTest, CancelNoAndYes)
{
    // Result 0 means the user cancelled, 1 that the caller may go on. "no" also gives 1 without
    // writing, so the file is checked separately.
    struct Case
    {
        const char* answer;
        int result;
        bool written;
    } cases[] = {{"cancel\n", 0, false}, {"no\n", 1, false}, {"yes\n", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Keeps the rows independent: a file from an earlier row would pass for a fresh write.
        QFile::remove(SettingsFile());
        auto app = App(c.answer);
        EXPECT_EQ(app->SaveAllModified(), c.result);
        EXPECT_EQ(QFile::exists(SettingsFile()), c.written);
        EXPECT_EQ(Shown(*app), QStringList{ConsoleString(32083)});
        EXPECT_FALSE(app->IsSavingAll());
    }
}

TEST_F(SaveAllTest, NoSaveAndSavingAllAskNothing)
{
    // The prepared answer would cancel and give 0, so a result of 1 shows that nothing was asked.
    auto app = App("cancel\n");
    app->SetNoSave(true);
    EXPECT_EQ(app->SaveAllModified(), 1);
    EXPECT_FALSE(QFile::exists(SettingsFile()));
    app->SetNoSave(false);
    app->SetSavingAll(true);
    EXPECT_EQ(app->SaveAllModified(), 1);
    EXPECT_TRUE(QFile::exists(SettingsFile()));
    EXPECT_TRUE(Shown(*app).isEmpty());
}

TEST_F(SaveAllTest, FailedSettingsWriteFailsTheSave)
{
    // A folder where configuration.ini should be cannot be written over.
    QDir().mkpath(SettingsFile());
    auto app = App("yes\n");
    // The box was answered with yes, so the 0 comes from the failed write and not from a cancel.
    EXPECT_EQ(app->SaveAllModified(), 0);
    EXPECT_TRUE(QFileInfo(SettingsFile()).isDir());
}

TEST(HelpCommand, AMissingHelpDocumentIsNamedInAWarningBox)
{
    auto boxes = std::make_unique<ScriptedMessageBoxes>(QStringList{}, QString());
    // Taken before the move below; the application then owns the boxes, and the pointer is used
    // only while it lives.
    ScriptedMessageBoxes* shown = boxes.get();
    CConfigApp app(std::move(boxes));
    app.OpenHelpFile();
    // Has to stop the test on a mismatch, since constFirst needs a non-empty list.
    ASSERT_EQ(shown->Shown().size(), 1);
    EXPECT_TRUE(shown->Shown().constFirst().endsWith(
        QStringLiteral("EtherNetIP.pdf cannot be opened: the file does not exist.")))
        << shown->Shown().constFirst().toStdString();
}

} // namespace
