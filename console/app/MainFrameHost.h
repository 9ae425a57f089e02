#pragma once
// What the main frame needs of the application object: its settings, the
// description and hardware records, the folders and flags, the protocol
// binding, the message boxes, save-all, and the dialogs and views that other
// parts of the console provide. Tests fake it.

#include "ConsoleViews.h"

#include <QString>

class CAccessDLL;
class CAppInfo;
class CConfigSettings;
class CHardwareCustom;
class COutputInfo;

class MainFrameHost
{
public:
    virtual CConfigSettings& Settings() = 0;
    virtual const CAppInfo& AppInfo() const = 0;
    virtual const CHardwareCustom& Hardware() const = 0;
    virtual COutputInfo& Output() = 0;

    virtual QString ProgramFolder() const = 0;
    virtual int DeveloperMode() const = 0;
    virtual bool IsPowerUser() const = 0;

    // Save-all and its flags.
    virtual int SaveAllModified() = 0;
    virtual void SetSavePrompt(unsigned stringId) = 0;
    virtual void SetSavingAll(bool on) = 0;
    virtual bool IsNoSave() const = 0;
    virtual void SetNoSave(bool on) = 0;

    // The binding of the open channel's protocol, loaded on demand, and the
    // one loaded now (null when none), which is never loaded here.
    virtual CAccessDLL* GetProtocolAccess() = 0;
    virtual CAccessDLL* CurrentBinding() const = 0;
    // Opens the document of the channel stored as current.
    virtual void OpenChannelDocument(int board, int channel, int protocol) = 0;

    virtual int ShowMessageBox(const QString& text, unsigned style) = 0;
    virtual void OpenHelpFile() = 0;
    // The configuration manager's dialog: nonzero when a configuration was
    // chosen; then the settings are reloaded by the caller.
    virtual int DisplaySelectDialog(int developer) = 0;
    virtual void ReloadSettings() = 0;

    // Views and dialogs of other parts; null where none is built.
    virtual ConsoleViews& Views() = 0;
    virtual ConsoleDialogs* Dialogs() = 0;

protected:
    ~MainFrameHost() = default;
};
