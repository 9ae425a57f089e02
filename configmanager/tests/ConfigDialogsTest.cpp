// The dialogs that create, edit, duplicate and rename configurations, driven
// by typing and clicking, their messages answered by the test host.

#include "CDlgDuplicate.h"
#include "CDlgRename.h"
#include "CDlgRestoreConfig.h"
#include "ConfigDialogs.h"
#include "ConfigRoot.h"

#include "ConfigTestTree.h"
#include "DialogDriving.h"
#include "QtTextPrinters.h"
#include "SettingsSandbox.h"
#include "TestConfigManagerHost.h"

#include "DescCnf.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace {

using korvo::test::answerName;
using korvo::test::clickControl;
using korvo::test::readTestFile;
using korvo::test::SettingsSandbox;
using korvo::test::snapshotTree;
using korvo::test::TestConfigManagerHost;
using korvo::test::TreeSnapshot;
using korvo::test::typeInto;
using korvo::test::writeTestFile;

// Expected both from the dialog for a new configuration and from the one that duplicates.
const QString kAlreadyExists =
    QStringLiteral("New Configuration already exists.\nStart again this operation!");

// The word takes the place of %1: failedTo("create") gives "Failed to create the configuration."
// and the hint about long names.
QString failedTo(const char* word)
{
    return QStringLiteral(
               "Failed to %1 the configuration. If the configuration name is too long, try to reduce it.")
        .arg(QLatin1String(word));
}

// A test first queues a handler in m_host.dialogHandlers and then runs the dialog; the handler
// plays the user and the host records the message boxes. Controls are found by number: 2048 is the
// name to type, 2047 the read-only source or old name, 2015 the description, 1 is OK and 2 is
// Cancel.
class ConfigDialogsTest : public testing::Test
{
protected:
    QString Config(const QString& relative) const { return m_settings.configFolder() + u'/' + relative; }
    // Lists folders only, sorted by name, so a test can show that a refused name left no new
    // folder behind.
    QStringList Folders() const
    {
        return QDir(m_settings.configFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Answers the next dialog by typing the name, pressing OK, then, when
    // the dialog is still open, Cancel; records whether OK closed it.
    void AnswerNameThenCancel(const QString& name, bool* closedByOk)
    {
        // The name is copied into the handler, but closedByOk is a pointer: the caller's variable
        // must still exist when the dialog runs. Callers set it to true first, so finding false
        // proves that the handler ran and that OK was refused.
        m_host.dialogHandlers.push_back([name, closedByOk](QDialog& dialog) {
            typeInto(dialog, "2048", name);
            clickControl(dialog, "1");
            *closedByOk = !dialog.isVisible();
            // A dialog that refused the name would stay open and the run would not return, so it
            // is cancelled here.
            if (dialog.isVisible())
                clickControl(dialog, "2");
        });
    }

    SettingsSandbox m_settings;
    TestConfigManagerHost m_host;
};

TEST_F(ConfigDialogsTest, ANewConfigurationGetsItsFolderDatesAndDescription)
{
    QString title;
    // Starts with the opposite of the expected value, so the check fails if the handler never
    // runs.
    bool nameReadOnly = true;
    m_host.dialogHandlers.push_back([&](QDialog& dialog) {
        title = dialog.windowTitle();
        nameReadOnly = dialog.findChild<QLineEdit*>("2048")->isReadOnly();
        typeInto(dialog, "2048", "PLANT3");
        clickControl(dialog, "1");
    });
    QString name;
    ASSERT_EQ(RunNewConfig(nullptr, &name), 1);
    EXPECT_EQ(name, "PLANT3");
    EXPECT_EQ(title, "New Configuration");
    EXPECT_FALSE(nameReadOnly);
    EXPECT_EQ(m_host.dialogs, QStringList{"2005"});
    const QString file = Config("PLANT3/DescCnf.ini");
    // FF FE is the byte order mark of little-endian UTF-16, the form that lets the description
    // hold letters beyond the code page.
    EXPECT_TRUE(readTestFile(file).startsWith("\xFF\xFE"));
    // Nothing was typed into the description, so this text is the default, built from the name
    // entered.
    EXPECT_EQ(DescCnf_Read(file, "Description"), "Description Configuration PLANT3");
    EXPECT_EQ(DescCnf_Read(file, "Create"), DescCnf_FormatDate(QDate::currentDate()));
    EXPECT_EQ(DescCnf_Read(file, "Modif"), DescCnf_FormatDate(QDate::currentDate()));
    EXPECT_TRUE(m_host.boxes.empty());

    // A description typed in is kept, letters beyond the code page too.
    m_host.dialogHandlers.push_back([](QDialog& dialog) {
        // DEFAULT is allowed for a new configuration, although the duplicate dialog refuses it.
        typeInto(dialog, "2048", "DEFAULT");
        typeInto(dialog, "2015", "Prüfstand 東");
        clickControl(dialog, "1");
    });
    ASSERT_EQ(RunNewConfig(nullptr, &name), 1);
    EXPECT_EQ(DescCnf_Read(Config("DEFAULT/DescCnf.ini"), "Description"), "Prüfstand 東");
}

TEST_F(ConfigDialogsTest, ANewNameThatExistsInAnyCaseOrIsRefusedKeepsTheDialogOpen)
{
    QDir().mkpath(Config("PLANT2"));
    // The empty name leaves two spaces in its message, one on each side of where the name would
    // stand. The last name is 256 bytes long in UTF-8, one more than common file systems allow, so
    // it passes the name checks and fails only when the folder is made.
    const std::pair<QString, QString> cases[] = {
        {"plant2", kAlreadyExists},
        {"Plant2", kAlreadyExists},
        {"a|b", "The configuration name contains this forbidden character: |"},
        {"", "The configuration name  is invalid."},
        {"..", "The configuration name .. is invalid."},
        // 128 characters of two bytes each: too long for the file system.
        {QString(128, u'ü'), failedTo("create")},
    };
    for (const auto& [name, message] : cases) {
        // Cleared at the start of a round and not at its end, so the box of the last case is still
        // there for the checks after the loop.
        m_host.boxes.clear();
        bool closed = true;
        AnswerNameThenCancel(name, &closed);
        QString created;
        EXPECT_EQ(RunNewConfig(nullptr, &created), 0) << name.toStdString();
        EXPECT_FALSE(closed);
        EXPECT_EQ(m_host.BoxTexts(), QStringList{message}) << name.toStdString();
        // Only the folder made at the start remains: no refused name left one behind.
        EXPECT_EQ(Folders(), QStringList{"PLANT2"});
    }
    // Messages of the dialog itself carry its caption and icon.
    EXPECT_EQ(m_host.boxes.back().caption, "Information");
    EXPECT_EQ(m_host.boxes.back().style, cfgbox::kIconInformation);
}

TEST_F(ConfigDialogsTest, PropertiesEditTheDescriptionOrLeaveItWhenCancelled)
{
    writeTestFile(Config("PLANT1/DescCnf.ini"), "[desccnf]\r\nDescription=Line one\r\nCreate=01.02.2020\r\n");
    DescCnf_MakeUnicode(Config("PLANT1/DescCnf.ini"));
    // Read after the conversion, which changes the bytes of the file; a copy taken earlier could
    // not be compared with the result.
    const QByteArray before = readTestFile(Config("PLANT1/DescCnf.ini"));
    QString shown;
    m_host.dialogHandlers.push_back([&](QDialog& dialog) {
        shown = korvo::test::fieldText(dialog, "2015");
        // Text is typed before Cancel, so the unchanged file shows that the edit was dropped and
        // not that there was nothing to save.
        typeInto(dialog, "2015", "changed");
        clickControl(dialog, "2");
    });
    int error = -1;
    EXPECT_EQ(RunConfigurationProperties(nullptr, "PLANT1", &error), 0);
    // Cancelling is reported by a return of 0 together with its own code, 10059.
    EXPECT_EQ(error, 10059);
    EXPECT_EQ(shown, "Line one");
    EXPECT_EQ(readTestFile(Config("PLANT1/DescCnf.ini")), before);

    bool readOnly = false;
    QString title;
    m_host.dialogHandlers.push_back([&](QDialog& dialog) {
        title = dialog.windowTitle();
        // The name can be typed for a new configuration but is only shown here.
        readOnly = dialog.findChild<QLineEdit*>("2048")->isReadOnly();
        typeInto(dialog, "2015", "Line two");
        clickControl(dialog, "1");
    });
    EXPECT_EQ(RunConfigurationProperties(nullptr, "PLANT1", &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(title, "Configuration Properties");
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(DescCnf_Read(Config("PLANT1/DescCnf.ini"), "Description"), "Line two");
    // Saving replaces the description and leaves the creation date as it was.
    EXPECT_EQ(DescCnf_Read(Config("PLANT1/DescCnf.ini"), "Create"), "01.02.2020");
}

TEST_F(ConfigDialogsTest, ADuplicateCopiesTheFilesAndTheEdsFilesOnly)
{
    writeTestFile(Config("PLANT1/EipIOBinV2.10"), "bin");
    writeTestFile(Config("PLANT1/DescCnf.ini"), "[desccnf]\r\nCreate=01.02.2020\r\n");
    writeTestFile(Config("PLANT1/EDS/x.eds"), "eds");
    writeTestFile(Config("PLANT1/Listing/a.lst"), "not copied");
    writeTestFile(Config("PLAIN/only.txt"), "only");
    // The folders were written straight to the disk, so this comes after them and before a dialog
    // is opened on them.
    RebuildConfigRoot();
    const QStringList list{"PLANT1", "PLAIN"};

    CDlgDuplicate duplicate("PLANT1", list);
    EXPECT_EQ(korvo::test::fieldText(duplicate, "2047"), "PLANT1");
    EXPECT_TRUE(duplicate.findChild<QLineEdit*>("2047")->isReadOnly());
    m_host.dialogHandlers.push_back(answerName("COPY1"));
    EXPECT_EQ(m_host.RunDialog(duplicate), QDialog::Accepted);
    // The whole tree is compared, so a copied Listing folder would fail the test. DescCnf.ini is
    // the same byte for byte: the copy keeps the creation date of its source.
    EXPECT_EQ(snapshotTree(Config("COPY1")),
              (TreeSnapshot{{"DescCnf.ini", "[desccnf]\r\nCreate=01.02.2020\r\n"},
                            {"EDS", "<folder>"},
                            {"EDS/x.eds", "eds"},
                            {"EipIOBinV2.10", "bin"}}));

    // A source without an EDS folder gives a copy without one, not an empty folder.
    CDlgDuplicate plain("PLAIN", list);
    m_host.dialogHandlers.push_back(answerName("COPY2"));
    EXPECT_EQ(m_host.RunDialog(plain), QDialog::Accepted);
    EXPECT_EQ(snapshotTree(Config("COPY2")), (TreeSnapshot{{"only.txt", "only"}}));
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(ConfigDialogsTest, ADuplicateRefusesDefaultAndListedNames)
{
    QDir().mkpath(Config("PLANT1"));
    RebuildConfigRoot();
    // DEFAULT is refused in any case of letters even though no such folder exists, and with the
    // general failure message rather than the one about existing names.
    const std::pair<QString, QString> cases[] = {
        {"default", failedTo("duplicate")},
        {"Default", failedTo("duplicate")},
        {"DEFAULT", failedTo("duplicate")},
        {"plant1", kAlreadyExists},
        {"x:y", "The configuration name contains this forbidden character: :"},
    };
    for (const auto& [name, message] : cases) {
        m_host.boxes.clear();
        CDlgDuplicate dialog("PLANT1", {"PLANT1"});
        bool closed = true;
        AnswerNameThenCancel(name, &closed);
        EXPECT_EQ(m_host.RunDialog(dialog), QDialog::Rejected) << name.toStdString();
        EXPECT_FALSE(closed);
        EXPECT_EQ(m_host.BoxTexts(), QStringList{message}) << name.toStdString();
        EXPECT_EQ(Folders(), QStringList{"PLANT1"});
    }
}

TEST_F(ConfigDialogsTest, ADuplicateThatFailsAfterMakingItsFolderRemovesIt)
{
    writeTestFile(Config("PLANT1/A.txt"), "a");
    // The target of the link is never created, so the link is listed in the folder but cannot be
    // read, and the copy fails.
    ASSERT_TRUE(QFile::link(Config("PLANT1/missing"), Config("PLANT1/dangling")));
    writeTestFile(Config("EDSFAIL/A.txt"), "a");
    writeTestFile(Config("EDSFAIL/EDS/x.eds"), "x");
    // Here the bad link sits in the EDS folder while the files beside it can be copied, so both
    // parts of the duplicate are made to fail.
    ASSERT_TRUE(QFile::link(Config("EDSFAIL/missing"), Config("EDSFAIL/EDS/dangling")));
    RebuildConfigRoot();
    for (const char* source : {"PLANT1", "EDSFAIL"}) {
        m_host.boxes.clear();
        CDlgDuplicate dialog(source, {"PLANT1", "EDSFAIL"});
        bool closed = true;
        AnswerNameThenCancel("COPY", &closed);
        m_host.RunDialog(dialog);
        EXPECT_FALSE(closed);
        EXPECT_EQ(m_host.BoxTexts(), QStringList{failedTo("duplicate")}) << source;
        // Both rounds use the name COPY, so a folder left by the first would also get in the way
        // of the second.
        EXPECT_FALSE(QFileInfo::exists(Config("COPY"))) << source;
    }
    // A file of that name below the root is not removed.
    writeTestFile(Config("FILE"), "a file");
    CDlgDuplicate dialog("EDSFAIL", {"PLANT1", "EDSFAIL"});
    bool closed = true;
    // The name is taken by a file, not a folder. Cleaning up after the failure may remove only
    // what this attempt made itself.
    AnswerNameThenCancel("FILE", &closed);
    m_host.RunDialog(dialog);
    EXPECT_EQ(readTestFile(Config("FILE")), "a file");
}

TEST_F(ConfigDialogsTest, RenameAndRestoreNamesAreCheckedOnOk)
{
    CDlgRename rename("PLANT1");
    EXPECT_EQ(korvo::test::fieldText(rename, "2047"), "PLANT1");
    bool closed = true;
    AnswerNameThenCancel("a*b", &closed);
    EXPECT_EQ(m_host.RunDialog(rename), QDialog::Rejected);
    EXPECT_FALSE(closed);
    m_host.dialogHandlers.push_back(answerName("PLANT9"));
    CDlgRename renamed("PLANT1");
    EXPECT_EQ(m_host.RunDialog(renamed), QDialog::Accepted);
    EXPECT_EQ(renamed.NewName(), "PLANT9");
    // The name fields hold at most 128 characters.
    m_host.dialogHandlers.push_back(answerName(QString(130, u'n')));
    CDlgRename longName("PLANT1");
    m_host.RunDialog(longName);
    // 130 letters are typed and 128 arrive: the field drops the rest without a message.
    EXPECT_EQ(longName.NewName(), QString(128, u'n'));

    writeTestFile(Config("Plant1/keep.txt"), "keep");
    RebuildConfigRoot();
    // The name asked for and the folder on disk differ only in case. The field shows the name as
    // given, but TargetName() returns the spelling of the existing folder, so no second folder
    // appears where the file system tells the two apart.
    CDlgRestoreConfig existing("PLANT1", {"Plant1"});
    EXPECT_EQ(korvo::test::fieldText(existing, "2048"), "PLANT1");
    m_host.dialogHandlers.push_back(korvo::test::pressOk());
    EXPECT_EQ(m_host.RunDialog(existing), QDialog::Accepted);
    EXPECT_EQ(existing.TargetName(), "Plant1");
    // False because the folder was there before; a caller can tell from this that the folder is
    // not the dialog's own.
    EXPECT_FALSE(existing.MadeFolder());
    EXPECT_EQ(Folders(), QStringList{"Plant1"});
    EXPECT_EQ(snapshotTree(Config("Plant1")), (TreeSnapshot{{"keep.txt", "keep"}}));
}

} // namespace
