// The configuration's copy of its EDS files at a save: the list it keeps,
// the folder that takes the old one's place only when complete, and the
// names that are never joined to a folder. The device library's folder is
// filled from the shared EDS files when the test runs.
#include "UserConfigScene.h"

#include "UserProjectEds.h"

#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace korvo::test;

using ProjectEdsBytes = QMap<QString, QByteArray>;

// Google Test builds a new fixture for each test, so every test starts with a fresh scene and an
// empty names list. SetUp then copies the shared files into the device library's folder and
// records their names in the order they were met. The tests take their files from names by index.
class UserProjectEdsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KORVO_REQUIRE_SHARED_EDS();
        QDir().mkpath(GetEdsLibraryPath());
        for (const std::filesystem::path& file : sharedEdsFiles()) {
            const QString name = QString::fromStdString(file.filename().string());
            // QFile::copy does not overwrite, so a file already in the library folder under this
            // name fails the set-up. The name is appended directly to the path, which therefore
            // has to end with a separator.
            ASSERT_TRUE(QFile::copy(QString::fromStdString(file.string()), GetEdsLibraryPath() + name));
            names.append(name);
        }
        // The tests index names[0] to names[3]. A fatal failure in SetUp keeps the test body from
        // running, so none of them reads past the end.
        ASSERT_GE(names.size(), 4);
    }

    // The node is returned so that a test can hang a chassis below the device. An empty eds still
    // adds the parameter, only without text.
    CAppParamGroup* device(const QString& key, const QString& eds) const
    {
        CAppParamGroup* node = AddGroup(scene.root(), key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        AddText(node, QStringLiteral("INF_FILE_NAME"), eds);
        return node;
    }
    static CAppParamGroup* module(CAppParamGroup* chassis, const QString& key, const QString& eds)
    {
        CAppParamGroup* node = AddGroup(chassis, key);
        AddText(node, QStringLiteral("INF_FILE_NAME"), eds);
        return node;
    }
    // The entries of "CHANNEL\EDS" by value, or nothing when it is absent.
    QStringList storedList() const
    {
        // The cast gives null for an absent parameter and for one of another type, and the loop
        // condition then leaves entries empty. An empty result thus cannot tell a missing list
        // from one without entries; a test that cares has to look at scene.at itself.
        auto* list = dynamic_cast<CAppParamEnumSingle*>(scene.at(QStringLiteral("CHANNEL\\EDS")));
        QStringList entries;
        for (unsigned index = 0; list && index < list->GetCount(); ++index) {
            quint32 value = 0;
            QString text;
            list->GetEntry(index, value, text);
            entries.append(QStringLiteral("%1=%2").arg(value).arg(text));
        }
        return entries;
    }
    // Builds the expected form of storedList: the files a.eds and b.eds become "0=a.eds" and
    // "1=b.eds". Comparing with it also checks that the stored values count up from 0 without
    // gaps.
    static QStringList numbered(const QStringList& files)
    {
        QStringList entries;
        for (qsizetype index = 0; index < files.size(); ++index)
            entries.append(QStringLiteral("%1=%2").arg(index).arg(files.at(index)));
        return entries;
    }
    static ProjectEdsBytes folderFiles()
    {
        ProjectEdsBytes files;
        const QDir folder(ProjectEdsFolder());
        // Directories are read in as well, so a stray subfolder shows up among the keys. A folder
        // that does not exist gives an empty map, the same as an empty one.
        for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            files.insert(entry.fileName(), ReadFile(entry.filePath()));
        return files;
    }
    // What the configuration folder holds beside the files of the save.
    QStringList configEntries() const
    {
        // Hidden entries are included so that a leftover working folder is found whatever its name
        // starts with.
        return QDir(scene.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Judged by cmp, not by the code under test.
    static void expectCopiesEqualTheLibrary(const QStringList& files)
    {
        for (const QString& name : files) {
            // The call waits for cmp and returns its exit code, which is 0 only for equal files. A
            // missing copy, or a cmp that cannot be started, gives another value and fails the
            // check too.
            const int result =
                QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), GetEdsLibraryPath() + name,
                                                          JoinFolder(ProjectEdsFolder(), name)});
            EXPECT_EQ(result, 0) << name.toStdString();
        }
    }
    QStringList messages() const { return scene.links.sink.messages; }

    UserConfigScene scene;
    QStringList names;
};

TEST_F(UserProjectEdsTest, EachFileIsListedAndCopiedOnceInTheOrderMet)
{
    CAppParamGroup* first = device(QStringLiteral("A"), names[0]);
    device(QStringLiteral("B"), names[0]);
    CAppParamGroup* chassis = AddGroup(first, QStringLiteral("GRP_CHASSISMODULE_1"));
    // The chassis has a file name of its own, which is collected after its device's and before
    // those of its modules.
    AddText(chassis, QStringLiteral("INF_FILE_NAME"), names[1]);
    module(chassis, QStringLiteral("M0"), names[0]); // the adapter shares the device's EDS
    module(chassis, QStringLiteral("M1"), names[2]);
    module(chassis, QStringLiteral("M2"), names[2]);
    module(chassis, QStringLiteral("M3"), QString());
    // A local slave's file is not collected: names[3] is missing from the expected list although
    // the group carries it.
    AddText(AddGroup(scene.root(), QStringLiteral("S"), QStringLiteral("SLAVE_EIP")),
            QStringLiteral("INF_FILE_NAME"), names[3]);
    // Device A gives names[0], its chassis names[1] and M1 names[2]. B, M0 and M2 only repeat
    // names already met, and M3's name is empty.
    const QStringList expected{names[0], names[1], names[2]};
    EXPECT_EQ(CollectProjectEdsNames(scene.root()), expected);

    BackupProjectEds();
    EXPECT_EQ(storedList(), numbered(expected));
    auto* list = dynamic_cast<CAppParamEnumSingle*>(scene.at(QStringLiteral("CHANNEL\\EDS")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetName(), QStringLiteral("EDS"));
    EXPECT_EQ(list->GetKey(), QStringLiteral("EDS"));
    // The map returns its keys sorted, while expected is in the order of the tree, so a sorted
    // copy is compared.
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(folderFiles().keys(), sorted) << "exactly the listed files";
    expectCopiesEqualTheLibrary(expected);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    // Neither of the two folders used while the copy is exchanged may stay behind after a finished
    // save.
    EXPECT_FALSE(configEntries().contains(QStringLiteral("EDS.saving")));
    EXPECT_FALSE(configEntries().contains(QStringLiteral("EDS.replaced")));
}

TEST_F(UserProjectEdsTest, EverySharedFileIsCopiedByteForByte)
{
    int index = 0;
    for (const QString& name : names)
        device(QStringLiteral("D%1").arg(++index), name);
    BackupProjectEds();
    EXPECT_EQ(storedList(), numbered(names));
    EXPECT_EQ(folderFiles().size(), names.size());
    expectCopiesEqualTheLibrary(names);
}

TEST_F(UserProjectEdsTest, WithoutDevicesTheListAndTheFolderGo)
{
    device(QStringLiteral("A"), names[0]);
    BackupProjectEds();
    // Without this check the test would also pass if the first save had never made the folder.
    ASSERT_TRUE(QFileInfo(ProjectEdsFolder()).isDir());
    scene.root()->RemoveParam(QStringLiteral("A"));
    BackupProjectEds();
    // The parameter itself has to be gone; storedList would accept an empty list as well.
    EXPECT_EQ(scene.at(QStringLiteral("CHANNEL\\EDS")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(ProjectEdsFolder()));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(UserProjectEdsTest, AFileNoLongerUsedDisappears)
{
    device(QStringLiteral("A"), names[0]);
    device(QStringLiteral("B"), names[1]);
    BackupProjectEds();
    scene.root()->RemoveParam(QStringLiteral("A"));
    BackupProjectEds();
    // The folder is replaced as a whole and not added to. The list is numbered afresh too:
    // names[1] had the value 1 after the first save and has 0 now.
    EXPECT_EQ(folderFiles().keys(), QStringList{names[1]});
    EXPECT_EQ(storedList(), numbered({names[1]}));
}

TEST_F(UserProjectEdsTest, AMissingLibraryFileLeavesTheOldFolderWhole)
{
    device(QStringLiteral("A"), names[0]);
    BackupProjectEds();
    const ProjectEdsBytes before = folderFiles();
    ASSERT_EQ(before.size(), 1);
    // The missing file stands between two good ones. Copying straight into the old folder would
    // already have left names[1] there, and the comparison with before would show it.
    device(QStringLiteral("B"), names[1]);
    device(QStringLiteral("C"), QStringLiteral("gone.eds"));
    device(QStringLiteral("D"), names[2]);
    BackupProjectEds();
    EXPECT_EQ(messages(),
              QStringList{KelFormat(ProtocolString(11623), GetEdsLibraryPath(), ProjectEdsFolder())});
    EXPECT_EQ(scene.links.sink.levels, QList<int>{0});
    EXPECT_EQ(folderFiles(), before);
    EXPECT_FALSE(configEntries().contains(QStringLiteral("EDS.saving")));
    EXPECT_EQ(storedList(), numbered({names[0], names[1], QStringLiteral("gone.eds"), names[2]}))
        << "the list is stored before the files are copied";
}

TEST_F(UserProjectEdsTest, ANameThatIsNoPlainFileNameIsNeverJoinedToAFolder)
{
    // A file that "../x.eds" would reach from the library folder.
    WriteFile(GetEdsLibraryPath() + QStringLiteral("../x.eds"), "outside");
    device(QStringLiteral("A"), names[0]);
    BackupProjectEds();
    const ProjectEdsBytes before = folderFiles();
    for (const QString& name :
         {QStringLiteral("../x.eds"), QStringLiteral("/tmp/x.eds"), QStringLiteral("sub/x.eds"),
          QStringLiteral(".."), QStringLiteral("a\\..\\x.eds")}) {
        // The sink collects messages over all rounds, and the key B is used again, so both are
        // cleared before the next name is tried.
        scene.links.sink.messages.clear();
        scene.root()->RemoveParam(QStringLiteral("B"));
        device(QStringLiteral("B"), name);
        BackupProjectEds();
        EXPECT_EQ(messages(), QStringList{KelFormat(ProtocolString(11624), name)}) << name.toStdString();
        // Device A still has a valid name, yet nothing in the folder changes: one bad name stops
        // the whole copy, not just its own file.
        EXPECT_EQ(folderFiles(), before) << name.toStdString();
    }
    // Joined to the copy's folder, "../x.eds" would have landed here, one level up.
    EXPECT_FALSE(QFileInfo::exists(scene.folder() + QStringLiteral("x.eds")));
}

} // namespace
