#pragma once
// What the workspace bar and its views need of the rest of the console: the
// description, settings and folders of the application, the main frame's
// channel windows, commands, toolbars and status line, the protocol
// binding, the message boxes and the dialog runner. The application object
// implements it; tests fake it.

#include <QString>
#include <QStringList>

class CAccessDLL;
class CAppInfo;
class CConfigSettings;
class ConfigurationView;
class DialogRunner;
class MessageBoxes;
class QMenu;
class QToolBar;

class WorkspaceHost
{
public:
    // The console description (its board-type lookup shows messages).
    virtual CAppInfo& Description() = 0;
    virtual CConfigSettings& Settings() = 0;
    virtual bool IsPowerUser() const = 0;
    virtual bool IsDiagnosticMode() const = 0;
    virtual QString ConfigDir() const = 0;
    virtual QString StoredDataFolder() const = 0;
    virtual QString ProgramFolder() const = 0;
    virtual void SetSavePrompt(unsigned stringId) = 0;
    // The configuration view registers itself (null when it goes).
    virtual void SetConfigurationView(ConfigurationView* view) = 0;

    // Main frame: opening a channel (0 when the user kept the open one),
    // closing the active channel window or those of a board, whether a
    // channel window is active, a frame command, the status line.
    virtual int OpenChannel(int board, int channel, int protocol) = 0;
    virtual void CloseActiveChannel() = 0;
    virtual void CloseBoardDocuments(int board) = 0;
    virtual bool HasActiveChannel() const = 0;
    virtual void RunCommand(unsigned id) = 0;
    virtual void SetStatusMessage(const QString& text) = 0;
    // Fills a toolbar of the console's resources with command buttons
    // whose state the frame keeps up to date: false when it cannot.
    virtual bool FillToolBar(QToolBar* toolbar, unsigned toolbarId) = 0;
    // Gives a context menu's commands their states before it is shown.
    virtual void PrepareContextMenu(QMenu* menu) = 0;

    // The output sink, at a level.
    virtual void AddMessage(const QString& text, int level) = 0;

    // The binding loaded now (null when none), and the binding of the open
    // channel's protocol, loaded on demand.
    virtual CAccessDLL* CurrentBinding() const = 0;
    virtual CAccessDLL* GetProtocolAccess() = 0;
    virtual void DeleteChannelConfiguration(const QString& protocolKey, unsigned board, unsigned channel,
                                            int value) = 0;

    virtual MessageBoxes& Boxes() = 0;
    virtual DialogRunner& Runner() = 0;
    virtual void OpenHelpFile() = 0;

    // The channel the application has open now.
    virtual int CurrentBoard() const = 0;
    virtual int CurrentChannel() const = 0;
    virtual quint16 CurrentProtocol() const = 0;
    // Files to add to the device library: the chosen paths, empty when the
    // user cancels. The filter is in Qt's form; an empty initial folder
    // leaves the chooser where it was.
    virtual QStringList ChooseFiles(const QString& title, const QString& filter,
                                    const QString& initialFolder) = 0;

protected:
    ~WorkspaceHost() = default;
};
