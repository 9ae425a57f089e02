#pragma once
// What a channel window needs of the rest of the console: the application's
// current channel, binding, flags, save question and save-all, the
// configuration workspace, the main frame's toolbars and commands, and the
// device library and network views. The application object implements it;
// tests fake it.

#include "ConfigSettingsHost.h"
#include "KorvoProtocol.h"

#include <QString>

#include <optional>

class CAccessDLL;
class CConfigSettings;
class CHardwareCustom;
class CResourceModule;
class CTreeCtrlInterface;
class DialogRunner;
class ItemHost;
class MessageBoxes;
class QMenu;

class ChannelHost
{
public:
    // The channel the application opens now.
    virtual int CurrentBoard() const = 0;
    virtual int CurrentChannel() const = 0;
    virtual quint16 CurrentProtocol() const = 0;
    // The binding of the current protocol, loaded on demand.
    virtual CAccessDLL* GetProtocolAccess() = 0;
    // The console description's title; the main window shows it.
    virtual QString ConsoleTitle() const = 0;
    virtual void SetMainWindowText(const QString& text) = 0;
    virtual const CHardwareCustom& Hardware() const = 0;
    virtual int ExpertMode() const = 0;
    virtual int DeveloperMode() const = 0;
    virtual quint8 DataAlignment() const = 0;
    virtual CConfigSettings& Settings() = 0;
    // The two console functions the channel record carries.
    virtual PFN_SET_IP_ADDRESS AddressCallback() const = 0;
    virtual PFN_SET_STATUS StatusCallback() const = 0;

    // Configuration workspace.
    virtual std::optional<ConsoleBoard> WorkspaceBoard(int board) const = 0;
    virtual void SetChannelClosed(int board, int channel) = 0;
    virtual void FocusConfigurationView() = 0;

    // Save question and save-all.
    virtual bool IsSavingAll() const = 0;
    virtual void SetSavingAll(bool on) = 0;
    virtual unsigned GetSavePrompt() const = 0;
    virtual void SetSavePrompt(unsigned stringId) = 0;
    virtual int SaveAllModified() = 0;
    virtual MessageBoxes& Boxes() = 0;
    virtual DialogRunner& Runner() = 0;
    virtual void ClearProtocolKey() = 0;

    // Main frame.
    virtual int IsConfigurationModified() const = 0;
    virtual void RunCommand(unsigned id) = 0;
    virtual void ShowItemToolBar(bool show) = 0;
    // Shows the library's device toolbar (its resources are current).
    virtual void ShowDeviceToolBar(unsigned toolbarId) = 0;
    virtual void HideChannelToolBars() = 0;
    virtual void RebuildMenuBar() = 0;
    virtual void PrepareContextMenu(QMenu* menu) = 0;

    // Device library and network views; nothing when they are not there.
    virtual CTreeCtrlInterface* LibraryTree() = 0;
    virtual void ShowLibrary() = 0;
    virtual void ShowNetwork(int board, int channel) = 0;
    virtual void ResetWorkspaceViews() = 0;

    // What the full item implementation reaches the console through; null
    // keeps every channel on the empty item interface.
    virtual ItemHost* GetItemHost() { return nullptr; }

protected:
    ~ChannelHost() = default;
};
