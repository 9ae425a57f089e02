// The wizard sheet: its pages, buttons and bitmaps, the export's seam,
// "Finish" (kept profiles into the library content and list, the library
// refreshed, a replaced revision listed once), "Cancel" and help.
#include "WizardScene.h"

#include "CPageDirectory.h"
#include "CPageEDSAdded.h"
#include "EdsLibraryHandOver.h"
#include "EdsWizardService.h"

#include "CAnalyzeEDS.h"
#include "CEdsInserter.h"
#include "CUserRuleLoadEds.h"

#include "BaseLibraryServices.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using korvo::test::ViewerScript;
using korvo::test::WizardScene;

// The tests here go through the whole wizard and then look at the library: its profiles, its list,
// its tree and its files.
class Sheet : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.ready()) << scene.library.link.lastError.toStdString(); }

    // Picks the files, goes to the report page and on to the last page.
    void InsertToLastPage(const QStringList& files)
    {
        // The scripted picker must have its files before the browse click, which reads them.
        scene.pickers.files = files;
        scene.openSheet();
        scene.clickBrowse();
        // A fatal failure leaves this helper but not the calling test. The message boxes are
        // printed, since they tell why the page did not go on.
        ASSERT_EQ(scene.next(), CWizardSheet::PAGE_ADDED)
            << scene.library.link.sink.boxes.join(u'\n').toStdString();
        ASSERT_EQ(scene.next(), CWizardSheet::PAGE_COMPLETION);
    }
    QAbstractButton* Button(QWizard::WizardButton which) { return scene.sheet().button(which); }
    // Gives an empty string both when the file is not listed and when its entry has no revision,
    // so a comparison with "2.0" fails in either case.
    QString ListedRevision(const QString& name)
    {
        QRNXML_ELEMENT* entry = CUserRuleLoadEds::FindEdsListEntry(name, 0);
        const auto revision = entry ? EdsAttribute(entry, "Revision", 499) : std::nullopt;
        return revision ? QString::fromLatin1(*revision) : QString();
    }

    WizardScene scene;
    // The library's name for the file with number 201: 201 is 00C9 in hex, and revision 3.1 gives
    // the ending 0301. The EDS file's own revision is not in it, so two revisions of one file
    // share this name.
    const QString m_first = QStringLiteral("0001000C00C90301.eds");
};

TEST_F(Sheet, FourPagesInOrderWithTheirButtons)
{
    CWizardSheet& sheet = scene.openSheet();
    EXPECT_EQ(sheet.windowTitle(), " ");
    // The ids are also the order of the pages, which later tests use when they compare currentId()
    // with a page.
    EXPECT_EQ(sheet.pageIds(), QList<int>({0, 1, 2, 3}));
    QStringList names;
    for (int id : sheet.pageIds())
        names.append(sheet.page(id)->objectName());
    EXPECT_EQ(names, QStringList({"20141", "20137", "20138", "119"}));
    EXPECT_EQ(sheet.wizardStyle(), QWizard::ModernStyle);
    // The first and last pages carry the large side bitmap; the two between must not have one.
    EXPECT_FALSE(sheet.page(0)->pixmap(QWizard::WatermarkPixmap).isNull());
    EXPECT_TRUE(sheet.page(1)->pixmap(QWizard::WatermarkPixmap).isNull());
    EXPECT_TRUE(sheet.page(2)->pixmap(QWizard::WatermarkPixmap).isNull());
    EXPECT_FALSE(sheet.page(3)->pixmap(QWizard::WatermarkPixmap).isNull());
    EXPECT_FALSE(sheet.pixmap(QWizard::LogoPixmap).isNull());
    EXPECT_TRUE(sheet.page(0)->title().isEmpty()) << "the first page has no header";
    EXPECT_EQ(sheet.page(1)->subTitle(), " ");
    EXPECT_TRUE(sheet.page(3)->subTitle().isEmpty());
    EXPECT_TRUE(Button(QWizard::HelpButton)->isVisible());

    // openSheet leaves the sheet on the file page, so one step back reaches the first page.
    scene.back();
    EXPECT_FALSE(Button(QWizard::BackButton)->isEnabled()) << "page 1: Next only";
    EXPECT_TRUE(Button(QWizard::NextButton)->isEnabled());
    scene.next();
    EXPECT_TRUE(Button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(Button(QWizard::NextButton)->isEnabled());
    // A real file is needed from here on, since the file page does not let the user past without a
    // source it can open.
    scene.typeLocation(scene.writeEds("a.eds", 201));
    ASSERT_EQ(scene.next(), CWizardSheet::PAGE_ADDED);
    EXPECT_TRUE(Button(QWizard::BackButton)->isEnabled());
    EXPECT_TRUE(Button(QWizard::NextButton)->isEnabled());
    ASSERT_EQ(scene.next(), CWizardSheet::PAGE_COMPLETION);
    EXPECT_TRUE(Button(QWizard::BackButton)->isEnabled());
    // On the last page "Next" stays visible beside "Finish".
    EXPECT_TRUE(Button(QWizard::NextButton)->isVisible());
    EXPECT_TRUE(Button(QWizard::FinishButton)->isVisible());
    EXPECT_TRUE(Button(QWizard::FinishButton)->isEnabled());
}

TEST_F(Sheet, TheExportRunsTheWizardFromItsFirstPage)
{
    QString caption;
    // Start values that the checks below reject, so a runner that is never called makes the test
    // fail.
    int start = -1;
    bool watermark = false;
    // The runner receives the finished sheet in place of a user, and the test reads it there. It
    // captures locals by reference, so it must be taken out again before they go.
    SetEdsWizardRunner([&](CWizardSheet& sheet) {
        caption = sheet.windowTitle();
        start = sheet.startId();
        watermark = !sheet.page(CWizardSheet::PAGE_INTRO)->pixmap(QWizard::WatermarkPixmap).isNull();
        EXPECT_EQ(sheet.parentWidget(), nullptr);
    });
    // Puts the wizard behind the export; RunEdsInstallWizard then reaches it through that service.
    InstallEdsWizard();
    RunEdsInstallWizard();
    // Runner and service are global settings, and left in place they would carry over into later
    // tests.
    SetEdsWizardRunner(nullptr);
    SetEdsWizardService(nullptr);
    EXPECT_EQ(caption, " ");
    EXPECT_EQ(start, CWizardSheet::PAGE_INTRO);
    EXPECT_TRUE(watermark);
}

TEST_F(Sheet, FinishHandsTheKeptProfilesToTheLibrary)
{
    // Compared as a difference, so the test does not depend on how many profiles the library
    // starts with.
    const int before = int(scene.library.profiles().size());
    InsertToLastPage({scene.writeEds("a.eds", 201), scene.writeEds("b.eds", 202)});
    scene.sheet().accept();
    EXPECT_EQ(scene.library.profiles().size(), before + 2);
    // The list entry and the profile are counted separately, because "Finish" has to bring the
    // file into both, once each.
    EXPECT_EQ(scene.listedCount(m_first), 1);
    EXPECT_EQ(scene.profileCount(m_first), 1);
    for (CAppParamGroup* profile : scene.library.profiles()) {
        QString name;
        profile->GetValue<QString>(QStringLiteral("INF_FILE_NAME"), name);
        if (name == m_first) {
            EXPECT_EQ(profile->GetRef(), "ETHERNETIP");
            EXPECT_FALSE(profile->GetFlags() & CAppParam::FLAG_HIDDEN);
        }
    }
    // The batch is empty afterwards: its profiles now belong to the library and must not be held
    // in two places.
    EXPECT_EQ(scene.sheet().Directory().Batch().Size(), 0);
    EXPECT_TRUE(scene.library.errors().isEmpty()) << scene.library.errors().join(u'\n').toStdString();
}

// Calls HandOverToLibrary on a batch of its own, without a sheet, so flags and EDS types can be
// set that the pages would not produce.
TEST_F(Sheet, KeptFlagsDecideAndTheEdsTypeChoosesTheReference)
{
    CAnalyzeEDS analyzer;
    ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
    CEdsWizardBatch batch;
    const QStringList names{"a.eds", "b.eds", "c.eds", "d.eds"};
    for (int i = 0; i < names.size(); ++i) {
        CEdsInserter inserter;
        QString text;
        quint8 status = 0;
        CAppParamGroup* profile = nullptr;
        // The numbers run from 211 to 214, which is 00D3 to 00D6 in the library file names checked
        // below.
        ASSERT_EQ(inserter.InsertEds(nullptr, scene.writeEds(names[i], 211 + unsigned(i)), analyzer, text,
                                     status, profile),
                  1);
        batch.Append(profile, status, text, names[i]);
    }
    // Type 1 sends the third profile to "OTHER_EDS"; the untouched files of the test above went to
    // "ETHERNETIP".
    batch.Profile(2)->SetValue<qint32>(QStringLiteral("EDS_TYPE"), 1);
    // Without the parameter no reference can be chosen, so the fourth profile is left out with an
    // error even though its flag says keep.
    batch.Profile(3)->RemoveParam(QStringLiteral("EDS_TYPE"));
    // The flags go by batch index: the second entry is dropped, the others are to be kept.
    HandOverToLibrary(batch, {true, false, true, true});
    // Emptied whole, including the entry that was not kept and the one that failed.
    EXPECT_EQ(batch.Size(), 0);
    EXPECT_EQ(scene.profileCount(QStringLiteral("0001000C00D30301.eds")), 1);
    EXPECT_EQ(scene.profileCount(QStringLiteral("0001000C00D40301.eds")), 0) << "not kept";
    EXPECT_EQ(scene.profileCount(QStringLiteral("0001000C00D60301.eds")), 0) << "no EDS_TYPE";
    for (CAppParamGroup* profile : scene.library.profiles()) {
        QString name;
        profile->GetValue<QString>(QStringLiteral("INF_FILE_NAME"), name);
        if (name == QStringLiteral("0001000C00D50301.eds")) {
            EXPECT_EQ(profile->GetRef(), "OTHER_EDS");
        }
    }
    EXPECT_EQ(scene.library.errors(), QStringList{"EDS_TYPE parameter not found in Pump Revision 3.1.\n"});
}

// The library keeps its files' profiles in a group that is not shown: at
// "Finish" each kept file still gets its item under the branch it refers
// to, and the list on disk names it at once.
TEST_F(Sheet, FinishShowsTheKeptFilesInTheLibraryTreeAndWritesTheList)
{
    const QString list = scene.library.libraryFile(QStringLiteral("edslist.xml"));
    // The list must be absent at the start, or finding it later would not prove that "Finish"
    // wrote it.
    ASSERT_FALSE(QFileInfo::exists(list));
    InsertToLastPage({scene.writeEds("first.eds", 201), scene.writeEds("second.eds", 202)});
    scene.sheet().accept();
    const QStringList tree = scene.library.link.libraryTree.Dump().split(u'\n');
    // The leading spaces in the dump are the depth in the tree, so they are part of the text
    // searched for.
    const qsizetype branch = tree.indexOf(QStringLiteral("  EtherNet/IP devices"));
    ASSERT_GE(branch, 0) << tree.join(u'\n').toStdString();
    // Both files show the same item text, so two matches after the branch line mean one item for
    // each.
    EXPECT_EQ(tree.mid(branch + 1).filter(QStringLiteral("      CAT-1 Revision 3.1")).size(), 2)
        << tree.join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo(list).isFile()) << "the list is not written at Finish";
    const QString written = QString::fromStdString(korvo::test::readFileText(list.toStdString()));
    // 00C9 and 00CA are the numbers 201 and 202, one entry for each file picked.
    for (const QString& name : {m_first, QStringLiteral("0001000C00CA0301.eds")})
        EXPECT_TRUE(written.contains(QStringLiteral("FileName=\"%1\"").arg(name))) << written.toStdString();
}

TEST_F(Sheet, ThePageReportsKeepWhatTheRowsSay)
{
    // A row not kept between two kept ones: each row keeps its own flag.
    const QString listed = scene.writeEds("listed.eds", 201);
    // A first full run puts number 201 into the library, so that same.eds is a file already there
    // in the second run.
    InsertToLastPage({listed});
    scene.sheet().accept();
    // No answer is prepared: the same revision has to be refused without asking.
    scene.library.questions.askAnswers.clear();
    // The refused file stands in the middle, so flags that were shifted or packed together would
    // show up on row 1 or 2.
    InsertToLastPage(
        {scene.writeEds("x.eds", 205), scene.writeEds("same.eds", 201), scene.writeEds("y.eds", 206)});
    EXPECT_TRUE(scene.sheet().Added().IsKept(0));
    EXPECT_FALSE(scene.sheet().Added().IsKept(1)) << "the same revision is refused";
    EXPECT_TRUE(scene.sheet().Added().IsKept(2));
    scene.sheet().accept();
    // 205 is 00CD and 206 is 00CE. Both neighbours of the refused row must have arrived.
    EXPECT_EQ(scene.profileCount(QStringLiteral("0001000C00CD0301.eds")), 1);
    EXPECT_EQ(scene.profileCount(QStringLiteral("0001000C00CE0301.eds")), 1);
    EXPECT_EQ(scene.profileCount(m_first), 1);
}

TEST_F(Sheet, YesToAnotherRevisionThenFinishListsTheFileOnce)
{
    InsertToLastPage({scene.writeEds("first.eds", 201, "1.0")});
    scene.sheet().accept();
    ASSERT_EQ(scene.listedCount(m_first), 1);
    // One answer for the one question expected; the count of questions is checked after the
    // insertion.
    scene.library.questions.askAnswers = {true};
    // The same number gives the same library file name, so at "Finish" the new profile has to
    // replace the old one and not join it.
    InsertToLastPage({scene.writeEds("second.eds", 201, "2.0", "Newer")});
    EXPECT_EQ(scene.library.questions.asked.size(), 1);
    scene.sheet().accept();
    EXPECT_EQ(scene.listedCount(m_first), 1);
    EXPECT_EQ(scene.profileCount(m_first), 1);
    EXPECT_EQ(ListedRevision(m_first), "2.0");
    // Two revisions of one file in one batch, both said "Yes" to.
    scene.library.questions.askAnswers = {true, true};
    // third.eds meets 2.0 in the library, and fourth.eds meets 3.0, which is still in the batch.
    // Two answers are needed, and the last file, 4.0, must be the one listed.
    InsertToLastPage({scene.writeEds("third.eds", 201, "3.0"), scene.writeEds("fourth.eds", 201, "4.0")});
    scene.sheet().accept();
    EXPECT_EQ(scene.listedCount(m_first), 1);
    EXPECT_EQ(scene.profileCount(m_first), 1);
    EXPECT_EQ(ListedRevision(m_first), "4.0");
}

TEST_F(Sheet, CancelDeletesTheBatchOnEveryPage)
{
    const int before = int(scene.library.profiles().size());
    // Each round inserts the same two files and then goes back to the page from which it cancels.
    for (int page : {CWizardSheet::PAGE_DIRECTORY, CWizardSheet::PAGE_ADDED, CWizardSheet::PAGE_COMPLETION}) {
        SCOPED_TRACE(page);
        InsertToLastPage({scene.writeEds("a.eds", 201), scene.writeEds("b.eds", 202)});
        while (scene.sheet().currentId() > page)
            scene.back();
        // Left out for the file page, because entering it has already deleted the batch.
        if (page != CWizardSheet::PAGE_DIRECTORY) {
            EXPECT_EQ(scene.sheet().Directory().Batch().Size(), 2);
        }
        scene.sheet().reject();
        EXPECT_EQ(scene.sheet().Directory().Batch().Size(), 0);
        EXPECT_EQ(scene.library.profiles().size(), before);
        EXPECT_EQ(scene.listedCount(m_first), 0);
        // Cancel takes back the profiles but not the files, so the second and third rounds insert
        // files whose copies are already in the library folder.
        EXPECT_TRUE(QFileInfo(scene.library.libraryFile(m_first)).isFile()) << "the copied file stays";
    }
}

TEST_F(Sheet, HelpIsTheLibraryLinksHelp)
{
    korvo::test::ScopedTempDir folder;
    const QString help = QString::fromStdString(folder.path().string());
    // The file only has to exist under this name, since a script stands in for the viewer and no
    // one reads the content.
    korvo::test::writeFileText(folder / "EtherNetIP.pdf", "%PDF-1.4\n");
    // Fatal, because the next line uses the pointer.
    ASSERT_NE(scene.library.link.library()->GetResources(), nullptr);
    scene.library.link.library()->GetResources()->SetHelpPath(help);
    // Set up before the click, so that the help button starts the script.
    ViewerScript viewer(help);
    scene.openSheet();
    scene.sheet().button(QWizard::HelpButton)->click();
    EXPECT_EQ(viewer.Seen(), "1|" + help + QStringLiteral("/EtherNetIP.pdf"));
}

} // namespace
