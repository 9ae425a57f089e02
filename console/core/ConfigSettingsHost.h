#pragma once
// What the settings of a configuration need of the rest of the console: the
// application's folder, the output sink's log options, the console
// description, the configuration workspace, the open channel documents and
// the message box. The application object implements it.

#include <QDateTime>
#include <QString>

#include <optional>

class QIODevice;

enum class ConsoleMessageIcon { None, Error, Warning, Information };

struct ConsoleBoard
{
    quint32 boardType = 0;
    quint8 address[4] = {0, 0, 0, 0};
};

class ConfigSettingsHost
{
public:
    // Application object: the configuration folder, and the logs pointed at
    // a new one (trace log SetDirectory, output sink OpenLog).
    virtual QString configDir() const = 0;
    virtual void setConfigDir(const QString& folder) = 0;
    virtual void pointLogsAt(const QString& folder) = 0;

    // Output sink: the log options of configuration.ini.
    virtual quint32 maxLogSize() const = 0;
    virtual void setMaxLogSize(quint32 kilobytes) = 0;
    virtual quint32 addDate() const = 0;
    virtual void setAddDate(quint32 on) = 0;
    virtual quint32 addLevel() const = 0;
    virtual void setAddLevel(quint32 on) = 0;

    // Console description: whether a board type has a row with channels, and
    // how a protocol is configured (3: by the protocol library).
    virtual bool isBoardTypeKnown(quint32 boardType) const = 0;
    virtual quint32 configMode(quint32 protocol) const = 0;

    // Configuration workspace.
    virtual int countBoards() const = 0;
    virtual std::optional<ConsoleBoard> findBoardNode(int board) const = 0;
    virtual int boardChannelCount(int board) const = 0;
    virtual int channelProtocol(int board, int channel) const = 0; // -1 when missing
    virtual void rebuildWorkspace() = 0;

    // Main frame: the open document of a channel writes its listing into the
    // open listing file; false on a file error.
    virtual bool hasOpenChannelDocument(int board, int channel) const = 0;
    virtual bool writeChannelListing(int board, int channel, QIODevice& file) = 0;

    virtual void showMessage(const QString& text, ConsoleMessageIcon icon) = 0;
    virtual QDateTime currentDateTime() const = 0;

protected:
    ~ConfigSettingsHost() = default;
};
