// The customisation files of the stored-data folder: the console captions,
// the hardware records and the board table rebuilt from them.

#include "CAppInfo.h"
#include "CHardwareCustom.h"
#include "ConsoleFixedText.h"
#include "ScriptedMessageHost.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Written into the hardware files so that the tests can check both sides: the record keeps it, and
// the messages shown to the user do not contain it.
const char kSecret[] = "s3cr3t-Pass";

// Builds a complete hardware file in which the name and address vary. Both are pasted into
// attributes without escaping. There is no MajRev, which lets a test check what an absent value
// becomes.
std::string HardwareFile(const std::string& name, const std::string& address = "10.0.0.5")
{
    return "<?xml version=\"1.0\"?>\n<HARDWARE_CUSTOM><GENERAL><NAME gb=\"" + name +
           "\"/><DESCRIPTION gb=\"Desc\"/></GENERAL><FTP IP_Address=\"" + address +
           "\" User_Name=\"u\" Password=\"" + kSecret +
           "\" Present=\"yes\"><FTP_PATH Path=\"/EIP\" IsReadOnly=\"NO\"/></FTP>" +
           "<ETHERNET_IP VendCode=\"579\" Min_RPI=\"1.0\" IOMinimumTimeout=\"100\"/></HARDWARE_CUSTOM>\n";
}

class HardwareFixture : public ::testing::Test
{
protected:
    QString Folder() const { return QString::fromStdString(m_dir.path().string()); }
    void Write(const std::string& name, const std::string& text)
    {
        korvo::test::writeFileText(m_dir / name, text);
    }

    korvo::test::ScopedTempDir m_dir;
    // Comes before m_info and m_table because both are built from it, and members are constructed
    // in declaration order.
    ScriptedMessageHost m_host;
    CAppInfo m_info{m_host};
    CHardwareCustom m_table{m_host};
};

TEST(HardwareCustomName, WholeNameMustMatch)
{
    // Letter case is ignored and a leading zero is allowed, so "03" gives 3. At least one digit is
    // needed, and nothing may stand before or after the pattern. 99999999999 exceeds 4294967295,
    // the largest quint32, and counts as no number instead of wrapping.
    const struct
    {
        const char* name;
        std::optional<quint32> number;
    } cases[] = {
        {"KORVO_HARDWARECUSTOM2.XML", 2u},     {"korvo_hardwarecustom3.xml", 3u},
        {"KORVO_HARDWARECUSTOM03.XML", 3u},    {"KORVO_HARDWARECUSTOM.XML", {}},
        {"KORVO_HARDWARECUSTOM2.XML.BAK", {}}, {"XKORVO_HARDWARECUSTOM2.XML", {}},
        {"KORVO_HARDWARECUSTOM2a.XML", {}},    {"KORVO_HARDWARECUSTOM99999999999.XML", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HardwareCustomNumber(QString::fromLatin1(c.name)), c.number) << c.name;
}

TEST_F(HardwareFixture, RecordKeepsEveryValueAndBoardTwoIsTheOnlyBoard)
{
    Write("KORVO_HARDWARECUSTOM2.XML", HardwareFile("Scanner"));
    // Has the same number as the real file; if the .BAK ending were overlooked, it would show up
    // as a duplicate message.
    Write("KORVO_HARDWARECUSTOM2.XML.BAK", HardwareFile("Ignored"));
    // A channel count left from before in row 7. The loop below expects 0 there, so loading must
    // clear rows that have no hardware file.
    m_info.BoardTable()[7].number_of_channel = 3;
    m_table.LoadHardwareCustom(Folder(), m_info);
    EXPECT_TRUE(m_host.messages.isEmpty());
    ASSERT_EQ(m_table.Records().size(), 1u);
    const st_hardware_custom* record = m_table.Find(2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Name, QStringLiteral("Scanner"));
    EXPECT_EQ(record->Number, 2u);
    EXPECT_EQ(record->Password, QString::fromLatin1(kSecret));
    EXPECT_EQ(record->Path, QStringLiteral("/EIP"));
    EXPECT_EQ(record->VendCode, QStringLiteral("579"));
    // The file has no such attribute, and the record then holds an empty text.
    EXPECT_EQ(record->MajRev, QString());
    // HardwareFile writes no attribute called FtpDialogEnabled or VerifyEnabled, yet both are
    // expected to read "yes".
    EXPECT_EQ(record->FtpDialogEnabled, QStringLiteral("yes"));
    EXPECT_EQ(record->VerifyEnabled, QStringLiteral("yes"));
    for (int type = 0; type < kBoardTypeCount; ++type)
        EXPECT_EQ(m_info.GetNbChan(static_cast<unsigned char>(type)), type == 2 ? 1 : 0) << type;
    const st_board_type& board = m_info.Board(2);
    EXPECT_EQ(FixedText(board.name), QStringLiteral("Scanner"));
    // One field of the row holds two texts: the name at its start and the address from
    // kBoardNameAddressColumn on.
    EXPECT_EQ(FixedText(board.name, kBoardNameAddressColumn), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(FixedText(board.identification), QStringLiteral("Desc"));
    EXPECT_EQ(board.channels[0].channel_type, 1);
    EXPECT_EQ(board.channels[0].default_protocol, 156);
    // The row built from a hardware file has the single protocol 156 followed by zeros, not by the
    // 0xFE that ends the lists of the description file.
    EXPECT_EQ((std::vector<int>(board.channels[0].protocols, board.channels[0].protocols + 3)),
              (std::vector<int>{156, 0, 0}));
}

TEST_F(HardwareFixture, SameNumberTwiceKeepsTheFirstAndNamesTheNumber)
{
    // The two names differ in the leading zero as well as in case, so they remain two files even
    // where the file system ignores case. "03" also sorts before "3" either way, which makes
    // "First" the one that is kept.
    Write("KORVO_HARDWARECUSTOM03.XML", HardwareFile("First"));
    Write("korvo_hardwarecustom3.xml", HardwareFile("Second"));
    m_table.LoadHardwareCustom(Folder(), m_info);
    EXPECT_EQ(m_host.messages,
              QStringList{QStringLiteral(
                  "The custom xml file with ID=3 is found more than once. This ID must be unique.")});
    ASSERT_EQ(m_table.Records().size(), 1u);
    EXPECT_EQ(m_table.Find(3)->Name, QStringLiteral("First")); // entries are taken in name order
    for (const QString& message : m_host.messages)
        EXPECT_FALSE(message.contains(QString::fromLatin1(kSecret)));
}

TEST_F(HardwareFixture, NumberAboveTheTableIsStoredWithoutBoardRow)
{
    Write("KORVO_HARDWARECUSTOM300.XML", HardwareFile("Big"));
    // Row 2 is filled beforehand to show that the table is cleared even when the record found gets
    // no row.
    m_info.BoardTable()[2].number_of_channel = 1;
    m_table.LoadHardwareCustom(Folder(), m_info);
    ASSERT_NE(m_table.Find(300), nullptr);
    // Cut to one byte, 300 would become 44. Checking every row catches a board that lands on such
    // a wrong place.
    for (int type = 0; type < kBoardTypeCount; ++type)
        EXPECT_EQ(m_info.GetNbChan(static_cast<unsigned char>(type)), 0) << type;
}

TEST_F(HardwareFixture, LongNameIsCutInTheRowOnly)
{
    const std::string name(30, 'N');
    // 30 and 120 characters are both too long for their parts of the row, which take 29 and 99.
    // The record itself keeps the full 30.
    Write("KORVO_HARDWARECUSTOM5.XML", HardwareFile(name, std::string(120, '1')));
    m_table.LoadHardwareCustom(Folder(), m_info);
    EXPECT_EQ(m_table.Find(5)->Name.size(), 30);
    EXPECT_EQ(FixedText(m_info.Board(5).name), QString(29, QLatin1Char('N')));
    EXPECT_EQ(FixedText(m_info.Board(5).name, kBoardNameAddressColumn), QString(99, QLatin1Char('1')));
}

TEST_F(HardwareFixture, BrokenFileIsReportedWithoutItsPasswordAndOthersStay)
{
    // The password stands in the very element that is left open, so an error text quoting the
    // source would reveal it. Number 1 also sorts before 4, which shows that loading goes on after
    // a broken file.
    Write("KORVO_HARDWARECUSTOM1.XML", "<HARDWARE_CUSTOM><FTP Password=\"" + std::string(kSecret) + "\">");
    Write("KORVO_HARDWARECUSTOM4.XML", HardwareFile("Good"));
    m_table.LoadHardwareCustom(Folder(), m_info);
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().startsWith(QStringLiteral("Error processing XML file: ")));
    EXPECT_FALSE(m_host.messages.front().contains(QString::fromLatin1(kSecret)));
    EXPECT_EQ(m_table.Find(1), nullptr);
    EXPECT_NE(m_table.Find(4), nullptr);
}

TEST_F(HardwareFixture, RecordsStayAtTheirAddress)
{
    Write("KORVO_HARDWARECUSTOM9.XML", HardwareFile("A"));
    m_table.LoadHardwareCustom(Folder(), m_info);
    // The pointer is kept across the second load on purpose: callers may hold on to a record while
    // the table grows.
    const st_hardware_custom* first = m_table.Find(9);
    // Thirty more files, numbers 10 to 39. A container that moves its elements when it grows would
    // give record 9 a new address.
    for (int i = 10; i < 40; ++i)
        Write("KORVO_HARDWARECUSTOM" + std::to_string(i) + ".XML", HardwareFile("B"));
    m_table.LoadHardwareCustom(Folder(), m_info);
    EXPECT_EQ(m_table.Find(9), first);
}

// Names its schema by file name without a folder, and the tests put the schema next to it. The
// file states no manufacturer.
const char kCustom[] =
    "<?xml version=\"1.0\"?>\n<CONSOLE_CUSTOM xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:noNamespaceSchemaLocation=\"KORVO_ConsoleCustomSchema.xml\"><TITLE_CONSOLE gb=\"Title\"/>"
    "<UPPER_LEFT_TREE><DESCRIPTION gb=\"Desc\"><CONFIGURATION gb=\"Boards\"><TARGET gb=\"T\">"
    "<CHANNEL gb=\"Chan\"/></TARGET></CONFIGURATION></DESCRIPTION></UPPER_LEFT_TREE>"
    "</CONSOLE_CUSTOM>\n";

std::filesystem::path ShippedSchema()
{
    return korvo::test::sourceDir() / "resources" / "KORVO_Console" / "stored-data" / "xml" /
           "KORVO_ConsoleCustomSchema.xml";
}

TEST_F(HardwareFixture, ConsoleCustomSetsTheCaptionsAndTheMaker)
{
    Write("KORVO_ConsoleCustom.xml", kCustom);
    std::filesystem::copy_file(ShippedSchema(), m_dir / "KORVO_ConsoleCustomSchema.xml");
    // A different maker is set first, so the expected one proves that loading replaces it,
    // although kCustom does not mention a maker.
    m_info.SetManufacturer(QStringLiteral("Other"));
    EXPECT_EQ(m_table.LoadConsoleCustom(Folder(), m_info), 1) << m_host.messages.join(u'|').toStdString();
    EXPECT_EQ(m_info.m_strTitle, QStringLiteral("Title"));
    EXPECT_EQ(m_info.m_strManufacturer, QStringLiteral("ORVANTA ELECTRIC CORPORATION"));
    EXPECT_EQ(m_info.m_strDescription, QStringLiteral("Desc"));
    EXPECT_EQ(m_info.m_strBoardConfigurationName, QStringLiteral("Boards"));
    EXPECT_EQ(m_info.m_strChannelCaption, QStringLiteral("Chan"));
}

TEST_F(HardwareFixture, ConsoleCustomWithoutSchemaIsNotRead)
{
    // The schema is left out. The result is 0 without a message, and the channel caption keeps its
    // initial "Channel 0".
    Write("KORVO_ConsoleCustom.xml", kCustom);
    EXPECT_EQ(m_table.LoadConsoleCustom(Folder(), m_info), 0);
    EXPECT_TRUE(m_host.messages.isEmpty());
    EXPECT_EQ(m_info.m_strChannelCaption, QStringLiteral("Channel 0"));
}

TEST_F(HardwareFixture, ConsoleCustomAgainstItsSchemaIsRefusedWhenInvalid)
{
    std::string invalid = kCustom;
    // 27 is the length of the removed element. The rest stays well-formed XML, so the refusal has
    // to come from the check against the schema.
    invalid.replace(invalid.find("<TITLE_CONSOLE gb=\"Title\"/>"), 27, "");
    Write("KORVO_ConsoleCustom.xml", invalid);
    std::filesystem::copy_file(ShippedSchema(), m_dir / "KORVO_ConsoleCustomSchema.xml");
    EXPECT_EQ(m_table.LoadConsoleCustom(Folder(), m_info), 0);
    ASSERT_EQ(m_host.messages.size(), 1);
    EXPECT_TRUE(m_host.messages.front().startsWith(QStringLiteral("Error processing XML file: ")))
        << m_host.messages.front().toStdString();
    EXPECT_EQ(m_info.m_strTitle, QString());
}

TEST_F(HardwareFixture, ShippedStoredDataGivesBoardTwo)
{
    const QString folder = QString::fromStdString(
        (korvo::test::sourceDir() / "resources" / "KORVO_Console" / "stored-data" / "xml").string());
    // Runs the stored-data files of the source tree through both loaders on the same table, so an
    // edit to those resources can fail this test.
    EXPECT_EQ(m_table.LoadConsoleCustom(folder, m_info), 1) << m_host.messages.join(u'|').toStdString();
    m_table.LoadHardwareCustom(folder, m_info);
    EXPECT_TRUE(m_host.messages.isEmpty()) << m_host.messages.join(u'|').toStdString();
    ASSERT_NE(m_table.Find(2), nullptr);
    EXPECT_EQ(m_table.Find(2)->Name, QStringLiteral("TZ46KMD27"));
    EXPECT_EQ(m_info.GetNbChan(2), 1);
}

} // namespace
