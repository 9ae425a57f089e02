// The wizard's file page: the location kinds and pickers, the remembered
// folders, "Next" over files, typed paths and folder trees (subfolders,
// letter case, links), and what keeps the user on the page.
#include "WizardScene.h"

#include "CPageDirectory.h"
#include "EdsWizardState.h"

#include "EdsInsertDialogs.h"
#include "EdsInsertOptions.h"

#include "CAppParamGroup.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using korvo::test::findControl;
using korvo::test::WizardScene;

// The tests compare these with the result of scene.next(): kFilePage means the page held the user
// back, kReportPage means a batch was made and can be read.
constexpr int kFilePage = CWizardSheet::PAGE_DIRECTORY;
constexpr int kReportPage = CWizardSheet::PAGE_ADDED;

// Each test gets a fresh fixture and so its own scene. The remembered folder and path are read
// through free functions, not through the scene, so tests can check them after the sheet is
// closed.
class FilePage : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a scene
    // that is not ready.
    void SetUp() override { ASSERT_TRUE(scene.ready()) << scene.library.link.lastError.toStdString(); }

    // Looked up through the sheet on each call, so a test that opens the sheet twice holds no
    // reference from the first time.
    CEdsWizardBatch& Batch() { return scene.sheet().Directory().Batch(); }
    // Paths in batch order, so comparing the list checks the order as well as the content.
    QStringList BatchPaths()
    {
        QStringList paths;
        for (qsizetype i = 0; i < Batch().Size(); ++i)
            paths.append(Batch().Path(i));
        return paths;
    }

    WizardScene scene;
};

TEST_F(FilePage, SubfoldersAreOfferedOnlyForTheFolderKind)
{
    scene.openSheet();
    // The controls are found by object name, which here is a number as text. The ASSERT below the
    // three lookups stops the test before a null pointer is used.
    auto* files = findControl<QRadioButton>(&scene.sheet(), QStringLiteral("11117"));
    auto* folder = findControl<QRadioButton>(&scene.sheet(), QStringLiteral("11118"));
    auto* subfolders = findControl<QCheckBox>(&scene.sheet(), QStringLiteral("11119"));
    ASSERT_TRUE(files && folder && subfolders);
    EXPECT_TRUE(files->isChecked());
    EXPECT_FALSE(subfolders->isEnabled());
    // click() emits clicked() as the user's mouse would; setChecked() would emit toggled() alone
    // and could miss a handler.
    folder->click();
    EXPECT_TRUE(subfolders->isEnabled());
    files->click();
    EXPECT_FALSE(subfolders->isEnabled());
    EXPECT_EQ(files->text(), "Add File(s)");
    EXPECT_EQ(folder->text(), "Add all the EDS from the Directory");
    EXPECT_EQ(subfolders->text(), "Look in Subfolders");
}

TEST_F(FilePage, ThreePickedFilesAreInsertedInPickerOrder)
{
    // The order c, a, b is sorted neither by name nor by number (203, 201, 202), so a batch that
    // sorted its files would fail the path comparison.
    scene.pickers.files = {scene.writeEds("c.eds", 203), scene.writeEds("a.eds", 201),
                           scene.writeEds("b.eds", 202)};
    scene.openSheet();
    scene.clickBrowse();
    // With several picks the location holds a sentence and not a path, so "Next" must take the
    // files from the selection.
    EXPECT_EQ(scene.location(), "Multiple selection. Files list in next page");
    // Fatal, because starts[0] is read next.
    ASSERT_EQ(scene.pickers.starts.size(), 1);
    EXPECT_EQ(scene.pickers.starts[0], UserProfilesFolder())
        << "an empty location starts in the users' folder";
    // After several picks the folder is remembered; after a single pick it is the file itself, as
    // the next test shows.
    EXPECT_EQ(EdsWizardLastBrowseFolder(), scene.sourceFolder());
    ASSERT_EQ(scene.next(), kReportPage);
    EXPECT_EQ(BatchPaths(), scene.pickers.files);
    // The three names are equal because writeEds was given no product name, so the order is proved
    // by the paths and not by this column.
    EXPECT_EQ(scene.column(0), QStringList({"Pump Revision 3.1", "Pump Revision 3.1", "Pump Revision 3.1"}));
    EXPECT_EQ(scene.column(1), QStringList({"Correctly added.", "Correctly added.", "Correctly added."}));
    // The next browse starts where the files were.
    scene.back();
    scene.clickBrowse();
    // value(1) gives an empty string when there was no second browse, so the check fails without
    // reading past the end of the list.
    EXPECT_EQ(scene.pickers.starts.value(1), scene.sourceFolder());
}

TEST_F(FilePage, ASinglePickAfterSeveralIsOneFileAgain)
{
    const QString one = scene.writeEds("one.eds", 201);
    scene.pickers.files = {one, scene.writeEds("two.eds", 202)};
    scene.openSheet();
    scene.clickBrowse();
    // The second browse returns one file while a selection of two is still held; the location must
    // go back from the sentence to a path.
    scene.pickers.files = {one};
    scene.clickBrowse();
    EXPECT_EQ(scene.location(), one);
    EXPECT_EQ(EdsWizardLastBrowseFolder(), one) << "a single pick is the picked file";
    // A path typed over the selection is the file inserted.
    scene.pickers.files = {one, scene.writeEds("three.eds", 203)};
    scene.clickBrowse();
    const QString typed = scene.writeEds("typed.eds", 204);
    // Two picked files are still held at this point. The typed path must win over them, so the
    // batch has one entry and not two.
    scene.typeLocation(typed);
    ASSERT_EQ(scene.next(), kReportPage);
    EXPECT_EQ(BatchPaths(), QStringList{typed});
}

TEST_F(FilePage, AFolderTypedAsAFileIsReportedAndKeepsThePage)
{
    scene.openSheet();
    // The kind is still "files", so a path that exists but is a folder has to be refused as a
    // source.
    scene.typeLocation(scene.sourceFolder());
    EXPECT_EQ(scene.next(), kFilePage);
    EXPECT_EQ(scene.library.link.sink.boxes, QStringList{"Impossible to open sources."});
    EXPECT_EQ(Batch().Size(), 0);
}

TEST_F(FilePage, AMissingFolderIsReportedAndTheOptionsAreSavedAnyway)
{
    // Removed first, so that the keys found later can only have been written during this test.
    QFile::remove(InsertOptionsFile());
    scene.openSheet();
    // The argument is the subfolder choice; it has no bearing on a folder that does not exist.
    scene.chooseFolderKind(false);
    scene.typeLocation(QStringLiteral("/nonexistent/eds"));
    EXPECT_EQ(scene.next(), kFilePage);
    EXPECT_EQ(scene.library.link.sink.boxes, QStringList{"Directory /nonexistent/eds not found."});
    const std::string options = korvo::test::readFileText(InsertOptionsFile().toStdString());
    // Only the presence of the keys is checked, not their values, since the point is that the
    // failed "Next" still saved the options.
    for (const char* key : {"DISPLAY_NOT_INSERTED", "DISPLAY_ASK_INSERT", "STORE_INSERT"})
        EXPECT_NE(options.find(key), std::string::npos) << key;
}

TEST_F(FilePage, TheFolderPickerStartsInTheLastFolderWithItsTitle)
{
    scene.pickers.folder = scene.sourceFolder();
    scene.openSheet();
    scene.chooseFolderKind(true);
    scene.clickBrowse();
    EXPECT_EQ(scene.pickers.titles, QStringList{"Choose Folder"});
    EXPECT_EQ(scene.location(), scene.sourceFolder());
    EXPECT_EQ(EdsWizardLastBrowseFolder(), scene.sourceFolder());
    scene.clickBrowse();
    // starts grows with each browse: the first entry comes from an empty location, the second from
    // the folder just picked.
    EXPECT_EQ(scene.pickers.starts, QStringList({UserProfilesFolder(), scene.sourceFolder()}));
    // A cancelled picker changes nothing.
    scene.pickers.folder.clear();
    // The picker's answer is now empty, which is how a cancel looks to the page. The text need not
    // be a real folder, because it only has to survive the browse.
    scene.typeLocation(QStringLiteral("kept"));
    scene.clickBrowse();
    EXPECT_EQ(scene.location(), "kept");
}

TEST_F(FilePage, TheLocationIsRememberedWhileTheLibraryIsLoaded)
{
    // The upper-case extension matters further down, where the reopened page must recognise the
    // name as an EDS file.
    const QString file = scene.writeEds("Kept.EDS", 201);
    scene.openSheet();
    scene.typeLocation(file);
    ASSERT_EQ(scene.next(), kReportPage);
    // Cancelled from the report page, so the path is remembered without "Finish".
    scene.sheet().reject();
    EXPECT_EQ(EdsWizardLastPath(), file);
    scene.openSheet();
    EXPECT_EQ(scene.location(), file);
    // Nothing was browsed since the sheet was opened again, so the chosen file comes from the
    // remembered path alone.
    EXPECT_EQ(scene.sheet().Directory().ChosenFiles(), QStringList{file})
        << "a name with .EDS is the chosen file";
    // Cancelled on the file page: the text typed is kept too.
    scene.typeLocation(QStringLiteral("typed, then cancelled"));
    scene.sheet().reject();
    EXPECT_EQ(EdsWizardLastPath(), "typed, then cancelled");
}

TEST_F(FilePage, BackThenNextMakesANewBatch)
{
    scene.pickers.files = {scene.writeEds("a.eds", 201), scene.writeEds("b.eds", 202)};
    scene.openSheet();
    scene.clickBrowse();
    ASSERT_EQ(scene.next(), kReportPage);
    ASSERT_EQ(Batch().Size(), 2);
    EXPECT_EQ(scene.back(), kFilePage);
    // The picked files outlive the batch. That is why the next "Next" needs no new browse, and why
    // it ends with 2 entries and not 4.
    EXPECT_EQ(Batch().Size(), 0) << "entering the file page deletes the first batch";
    ASSERT_EQ(scene.next(), kReportPage);
    EXPECT_EQ(Batch().Size(), 2);
    EXPECT_EQ(scene.report()->rowCount(), 2);
    // The same files again within the wizard: the library does not list them yet.
    EXPECT_EQ(scene.column(1), QStringList({"Correctly added.", "Correctly added."}));
}

// Answers the add-or-replace question "Yes", noting what the wait window
// shows meanwhile.
struct WaitWindowWatch : CEdsInsertQuestions
{
    // Registered for as long as the object lives. The destructor clears the registration, so no
    // pointer to a destroyed watch is left behind.
    WaitWindowWatch() { SetEdsInsertQuestions(this); }
    ~WaitWindowWatch() override { SetEdsInsertQuestions(nullptr); }
    // Not copyable: the destructor of a copy would end the registration while the first object is
    // still in use.
    WaitWindowWatch(const WaitWindowWatch&) = delete;
    WaitWindowWatch& operator=(const WaitWindowWatch&) = delete;

    // Called in the middle of an insertion, which gives the test a moment to read the wait window
    // while it is on the screen.
    bool AskAddReplace(const QString&, int&) override
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The wait window is not reachable from the sheet here, so it is searched among all
            // top-level windows; hidden ones are passed over.
            if (window->objectName() != QStringLiteral("11302") || !window->isVisible())
                continue;
            title = findControl<QLabel>(window, QStringLiteral("11143"))->text();
            status = findControl<QLabel>(window, QStringLiteral("11144"))->text();
        }
        return true;
    }

    QString title;
    QString status;
};

TEST_F(FilePage, TheWaitWindowNamesTheFilesWhileTheyAreInserted)
{
    WaitWindowWatch watch;
    // Both files have the number 201 but different revisions, 1.0 and 2.0. That clash makes the
    // inserter ask, and without a question the watch would record nothing.
    scene.pickers.files = {scene.writeEds("first.eds", 201, "1.0"), scene.writeEds("second.eds", 201, "2.0")};
    scene.openSheet();
    scene.clickBrowse();
    ASSERT_EQ(scene.next(), kReportPage);
    EXPECT_EQ(watch.title, "Please wait analyzing EDS files");
    // The pattern fixes the wording, the two spaces and the final full stop, but leaves the
    // counter (0 or 1) and the file open. "Analyzing  (1) second.eds." would match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Analyzing  \\([01]\\) (first|second)\\.eds\\.$"))
                    .match(watch.status)
                    .hasMatch())
        << watch.status.toStdString();
    EXPECT_TRUE(scene.sheet().isEnabled()) << "the sheet is enabled again";
}

// A tree of the shared files: half in the folder (some renamed ".EDS"),
// half in a subfolder, the broken ones in another, and a link back up.
class FolderScan : public FilePage
{
protected:
    void SetUp() override
    {
        FilePage::SetUp();
        const auto files = korvo::test::sharedEdsFiles();
        const auto broken = korvo::test::sharedNegativeEdsFiles();
        // Without shared files root stays empty and the counts stay 0. Both tests start with
        // KORVO_REQUIRE_SHARED_EDS, ahead of any use of them.
        if (files.empty())
            return;
        root = scene.sourceFolder() + QStringLiteral("/tree");
        // mkpath creates the parents too, so this one call makes the root, sub and broken.
        QDir().mkpath(root + QStringLiteral("/sub/broken"));
        // i % 3 picks the extension and i % 2 the folder. File 0 becomes ".EDS" in the root, 1
        // ".eds" in sub, 2 keeps its name in the root, 3 is ".EDS" in sub; after six files each
        // extension has been in both folders.
        for (std::size_t i = 0; i < files.size(); ++i) {
            QString name = QString::fromStdString(files[i].filename().string());
            if (i % 3 == 0)
                name = QFileInfo(name).completeBaseName() + QStringLiteral(".EDS");
            else if (i % 3 == 1)
                name = QFileInfo(name).completeBaseName() + QStringLiteral(".eds");
            const QString target = (i % 2 ? root + QStringLiteral("/sub/") : root + u'/') + name;
            // QFile::copy does not overwrite, so two files that end up with one name after the
            // renaming fail here and do not make the count too high.
            ASSERT_TRUE(QFile::copy(QString::fromStdString(files[i].string()), target));
            (i % 2 ? inSub : inRoot) += 1;
        }
        for (const auto& file : broken) {
            const QString name = QString::fromStdString(file.filename().string());
            // Counted only when the name ends in .eds in any case. Other files are copied as well,
            // and the scan must pass over them.
            if (name.toUpper().endsWith(QStringLiteral(".EDS")))
                ++inBroken;
            QFile::copy(QString::fromStdString(file.string()), root + QStringLiteral("/sub/broken/") + name);
        }
        korvo::test::writeFileText((root + QStringLiteral("/notes.txt")).toStdString(), "not an EDS file");
        // Points from sub back to the root: a scan that followed it would meet the same files
        // again under longer paths.
        QFile::link(root, root + QStringLiteral("/sub/up"));
        // A link to a folder whose own name ends in .eds. It must neither become a row as a file
        // nor be entered as a folder.
        QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/side.eds"));
    }

    // Runs the whole way from a new sheet to the report page and returns the number of batch
    // entries for the test to compare.
    int ScanRows(bool subfolders)
    {
        scene.openSheet();
        scene.chooseFolderKind(subfolders);
        scene.typeLocation(root);
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(scene.next(), kReportPage) << scene.library.link.sink.boxes.join(u'\n').toStdString();
        // Holds for every row, the broken files included; the path is printed to show which file
        // went over.
        for (qsizetype i = 0; i < Batch().Size(); ++i)
            EXPECT_LE(Batch().Status(i), 3) << Batch().Path(i).toStdString();
        return int(Batch().Size());
    }

    QString root;
    // Counted while the tree is built, so the expected numbers follow the shared files when some
    // are added or removed.
    int inRoot = 0;
    int inSub = 0;
    int inBroken = 0;
};

TEST_F(FolderScan, OnlyTheFolderOwnFilesWithoutSubfolders)
{
    KORVO_REQUIRE_SHARED_EDS();
    // The files in sub and broken exist here too, so a scan that went down by mistake would give a
    // higher number.
    EXPECT_EQ(ScanRows(false), inRoot);
    for (const QString& path : BatchPaths())
        EXPECT_EQ(QFileInfo(path).absolutePath(), root) << path.toStdString();
    // filter() respects case by default, so ".EDS" does not match ".eds". File 0 went to the root
    // with the upper-case ending, so at least one must be found.
    EXPECT_TRUE(BatchPaths().filter(QStringLiteral(".EDS")).size() > 0) << "upper-case names are found";
}

TEST_F(FolderScan, EverySubfolderOnceAndNoLinkFollowed)
{
    KORVO_REQUIRE_SHARED_EDS();
    // All three counts together: broken lies two levels down, so this also proves that the scan
    // goes deeper than one level.
    EXPECT_EQ(ScanRows(true), inRoot + inSub + inBroken);
    EXPECT_EQ(BatchPaths().filter(QStringLiteral("/up/")).size(), 0);
    // removeDuplicates returns how many entries it dropped; 0 means that no path came twice. It
    // works on a temporary list, so the batch is not changed.
    EXPECT_EQ(BatchPaths().removeDuplicates(), 0);
    // The page's own list of chosen files must agree with the batch in content and order.
    EXPECT_EQ(scene.sheet().Directory().ChosenFiles(), BatchPaths());
    // The broken files are rows that are not added.
    for (qsizetype i = 0; i < Batch().Size(); ++i) {
        if (Batch().Path(i).contains(QStringLiteral("/broken/"))) {
            EXPECT_NE(Batch().Status(i), 0) << Batch().Path(i).toStdString();
        }
    }
}

TEST(EdsFileDialogs, TakeSeveralEdsFilesInAnyCaseAndFoldersOnly)
{
    korvo::test::ScopedTempDir folder;
    const QString start = QString::fromStdString(folder.path().string());
    // The dialogs are built and their settings read, but they are never shown, so the test needs
    // no user.
    const auto files = MakeEdsFilesDialog(nullptr, start);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(files->nameFilters(), QStringList{"EtherNet/IP (*.eds)"});
    // Without this flag the name filter matches in any case, so "*.eds" also offers files ending
    // in ".EDS".
    EXPECT_FALSE(files->filter().testFlag(QDir::CaseSensitive));
    // Both sides go through QDir, so they are compared in the same form.
    EXPECT_EQ(QDir(files->directory()).absolutePath(), QDir(start).absolutePath());
    const auto folders = MakeEdsFolderDialog(nullptr, start, QStringLiteral("Choose Folder"));
    EXPECT_EQ(folders->windowTitle(), "Choose Folder");
    EXPECT_EQ(folders->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(folders->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(folders->testOption(QFileDialog::ReadOnly)) << "no new folder from the picker";
}

} // namespace
