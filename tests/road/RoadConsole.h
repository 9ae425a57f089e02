#pragma once
// The console as a user starts it, inside the road test's program: the real
// application object and start-up (the code main() runs), from the build's
// program folder with the shipped files, in a fresh user folder, on the
// offscreen platform. The steps answer its message boxes through the
// host-message interface and its dialogs through its dialog runner; the
// helpers find its windows, tree items and output lines as a user sees them.

#include "FreshUserFolder.h"
#include "ScriptedDialogRunner.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class CChannelPane;
class CConfigApp;
class CMainConfigView;
class CMainFrame;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ScriptedMessageBoxes;

namespace korvo::road {

// One row of the output window.
struct OutputLine
{
    QString level; // the level word as shown ("Error", "Warning", ...)
    QString text;
};

class RoadConsole
{
public:
    // A fresh user folder, pointed at by this process's variables.
    RoadConsole();
    // A console still running exits without saving.
    ~RoadConsole();
    RoadConsole(const RoadConsole&) = delete;
    RoadConsole& operator=(const RoadConsole&) = delete;

    // Starts the console as main() does; false when a start-up check
    // stopped it. Boxes and dialogs answered before are kept for it.
    bool Start(const QStringList& arguments = {});
    // What main() does once its loop ends; nothing is saved unless asked.
    void Exit();
    // Leaves without saving and starts again on the same user folder.
    bool Restart(const QStringList& arguments = {});
    bool IsRunning() const { return m_app != nullptr; }

    korvo::test::FreshUserFolder& User() { return m_user; }
    CConfigApp& App() const;
    CMainFrame* Frame() const;

    // Folders as the console has them: the stored data, the active
    // configuration and the device library.
    QString StoredData() const;
    QString ConfigFolder() const;
    QString LibraryFolder() const;

    // Answers ("yes", "no", "cancel", "ok") for the next boxes; a box
    // without one gets its first button.
    void AnswerBoxes(const QStringList& answers);
    // The texts of every box shown since the start.
    QStringList Boxes() const;
    // Answers given for boxes that did not come.
    QStringList UnusedBoxAnswers() const;
    // The answer of the next dialog the console runs.
    void AnswerDialog(ScriptedDialogRunner::Answer answer);
    int DialogsRun() const;
    // The next modal dialog of that object name that a library the console
    // loads runs in its own loop: answered from inside that loop, and
    // cancelled if the answer leaves it open. An answer may ask for the
    // dialog its clicks open in turn.
    void AnswerLibraryDialog(const QString& objectName, std::function<void(QWidget&)> answer);
    // The same for the next modal window the test tells by its own check
    // (the framework's sheets have no object name).
    void AnswerModal(std::function<bool(QWidget&)> isIt, std::function<void(QWidget&)> answer);
    // Every library dialog asked for came and was answered.
    bool LibraryDialogAnswered() const { return m_libraryDialogsAnswered == m_libraryDialogsAsked; }

    // Clicks the tab of the workspace bar (0 the device library, 1 the
    // network) and gives its view the focus; false without it.
    bool ShowWorkspaceTab(int index);

    // Modal windows that no step answered: each is closed once it stayed
    // open past a bound (so that the test fails instead of waiting for its
    // time-out), and named here until taken.
    QStringList TakeStrayModals();

    // The windows a user sees.
    CMainConfigView* ConfigurationView() const;
    QTreeWidget* LibraryTree() const;
    CChannelPane* ChannelWindow() const;
    QTreeWidget* ChannelTree() const;

    // A command as a user clicks it in a menu or on a toolbar: false when
    // no enabled item carries it.
    bool RunCommand(unsigned id);

    // With KORVO_ROAD_SHOTS naming a folder, a picture of the screen (of
    // the active window where the platform has no screen to grab) saved
    // there as <number>-<name>.png; nothing otherwise, nor once the main
    // window is closed.
    void Shot(const QString& name);

    // The rows of the output window.
    QList<OutputLine> Output() const;
    QStringList OutputTexts() const;
    // Lines with this text from now on are expected errors, until the next
    // start.
    void ExpectError(const QString& part);
    // The Error and FATAL rows that no expected part is in.
    QStringList UnexpectedErrors() const;

    // Runs the console's events until the condition holds; false when it
    // still did not after the bound (a stuck console, not a slow one).
    static bool WaitUntil(const std::function<bool()>& condition, int boundMs = 60000);
    // Runs the events that are due now, and the idle updates of the frame.
    static void Settle();

private:
    korvo::test::FreshUserFolder m_user;
    std::unique_ptr<CConfigApp> m_app;
    ScriptedMessageBoxes* m_boxes = nullptr;
    ScriptedDialogRunner* m_dialogs = nullptr;
    QStringList m_pendingBoxAnswers;
    std::deque<ScriptedDialogRunner::Answer> m_pendingDialogs;
    QStringList m_expectedErrors;
    int m_libraryDialogsAsked = 0;
    int m_libraryDialogsAnswered = 0;
    int m_shots = 0;
    QStringList m_strayModals;
    QTimer* m_strayWatch = nullptr;
};

// Tree items as a user reads them: one line per item without the blanks
// around its text, two blanks of indent per level; collapsed branches
// included.
QStringList TreeLines(const QTreeWidget* tree);
// The first item with this text (blanks around it aside), depth first;
// null when none.
QTreeWidgetItem* FindTreeItem(const QTreeWidget* tree, const QString& text);
// A click, and a double click, on the item's text, as the mouse does.
void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item);
void DoubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item);
// Activates the widget's window and gives the widget the focus, as a click
// into it does.
void Focus(QWidget* widget);
// The first line of the output window that holds the text; empty when none.
QString OutputLineWith(const QStringList& lines, const QString& part);
// Each character as one key press to the widget that has the focus then.
void TypeKeys(const QString& keys);
// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& path);

} // namespace korvo::road
