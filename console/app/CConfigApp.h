/*
 * Declares the one object through which the console's parts reach each other. It implements seven
 * host interfaces and hands itself to the members that need a host, so a part can work with just
 * the interface it was built for. Calls are answered from the state kept here or passed on to the
 * settings, the protocol binding, the main window or the views. InitInstance fills that state and
 * creates the window; OpenChannelDocument then sets the current board, channel and protocol. Calls
 * meant for the main window do nothing or give an empty answer while there is none.
 */
#pragma once
// The console's application object: it brings the console up in a fixed
// order (platform services, machine and user checks, folders, logs,
// description files, main window), refuses to start when another console
// runs, when the user lacks rights or when the configuration's files are not
// writable, and owns the state every part of the console reaches through it.
// It also runs "save all" and the shutdown.

#include "CAppInfo.h"
#include "CHardwareCustom.h"
#include "CProtocolBinding.h"
#include "CTraceLog.h"
#include "ConfigSettings.h"
#include "ConfigSettingsHost.h"
#include "ConsoleViews.h"
#include "DialogRunner.h"
#include "MainFrameHost.h"
#include "MessageBoxes.h"
#include "OutputInfoHost.h"
#include "ProtocolBindingHost.h"
#include "StartupChecks.h"
#include "ChannelHost.h"
#include "ItemHost.h"
#include "WorkspaceHost.h"

#include <QString>

#include <libxml/tree.h>

#include <memory>

class CAppWidgetsHost;
class CMainFrame;
class CMainEquipView;
class CMainOnLineView;
class ConsoleDialogBoxes;
class WorkspaceBarMaker;

// The interfaces overlap: configDir, GetConfigDir, ConfigDir and ItemConfigDir all return
// m_strConfigDir, and programFolder and ProgramFolder both return m_strPath, so a change to one of
// those members reaches several hosts at once.
class CConfigApp final : public ProtocolBindingHost,
                         public ConfigSettingsHost,
                         public COutputInfoHost,
                         public MainFrameHost,
                         public WorkspaceHost,
                         public ChannelHost,
                         public ItemHost
{
public:
    // Boxes and dialogs go to the screen unless given (tests answer them).
    explicit CConfigApp(std::unique_ptr<MessageBoxes> boxes = nullptr,
                        std::unique_ptr<DialogRunner> runner = nullptr);
    // Defined in the source file, where the classes only declared above are complete; the
    // unique_ptr members cannot destroy an incomplete type.
    ~CConfigApp();
    // Members hold this object as their host, so a copy would leave them tied to the original.
    CConfigApp(const CConfigApp&) = delete;
    CConfigApp& operator=(const CConfigApp&) = delete;

    // Start-up: false stops the console (ExitInstance still runs).
    bool InitInstance(const QStringList& arguments);
    void ExitInstance();
    int SaveAllModified() override;

    // The help document EtherNetIP.pdf of the help folder; a document that
    // cannot be opened is said in a box.
    void OpenHelpFile() override;
    // The common controls' version that Qt's controls stand for (6.0).
    static quint32 GetCommonControlsVersion();
    static QChar GetNameSeparator() { return u'-'; }

    // Null before the frame is created and after ExitInstance.
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CTraceLog& GetTraceLog() { return m_traceLog; }
    CProtocolBinding& GetBinding() { return m_binding; }
    const QString& GetVersion() const { return m_strVersion; }
    const QString& GetAppName() const { return m_strAppName; }
    const QString& GetStoredData() const { return m_strStoredData; }
    const QString& GetHelpPath() const { return m_strHelpPath; }
    unsigned GetSavePrompt() const override { return m_nSavePrompt; }
    // Still owned here and freed in ExitInstance; callers must not free it or keep it longer.
    xmlDocPtr GetXmlDocument() const { return m_pXmlDoc; }
    int GetLanguage() const { return m_nLanguage; }
    quint8 GetConfigInfoByte() const { return m_byConfigInfo; }
    CHardwareCustom& GetHardwareCustom() { return m_hardwareCustom; }
    MessageBoxes& Boxes() override { return *m_pBoxes; }

    // ProtocolBindingHost and the message boxes of the readers.
    void showMessage(const QString& text, ConsoleMessageIcon icon) override;
    QString programFolder() const override { return m_strPath; }
    COutputInfoInterface* messageSink() override;
    int developerMode() const override { return m_nDeveloper; }
    int expertMode() const override { return m_settings.GetExpertMode(); }
    void clearLibraryTree() override;
    QString currentProtocolKey() const override { return m_strProtocolKey; }
    void invalidateOutputView() override;

    // ConfigSettingsHost.
    QString configDir() const override { return m_strConfigDir; }
    // Changes the remembered folder only; the logs move with pointLogsAt, and the stored setting
    // is not touched.
    void setConfigDir(const QString& folder) override { m_strConfigDir = folder; }
    void pointLogsAt(const QString& folder) override;
    quint32 maxLogSize() const override;
    void setMaxLogSize(quint32 kilobytes) override;
    quint32 addDate() const override;
    void setAddDate(quint32 on) override;
    quint32 addLevel() const override;
    void setAddLevel(quint32 on) override;
    bool isBoardTypeKnown(quint32 boardType) const override;
    quint32 configMode(quint32 protocol) const override;
    int countBoards() const override;
    std::optional<ConsoleBoard> findBoardNode(int board) const override;
    int boardChannelCount(int board) const override;
    int channelProtocol(int board, int channel) const override;
    void rebuildWorkspace() override;
    bool hasOpenChannelDocument(int board, int channel) const override;
    bool writeChannelListing(int board, int channel, QIODevice& file) override;
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }

    // COutputInfoHost.
    QString GetConfigDir() const override { return m_strConfigDir; }
    bool IsTraceEnabled() const override { return m_bTraceLog; }
    int ShowMessageBox(const QString& text, unsigned style) override;

    // MainFrameHost.
    CConfigSettings& Settings() override { return m_settings; }
    const CAppInfo& AppInfo() const override { return m_appInfo; }
    const CHardwareCustom& Hardware() const override { return m_hardwareCustom; }
    COutputInfo& Output() override;
    QString ProgramFolder() const override { return m_strPath; }
    int DeveloperMode() const override { return m_nDeveloper; }
    bool IsPowerUser() const override { return m_bPowerUser; }
    // Takes the id of the text SaveAllModified asks with, not the text itself.
    void SetSavePrompt(unsigned stringId) override { m_nSavePrompt = stringId; }
    // While on, SaveAllModified saves without asking.
    void SetSavingAll(bool on) override { m_bSavingAll = on; }
    bool IsNoSave() const override { return m_bNoSave; }
    // While on, SaveAllModified returns 1 at once and writes nothing, so callers see it as done.
    void SetNoSave(bool on) override { m_bNoSave = on; }
    CAccessDLL* GetProtocolAccess() override { return m_binding.GetProtocolAccess(); }
    CAccessDLL* CurrentBinding() const override { return m_binding.Current(); }
    void OpenChannelDocument(int board, int channel, int protocol) override;
    int DisplaySelectDialog(int developer) override;
    void ReloadSettings() override { m_settings.Reload(); }
    ConsoleViews& Views() override { return m_views; }
    ConsoleDialogs* Dialogs() override;

    // WorkspaceHost.
    CAppInfo& Description() override { return m_appInfo; }
    bool IsDiagnosticMode() const override;
    QString ConfigDir() const override { return m_strConfigDir; }
    QString StoredDataFolder() const override { return m_strStoredData; }
    // The view is not owned. It must be set to null before the view is destroyed, since
    // countBoards, findBoardNode and the other board queries call it whenever it is set.
    void SetConfigurationView(ConfigurationView* view) override { m_views.configuration = view; }
    int OpenChannel(int board, int channel, int protocol) override;
    void CloseActiveChannel() override;
    void CloseBoardDocuments(int board) override;
    bool HasActiveChannel() const override;
    void RunCommand(unsigned id) override;
    void SetStatusMessage(const QString& text) override;
    bool FillToolBar(QToolBar* toolbar, unsigned toolbarId) override;
    void PrepareContextMenu(QMenu* menu) override;
    void AddMessage(const QString& text, int level) override;
    void DeleteChannelConfiguration(const QString& protocolKey, unsigned board, unsigned channel,
                                    int value) override;
    DialogRunner& Runner() override { return *m_pRunner; }

    bool IsSavingAll() const override { return m_bSavingAll; }

    // ChannelHost.
    int CurrentBoard() const override { return m_nBoard; }
    int CurrentChannel() const override { return m_nChannel; }
    quint16 CurrentProtocol() const override { return m_wProtocol; }
    QString ConsoleTitle() const override { return m_appInfo.m_strTitle; }
    void SetMainWindowText(const QString& text) override;
    int ExpertMode() const override { return m_settings.GetExpertMode(); }
    quint8 DataAlignment() const override { return m_byConfigInfo; }
    PFN_SET_IP_ADDRESS AddressCallback() const override;
    PFN_SET_STATUS StatusCallback() const override;
    std::optional<ConsoleBoard> WorkspaceBoard(int board) const override { return findBoardNode(board); }
    void SetChannelClosed(int board, int channel) override;
    void FocusConfigurationView() override;
    // Undoes the key that OpenChannelDocument set; the current board, channel and protocol stay.
    void ClearProtocolKey() override { m_strProtocolKey.clear(); }
    int IsConfigurationModified() const override;
    void ShowItemToolBar(bool show) override;
    void ShowDeviceToolBar(unsigned toolbarId) override;
    void HideChannelToolBars() override;
    void RebuildMenuBar() override;
    CTreeCtrlInterface* LibraryTree() override;
    void ShowLibrary() override;
    void ShowNetwork(int board, int channel) override;
    void ResetWorkspaceViews() override;
    QStringList ChooseFiles(const QString& title, const QString& filter,
                            const QString& initialFolder) override;
    ItemHost* GetItemHost() override { return this; }

    // ItemHost.
    int ShowItemMessage(const QString& text, unsigned style) override { return m_pBoxes->Show(text, style); }
    void AddItemOutput(const QString& text, int level) override { AddMessage(text, level); }
    void BeginItemWait() override;
    void EndItemWait() override;
    quint16 ItemProtocol() const override { return m_wProtocol; }
    bool HasProtocolBinding() const override { return m_binding.Current() != nullptr; }
    int IsRackOptimisedTags() override;
    int GetRackSlots(const QString& deviceKey, QList<st_module_elt>& slotList, int& isRackOptimised) override;
    QString ItemConfigDir() const override { return m_strConfigDir; }
    QString ItemVersionText() const override { return m_settings.GetSoftVersion(); }
    int ItemServicePack() const override { return m_settings.GetSoftServicePack(); }
    QDateTime ItemListingTime() const override { return QDateTime::currentDateTime(); }
    // A board exists for the items when the configuration view has a node for it; without a view
    // the answer is false.
    bool HasItemBoard(int board) const override { return findBoardNode(board).has_value(); }
    int ItemBoardChannelCount(int board) const override { return boardChannelCount(board); }
    int ItemChannelProtocol(int board, int channel) const override { return channelProtocol(board, channel); }

private:
    // The steps of the start-up, in their order.
    void ReadInstallation();
    // Of these steps, the ones that return bool can stop the start; the others go on after
    // trouble.
    bool StartXml();
    bool CheckSingleInstance();
    bool CheckRights();
    void ReadStoredData();
    void ReadConfigFolder();
    bool CheckWritable();
    void LoadDescriptions();
    void ShowSplash();
    bool CreateMainFrame();
    QString ConfigManagerLibrary() const;

    QString m_strVersion;
    // Declared before m_binding, which is built with it and is destroyed first.
    CAppInfo m_appInfo;
    CTraceLog m_traceLog;
    CConfigSettings m_settings;
    CProtocolBinding m_binding;
    // Id of the question SaveAllModified asks; SetSavePrompt replaces it.
    unsigned m_nSavePrompt = 32083;
    // Taken in CheckSingleInstance and held until ExitInstance.
    SingleInstanceLock m_instanceLock;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    // The board last given to OpenChannelDocument, kept with its channel and protocol even when no
    // document opened.
    int m_nBoard = 0;
    int m_nChannel = 0;
    // Cut to 16 bits from the int given; m_strProtocolKey is built from the whole number.
    quint16 m_wProtocol = 0;
    // Empty when neither the settings nor the stored data gave a folder; CheckWritable then lets
    // the start pass.
    QString m_strConfigDir;
    bool m_bSavingAll = false;
    QString m_strPath;
    // Empty when the settings could not be read; the start goes on without it.
    QString m_strStoredData;
    int m_nLanguage = 4;
    bool m_bNoSave = false;
    // PROTOCOL_ and the number, as in PROTOCOL_5; empty until OpenChannelDocument accepts a
    // protocol and again after ClearProtocolKey.
    QString m_strProtocolKey;
    // Read once at the start from the registry, so a changed switch counts from the next start.
    bool m_bTraceLog = false;
    // False for administrators, and also before CheckRights has run.
    bool m_bPowerUser = false;
    quint8 m_byConfigInfo = 2;
    // A raw libxml2 pointer, so it needs its xmlFreeDoc in ExitInstance; null marks it as freed.
    xmlDocPtr m_pXmlDoc = nullptr;
    QString m_strHelpPath;
    CHardwareCustom m_hardwareCustom;
    // 1 when the start arguments hold the developer switch, which also forces expert mode 1.
    int m_nDeveloper = 0;
    QString m_strAppName;
    // Plain pointers. The frame's workspace bar owns the library and network views,
    // m_pWorkspaceBar owns the bar maker, and ExitInstance clears the first two.
    ConsoleViews m_views;
    // Declared before m_pDialogs, which is built on the boxes and the runner: members go in
    // reverse order, so the dialogs are destroyed first.
    std::unique_ptr<MessageBoxes> m_pBoxes;
    std::unique_ptr<DialogRunner> m_pRunner;
    std::unique_ptr<ConsoleDialogBoxes> m_pDialogs;
    std::unique_ptr<WorkspaceBarMaker> m_pWorkspaceBar;
    // The framework's windows (property sheets, progress, wait cursor) of
    // the console and of the libraries it loads, while it runs.
    std::unique_ptr<CAppWidgetsHost> m_pWidgetsHost;
};
