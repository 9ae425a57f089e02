// Start-up, save-all and shutdown of the console, and the services the other
// parts of the console ask of the application object.

#include "CConfigApp.h"

#include "CConfigEdit.h"
#include "ConsoleLanguage.h"
#include "CChildFrameChan.h"
#include "CDocChan.h"
#include "CMainConfigView.h"
#include "CMainEquipView.h"
#include "CMainOnLineView.h"
#include "CMainFrame.h"
#include "CResourceModule.h"
#include "CSizingTabCtrlBar.h"
#include "ConsoleDialogBoxes.h"
#include "ConsoleStatus.h"
#include "DialogRunner.h"
#include "XStatusBar.h"
#include "COutputInfo.h"
#include "CSplashWnd.h"
#include "ConsoleStrings.h"
#include "LogFile.h"
#include "NativePath.h"
#include "NxSrcWin.h"
#include "Registry.h"
#include "RegistryDefaults.h"
#include "SeedInstall.h"
#include "ShellOpen.h"

#include "CAppFormat.h"
#include "CAppTools.h"
#include "CAppWidgetsHost.h"

#include <QDir>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QLibrary>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTimer>

#include <libxml/parser.h>
#include <sys/utsname.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

enum : int {
    kIdPath = 2,
    kIdHelpPath = 3,
    kIdConfigPath = 4,
    kIdStoredData = 5,
    kIdNoSplash = 11,
    kIdVersion = 15,
};
constexpr int kAppInformation = 2;
constexpr int kSplashMilliseconds = 2000;

// A settings value by id; empty with the store's error text when unreadable.
QString ReadParam(int id, QString* error = nullptr)
{
    std::array<char16_t, NxSrcWinValueUnits> value{};
    std::array<char16_t, NxSrcWinErrorUnits> text{};
    if (NxSrcWin_GetParam(id, value.data(), text.data()))
        return QString::fromUtf16(value.data());
    // Only a failed read sets the text: a value that is present but empty returns the same empty
    // string and leaves *error as it was.
    if (error)
        *error = QString::fromUtf16(text.data());
    return QString();
}

unsigned IconStyle(ConsoleMessageIcon icon)
{
    switch (icon) {
    case ConsoleMessageIcon::Error:
        return mb::kIconError;
    case ConsoleMessageIcon::Warning:
        return mb::kIconWarning;
    case ConsoleMessageIcon::Information:
        return mb::kIconInformation;
    default:
        return mb::kOk;
    }
}

// Tracing needs a value Log that can be read, is a DWORD and equals 1; a text "1" or the number 2
// leaves it off.
bool ReadTraceSwitch()
{
    korvo::registry::RegistryValue value;
    return korvo::registry::queryRegistryValue(QString::fromUtf16(korvo::registry::kTraceKey),
                                               QStringLiteral("Log"),
                                               value) == korvo::registry::RegistryStatus::Ok &&
           value.type == korvo::registry::RegistryValueType::Dword && value.number == 1;
}

} // namespace

// m_binding is built with m_appInfo, so the header must keep m_appInfo declared before it: members
// are built in declaration order, whatever the order written here.
CConfigApp::CConfigApp(std::unique_ptr<MessageBoxes> boxes, std::unique_ptr<DialogRunner> runner)
    : m_appInfo(*this), m_traceLog(*this), m_settings(*this), m_binding(*this, m_appInfo),
      m_hardwareCustom(*this), m_pBoxes(std::move(boxes)), m_pRunner(std::move(runner))
{
    // Boxes handed in win, then boxes scripted through the environment, then real ones on the
    // screen, so m_pBoxes is set from here on.
    if (!m_pBoxes)
        m_pBoxes.reset(ScriptedMessageBoxes::FromEnvironment());
    // The title is the string table's for now; LoadDescriptions replaces it when the description
    // has one.
    if (!m_pBoxes)
        m_pBoxes = std::make_unique<QtMessageBoxes>(ConsoleString(57344));
    if (!m_pRunner)
        m_pRunner = std::make_unique<QtDialogRunner>();
    // The version, the configuration folder and the main window are not known yet, so the dialogs
    // get functions that look them up at each call.
    m_pDialogs = std::make_unique<ConsoleDialogBoxes>(ConsoleDialogBoxes::Context{
        m_appInfo, theOutputInfo, *m_pBoxes, *m_pRunner, [this] { return m_strVersion; },
        [this] { return m_strConfigDir; }, [this] { OpenHelpFile(); },
        [this]() -> QWidget* { return m_pMainFrame.get(); }});
    m_pWorkspaceBar = std::make_unique<WorkspaceBarMaker>(*this);
    m_views.workspaceBar = m_pWorkspaceBar.get();
}

// Runs the shutdown for callers that did not; after an earlier ExitInstance the pointers are null
// and their steps are skipped.
CConfigApp::~CConfigApp()
{
    ExitInstance();
}

// The steps leave members that later ones read, so their order matters. A step that returns false
// ends the start with what was set up so far still in place, for ExitInstance to take down.
bool CConfigApp::InitInstance(const QStringList& arguments)
{
    m_pWidgetsHost = std::make_unique<CAppWidgetsHost>();
    CAppHostInterface::SetPtr(m_pWidgetsHost.get());
    ReadInstallation();
    m_strAppName = ConsoleString(57344);
    // A failed uname only brings a warning; the start goes on.
    utsname system = {};
    if (uname(&system) != 0)
        showMessage(ConsoleString(302), ConsoleMessageIcon::Warning);
    if (!StartXml())
        return false;
    m_nDeveloper = HasDeveloperSwitch(arguments) ? 1 : 0;
    // Both come before the stored data are touched, so a second console or a refused user copies
    // no seed files. The rights are not looked at when another console holds the lock.
    if (!CheckSingleInstance() || !CheckRights())
        return false;
    ReadStoredData();
    // Builds on m_strStoredData for its default folder, so it follows ReadStoredData.
    ReadConfigFolder();
    m_traceLog.SetDirectory(m_strConfigDir);
    if (!CheckWritable())
        return false;
    m_traceLog.AddLine(QStringLiteral("files of the current cofiguration are correclty in read write mode"));
    // The host answers for the configuration folder and the trace switch, so the output gets it
    // before its log is opened.
    theOutputInfo.SetHost(this);
    theOutputInfo.OpenLog();
    LoadDescriptions();
    ShowSplash();
    m_settings.ReadVersion();
    m_settings.Read();
    // After Read, so that the developer switch wins over the expert mode of the settings.
    if (m_nDeveloper)
        m_settings.SetExpertMode(1);
    if (!CreateMainFrame())
        return false;
    theOutputInfo.AddMessage(ConsoleString(m_settings.GetExpertMode() == 1 ? 222 : 221), kAppInformation);
    theOutputInfo.AddMessage(ConsoleString(189), kAppInformation);
    return true;
}

void CConfigApp::ReadInstallation()
{
    const QString version = ReadParam(kIdVersion);
    // A version 2.1 becomes V2.1; a missing one stays empty instead of a lone V.
    m_strVersion = version.isEmpty() ? QString() : QStringLiteral("V") + version;
    NxSrcWin_InitLanguage();
    m_bTraceLog = ReadTraceSwitch();
    m_strPath = ReadParam(kIdPath);
    // Without an installation path the working folder takes its place, cut to 512 characters.
    if (m_strPath.isEmpty())
        m_strPath = QDir::currentPath().left(512);
    m_strHelpPath = ReadParam(kIdHelpPath);
}

bool CConfigApp::StartXml()
{
    // libxml2 stands for the platform's component library and its DOM.
    LIBXML_TEST_VERSION
    xmlInitParser();
    m_pXmlDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (m_pXmlDoc)
        return true;
    // xmlNewDoc answers a failure with null and no code; lack of memory is what makes it fail, so
    // ENOMEM fills the message.
    showMessage(CAppFormat::Format(ConsoleString(1124), {static_cast<quint32>(ENOMEM)}),
                ConsoleMessageIcon::Error);
    m_traceLog.AddLine(ConsoleString(303));
    return false;
}

bool CConfigApp::CheckSingleInstance()
{
    // The runtime folder belongs to one user, so the lock works between consoles of that user. It
    // is kept until ExitInstance releases it.
    if (m_instanceLock.Acquire(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)))
        return true;
    ShowMessageBox(ConsoleString(33671), mb::kOk);
    return false;
}

bool CConfigApp::CheckRights()
{
    const UserRights rights =
        CheckUserRights(CurrentUserGroups(), RightsGroups(QLatin1String(kAdministratorGroupsValue)),
                        RightsGroups(QLatin1String(kPowerUserGroupsValue)));
    if (rights != UserRights::Refused) {
        // False for an administrator too, so it does not mean a lack of rights; the trace line
        // shows 547 for a power user and 544 otherwise.
        m_bPowerUser = rights == UserRights::PowerUser;
        m_traceLog.AddLine(
            CAppFormat::Format(QStringLiteral("User logging Windows %lu"), {m_bPowerUser ? 547u : 544u}));
        return true;
    }
    showMessage(ConsoleString(33058), ConsoleMessageIcon::Error);
    m_traceLog.AddLine(ConsoleString(33058));
    return false;
}

void CConfigApp::ReadStoredData()
{
    QString error;
    m_strStoredData = ReadParam(kIdStoredData, &error);
    // The start goes on without stored data: the text of the failed read is shown, and
    // ReadConfigFolder then makes no folder of its own.
    if (m_strStoredData.isEmpty()) {
        showMessage(error, ConsoleMessageIcon::None);
        return;
    }
    // The first start copies the files the stored data start with.
    const korvo::platform::SeedInstallReport report =
        korvo::platform::installSeedFiles(korvo::platform::seedFolder(m_strPath), m_strStoredData);
    for (const korvo::platform::SeedFileFailure& failure : report.failures)
        m_traceLog.AddLine(failure.path + QStringLiteral(": ") + failure.reason);
    // Follows the copy, so a configpath.ini that has just been seeded is converted as well.
    korvo::console::ConvertFileToUnicode(
        korvo::platform::joinPath(NxSrcWin_ConfigFolder(m_strStoredData), QStringLiteral("configpath.ini")));
}

void CConfigApp::ReadConfigFolder()
{
    // A path from the settings is taken as it stands; only an empty one leads to the default
    // folder config01.
    m_strConfigDir = ReadParam(kIdConfigPath);
    // Without a stored-data folder there is nothing to make a folder below.
    if (!m_strConfigDir.isEmpty() || m_strStoredData.isEmpty())
        return;
    const QString folder =
        korvo::platform::joinPath(NxSrcWin_ConfigFolder(m_strStoredData), QStringLiteral("config01"));
    // mkpath also succeeds when the folder is already there. A failure is logged and shown, and
    // the path is kept all the same.
    if (!QDir().mkpath(folder)) {
        const QString text = CAppFormat::Format(ConsoleString(192), {folder, static_cast<quint32>(errno)});
        m_traceLog.AddLine(text);
        showMessage(text, ConsoleMessageIcon::None);
    }
    std::array<char16_t, NxSrcWinErrorUnits> error{};
    // Stored so that a later start can read this folder back. utf16() ends in a zero, which the
    // call needs as it is given no length.
    NxSrcWin_SetParam(kIdConfigPath, reinterpret_cast<const char16_t*>(folder.utf16()), error.data());
    m_strConfigDir = folder;
}

bool CConfigApp::CheckWritable()
{
    // No configuration folder means nothing to check, and the start goes on; otherwise a read-only
    // file stops it and is named in the box.
    const QString file = m_strConfigDir.isEmpty() ? QString() : FirstReadOnlyFile(m_strConfigDir);
    if (file.isEmpty())
        return true;
    const QString text = CAppFormat::Format(ConsoleString(7061), {file});
    m_traceLog.AddLine(text);
    showMessage(text, ConsoleMessageIcon::None);
    return false;
}

void CConfigApp::LoadDescriptions()
{
    m_appInfo.Load(m_strPath);
    const QString xmlFolder = korvo::platform::joinPath(m_strStoredData, QStringLiteral("xml"));
    m_hardwareCustom.LoadConsoleCustom(xmlFolder, m_appInfo);
    m_hardwareCustom.LoadHardwareCustom(xmlFolder, m_appInfo);
    // A title in the description takes the place of the string table's name, for the boxes here
    // and the main window later.
    if (!m_appInfo.m_strTitle.isEmpty())
        m_strAppName = m_appInfo.m_strTitle;
    // Scripted boxes and those handed to the constructor may be of another class and then get no
    // title.
    if (auto* boxes = dynamic_cast<QtMessageBoxes*>(m_pBoxes.get()))
        boxes->SetTitle(m_strAppName);
}

void CConfigApp::ShowSplash()
{
    int noSplash = 0;
    std::array<char16_t, NxSrcWinErrorUnits> error{};
    // Only a setting that was read and is not zero drops the splash; one that cannot be read
    // leaves it shown.
    if (NxSrcWin_GetParamInt(kIdNoSplash, &noSplash, error.data()) && noSplash != 0)
        return;
    CSplashWnd::EnableSplashScreen(true);
    CSplashWnd::ShowSplashScreen(m_strStoredData, m_strPath);
    if (!CSplashWnd::Current())
        return;
    // The splash is painted; the pause lets presses close it early. Its
    // timer is precise: a coarse one may end a twentieth early, so the pause
    // also runs on until the monotonic clock has seen all of it.
    QElapsedTimer shown;
    shown.start();
    QEventLoop pause;
    QTimer rest;
    rest.setTimerType(Qt::PreciseTimer);
    rest.setSingleShot(true);
    QObject::connect(&rest, &QTimer::timeout, &pause, &QEventLoop::quit);
    // Looks every 50 ms whether the splash has gone, since the loop is connected to no signal of
    // the splash; a press therefore ends the pause within about that time.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &pause, [&pause] {
        if (!CSplashWnd::Current())
            pause.quit();
    });
    poll.start(50);
    // Ends on a press or after the full time. Should the timer end the loop at 1990 ms, the next
    // round waits the 10 ms still missing.
    while (CSplashWnd::Current() && shown.elapsed() < kSplashMilliseconds) {
        rest.start(static_cast<int>(kSplashMilliseconds - shown.elapsed()));
        pause.exec();
    }
    // Taken before the hide, after which a press and a full pause would look alike.
    const bool pressed = !CSplashWnd::Current();
    CSplashWnd::HideSplashScreen();
    m_traceLog.AddLine(
        pressed ? QStringLiteral("splash screen closed by a press after %1 ms").arg(shown.elapsed())
                : QStringLiteral("splash screen shown for its pause of %1 ms").arg(kSplashMilliseconds));
}

bool CConfigApp::CreateMainFrame()
{
    // The frame adds both views to its workspace bar, which then owns them.
    auto* library = new CMainEquipView(*this);
    auto* network = new CMainOnLineView(*this);
    m_views.library = library;
    m_views.network = network;
    m_pMainFrame = std::make_unique<CMainFrame>(*this);
    if (!m_pMainFrame->Create()) {
        m_pMainFrame.reset();
        m_views.library = m_views.network = nullptr;
        if (!library->parent())
            delete library;
        if (!network->parent())
            delete network;
        return false;
    }
    m_pMainFrame->setWindowTitle(m_strAppName);
    // Without a window manager to maximise it, the frame still fills the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_pMainFrame->setGeometry(screen->availableGeometry());
    m_pMainFrame->showMaximized();
    return true;
}

// Returns 1 when the caller may go on and 0 when the user cancelled or a save failed. The answer
// No also gives 1, with nothing written.
int CConfigApp::SaveAllModified()
{
    if (m_bNoSave)
        return 1;
    // The question is left out while a save of everything already runs or the caller has set the
    // flag through SetSavingAll.
    if (!m_bSavingAll) {
        const int answer = ShowMessageBox(ConsoleString(m_nSavePrompt), mb::kYesNoCancel | mb::kIconQuestion);
        if (answer == mb::kIdCancel)
            return 0;
        if (answer == mb::kIdNo)
            return 1;
    }
    // The old value comes back at the end, so a flag the caller had set is not cleared here.
    const bool wasSavingAll = m_bSavingAll;
    m_bSavingAll = true;
    bool saved = true;
    if (CMainFrame* frame = m_pMainFrame.get()) {
        // A failure does not end the loop: the remaining channels still get their save, and
        // windows that are no ChannelWindow are passed over.
        for (QMdiSubWindow* child : frame->GetMdiArea()->subWindowList()) {
            if (auto* channel = dynamic_cast<ChannelWindow*>(child->widget()); channel && !channel->Save())
                saved = false;
        }
    }
    // A configuration.ini that could not be written fails the save.
    if (saved && !m_settings.Write())
        saved = false;
    // False when a channel or the settings failed. The settings are not written after a failed
    // channel, and the listing and the stamp are then left out too.
    if (saved) {
        theOutputInfo.AddMessage(ConsoleString(314), kAppInformation);
        m_settings.WriteGeneralListing();
        // resolve loads the library when needed and gives null when it or the export is missing.
        // The update stamps today's date into the active configuration's description; its result
        // does not change the answer of the save.
        QLibrary manager(
            CAccessDLLBase::LibraryPath(m_strPath, QLatin1String(ConsoleConfigManagerLibrary())));
        if (auto update = reinterpret_cast<int (*)()>(manager.resolve("UpdateConfigDLL")))
            update();
        m_traceLog.AddLine(QStringLiteral("configuration saved in nexilane config directory"));
    } else {
        theOutputInfo.AddMessage(ConsoleString(315), kAppInformation);
    }
    m_bSavingAll = wasSavingAll;
    return saved ? 1 : 0;
}

void CConfigApp::ExitInstance()
{
    if (m_pMainFrame) {
        m_pMainFrame->hide();
        // The channel windows go first; their trees still reach the views.
        m_pMainFrame->CloseAllDocuments();
        // The views are held as interface pointers; as QObjects they can be deleted through their
        // virtual destructor, which also takes them out of their parent, so the frame does not
        // delete them again.
        QObject* library = dynamic_cast<QObject*>(m_views.library);
        QObject* network = dynamic_cast<QObject*>(m_views.network);
        delete library;
        delete network;
        // Cleared before the frame goes, so calls that come back during its destruction find no
        // view.
        m_views.library = m_views.network = nullptr;
        m_pMainFrame.reset();
    }
    m_instanceLock.Release();
    m_binding.Release();
    if (m_pXmlDoc) {
        xmlFreeDoc(m_pXmlDoc);
        m_pXmlDoc = nullptr;
    }
    // The output object is global and outlives the application, so it must not keep a pointer to
    // it.
    theOutputInfo.SetHost(nullptr);
    // The global pointer is cleared only while it is still this host; one installed by others
    // stays.
    if (m_pWidgetsHost && CAppHostInterface::GetPtr() == m_pWidgetsHost.get())
        CAppHostInterface::SetPtr(nullptr);
    m_pWidgetsHost.reset();
}

void CConfigApp::OpenHelpFile()
{
    // A help document that is not installed, or no viewer, is said.
    const QString path = korvo::platform::joinPath(m_strHelpPath, QStringLiteral("EtherNetIP.pdf"));
    const int result = korvo::platform::openDocument(path);
    if (result != 0)
        ShowMessageBox(korvo::platform::shellErrorText(result, path), mb::kOk | mb::kIconWarning);
}

quint32 CConfigApp::GetCommonControlsVersion()
{
    return CAppTools::GetCtrlDllVersion();
}

int CConfigApp::DisplaySelectDialog(int developer)
{
    // A library that does not load or lacks the export gives 0.
    QLibrary manager(CAccessDLLBase::LibraryPath(m_strPath, QLatin1String(ConsoleConfigManagerLibrary())));
    auto select = reinterpret_cast<int (*)(int)>(manager.resolve("DisplaySelectDlgBoxDLL"));
    return select ? select(developer) : 0;
}

void CConfigApp::OpenChannelDocument(int board, int channel, int protocol)
{
    // Set before the frame is made: the frame is given only the application, which offers the
    // channel through CurrentBoard, CurrentChannel and CurrentProtocol. They keep the new values
    // even when no document opens.
    m_nBoard = board;
    m_nChannel = channel;
    m_wProtocol = static_cast<quint16>(protocol);
    // Only protocols in the mode kConfigByDll have a document of this kind; others end here with
    // the protocol key unchanged.
    if (m_appInfo.GetConfigMode(static_cast<quint32>(protocol)) != kConfigByDll)
        return;
    m_strProtocolKey = QStringLiteral("PROTOCOL_%1").arg(protocol);
    if (!m_pMainFrame)
        return;
    m_pMainFrame->setWindowTitle(m_strAppName);
    auto* frame = new CChildFrameChan(*this);
    // The frame has no owner until AddChannelWindow, so one whose document does not open must be
    // deleted here.
    if (!frame->OpenDocument()) {
        delete frame;
        return;
    }
    m_pMainFrame->AddChannelWindow(frame);
}

void CConfigApp::showMessage(const QString& text, ConsoleMessageIcon icon)
{
    ShowMessageBox(text, IconStyle(icon));
}

int CConfigApp::ShowMessageBox(const QString& text, unsigned style)
{
    return m_pBoxes->Show(text, style);
}

COutputInfoInterface* CConfigApp::messageSink()
{
    return &theOutputInfo;
}

COutputInfo& CConfigApp::Output()
{
    return theOutputInfo;
}

void CConfigApp::clearLibraryTree()
{
    if (m_views.library)
        m_views.library->ClearTree();
}

void CConfigApp::invalidateOutputView()
{
    // A scroll area paints its content on the viewport, so that is the widget to update; the
    // repaint comes later through the event loop.
    if (CConfigEdit* view = theOutputInfo.GetOutputView())
        view->viewport()->update();
}

void CConfigApp::pointLogsAt(const QString& folder)
{
    m_traceLog.SetDirectory(folder);
    theOutputInfo.OpenLog();
}

quint32 CConfigApp::maxLogSize() const
{
    return theOutputInfo.GetMaxLogSize();
}

void CConfigApp::setMaxLogSize(quint32 kilobytes)
{
    theOutputInfo.SetMaxLogSize(kilobytes);
}

quint32 CConfigApp::addDate() const
{
    return static_cast<quint32>(theOutputInfo.GetAddDate());
}

void CConfigApp::setAddDate(quint32 on)
{
    theOutputInfo.SetAddDate(static_cast<qint32>(on));
}

quint32 CConfigApp::addLevel() const
{
    return static_cast<quint32>(theOutputInfo.GetAddLevel());
}

void CConfigApp::setAddLevel(quint32 on)
{
    theOutputInfo.SetAddLevel(static_cast<qint32>(on));
}

bool CConfigApp::isBoardTypeKnown(quint32 boardType) const
{
    // The bound is tested first, as it guards the index into the boards; a type whose description
    // has no channels counts as unknown.
    return boardType < kBoardTypeCount && m_appInfo.Board(static_cast<int>(boardType)).number_of_channel > 0;
}

quint32 CConfigApp::configMode(quint32 protocol) const
{
    return static_cast<quint32>(m_appInfo.GetConfigMode(protocol));
}

int CConfigApp::countBoards() const
{
    return m_views.configuration ? m_views.configuration->CountBoards() : 0;
}

std::optional<ConsoleBoard> CConfigApp::findBoardNode(int board) const
{
    return m_views.configuration ? m_views.configuration->FindBoardNode(board) : std::nullopt;
}

int CConfigApp::boardChannelCount(int board) const
{
    return m_views.configuration ? m_views.configuration->BoardChannelCount(board) : 0;
}

int CConfigApp::channelProtocol(int board, int channel) const
{
    // -1 stands for no view, since 0 could be taken for a protocol number.
    return m_views.configuration ? m_views.configuration->ChannelProtocol(board, channel) : -1;
}

void CConfigApp::rebuildWorkspace()
{
    if (m_views.configuration)
        m_views.configuration->Rebuild();
}

bool CConfigApp::hasOpenChannelDocument(int board, int channel) const
{
    return m_pMainFrame && m_pMainFrame->FindChannelDocument(board, channel);
}

bool CConfigApp::writeChannelListing(int board, int channel, QIODevice& file)
{
    // A cast of null gives null, so a missing frame, a channel that is not open and a window of
    // another class all end in false.
    auto* pane = dynamic_cast<CChannelPane*>(m_pMainFrame ? m_pMainFrame->FindChannelDocument(board, channel)
                                                          : nullptr);
    return pane && pane->Document().WriteChannelListing(file);
}

ConsoleDialogs* CConfigApp::Dialogs()
{
    return m_pDialogs.get();
}

bool CConfigApp::IsDiagnosticMode() const
{
    return g_bDiagnosticMode != 0;
}

int CConfigApp::OpenChannel(int board, int channel, int protocol)
{
    return m_pMainFrame ? m_pMainFrame->OpenChannel(board, channel, protocol) : 0;
}

void CConfigApp::CloseActiveChannel()
{
    if (m_pMainFrame)
        m_pMainFrame->CloseActiveChannel();
}

void CConfigApp::CloseBoardDocuments(int board)
{
    if (m_pMainFrame)
        m_pMainFrame->CloseBoardDocuments(board);
}

bool CConfigApp::HasActiveChannel() const
{
    return m_pMainFrame && m_pMainFrame->GetActiveChannelView();
}

void CConfigApp::RunCommand(unsigned id)
{
    if (m_pMainFrame)
        m_pMainFrame->OnCommand(id);
}

void CConfigApp::SetStatusMessage(const QString& text)
{
    // The frame may exist without a status bar, so both are tested.
    if (m_pMainFrame && m_pMainFrame->GetStatusBar())
        m_pMainFrame->GetStatusBar()->SetPaneText(0, text);
}

bool CConfigApp::FillToolBar(QToolBar* toolbar, unsigned toolbarId)
{
    return m_pMainFrame && m_pMainFrame->FillToolBar(toolbar, CResourceModule::Console(), toolbarId);
}

void CConfigApp::PrepareContextMenu(QMenu* menu)
{
    if (m_pMainFrame)
        m_pMainFrame->OnInitMenuPopup(menu);
}

void CConfigApp::AddMessage(const QString& text, int level)
{
    theOutputInfo.AddMessage(text, level);
}

void CConfigApp::DeleteChannelConfiguration(const QString& protocolKey, unsigned board, unsigned channel,
                                            int value)
{
    m_binding.DeleteChannelConfiguration(protocolKey, board, channel, value);
}

void CConfigApp::SetMainWindowText(const QString& text)
{
    if (m_pMainFrame)
        m_pMainFrame->setWindowTitle(text);
}

PFN_SET_IP_ADDRESS CConfigApp::AddressCallback() const
{
    // A plain function, so it can be called without knowing the application object.
    return &UpdateConsoleAddress;
}

PFN_SET_STATUS CConfigApp::StatusCallback() const
{
    return &UpdateConsoleStatus;
}

void CConfigApp::SetChannelClosed(int board, int channel)
{
    if (m_views.configuration)
        m_views.configuration->SetChannelClosed(board, channel);
}

void CConfigApp::FocusConfigurationView()
{
    if (m_views.configuration)
        m_views.configuration->Widget()->setFocus();
}

int CConfigApp::IsConfigurationModified() const
{
    return m_pMainFrame ? m_pMainFrame->IsConfigurationModified() : 0;
}

void CConfigApp::ShowItemToolBar(bool show)
{
    if (m_pMainFrame)
        m_pMainFrame->ShowItemToolBar(show);
}

void CConfigApp::ShowDeviceToolBar(unsigned toolbarId)
{
    if (m_pMainFrame)
        m_pMainFrame->LoadChannelToolBar(toolbarId);
}

void CConfigApp::HideChannelToolBars()
{
    if (m_pMainFrame)
        m_pMainFrame->HideChannelToolBars();
}

void CConfigApp::RebuildMenuBar()
{
    if (m_pMainFrame)
        m_pMainFrame->RebuildChannelMenu();
}

CTreeCtrlInterface* CConfigApp::LibraryTree()
{
    return m_views.library ? m_views.library->TreeControl() : nullptr;
}

void CConfigApp::ShowLibrary()
{
    // Shows the current channel, as set by OpenChannelDocument; ShowNetwork is told its channel by
    // the caller.
    if (m_views.library)
        m_views.library->ShowChannel(m_nBoard, m_nChannel);
}

void CConfigApp::ShowNetwork(int board, int channel)
{
    if (m_views.network)
        m_views.network->ShowChannel(board, channel);
}

void CConfigApp::ResetWorkspaceViews()
{
    if (m_views.library)
        m_views.library->Reset();
    if (m_views.network)
        m_views.network->Reset();
}

QStringList CConfigApp::ChooseFiles(const QString& title, const QString& filter, const QString& initialFolder)
{
    // Cancelling gives an empty list. Qt wants the folder before the filter, the other way round
    // from this method's parameters.
    return QFileDialog::getOpenFileNames(m_pMainFrame.get(), title, initialFolder, filter);
}
