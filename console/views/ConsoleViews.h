#pragma once
// The views and windows the main frame serves but that other parts of the
// console build: the configuration, device library and network views of the
// workspace bar, the channel windows of the MDI area and the console's
// dialogs. Each is reached through the narrow interface below; a part that
// is not there is null.

#include "ConfigSettingsHost.h"

#include <QString>

#include <optional>

class CTreeCtrlInterface;
class QMainWindow;
class QWidget;

// What a command looks like in menus and toolbars.
struct CommandState
{
    bool enabled = false;
    bool checked = false;
};

// A window that answers commands: true when it handles the id.
class CommandTarget
{
public:
    virtual bool OnCommand(unsigned id) = 0;
    virtual bool OnUpdateCommand(unsigned id, CommandState& state) = 0;

protected:
    ~CommandTarget() = default;
};

// The configuration workspace: boards, channels and the choice of one.
class ConfigurationView : public CommandTarget
{
public:
    virtual QWidget* Widget() = 0;
    virtual int CountBoards() const = 0;
    virtual std::optional<ConsoleBoard> FindBoardNode(int board) const = 0;
    virtual int BoardChannelCount(int board) const = 0;
    virtual int ChannelProtocol(int board, int channel) const = 0; // -1 when missing
    virtual void Rebuild() = 0;
    // Selects (and so opens) the first channel of the first board.
    virtual void SelectFirstChannel() = 0;
    // The channel's item shows it closed.
    virtual void SetChannelClosed(int board, int channel) { (void)board, (void)channel; }

protected:
    ~ConfigurationView() = default;
};

// A workspace view of the device library or the detected network.
class WorkspaceView : public CommandTarget
{
public:
    virtual QWidget* Widget() = 0;
    // The library view deletes every item of its tree.
    virtual void ClearTree() {}
    // The tree the protocol library fills, or null.
    virtual CTreeCtrlInterface* TreeControl() { return nullptr; }
    // A channel window became active / the last one went.
    virtual void ShowChannel(int board, int channel) { (void)board, (void)channel; }
    virtual void Reset() {}

protected:
    ~WorkspaceView() = default;
};

// The workspace bar holding the three views as tabs.
class WorkspaceBar
{
public:
    virtual ~WorkspaceBar() = default;
    // Docks itself on the frame's left side.
    virtual QWidget* Create(QMainWindow* frame) = 0;
    virtual void SelectTab(int index) = 0;
    // Adds a tab showing the view; false when it cannot.
    virtual bool AddView(const QString& title, QWidget* view) = 0;
};

struct ConsoleViews
{
    ConfigurationView* configuration = nullptr;
    WorkspaceView* library = nullptr;
    WorkspaceView* network = nullptr;
    WorkspaceBar* workspaceBar = nullptr;
};

// The window of one open channel, the widget of an MDI child.
class ChannelWindow : public CommandTarget
{
public:
    virtual int Board() const = 0;
    virtual int Channel() const = 0;
    virtual QString Title() const = 0;
    virtual bool IsModified() const = 0;
    // Saves through the protocol library without asking: false on failure.
    virtual bool Save() = 0;
    // The window the focus cycle enters the channel by (the channel tree), or null.
    virtual QWidget* FocusWidget() = 0;

    // The focus cycle inside the channel, from the widget that has the focus:
    // from the channel tree on to the input item list, from that on to the
    // output item list, each only while the item lists are shown.
    enum class FocusStep {
        Outside, // the focus is not in this channel
        Moved,   // an item list took the focus
        Leaves,  // the focus goes on to the output view
    };
    virtual FocusStep CycleFocus(QWidget* focus) = 0;

protected:
    ~ChannelWindow() = default;
};

// The console's dialogs: each runs modally and answers whether it was
// confirmed.
class ConsoleDialogs
{
public:
    virtual ~ConsoleDialogs() = default;
    virtual void ShowListing() = 0;
    virtual bool ShowPreferences() = 0;
    virtual void ShowAbout() = 0;
};
