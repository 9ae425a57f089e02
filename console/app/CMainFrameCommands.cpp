// The main frame's commands: routing and enabling, the frame's own commands
// and the operations on channel windows.

#include "CMainFrame.h"

#include "CAccessDLL.h"
#include "CAppInfo.h"
#include "CConfigEdit.h"
#include "CHardwareCustom.h"
#include "COutputInfo.h"
#include "CResourceModule.h"
#include "CSizingEditBar.h"
#include "ConfigSettings.h"
#include "ConsoleStrings.h"
#include "ItemExport.h"
#include "MainFrameHost.h"
#include "MessageBoxes.h"

#include "CAppFormat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QToolBar>

namespace {

// The prompt in force outside SaveWithPrompt, which puts it back after each use of another one.
constexpr unsigned kSavePrompt = 32083;
constexpr int kInformation = 2;

// Commands of the workspace views that reach their view from anywhere; the
// other commands of a view reach it only while it has the focus.
constexpr unsigned kConfigurationAnywhere[] = {20206};
constexpr unsigned kLibraryAnywhere[] = {20213, 20216};
// Command 20209 is also on Ctrl+R in the accelerator table, so that key reaches the network view
// wherever the focus is.
constexpr unsigned kNetworkAnywhere[] = {20209, 20212, 20228};

template <std::size_t N> bool Contains(const unsigned (&ids)[N], unsigned id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// Returns null both for a missing child and for a subwindow whose widget is not a channel window,
// so callers can pass activeSubWindow() unchecked.
ChannelWindow* ChannelOf(QMdiSubWindow* child)
{
    return child ? dynamic_cast<ChannelWindow*>(child->widget()) : nullptr;
}

bool HasFocusWithin(QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf does not count the widget itself, so equality is tested separately.
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

} // namespace

// Returns the workspace view that holds the focus, or null when it lies elsewhere, for example in
// a channel window or the output bar.
CommandTarget* CMainFrame::FocusTarget() const
{
    ConsoleViews& views = m_host.Views();
    if (views.configuration && HasFocusWithin(views.configuration->Widget()))
        return views.configuration;
    if (views.library && HasFocusWithin(views.library->Widget()))
        return views.library;
    if (views.network && HasFocusWithin(views.network->Widget()))
        return views.network;
    return nullptr;
}

// Offers the command to one target after another until one returns true: the message view for copy
// and clear, the views that take it from anywhere, the view with the focus, the active channel,
// and last the frame. A target that declines by returning false lets the search go on. RouteUpdate
// must keep the same order for the views, channel and frame, or an item would show the state of a
// different target from the one that runs it.
bool CMainFrame::OnCommand(unsigned id)
{
    ConsoleViews& views = m_host.Views();
    if (auto* output = qobject_cast<CConfigEdit*>(m_pOutputBar ? m_pOutputBar->GetView(0) : nullptr)) {
        if (id == CConfigEdit::ID_COPY) {
            output->OnCopy();
            return true;
        }
        if (id == CConfigEdit::ID_CLEAR) {
            output->OnClear();
            return true;
        }
    }
    if (views.configuration && Contains(kConfigurationAnywhere, id) && views.configuration->OnCommand(id))
        return true;
    if (views.library && Contains(kLibraryAnywhere, id) && views.library->OnCommand(id))
        return true;
    if (views.network && Contains(kNetworkAnywhere, id) && views.network->OnCommand(id))
        return true;
    if (CommandTarget* target = FocusTarget(); target && target->OnCommand(id))
        return true;
    if (ChannelWindow* channel = GetActiveChannelView(); channel && channel->OnCommand(id))
        return true;
    const bool handled = OnFrameCommand(id);
    // Commands that reach the frame can change several states at once, so all are refreshed here.
    // The earlier returns leave that to the timer or to the next popup that opens.
    UpdateAllCommands();
    return handled;
}

bool CMainFrame::RouteUpdate(unsigned id, CommandState& state)
{
    ConsoleViews& views = m_host.Views();
    if (views.configuration && Contains(kConfigurationAnywhere, id) &&
        views.configuration->OnUpdateCommand(id, state))
        return true;
    if (views.library && Contains(kLibraryAnywhere, id) && views.library->OnUpdateCommand(id, state))
        return true;
    if (views.network && Contains(kNetworkAnywhere, id) && views.network->OnUpdateCommand(id, state))
        return true;
    if (CommandTarget* target = FocusTarget(); target && target->OnUpdateCommand(id, state))
        return true;
    if (ChannelWindow* channel = GetActiveChannelView(); channel && channel->OnUpdateCommand(id, state))
        return true;
    return OnUpdateFrameCommand(id, state);
}

CommandState CMainFrame::UpdateCommand(unsigned id)
{
    CommandState state;
    // A target may have written to the state before declining, so an unclaimed command goes back
    // to the default state.
    if (!RouteUpdate(id, state))
        state = CommandState{};
    return state;
}

// Gives every registered action the state of its command. Each id is routed once per pass and its
// result kept, so a command with a menu item and a button costs one query and both always agree.
void CMainFrame::UpdateAllCommands()
{
    QHash<unsigned, CommandState> states;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        if (!states.contains(it.key()))
            states.insert(it.key(), UpdateCommand(it.key()));
        const CommandState& state = states[it.key()];
        it.value()->setEnabled(state.enabled);
        // An action needs to be checkable to show a mark. It is made so while the command is
        // checked, and stays so for the pass that takes the mark away; the pass after that makes
        // it plain again.
        it.value()->setCheckable(state.checked || it.value()->isChecked());
        it.value()->setChecked(state.checked);
    }
    // The deferred startup hangs on the update of command 20201, so that update is requested even
    // when no menu or toolbar holds the command.
    if (!states.contains(20201))
        UpdateCommand(20201);
}

// Answers for the frame's own commands, last in the routing. Each known command starts as enabled
// and unchecked and its case changes just what differs. An unknown id returns false, which tells
// UpdateCommand that nobody claimed it.
bool CMainFrame::OnUpdateFrameCommand(unsigned id, CommandState& state)
{
    CConfigSettings& settings = m_host.Settings();
    state = CommandState{true, false};
    switch (id) {
    // This update has a side effect: it gives RunDeferredStartup its chance to run. Save itself
    // stays enabled whether or not anything is modified.
    case 20201:
        RunDeferredStartup();
        return true;
    case 20202:
        state.enabled = !m_host.IsPowerUser();
        return true;
    case 20220:
        // The listing needs the dialogs, a configuration view and at least one board; the tests
        // stop at the first that is missing, so no null pointer is used.
        state.enabled = m_host.Dialogs() && m_host.Views().configuration &&
                        m_host.Views().configuration->CountBoards() > 0;
        return true;
    case 20243:
        state.enabled = IsConfigurationModified() == 0;
        return true;
    case 20227:
        state.checked = settings.GetShowWorkspace() == 1;
        return true;
    case 32067:
        state.checked = settings.GetShowMessageView() == 1;
        return true;
    case 20008:
        state.checked = settings.GetExpertMode() == 1;
        return true;
    case 32783:
    case 57664:
        state.enabled = m_host.Dialogs() != nullptr;
        return true;
    case 32787:
        // Needs both a program named in the application description and a developer mode other
        // than 0.
        state.enabled = !m_host.AppInfo().m_strCommandLine.isEmpty() && m_host.DeveloperMode() != 0;
        return true;
    case 32795:
    case 32796:
    case 57665:
    case 57670:
    case 32064:
    case 32014:
        return true;
    default:
        state = CommandState{};
        return false;
    }
}

bool CMainFrame::OnFrameCommand(unsigned id)
{
    // OnCommand can be called without a menu item or button, as the message view's request does,
    // so the state is checked again here. The handlers below rely on it: the frame enables 20220,
    // 32783 and 57664 only while Dialogs() is not null, and they use that pointer without a test.
    if (!UpdateCommand(id).enabled)
        return false;
    switch (id) {
    case 20201:
        OnSave();
        return true;
    case 20202:
        OnConfigurationManager();
        return true;
    case 20220:
        OnListAndPrint();
        return true;
    case 20243:
        OnExportItems();
        return true;
    case 20227:
        OnToggleWorkspace();
        return true;
    case 32067:
        OnToggleOutput();
        return true;
    case 20008:
        OnAdvancedMode();
        return true;
    case 32783:
        OnMessageViewConfiguration();
        return true;
    case 57665:
        close();
        return true;
    case 57670:
        m_host.OpenHelpFile();
        return true;
    case 57664:
        m_host.Dialogs()->ShowAbout();
        return true;
    case 32787:
        OnExternalProgram();
        return true;
    case 32064:
        OnFocusCycle();
        return true;
    case 32014:
        m_pMdiArea->activateNextSubWindow();
        return true;
    default:
        return false;
    }
}

void CMainFrame::RunDeferredStartup()
{
    // While the frame is hidden the flag stays set, so a later update tries again. After the
    // startup has run, the call returns here at once.
    if (!m_bFirstIdle || !isVisible())
        return;
    if (m_host.IsPowerUser())
        m_host.Output().AddMessage(ConsoleString(178), kInformation);
    if (ConfigurationView* view = m_host.Views().configuration)
        view->SelectFirstChannel();
    m_bFirstIdle = false;
    UpdateConsoleStatus(1, 0, 0);
}

// Saves with a different question and then restores the usual one, whatever the outcome. A false
// result means the caller must not go on with its command.
bool CMainFrame::SaveWithPrompt(unsigned promptId)
{
    m_host.SetSavePrompt(promptId);
    const int saved = m_host.SaveAllModified();
    m_host.SetSavePrompt(kSavePrompt);
    return saved != 0;
}

void CMainFrame::OnSave()
{
    // The flag is set around this one save only, so saves started by other commands run without
    // it.
    m_host.SetSavingAll(true);
    m_host.SaveAllModified();
    m_host.SetSavingAll(false);
}

void CMainFrame::OnConfigurationManager()
{
    // Changes are offered for saving before the selection dialog opens, and a refused or failed
    // save ends the command. With nothing modified the dialog opens directly.
    if (IsConfigurationModified() == 1 && !SaveWithPrompt(32092))
        return;
    // A dialog that reports no choice leaves the open channels and the settings as they are. After
    // a choice the windows are closed before the settings are read again, so no channel window of
    // the former configuration stays open across the reload.
    if (!m_host.DisplaySelectDialog(m_host.DeveloperMode()))
        return;
    UpdateConsoleStatus(1, 0, 0);
    CloseAllDocuments();
    m_host.ReloadSettings();
}

void CMainFrame::OnListAndPrint()
{
    if (SaveWithPrompt(32089))
        m_host.Dialogs()->ShowListing();
}

void CMainFrame::OnExportItems()
{
    // The save comes first and a result of 0 stops the export before any file work.
    if (!SaveWithPrompt(2022))
        return;
    const ItemExportResult result = ExportItems(m_host.ProgramFolder());
    switch (result.outcome) {
    case ItemExportOutcome::LibraryMissing:
        // The file reported by the export is put into the message, here and in the next case; the
        // other two outcomes have fixed texts.
        m_host.ShowMessageBox(CAppFormat::Format(ConsoleString(2030), {result.file}), mb::kOk);
        break;
    case ItemExportOutcome::ExportMissing:
        m_host.ShowMessageBox(CAppFormat::Format(ConsoleString(2031), {result.file}), mb::kOk);
        break;
    case ItemExportOutcome::Failed:
        m_host.ShowMessageBox(ConsoleString(2032), mb::kOk);
        break;
    case ItemExportOutcome::Done:
        m_host.ShowMessageBox(ConsoleString(2033), mb::kIconInformation);
        break;
    }
}

void CMainFrame::OnToggleWorkspace()
{
    CConfigSettings& settings = m_host.Settings();
    // The new visibility comes from the stored setting, not from the bar, so a missing workspace
    // bar does not stop the setting from changing. Any value other than 1 counts as hidden and
    // turns to 1.
    const bool show = settings.GetShowWorkspace() != 1;
    if (m_pWorkspaceBar)
        m_pWorkspaceBar->setVisible(show);
    settings.SetShowWorkspace(show ? 1 : 0);
    settings.SetModified(1);
}

void CMainFrame::OnToggleOutput()
{
    CConfigSettings& settings = m_host.Settings();
    const bool show = settings.GetShowMessageView() != 1;
    m_pOutputBar->setVisible(show);
    settings.SetShowMessageView(show ? 1 : 0);
    // Marks the settings as modified, so IsConfigurationModified returns 1 and the change is
    // offered for saving.
    settings.SetModified(1);
}

void CMainFrame::OnAdvancedMode()
{
    CConfigSettings& settings = m_host.Settings();
    // A stored 1 becomes 0 and any other value becomes 1. The new value then selects the message,
    // 222 for on and 221 for off.
    const int expert = settings.GetExpertMode() == 1 ? 0 : 1;
    settings.SetExpertMode(expert);
    m_host.Output().AddMessage(ConsoleString(expert ? 222 : 221), kInformation);
    // The protocol library is told at once when there is one; without a binding only the setting
    // and the message change.
    if (CAccessDLL* binding = m_host.GetProtocolAccess())
        binding->UserConfigSetExpertMode(expert);
}

void CMainFrame::OnMessageViewConfiguration()
{
    // A dialog that returns false changes nothing, and the settings are not marked as modified.
    if (!m_host.Dialogs()->ShowPreferences())
        return;
    m_host.Settings().SetModified(1);
    COutputInfo& output = m_host.Output();
    // An open message view takes over the date and level options immediately; without one the
    // values just stay in the output object.
    if (CConfigEdit* view = output.GetOutputView())
        view->SetOptions(output.GetAddDate(), output.GetAddLevel());
}

void CMainFrame::OnExternalProgram()
{
    // The description names one program, started without a shell and
    // without arguments; a relative name is taken from the program folder,
    // never from the search path. A failure is not reported.
    QString program = m_host.AppInfo().m_strCommandLine.trimmed();
    // The name "tools/viewer" becomes that path below the program folder, while an absolute path
    // is used as it stands.
    if (QFileInfo(program).isRelative())
        program = QDir(m_host.ProgramFolder()).filePath(program);
    QProcess::startDetached(program, QStringList());
}

// Moves the focus one step round a ring: configuration view, active channel window, output view,
// network view, library view and back to the configuration view. A step whose target is missing
// mostly leaves the focus where it is.
void CMainFrame::OnFocusCycle()
{
    // With Ctrl held the key belongs to window switching, since Ctrl+Tab is bound to 32014, so the
    // focus stays put.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    ConsoleViews& views = m_host.Views();
    QWidget* output = m_pOutputBar ? m_pOutputBar->GetView(0) : nullptr;
    auto within = [focus](QWidget* widget) {
        return widget && (widget == focus || widget->isAncestorOf(focus));
    };
    if (views.configuration && within(views.configuration->Widget())) {
        ChannelWindow* channel = GetActiveChannelView();
        // The first choice is the channel's own focus widget and the second the output view. If
        // the active subwindow is not a channel window, the next test replaces both with that
        // subwindow.
        QWidget* target = channel && channel->FocusWidget() ? channel->FocusWidget() : output;
        if (QMdiSubWindow* child = m_pMdiArea->activeSubWindow(); child && !channel)
            target = child;
        if (target)
            target->setFocus();
    } else if (views.library && within(views.library->Widget())) {
        if (views.configuration)
            views.configuration->Widget()->setFocus();
    } else if (views.network && within(views.network->Widget())) {
        if (views.library && views.workspaceBar) {
            // The tab must be selected before the focus is set, since a view on a tab that is not
            // shown cannot take the focus visibly. Tab 0 is the library and tab 1 the network, as
            // added in Create.
            views.workspaceBar->SelectTab(0);
            views.library->Widget()->setFocus();
        }
    } else if (within(output)) {
        if (views.network && views.workspaceBar) {
            views.workspaceBar->SelectTab(1);
            views.network->Widget()->setFocus();
        }
    } else if (ChannelWindow* channel = GetActiveChannelView()) {
        // A channel window moves the focus among its own parts first. Only when it reports Leaves
        // does the focus pass to the output view.
        if (channel->CycleFocus(focus) == ChannelWindow::FocusStep::Leaves && output)
            output->setFocus();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The argument is worked out before the flag is set. That order matters, because
    // IsConfigurationModified returns 0 whenever the no-save flag is on. The flag covers the one
    // SaveAllModified call and is cleared again on both ways out.
    m_host.SetNoSave(IsConfigurationModified() != 1);
    const bool closing = m_host.SaveAllModified() != 0;
    m_host.SetNoSave(false);
    if (!closing) {
        // A save that returns 0 keeps the frame open, and the timer goes on running for it.
        event->ignore();
        return;
    }
    // Stops the regular updates, so none of them reaches views and windows that are being closed.
    m_idleTimer.stop();
    event->accept();
}

void CMainFrame::OnActiveChildChanged()
{
    // The channel menu is used only while the active subwindow is a channel window. New menu
    // actions start without a command state, which the refresh on the next line supplies.
    BuildMenuBar(GetActiveChannelView() ? kChannelMenu : kFrameMenu);
    UpdateAllCommands();
}

QMdiSubWindow* CMainFrame::AddChannelWindow(QWidget* window)
{
    QMdiSubWindow* child = m_pMdiArea->addSubWindow(window);
    // By default a closed subwindow is merely hidden. With this attribute it is deleted, so it
    // does not linger in the MDI area's list and get found again as an open channel.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowIcon(CResourceModule::Console().LoadWindowIcon(kChannelMenu));
    child->showMaximized();
    m_pMdiArea->setActiveSubWindow(child);
    // Called directly as well as through the activation signal, so menus and states fit the new
    // window by the time this returns.
    OnActiveChildChanged();
    return child;
}

ChannelWindow* CMainFrame::GetActiveChannelView() const
{
    return m_pMdiArea ? ChannelOf(m_pMdiArea->activeSubWindow()) : nullptr;
}

ChannelWindow* CMainFrame::FindChannelDocument(int board, int channel) const
{
    const QString title = CAppFormat::Format(ConsoleString(32076), {board, channel});
    for (QMdiSubWindow* child : m_pMdiArea->subWindowList()) {
        ChannelWindow* window = ChannelOf(child);
        if (window && window->Title().left(title.size()) == title)
            return window;
    }
    return nullptr;
}

// Shows one channel and returns 1, or 0 when the save of the present one is refused or fails. A
// channel that is already open is only activated, and the protocol argument is then not used.
int CMainFrame::OpenChannel(int board, int channel, int protocol)
{
    if (ChannelWindow* open = FindChannelDocument(board, channel)) {
        for (QMdiSubWindow* child : m_pMdiArea->subWindowList()) {
            if (ChannelOf(child) == open)
                m_pMdiArea->setActiveSubWindow(child);
        }
        return 1;
    }
    if (QMdiSubWindow* active = m_pMdiArea->activeSubWindow(); active && ChannelOf(active)) {
        // The save is asked for before the old window is closed, so a 0 result leaves that window
        // and its changes in place and the new channel unopened.
        if (IsConfigurationModified() == 1 && !m_host.SaveAllModified())
            return 0;
        active->close();
    }
    m_host.OpenChannelDocument(board, channel, protocol);
    return 1;
}

// Does nothing when no channel window is active. The save must succeed before the window closes,
// since closing deletes it.
void CMainFrame::CloseActiveChannel()
{
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    if (!active || !ChannelOf(active))
        return;
    if (IsConfigurationModified() == 1 && !m_host.SaveAllModified())
        return;
    active->close();
}

// Goes through the board's channel numbers from 0 and closes those that have a window. It does not
// ask for a save itself, and without a configuration view the count is 0 and nothing is closed.
void CMainFrame::CloseBoardDocuments(int board)
{
    ConfigurationView* view = m_host.Views().configuration;
    const int channels = view ? view->BoardChannelCount(board) : 0;
    for (int channel = 0; channel < channels; ++channel) {
        ChannelWindow* open = FindChannelDocument(board, channel);
        for (QMdiSubWindow* child : m_pMdiArea->subWindowList()) {
            if (open && ChannelOf(child) == open)
                child->close();
        }
    }
}

// Does not ask for a save here; OnConfigurationManager does that before it calls this.
void CMainFrame::CloseAllDocuments()
{
    m_pMdiArea->closeAllSubWindows();
}

// Returns 1 when the settings or the active channel have changes, else 0. The no-save flag
// overrides both and forces 0. Inactive channel windows are not looked at.
int CMainFrame::IsConfigurationModified() const
{
    if (m_host.IsNoSave())
        return 0;
    if (m_host.Settings().IsModified() == 1)
        return 1;
    ChannelWindow* channel = GetActiveChannelView();
    return channel && channel->IsModified() ? 1 : 0;
}

void CMainFrame::LoadChannelToolBar(unsigned toolbarId)
{
    // The buttons come from the current resource module. If it has no such toolbar, the device
    // toolbar keeps its buttons and its visibility.
    if (!FillToolBar(m_pDeviceToolBar, CResourceModule::Current(), toolbarId))
        return;
    m_pDeviceToolBar->show();
    // Beside the main toolbar, on its right.
    insertToolBar(m_pItemToolBar, m_pDeviceToolBar);
    HideIdleAndRunUnlessScanner();
}

void CMainFrame::RebuildChannelMenu()
{
    BuildMenuBar(kChannelMenu);
    UpdateAllCommands();
}

void CMainFrame::ShowItemToolBar(bool show)
{
    m_pItemToolBar->setVisible(show);
}

void CMainFrame::HideChannelToolBars()
{
    m_pDeviceToolBar->hide();
    m_pItemToolBar->hide();
}

// Takes commands 20022 and 20023 away unless the board found for number 1 is a "CipProbeScanner".
// Without a configuration view, a board or a hardware record nothing is hidden, as the type is
// then unknown.
void CMainFrame::HideIdleAndRunUnlessScanner()
{
    ConfigurationView* view = m_host.Views().configuration;
    const std::optional<ConsoleBoard> board = view ? view->FindBoardNode(1) : std::nullopt;
    if (!board)
        return;
    const st_hardware_custom* record = m_host.Hardware().Find(static_cast<quint16>(board->boardType));
    if (!record || record->Name == QLatin1String("CipProbeScanner"))
        return;
    for (unsigned id : {20022u, 20023u}) {
        for (QAction* action : m_actions.values(id)) {
            // Buttons are made invisible while menu items are removed from their popups, including
            // nested ones. The actions themselves are not deleted, so their entries in m_actions
            // stay valid for UpdateAllCommands.
            if (m_pDeviceToolBar->actions().contains(action))
                action->setVisible(false);
            for (QMenu* menu : menuBar()->findChildren<QMenu*>())
                menu->removeAction(action);
        }
    }
}
