// Reading and writing configuration.ini, keeping DescCnf.ini complete and
// writing the header of every channel into the general listing.

#include "ConfigSettings.h"

#include "ConfigSettingsHost.h"
#include "ConsoleStrings.h"
#include "ConsoleText.h"
#include "DescCnfKeys.h"
#include "WorkspaceNode.h"

#include "NativePath.h"
#include "NxSrcWin.h"
#include "PrivateProfile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <optional>

namespace {

// Loads one configuration's settings into CConfigSettings, writes them back and keeps the
// description and listing files, while ConfigSettingsHost supplies the folder, boards, channels,
// log options and messages. ReadVersion has to run before Read, which compares the software
// version with the file's, and before Write, which stores it. Reload moves the host to another
// folder, runs Read and has the workspace rebuilt. The target that Read finds goes out through
// FillBoardNode and FillChannelNode, but Write takes it from the host, not from the members.
constexpr quint16 kNone = 0xFFFF;
// Only channels whose protocol reports this mode get a place in the general listing.
constexpr quint32 kConfigModeByDll = 3;
constexpr qsizetype kNumberUnits = 100;

constexpr int kIdServicePack = 7;
constexpr int kIdMajorVersion = 8;
constexpr int kIdMinorVersion = 9;
constexpr int kIdRevision = 10;
constexpr int kIdConfigPath = 4;

constexpr unsigned kMsgListingModule = 304;
constexpr unsigned kMsgListingDate = 305;
constexpr unsigned kMsgListingName = 307;
constexpr unsigned kMsgDescription = 311;
constexpr unsigned kMsgListingError = 312;
constexpr unsigned kMsgUnknownTarget = 333;
constexpr unsigned kMsgWriteError = 1139;
// Filled in by QString::arg, so the text needs a %1 marker, unlike messages 304, 305, 307 and 311,
// which are printf formats.
constexpr unsigned kMsgAddKeyError = 33064;

const QString kSectionVersion = QStringLiteral("Version");
const QString kSectionGeneral = QStringLiteral("General_parameters");
const QString kSectionConfiguration = QStringLiteral("Configuration");

// Passed as the default when a date is read, so getting it back means the key is missing.
const QString kNoDate = QStringLiteral("No Date");
// Stands for a missing description: no description holds it.
const QString kNoDescription = QStringLiteral("µµµµ");

const QString kSettingsFileName = QStringLiteral("configuration.ini");
const QString kListingFileName = QStringLiteral("\\protocol configuration.lst");

// A number as the C library's %d reads it: blanks, a sign, at least one digit.
std::optional<long long> scanNumber(const QString& text, qsizetype& position)
{
    while (position < text.size() && text[position].isSpace())
        ++position;
    qsizetype start = position;
    if (position < text.size() && (text[position] == QLatin1Char('-') || text[position] == QLatin1Char('+')))
        ++position;
    qsizetype digits = position;
    // isDigit also accepts digits of other scripts; the bound 0x80 shuts them out.
    while (position < text.size() && text[position].isDigit() && text[position].unicode() < 0x80)
        ++position;
    if (position == digits)
        return std::nullopt;
    // Twelve characters, sign included, fit in a long long, so a longer run of digits is cut
    // instead of overflowing. The position has still passed the whole run.
    return text.mid(start, position - start).left(12).toLongLong();
}

// How many of count numbers separated by '.' the text gives, as "%d.%d..." would.
int scanDotted(const QString& text, long long* numbers, int count)
{
    // With four numbers asked for, "10.0.x" gives 2, as no digit follows the second dot. Text
    // after the last number asked for is not looked at.
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (position >= text.size() || text[position] != QLatin1Char('.'))
                return i;
            ++position;
        }
        std::optional<long long> number = scanNumber(text, position);
        if (!number)
            return i;
        numbers[i] = *number;
    }
    return count;
}

// "%d.%d" as major * 65536 + minor; 0 for another form.
long long versionValue(const QString& text)
{
    long long parts[2] = {0, 0};
    if (scanDotted(text, parts, 2) != 2)
        return 0;
    // "1.2" becomes 1 * 65536 + 2 = 65538, so versions compare as plain numbers and 1.10 ranks
    // above 1.9.
    return parts[0] * 65536 + parts[1];
}

QString decimal(quint32 value)
{
    return QString::number(value);
}

quint32 readNumber(const QString& path, const QString& section, const QString& key, quint32 current)
{
    // The current value serves as the default text, so a key missing from the file leaves the
    // setting as it was.
    QString text = korvo::profile::readProfileString(path, section, key, decimal(current), kNumberUnits);
    return static_cast<quint32>(korvo::profile::leadingNumber(text));
}

QString formatted(unsigned id, int number)
{
    // The message is itself the printf format and must hold one int conversion. QString::asprintf
    // reads the format as UTF-8.
    return QString::asprintf(ConsoleString(id).toUtf8().constData(), number);
}

QString formatted(unsigned id, const QString& text)
{
    return QString::asprintf(ConsoleString(id).toUtf8().constData(), text.toUtf8().constData());
}

// Files the console creates are UTF-16LE with the byte-order mark.
void createAsUnicode(const QString& path)
{
    if (!QFileInfo::exists(korvo::platform::toNativePath(path)))
        korvo::profile::makeProfileUnicode(path);
}

int readSetting(int id, int fallback)
{
    int value = fallback;
    if (!NxSrcWin_GetParamInt(id, &value, static_cast<char16_t*>(nullptr)))
        return fallback;
    return value;
}

} // namespace

CConfigSettings::CConfigSettings(ConfigSettingsHost& host)
    : m_host(host), m_strSoftVersion(QStringLiteral("1.0")), m_wSoftServicePack(0)
{
    // The numeric members have no value before this call.
    SetDefaults();
}

void CConfigSettings::SetDefaults()
{
    // The software's own version comes from the settings store, not from the
    // file, and stays.
    m_bShowWorkspace = 1;
    m_bShowMessageView = 1;
    m_strFileVersion = QStringLiteral("1.0");
    m_wFileServicePack = 0;
    m_wModuleType = kNone;
    m_wProtocol = kNone;
    std::fill(std::begin(m_byIpAddress), std::end(m_byIpAddress), quint8(0));
    m_bExpertMode = 0;
    m_bNoTarget = 0;
    m_bModified = 0;
    m_bRun = 1;
}

void CConfigSettings::ReadVersion()
{
    int major = readSetting(kIdMajorVersion, 1);
    int minor = readSetting(kIdMinorVersion, 0);
    m_strSoftVersion = QStringLiteral("%1.%2").arg(major).arg(minor);
    int servicePack = readSetting(kIdServicePack, 0);
    int revision = readSetting(kIdRevision, 0);
    // Both numbers share the low byte: service pack 2 and revision 3 give 0x02 | 0x30 = 0x32,
    // stored as 50.
    m_wSoftServicePack = static_cast<quint16>((servicePack & 0xFF) | ((revision * 16) & 0xFF));
}

QString CConfigSettings::SettingsFile() const
{
    return m_host.configDir() + QLatin1Char('\\') + kSettingsFileName;
}

QString CConfigSettings::DescriptionFile() const
{
    return m_host.configDir() + QLatin1Char('\\') + QString::fromUtf16(DescCnfFileName);
}

int CConfigSettings::Read()
{
    using korvo::profile::readProfileString;
    // Because the current value is the fallback for a missing key, values from a configuration
    // read earlier would otherwise show through.
    SetDefaults();
    QString path = SettingsFile();

    m_strFileVersion =
        readProfileString(path, kSectionVersion, QStringLiteral("Version"), m_strFileVersion, kNumberUnits);
    m_wFileServicePack = static_cast<quint16>(
        readNumber(path, kSectionVersion, QStringLiteral("Service_pack"), m_wFileServicePack));
    m_bExpertMode =
        static_cast<qint32>(readNumber(path, kSectionGeneral, QStringLiteral("Expert_mode"), m_bExpertMode));
    // The three log options live in the host, which SetDefaults does not reset: a missing key
    // keeps the host's present value.
    m_host.setMaxLogSize(
        readNumber(path, kSectionGeneral, QStringLiteral("Maximum_log_file_size"), m_host.maxLogSize()));
    m_host.setAddDate(
        readNumber(path, kSectionGeneral, QStringLiteral("Add_date_to_messages"), m_host.addDate()));
    m_host.setAddLevel(
        readNumber(path, kSectionGeneral, QStringLiteral("Add_level_to_messages"), m_host.addLevel()));
    m_bShowWorkspace = static_cast<qint32>(
        readNumber(path, kSectionGeneral, QStringLiteral("Show_workspace"), m_bShowWorkspace));
    m_bShowMessageView = static_cast<qint32>(
        readNumber(path, kSectionGeneral, QStringLiteral("Show_message_view"), m_bShowMessageView));
    m_bRun = static_cast<qint32>(readNumber(path, kSectionGeneral, QStringLiteral("Run"), m_bRun));

    QString none = decimal(kNone);
    QString moduleText =
        readProfileString(path, kSectionConfiguration, QStringLiteral("Module_type"), none, kNumberUnits);
    // Comparing with the default text lets a missing key pass without a message. An unknown type
    // is reported and leaves m_wModuleType at kNone.
    if (moduleText != none) {
        quint32 moduleType = static_cast<quint32>(korvo::profile::leadingNumber(moduleText));
        // Type 1 is replaced before the host is asked, so m_wModuleType never becomes 1.
        if (moduleType == 1)
            moduleType = 2;
        if (moduleType < kNone && m_host.isBoardTypeKnown(moduleType)) {
            m_wModuleType = static_cast<quint16>(moduleType);
        } else {
            m_host.showMessage(ConsoleString(kMsgUnknownTarget), ConsoleMessageIcon::None);
        }
    }
    // Covers a missing and a refused module type alike. A missing protocol does not count here,
    // only in IsTargetDefined.
    if (m_wModuleType == kNone)
        m_bNoTarget = 1;

    m_wProtocol = static_cast<quint16>(
        readNumber(path, kSectionConfiguration, QStringLiteral("Protocol"), m_wProtocol));

    QString address = readProfileString(path, kSectionConfiguration, QStringLiteral("IP_address"),
                                        QStringLiteral("0.0.0.0"), kNumberUnits);
    long long bytes[4] = {0, 0, 0, 0};
    if (scanDotted(address, bytes, 4) == 4) {
        for (int i = 0; i < 4; ++i) {
            if (bytes[i] >= 0 && bytes[i] <= 255)
                m_byIpAddress[i] = static_cast<quint8>(bytes[i]);
        }
    }

    // Without a target the versions are not compared and m_bModified stays 0.
    if (m_bNoTarget == 1)
        return 1;

    // File 1.2 gives 65538 and software 1.3 gives 65539, so the settings count as modified; at
    // equal versions the service pack decides. A file without a version is taken as 1.0, one in
    // another form as 0.
    long long fileVersion = versionValue(m_strFileVersion);
    long long softVersion = versionValue(m_strSoftVersion);
    if (fileVersion < softVersion || (fileVersion == softVersion && m_wFileServicePack < m_wSoftServicePack))
        m_bModified = 1;
    return 1;
}

int CConfigSettings::Write()
{
    QString path = SettingsFile();
    // Has to come before the first key, because createAsUnicode acts only on a file that does not
    // exist yet.
    createAsUnicode(path);
    auto write = [&](const QString& section, const QString& key, const QString& value) {
        if (korvo::profile::writeProfileString(path, section, key, value))
            return true;
        m_host.showMessage(ConsoleString(kMsgWriteError), ConsoleMessageIcon::None);
        return false;
    };

    // Only board 1 and its channel 0 are stored.
    std::optional<ConsoleBoard> board = m_host.findBoardNode(1);
    int protocol = m_host.channelProtocol(1, 0);

    // The chain stops at the first key that fails. Keys already written stay in the file, and
    // m_bModified keeps its value.
    if (!write(kSectionVersion, QStringLiteral("Version"), m_strSoftVersion) ||
        !write(kSectionVersion, QStringLiteral("Service_pack"), decimal(m_wSoftServicePack)) ||
        !write(kSectionGeneral, QStringLiteral("Expert_mode"),
               decimal(static_cast<quint32>(m_bExpertMode))) ||
        !write(kSectionGeneral, QStringLiteral("Maximum_log_file_size"), decimal(m_host.maxLogSize())) ||
        !write(kSectionGeneral, QStringLiteral("Add_date_to_messages"), decimal(m_host.addDate())) ||
        !write(kSectionGeneral, QStringLiteral("Add_level_to_messages"), decimal(m_host.addLevel())) ||
        !write(kSectionGeneral, QStringLiteral("Show_workspace"),
               decimal(static_cast<quint32>(m_bShowWorkspace))) ||
        !write(kSectionGeneral, QStringLiteral("Run"), decimal(static_cast<quint32>(m_bRun))) ||
        !write(kSectionGeneral, QStringLiteral("Show_message_view"),
               decimal(static_cast<quint32>(m_bShowMessageView))))
        return 0;

    // Without a board the whole section goes, so that an earlier target is not read again. This
    // has to precede the Protocol key, which lies in the same section and would be deleted with
    // it.
    if (board) {
        if (!write(kSectionConfiguration, QStringLiteral("Module_type"), decimal(board->boardType)))
            return 0;
    } else if (!korvo::profile::deleteProfileSection(path, kSectionConfiguration)) {
        m_host.showMessage(ConsoleString(kMsgWriteError), ConsoleMessageIcon::None);
        return 0;
    }
    if (protocol >= 0 &&
        !write(kSectionConfiguration, QStringLiteral("Protocol"), decimal(static_cast<quint32>(protocol))))
        return 0;
    if (board) {
        const quint8* ip = board->address;
        QString address = QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
        if (!write(kSectionConfiguration, QStringLiteral("IP_address"), address))
            return 0;
        createAsUnicode(DescriptionFile());
        if (!WriteDescriptionKey(QString::fromUtf16(DescCnfKeyBoardNumber),
                                 QString::number(m_host.countBoards())))
            return 0;
    }
    m_bModified = 0;
    return 1;
}

int CConfigSettings::Reload()
{
    std::array<char16_t, NxSrcWinValueUnits> folder{};
    // Without a readable configuration folder the current one stays.
    if (!NxSrcWin_GetParam(kIdConfigPath, folder.data(), static_cast<char16_t*>(nullptr)))
        return 0;
    QString configDir = QString::fromUtf16(folder.data());
    // The folder changes first because Read builds its path from the host's configDir; the
    // workspace is rebuilt last, once the members hold the new settings.
    m_host.setConfigDir(configDir);
    m_host.pointLogsAt(configDir);
    Read();
    m_host.rebuildWorkspace();
    return 1;
}

QString CConfigSettings::GetConfigName() const
{
    QString folder = m_host.configDir();
    // Either separator will do: a folder ending in \cfg\Line1 gives Line1. Without a separator, or
    // with one at the very end, the name is empty.
    qsizetype cut = std::max(folder.lastIndexOf(QLatin1Char('\\')), folder.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : folder.mid(cut + 1);
}

bool CConfigSettings::WriteDescriptionKey(const QString& key, const QString& value)
{
    if (korvo::profile::writeProfileString(DescriptionFile(), QString::fromUtf16(DescCnfSection), key, value))
        return true;
    m_host.showMessage(ConsoleString(kMsgAddKeyError).arg(key), ConsoleMessageIcon::Error);
    return false;
}

void CConfigSettings::UpdateDescription(const QString& configName)
{
    using korvo::profile::readProfileString;
    QString path = DescriptionFile();
    QString section = QString::fromUtf16(DescCnfSection);
    QString today = m_host.currentDateTime().date().toString(QString::fromUtf16(DescCnfDateFormat));
    createAsUnicode(path);
    const QString create = QString::fromUtf16(DescCnfKeyCreate);
    const QString description = QString::fromUtf16(DescCnfKeyDescription);
    const QString modification = QString::fromUtf16(DescCnfKeyModif);
    // A key that cannot be written is told, and the rest is left.
    if (readProfileString(path, section, create, kNoDate) == kNoDate) {
        if (!WriteDescriptionKey(create, today))
            return;
        // Looked at only when the creation date was missing, so a file that has the date but no
        // description stays as it is.
        if (readProfileString(path, section, description, kNoDescription) == kNoDescription &&
            !WriteDescriptionKey(description, formatted(kMsgDescription, configName)))
            return;
    }
    // A date already there is left alone: this fills a gap and does not renew the date at each
    // call.
    if (readProfileString(path, section, modification, kNoDate) == kNoDate)
        WriteDescriptionKey(modification, today);
}

void CConfigSettings::WriteGeneralListing()
{
    // One file for every channel: each channel's header and listing follow
    // the previous channel's. It replaces the old listing only when whole.
    QSaveFile file(korvo::platform::toNativePath(m_host.configDir() + QLatin1Char('\\') + kListingFileName));
    // WriteChannelListing sets this at the first channel it writes. While it is false there is
    // nothing to commit, and the old listing stays.
    bool opened = false;
    int boards = m_host.countBoards();
    // Boards count from 1, channels from 0.
    for (int board = 1; board <= boards; ++board) {
        int channels = m_host.boardChannelCount(board);
        for (int channel = 0; channel < channels; ++channel) {
            if (!WriteChannelListing(board, channel, file, opened)) {
                // QSaveFile writes to a temporary file until commit, so giving up here leaves the
                // old listing untouched.
                file.cancelWriting();
                m_host.showMessage(ConsoleString(kMsgListingError), ConsoleMessageIcon::None);
                return;
            }
        }
    }
    if (opened && !file.commit())
        m_host.showMessage(ConsoleString(kMsgListingError), ConsoleMessageIcon::None);
}

bool CConfigSettings::WriteChannelListing(int board, int channel, QSaveFile& file, bool& opened)
{
    int protocol = m_host.channelProtocol(board, channel);
    // A channel to be skipped returns true, since false would make the caller drop the whole
    // listing.
    if (protocol < 0 || m_host.configMode(static_cast<quint32>(protocol)) != kConfigModeByDll ||
        !m_host.hasOpenChannelDocument(board, channel))
        return true;
    if (!opened) {
        // The byte-order mark goes in once, at the opening; later channels write straight after
        // the previous one.
        if (!file.open(QIODevice::WriteOnly) || file.write("\xFF\xFE", 2) != 2)
            return false;
        opened = true;
    }
    QString rule = QLatin1Char('+') + QString(63, QLatin1Char('-')) + QStringLiteral("+\r\n");
    QString header =
        rule + formatted(kMsgListingModule, board) + rule +
        formatted(kMsgListingDate, CLocaleTimeText(m_host.currentDateTime())) +
        QString::asprintf("| VERSION = %s SERVICE PACK = %d\r\n", m_strSoftVersion.toUtf8().constData(),
                          static_cast<int>(m_wSoftServicePack)) +
        formatted(kMsgListingName, GetConfigName()) + rule;
    QByteArray bytes = Utf16LittleEndianBytes(header);
    if (file.write(bytes) != bytes.size())
        return false;
    // The host adds the channel's own listing to the same open file, right below the header.
    return m_host.writeChannelListing(board, channel, file);
}

int CConfigSettings::FillBoardNode(st_workspace_node& node) const
{
    // Without a defined target the node is left untouched.
    if (!IsTargetDefined())
        return 0;
    node.nodeType = WorkspaceNodeBoard;
    node.boardType = m_wModuleType;
    node.boardNumber = 1;
    std::copy(std::begin(m_byIpAddress), std::end(m_byIpAddress), node.address);
    return 1;
}

int CConfigSettings::FillChannelNode(st_workspace_node& node, quint32 board, quint32 channel) const
{
    if (!IsTargetDefined())
        return 0;
    node.nodeType = WorkspaceNodeChannel;
    node.boardType = m_wModuleType;
    node.boardNumber = board;
    node.channel = channel;
    // The file holds one protocol, so any board and channel number passed in gets the same one.
    node.protocol = m_wProtocol;
    return 1;
}

int CConfigSettings::IsTargetDefined() const
{
    // A file with a module type but no protocol leaves m_bNoTarget at 0 and is still undefined
    // here.
    return m_wModuleType != kNone && m_wProtocol != kNone;
}
