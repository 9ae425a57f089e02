/*
 * Builds a temporary program and configuration folder, loads CAppInfo and CConfigSettings from it,
 * and then answers the host interfaces of the workspace and of the settings from one object. Calls
 * from the views are appended to public lists or counted, so a test drives a view and compares
 * these records. Questions about boards that come from the settings go on to the configuration
 * view that registered itself, and get empty answers until one has. Tests steer the outcome
 * through fields such as openResult and powerUser, or by queueing dialog answers.
 */
#pragma once
// The rest of the console as the workspace bar and its views see it: a
// description read from a small file, the settings of a sandboxed
// configuration folder, scripted message boxes and dialogs, and a record of
// what the views asked of the main frame.

#include "CAppInfo.h"
#include "CResourceModule.h"
#include "ConfigSettings.h"
#include "ConfigSettingsHost.h"
#include "ConsoleViews.h"
#include "MessageBoxes.h"
#include "ScriptedDialogRunner.h"
#include "ScriptedMessageHost.h"
#include "WorkspaceHost.h"

#include "TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QToolBar>

#include <deque>
#include <filesystem>
#include <functional>

// The tests count on these numbers: at most two boards, type 2 with one channel, and type 3 with
// two, of which the second names protocol 7 and the first falls back to the channel type's
// default, 156. The text of tools goes in unescaped before the closing tag, so it has to be
// well-formed XML.
inline std::string WorkspaceDescription(const std::string& tools)
{
    return "<?xml version=\"1.0\"?>\n<CONSOLE_INFO title=\"T\" description=\"Plant\" manufacturer=\"M\">"
           "<CHANNEL_TYPE_DEFINITION><CHANNEL_TYPE type=\"1\" type_string=\"Eth\">"
           "<PROTOCOL identifier=\"156\" is_default_protocol=\"yes\"/><PROTOCOL identifier=\"7\"/>"
           "</CHANNEL_TYPE></CHANNEL_TYPE_DEFINITION>"
           "<BOARD_DEFINITION max_number_of_configured_boards=\"2\" board_configuration_name=\"Modules\">"
           "<BOARD identifier=\"2\" name=\"TZ46KMD27\" identification_gb=\"Scanner\" number_of_channel=\"1\">"
           "<CHANNEL number=\"0\" type=\"1\"/></BOARD>"
           "<BOARD identifier=\"3\" name=\"Twin\" identification_gb=\"Two channels\" number_of_channel=\"2\">"
           "<CHANNEL number=\"0\" type=\"1\"/><CHANNEL number=\"1\" type=\"1\" "
           "default_protocol_identifier=\"7\"/>"
           "</BOARD></BOARD_DEFINITION>"
           "<PROTOCOL_DESCRIPTION identifier=\"156\" configuration=\"By_DLL\" manufacturer=\"Mk\" "
           "name=\"EIP\" "
           "name_jp=\"E\" dll_name=\"KorvoTestProtocol.dll\" dll_name_jp=\"K.dll\"/>"
           "<PROTOCOL_DESCRIPTION identifier=\"7\" configuration=\"None\" manufacturer=\"Mk\" name=\"Off\" "
           "name_jp=\"O\" dll_name=\"Off.dll\" dll_name_jp=\"O.dll\"/>" +
           tools + "</CONSOLE_INFO>\n";
}

class FakeWorkspaceHost : public WorkspaceHost, public ConfigSettingsHost
{
public:
    // A program folder with the description and a configuration folder
    // CONFIG07 holding the given configuration.ini lines.
    explicit FakeWorkspaceHost(const std::string& settings, const std::string& tools = std::string())
    {
        std::filesystem::create_directories(dir / "program" / "xml");
        std::filesystem::create_directories(dir / "data");
        std::filesystem::create_directories(dir / "CONFIG07");
        korvo::test::writeFileText(dir / "program" / "xml" / "KORVO_Consoleinfo.xml",
                                   WorkspaceDescription(tools));
        // Empty settings leave the file out altogether, which gives a configuration without boards
        // or target.
        if (!settings.empty())
            korvo::test::writeFileText(dir / "CONFIG07" / "configuration.ini", settings);
        folder = QString::fromStdString((dir / "CONFIG07").string());
        program = QString::fromStdString((dir / "program").string());
        storedData = QString::fromStdString((dir / "data").string());
        // Load needs the description on disk, so it follows the writing. Read comes last because
        // settingsStore has this object as its host: configDir() answers from folder and
        // configMode() from the loaded info.
        info.Load(program);
        settingsStore.Read();
    }

    // WorkspaceHost.
    CAppInfo& Description() override { return info; }
    CConfigSettings& Settings() override { return settingsStore; }
    bool IsPowerUser() const override { return powerUser; }
    bool IsDiagnosticMode() const override { return diagnostic; }
    QString ConfigDir() const override { return folder; }
    QString StoredDataFolder() const override { return storedData; }
    QString ProgramFolder() const override { return program; }
    void SetSavePrompt(unsigned id) override { prompts.append(id); }
    void SetConfigurationView(ConfigurationView* view) override { configuration = view; }
    int OpenChannel(int board, int channel, int protocol) override
    {
        // Recorded before the result is given, so an opening that answers 0 also appears in the
        // list.
        opened.append({board, channel, protocol});
        return openResult;
    }
    void CloseActiveChannel() override { ++closedActive; }
    void CloseBoardDocuments(int board) override { closedBoards.append(board); }
    // Stays false after OpenChannel too, as that call is just recorded.
    bool HasActiveChannel() const override { return false; }
    void RunCommand(unsigned id) override { commands.append(id); }
    void SetStatusMessage(const QString& text) override { status = text; }
    bool FillToolBar(QToolBar* toolbar, unsigned toolbarId) override
    {
        // The buttons come from the console's own toolbar resource. A failed load returns before
        // the clear and leaves the toolbar as it was.
        ToolBarResource resource;
        if (!CResourceModule::Console().LoadToolBar(toolbarId, resource))
            return false;
        toolbar->clear();
        // Id 0 marks a separator. Any other id becomes both the text and the object name of its
        // action, so a test can find an action by its command number.
        for (unsigned id : resource.buttons) {
            if (id == 0)
                toolbar->addSeparator();
            else
                toolbar->addAction(QString::number(id))->setObjectName(QString::number(id));
        }
        return true;
    }
    void PrepareContextMenu(QMenu*) override { ++menus; }
    void AddMessage(const QString& text, int level) override { output.append({text, level}); }
    // This and GetProtocolAccess give the same pointer, which is null unless a test sets it;
    // asking for the access loads no library.
    CAccessDLL* CurrentBinding() const override { return binding; }
    CAccessDLL* GetProtocolAccess() override { return binding; }
    void DeleteChannelConfiguration(const QString& key, unsigned board, unsigned channel, int value) override
    {
        // The parts are key, board, channel and value, as in "PROTOCOL_156 2 0 0".
        deletedConfigurations.append(
            QStringLiteral("%1 %2 %3 %4").arg(key).arg(board).arg(channel).arg(value));
    }
    MessageBoxes& Boxes() override { return boxes; }
    DialogRunner& Runner() override { return runner; }
    void OpenHelpFile() override {}
    int CurrentBoard() const override { return currentBoard; }
    int CurrentChannel() const override { return currentChannel; }
    quint16 CurrentProtocol() const override { return currentProtocol; }
    QStringList ChooseFiles(const QString& title, const QString& filter, const QString& initial) override
    {
        chooser.append(title + u'|' + filter + u'|' + initial);
        return chosen;
    }

    // ConfigSettingsHost: the workspace answers the settings.
    QString configDir() const override { return folder; }
    void setConfigDir(const QString& f) override { folder = f; }
    void pointLogsAt(const QString&) override {}
    quint32 maxLogSize() const override { return 1024; }
    void setMaxLogSize(quint32) override {}
    quint32 addDate() const override { return 1; }
    void setAddDate(quint32) override {}
    quint32 addLevel() const override { return 1; }
    void setAddLevel(quint32) override {}
    // These are the two board identifiers in WorkspaceDescription; a type added there has to be
    // added here too.
    bool isBoardTypeKnown(quint32 type) const override { return type == 2 || type == 3; }
    quint32 configMode(quint32 protocol) const override
    {
        return static_cast<quint32>(info.GetConfigMode(protocol));
    }
    // No view is registered while the constructor reads the settings, so at that time there are 0
    // boards, no board node, 0 channels and protocol -1.
    int countBoards() const override { return configuration ? configuration->CountBoards() : 0; }
    std::optional<ConsoleBoard> findBoardNode(int board) const override
    {
        return configuration ? configuration->FindBoardNode(board) : std::nullopt;
    }
    int boardChannelCount(int board) const override
    {
        return configuration ? configuration->BoardChannelCount(board) : 0;
    }
    int channelProtocol(int board, int channel) const override
    {
        return configuration ? configuration->ChannelProtocol(board, channel) : -1;
    }
    void rebuildWorkspace() override {}
    bool hasOpenChannelDocument(int, int) const override { return false; }
    bool writeChannelListing(int, int, QIODevice&) override { return false; }
    // Goes to boxes and not to messages: a test finds what the settings report in boxes.Shown(),
    // while messages was handed to info. The icon is dropped.
    void showMessage(const QString& text, ConsoleMessageIcon) override { boxes.Show(text, mb::kOk); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }

    struct Opened
    {
        int boardNumber, channelNumber, protocolNumber;
        // Lets a test compare a whole list of openings with one expected list.
        bool operator==(const Opened&) const = default;
    };
    struct Output
    {
        QString text;
        int level;
        bool operator==(const Output&) const = default;
    };

    // Declared ahead of the other members, so it is destroyed after all of them.
    korvo::test::ScopedTempDir dir;
    ScriptedMessageHost messages;
    // Built from messages, which therefore has to be declared above it.
    CAppInfo info{messages};
    // Gets this object while the members below are not built yet; Read runs in the constructor
    // body, when all of them are.
    CConfigSettings settingsStore{*this};
    // Starts with no scripted answers and no record file. A test that expects a question assigns a
    // new ScriptedMessageBoxes with its answers.
    ScriptedMessageBoxes boxes{{}, QString()};
    ScriptedDialogRunner runner;
    QString folder, program, storedData, status;
    bool powerUser = false;
    bool diagnostic = false;
    int openResult = 1;
    int closedActive = 0;
    int menus = 0;
    ConfigurationView* configuration = nullptr;
    CAccessDLL* binding = nullptr;
    QList<unsigned> prompts, commands;
    QList<int> closedBoards;
    QList<Opened> opened;
    QList<Output> output;
    QStringList deletedConfigurations;
    // Boards count from 1 and channels from 0, so these three defaults name the first channel of
    // the board in kOneBoard.
    int currentBoard = 1;
    int currentChannel = 0;
    quint16 currentProtocol = 156;
    QStringList chooser; // title|filter|initial folder of each chooser shown
    QStringList chosen;
};

// configuration.ini of a configuration with board type 2 on protocol 156.
inline const std::string kOneBoard =
    "[Configuration]\nModule_type=2\nProtocol=156\nIP_address=192.168.1.10\n";
