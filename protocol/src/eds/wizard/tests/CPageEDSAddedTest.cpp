// The wizard's report page: one row per batch entry with its status text,
// image and kept flag, its identity columns, sorting by any column both
// ways, and the copy of the selected file for the text viewer.
#include "WizardScene.h"

#include "CPageDirectory.h"
#include "CPageEDSAdded.h"

#include "CAnalyzeEDS.h"
#include "CEdsInserter.h"

#include "BaseFolders.h"

#include "CAppParamGroup.h"

#include "QtTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using korvo::test::findControl;
using korvo::test::ViewerScript;
using korvo::test::WizardScene;

// The fixture stops at the report page with an empty batch. A test then enters rows with Add, with
// statuses of its own choice, and calls Refill to show them.
class ReportPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.ready()) << scene.library.link.lastError.toStdString();
        // Prepared once and then shared by all Add calls of a test.
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
        // An empty folder leads to the report page with an empty batch.
        QDir().mkpath(scene.sourceFolder() + QStringLiteral("/empty"));
        scene.openSheet();
        scene.chooseFolderKind(false);
        scene.typeLocation(scene.sourceFolder() + QStringLiteral("/empty"));
        ASSERT_EQ(scene.next(), CWizardSheet::PAGE_ADDED);
    }

    // The file analysed and named as the inserter does, entered in the
    // batch with the status and text given.
    void Add(const QString& path, quint8 status, const QString& text = QString())
    {
        // The inserter runs for the sake of the profile. Its own text and status are dropped and
        // the caller's go into the batch, so a good file can stand in the list as a failed one.
        CEdsInserter inserter;
        QString inserted;
        quint8 actual = 0;
        CAppParamGroup* profile = nullptr;
        // A fatal failure here leaves Add but not the test; the entry is then missing from the
        // batch.
        ASSERT_EQ(inserter.InsertEds(nullptr, path, analyzer, inserted, actual, profile), 1);
        Batch().Append(profile, status, text, path);
    }
    CEdsWizardBatch& Batch() { return scene.sheet().Directory().Batch(); }
    CPageEDSAdded& Page() { return scene.sheet().Added(); }
    void Refill()
    {
        // The batch was changed behind the page's back, so the page is told to build its rows
        // again; until then the table is still the one made for the empty batch.
        Page().initializePage();
        korvo::test::processEvents();
    }
    // Calls the page's handler directly, so no mouse position on the header has to be worked out.
    void ClickColumn(int column)
    {
        Page().OnColumnClick(column);
        korvo::test::processEvents();
    }

    WizardScene scene;
    CAnalyzeEDS analyzer;
};

TEST_F(ReportPage, RowsByStatusWithTheirImagesAndKeptFlags)
{
    Add(scene.writeEds("a.eds", 201), CEdsInserter::INSERTED);
    Add(scene.writeEds("b.eds", 202), CEdsInserter::ANALYSIS_FAILED, QStringLiteral("Line 3:\nbad value.\n"));
    Add(scene.writeEds("c.eds", 203), CEdsInserter::INSERTED_WITH_WARNINGS);
    Add(scene.writeEds("d.eds", 204), CEdsInserter::INSERTED);
    Add(scene.writeEds("e.eds", 205), CEdsInserter::REFUSED,
        QStringLiteral("EDS already in the device library."));
    Refill();
    EXPECT_EQ(scene.column(1),
              QStringList({"Correctly added.", "Line 3:bad value. The EDS file is not added.",
                           "EDS file added but a warning is detected. See Output Message View.",
                           "Correctly added.", "EDS already in the device library."}));
    // Added files are kept, with or without a warning; the failed and the refused one are not.
    const QList<bool> kept{true, false, true, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Page().IsKept(i), kept.at(i)) << i;
        // The first cell's user data is the batch index. Before any sort it equals the row number;
        // after a sort it is the way back from a row to its entry.
        EXPECT_EQ(scene.report()->item(i, 0)->data(Qt::UserRole).toInt(), i);
        EXPECT_FALSE(scene.report()->item(i, 0)->icon().isNull()) << i;
    }
    // Row 5 is one past the last, and the answer must be false.
    EXPECT_FALSE(Page().IsKept(5));
}

TEST_F(ReportPage, ColumnsShowTheIdentityAndFitTheirTitles)
{
    // "2.5" is the revision of the EDS file and must appear in column 6. The device's own revision
    // is 3.1, split over columns 2 and 3 and also part of the product name.
    Add(scene.writeEds("a.eds", 201, "2.5", "Valve"), CEdsInserter::INSERTED);
    Refill();
    QTableWidget* list = scene.report();
    ASSERT_EQ(list->columnCount(), 8);
    QStringList titles;
    for (int column = 0; column < 8; ++column)
        titles.append(list->horizontalHeaderItem(column)->text());
    EXPECT_EQ(titles, QStringList({"Product Name", "Status", "Major Revision", "Minor Revision",
                                   "Vendor Name", "Product Type", "EDS Revision", "Description"}));
    QStringList row;
    for (int column = 0; column < 8; ++column)
        row.append(list->item(0, column)->text());
    EXPECT_EQ(row[0], "Valve Revision 3.1");
    EXPECT_EQ(row[2], "3");
    EXPECT_EQ(row[3], "1");
    EXPECT_EQ(row[6], "2.5");
    EXPECT_EQ(row[7], "Test device");
    for (int column = 0; column < 8; ++column) {
        EXPECT_GE(list->columnWidth(column), 10);
        // sectionSizeHint is the width the header needs for its title, so no title is cut off.
        EXPECT_GE(list->columnWidth(column), list->horizontalHeader()->sectionSizeHint(column)) << column;
    }
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(ReportPage, EveryColumnSortsDescendingFirstThenAscending)
{
    // Names, file revisions and statuses differ between the rows, so that several columns have a
    // real order to get wrong.
    Add(scene.writeEds("a.eds", 201, "1.0", "beta"), CEdsInserter::INSERTED);
    Add(scene.writeEds("b.eds", 202, "3.0", "Alpha"), CEdsInserter::ANALYSIS_FAILED,
        QStringLiteral("Broken."));
    Add(scene.writeEds("c.eds", 203, "2.0", "gamma"), CEdsInserter::INSERTED_WITH_WARNINGS);
    Refill();
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(column);
        // Two clicks on each column. The first must sort descending although the column before it
        // was left ascending, so the direction starts anew with each new column.
        for (const bool ascending : {false, true}) {
            ClickColumn(column);
            QStringList texts = scene.column(column);
            QStringList sorted = texts;
            // The texts are sorted again and must come out unchanged. The sort is stable, so a
            // column with the same text in each row passes in both directions.
            std::stable_sort(sorted.begin(), sorted.end(), [ascending](const QString& a, const QString& b) {
                const int order = QString::compare(a, b, Qt::CaseInsensitive);
                return ascending ? order < 0 : order > 0;
            });
            EXPECT_EQ(texts, sorted) << (ascending ? "ascending" : "descending");
            // Each row still names its own batch entry.
            for (int row = 0; row < scene.report()->rowCount(); ++row) {
                // Goes from the row through its stored index to the profile. A sort that moved
                // texts but not the data would show a name that belongs to another entry.
                const int index = scene.report()->item(row, 0)->data(Qt::UserRole).toInt();
                QString name;
                Batch().Profile(index)->FindFmtValue(QStringLiteral("DEVICE\\PRODNAME"), name, nullptr);
                EXPECT_EQ(scene.report()->item(row, 0)->text(), name);
            }
        }
    }
    // The loop ended on column 7, so this is again a first click and gives the descending order:
    // gamma, beta, Alpha.
    ClickColumn(0);
    EXPECT_EQ(scene.column(0),
              QStringList({"gamma Revision 3.1", "beta Revision 3.1", "Alpha Revision 3.1"}));
    ClickColumn(6);
    EXPECT_EQ(scene.column(6), QStringList({"3.0", "2.0", "1.0"})) << "the first click on a column";
}

TEST_F(ReportPage, TheSelectedFileIsViewedThroughAWritableCopy)
{
    auto* view = findControl<QPushButton>(&scene.sheet(), QStringLiteral("11125"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), "&View Selected File");
    Add(scene.writeEds("first.eds", 201), CEdsInserter::INSERTED);
    // The mixed case is there for the copy's name, and the product name starts with S so that it
    // sorts after "Pump" and comes first when descending.
    const QString second = scene.writeEds("Second.Eds", 202, "1.0", "Second's pump");
    // Read-only on purpose: a copy that took over the permissions would fail the writable check
    // further down.
    QFile::setPermissions(second, QFile::ReadOwner);
    Add(second, CEdsInserter::INSERTED);
    Refill();
    view->click();
    // No row is selected yet, so the click ends in a message.
    EXPECT_EQ(scene.library.link.sink.boxes, QStringList{"Select the EDS file in the list."});

    korvo::test::ScopedTempDir folder;
    ViewerScript viewer(QString::fromStdString(folder.path().string()));
    ClickColumn(0); // descending: the second file is then the first row
    scene.report()->selectRow(0);
    view->click();
    // The copy takes the base name in upper case with .txt in place of the extension: "Second.Eds"
    // becomes "SECOND.txt".
    const QString copy = GetEdsLibraryPath() + QStringLiteral("temp/SECOND.txt");
    // The script notes the number of arguments before the bar, so "1|" also shows that the path
    // was not split into several.
    EXPECT_EQ(viewer.Seen(), "1|" + copy) << "the copy's path is the viewer's one argument";
    EXPECT_EQ(korvo::test::readFileText(copy.toStdString()), korvo::test::readFileText(second.toStdString()));
    EXPECT_TRUE(QFileInfo(copy).isWritable());
    // Viewed again: the copy is replaced.
    view->click();
    EXPECT_TRUE(QFileInfo(copy).isFile());
    // Still the one message from the click without a selection; neither of the two views added
    // another.
    EXPECT_EQ(scene.library.link.sink.boxes.size(), 1);
}

TEST_F(ReportPage, AFailedCopyIsReported)
{
    Add(scene.writeEds("a.eds", 201), CEdsInserter::INSERTED);
    Refill();
    // A plain file takes the name of the temp folder, so the folder cannot be made and the copy
    // has nowhere to go.
    korvo::test::writeFileText((GetEdsLibraryPath() + QStringLiteral("temp")).toStdString(),
                               "a file, not a folder");
    scene.report()->selectRow(0);
    findControl<QPushButton>(&scene.sheet(), QStringLiteral("11125"))->click();
    EXPECT_EQ(scene.library.link.sink.boxes, QStringList{"Impossible to copy file."});
}

} // namespace
