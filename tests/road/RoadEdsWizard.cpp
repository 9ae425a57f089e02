/*
 * Installs shared EDS files through the wizard behind Library > Add and checks the result on
 * screen and on disk. The wizard and its file dialog run in loops of their own, so each answer is
 * queued with AnswerModal before the click that opens its window and is then run from inside that
 * loop. DriveWizard only records what it sees in a WizardRun; WalkTheEdsWizard judges that record
 * afterwards. ExpectInstalled then compares the library tree, edslist.xml and the copied files,
 * right after the installation and again after a new start.
 */
#include "RoadEdsWizard.h"

#include "RoadConsole.h"
#include "RoadItemExport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QWizard>
#include <QXmlStreamReader>

#include <filesystem>

namespace korvo::road {
namespace {

// Library > Add.
constexpr unsigned kLibraryAdd = 20213;
// The wizard's controls by their object names.
const QString kFilesKind = QStringLiteral("11117");
const QString kLocation = QStringLiteral("11115");
const QString kBrowse = QStringLiteral("11116");
const QString kReport = QStringLiteral("11124");

// A null button is skipped, so a control that was not found does not crash the run but shows later
// as a difference in the WizardRun. Settling lets the events the click queued run before the
// caller reads the window.
void Click(QAbstractButton* button)
{
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    RoadConsole::Settle();
}

// The wizard's button, clicked; the page it shows then, by its object name.
void ClickWizardButton(QWizard& wizard, QWizard::WizardButton which, WizardRun& run)
{
    Click(wizard.button(which));
    // A wizard that has closed adds nothing. A Next that the wizard refuses adds the same page
    // name a second time, so the recorded path differs from the expected one.
    if (wizard.isVisible() && wizard.currentPage())
        run.pages.append(wizard.currentPage()->objectName());
}

// The file dialog's Open button.
QPushButton* OpenButton(QFileDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

// Typed into the file name field, then Open clicked: the folder first,
// which the dialog enters, then the names, each in quotes.
void PickInFileDialog(RoadConsole& road, QFileDialog& dialog, const QString& folder, const QStringList& names)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return;
    Focus(&dialog);
    // For the folder /x and the names a.eds and b.eds, the first round types /x and the second
    // "a.eds" "b.eds". The join supplies only the quotes between names, so the outer pair is added
    // around it.
    for (const QString& typed : {folder, u'"' + names.join(QStringLiteral("\" \"")) + u'"'}) {
        // TypeKeys sends to whatever widget has the focus, so the click has to put it into the
        // name field in both rounds.
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        TypeKeys(typed);
        RoadConsole::Settle();
        if (typed != folder)
            road.Shot(QStringLiteral("wizard-file-dialog"));
        Click(OpenButton(dialog));
    }
}

// Column 0 is the product and column 1 the status. A missing cell adds an empty string, which
// keeps both lists at the same length and index; a page without the table adds no rows.
void ReadReport(QWizard& wizard, WizardRun& run)
{
    auto* report = wizard.currentPage() ? wizard.currentPage()->findChild<QTableWidget*>(kReport) : nullptr;
    for (int row = 0; report && row < report->rowCount(); ++row) {
        run.products.append(report->item(row, 0) ? report->item(row, 0)->text() : QString());
        run.statuses.append(report->item(row, 1) ? report->item(row, 1)->text() : QString());
    }
}

void DriveWizard(RoadConsole& road, QWizard& wizard, const QStringList& paths, WizardRun& run)
{
    // ClickWizardButton records only the page reached after a click, so the start page is added
    // here. With the three Next clicks below that makes the four names WalkTheEdsWizard expects.
    run.pages.append(wizard.currentPage() ? wizard.currentPage()->objectName() : QString());
    Focus(&wizard);
    ClickWizardButton(wizard, QWizard::NextButton, run);
    QWizardPage* files = wizard.currentPage();
    if (!files)
        return;
    Click(files->findChild<QRadioButton*>(kFilesKind));
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    // The folder is taken from the first path alone, so the paths must all lie in one folder.
    const QString folder = QFileInfo(paths.value(0)).absolutePath();
    // Has to be queued before Browse is clicked, because the file dialog is answered while that
    // click is still under way. The folder and names are copied into the answer.
    road.AnswerModal([](QWidget& window) { return qobject_cast<QFileDialog*>(&window) != nullptr; },
                     [&road, folder, names](QWidget& window) {
                         PickInFileDialog(road, static_cast<QFileDialog&>(window), folder, names);
                     });
    Click(files->findChild<QPushButton*>(kBrowse));
    if (auto* location = files->findChild<QLineEdit*>(kLocation))
        run.location = location->text();
    road.Shot(QStringLiteral("wizard-files"));
    ClickWizardButton(wizard, QWizard::NextButton, run);
    ReadReport(wizard, run);
    road.Shot(QStringLiteral("wizard-report"));
    ClickWizardButton(wizard, QWizard::NextButton, run);
    road.Shot(QStringLiteral("wizard-completion"));
    Click(wizard.button(QWizard::FinishButton));
    // A cancelled wizard is hidden as well, so the result must also be Accepted.
    run.finished = !wizard.isVisible() && wizard.result() == QDialog::Accepted;
}

} // namespace

QList<WizardFile> RoadWizardFiles()
{
    return {{"t.eds", "0001000C00140206.eds", "1756-ENET/B", "1756-ENET/B Revision 2.6"},
            {"opener_sample_app.eds", "0001000CFDE90203.eds", "OpENer PC", "OpENer-2.x Revision 2.3"},
            {"SE_ELAU_EtherNetIPAdapter.EDS", "00F3000C18010102.eds", "PacDriveIII EtherNet/IP Adapter",
             "PacDriveIII EtherNet/IP Adapter Revision 1.2"}};
}

bool InstallThroughTheWizard(RoadConsole& road, const QStringList& paths, WizardRun& run)
{
    // The answer fills run by reference while the command is still being carried out, so run must
    // outlive it. The value returned tells only that the command was offered; whether the wizard
    // came and finished is read from LibraryDialogAnswered and run.
    road.AnswerModal([](QWidget& window) { return qobject_cast<QWizard*>(&window) != nullptr; },
                     [&road, paths, &run](QWidget& window) {
                         DriveWizard(road, static_cast<QWizard&>(window), paths, run);
                     });
    return road.RunCommand(kLibraryAdd);
}

namespace {

const QString kMultipleSelection = QStringLiteral("Multiple selection. Files list in next page");
const QString kCorrectlyAdded = QStringLiteral("Correctly added.");
const QString kAddingComplete = QStringLiteral("Adding file(s) complete");

std::string Lines(const QStringList& lines)
{
    return lines.join(u'\n').toStdString();
}

// The library tree and edslist.xml hold every file of the road's
// installation, and the library its copy of each.
void ExpectInstalled(RoadConsole& road, const QList<WizardFile>& files)
{
    const QString list = QDir(road.LibraryFolder()).filePath(QStringLiteral("edslist.xml"));
    const QStringList listed = ListedFileNames(list);
    for (const WizardFile& file : files) {
        SCOPED_TRACE(file.file);
        const QTreeWidgetItem* item = FindTreeItem(road.LibraryTree(), QString::fromUtf8(file.shown));
        EXPECT_NE(item, nullptr) << Lines(TreeLines(road.LibraryTree()));
        // Every level the device is grouped under names what it groups by.
        for (const QTreeWidgetItem* level = item ? item->parent() : nullptr; level; level = level->parent())
            EXPECT_FALSE(level->text(0).trimmed().isEmpty()) << Lines(TreeLines(road.LibraryTree()));
        // Exactly one entry is wanted: none means the file was not listed, two that it was listed
        // twice.
        EXPECT_EQ(listed.count(QString::fromUtf8(file.libraryFile)), 1) << Lines(listed);
        EXPECT_TRUE(
            QFileInfo(QDir(road.LibraryFolder()).filePath(QString::fromUtf8(file.libraryFile))).isFile());
    }
    // Without xmllint the step fails instead of passing with the list unjudged.
    if (!HasXmlLint()) {
        ADD_FAILURE() << "xmllint is needed to judge edslist.xml (package libxml2-utils)";
        return;
    }
    const QString faults = XmlLintFaults(list);
    EXPECT_TRUE(faults.isEmpty()) << faults.toStdString();
}

} // namespace

void WalkTheEdsWizard(RoadConsole& road, const std::function<void()>& reachChannelOpen)
{
    const QList<WizardFile> files = RoadWizardFiles();
    QStringList paths;
    QStringList products;
    for (const WizardFile& file : files) {
        const std::filesystem::path path = korvo::test::sharedEdsDir() / file.file;
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        paths.append(QString::fromStdString(path.string()));
        products.append(QString::fromUtf8(file.product));
    }
    ASSERT_TRUE(road.ShowWorkspaceTab(0));
    // Counts taken before the wizard opens, so that mid() below leaves only the boxes and lines
    // that came since.
    const qsizetype boxes = road.Boxes().size();
    const qsizetype lines = road.OutputTexts().size();

    WizardRun run;
    ASSERT_TRUE(InstallThroughTheWizard(road, paths, run)) << "Library > Add is not offered";
    EXPECT_TRUE(road.LibraryDialogAnswered());
    EXPECT_EQ(run.pages, (QStringList{QStringLiteral("20141"), QStringLiteral("20137"),
                                      QStringLiteral("20138"), QStringLiteral("119")}));
    EXPECT_EQ(run.location, kMultipleSelection);
    // One row a file, each added. The rows come in the order the file
    // dialog gives the files, which need not be the order they were typed.
    ASSERT_EQ(run.products.size(), products.size()) << Lines(run.products);
    // A row goes on after the product name, so the pattern is anchored at the start and ends in a
    // blank: "1756-ENET/B" finds "1756-ENET/B ..." but not a longer name such as "1756-ENET/BX
    // ...".
    for (const QString& product : products)
        EXPECT_EQ(
            run.products.filter(QRegularExpression(u'^' + QRegularExpression::escape(product) + u' ')).size(),
            1)
            << Lines(run.products);
    EXPECT_EQ(run.statuses, QStringList(products.size(), kCorrectlyAdded)) << Lines(run.statuses);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(road.Boxes().mid(boxes), QStringList());
    EXPECT_FALSE(OutputLineWith(road.OutputTexts().mid(lines), kAddingComplete).isEmpty())
        << Lines(road.OutputTexts().mid(lines));
    RoadConsole::Settle();
    ExpectInstalled(road, files);
    road.Shot(QStringLiteral("library-with-installed-devices"));

    // Started again, the console shows them again.
    road.Exit();
    // Exit saves nothing unasked, so what the second check finds was stored by the installation
    // itself. The callback must leave a running console behind.
    reachChannelOpen();
    ASSERT_TRUE(road.ShowWorkspaceTab(0));
    ExpectInstalled(road, files);
}

QStringList ListedFileNames(const QString& list)
{
    // A file that cannot be read gives empty bytes, on which the reader stops with an error and
    // the list stays empty. Malformed XML also ends the loop, keeping the names read up to the
    // fault.
    QXmlStreamReader xml(FileBytes(list));
    QStringList names;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"File")
            names.append(xml.attributes().value(QStringLiteral("FileName")).toString());
    }
    return names;
}

} // namespace korvo::road
