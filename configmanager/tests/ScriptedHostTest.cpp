// The host that answers from a script: boxes, file dialogs, menus and the
// steps it takes in a dialog, and what it records.

#include "ConfigDialogs.h"
#include "ScriptedConfigManagerHost.h"

#include "ConfigTestTree.h"
#include "QtTextPrinters.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

using korvo::test::readTestFile;
using korvo::test::storedConfigPath;

// The script is one queue shared by every kind of question: a call takes the next line if that
// line is of its own kind, else it gets its fallback and the line stays. So "save /tmp/a.apa"
// outlasts the first open dialog and answers the save dialog after it.
TEST(ConfigManagerScriptedHost, AnswersInOrderAndFallsBackOnceUsedUpOrOutOfStep)
{
    korvo::test::ScopedTempDir dir;
    const QString record = QString::fromStdString((dir / "record.txt").string());
    ScriptedConfigManagerHost host({"box no", "save /tmp/a.apa", "open", "menu 32781", "box yes"}, record);
    EXPECT_EQ(host.ShowMessage(nullptr, "Delete?", "Information", cfgbox::kYesNo), cfgbox::kIdNo);
    // The next line is for a save dialog: this open dialog is cancelled.
    EXPECT_EQ(host.OpenFileName(nullptr, "*.apa"), "");
    EXPECT_EQ(host.SaveFileName(nullptr, "PLANT1.apa"), "/tmp/a.apa");
    // Now the script's own "open" line is next. It carries no path, which is a scripted cancel,
    // and using it up brings "menu 32781" to the front.
    EXPECT_EQ(host.OpenFileName(nullptr, "*.apa"), "");
    QMenu menu;
    // A "menu" line finds its action by object name, so 32781 picks the second entry.
    menu.addAction("New")->setObjectName("32780");
    menu.addAction("Duplicate")->setObjectName("32781");
    EXPECT_EQ(host.PopupMenu(menu, QPoint()), menu.actions().at(1));
    EXPECT_EQ(host.ShowMessage(nullptr, "Again?", "Information", cfgbox::kYesNo), cfgbox::kIdYes);
    // With the script used up, a yes/no box is answered yes and a plain box OK.
    EXPECT_EQ(host.ShowMessage(nullptr, "Used up", "Console", cfgbox::kYesNo), cfgbox::kIdYes);
    EXPECT_EQ(host.ShowMessage(nullptr, "Line\nbreak", "Console", cfgbox::kOk), cfgbox::kIdOk);
    const QStringList expected{
        "box Information: Delete?", "open *.apa",           "save PLANT1.apa",          "open *.apa", "menu",
        "box Information: Again?",  "box Console: Used up", "box Console: Line\\nbreak"};
    EXPECT_EQ(host.Recorded(), expected);
    // A record is one line per call, which is why the line break in a box text is written as a
    // backslash and an n.
    EXPECT_EQ(QString::fromUtf8(readTestFile(record)), expected.join(u'\n') + u'\n');
}

// The steps after "dialog 2000" are split at the semicolons and run in turn: alpha is renamed to
// beta, PLANT2 is deleted by key, and the click on 1 ends the dialog. The box that the Delete key
// raises takes the next script line, "box yes".
TEST(ConfigManagerScriptedHost, StepsDriveTheSelectionDialog)
{
    korvo::test::SettingsSandbox settings;
    for (const char* name : {"alpha", "Plant1", "PLANT2"})
        QDir().mkpath(settings.configFolder() + u'/' + QLatin1String(name));
    settings.writeConfigPathIni("ConfigPath=PLANT1\r\n");
    ScriptedConfigManagerHost host(
        {"dialog 2000 select alpha; label beta; select PLANT2; key 2002 Delete; click 1", "box yes"});
    // The host is a local object passed by address, so it is taken out again right after the run,
    // before it goes out of scope.
    SetConfigManagerHost(&host);
    const int result = RunSelectionDialog(nullptr);
    SetConfigManagerHost(nullptr);
    EXPECT_EQ(host.Recorded(), (QStringList{"dialog 2000", "box Information: Delete this configuration?"}));
    EXPECT_TRUE(QFileInfo(settings.configFolder() + "/beta").isDir());
    EXPECT_FALSE(QFileInfo::exists(settings.configFolder() + "/alpha"));
    EXPECT_FALSE(QFileInfo::exists(settings.configFolder() + "/PLANT2"));
    // The rename made beta active; the delete of another one keeps that change.
    EXPECT_EQ(storedConfigPath(settings), "beta");
    EXPECT_EQ(result, 1);
}

} // namespace
