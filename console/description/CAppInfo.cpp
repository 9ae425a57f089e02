// Reading of the console description into its fixed tables.

#include "CAppInfo.h"

#include "ConsoleFixedText.h"
#include "ConsoleLanguage.h"
#include "ConsoleMessageHost.h"
#include "ConsoleStrings.h"
#include "ConsoleXml.h"

#include "NativePath.h"

#include "CAppFormat.h"

#include <QFile>

#include <cstring>
#include <optional>

namespace {

// Reads xml/KORVO_Consoleinfo.xml under the program folder into the tables and texts of CAppInfo,
// then answers lookups on them by board type, channel and protocol number. Load opens and parses
// the file and hands its root to Reader, which writes straight into the CAppInfo it was built on,
// section by section. Channel types have to come before boards, because a channel starts from a
// copy of its type's protocol list. A step that must stop puts its text in m_strError and returns
// false up to Load, which shows it and returns 0. Range checks in the lookups compare with the
// table sizes, not with what the file described.
constexpr unsigned kOpenFailedId = 32113;
constexpr unsigned kNotSupportedId = 300;
constexpr unsigned kDocumentErrorId = 1108;
constexpr unsigned kAttributeErrorId = 1109;
constexpr unsigned kTooManyChannelsId = 188;
constexpr unsigned kTooManyBoardsId = 322;
// What the DOM answers for a missing attribute.
constexpr int kAttributeMissingCode = 1;

// Only the leading digits count; non-numeric text gives 0. A number too long
// for 32 bits stays at its largest value, so a range check still refuses it.
quint32 LeadingNumber(const QString& text)
{
    quint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The cap is applied after each digit, so the 64-bit product cannot overflow:
        // "99999999999" settles at 4294967295, while "12a" gives 12.
        value = std::min<quint64>(value * 10 + static_cast<quint64>(c.unicode() - u'0'), 0xFFFFFFFFu);
    }
    return static_cast<quint32>(value);
}

// A missing attribute counts as no, and letter case is ignored, so "yes" and "Yes" both pass.
bool IsYes(const std::optional<QString>& text)
{
    return text && text->toUpper() == QStringLiteral("YES");
}

// The result is the index in kModes, so the array must keep the order of the configuration mode
// values in the header: "By_DLL" is at index 3, kConfigByDll. The comparison is case sensitive,
// and an unknown text gives -1, which ReadProtocol refuses.
int ConfigurationMode(const QString& text)
{
    static const char* const kModes[] = {"None", "By_Appcnfg", "By_Pcconf", "By_DLL", "By_Old"};
    for (int mode = 0; mode < 5; ++mode)
        if (text == QLatin1String(kModes[mode]))
            return mode;
    return -1;
}

} // namespace

// One reading of the file; every step fills m_strError and answers false
// when the reading must stop.
class CAppInfo::Reader
{
public:
    explicit Reader(CAppInfo& info) : m_info(info) {}

    // The && chain skips the later sections once one fails. ReadBoards uses the lists and defaults
    // that ReadChannelTypes has filled; protocols and tools depend on no other section.
    bool ReadSections(xmlNode* root)
    {
        ReadRootTexts(root);
        return ReadChannelTypes(root) && ReadBoards(root) && ReadProtocols(root) && ReadTools(root);
    }

private:
    // The attribute's text; a missing one fills message 1109 and answers nothing.
    std::optional<QString> Attribute(xmlNode* element, const char* name)
    {
        std::optional<QString> text = ConsoleXmlAttribute(element, name);
        // The text is filled even when the caller treats the attribute as optional, so m_strError
        // can be non-empty after a reading that succeeded.
        if (!text)
            m_info.m_strError = CAppFormat::Format(ConsoleString(kAttributeErrorId),
                                                   {"getNamedItem", kAttributeMissingCode, name});
        return text;
    }

    // A number within [0, limit]; a larger one stops the reading with 300.
    bool Number(xmlNode* element, const char* name, quint32 limit, quint32& value, bool required)
    {
        std::optional<QString> text = Attribute(element, name);
        // A missing optional attribute leaves value untouched, so the caller sets its default
        // before the call.
        if (!text)
            return !required;
        // The number is stored before the range check, so value must not be used as an index after
        // a false result.
        value = LeadingNumber(*text);
        if (value <= limit)
            return true;
        // The message names element and attribute, for example "CHANNEL_TYPE type" when the file
        // gives type 20 and the limit is 19.
        m_info.m_strError = CAppFormat::Format(
            ConsoleString(kNotSupportedId), {QString::fromUtf8(reinterpret_cast<const char*>(element->name)) +
                                             QLatin1Char(' ') + QLatin1String(name)});
        return false;
    }

    // Leaves value as the caller set it when the attribute is missing; that is a failure only if
    // the attribute is required.
    bool Text(xmlNode* element, const char* name, QString& value, bool required)
    {
        std::optional<QString> text = Attribute(element, name);
        if (text)
            value = *text;
        return text || !required;
    }

    // These texts are optional: an absent one keeps the value the member already had. They are
    // read past Attribute(), so their absence leaves m_strError alone.
    void ReadRootTexts(xmlNode* root)
    {
        if (std::optional<QString> text = ConsoleXmlAttribute(root, "manufacturer"))
            m_info.m_strManufacturer = *text;
        if (std::optional<QString> text = ConsoleXmlAttribute(root, "title"))
            m_info.m_strTitle = *text;
        if (std::optional<QString> text = ConsoleXmlAttribute(root, "description"))
            m_info.m_strDescription = *text;
        if (std::optional<QString> text =
                ConsoleXmlPathAttribute(root, QStringLiteral("APPLICATION//@CommandLine"), "CommandLine"))
            m_info.m_strCommandLine = *text;
    }

    bool ReadChannelTypes(xmlNode* root)
    {
        for (xmlNode* section : ConsoleXmlDescendants(root, "CHANNEL_TYPE_DEFINITION"))
            for (xmlNode* type : ConsoleXmlDescendants(section, "CHANNEL_TYPE"))
                if (!ReadChannelType(type))
                    return false;
        return true;
    }

    bool ReadChannelType(xmlNode* element)
    {
        // An element without a type attribute falls back on the type read last, or 0 at the start;
        // the member is updated only once the number has passed its check.
        quint32 type = static_cast<quint32>(m_info.m_nCurrentChannelType);
        if (!Number(element, "type", kChannelTypeCount - 1, type, false))
            return false;
        m_info.m_nCurrentChannelType = static_cast<int>(type);
        if (std::optional<QString> name = Attribute(element, "type_string"))
            SetFixedText(m_info.m_channelTypeNames[type], *name);
        // Filling restarts at index 0 without clearing the row. Entries after the last PROTOCOL
        // keep what they held, which is the constructor's 0xFE unless this type was filled before.
        m_info.m_nProtocolCount = 0;
        for (xmlNode* protocol : ConsoleXmlDescendants(element, "PROTOCOL")) {
            quint32 identifier = 0;
            // The limit is 0xFD because 0xFE and 0xFF mark unused and removed entries in the same
            // list; a real identifier with such a value could not be told from a marker.
            if (!Number(protocol, "identifier", kProtocolUnused - 1, identifier, true))
                return false;
            if (m_info.m_nProtocolCount >= kProtocolListSize)
                return NotSupported("PROTOCOL identifier");
            m_info.m_channelTypeProtocols[type][m_info.m_nProtocolCount++] =
                static_cast<unsigned char>(identifier);
            // When several protocols of a type are marked as default, the last one read wins.
            if (IsYes(ConsoleXmlAttribute(protocol, "is_default_protocol")))
                m_info.m_channelTypeDefault[type] = static_cast<unsigned char>(identifier);
        }
        return true;
    }

    bool NotSupported(const char* what)
    {
        m_info.m_strError = CAppFormat::Format(ConsoleString(kNotSupportedId), {what});
        return false;
    }

    bool ReadBoards(xmlNode* root)
    {
        for (xmlNode* section : ConsoleXmlDescendants(root, "BOARD_DEFINITION")) {
            ReadBoardDefinition(section);
            for (xmlNode* board : ConsoleXmlDescendants(section, "BOARD"))
                if (!ReadBoard(board))
                    return false;
        }
        return true;
    }

    // The limit and the name are both optional, and nothing here stops the reading. A limit of 12
    // is lowered to 9 with a message, and the boards are still read.
    void ReadBoardDefinition(xmlNode* section)
    {
        if (std::optional<QString> text = ConsoleXmlAttribute(section, "max_number_of_configured_boards")) {
            m_info.m_max_number_of_configured_boards = LeadingNumber(*text);
            if (m_info.m_max_number_of_configured_boards > kMaxConfiguredBoards) {
                m_info.m_max_number_of_configured_boards = kMaxConfiguredBoards;
                m_info.m_host.showMessage(ConsoleString(kTooManyBoardsId), ConsoleMessageIcon::None);
            }
        }
        if (std::optional<QString> text = ConsoleXmlAttribute(section, "board_configuration_name"))
            m_info.m_strBoardConfigurationName = *text;
    }

    bool ReadBoard(xmlNode* element)
    {
        // A board without an identifier goes to row 0, not to the row of the board before it.
        quint32 identifier = 0;
        if (!Number(element, "identifier", kBoardTypeCount - 1, identifier, false))
            return false;
        m_info.m_nCurrentBoard = static_cast<int>(identifier);
        st_board_type& board = m_info.m_boards[identifier];
        QString name;
        QString identification;
        std::optional<QString> channels;
        // The three required attributes are fetched before the row is written, so a board lacking
        // one of them leaves its row unchanged.
        if (!Text(element, "name", name, true) || !Text(element, "identification_gb", identification, true) ||
            !(channels = Attribute(element, "number_of_channel")))
            return false;
        SetFixedText(board.name, name);
        SetFixedText(board.identification, identification);
        quint32 count = LeadingNumber(*channels);
        // A count of 12 is stored as 10 after a message, and the reading goes on. The cap applies
        // to this count only: CHANNEL elements are accepted for numbers up to 254.
        if (count > kMaxChannelsPerBoard) {
            count = kMaxChannelsPerBoard;
            m_info.m_host.showMessage(ConsoleString(kTooManyChannelsId), ConsoleMessageIcon::None);
        }
        board.number_of_channel = static_cast<unsigned char>(count);
        if (!ReadConversions(element, board))
            return false;
        for (xmlNode* channel : ConsoleXmlDescendants(element, "CHANNEL"))
            if (!ReadChannel(channel, board))
                return false;
        return true;
    }

    // The field holds ten identifiers of one byte each, so an eleventh CONVERSION or a value above
    // 255 stops the reading.
    bool ReadConversions(xmlNode* element, st_board_type& board)
    {
        int index = 0;
        for (xmlNode* conversion : ConsoleXmlDescendants(element, "CONVERSION")) {
            if (index >= kBoardIdentifierCount)
                return NotSupported("CONVERSION board_identifier");
            quint32 identifier = 0;
            if (!Number(conversion, "board_identifier", 0xFF, identifier, true))
                return false;
            board.board_identifiers[index++] = static_cast<unsigned char>(identifier);
        }
        return true;
    }

    // Builds one channel row in a fixed order: the type's protocol list and default first, then
    // the channel's own default, then removals, then additions. The number and type are checked
    // beforehand because both are used as array indexes.
    bool ReadChannel(xmlNode* element, st_board_type& board)
    {
        quint32 number = 0;
        quint32 type = 0;
        if (!Number(element, "number", kChannelRowCount - 1, number, true) ||
            !Number(element, "type", kChannelTypeCount - 1, type, true))
            return false;
        m_info.m_nCurrentChannel = static_cast<int>(number);
        st_channel_type& channel = board.channels[number];
        channel.channel_type = static_cast<unsigned char>(type);
        // The list is copied, so the removals and additions below change this channel only and
        // leave its type's list intact for other channels.
        std::memcpy(channel.protocols, m_info.m_channelTypeProtocols[type], kProtocolListSize);
        // The type's default stands unless the channel names its own, as a missing optional
        // attribute leaves defaultProtocol unchanged.
        quint32 defaultProtocol = m_info.m_channelTypeDefault[type];
        if (!Number(element, "default_protocol_identifier", kProtocolCount - 1, defaultProtocol, false))
            return false;
        channel.default_protocol = static_cast<unsigned char>(defaultProtocol);
        if (!ReadConversions(element, board))
            return false;
        // Removals run before additions, so a protocol named in both ends up at the front of the
        // list. Neither step touches default_protocol.
        for (xmlNode* removed : ConsoleXmlDescendants(element, "DELETE_PROTOCOL")) {
            quint32 identifier = 0;
            if (!Number(removed, "identifier", kProtocolUnused - 1, identifier, true))
                return false;
            DeleteProtocol(channel, static_cast<unsigned char>(identifier));
        }
        for (xmlNode* added : ConsoleXmlDescendants(element, "ADD_PROTOCOL")) {
            quint32 identifier = 0;
            if (!Number(added, "identifier", kProtocolUnused - 1, identifier, true))
                return false;
            AddProtocol(channel, static_cast<unsigned char>(identifier));
        }
        return true;
    }

    static void DeleteProtocol(st_channel_type& channel, unsigned char identifier)
    {
        // Only the first match is marked, and no entry moves up. The marker is not 0xFE, so
        // AddProtocol still counts the place as used: removing 5 from {1, 5, 0xFE} gives {1, 0xFF,
        // 0xFE}.
        for (unsigned char& entry : channel.protocols)
            if (entry == identifier) {
                entry = kProtocolRemoved;
                return;
            }
    }

    // Put first, the others one place back; a list whose first unused entry
    // is its last one (or that has none) is full and stays as it is.
    static void AddProtocol(st_channel_type& channel, unsigned char identifier)
    {
        // Finds the length of the list as the index of its first 0xFE entry. Refusing index 254
        // keeps at least one 0xFE at the end after the shift.
        int unused = 0;
        while (unused < kProtocolListSize && channel.protocols[unused] != kProtocolUnused)
            ++unused;
        if (unused >= kProtocolListSize - 1)
            return;
        // The source and target overlap, which memmove allows and memcpy does not. Adding 7 and
        // then 9 to {1, 0xFE} gives {9, 7, 1, 0xFE}, so the last addition comes first.
        std::memmove(channel.protocols + 1, channel.protocols, kProtocolListSize - 1);
        channel.protocols[0] = identifier;
    }

    bool ReadProtocols(xmlNode* root)
    {
        for (xmlNode* element : ConsoleXmlDescendants(root, "PROTOCOL_DESCRIPTION"))
            if (!ReadProtocol(element))
                return false;
        return true;
    }

    // Fills the row step by step, so a required text missing late leaves the earlier fields
    // stored, the mode among them. Identifier and mode are checked before the row is touched.
    bool ReadProtocol(xmlNode* element)
    {
        quint32 identifier = 0;
        QString configuration;
        if (!Number(element, "identifier", kProtocolCount - 1, identifier, true) ||
            !Text(element, "configuration", configuration, true))
            return false;
        const int mode = ConfigurationMode(configuration);
        if (mode < 0)
            return NotSupported("PROTOCOL_DESCRIPTION configuration");
        st_protocol_info& row = m_info.m_protocols[identifier];
        row.configuration_mode = mode;
        QString manufacturer;
        QString comment;
        QString name;
        QString nameJp;
        if (!Text(element, "manufacturer", manufacturer, true))
            return false;
        SetFixedText(row.manufacturer, manufacturer);
        // The result is ignored because a comment is optional; a missing one stores an empty text.
        Text(element, "comment", comment, false);
        SetFixedText(row.comment, comment);
        if (!Text(element, "name", name, true) || !Text(element, "name_jp", nameJp, true))
            return false;
        SetFixedText(row.name, name);
        SetFixedText(row.name_jp, nameJp);
        // Library names are required only for By_DLL. Rows of the other modes succeed here and
        // their library fields are not written.
        return mode != kConfigByDll || ReadProtocolLibrary(element, row);
    }

    bool ReadProtocolLibrary(xmlNode* element, st_protocol_info& row)
    {
        QString dll;
        QString dllJp;
        if (!Text(element, "dll_name", dll, true) || !Text(element, "dll_name_jp", dllJp, true))
            return false;
        SetFixedText(row.dll_name, dll);
        SetFixedText(row.dll_name_jp, dllJp);
        // The flag is only ever set: anything but yes leaves it at the constructor's 0.
        if (IsYes(ConsoleXmlAttribute(element, "is_multi_config")))
            row.is_multi_config = 1;
        return true;
    }

    // All three attributes of a tool are required, and a missing one ends the reading. Tools
    // appended before that stay in the list.
    bool ReadTools(xmlNode* root)
    {
        for (xmlNode* section : ConsoleXmlDescendants(root, "NODE_TOOLS"))
            for (xmlNode* element : ConsoleXmlDescendants(section, "TOOL")) {
                // The unique_ptr frees the tool if an attribute is missing. Ownership passes to
                // m_tools only at release(), once the tool is complete, and the destructor deletes
                // it from there.
                auto tool = std::make_unique<st_node_tool>();
                std::memset(tool.get(), 0, sizeof(st_node_tool));
                QString name;
                QString comment;
                QString execute;
                if (!Text(element, "name", name, true) || !Text(element, "comment", comment, true) ||
                    !Text(element, "execute", execute, true))
                    return false;
                SetFixedText(tool->name, name);
                SetFixedText(tool->comment, comment);
                SetFixedText(tool->execute, execute);
                m_info.m_tools.append(tool.release());
            }
        return true;
    }

    CAppInfo& m_info;
};

CAppInfo::CAppInfo(ConsoleMessageHost& host)
    : m_host(host), m_boards(new st_board_type[kBoardTypeCount]),
      m_protocols(new st_protocol_info[kProtocolCount])
{
    // The row types are plain arrays and numbers, so a byte fill is valid. A zero
    // number_of_channel is what marks a board type as unknown.
    std::memset(m_boards.get(), 0, sizeof(st_board_type) * kBoardTypeCount);
    std::memset(m_protocols.get(), 0, sizeof(st_protocol_info) * kProtocolCount);
    // Zero is a valid mode, kConfigNone, so protocols the file does not describe need a value of
    // their own.
    for (int protocol = 0; protocol < kProtocolCount; ++protocol)
        m_protocols[protocol].configuration_mode = kConfigNotDescribed;
    // The lists must start as 0xFE, since 0 passes as a protocol identifier and AddProtocol looks
    // for 0xFE to find the end.
    std::memset(m_channelTypeProtocols, kProtocolUnused, sizeof(m_channelTypeProtocols));
}

CAppInfo::~CAppInfo()
{
    // The list holds raw owning pointers; anyone who borrowed one from Tools() must drop it before
    // this object goes.
    qDeleteAll(m_tools);
}

int CAppInfo::Load(const QString& programFolder)
{
    // Stored before the file is opened, so GetFile() gives the path tried even when Load fails.
    // Nothing is cleared for a second call: tools would be appended again.
    m_strFile = korvo::platform::joinPath(programFolder, QStringLiteral("xml/KORVO_Consoleinfo.xml"));
    // Opening the file first separates a file that cannot be opened, message 32113, from one that
    // opens but does not parse.
    QFile probe(m_strFile);
    if (!probe.open(QIODevice::ReadOnly)) {
        m_host.showMessage(ConsoleString(kOpenFailedId).arg(m_strFile), ConsoleMessageIcon::None);
        return 0;
    }
    probe.close();
    ConsoleXmlDocument document;
    if (!document.Load(m_strFile, true)) {
        m_host.showMessage(document.ParseErrorText(m_strFile), ConsoleMessageIcon::None);
        return 0;
    }
    if (!document.Root()) {
        m_strError = CAppFormat::Format(ConsoleString(kDocumentErrorId), {"get_documentElement", 0});
        m_host.showMessage(m_strError, ConsoleMessageIcon::None);
        return 0;
    }
    // Reader has filled m_strError at the point of failure, so it is shown as it stands.
    if (!Reader(*this).ReadSections(document.Root())) {
        m_host.showMessage(m_strError, ConsoleMessageIcon::None);
        document.Abort();
        return 0;
    }
    return 1;
}

// Hands out a pointer into the live table, so writing through it changes the description. For a
// board type of 255 or more it shows a message and leaves *row unset.
int CAppInfo::GetTabCardInfo(st_board_type** row, quint32 boardType)
{
    if (boardType >= kBoardTypeCount) {
        m_host.showMessage(
            CAppFormat::Format(ConsoleString(kNotSupportedId), {"CAppInfo::GetTabCardInfo: BOARD TYPE"}),
            ConsoleMessageIcon::None);
        return 0;
    }
    *row = &m_boards[boardType];
    return 1;
}

// Unlike GetTabCardInfo it copies the whole row, so the caller's changes do not reach the table.
int CAppInfo::GetTabProtocolInfo(st_protocol_info* row, quint32 protocol)
{
    if (protocol >= kProtocolCount) {
        m_host.showMessage(
            CAppFormat::Format(ConsoleString(kNotSupportedId), {"CAppInfo::GetTabProtocolInfo: PROTOCOL"}),
            ConsoleMessageIcon::None);
        return 0;
    }
    *row = m_protocols[protocol];
    return 1;
}

// Of the values an unsigned char can hold, only 255 lies outside the table; it gives 0, the same
// answer as an unknown board type.
unsigned char CAppInfo::GetNbChan(unsigned char boardType) const
{
    return boardType < kBoardTypeCount ? m_boards[boardType].number_of_channel : 0;
}

// Fails without a message, leaving *protocol alone. The channel is checked against the 255 rows
// and not against number_of_channel, so success does not show that the channel was described.
int CAppInfo::GetDefaultProtocol(unsigned char* protocol, quint32 boardType, quint32 channel) const
{
    if (boardType >= kBoardTypeCount || channel >= kChannelRowCount)
        return 0;
    *protocol = m_boards[boardType].channels[channel].default_protocol;
    return 1;
}

// Out-of-range protocols give the same 254 as those the file never described, so callers have one
// value to test.
int CAppInfo::GetConfigMode(quint32 protocol) const
{
    return protocol < kProtocolCount ? m_protocols[protocol].configuration_mode : kConfigNotDescribed;
}

// Picks the Japanese or the standard library name by the console's language; a number outside the
// table gives an empty text.
QString CAppInfo::GetProtocolDllName(quint32 protocol) const
{
    if (protocol >= kProtocolCount)
        return QString();
    const st_protocol_info& row = m_protocols[protocol];
    return FixedText(IsJapaneseConsole() ? row.dll_name_jp : row.dll_name);
}

QString CAppInfo::GetSerialLineDllName()
{
    return QStringLiteral("LinePrefs.dll");
}

// There is no range check: channelType must be from 0 to 19.
QString CAppInfo::ChannelTypeName(int channelType) const
{
    return FixedText(m_channelTypeNames[channelType]);
}
