// The started console of the road test and its finders.

#include "RoadConsole.h"

#include "CChildFrameChan.h"
#include "CConfigApp.h"
#include "CConfigEdit.h"
#include "CMainConfigView.h"
#include "CMainEquipView.h"
#include "CMainFrame.h"
#include "COutputInfo.h"
#include "CSizingTabCtrlBar.h"
#include "CTreeViewChan.h"
#include "MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace korvo::road {
namespace {

// How often a library's dialog is looked for while its loop runs.
constexpr int kLibraryDialogPollMs = 20;
// A library dialog that never comes stops being looked for.
constexpr int kLibraryDialogBoundMs = 60000;
// A modal window open this long is one no step answers.
constexpr int kStrayModalBoundMs = 30000;

// Writes a parent before its children and indents by two spaces a level, so an item at depth 2
// starts with four spaces.
void AddTreeLines(const QTreeWidgetItem* item, int depth, QStringList& lines)
{
    lines.append(QString(depth * 2, u' ') + item->text(0).trimmed());
    for (int i = 0; i < item->childCount(); ++i)
        AddTreeLines(item->child(i), depth + 1, lines);
}

// Depth first, with the item itself tested before its children: of several items with the same
// text, the topmost in tree order is returned.
QTreeWidgetItem* FindBelow(QTreeWidgetItem* item, const QString& text)
{
    if (item->text(0).trimmed() == text)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindBelow(item->child(i), text))
            return found;
    }
    return nullptr;
}

// The level is compared without regard to case, but the words in the text must match exactly:
// "FATAL" anywhere, "Error" only at the start.
bool IsErrorLine(const OutputLine& line)
{
    return line.level.trimmed().compare(QStringLiteral("Error"), Qt::CaseInsensitive) == 0 ||
           line.text.contains(QStringLiteral("FATAL")) || line.text.startsWith(QStringLiteral("Error"));
}

} // namespace

RoadConsole::RoadConsole()
{
    m_user.apply();
    auto* watch = new QTimer(qApp);
    // The modal window seen last and the time it may stay open, shared between ticks. The QPointer
    // turns null when the window is deleted, so a stale address is never compared.
    auto seen = std::make_shared<std::pair<QPointer<QWidget>, QDeadlineTimer>>();
    QObject::connect(watch, &QTimer::timeout, watch, [this, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            seen->first = nullptr;
            return;
        }
        // Another window than at the last tick gets a fresh 30 seconds, so a run of short dialogs
        // is not taken for one stray.
        if (seen->first != modal) {
            *seen = {modal, QDeadlineTimer(kStrayModalBoundMs)};
            return;
        }
        if (!seen->second.hasExpired())
            return;
        m_strayModals.append(modal->objectName() + QStringLiteral(" \"") + modal->windowTitle() + u'"');
        // Should the window stay open in spite of this, the next tick times it anew instead of
        // recording it every time.
        seen->first = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    // Looks every 200 ms (20 * 10). The timer also fires inside the nested loop of a modal dialog,
    // which is what lets it end a step blocked there.
    watch->start(kLibraryDialogPollMs * 10);
    m_strayWatch = watch;
}

QStringList RoadConsole::TakeStrayModals()
{
    // Hands the list over and empties it, so each stray window is reported once.
    return std::exchange(m_strayModals, {});
}

RoadConsole::~RoadConsole()
{
    Exit();
    // The timer belongs to qApp and its handler uses this object, so it must not outlive the
    // console.
    delete m_strayWatch;
}

// Answers queued before the start go into the new runners, which the application then owns.
// Expected errors are cleared here, so ExpectError has to be called after Start or Restart.
bool RoadConsole::Start(const QStringList& arguments)
{
    Exit();
    m_expectedErrors.clear();
    auto boxes = std::make_unique<ScriptedMessageBoxes>(m_pendingBoxAnswers, QString());
    auto dialogs = std::make_unique<ScriptedDialogRunner>();
    dialogs->answers = std::move(m_pendingDialogs);
    m_pendingBoxAnswers.clear();
    m_pendingDialogs.clear();
    // Plain pointers to objects that move into the application two lines below; they are valid
    // only until Exit destroys it.
    m_boxes = boxes.get();
    m_dialogs = dialogs.get();
    m_app = std::make_unique<CConfigApp>(std::move(boxes), std::move(dialogs));
    if (!m_app->InitInstance(arguments)) {
        Exit();
        return false;
    }
    Settle();
    return true;
}

void RoadConsole::Exit()
{
    if (!m_app)
        return;
    m_app->SetNoSave(true);
    m_app->ExitInstance();
    m_app.reset();
    // The application owned both runners. With the pointers null, further answers are queued for
    // the next start.
    m_boxes = nullptr;
    m_dialogs = nullptr;
    // Windows closed with deleteLater go now, not in a later step.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

bool RoadConsole::Restart(const QStringList& arguments)
{
    Exit();
    return Start(arguments);
}

CConfigApp& RoadConsole::App() const
{
    // Needs a running console: unlike Frame, it does not test for a missing application.
    return *m_app;
}

CMainFrame* RoadConsole::Frame() const
{
    return m_app ? m_app->GetMainFrame() : nullptr;
}

QString RoadConsole::StoredData() const
{
    return m_app ? m_app->GetStoredData() : m_user.storedData();
}

QString RoadConsole::ConfigFolder() const
{
    return m_app ? m_app->configDir() : QString();
}

QString RoadConsole::LibraryFolder() const
{
    return StoredData() + QStringLiteral("/Device Library/ETHERNET_IP_EDS");
}

void RoadConsole::AnswerBoxes(const QStringList& answers)
{
    if (m_boxes)
        m_boxes->AddAnswers(answers);
    else
        m_pendingBoxAnswers.append(answers);
}

QStringList RoadConsole::Boxes() const
{
    return m_boxes ? m_boxes->Shown() : QStringList();
}

QStringList RoadConsole::UnusedBoxAnswers() const
{
    // Counts the answers still waiting for a start as well as those the running console has not
    // used.
    return m_boxes ? m_boxes->Unused() + m_pendingBoxAnswers : m_pendingBoxAnswers;
}

void RoadConsole::AnswerDialog(ScriptedDialogRunner::Answer answer)
{
    if (m_dialogs)
        m_dialogs->answers.push_back(std::move(answer));
    else
        m_pendingDialogs.push_back(std::move(answer));
}

int RoadConsole::DialogsRun() const
{
    return m_dialogs ? m_dialogs->runs : 0;
}

void RoadConsole::AnswerLibraryDialog(const QString& objectName, std::function<void(QWidget&)> answer)
{
    AnswerModal([objectName](QWidget& modal) { return modal.objectName() == objectName; }, std::move(answer));
}

// Has to be called before the step that opens the dialog, since that step blocks in the dialog's
// own event loop. The timer runs in that loop and answers from there. Both functions are captured
// by copy because they are called after this one has returned.
void RoadConsole::AnswerModal(std::function<bool(QWidget&)> isIt, std::function<void(QWidget&)> answer)
{
    // Raised at the request, while the answered count rises only after an answer has run; a
    // difference between them shows a dialog that has not been answered.
    ++m_libraryDialogsAsked;
    auto* poll = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(kLibraryDialogBoundMs);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, isIt, answer, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && isIt(*modal)) {
            // Stopped before the answer runs: the answer may process events itself, and another
            // tick would then answer the same dialog twice.
            poll->stop();
            poll->deleteLater();
            // The answer may close and delete the dialog, so it is looked at afterwards only
            // through this guarded pointer.
            QPointer<QWidget> dialog(modal);
            answer(*modal);
            ++m_libraryDialogsAnswered;
            // A dialog the answer left open is rejected, so that the step waiting for it can go
            // on.
            if (auto* open = qobject_cast<QDialog*>(dialog.data()); open && open->isVisible())
                open->reject();
        } else if (deadline->hasExpired()) {
            // After 60 seconds the search ends quietly, so that a dialog opened much later does
            // not get an answer meant for this step.
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(kLibraryDialogPollMs);
}

bool RoadConsole::ShowWorkspaceTab(int index)
{
    auto* bar = Frame() ? Frame()->findChild<CSizingTabCtrlBar*>() : nullptr;
    QTabBar* tabs = bar ? bar->GetTabControl() : nullptr;
    if (!tabs || index >= tabs->count())
        return false;
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    Settle();
    // The click alone proves nothing: the bar must now report this tab as current and have a view
    // for it.
    if (bar->GetCurrentTab() != index || !bar->GetCurrentView())
        return false;
    Focus(bar->GetCurrentView());
    return true;
}

CMainConfigView* RoadConsole::ConfigurationView() const
{
    return Frame() ? Frame()->findChild<CMainConfigView*>() : nullptr;
}

QTreeWidget* RoadConsole::LibraryTree() const
{
    return Frame() ? Frame()->findChild<CMainEquipView*>() : nullptr;
}

CChannelPane* RoadConsole::ChannelWindow() const
{
    if (!Frame() || !Frame()->GetMdiArea())
        return nullptr;
    QMdiSubWindow* active = Frame()->GetMdiArea()->activeSubWindow();
    // The area may have no active window although channels are open; the first one is taken then.
    if (!active && !Frame()->GetMdiArea()->subWindowList().isEmpty())
        active = Frame()->GetMdiArea()->subWindowList().constFirst();
    return active ? qobject_cast<CChannelPane*>(active->widget()) : nullptr;
}

QTreeWidget* RoadConsole::ChannelTree() const
{
    CChannelPane* channel = ChannelWindow();
    return channel ? channel->GetTreeView() : nullptr;
}

bool RoadConsole::RunCommand(unsigned id)
{
    // Brings the enabled state of the actions up to date before it is tested below.
    Settle();
    if (!Frame())
        return false;
    // One command may have several actions, and the first enabled one is triggered. When all are
    // disabled the result is false, as a user could not have run the command either.
    for (QAction* action : Frame()->ActionsOf(id)) {
        if (action->isEnabled()) {
            action->trigger();
            // The click returns to the main loop, which deletes what the
            // command closed (a window closed by a change of configuration).
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Settle();
            return true;
        }
    }
    return false;
}

void RoadConsole::Shot(const QString& name)
{
    // Pictures are taken only when this variable names a folder; otherwise the call returns before
    // it settles or counts anything.
    const QString folder = qEnvironmentVariable("KORVO_ROAD_SHOTS");
    if (folder.isEmpty() || !Frame() || !Frame()->isVisible())
        return;
    Settle();
    QPixmap picture;
    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen && QGuiApplication::platformName() != u"offscreen")
        picture = screen->grabWindow(0);
    // Used when the screen gave no picture, as on the offscreen platform: the modal window if
    // there is one, then the active window, then the main frame.
    QWidget* window =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (picture.isNull() && (window || Frame()))
        picture = (window ? window : Frame())->grab();
    QDir().mkpath(folder);
    // The counter is padded to two digits, as in "01-start.png" for the name "start", so the files
    // sort in the order they were taken.
    picture.save(
        QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(++m_shots, 2, 10, QChar(u'0')).arg(name)));
}

QList<OutputLine> RoadConsole::Output() const
{
    QList<OutputLine> lines;
    CConfigEdit* view = theOutputInfo.GetOutputView();
    // Without an output view the loop does not run and the list is empty; rows that have no line
    // are left out.
    for (int row = 0; view && row < view->GetRowCount(); ++row) {
        if (const st_line* line = view->GetRowLine(row))
            lines.append({line->m_strLevel.trimmed(), line->m_strText});
    }
    return lines;
}

QStringList RoadConsole::OutputTexts() const
{
    QStringList texts;
    for (const OutputLine& line : Output())
        texts.append(line.text);
    return texts;
}

void RoadConsole::ExpectError(const QString& part)
{
    m_expectedErrors.append(part);
}

QStringList RoadConsole::UnexpectedErrors() const
{
    QStringList found;
    for (const OutputLine& line : Output()) {
        if (!IsErrorLine(line))
            continue;
        // One expected part contained in the text is enough, and it excuses every line that
        // contains it.
        const bool expected = std::any_of(m_expectedErrors.begin(), m_expectedErrors.end(),
                                          [&line](const QString& part) { return line.text.contains(part); });
        if (!expected)
            found.append(line.level + QStringLiteral(": ") + line.text);
    }
    return found;
}

bool RoadConsole::WaitUntil(const std::function<bool()>& condition, int boundMs)
{
    QDeadlineTimer deadline(boundMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // bound of 0. Events are processed between the tests, since the awaited change usually depends
    // on them.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Pending events go first, so the commands are updated from the resulting state; the second round
// handles what that update posted. It also works while no main frame exists.
void RoadConsole::Settle()
{
    QApplication::processEvents();
    if (CMainFrame* frame = CMainFrame::Instance())
        frame->UpdateAllCommands();
    QApplication::processEvents();
}

QStringList TreeLines(const QTreeWidget* tree)
{
    QStringList lines;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        AddTreeLines(tree->topLevelItem(i), 0, lines);
    return lines;
}

QTreeWidgetItem* FindTreeItem(const QTreeWidget* tree, const QString& text)
{
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = FindBelow(tree->topLevelItem(i), text))
            return found;
    }
    return nullptr;
}

void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // visualItemRect is in viewport coordinates, so the item must be scrolled into view first, and
    // the click goes to the viewport rather than the tree. Both pointers must be valid.
    tree->scrollToItem(item);
    const QPoint where = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    RoadConsole::Settle();
}

void DoubleClickItem(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    const QPoint where = tree->visualItemRect(item).center();
    // A plain click comes first, so the item is already selected when the double click arrives.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    RoadConsole::Settle();
}

void Focus(QWidget* widget)
{
    // A widget gets the keyboard focus only once its window is active, hence the wait before
    // setFocus. Its result is ignored, and the focus is set even if the window did not become
    // active in time.
    widget->window()->activateWindow();
    (void)QTest::qWaitForWindowActive(widget->window());
    widget->setFocus(Qt::MouseFocusReason);
    RoadConsole::Settle();
}

QString OutputLineWith(const QStringList& lines, const QString& part)
{
    for (const QString& line : lines) {
        if (line.contains(part))
            return line;
    }
    // A null string when no line contains the part; otherwise the first such line is returned
    // whole.
    return QString();
}

void TypeKeys(const QString& keys)
{
    for (QChar key : keys) {
        // Asked again for each key, because a key may move the focus: with "12\t5" the 5 goes to
        // the widget the Tab led to. Typing stops when nothing has the focus.
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return;
        if (key == u'\t')
            QTest::keyClick(focus, Qt::Key_Tab);
        else
            QTest::keyClicks(focus, QString(key));
    }
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace korvo::road
