// Restoring backup archives from the selection dialog: the checks of the
// whole archive before anything is written, the name dialog, the older
// channel files, and that a failed restore leaves every folder as it was.

#include "BackupWriter.h"
#include "CDlgSelection.h"

#include "ArchiveBytes.h"
#include "ConfigTestTree.h"
#include "DialogDriving.h"
#include "SettingsSandbox.h"
#include "TestConfigManagerHost.h"
#include "QtTextPrinters.h"
#include "TestSupport.h"

#include "DescCnf.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using korvo::test::answerName;
using korvo::test::archiveEntry;
using korvo::test::archiveHeader;
using korvo::test::le32;
using korvo::test::readTestFile;
using korvo::test::SettingsSandbox;
using korvo::test::snapshotTree;
using korvo::test::TestConfigManagerHost;
using korvo::test::TreeSnapshot;
using korvo::test::writeTestFile;

// Refusals, failures while placing files and a cancelled name all show this one text. The tests
// compare the whole list of boxes, so a second box would fail them too.
const QString kRestoreFailed =
    QStringLiteral("Failed to restore the backup. If the file path is too long, try to reduce it.");

class RestoreTest : public testing::Test
{
protected:
    // Plant1 is the active configuration and the usual target. It holds the two V2.10 channel
    // files, a file that archives replace, one they never mention and a subfolder, so that each
    // test can tell what was replaced, removed or kept.
    void SetUp() override
    {
        writeTestFile(Config("Plant1/A.txt"), "old a");
        writeTestFile(Config("Plant1/keep.txt"), "keep");
        writeTestFile(Config("Plant1/EipIOBinV2.10"), "v2 bin");
        writeTestFile(Config("Plant1/ExtendParamConfV2.10"), "v2 extend");
        writeTestFile(Config("Plant1/Sub/inner.txt"), "inner");
        writeTestFile(Config("PLANT2/B.txt"), "b");
        // The list's fill gives every configuration its description file.
        for (const char* name : {"Plant1", "PLANT2"})
            writeTestFile(Config(name) + "/DescCnf.ini", QByteArray("\xFF\xFE", 2));
        m_settings.writeConfigPathIni("ConfigPath=Plant1\r\n");
    }
    QString Config(const QString& relative) const { return m_settings.configFolder() + u'/' + relative; }
    QString WriteArchive(const QByteArray& bytes)
    {
        const QString path = m_settings.root() + "/archive.apa";
        writeTestFile(path, bytes);
        return path;
    }
    // Restores the archive from a fresh selection dialog, the name dialog
    // answered by `name` (nothing: cancelled).
    int Restore(const QByteArray& archive, const QString& name)
    {
        // The answers are queued before the dialog runs, because OnRestore asks for the file and
        // the name while it is working. An empty name queues no handler, which lets a test put its
        // own in place first.
        m_host.openAnswers.push_back(WriteArchive(archive));
        if (!name.isEmpty())
            m_host.dialogHandlers.push_back(answerName(name));
        CDlgSelection dialog;
        dialog.OnRestore();
        // Selection and active field are copied out while the dialog still exists; it is destroyed
        // when this method returns.
        m_strSelected = korvo::test::currentText(dialog.List());
        m_strActiveField = korvo::test::fieldText(dialog, "2009");
        return dialog.Result();
    }

    SettingsSandbox m_settings;
    TestConfigManagerHost m_host;
    QString m_strSelected;
    QString m_strActiveField;
};

TEST_F(RestoreTest, HostileArchivesAreRefusedBeforeAnythingIsAskedOrWritten)
{
    const QByteArray header = archiveHeader("HOSTILE");
    // The header takes 260 bytes, and so does each entry's head: a name field of 256 and a length
    // of 4. Each case breaks one rule of that form. "A.txt" with 251 zeros fills a name field, but
    // its length of 100 is followed by only 5 bytes; 256 letters leave no room for a terminator; 1
    // or 259 bytes at the end are too few for another head.
    const std::pair<const char*, QByteArray> cases[] = {
        {"parent folder", header + archiveEntry("../x", "evil")},
        {"absolute", header + archiveEntry("/x", "evil")},
        {"drive", header + archiveEntry("C:\\x", "evil")},
        {"out of the EDS folder", header + archiveEntry("EDS\\..\\x", "evil")},
        {"other separator", header + archiveEntry("a/b", "evil")},
        {"second level", header + archiveEntry("EDS\\a\\b", "evil")},
        {"empty name", header + archiveEntry("", "evil")},
        {"no terminator", header + QByteArray(256, 'a') + le32(0)},
        {"length past the end", header + QByteArray("A.txt") + QByteArray(251, '\0') + le32(100) + "short"},
        {"trailing head of 1 byte", header + archiveEntry("A.txt", "new") + QByteArray(1, '\0')},
        {"trailing head of 259 bytes", header + archiveEntry("A.txt", "new") + QByteArray(259, '\0')},
        {"100 bytes", QByteArray(100, 'x')},
        {"259 bytes", header.left(259)},
        {"empty file", QByteArray()},
    };
    // One snapshot serves all cases, so anything a refused archive leaves behind shows at once.
    const TreeSnapshot before = snapshotTree(m_settings.configFolder());
    for (const auto& [label, bytes] : cases) {
        m_host.boxes.clear();
        m_host.dialogs.clear();
        EXPECT_EQ(Restore(bytes, "HOSTILE"), 0) << label;
        EXPECT_EQ(m_host.BoxTexts(), QStringList{kRestoreFailed}) << label;
        // 2017 is the name dialog. It must not open, since the whole archive is checked before the
        // user is asked.
        EXPECT_FALSE(m_host.dialogs.contains("2017")) << label;
        EXPECT_TRUE(snapshotTree(m_settings.configFolder()) == before) << label;
        // The snapshot covers only the configuration folder, so a file that landed one level above
        // it has to be looked for separately.
        EXPECT_FALSE(QFileInfo::exists(m_settings.storedData() + "/x")) << label;
        // The name handler was queued but not used; left in place, it would still be waiting in
        // the next case.
        m_host.dialogHandlers.clear();
    }
}

TEST_F(RestoreTest, ArchivePathsOf260CharactersAndLongPathsAreRefused)
{
    // A sound archive at a path of 260 characters.
    const QString base = m_settings.root() + u'/';
    // The middle folder's name takes up what is left: with a base of 40 characters and 6 for
    // "/b.apa" it gets 214, which makes 260 in all.
    const int fill = 260 - int(base.size()) - int(QStringLiteral("/b.apa").size());
    ASSERT_GT(fill, 0);
    const QString path = base + QString(fill, u'd') + "/b.apa";
    ASSERT_EQ(path.size(), 260);
    // The header alone is a valid archive, so only the length of the path can be the reason for
    // the refusal.
    writeTestFile(path, archiveHeader("LONGPATH"));
    const TreeSnapshot before = snapshotTree(m_settings.configFolder());
    // The second form puts the Windows prefix for long paths in front; it does not get round the
    // limit.
    for (const QString& refused : {path, QStringLiteral("\\\\?\\") + path}) {
        m_host.boxes.clear();
        m_host.openAnswers.push_back(refused);
        CDlgSelection dialog;
        dialog.OnRestore();
        EXPECT_EQ(m_host.BoxTexts(), QStringList{kRestoreFailed});
        EXPECT_TRUE(m_host.dialogs.isEmpty());
    }
    EXPECT_TRUE(snapshotTree(m_settings.configFolder()) == before);
}

TEST_F(RestoreTest, TheOlderChannelFilesGoWithTheirRestore)
{
    // The archive brings both older channel files. The expected tree has them in place of
    // EipIOBinV2.10 and ExtendParamConfV2.10, while the files it doesn't mention stay, so old and
    // new forms don't lie side by side.
    const QByteArray archive = archiveHeader("Plant1") + archiveEntry("EipIOBin.10", "old form") +
                               archiveEntry("ExtendParamConf.10", "old extend");
    EXPECT_EQ(Restore(archive, "Plant1"), 1);
    EXPECT_TRUE(m_host.boxes.empty()) << m_host.BoxTexts().join('|').toStdString();
    EXPECT_EQ(snapshotTree(Config("Plant1")), (TreeSnapshot{{"A.txt", "old a"},
                                                            {"DescCnf.ini", "\xFF\xFE"},
                                                            {"EipIOBin.10", "old form"},
                                                            {"ExtendParamConf.10", "old extend"},
                                                            {"Sub", "<folder>"},
                                                            {"Sub/inner.txt", "inner"},
                                                            {"keep.txt", "keep"}}));
}

TEST_F(RestoreTest, AnExistingNameInAnotherCaseWritesIntoThatConfiguration)
{
    const QByteArray archive =
        archiveHeader("PLANT1") + archiveEntry("A.txt", "new a") + archiveEntry("EDS\\x.eds", "eds");
    EXPECT_EQ(Restore(archive, "PLANT1"), 1);
    EXPECT_TRUE(m_host.boxes.empty());
    // The archive's spelling must not lead to a second folder beside Plant1.
    EXPECT_FALSE(QFileInfo::exists(Config("PLANT1")));
    const TreeSnapshot after = snapshotTree(Config("Plant1"));
    EXPECT_EQ(after.at("A.txt"), "new a");
    EXPECT_EQ(after.at("EDS/x.eds"), "eds");
    EXPECT_EQ(after.at("keep.txt"), "keep");
    EXPECT_EQ(after.at("EipIOBinV2.10"), "v2 bin");
    EXPECT_EQ(after.at("Sub/inner.txt"), "inner");
    // The seven entries from SetUp, counting Sub and its file separately, plus the EDS folder and
    // x.eds. Both V2.10 files are among them, because this archive brings no older channel file.
    EXPECT_EQ(after.size(), 9u);
    EXPECT_EQ(m_strSelected, "Plant1");
    EXPECT_EQ(m_strActiveField, "Plant1");
}

TEST_F(RestoreTest, AFailureWhilePlacingTheFilesLeavesTheConfigurationAsItWas)
{
    // The entry "Sub" is a file where the configuration has a folder; the
    // entry "EDS" a file where the next entry needs the EDS folder.
    const QByteArray intoSub = archiveHeader("Plant1") + archiveEntry("A.txt", "new a") +
                               archiveEntry("EipIOBin.10", "bin") + archiveEntry("Sub", "file over a folder");
    const QByteArray intoEds = archiveHeader("Plant1") + archiveEntry("A.txt", "new a") +
                               archiveEntry("EipIOBin.10", "bin") + archiveEntry("EDS", "a file") +
                               archiveEntry("EDS\\x.eds", "eds");
    for (const QByteArray& archive : {intoSub, intoEds}) {
        // In both archives sound entries come before the one that fails: A.txt would be
        // overwritten and EipIOBin.10 would displace the V2.10 file. An unchanged tree shows that
        // neither effect remains.
        const TreeSnapshot before = snapshotTree(m_settings.configFolder());
        m_host.boxes.clear();
        Restore(archive, "Plant1");
        EXPECT_EQ(m_host.BoxTexts(), QStringList{kRestoreFailed});
        EXPECT_TRUE(snapshotTree(m_settings.configFolder()) == before);
    }
}

TEST_F(RestoreTest, AFailedRestoreUnderANewNameRemovesTheFolderItMade)
{
    // Each name is valid by itself, so the archive passes the first check and the name is asked
    // for. Placing it fails later, when x.eds needs a folder where the file EDS already lies.
    const QByteArray archive = archiveHeader("FRESH") + archiveEntry("A.txt", "a") +
                               archiveEntry("EDS", "a file") + archiveEntry("EDS\\x.eds", "eds");
    const TreeSnapshot before = snapshotTree(m_settings.configFolder());
    // A result of 1 does not mean that the files were restored; here the message box is the only
    // sign of the failure.
    EXPECT_EQ(Restore(archive, "FRESH"), 1); // the name was accepted
    EXPECT_EQ(m_host.BoxTexts(), QStringList{kRestoreFailed});
    EXPECT_FALSE(QFileInfo::exists(Config("FRESH")));
    EXPECT_TRUE(snapshotTree(m_settings.configFolder()) == before);
}

TEST_F(RestoreTest, CancellingTheNameEndsTheRestoreWithItsMessage)
{
    const TreeSnapshot before = snapshotTree(m_settings.configFolder());
    // The handler is queued here because the empty name passed below makes Restore add none.
    m_host.dialogHandlers.push_back(korvo::test::pressCancel());
    EXPECT_EQ(Restore(archiveHeader("NEWONE") + archiveEntry("A.txt", "a"), QString()), 0);
    // The archive is sound, so unlike the refused ones it gets as far as the name dialog.
    EXPECT_EQ(m_host.dialogs, QStringList{"2017"});
    EXPECT_EQ(m_host.BoxTexts(), QStringList{kRestoreFailed});
    EXPECT_TRUE(snapshotTree(m_settings.configFolder()) == before);
    EXPECT_EQ(m_host.openFilters, QStringList{"Backup Files  (*.apa)|*.apa||"});
}

TEST_F(RestoreTest, AnOldArchiveWithAnEightBitNameRestoresUnderThatName)
{
    // Written by an earlier build: version 10, the name in the code page.
    const QByteArray archive = QByteArray("PLANT1") + QByteArray(250, '\0') + le32(10) +
                               archiveEntry("EipIOBinV2.10", QByteArray("\x10\x20\x30", 3));
    QString offered;
    // The handler reads field 2048 before it presses OK, so the name taken from the archive is
    // accepted unchanged. It writes to offered by reference, which therefore has to outlive the
    // dialog.
    m_host.dialogHandlers.push_back([&offered](QDialog& dialog) {
        offered = korvo::test::fieldText(dialog, "2048");
        korvo::test::clickControl(dialog, "1");
    });
    m_host.openAnswers.push_back(WriteArchive(archive));
    // Names match in any case, so a remaining Plant1 would take the files in place of a new
    // PLANT1. The active configuration is moved to PLANT2 because its folder is removed here.
    QDir(Config("Plant1")).removeRecursively();
    m_settings.writeConfigPathIni("ConfigPath=PLANT2\r\n");
    {
        // The inner block ends the dialog before the stored path is read below, as the new name
        // has to be stored by the time it closes.
        CDlgSelection dialog;
        dialog.OnRestore();
        EXPECT_EQ(dialog.Result(), 1);
        EXPECT_EQ(korvo::test::currentText(dialog.List()), "PLANT1");
    }
    EXPECT_EQ(offered, "PLANT1");
    EXPECT_TRUE(m_host.boxes.empty());
    const QString file = Config("PLANT1/DescCnf.ini");
    const QString today = DescCnf_FormatDate(QDate::currentDate());
    EXPECT_EQ(DescCnf_Read(file, "Create"), today);
    EXPECT_EQ(DescCnf_Read(file, "Modif"), today);
    // The archive has no DescCnf.ini, so one is made with today's date in both fields and a
    // description built from the name.
    EXPECT_EQ(DescCnf_Read(file, "Description"), "Description Configuration PLANT1");
    EXPECT_EQ(readTestFile(Config("PLANT1/EipIOBinV2.10")), QByteArray("\x10\x20\x30", 3));
    // Restored under a new name, it is the active one when the dialog closes.
    EXPECT_EQ(korvo::test::storedConfigPath(m_settings), "PLANT1");
}

TEST_F(RestoreTest, AnEmptyArchiveMakesOnlyTheFolderAndItsDescription)
{
    // A header without entries is accepted.
    EXPECT_EQ(Restore(archiveHeader("EMPTY"), "EMPTY"), 1);
    EXPECT_EQ(QDir(Config("EMPTY")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"DescCnf.ini"});
}

TEST_F(RestoreTest, ABackupRestoredUnderAnotherNameIsTheSameConfiguration)
{
    writeTestFile(Config("Plant1/EDS/x.eds"), "x eds");
    // Eight bytes: the mark, then "[d]" in UTF-16. The length is passed because the text contains
    // zeros. Such a file is unlike a newly made description, so finding it in the copy shows that
    // the archive's own one was kept.
    writeTestFile(Config("Plant1/DescCnf.ini"), QByteArray("\xFF\xFE[\0d\0]\0", 8));
    int error = -1;
    // Without the archive the rest would prove nothing, so a failed backup ends the test here.
    ASSERT_EQ(BackupConfiguration(m_settings.root() + "/round.apa", "Plant1", &error), 1);
    m_host.openAnswers.push_back(m_settings.root() + "/round.apa");
    m_host.dialogHandlers.push_back(answerName("Plant1 copy"));
    {
        CDlgSelection dialog;
        dialog.OnRestore();
        // The order ignores case: compared by character codes, PLANT2 would come before Plant1.
        EXPECT_EQ(korvo::test::listTexts(dialog.List()), (QStringList{"Plant1", "Plant1 copy", "PLANT2"}));
    }
    TreeSnapshot original = snapshotTree(Config("Plant1"));
    // The backup takes in the EDS folder but not other subfolders, so Sub and its file are taken
    // out of the expected tree before the comparison.
    original.erase("Sub");
    original.erase("Sub/inner.txt");
    EXPECT_TRUE(snapshotTree(Config("Plant1 copy")) == original);
    EXPECT_EQ(korvo::test::storedConfigPath(m_settings), "Plant1 copy");
}

} // namespace
