// The main frame: its bars, menus, accelerators, prompts and icons.

#include "CMainFrame.h"

#include "CAccessDLL.h"
#include "CConfigEdit.h"
#include "COutputInfo.h"
#include "CResourceModule.h"
#include "CSizingEditBar.h"
#include "ConfigSettings.h"
#include "ConsoleStrings.h"
#include "MainFrameHost.h"
#include "XPaneInfo.h"
#include "XStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolBar>
#include <QToolTip>

namespace {

// Keeps the pointer in a function-local static and hands out a reference, so the constructor and
// destructor can assign it and Instance() can read it. It is null before a frame is constructed
// and again after the registered one is destroyed.
CMainFrame*& TheFrame()
{
    static CMainFrame* frame = nullptr;
    return frame;
}

// Both ends of this range are included. CommandString looks up ids inside it in the protocol
// library's resources while a binding is current, so a console string with such an id is then not
// used.
constexpr unsigned kFirstLibraryPrompt = 20000;
constexpr unsigned kLastLibraryPrompt = 20100;
// The limit applies to the whole string before it is split, so prompt and tip together share 255
// characters.
constexpr unsigned kMaxStringLength = 255;
constexpr quint32 kPaneMode = 0x100005;
constexpr unsigned kUnknownState = 33450;

// The frame's accelerators; the first entry of a key wins.
struct Accelerator
{
    const char* key;
    unsigned id;
};
// Several keys may share one id: Ctrl+C and Ctrl+Ins both run 57634, and F6, Shift+F6 and Tab all
// run 32064.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+W", 32024},    {"Ctrl+C", 57634},   {"Ctrl+Ins", 57634},
    {"Shift+Del", 57635}, {"Ctrl+X", 57635},   {"Ctrl+V", 57637},
    {"Shift+Ins", 57637}, {"Ctrl+A", 57642},   {"Alt+Backspace", 57643},
    {"Ctrl+Z", 57643},    {"Ctrl+U", 20010},   {"Ctrl+R", 20209},
    {"Ctrl+P", 57607},    {"Ctrl+S", 20201},   {"Ctrl+F", 32092},
    {"Ctrl+O", 32090},    {"F6", 32064},       {"Shift+F6", 32064},
    {"Tab", 32064},       {"Ctrl+Tab", 32014},
};

// The text of a string without what follows its first line feed, and the
// part after it.
void SplitPrompt(const QString& text, QString& prompt, QString& tip)
{
    // Only the first line feed divides the text. "Saves the file\nSave" gives the prompt "Saves
    // the file" and the tip "Save"; a text without a line feed is all prompt and leaves the tip
    // empty.
    const QString cut = text.left(kMaxStringLength);
    const qsizetype feed = cut.indexOf(u'\n');
    prompt = feed < 0 ? cut : cut.left(feed);
    tip = feed < 0 ? QString() : cut.mid(feed + 1);
}

} // namespace

CMainFrame::CMainFrame(MainFrameHost& host, QWidget* parent) : QMainWindow(parent), m_host(host)
{
    setObjectName(QString::number(kFrameMenu));
    setWindowIcon(CResourceModule::Console().LoadWindowIcon(kFrameMenu));
    TheFrame() = this;
    // The timer refreshes command states four times a second. It is started only at the end of
    // Create, so no tick meets bars that are still being built.
    m_idleTimer.setInterval(250);
    connect(&m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateAllCommands);
}

CMainFrame::~CMainFrame()
{
    // The children go after this; nothing may rebuild the menus meanwhile.
    m_idleTimer.stop();
    // Child windows that go away can still make the MDI area emit subWindowActivated, which would
    // lead to BuildMenuBar on a frame that is being destroyed.
    if (m_pMdiArea)
        disconnect(m_pMdiArea, nullptr, this, nullptr);
    // A frame constructed later takes over the registration, so the pointer is cleared only when
    // it still names this object.
    if (TheFrame() == this)
        TheFrame() = nullptr;
}

CMainFrame* CMainFrame::Instance()
{
    return TheFrame();
}

// Builds the parts in dependency order and stops at the first that fails. Whatever was made by
// then has the frame as its parent and goes with it. The host's views and workspace bar are
// optional and are skipped when null, but a workspace bar that exists and cannot be created counts
// as a failure.
bool CMainFrame::Create()
{
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnActiveChildChanged);
    // The menus come before the status bar, so their actions exist while m_pStatusBar is still
    // null; the hover handler in CommandAction tests for that.
    if (!BuildMenuBar(kFrameMenu) || !CreateToolBars() || !CreateStatusBar())
        return false;
    CreateAccelerators();
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    if (WorkspaceBar* bar = m_host.Views().workspaceBar) {
        m_pWorkspaceBar = bar->Create(this);
        if (!m_pWorkspaceBar)
            return false;
        // The order of these two calls fixes the tab numbers. With both views present the library
        // is tab 0 and the network tab 1, the numbers OnFocusCycle passes to SelectTab.
        if (WorkspaceView* library = m_host.Views().library)
            bar->AddView(ConsoleString(33014), library->Widget());
        if (WorkspaceView* network = m_host.Views().network)
            bar->AddView(ConsoleString(33017), network->Widget());
    }
    CreateOutputBar();
    if (ConfigurationView* view = m_host.Views().configuration)
        view->Widget()->setFocus();
    CConfigSettings& settings = m_host.Settings();
    // The stored settings decide what is visible at the start; just the value 1 shows a bar.
    m_pOutputBar->setVisible(settings.GetShowMessageView() == 1);
    if (m_pWorkspaceBar)
        m_pWorkspaceBar->setVisible(settings.GetShowWorkspace() == 1);
    m_idleTimer.start();
    return true;
}

// The device toolbar is created empty and hidden, as its buttons come from LoadChannelToolBar once
// a channel supplies them. The other two are filled from the console's resources here, and a
// missing resource makes Create fail.
bool CMainFrame::CreateToolBars()
{
    m_pDeviceToolBar = new QToolBar(this);
    m_pDeviceToolBar->setObjectName(QString::number(kDeviceToolBarId));
    m_pDeviceToolBar->setIconSize(QSize(16, 15));
    addToolBar(Qt::TopToolBarArea, m_pDeviceToolBar);
    m_pDeviceToolBar->hide();

    m_pItemToolBar = new QToolBar(this);
    m_pItemToolBar->setObjectName(QString::number(kItemToolBar));
    m_pMainToolBar = new QToolBar(this);
    m_pMainToolBar->setObjectName(QString::number(kMainToolBar));
    m_pMainToolBar->setAllowedAreas(Qt::TopToolBarArea);
    if (!FillToolBar(m_pItemToolBar, CResourceModule::Console(), kItemToolBar) ||
        !FillToolBar(m_pMainToolBar, CResourceModule::Console(), kMainToolBar))
        return false;
    addToolBar(Qt::TopToolBarArea, m_pMainToolBar);
    addToolBar(Qt::TopToolBarArea, m_pItemToolBar);
    m_pItemToolBar->hide();
    return true;
}

// Loads the resource before it touches the toolbar, so a missing one returns false and leaves the
// present buttons working. It can be called again on a filled toolbar, which then gets a fresh set
// of actions.
bool CMainFrame::FillToolBar(QToolBar* toolbar, const CResourceModule& module, unsigned toolbarId)
{
    ToolBarResource resource;
    if (!module.LoadToolBar(toolbarId, resource))
        return false;
    for (QAction* old : toolbar->actions()) {
        // UpdateAllCommands walks m_actions and dereferences each pointer, so an action must leave
        // the table before it is deleted. Deletion is deferred because the old button may be the
        // one whose command is running. Separators carry no id and have no entry to remove.
        m_actions.remove(old->data().toUInt(), old);
        old->deleteLater();
    }
    toolbar->clear();
    toolbar->setIconSize(resource.imageSize);
    const QImage strip = module.LoadBitmap(toolbarId, resource.imageSize);
    int image = 0;
    for (unsigned id : resource.buttons) {
        // An id of 0 stands for a separator and uses no picture in the strip, which is why the
        // image counter moves on for buttons alone.
        if (id == 0) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = CommandAction(id, QString(), toolbar);
        // The strip holds the pictures side by side. With images 16 wide, the third button takes
        // the cell from x = 32, even when a separator stands before it.
        const QRect cell(image++ * resource.imageSize.width(), 0, resource.imageSize.width(),
                         resource.imageSize.height());
        // A missing strip, or one too short for this cell, leaves the button without an icon; a
        // partly covered cell is not used.
        if (!strip.isNull() && strip.rect().contains(cell))
            action->setIcon(QIcon(QPixmap::fromImage(strip.copy(cell))));
        toolbar->addAction(action);
        if (QWidget* button = toolbar->widgetForAction(action))
            button->setObjectName(QString::number(id));
    }
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    static const unsigned indicators[] = {XStatusBar::ID_SEPARATOR,      XStatusBar::ID_SEPARATOR,
                                          XStatusBar::ID_SEPARATOR,      XStatusBar::ID_SEPARATOR,
                                          XStatusBar::ID_INDICATOR_CAPS, XStatusBar::ID_INDICATOR_NUM,
                                          XStatusBar::ID_INDICATOR_SCRL};
    m_pStatusBar = new XStatusBar(this);
    // The count must match the number of entries in the indicators array.
    if (!m_pStatusBar->Create(this, indicators, 7))
        return false;
    setStatusBar(m_pStatusBar);
    for (int pane = 1; pane <= 4; ++pane)
        m_pStatusBar->SetMode(pane, kPaneMode);
    const QFontMetrics metrics(m_pStatusBar->font());
    const QString labels[] = {ConsoleString(7011), ConsoleString(7049),
                              ConsoleString(7033) + u' ' + ConsoleString(kUnknownState)};
    // Room for the longest word the status update appends.
    const int room = metrics.horizontalAdvance(QStringLiteral("   Read/Write")) + 12;
    // Pane 0 is left out because it shows the prompts. Labels are indexed from 0, so pane 1 takes
    // labels[0], and each pane is as wide as its own label plus the common room.
    for (int pane = 1; pane <= 3; ++pane) {
        m_pStatusBar->SetPaneWidth(pane, metrics.horizontalAdvance(labels[pane - 1]) + room);
        m_pStatusBar->SetText(pane, labels[pane - 1], labels[pane - 1]);
    }
    // Without tracking, Qt delivers mouse moves only while a button is held, and the hover tips of
    // OnStatusBarMouseMove would not appear. The event filter on the next line is what brings
    // those moves to the frame.
    m_pStatusBar->setMouseTracking(true);
    m_pStatusBar->installEventFilter(this);
    return true;
}

void CMainFrame::CreateOutputBar()
{
    m_pOutputBar = new CSizingEditBar(this);
    m_pOutputBar->Create(this, QSize(150, 130), kOutputBarId, Qt::BottomDockWidgetArea);
    addDockWidget(Qt::BottomDockWidgetArea, m_pOutputBar);
    COutputInfo& output = m_host.Output();
    // The bar calls this function with the parent for the new view. It captures the host's output
    // object by reference, so that object must outlive any later call.
    m_pOutputBar->AddView(ConsoleString(33055), [&output](QWidget* parent) -> QWidget* {
        auto* view = new CConfigEdit(output, parent);
        view->setObjectName(QStringLiteral("CConfigEdit"));
        return view;
    });
    // Index 0 is the view added just above. Its request goes through OnCommand like a menu choice,
    // so the enabling check in OnFrameCommand applies to it as well.
    if (auto* view = qobject_cast<CConfigEdit*>(m_pOutputBar->GetView(0)))
        connect(view, &CConfigEdit::configurationRequested, this, [this] { OnCommand(32783); });
}

void CMainFrame::CreateAccelerators()
{
    QList<QKeySequence> taken;
    for (const Accelerator& entry : kAccelerators) {
        const QKeySequence key(QString::fromLatin1(entry.key));
        // Two shortcuts with the same key and context are ambiguous to Qt and neither would fire
        // normally, so a repeated key is dropped here.
        if (taken.contains(key))
            continue;
        taken.append(key);
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setObjectName(QStringLiteral("accelerator %1").arg(entry.key));
        const unsigned id = entry.id;
        // The state is asked for at the moment of the key press, since the states shown by menus
        // and buttons may be up to one timer interval old.
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            if (UpdateCommand(id).enabled)
                OnCommand(id);
        });
    }
}

// Replaces the whole menu bar. The resource is loaded first, so a failure keeps the present menu.
// The old actions then leave m_actions before their popups are deleted, because the popups own
// them and would leave dangling pointers in the table.
bool CMainFrame::BuildMenuBar(unsigned menuId)
{
    MenuResource resource;
    if (!CResourceModule::Console().LoadMenu(menuId, resource))
        return false;
    for (QAction* action : std::as_const(m_menuActions)) {
        const unsigned id = action->data().toUInt();
        m_actions.remove(id, action);
    }
    m_menuActions.clear();
    m_menuTexts.clear();
    QMenuBar* bar = menuBar();
    bar->clear();
    // The popups of the menu before go once control is back in the loop;
    // one of them may be running the command that changed the menu.
    for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        // Without a parent the old popups are no longer found by searches below the menu bar,
        // although they live until the event loop deletes them.
        old->setParent(nullptr);
        old->deleteLater();
    }
    AddMenuItems(nullptr, resource);
    m_nCurrentMenu = menuId;
    bar->setObjectName(QString::number(menuId));
    return true;
}

// Calls itself for each popup. A null menu means the level of the menu bar itself, where popups
// are added directly and separators are ignored.
void CMainFrame::AddMenuItems(QMenu* menu, const MenuResource& items)
{
    for (const MenuResourceItem& item : items) {
        switch (item.kind) {
        case MenuResourceItem::Kind::Separator:
            if (menu)
                menu->addSeparator();
            break;
        case MenuResourceItem::Kind::Popup: {
            QMenu* popup = menu ? menu->addMenu(item.text) : menuBar()->addMenu(item.text);
            // Opening a popup refreshes the states at once, so the user does not see those of the
            // last timer tick.
            connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateAllCommands);
            AddMenuItems(popup, item.items);
            break;
        }
        case MenuResourceItem::Kind::Command: {
            // The text must be stored before the icon is requested, because GetIconForItem falls
            // back to it when no icon has the command's number.
            m_menuTexts.insert(item.id, item.text);
            QAction* action = CommandAction(item.id, item.text, menu ? static_cast<QObject*>(menu) : this);
            action->setIcon(GetIconForItem(item.id));
            action->setIconVisibleInMenu(true);
            m_menuActions.append(action);
            if (menu)
                menu->addAction(action);
            break;
        }
        }
    }
}

// Makes a separate action for each place a command appears. All of them are entered in m_actions
// under the same id, so one state reaches menu item and button alike. Code that deletes such an
// action must first take it out of that table.
QAction* CMainFrame::CommandAction(unsigned id, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::number(id));
    action->setData(id);
    ApplyPrompt(action, id);
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    connect(action, &QAction::hovered, this, [this, id] {
        bool found = false;
        QString prompt, tip;
        SplitPrompt(CommandString(id, found), prompt, tip);
        // A command without a prompt leaves the last one in place, so pane 0 shows the previous
        // text again.
        if (found && id != kDeviceToolBarId)
            m_strLastPrompt = prompt;
        if (m_pStatusBar)
            m_pStatusBar->SetPaneText(0, m_strLastPrompt);
    });
    m_actions.insert(id, action);
    return action;
}

QString CMainFrame::CommandString(unsigned id, bool& found) const
{
    found = false;
    // Once a binding is current, its library alone answers for ids 20000 to 20100. If it is not
    // loaded or lacks the string, the result is empty and not found, with no second try in the
    // console's resources. Id 20201 lies outside the range and is read from the console.
    if (id >= kFirstLibraryPrompt && id <= kLastLibraryPrompt) {
        if (CAccessDLL* binding = m_host.CurrentBinding()) {
            const CResourceModule* resources = binding->IsLoaded() ? binding->GetResources() : nullptr;
            const QString text = resources ? resources->LoadString(id) : QString();
            found = !text.isEmpty();
            return text;
        }
    }
    const QString text = CResourceModule::Console().LoadString(id);
    found = !text.isEmpty();
    return text;
}

QString CMainFrame::GetMessageString(unsigned id) const
{
    bool found = false;
    const QString text = CommandString(id, found);
    // Returns the last hovered prompt when the command has none, the same rule the hover handler
    // follows.
    if (!found || id == kDeviceToolBarId)
        return m_strLastPrompt;
    QString prompt, tip;
    SplitPrompt(text, prompt, tip);
    return prompt;
}

QString CMainFrame::GetToolTipText(unsigned id) const
{
    if (id == 0)
        return QString();
    bool found = false;
    QString prompt, tip;
    SplitPrompt(CommandString(id, found), prompt, tip);
    return tip.left(kTooltipLength);
}

void CMainFrame::ApplyPrompt(QAction* action, unsigned id) const
{
    const QString tip = GetToolTipText(id);
    // Without a tip in the resources, the menu text serves instead, freed of its mnemonic mark and
    // of the key after the tab: "&Save\tCtrl+S" becomes "Save".
    action->setToolTip(tip.isEmpty() ? action->text().remove(u'&').section(u'\t', 0, 0) : tip);
    action->setStatusTip(GetMessageString(id));
}

QIcon CMainFrame::GetIconForItem(unsigned id) const
{
    // The icons come from the current resource module, which need not be the console's, while the
    // menu itself is read from the console's.
    const CResourceModule& module = CResourceModule::Current();
    QImage icon = module.LoadIcon(QString::number(id));
    if (icon.isNull()) {
        QString name = m_menuTexts.value(id);
        if (!name.isEmpty())
            icon = module.LoadIcon(name.replace(u' ', u'_'));
    }
    return icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon));
}

void CMainFrame::OnInitMenuPopup(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* action : menu->actions()) {
        bool isCommand = false;
        // Items are recognised by an object name that is a number, the form CommandAction gives.
        // Others keep the state their view set.
        const unsigned id = action->objectName().toUInt(&isCommand);
        if (!isCommand || action->menu() || action->isSeparator())
            continue;
        const CommandState state = UpdateCommand(id);
        action->setEnabled(state.enabled);
        action->setCheckable(state.checked || action->isCheckable());
        action->setChecked(state.checked);
        if (action->icon().isNull())
            action->setIcon(GetIconForItem(id));
    }
}

void CMainFrame::ShowStatus(const ConsoleStatus& status, quint32 diagnostic)
{
    // The diagnostic value is taken over only while a channel window is active, and that happens
    // even if there is no status bar yet.
    if (GetActiveChannelView())
        g_bDiagnosticMode = static_cast<int>(diagnostic);
    if (!m_pStatusBar)
        return;
    // A pane whose status has no valid colour takes the background of pane 0, so it does not keep
    // the colour of an earlier status.
    const QColor fallback = m_pStatusBar->GetXPaneInfoEx(0).m_crBack[1];
    const std::pair<int, const ConsolePaneStatus*> panes[] = {
        {2, &status.mode}, {3, &status.target}, {1, &status.configuration}};
    for (const auto& [pane, shown] : panes) {
        m_pStatusBar->SetBgColor(pane, shown->color.isValid() ? shown->color : fallback);
        m_pStatusBar->SetText(pane, shown->text, shown->text);
    }
    // Only the short words are kept here; OnStatusBarMouseMove shows them as tips later.
    m_strModeText = status.mode.word;
    m_strConfigurationText = status.configuration.word;
    m_pStatusBar->update();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pStatusBar && event->type() == QEvent::MouseMove)
        OnStatusBarMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The move is only observed and passed on, so the status bar still handles it itself.
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OnStatusBarMouseMove(const QPoint& point)
{
    const int pane = m_pStatusBar->HitTest(point);
    // Pane 1 gives the configuration word and pane 2 the mode word. Anywhere else, or when the
    // word is empty, a tip still on screen is taken down.
    m_strStatusTip = pane == 1 ? m_strConfigurationText : pane == 2 ? m_strModeText : QString();
    if (m_strStatusTip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(m_pStatusBar->mapToGlobal(point), m_strStatusTip, m_pStatusBar);
}
