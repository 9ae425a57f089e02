#pragma once
// The console's top-level window: an MDI frame with the channel windows in
// its centre, the workspace bar on the left, the output bar at the bottom,
// the main, item and device toolbars and the status bar. It answers the
// application-wide commands, routes every other command to the workspace
// view with the focus and then to the active channel window, and shows the
// communication status that the protocol library reports.

#include "ConsoleStatus.h"
#include "ConsoleViews.h"
#include "ResourceScript.h"

#include <QHash>
#include <QMainWindow>
#include <QMultiHash>
#include <QPointer>
#include <QTimer>

class CConfigEdit;
class CResourceModule;
class CSizingEditBar;
class MainFrameHost;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class XStatusBar;

class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    // Resources and command ids of the frame.
    static constexpr unsigned kFrameMenu = 150;
    static constexpr unsigned kChannelMenu = 297;
    static constexpr unsigned kMainToolBar = 167;
    static constexpr unsigned kItemToolBar = 186;
    static constexpr unsigned kDeviceToolBarId = 59392;
    static constexpr unsigned kOutputBarId = 161;
    static constexpr int kTooltipLength = 79;

    explicit CMainFrame(MainFrameHost& host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the bars and menus; false when one cannot be made.
    bool Create();
    // The process's main frame, or null.
    static CMainFrame* Instance();

    // Runs a command as the menus do: true when something handled it.
    bool OnCommand(unsigned id);
    // The command's state after the routing of its update.
    CommandState UpdateCommand(unsigned id);
    // Brings every menu item and button up to date.
    void UpdateAllCommands();

    int OpenChannel(int board, int channel, int protocol);
    ChannelWindow* FindChannelDocument(int board, int channel) const;
    void CloseBoardDocuments(int board);
    void CloseAllDocuments();
    int IsConfigurationModified() const;
    void LoadChannelToolBar(unsigned toolbarId);
    // The menus of an active channel, read again (the library's resources
    // may be current).
    void RebuildChannelMenu();
    void ShowItemToolBar(bool show);
    // Hides the device and item toolbars of the channel that went.
    void HideChannelToolBars();
    ChannelWindow* GetActiveChannelView() const;
    // The close-channel step: saves first when anything is modified (a
    // refused or failed save keeps the channel open), then closes it.
    void CloseActiveChannel();
    // Fills a toolbar with the module's buttons; their states follow the
    // frame's command updates. False when the toolbar resource is missing.
    bool FillToolBar(QToolBar* toolbar, const CResourceModule& module, unsigned toolbarId);
    // Adds a channel window (owned by the MDI area) and activates it.
    QMdiSubWindow* AddChannelWindow(QWidget* window);

    // The status of the status bar's panes 1 to 3.
    void ShowStatus(const ConsoleStatus& status, quint32 diagnostic);
    QString GetMessageString(unsigned id) const;
    // The tooltip of a command (cut to 79 characters), empty when none.
    QString GetToolTipText(unsigned id) const;
    // The icon of a menu command: by number, then by its menu text with
    // '_' for each blank; null when none.
    QIcon GetIconForItem(unsigned id) const;
    // Prepares a context menu of a view before it is shown: each command
    // item gets its state and, when it has none yet, its icon.
    void OnInitMenuPopup(QMenu* menu);

    XStatusBar* GetStatusBar() const { return m_pStatusBar; }
    QToolBar* GetMainToolBar() const { return m_pMainToolBar; }
    QToolBar* GetItemToolBar() const { return m_pItemToolBar; }
    QToolBar* GetDeviceToolBar() const { return m_pDeviceToolBar; }
    CSizingEditBar* GetOutputBar() const { return m_pOutputBar; }
    QMdiArea* GetMdiArea() const { return m_pMdiArea; }
    unsigned GetCurrentMenu() const { return m_nCurrentMenu; }
    // The actions of a command in menus, toolbars and accelerators.
    QList<QAction*> ActionsOf(unsigned id) const { return m_actions.values(id); }
    const QString& GetLastPrompt() const { return m_strLastPrompt; }
    const QString& GetStatusTipText() const { return m_strStatusTip; }
    bool IsFirstIdle() const { return m_bFirstIdle; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building.
    bool CreateToolBars();
    bool CreateStatusBar();
    void CreateOutputBar();
    void CreateAccelerators();
    bool BuildMenuBar(unsigned menuId);
    void AddMenuItems(QMenu* menu, const MenuResource& items);
    QAction* CommandAction(unsigned id, const QString& text, QObject* parent);
    void ApplyPrompt(QAction* action, unsigned id) const;
    QString CommandString(unsigned id, bool& found) const;

    // Routing.
    CommandTarget* FocusTarget() const;
    bool RouteUpdate(unsigned id, CommandState& state);
    bool OnFrameCommand(unsigned id);
    bool OnUpdateFrameCommand(unsigned id, CommandState& state);
    void OnActiveChildChanged();
    void RunDeferredStartup();

    // Commands.
    bool SaveWithPrompt(unsigned promptId);
    void OnSave();
    void OnConfigurationManager();
    void OnListAndPrint();
    void OnExportItems();
    void OnToggleWorkspace();
    void OnToggleOutput();
    void OnAdvancedMode();
    void OnMessageViewConfiguration();
    void OnExternalProgram();
    void OnFocusCycle();
    void HideIdleAndRunUnlessScanner();
    void OnStatusBarMouseMove(const QPoint& point);

    MainFrameHost& m_host;
    QMdiArea* m_pMdiArea = nullptr;
    CSizingEditBar* m_pOutputBar = nullptr;
    QWidget* m_pWorkspaceBar = nullptr;
    QToolBar* m_pDeviceToolBar = nullptr;
    QToolBar* m_pMainToolBar = nullptr;
    QToolBar* m_pItemToolBar = nullptr;
    XStatusBar* m_pStatusBar = nullptr;
    QString m_strLastPrompt;
    QString m_strModeText;
    QString m_strConfigurationText;
    QString m_strStatusTip;
    bool m_bFirstIdle = true;
    unsigned m_nCurrentMenu = 0;
    QMultiHash<unsigned, QAction*> m_actions;
    QHash<unsigned, QString> m_menuTexts;
    QList<QAction*> m_menuActions;
    QTimer m_idleTimer;
};
