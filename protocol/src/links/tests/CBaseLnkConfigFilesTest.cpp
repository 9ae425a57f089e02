// The device library files of a link: adding a series of EDS files with
// the remembered answer of the file-exists question, the copy that never
// leaves a half-written file, and the names that can never be library
// files.
#include "LinkTestSupport.h"

#include "CFileExistDlg.h"
#include "BaseFolders.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using korvo::test::LinkScene;
using korvo::test::ruleScript;

std::string baselnkconfigfilesText(const QString& value)
{
    return value.toStdString();
}

// The question registers itself for its own lifetime and clears the pointer when destroyed, so no
// later test can be asked through a dead object.
struct ScriptedQuestion : CFileExistQuestion
{
    ScriptedQuestion() { SetFileExistQuestion(this); }
    ~ScriptedQuestion() override { SetFileExistQuestion(nullptr); }
    int Ask(const QString& fileName, int& dontAsk) override
    {
        asked.append(fileName);
        dontAsk = dontAskAgain;
        // Answers are used up from the front. With none left the reply is -1, which counts as
        // cancel, so a test that sets no answers cancels at every question.
        return answers.isEmpty() ? -1 : answers.takeFirst();
    }
    QStringList asked;
    QList<int> answers;
    int dontAskAgain = 0;
};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // A failed ASSERT leaves just this helper, not the calling test. The test is marked as failed
    // but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << baselnkconfigfilesText(path);
    file.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class LibraryFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is asked for here because the scene, built as a member before SetUp runs, has
        // already set up the sandbox. The folder must exist before the tests write into it.
        library = GetEdsLibraryPath();
        ASSERT_TRUE(QDir().mkpath(library));
        incoming = scene.sandbox.root() + QStringLiteral("/incoming/");
        ASSERT_TRUE(QDir().mkpath(incoming));
        ASSERT_TRUE(scene.open(scene.library(), scene.libraryTree, 0, QStringLiteral("lnk_lib")));
    }
    // Sorting by name gives a fixed order, so tests can compare the whole list.
    QStringList libraryFiles() const { return QDir(library).entryList(QDir::Files, QDir::Name); }

    LinkScene scene;
    ScriptedQuestion question;
    QString library;
    QString incoming;
};

TEST_F(LibraryFilesTest, CancelSkipsTheFileAndEveryFurtherDuplicateOfTheSeries)
{
    writeFile(library + "dev.eds", "old");
    writeFile(library + "other.eds", "old other");
    writeFile(incoming + "dev.eds", "new");
    writeFile(incoming + "other.eds", "new other");
    writeFile(incoming + "fresh.eds", "fresh");
    question.dontAskAgain = 1; // ticked, and cancelled all the same
    scene.library()->AddEquipmentFile(incoming + "dev.eds", 1);
    scene.library()->AddEquipmentFile(incoming + "other.eds", 1);
    scene.library()->AddEquipmentFile(incoming + "fresh.eds", 1);
    // One question covers the series. The cancel for dev.eds also skips other.eds without asking,
    // while fresh.eds has no counterpart in the library and is copied.
    EXPECT_EQ(question.asked, QStringList{"dev.eds"});
    EXPECT_EQ(readFile(library + "dev.eds"), "old");
    EXPECT_EQ(readFile(library + "other.eds"), "old other");
    EXPECT_EQ(readFile(library + "fresh.eds"), "fresh");
    // The empty path ends the series: the next duplicate is asked again.
    scene.library()->AddEquipmentFile(QString(), 1);
    // Answer 0 overwrites the library file, where answer 1 in the next test keeps it and adds a
    // numbered copy.
    question.answers = {0};
    scene.library()->AddEquipmentFile(incoming + "other.eds", 1);
    EXPECT_EQ(question.asked, (QStringList{"dev.eds", "other.eds"}));
    EXPECT_EQ(readFile(library + "other.eds"), "new other");
}

TEST_F(LibraryFilesTest, DoNotAskAgainWithCopyNumbersEveryFurtherDuplicate)
{
    writeFile(library + "dev.eds", "first");
    writeFile(incoming + "dev.eds", "second");
    question.answers = {1};
    question.dontAskAgain = 1;
    scene.library()->AddEquipmentFile(incoming + "dev.eds", 1);
    // The same incoming file gets new content, so the text of each copy tells which call made it.
    writeFile(incoming + "dev.eds", "third");
    scene.library()->AddEquipmentFile(incoming + "dev.eds", 1);
    EXPECT_EQ(question.asked.size(), 1);
    // The number is the first one free: the second file becomes 1_dev.eds, and as that name is
    // then taken, the third becomes 2_dev.eds.
    EXPECT_EQ(libraryFiles(), (QStringList{"1_dev.eds", "2_dev.eds", "dev.eds"}));
    EXPECT_EQ(readFile(library + "dev.eds"), "first");
    EXPECT_EQ(readFile(library + "1_dev.eds"), "second");
    EXPECT_EQ(readFile(library + "2_dev.eds"), "third");
}

TEST_F(LibraryFilesTest, AFileAlreadyInTheLibraryIsNotCopiedAndItsOldNodeGoes)
{
    writeFile(library + "a.eds", "in place");
    // The node is checked beforehand, so that its absence after the call shows a removal and not a
    // node that was never loaded.
    ASSERT_NE(scene.at(scene.library(), QStringLiteral("EDS_A")), nullptr);
    scene.library()->AddEquipmentFile(library + "a.eds", 1);
    EXPECT_TRUE(question.asked.isEmpty());
    EXPECT_EQ(libraryFiles(), QStringList{"a.eds"});
    EXPECT_EQ(scene.at(scene.library(), QStringLiteral("EDS_A")), nullptr);
    // Another letter case is another folder here: the file is copied in.
    const QString upper = scene.sandbox.root() + QStringLiteral("/Data/DEVICE LIBRARY/ETHERNET_IP_EDS/");
    ASSERT_TRUE(QDir().mkpath(upper));
    writeFile(upper + "b.eds", "elsewhere");
    scene.library()->AddEquipmentFile(upper + "b.eds", 1);
    EXPECT_EQ(readFile(library + "b.eds"), "elsewhere");
}

TEST_F(LibraryFilesTest, AFailedCopyLeavesTheOldFileWhole)
{
    writeFile(library + "dev.eds", "old");
    // The source is missing, so the copy must fail before the target is touched. Opening the
    // target for writing first would have emptied dev.eds.
    EXPECT_EQ(scene.library()->CopyEdsFile(incoming + "missing.eds", library + "dev.eds"), 0);
    EXPECT_EQ(readFile(library + "dev.eds"), "old");
    // A target folder that cannot be written to.
    EXPECT_EQ(scene.library()->CopyEdsFile(library + "dev.eds", incoming + "no/such/folder/dev.eds"), 0);
    writeFile(incoming + "dev.eds", "new");
    EXPECT_EQ(scene.library()->CopyEdsFile(incoming + "dev.eds", library + "dev.eds"), 1);
    EXPECT_EQ(readFile(library + "dev.eds"), "new");
    // After two failed copies and a good one, the folder holds dev.eds alone, with no partial or
    // temporary file beside it.
    EXPECT_EQ(libraryFiles(), QStringList{"dev.eds"});
}

TEST_F(LibraryFilesTest, NamesThatLeaveTheLibraryFolderCountAsMissing)
{
    writeFile(library + "dev.eds", "x");
    writeFile(scene.sandbox.root() + "/Data/outside.eds", "x");
    CAppParamGroup device;
    auto* file = new CAppParamValue;
    device.SetAt(QStringLiteral("INF_FILE_NAME"), file);
    struct Case
    {
        const char* name;
        int exists;
    };
    // The test wants a plain name of a file in the folder: dev.eds gives 1, nothere.eds gives 0,
    // and a name with either kind of slash gives 0. An empty name gives 1, like a node without the
    // key.
    for (const Case& check :
         {Case{"dev.eds", 1}, Case{"", 1}, Case{"nothere.eds", 0}, Case{"../outside.eds", 0}, Case{"..", 0},
          Case{"sub/dev.eds", 0}, Case{"..\\outside.eds", 0}}) {
        device.SetValue(QStringLiteral("INF_FILE_NAME"), QString::fromUtf8(check.name));
        EXPECT_EQ(scene.library()->EdsFileExists(&device), check.exists) << check.name;
    }
    // A node without the key counts as existing.
    CAppParamGroup bare;
    EXPECT_EQ(scene.library()->EdsFileExists(&bare), 1);
}

TEST_F(LibraryFilesTest, TheDeviceBehindALibraryNodeIsLoadedFromItsFile)
{
    // The scripted rule hands out this group when a device is loaded, so the name Loaded shows
    // that the result came from the rule and not from the library node.
    ruleScript().deviceTemplate = new CAppParamGroup(QStringLiteral("Loaded"));
    // GetSelectedForCopy works on the selected tree item, so the item of EDS_B must be selected
    // before the call.
    scene.libraryTree.SelectItem(
        scene.library()->GetTreeViewNode().FindParamItem(scene.at(scene.library(), QStringLiteral("EDS_B"))));
    int loaded = 0;
    CAppParam* device = scene.library()->GetSelectedForCopy(&loaded);
    // The value 1 tells the caller that the device was loaded for this call and is not part of the
    // library tree. The caller then owns it, which is why the test deletes it.
    EXPECT_EQ(loaded, 1);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(baselnkconfigfilesText(device->GetName()), "Loaded");
    delete device;
    // The rule receives the file name stored in the node, b.eds, and not the key EDS_B.
    EXPECT_EQ(ruleScript().log.last(), "LoadDevice b.eds");
}

} // namespace
