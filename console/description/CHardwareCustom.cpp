// Reading of the console and hardware customisation files.

#include "CHardwareCustom.h"

#include "CAppInfo.h"
#include "ConsoleFixedText.h"
#include "ConsoleMessageHost.h"
#include "ConsoleStrings.h"
#include "ConsoleXml.h"

#include "CAppFormat.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

// Applies the customisation files of a folder on top of an already loaded CAppInfo.
// LoadConsoleCustom replaces its main window texts, while LoadHardwareCustom reads the numbered
// hardware files into m_records and, if it holds any, rebuilds the board table from them. Both
// belong after CAppInfo::Load, which would otherwise write its own texts and board rows over
// theirs. The records stay in m_records, where Find looks them up by number.
constexpr unsigned kUnexpectedErrorId = 230;
constexpr unsigned kManufacturerId = 238;
constexpr unsigned kDuplicateId = 330;
constexpr quint8 kHardwareChannelType = 1;
constexpr quint8 kHardwareProtocol = 156;
// Keeps the name within columns 0 to 28 of the name field, so that column 29 can end it and the
// address can start at column 30.
constexpr int kBoardNameKeeps = 29;
constexpr int kIdentificationKeeps = 254;

const char kConsoleCustomName[] = "KORVO_ConsoleCustom.xml";

// One text slot of the record: where it is read from.
struct HardwareValue
{
    QString st_hardware_custom::*slot;
    const char* path;
    const char* attribute;
};

// Each row ties a member of the record to its place in the XML, so ReadHardwareFile fills them all
// in one loop. A new text value needs a member and a row here.
const HardwareValue kHardwareValues[] = {
    {&st_hardware_custom::Name, "GENERAL/NAME", "gb"},
    {&st_hardware_custom::Description, "GENERAL/DESCRIPTION", "gb"},
    {&st_hardware_custom::IP_Address, "FTP", "IP_Address"},
    {&st_hardware_custom::User_Name, "FTP", "User_Name"},
    {&st_hardware_custom::Password, "FTP", "Password"},
    {&st_hardware_custom::Present, "FTP", "Present"},
    {&st_hardware_custom::Path, "FTP/FTP_PATH", "Path"},
    {&st_hardware_custom::IsReadOnly, "FTP/FTP_PATH", "IsReadOnly"},
    {&st_hardware_custom::CheckIdentity, "ETHERNET_IP", "CheckIdentity"},
    {&st_hardware_custom::MajRev, "ETHERNET_IP", "MajRev"},
    {&st_hardware_custom::MinRev, "ETHERNET_IP", "MinRev"},
    {&st_hardware_custom::ProdType, "ETHERNET_IP", "ProdType"},
    {&st_hardware_custom::VendCode, "ETHERNET_IP", "VendCode"},
    {&st_hardware_custom::ProdCode, "ETHERNET_IP", "ProdCode"},
    {&st_hardware_custom::SerialNumber, "ETHERNET_IP", "SerialNumber"},
    {&st_hardware_custom::ProductName, "ETHERNET_IP", "ProductName"},
    {&st_hardware_custom::Max_Nb_Input_Bytes, "ETHERNET_IP", "Max_Nb_Input_Bytes"},
    {&st_hardware_custom::Max_Nb_Output_Bytes, "ETHERNET_IP", "Max_Nb_Output_Bytes"},
    {&st_hardware_custom::Max_Nb_Devices, "ETHERNET_IP", "Max_Nb_Devices"},
    {&st_hardware_custom::Max_Nb_Connections, "ETHERNET_IP", "Max_Nb_Connections"},
    {&st_hardware_custom::Max_Nb_Packets_Per_Seconds, "ETHERNET_IP", "Max_Nb_Packets_Per_Seconds"},
    {&st_hardware_custom::Min_RPI, "ETHERNET_IP", "Min_RPI"},
    {&st_hardware_custom::Max_RPI, "ETHERNET_IP", "Max_RPI"},
    {&st_hardware_custom::Allowed_Connection_Types, "ETHERNET_IP", "Allowed_Connection_Types"},
    {&st_hardware_custom::IOMinimumTimeout, "ETHERNET_IP", "IOMinimumTimeout"},
};

// A missing element or attribute gives an empty text and no error.
QString ReadValue(xmlNode* root, const char* path, const char* attribute)
{
    return ConsoleXmlPathAttribute(root, QString::fromLatin1(path), attribute).value_or(QString());
}

} // namespace

// Accepts a file name only when nothing but digits stands between prefix and suffix, in any letter
// case: "KORVO_HardwareCustom12.xml" gives 12, while "KORVO_HardwareCustom12Schema.xml" gives
// nothing.
std::optional<quint32> HardwareCustomNumber(const QString& fileName)
{
    static const QString kPrefix = QStringLiteral("KORVO_HARDWARECUSTOM");
    static const QString kSuffix = QStringLiteral(".XML");
    const QString upper = fileName.toUpper();
    if (!upper.startsWith(kPrefix) || !upper.endsWith(kSuffix))
        return std::nullopt;
    const QString digits = upper.mid(kPrefix.size(), upper.size() - kPrefix.size() - kSuffix.size());
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + static_cast<quint64>(c.unicode() - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow, and 4294967296 is refused
        // instead of being cut to 0.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<quint32>(value);
}

int CHardwareCustom::LoadConsoleCustom(const QString& folder, CAppInfo& info)
{
    const QString path = QDir(folder).filePath(QLatin1String(kConsoleCustomName));
    QString schema = path;
    // The schema's name comes from the file's own: KORVO_ConsoleCustom.xml needs
    // KORVO_ConsoleCustomSchema.xml beside it. If either is absent, the method returns 0 with no
    // message and info keeps its texts.
    schema.replace(QStringLiteral(".xml"), QStringLiteral("Schema.xml"));
    if (!QFileInfo::exists(schema) || !QFileInfo::exists(path))
        return 0;
    m_strFile = path;
    ConsoleXmlDocument document;
    if (!document.Load(path, true)) {
        m_host.showMessage(document.ParseErrorText(path), ConsoleMessageIcon::None);
        return 0;
    }
    xmlNode* root = document.Root();
    if (!root) {
        m_host.showMessage(CAppFormat::Format(ConsoleString(kUnexpectedErrorId), {kConsoleCustomName}),
                           ConsoleMessageIcon::None);
        return 0;
    }
    // Values absent from the file are set as empty texts, replacing what info held. The
    // manufacturer comes from the string table, not from the file.
    info.SetTitle(ReadValue(root, "TITLE_CONSOLE", "gb"));
    info.SetManufacturer(ConsoleString(kManufacturerId));
    info.SetDescription(ReadValue(root, "UPPER_LEFT_TREE/DESCRIPTION", "gb"));
    info.SetBoardConfigurationName(ReadValue(root, "UPPER_LEFT_TREE/DESCRIPTION/CONFIGURATION", "gb"));
    info.SetChannelCaption(ReadValue(root, "UPPER_LEFT_TREE/DESCRIPTION/CONFIGURATION/TARGET/CHANNEL", "gb"));
    return 1;
}

void CHardwareCustom::LoadHardwareCustom(const QString& folder, CAppInfo& info)
{
    // Sorting by name fixes the reading order, which decides the file that wins when two share a
    // key.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (std::optional<quint32> number = HardwareCustomNumber(entry.fileName()))
            ReadHardwareFile(entry.absoluteFilePath(), *number);
    // Without a single record the board table from the console description stays as it was.
    if (!m_records.empty())
        RebuildBoardTable(info);
}

// A file that cannot be used is skipped, and the caller goes on with the next one. A parse error
// or a duplicate shows a message; a document without a root is passed over silently.
void CHardwareCustom::ReadHardwareFile(const QString& path, quint32 number)
{
    m_strFile = path;
    ConsoleXmlDocument document;
    if (!document.Load(path, true)) {
        m_host.showMessage(document.ParseErrorText(path), ConsoleMessageIcon::None);
        return;
    }
    xmlNode* root = document.Root();
    if (!root)
        return;
    auto record = std::make_unique<st_hardware_custom>();
    for (const HardwareValue& value : kHardwareValues)
        (*record).*value.slot = ReadValue(root, value.path, value.attribute);
    record->Number = number;
    // These four settings are not read from the file: they start as "yes" for each record.
    const QString yes = QStringLiteral("yes");
    record->FtpDialogEnabled = yes;
    record->FtpDialogEditable = yes;
    record->UploadEnabled = yes;
    record->VerifyEnabled = yes;
    // The key is the low 16 bits of the number, so 1 and 65537 collide on key 1. The first record
    // read is kept, and the later one is freed on return.
    const auto key = static_cast<quint16>(number & 0xFFFFu);
    if (m_records.count(key)) {
        m_host.showMessage(CAppFormat::Format(ConsoleString(kDuplicateId), {number}),
                           ConsoleMessageIcon::None);
        return;
    }
    m_records.emplace(key, std::move(record));
}

void CHardwareCustom::RebuildBoardTable(CAppInfo& info) const
{
    st_board_type* boards = info.BoardTable();
    // Clears all 255 rows, so the boards read from the console description are gone, even those
    // whose number no record uses.
    std::memset(boards, 0, sizeof(st_board_type) * kBoardTypeCount);
    for (const auto& [key, record] : m_records) {
        // Number indexes the table directly, so records from 255 up get no board row but can still
        // be found in m_records.
        if (record->Number >= static_cast<quint32>(kBoardTypeCount))
            continue;
        st_board_type& board = boards[record->Number];
        SetFixedText(board.name, record->Name.left(kBoardNameKeeps));
        SetFixedText(board.identification, record->Description.left(kIdentificationKeeps));
        // A hardware board has exactly one channel, with the same protocol as its default and as
        // the first entry of its list.
        board.number_of_channel = 1;
        st_channel_type& channel = board.channels[0];
        channel.channel_type = kHardwareChannelType;
        channel.default_protocol = kHardwareProtocol;
        channel.protocols[0] = kHardwareProtocol;
        // Shares the name field with the board name: the address goes in from column 30, behind
        // the shortened name.
        SetFixedText(board.name, record->IP_Address, kBoardNameAddressColumn);
    }
}

// The record remains owned by m_records, so the pointer is only borrowed; it is null when no
// record has that key.
st_hardware_custom* CHardwareCustom::Find(quint16 number) const
{
    auto found = m_records.find(number);
    return found == m_records.end() ? nullptr : found->second.get();
}
