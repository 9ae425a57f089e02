/*
 * Answers a channel window's questions from constants and from public fields that a test sets, and
 * notes its requests in counters, lists and fields that the test reads back. Requests are not
 * carried out: a command or a save-all is just recorded, and several calls do nothing. The saving
 * flag and the save prompt work both ways, since what the window sets is what it gets on the next
 * question. Settings and the dialog runner come from the workspace member and share its state.
 */
#pragma once
// The rest of the console as a channel window sees it: board 1 of type 2
// in the workspace, a scripted save question and records of what the
// window asked of the main frame; the item side's host when a test gives
// one.

#include "CHardwareCustom.h"
#include "ChannelHost.h"
#include "ItemHost.h"
#include "WorkspaceTestSupport.h"

class FakeChannelHost : public ChannelHost
{
public:
    int CurrentBoard() const override { return 1; }
    int CurrentChannel() const override { return 0; }
    quint16 CurrentProtocol() const override { return 156; }
    // Not owned and null unless a test sets it, so the test must keep the binding alive; the same
    // holds for itemHost.
    CAccessDLL* GetProtocolAccess() override { return binding; }
    QString ConsoleTitle() const override { return title; }
    void SetMainWindowText(const QString& text) override { windowText = text; }
    const CHardwareCustom& Hardware() const override { return hardware; }
    int ExpertMode() const override { return 0; }
    int DeveloperMode() const override { return 0; }
    quint8 DataAlignment() const override { return 2; }
    CConfigSettings& Settings() override { return workspace.settingsStore; }
    PFN_SET_IP_ADDRESS AddressCallback() const override { return nullptr; }
    PFN_SET_STATUS StatusCallback() const override { return nullptr; }
    // Gives a board for number 1 alone; clearing hasBoard lets a test play a workspace without it.
    std::optional<ConsoleBoard> WorkspaceBoard(int board) const override
    {
        if (!hasBoard || board != 1)
            return std::nullopt;
        ConsoleBoard entry;
        entry.boardType = 2;
        return entry;
    }
    void SetChannelClosed(int board, int channel) override { closed.append({board, channel}); }
    void FocusConfigurationView() override {}
    bool IsSavingAll() const override { return savingAll; }
    void SetSavingAll(bool on) override { savingAll = on; }
    unsigned GetSavePrompt() const override { return prompt; }
    void SetSavePrompt(unsigned id) override { prompt = id; }
    // Reports success without touching modified, so a test that needs the flag cleared must do so
    // itself.
    int SaveAllModified() override
    {
        ++saveAlls;
        return 1;
    }
    MessageBoxes& Boxes() override { return boxes; }
    DialogRunner& Runner() override { return workspace.runner; }
    void ClearProtocolKey() override { ++keysCleared; }
    int IsConfigurationModified() const override { return modified; }
    void RunCommand(unsigned id) override { commands.append(id); }
    void ShowItemToolBar(bool show) override { itemToolBar = show; }
    void ShowDeviceToolBar(unsigned id) override { deviceToolBar = id; }
    // Changes the item toolbar's flag and leaves deviceToolBar at the last id shown.
    void HideChannelToolBars() override { itemToolBar = false; }
    void RebuildMenuBar() override {}
    void PrepareContextMenu(QMenu*) override {}
    CTreeCtrlInterface* LibraryTree() override { return nullptr; }
    void ShowLibrary() override {}
    void ShowNetwork(int, int) override {}
    void ResetWorkspaceViews() override { ++resets; }
    ItemHost* GetItemHost() override { return itemHost; }

    FakeWorkspaceHost workspace{kOneBoard};
    // Must stay above hardware, which is constructed from it.
    ScriptedMessageHost messages;
    CHardwareCustom hardware{messages};
    ScriptedMessageBoxes boxes{{}, QString()};
    CAccessDLL* binding = nullptr;
    ItemHost* itemHost = nullptr;
    QString title = QStringLiteral("KORVO test");
    QString windowText;
    bool hasBoard = true;
    bool savingAll = false;
    unsigned prompt = 32083;
    int saveAlls = 0;
    int modified = 0;
    int keysCleared = 0;
    int resets = 0;
    // Starts as shown, so that a hiding call makes a visible difference.
    bool itemToolBar = true;
    unsigned deviceToolBar = 0;
    QList<unsigned> commands;
    QList<QPair<int, int>> closed;
};
