// The installed console files read from a sandbox the way the console's
// readers take them: the stored-data seed is installed into a fresh folder,
// the description is read from the programs' folder, and the boards,
// protocols, captions and the module's record come out as designed.

#include "SeedInstall.h"
#include "ShippedFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvo::shipped {
namespace {

constexpr int kProtocol = 156;
constexpr int kBoardType = 2;
constexpr int kBoardNameKeeps = 29;     // characters of a name in a rebuilt board row
// The name takes indexes 0 to 28 at most, which leaves index 29 for a terminating zero before the
// address starts at index 30.
constexpr int kBoardAddressColumn = 30; // the default address follows, from the 31st character

// A stored-data folder that the console's first start has filled.
class ShippedSandbox : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so each one gets its own installed copy
    // and cannot see what another did to its files. A failed ASSERT here keeps the test's body
    // from running.
    void SetUp() override
    {
        m_storedData = QString::fromStdString((m_dir / "stored-data").string());
        platform::SeedInstallReport report = platform::installSeedFiles(installedSeedFolder(), m_storedData);
        ASSERT_TRUE(report.succeeded());
        // An install that reports success without having copied a file is refused too, as the
        // tests would then have nothing to read.
        ASSERT_FALSE(report.copied.isEmpty());
    }

    // Only builds the path below the sandbox's xml folder; whether the file exists shows when it
    // is loaded.
    QString storedXml(const QString& name) const { return m_storedData + QStringLiteral("/xml/") + name; }

    korvo::test::ScopedTempDir m_dir;
    QString m_storedData;
};

// The returned object owns the parsed document, and the nodes it selects point into that document.
// Callers keep it in a local variable for as long as they use the nodes.
XmlFile loadDescription()
{
    return XmlFile(pathOf(Shipped::ConsoleInfo));
}

// A missing attribute is recorded as a failure and read as an empty text, so the test goes on to
// its other checks. An empty text converts to the number 0, which equals neither the board type
// nor the protocol.
QString required(xmlNode* element, const char* attribute)
{
    std::optional<QString> text = attributeOf(element, QString::fromUtf8(attribute));
    EXPECT_TRUE(text.has_value()) << nameOf(element).toStdString() << " lacks " << attribute;
    return text.value_or(QString());
}

TEST_F(ShippedSandbox, DescriptionOffersBoardTwoWithOneChannelOfProtocol156)
{
    XmlFile description = loadDescription();
    ASSERT_TRUE(description.isLoaded()) << description.error().toStdString();
    // A missing attribute and an empty one fail alike, as value_or turns the first into the
    // second.
    for (const char* attribute : {"title", "description", "manufacturer"})
        EXPECT_FALSE(
            attributeOf(description.root(), QString::fromUtf8(attribute)).value_or(QString()).isEmpty())
            << attribute;

    // The reader finds every section by name at any depth below its parent.
    std::vector<xmlNode*> boards = description.select(QStringLiteral("//BOARD_DEFINITION//BOARD"));
    // An ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(boards.size(), 1u);
    xmlNode* board = boards.front();
    EXPECT_EQ(required(board, "identifier").toInt(), kBoardType);
    EXPECT_EQ(required(board, "name"), QStringLiteral("TZ46KMD27"));
    EXPECT_EQ(required(board, "number_of_channel"), QStringLiteral("1"));
    EXPECT_FALSE(required(board, "identification_gb").isEmpty());
    // The first path counts conversions at any depth below a board, the second only its direct
    // children. Equal counts mean that none sits deeper, for example under a channel, where a
    // reader that searches at any depth would still take it for the board's. No conversion at all
    // passes too.
    EXPECT_EQ(description.select(QStringLiteral("//BOARD//CONVERSION")).size(),
              description.select(QStringLiteral("//BOARD/CONVERSION")).size());

    std::vector<xmlNode*> channels = description.select(QStringLiteral("//BOARD//CHANNEL"));
    ASSERT_EQ(channels.size(), 1u);
    // Compared as text, so "00" would fail, while the identifiers are compared as numbers.
    EXPECT_EQ(required(channels.front(), "number"), QStringLiteral("0"));
    EXPECT_EQ(required(channels.front(), "type"), QStringLiteral("1"));
    EXPECT_EQ(required(channels.front(), "default_protocol_identifier").toInt(), kProtocol);

    // Type 1 is the type of the board's channel checked above. The chain is board 2, its channel
    // 0, channel type 1 and there protocol 156, which has to be the channel's default as well as
    // the one protocol offered for the type.
    std::vector<xmlNode*> protocols =
        description.select(QStringLiteral("//CHANNEL_TYPE[@type='1']//PROTOCOL"));
    ASSERT_EQ(protocols.size(), 1u);
    EXPECT_EQ(required(protocols.front(), "identifier").toInt(), kProtocol);
    EXPECT_EQ(required(protocols.front(), "is_default_protocol").toUpper(), QStringLiteral("YES"));
    // Equal counts again: each PROTOCOL is a direct child of a CHANNEL_TYPE and none stands
    // elsewhere in the description.
    EXPECT_EQ(description.select(QStringLiteral("//PROTOCOL")).size(),
              description.select(QStringLiteral("//CHANNEL_TYPE/PROTOCOL")).size());
}

TEST_F(ShippedSandbox, Protocol156IsConfiguredByTheProtocolLibrary)
{
    XmlFile description = loadDescription();
    ASSERT_TRUE(description.isLoaded()) << description.error().toStdString();
    std::vector<xmlNode*> rows = description.select(QStringLiteral("//PROTOCOL_DESCRIPTION"));
    ASSERT_EQ(rows.size(), 1u);
    xmlNode* row = rows.front();
    EXPECT_EQ(required(row, "identifier").toInt(), kProtocol);
    // The spelling matters to the letter; the test schema for this file refuses "By_Dll".
    EXPECT_EQ(required(row, "configuration"), QStringLiteral("By_DLL"));
    EXPECT_EQ(required(row, "dll_name"), QStringLiteral("KORVO_Protocol.dll"));
    EXPECT_EQ(required(row, "dll_name_jp"), QStringLiteral("KORVO_Protocol_JP.dll"));
    for (const char* attribute : {"manufacturer", "name", "name_jp"})
        EXPECT_FALSE(required(row, attribute).isEmpty()) << attribute;
    // No program to start and no tool until one exists.
    EXPECT_TRUE(description.select(QStringLiteral("//APPLICATION")).empty());
    EXPECT_TRUE(description.select(QStringLiteral("//TOOL")).empty());
}

TEST_F(ShippedSandbox, CustomisationGivesTitleAndTreeCaptions)
{
    QString custom = storedXml(QStringLiteral("KORVO_ConsoleCustom.xml"));
    QString schema = custom;
    // The schema's name comes from the file's own: KORVO_ConsoleCustom.xml gives
    // KORVO_ConsoleCustomSchema.xml in the same folder.
    schema.replace(QStringLiteral(".xml"), QStringLiteral("Schema.xml"));
    EXPECT_TRUE(QFileInfo::exists(schema)) << "the customisation is read only beside its schema";

    XmlFile file(custom);
    ASSERT_TRUE(file.isLoaded()) << file.error().toStdString();
    const std::pair<const char*, const char*> captions[] = {
        {"TITLE_CONSOLE", "KORVO for TZ46KMD27"},
        {"UPPER_LEFT_TREE/DESCRIPTION", "Configuration"},
        {"UPPER_LEFT_TREE/DESCRIPTION/CONFIGURATION", "Boards Configuration"},
        {"UPPER_LEFT_TREE/DESCRIPTION/CONFIGURATION/TARGET/CHANNEL", "EtherNet/IP"},
    };
    for (const auto& [path, text] : captions) {
        // value() gives an optional, and an empty optional equals no text, so a missing element or
        // attribute fails here without a separate check. The English text must match exactly; the
        // Japanese one need only be present.
        EXPECT_EQ(file.value(QString::fromUtf8(path), QStringLiteral("gb")), QString::fromUtf8(text)) << path;
        EXPECT_TRUE(file.value(QString::fromUtf8(path), QStringLiteral("jp")).has_value()) << path;
    }
}

// The numbers of the hardware files in a folder, as the console finds them:
// the whole upper-cased name is the prefix, a number and ".XML".
std::vector<unsigned> hardwareFileNumbers(const QString& folder)
{
    // KORVO_HardwareCustom2.xml becomes KORVO_HARDWARECUSTOM2.XML and gives 2. A name without
    // digits, or with anything after the suffix, is passed over.
    static const QRegularExpression pattern(QStringLiteral("^KORVO_HARDWARECUSTOM([0-9]+)\\.XML$"));
    std::vector<unsigned> numbers;
    // Sorted by name and not by number, so file 10 would come before file 2. A folder that does
    // not exist gives no numbers.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QRegularExpressionMatch match = pattern.match(name.toUpper());
        if (match.hasMatch())
            numbers.push_back(match.captured(1).toUInt());
    }
    return numbers;
}

// The values of the module's record, slot by slot, as the console keeps them.
struct RecordSlot
{
    // Not compared with anything; it only tells in a failure's trace which slot was being checked.
    int byte;
    const char* path;
    const char* attribute;
    // Compared letter for letter, numbers included: "1.0" is not met by "1".
    const char* text;
};

const RecordSlot kRecord[] = {
    {0, "GENERAL/NAME", "gb", "TZ46KMD27"},
    {4, "GENERAL/DESCRIPTION", "gb", "EtherNet/IP scanner module"},
    {20, "FTP", "IP_Address", "192.168.1.1"},
    {24, "FTP", "User_Name", "USER"},
    {28, "FTP", "Password", ""},
    {32, "FTP", "Present", "yes"},
    {44, "FTP/FTP_PATH", "Path", "/EIP"},
    {48, "FTP/FTP_PATH", "IsReadOnly", "NO"},
    {52, "ETHERNET_IP", "CheckIdentity", "yes"},
    {56, "ETHERNET_IP", "MajRev", "1"},
    {60, "ETHERNET_IP", "MinRev", "1"},
    {64, "ETHERNET_IP", "ProdType", "12"},
    {68, "ETHERNET_IP", "VendCode", "579"},
    {72, "ETHERNET_IP", "ProdCode", "1026"},
    {76, "ETHERNET_IP", "SerialNumber", "0"},
    {80, "ETHERNET_IP", "ProductName", "TZ46KMD27"},
    {84, "ETHERNET_IP", "Max_Nb_Input_Bytes", "4096"},
    {88, "ETHERNET_IP", "Max_Nb_Output_Bytes", "4096"},
    {92, "ETHERNET_IP", "Max_Nb_Devices", "128"},
    {96, "ETHERNET_IP", "Max_Nb_Connections", "128"},
    {100, "ETHERNET_IP", "Max_Nb_Packets_Per_Seconds", "10000"},
    {104, "ETHERNET_IP", "Min_RPI", "1.0"},
    {108, "ETHERNET_IP", "Max_RPI", "10000.0"},
    {112, "ETHERNET_IP", "Allowed_Connection_Types", "24 25 26"},
    {116, "ETHERNET_IP", "IOMinimumTimeout", "100"},
};

TEST_F(ShippedSandbox, HardwareFileMakesBoardTwoTheOnlyBoardType)
{
    // Comparing whole vectors refuses a second hardware file as well as a wrong number. The braces
    // make a vector with the one element 2; parentheses would make two zeros. The number is also
    // the board's identifier in the description.
    EXPECT_EQ(hardwareFileNumbers(m_storedData + QStringLiteral("/xml")), std::vector<unsigned>{kBoardType});
}

TEST_F(ShippedSandbox, HardwareRecordTextsAreExact)
{
    // The file is opened under exactly this name, whereas the search by number ignores case. On a
    // case-sensitive file system a copy named otherwise passes that search and fails here.
    XmlFile file(storedXml(QStringLiteral("KORVO_HARDWARECUSTOM2.XML")));
    ASSERT_TRUE(file.isLoaded()) << file.error().toStdString();
    for (const RecordSlot& slot : kRecord) {
        // Names the slot in each failure; as the check is an EXPECT, one run reports every slot
        // that differs.
        SCOPED_TRACE(slot.byte);
        EXPECT_EQ(file.value(QString::fromUtf8(slot.path), QString::fromUtf8(slot.attribute)),
                  QString::fromUtf8(slot.text));
    }
}

TEST_F(ShippedSandbox, BoardRowRebuiltFromTheRecordCarriesTheAddress)
{
    XmlFile file(storedXml(QStringLiteral("KORVO_HARDWARECUSTOM2.XML")));
    ASSERT_TRUE(file.isLoaded()) << file.error().toStdString();
    QString name = file.value(QStringLiteral("GENERAL/NAME"), QStringLiteral("gb")).value_or(QString());
    QString address = file.value(QStringLiteral("FTP"), QStringLiteral("IP_Address")).value_or(QString());

    // The name field of the row: the name cut to fit, its terminating zero,
    // then the address text.
    QString row = name.left(kBoardNameKeeps).leftJustified(kBoardAddressColumn, QChar(0)) + address;
    // "TZ46KMD27" has 9 characters, so 21 zeros fill it up to 30 and the first zero is at index 9.
    // Since at most 29 characters are kept, a zero is always found. A name of 30 characters would
    // lose its last one and fail here.
    EXPECT_EQ(row.left(row.indexOf(QChar(0))), name) << "the name is cut in the board row";
    EXPECT_EQ(row.mid(kBoardAddressColumn), QStringLiteral("192.168.1.1"));

    // The add-element page reads the address back as four numbers.
    QStringList octets = row.mid(kBoardAddressColumn).split(QLatin1Char('.'));
    // Empty parts are kept by the split, so "192..1.1" also has four parts; its empty one fails
    // the number check below.
    ASSERT_EQ(octets.size(), 4);
    for (const QString& octet : octets) {
        bool isNumber = false;
        // toUInt returns 0 for text that is no number, which would pass this limit; the flag
        // checked next tells the two apart. A negative number clears the flag as well.
        EXPECT_LE(octet.toUInt(&isNumber), 255u);
        EXPECT_TRUE(isNumber) << octet.toStdString();
    }
}

} // namespace
} // namespace korvo::shipped
