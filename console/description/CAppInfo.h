#pragma once
// The console description: the boards the console configures, the channel
// types they carry, the protocols of each channel and how each protocol is
// configured, the external tools and a few texts of the main window, read
// from KORVO_Consoleinfo.xml into fixed tables indexed by board type,
// channel number and protocol identifier.

#include <QList>
#include <QString>

#include <libxml/tree.h>

#include <memory>

class ConsoleMessageHost;

inline constexpr int kBoardTypeCount = 255;
inline constexpr int kChannelRowCount = 255;
inline constexpr int kChannelTypeCount = 20;
inline constexpr int kProtocolCount = 255;
inline constexpr int kProtocolListSize = 255;
inline constexpr int kBoardIdentifierCount = 10;
inline constexpr int kMaxChannelsPerBoard = 10;
inline constexpr int kMaxConfiguredBoards = 9;
inline constexpr unsigned char kProtocolUnused = 0xFE;
inline constexpr unsigned char kProtocolRemoved = 0xFF;
// The identification field's width, and where a rebuilt board row keeps the
// hardware's default address in its name field.
inline constexpr int kBoardNameAddressColumn = 30;

// Configuration modes of a protocol.
enum : int { kConfigNone = 0, kConfigByAppcnfg = 1, kConfigByPcconf = 2, kConfigByDll = 3, kConfigByOld = 4 };
inline constexpr int kConfigNotDescribed = 254;

struct st_channel_type
{
    unsigned char protocols[kProtocolListSize]; // 0xFE unused, 0xFF removed
    unsigned char default_protocol;
    unsigned char channel_type;
};

struct st_board_type
{
    unsigned char number_of_channel; // 0: board type unknown
    unsigned char board_identifiers[kBoardIdentifierCount];
    char16_t identification[255];
    char16_t name[130];
    st_channel_type channels[kChannelRowCount];
};

struct st_protocol_info
{
    char16_t manufacturer[40];
    char16_t name[50];
    char16_t name_jp[50];
    qint32 configuration_mode;
    char16_t dll_name[30];
    char16_t dll_name_jp[30];
    char16_t comment[255];
    qint32 is_multi_config;
};

struct st_node_tool
{
    char16_t name[60];
    char16_t comment[100];
    char16_t execute[30];
};

class CAppInfo
{
public:
    explicit CAppInfo(ConsoleMessageHost& host);
    ~CAppInfo();
    CAppInfo(const CAppInfo&) = delete;
    CAppInfo& operator=(const CAppInfo&) = delete;

    // Reads <program folder>/xml/KORVO_Consoleinfo.xml: 1 on success, 0 after
    // a message box. What was stored before a failure stays.
    int Load(const QString& programFolder);

    int GetTabCardInfo(st_board_type** row, quint32 boardType);
    int GetTabProtocolInfo(st_protocol_info* row, quint32 protocol);
    unsigned char GetNbChan(unsigned char boardType) const;
    int GetDefaultProtocol(unsigned char* protocol, quint32 boardType, quint32 channel) const;
    int GetConfigMode(quint32 protocol) const;
    QString GetProtocolDllName(quint32 protocol) const;
    static QString GetSerialLineDllName();

    void SetTitle(const QString& text) { m_strTitle = text; }
    void SetManufacturer(const QString& text) { m_strManufacturer = text; }
    void SetDescription(const QString& text) { m_strDescription = text; }
    void SetBoardConfigurationName(const QString& text) { m_strBoardConfigurationName = text; }
    void SetChannelCaption(const QString& text) { m_strChannelCaption = text; }

    // The whole board table, which the hardware customisation rebuilds.
    st_board_type* BoardTable() { return m_boards.get(); }
    const st_board_type& Board(int boardType) const { return m_boards[boardType]; }
    const st_protocol_info& Protocol(int protocol) const { return m_protocols[protocol]; }
    QString ChannelTypeName(int channelType) const;
    const unsigned char* ChannelTypeProtocols(int channelType) const
    {
        return m_channelTypeProtocols[channelType];
    }
    unsigned char ChannelTypeDefault(int channelType) const { return m_channelTypeDefault[channelType]; }

    const QList<st_node_tool*>& Tools() const { return m_tools; }
    const QString& GetFile() const { return m_strFile; }
    const QString& GetError() const { return m_strError; }
    quint32 m_max_number_of_configured_boards = kMaxConfiguredBoards;
    QString m_strBoardConfigurationName = QStringLiteral("Boards Configuration");
    QString m_strManufacturer;
    QString m_strTitle;
    QString m_strDescription;
    QString m_strChannelCaption = QStringLiteral("Channel 0");
    QString m_strCommandLine;

private:
    class Reader;
    friend class Reader;

    ConsoleMessageHost& m_host;
    QString m_strFile;
    int m_nCurrentChannelType = 0;
    int m_nProtocolCount = 0;
    int m_nCurrentChannel = 0;
    QString m_strError;
    int m_nCurrentBoard = 0;
    std::unique_ptr<st_board_type[]> m_boards;
    char16_t m_channelTypeNames[kChannelTypeCount][30] = {};
    std::unique_ptr<st_protocol_info[]> m_protocols;
    unsigned char m_channelTypeProtocols[kChannelTypeCount][kProtocolListSize];
    unsigned char m_channelTypeDefault[kChannelTypeCount] = {};
    QList<st_node_tool*> m_tools;
};
