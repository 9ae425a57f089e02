// The selection dialog, offscreen, driven by clicks and keys, its boxes and
// dialogs answered by the test host: the list, the active configuration,
// the enabling of the commands and the result flag.

#include "CDlgSelection.h"
#include "ConfigDialogs.h"

#include "ConfigTestTree.h"
#include "DialogDriving.h"
#include "QtTextPrinters.h"
#include "SettingsSandbox.h"
#include "TestConfigManagerHost.h"
#include "TestSupport.h"

#include "DescCnf.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using korvo::test::answerName;
using korvo::test::clickControl;
using korvo::test::currentText;
using korvo::test::listTexts;
using korvo::test::readTestFile;
using korvo::test::SettingsSandbox;
using korvo::test::storedConfigPath;
using korvo::test::TestConfigManagerHost;
using korvo::test::writeTestFile;

// Expected both for the in-place rename and for the name dialog, so the two ways must keep the
// same text.
const QString kListAlreadyHasIt =
    QStringLiteral("New Configuration already exists.\nStart again this operation!");

// An id that finds no widget gives false, the same as a disabled one. An EXPECT_FALSE on an id
// means something only if another check expects true for it.
bool enabled(QWidget& root, const char* controlId)
{
    auto* widget = root.findChild<QWidget*>(controlId);
    return widget && widget->isEnabled();
}

// Selects by a real mouse click, so the dialog reacts as it does for a user. The text must match
// the first column exactly, case included; a missing item is reported as a failure but the calling
// test goes on.
void selectItem(CDlgSelection& dialog, const QString& text)
{
    QTreeWidget* list = dialog.List();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == text) {
            // The rectangle is in viewport coordinates, so the click has to go to the viewport and
            // not to the list itself.
            const QRect cell = list->visualItemRect(list->topLevelItem(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
}

// Renames the selected item in place through the popup menu's "Rename".
void renameInPlace(TestConfigManagerHost& host, CDlgSelection& dialog, const QString& text)
{
    // Queued before the menu opens, because OnContextMenu asks the host for the choice while it
    // runs.
    host.menuHandlers.push_back([](QMenu& menu) { return menu.findChild<QAction*>("32783"); });
    // The user is back in the dialog: an editor opened elsewhere would close.
    dialog.activateWindow();
    dialog.List()->setFocus();
    // Lets the activation and the focus change arrive before the edit starts.
    QApplication::processEvents();
    dialog.OnContextMenu(QPoint());
    QApplication::processEvents();
    // Editors of earlier edits wait for their deletion, hidden.
    QLineEdit* editor = nullptr;
    // A hidden candidate leaves the earlier find in place, so the result is the last visible
    // editor, or null if there is none.
    for (QLineEdit* candidate : dialog.List()->viewport()->findChildren<QLineEdit*>())
        editor = candidate->isVisible() ? candidate : editor;
    // A failed ASSERT leaves this helper but not the test that called it; the checks after the
    // call still run.
    ASSERT_NE(editor, nullptr);
    // With the whole text selected, typing "beta" replaces "alpha" instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits, then the dialog takes the end of the edit.
    QApplication::processEvents();
    QApplication::processEvents();
}

// Each test gets a fresh settings sandbox with three configuration folders and a host that answers
// for the user. A test either builds the dialog itself and inspects it, or goes through Run to get
// the result flag as well.
class SelectionDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"Plant1", "PLANT2", "alpha"})
            QDir().mkpath(Config(name));
        // The stored name is PLANT1 but the folder is Plant1. A test that still reads "PLANT1"
        // afterwards therefore knows that the entry was not rewritten with the folder's spelling.
        m_settings.writeConfigPathIni("ConfigPath=PLANT1\r\n");
    }
    QString Config(const QString& relative) const { return m_settings.configFolder() + u'/' + relative; }
    // Runs the dialog as the export does, the handler acting in it.
    int Run(std::function<void(CDlgSelection&)> act)
    {
        // The handler is queued first because RunSelectionDialog does not return until the dialog
        // is over. The cast relies on the first dialog opened being the selection dialog; handlers
        // for dialogs opened from within it are pushed by act itself.
        m_host.dialogHandlers.push_back([act](QDialog& dialog) { act(static_cast<CDlgSelection&>(dialog)); });
        return RunSelectionDialog(nullptr);
    }

    // Declared before the host, so the sandbox is built first and destroyed last.
    SettingsSandbox m_settings;
    TestConfigManagerHost m_host;
};

TEST_F(SelectionDialogTest, TheStartNameSelectsItsFolderInAnyCaseAndClosingChangesNothing)
{
    QStringList items;
    QString selected, active, path;
    const int result = Run([&](CDlgSelection& dialog) {
        // The values are copied out while the dialog exists and compared after the run.
        items = listTexts(dialog.List());
        selected = currentText(dialog.List());
        active = korvo::test::fieldText(dialog, "2009");
        path = dialog.findChild<QPlainTextEdit*>("2011")->toPlainText();
        clickControl(dialog, "2");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(items, (QStringList{"alpha", "Plant1", "PLANT2"}));
    EXPECT_EQ(selected, "Plant1");
    EXPECT_EQ(active, "Plant1");
    EXPECT_EQ(path, Config("Plant1"));
    // The field shows Plant1, yet the file keeps its own spelling: a match that differs only in
    // case is no change.
    EXPECT_EQ(storedConfigPath(m_settings), "PLANT1");
    EXPECT_EQ(m_host.dialogs, QStringList{"2000"});
}

TEST_F(SelectionDialogTest, ASelectionOtherThanTheStartIsStoredByOkCloseAndTheTitleBar)
{
    // The last entry does nothing at all, which shows that the selection is stored even when the
    // handler leaves the dialog open.
    const std::pair<const char*, std::function<void(CDlgSelection&)>> endings[] = {
        {"OK", [](CDlgSelection& dialog) { clickControl(dialog, "1"); }},
        {"Close", [](CDlgSelection& dialog) { clickControl(dialog, "2"); }},
        {"title bar", [](CDlgSelection& dialog) { dialog.close(); }},
        {"Escape", [](CDlgSelection& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"left open", [](CDlgSelection&) {}},
    };
    for (const auto& [label, end] : endings) {
        // Without this reset the second pass would start with PLANT2 already active, and selecting
        // it would no longer be a change.
        m_settings.writeConfigPathIni("ConfigPath=PLANT1\r\n");
        // A structured binding cannot be captured by name in C++17, so the function is copied into
        // a capture of its own.
        const int result = Run([end = end](CDlgSelection& dialog) {
            selectItem(dialog, "PLANT2");
            end(dialog);
        });
        EXPECT_EQ(result, 1) << label;
        EXPECT_EQ(storedConfigPath(m_settings), "PLANT2") << label;
    }
}

TEST_F(SelectionDialogTest, TheListShowsTheDescriptionFileOfEachConfiguration)
{
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the "f" of "fstand" is one. The byte is read back as "ü" below.
    writeTestFile(Config("Plant1/DescCnf.ini"), "[desccnf]\r\nCreate=05.03.2021\r\nModif=06.03.2021\r\n"
                                                "Description=Pr\xFC"
                                                "fstand\r\nBoard Number=2\r\n");
    CDlgSelection dialog;
    QTreeWidget* list = dialog.List();
    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < list->columnCount(); ++column) {
        headers.append(list->headerItem()->text(column));
        widths.append(list->columnWidth(column));
    }
    EXPECT_EQ(headers,
              (QStringList{"Available Configurations", "Created", "Modified", "Description", "Boards"}));
    EXPECT_EQ(widths, (QList<int>{140, 70, 70, 110, 70}));
    // The list is ordered without regard to case, alpha, Plant1, PLANT2, so index 1 is Plant1.
    QTreeWidgetItem* plant = list->topLevelItem(1);
    ASSERT_EQ(plant->text(0), "Plant1");
    EXPECT_EQ(plant->text(1), "05.03.2021");
    EXPECT_EQ(plant->text(2), "06.03.2021");
    EXPECT_EQ(plant->text(3), "Prüfstand");
    EXPECT_EQ(plant->text(4), "2");
    EXPECT_FALSE(plant->icon(0).isNull());
    // The fill left every description file in UTF-16 with its mark.
    EXPECT_TRUE(readTestFile(Config("Plant1/DescCnf.ini")).startsWith("\xFF\xFE"));
    // The alpha folder had no description file; filling the list created one that holds nothing
    // but the two-byte mark.
    EXPECT_EQ(readTestFile(Config("alpha/DescCnf.ini")), QByteArray("\xFF\xFE"));
    EXPECT_EQ(dialog.findChild<QWidget*>("2017")->isVisible(), false);
}

TEST_F(SelectionDialogTest, WithoutAnActiveConfigurationNothingIsSelectedOrEnabled)
{
    // The file has a [SYSTEM] section but no ConfigPath, so there is no name to select.
    m_settings.writeConfigPathIni("NoSplashscreen=1\r\n");
    CDlgSelection dialog;
    dialog.show();
    EXPECT_EQ(currentText(dialog.List()), "");
    EXPECT_EQ(korvo::test::fieldText(dialog, "2009"), "");
    // With no name to add, the path field shows the configuration folder and its trailing slash.
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("2011")->toPlainText(), m_settings.configFolder() + "/");
    EXPECT_TRUE(enabled(dialog, "2003"));
    EXPECT_TRUE(enabled(dialog, "2010"));
    for (const char* id : {"2004", "2005", "2006", "2007", "2008"})
        EXPECT_FALSE(enabled(dialog, id)) << id;
    bool greyed = false;
    // The flag becomes true when 32780 is enabled and the other four are not. Returning null
    // stands for a menu closed without a choice.
    m_host.menuHandlers.push_back([&greyed](QMenu& menu) {
        greyed = menu.findChild<QAction*>("32780")->isEnabled();
        for (const char* id : {"32781", "32782", "32783", "32784"})
            greyed = greyed && !menu.findChild<QAction*>(id)->isEnabled();
        return nullptr;
    });
    dialog.OnContextMenu(QPoint());
    EXPECT_TRUE(greyed);
    // One click is enough to enable the five commands that need a selected configuration.
    selectItem(dialog, "alpha");
    for (const char* id : {"2004", "2005", "2006", "2007", "2008"})
        EXPECT_TRUE(enabled(dialog, id)) << id;
    EXPECT_EQ(korvo::test::fieldText(dialog, "2009"), "alpha");
}

TEST_F(SelectionDialogTest, WithOneConfigurationDeleteIsOffInTheButtonTheMenuAndTheKey)
{
    // The folders go before the dialog is built, since the list is filled from what is on disk
    // then.
    QDir(Config("PLANT2")).removeRecursively();
    QDir(Config("alpha")).removeRecursively();
    CDlgSelection dialog;
    dialog.show();
    ASSERT_EQ(currentText(dialog.List()), "Plant1");
    EXPECT_FALSE(enabled(dialog, "2006"));
    EXPECT_TRUE(enabled(dialog, "2004"));
    bool menuDelete = true;
    m_host.menuHandlers.push_back([&menuDelete](QMenu& menu) {
        menuDelete = menu.findChild<QAction*>("32782")->isEnabled();
        // The disabled action is returned all the same, so the test also covers a Delete that
        // reaches the dialog in spite of the greyed entry.
        return menu.findChild<QAction*>("32782");
    });
    dialog.OnContextMenu(QPoint());
    EXPECT_FALSE(menuDelete);
    QTest::keyClick(dialog.List(), Qt::Key_Delete);
    // No box means that neither the menu nor the key got as far as the question.
    EXPECT_TRUE(m_host.boxes.empty());
    EXPECT_TRUE(QFileInfo(Config("Plant1")).isDir());
}

TEST_F(SelectionDialogTest, DeletingTheActiveConfigurationMakesTheFirstOneActive)
{
    CDlgSelection dialog;
    dialog.show();
    // The answer must be in place before the key, as the box is asked and answered within the key
    // click.
    m_host.boxAnswers = {cfgbox::kIdYes};
    QTest::keyClick(dialog.List(), Qt::Key_Delete);
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].text, "Delete this configuration?");
    EXPECT_EQ(m_host.boxes[0].caption, "Information");
    EXPECT_EQ(m_host.boxes[0].style, cfgbox::kYesNo | cfgbox::kIconQuestion);
    EXPECT_FALSE(QFileInfo::exists(Config("Plant1")));
    EXPECT_EQ(listTexts(dialog.List()), (QStringList{"alpha", "PLANT2"}));
    // Plant1 was active and is gone, so the first remaining item, alpha, is selected and stored at
    // once, without waiting for the dialog to close.
    EXPECT_EQ(currentText(dialog.List()), "alpha");
    EXPECT_EQ(storedConfigPath(m_settings), "alpha");
    EXPECT_EQ(dialog.Result(), 1);
}

TEST_F(SelectionDialogTest, DeletingAnotherConfigurationOrAnsweringNoReturnsZero)
{
    const int result = Run([this](CDlgSelection& dialog) {
        selectItem(dialog, "PLANT2");
        // After "No" the selection stays on PLANT2, so the second click on 2006 asks about the
        // same configuration again.
        m_host.boxAnswers = {cfgbox::kIdNo};
        clickControl(dialog, "2006");
        EXPECT_TRUE(QFileInfo(Config("PLANT2")).isDir());
        m_host.boxAnswers = {cfgbox::kIdYes};
        clickControl(dialog, "2006");
        // The selection returns to the active Plant1. OK then finds the start configuration
        // selected, so the result is 0 and the file is left as it was.
        EXPECT_EQ(currentText(dialog.List()), "Plant1");
        clickControl(dialog, "1");
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(QFileInfo::exists(Config("PLANT2")));
    EXPECT_EQ(storedConfigPath(m_settings), "PLANT1");
}

TEST_F(SelectionDialogTest, AnInPlaceRenameMakesTheRenamedConfigurationActive)
{
    const int result = Run([this](CDlgSelection& dialog) {
        selectItem(dialog, "alpha");
        renameInPlace(m_host, dialog, "beta");
        EXPECT_EQ(listTexts(dialog.List()), (QStringList{"beta", "Plant1", "PLANT2"}));
        EXPECT_EQ(currentText(dialog.List()), "beta");
        // Checked inside the handler: the rename itself stores the new name, before the dialog
        // ends. alpha was merely selected until then, not the stored configuration.
        EXPECT_EQ(storedConfigPath(m_settings), "beta");
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(QFileInfo(Config("beta")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Config("alpha")));
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(SelectionDialogTest, RenamingToANameTheListHoldsInAnyCaseIsRefused)
{
    CDlgSelection dialog;
    dialog.show();
    // Plant1 is the selected item here, so even its own name in another case counts as already in
    // the list.
    renameInPlace(m_host, dialog, "PLANT1");
    EXPECT_EQ(m_host.BoxTexts(), QStringList{kListAlreadyHasIt});
    // Cleared so that the next check sees just the boxes of its own step.
    m_host.boxes.clear();
    m_host.dialogHandlers.push_back(answerName("plant2"));
    clickControl(dialog, "2005");
    // The selection dialog is missing from this record because the test shows it directly and not
    // through the host.
    EXPECT_EQ(m_host.dialogs, QStringList{"2016"});
    EXPECT_EQ(m_host.BoxTexts(), QStringList{kListAlreadyHasIt});
    m_host.boxes.clear();
    renameInPlace(m_host, dialog, "a?b");
    EXPECT_EQ(m_host.BoxTexts(), QStringList{"The configuration name contains this forbidden character: ?"});
    EXPECT_EQ(listTexts(dialog.List()), (QStringList{"alpha", "Plant1", "PLANT2"}));
    EXPECT_EQ(dialog.Result(), 0);
}

TEST_F(SelectionDialogTest, RenamingTheActiveConfigurationByDialogKeepsItActive)
{
    const int result = Run([this](CDlgSelection& dialog) {
        m_host.dialogHandlers.push_back(answerName("Plant9"));
        clickControl(dialog, "2005");
        EXPECT_EQ(currentText(dialog.List()), "Plant9");
        EXPECT_EQ(storedConfigPath(m_settings), "Plant9");
        clickControl(dialog, "2");
    });
    // The selected item is still the same configuration, but the stored name went from PLANT1 to
    // Plant9, and that counts as a change.
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(QFileInfo(Config("Plant9")).isDir());
}

TEST_F(SelectionDialogTest, NewFromTheButtonOrTheInsertKeyListsAndSelectsTheConfiguration)
{
    const int result = Run([this](CDlgSelection& dialog) {
        m_host.dialogHandlers.push_back(answerName("PLANT3"));
        QTest::keyClick(dialog.List(), Qt::Key_Insert);
        EXPECT_EQ(currentText(dialog.List()), "PLANT3");
        // The handler gives a name and no description, so this text was made from the name. PLANT3
        // sorts after PLANT2, at index 3.
        EXPECT_EQ(dialog.List()->topLevelItem(3)->text(3), "Description Configuration PLANT3");
        m_host.dialogHandlers.push_back(korvo::test::pressCancel());
        clickControl(dialog, "2003");
        clickControl(dialog, "2");
    });
    EXPECT_EQ(result, 1);
    // The Insert key and button 2003 open the same dialog, 2005; the cancelled one is recorded too
    // and leaves PLANT3 selected.
    EXPECT_EQ(m_host.dialogs, (QStringList{"2000", "2005", "2005"}));
    EXPECT_TRUE(readTestFile(Config("PLANT3/DescCnf.ini")).startsWith("\xFF\xFE"));
    EXPECT_EQ(storedConfigPath(m_settings), "PLANT3");
}

TEST_F(SelectionDialogTest, PropertiesCancelledChangeNothingAndConfirmedSetTheFlag)
{
    int cancelled = -1;
    Run([this](CDlgSelection& dialog) {
        m_host.dialogHandlers.push_back([](QDialog& properties) {
            korvo::test::typeInto(properties, "2015", "not kept");
            clickControl(properties, "2");
        });
        const QRect cell = dialog.List()->visualItemRect(dialog.List()->currentItem());
        QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {}, cell.center());
        // The double click on the selected row opens the properties, for which the handler above
        // is waiting.
        QTest::mouseDClick(dialog.List()->viewport(), Qt::LeftButton, {}, cell.center());
        clickControl(dialog, "2");
    });
    EXPECT_EQ(m_host.dialogs, (QStringList{"2000", "2005"}));
    EXPECT_EQ(DescCnf_Read(Config("Plant1/DescCnf.ini"), "Description"), "");
    cancelled = Run([](CDlgSelection& dialog) { clickControl(dialog, "2"); });
    EXPECT_EQ(cancelled, 0);

    const int confirmed = Run([this](CDlgSelection& dialog) {
        m_host.dialogHandlers.push_back([](QDialog& properties) {
            korvo::test::typeInto(properties, "2015", "kept");
            clickControl(properties, "1");
        });
        clickControl(dialog, "2007");
        // The row shows the new description as soon as the properties are confirmed, with the
        // dialog still open.
        EXPECT_EQ(dialog.List()->currentItem()->text(3), "kept");
        clickControl(dialog, "2");
    });
    // The selection never moved, so the 1 comes from the confirmed properties alone.
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(DescCnf_Read(Config("Plant1/DescCnf.ini"), "Description"), "kept");
}

TEST_F(SelectionDialogTest, DuplicateSelectsTheCopy)
{
    // The file shows that a duplicate takes over the folder's contents and not just its name.
    writeTestFile(Config("Plant1/A.txt"), "a");
    const int result = Run([this](CDlgSelection& dialog) {
        m_host.dialogHandlers.push_back(answerName("Plant1b"));
        clickControl(dialog, "2004");
        EXPECT_EQ(currentText(dialog.List()), "Plant1b");
        clickControl(dialog, "1");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readTestFile(Config("Plant1b/A.txt")), "a");
    EXPECT_EQ(storedConfigPath(m_settings), "Plant1b");
}

TEST_F(SelectionDialogTest, BackupOffersTheSelectedNameAndWritesTheArchive)
{
    writeTestFile(Config("PLANT2/EipIOBinV2.10"), "bin");
    const QString archive = m_settings.root() + "/out.apa";
    m_host.saveAnswers.push_back(archive);
    const int result = Run([](CDlgSelection& dialog) {
        selectItem(dialog, "PLANT2");
        clickControl(dialog, "2008");
        clickControl(dialog, "2");
    });
    EXPECT_EQ(m_host.saveOffered, QStringList{"PLANT2.apa"});
    // The sum is 785 bytes. The 3 matches the content "bin" and the 2 the mark-only description
    // file that filling the list leaves in the folder, so a change to either file changes the
    // expected size.
    EXPECT_EQ(readTestFile(archive).size(), 260 + 260 + 3 + 260 + 2);
    EXPECT_EQ(result, 1); // PLANT2 was selected
}

TEST_F(SelectionDialogTest, HelpOpensTheHelpDocumentOfTheHelpFolder)
{
    korvo::test::ScopedTempDir help;
    writeTestFile(QString::fromStdString((help / "EtherNetIP.pdf").string()), "%PDF");
    // The stored folder ends in a slash, and the path expected at the end has a single one before
    // the file name.
    m_settings.setSystemValue("HelpPath", korvo::registry::RegistryValue::string(
                                              QString::fromStdString(help.path().string()) + "/"));
    const QString opened = QString::fromStdString((help / "opened.txt").string());
    const QString viewer = QString::fromStdString((help / "viewer.sh").string());
    // The script writes its argument to a ".part" file and then renames it. The wait below looks
    // just for the file's existence, so without the rename it could read a half-written one.
    writeTestFile(viewer, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.toUtf8() + ".part\" && mv \"" +
                              opened.toUtf8() + ".part\" \"" + opened.toUtf8() + "\"\n");
    // The viewer is started as a program, so the script needs the execute permission.
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("KORVO_OPEN_PROGRAM", viewer.toUtf8());
    {
        CDlgSelection dialog;
        clickControl(dialog, "9");
    }
    // The variable belongs to the whole process and would otherwise reach the tests that run
    // later.
    qunsetenv("KORVO_OPEN_PROGRAM");
    // The viewer runs on its own: wait for what it wrote, at most 30 s.
    for (int i = 0; i < 300 && !QFileInfo::exists(opened); ++i)
        QTest::qWait(100);
    EXPECT_EQ(readTestFile(opened),
              (QString::fromStdString(help.path().string()) + "/EtherNetIP.pdf").toUtf8());
}

} // namespace
