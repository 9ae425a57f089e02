// The console description read from small files: tables, messages and the
// refusal of identifiers that have no row.

#include "CAppInfo.h"
#include "ConsoleFixedText.h"
#include "ScriptedMessageHost.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>

namespace {

// A program folder holding one description file.
class DescriptionFixture : public ::testing::Test
{
protected:
    QString Folder() const { return QString::fromStdString(m_dir.path().string()); }

    // Writes the body under xml/KORVO_Consoleinfo.xml, the path the missing-file test below
    // expects in its message, and hands back Load's own result: 1 when the description was taken,
    // 0 when it was refused. create_directories accepts a folder that already exists, so a
    // repeated call in one test does no harm.
    int LoadText(const std::string& body)
    {
        std::filesystem::create_directories(m_dir / "xml");
        korvo::test::writeFileText(m_dir / "xml" / "KORVO_Consoleinfo.xml", body);
        return m_info.Load(Folder());
    }

    korvo::test::ScopedTempDir m_dir;
    // Declared before m_info because m_info is built from it; members are constructed in
    // declaration order, so swapping the two would pass on a host that does not exist yet.
    ScriptedMessageHost m_host;
    CAppInfo m_info{m_host};
};

// Wraps the inner elements in a root that carries title, description and manufacturer. The text is
// pasted in without escaping, so callers must pass complete elements and escape special characters
// themselves.
std::string Description(const std::string& inner)
{
    return "<?xml version=\"1.0\"?>\n<CONSOLE_INFO title=\"T\" description=\"D\" manufacturer=\"M\">\n" +
           inner + "</CONSOLE_INFO>\n";
}

// Type 1 lists protocols 3 and 5 and marks 5 as its default; type 2 lists 3, 5 and 9 with no
// default and no type_string. The expected protocol lists in the tests below are derived from
// these two rows, so a change here shifts them too.
const std::string kChannelTypes =
    "<CHANNEL_TYPE_DEFINITION><CHANNEL_TYPE type=\"1\" type_string=\"Eth\">"
    "<PROTOCOL identifier=\"3\"/><PROTOCOL identifier=\"5\" is_default_protocol=\"yes\"/>"
    "</CHANNEL_TYPE><CHANNEL_TYPE type=\"2\"><PROTOCOL identifier=\"3\"/>"
    "<PROTOCOL identifier=\"5\"/><PROTOCOL identifier=\"9\"/></CHANNEL_TYPE>"
    "</CHANNEL_TYPE_DEFINITION>";

// The attributes go inside the start tag so that a case can leave out number_of_channel by passing
// an empty string. The identifier is fixed at 4, which is why the tests look up Board(4).
std::string Board(const std::string& attributes, const std::string& inner)
{
    return "<BOARD_DEFINITION><BOARD identifier=\"4\" name=\"B\" identification_gb=\"I\" " + attributes +
           ">" + inner + "</BOARD></BOARD_DEFINITION>";
}

// Eleven CONVERSION elements for one board, the input that the failure table below expects to be
// refused. Each names the ordinary identifier 1.
std::string ElevenConversions()
{
    std::string conversions;
    for (int i = 0; i < 11; ++i)
        conversions += "<CONVERSION board_identifier=\"1\"/>";
    return conversions;
}

// Copies the first bytes of a table row into ints, so that they compare with a brace list and
// print as numbers on failure. It does not look for an end mark: the caller must keep count within
// the array.
std::vector<int> ListHead(const unsigned char* list, int count)
{
    return std::vector<int>(list, list + count);
}

TEST_F(DescriptionFixture, ReadsEverySectionIntoItsTable)
{
    // The odd spots are deliberate inputs: the channel types sit inside an unrelated WRAP element,
    // the channel count is written "2abc", and protocol 3 names a library although its
    // configuration is By_Old.
    const std::string body = Description(
        "<APPLICATION CommandLine=\"-x\"/><WRAP>" + kChannelTypes + "</WRAP>" +
        "<BOARD_DEFINITION max_number_of_configured_boards=\"3\" board_configuration_name=\"Cfg\">"
        "<BOARD identifier=\"4\" name=\"B\" identification_gb=\"I\" number_of_channel=\"2abc\">"
        "<CONVERSION board_identifier=\"7\"/><CONVERSION board_identifier=\"8\"/>"
        "<CHANNEL number=\"0\" type=\"1\"/><CHANNEL number=\"1\" type=\"2\" "
        "default_protocol_identifier=\"9\"/>"
        "</BOARD></BOARD_DEFINITION>"
        "<PROTOCOL_DESCRIPTION identifier=\"5\" configuration=\"By_DLL\" manufacturer=\"Mk\" name=\"N\" "
        "name_jp=\"NJ\" dll_name=\"Lib.dll\" dll_name_jp=\"LibJ.dll\" is_multi_config=\"Yes\"/>"
        "<PROTOCOL_DESCRIPTION identifier=\"3\" configuration=\"By_Old\" manufacturer=\"Mk\" name=\"O\" "
        "name_jp=\"OJ\" dll_name=\"ignored.dll\"/>"
        "<NODE_TOOLS><TOOL name=\"Tool\" comment=\"C\" execute=\"run\"/></NODE_TOOLS>");
    // Nothing below makes sense without a loaded description, so the test ends here on failure and
    // prints the messages the host received.
    ASSERT_EQ(LoadText(body), 1) << m_host.messages.join(u'|').toStdString();
    EXPECT_TRUE(m_host.messages.isEmpty());
    EXPECT_EQ(m_info.m_strTitle, QStringLiteral("T"));
    EXPECT_EQ(m_info.m_strCommandLine, QStringLiteral("-x"));
    EXPECT_EQ(m_info.m_max_number_of_configured_boards, 3u);
    EXPECT_EQ(m_info.m_strBoardConfigurationName, QStringLiteral("Cfg"));
    EXPECT_EQ(m_info.ChannelTypeName(1), QStringLiteral("Eth"));
    // Type 2 has three protocols, so the fourth byte read is the end mark 0xFE.
    EXPECT_EQ(ListHead(m_info.ChannelTypeProtocols(2), 4), (std::vector<int>{3, 5, 9, 0xFE}));
    const st_board_type& board = m_info.Board(4);
    // The leading digits of "2abc" count and the rest is dropped, without a message.
    EXPECT_EQ(board.number_of_channel, 2);
    EXPECT_EQ(FixedText(board.name), QStringLiteral("B"));
    // Two conversions were given, 7 and 8; the entry after them stays 0.
    EXPECT_EQ(ListHead(board.board_identifiers, 3), (std::vector<int>{7, 8, 0}));
    EXPECT_EQ(board.channels[0].default_protocol, 5); // the type's default
    EXPECT_EQ(board.channels[0].channel_type, 1);
    // Channel 1 names 9 in its own attribute, while its type 2 marks no default, so the value can
    // come from the channel alone.
    EXPECT_EQ(board.channels[1].default_protocol, 9);
    EXPECT_EQ(m_info.GetConfigMode(5), kConfigByDll);
    EXPECT_EQ(m_info.GetProtocolDllName(5), QStringLiteral("Lib.dll"));
    EXPECT_EQ(m_info.Protocol(5).is_multi_config, 1);
    EXPECT_EQ(m_info.GetProtocolDllName(3), QString()); // only mode 3 keeps a library
    // No PROTOCOL_DESCRIPTION has identifier 7; it appears merely as a conversion target, which
    // must not make it a described protocol.
    EXPECT_EQ(m_info.GetConfigMode(7), kConfigNotDescribed);
    // Calling front() on an empty list is undefined, so the count is asserted before the tool is
    // read.
    ASSERT_EQ(m_info.Tools().size(), 1);
    EXPECT_EQ(FixedText(m_info.Tools().front()->execute), QStringLiteral("run"));
}

TEST_F(DescriptionFixture, ChannelEditsOfTheProtocolList)
{
    // Each row starts from the channel type's list and applies the edit. For type 1, adding 7 to
    // 3, 5 gives 7, 3, 5: additions go in front. For type 2, deleting 5 from 3, 5, 9 gives 3,
    // 0xFF, 9: the place is kept and marked. Deleting 4, which is not listed, changes nothing.
    const struct
    {
        const char* edit;
        int type;
        // 0xFF marks a deleted place and 0xFE the end. In the last row, deleting 3 and then adding
        // 8 gives 8, 0xFF, 5, so an addition does not reuse the freed place.
        std::vector<int> expected;
    } cases[] = {
        {"<ADD_PROTOCOL identifier=\"7\"/>", 1, {7, 3, 5, 0xFE}},
        {"<DELETE_PROTOCOL identifier=\"5\"/>", 2, {3, 0xFF, 9, 0xFE}},
        {"<DELETE_PROTOCOL identifier=\"4\"/>", 2, {3, 5, 9, 0xFE}},
        {"<DELETE_PROTOCOL identifier=\"3\"/><ADD_PROTOCOL identifier=\"8\"/>", 1, {8, 0xFF, 5, 0xFE}},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps the lists edited by one row out of the next.
        CAppInfo info(m_host);
        std::filesystem::create_directories(m_dir / "xml");
        korvo::test::writeFileText(
            m_dir / "xml" / "KORVO_Consoleinfo.xml",
            Description(kChannelTypes + Board("number_of_channel=\"1\"", "<CHANNEL number=\"0\" type=\"" +
                                                                             std::to_string(c.type) + "\">" +
                                                                             c.edit + "</CHANNEL>")));
        ASSERT_EQ(info.Load(Folder()), 1) << c.edit;
        EXPECT_EQ(ListHead(info.Board(4).channels[0].protocols, 4), c.expected) << c.edit;
    }
}

TEST_F(DescriptionFixture, LimitsAreCutWithTheirMessageOnce)
{
    ASSERT_EQ(
        LoadText(Description(
            kChannelTypes +
            "<BOARD_DEFINITION max_number_of_configured_boards=\"12\"><BOARD identifier=\"4\" name=\"B\" "
            "identification_gb=\"I\" number_of_channel=\"12\"/></BOARD_DEFINITION>")),
        1);
    // Comparing the whole list also checks the order and that each message comes once: the table's
    // own limit is reported before that of the board inside it.
    EXPECT_EQ(
        m_host.messages,
        (QStringList{
            QStringLiteral(
                "The parameter max_number_of_configured_boards in RID_Odadidadidu.xml cannot exceed 9."),
            QStringLiteral("The parameter number_of_channel in RID_Odadidadidu.xml cannot exceed 10.")}));
    // Both values were 12 in the file. They are cut to 9 and 10, and the load still counts as a
    // success.
    EXPECT_EQ(m_info.m_max_number_of_configured_boards, 9u);
    EXPECT_EQ(m_info.Board(4).number_of_channel, 10);
}

TEST_F(DescriptionFixture, FailuresStopWithTheirMessage)
{
    // Each body breaks one rule and must yield exactly one message. Protocol 254 is refused, and
    // 254 is 0xFE, the end mark of the protocol lists, so a stored 254 would look like the end of
    // its list. The identifier 99999999999 does not fit in 32 bits. The rows with the getNamedItem
    // text leave out an attribute, number_of_channel or execute.
    const struct
    {
        std::string body;
        QString message;
    } cases[] = {
        {Description(kChannelTypes + Board("", "")),
         QStringLiteral(
             "Error reading RID_Odadidadidu.xml file:\n \nFunction: getNamedItem\n\nReturned error 1\n \n"
             "Element in file: number_of_channel.")},
        {Description("<PROTOCOL_DESCRIPTION identifier=\"5\" configuration=\"By_Magic\" manufacturer=\"M\" "
                     "name=\"N\" name_jp=\"N\"/>"),
         QStringLiteral("ERROR PROTOCOL_DESCRIPTION configuration  NOT SUPPORTED")},
        {Description("<BOARD_DEFINITION><BOARD identifier=\"255\" name=\"B\" identification_gb=\"I\" "
                     "number_of_channel=\"1\"/></BOARD_DEFINITION>"),
         QStringLiteral("ERROR BOARD identifier  NOT SUPPORTED")},
        {Description(kChannelTypes +
                     Board("number_of_channel=\"1\"", "<CHANNEL number=\"255\" type=\"1\"/>")),
         QStringLiteral("ERROR CHANNEL number  NOT SUPPORTED")},
        {Description(kChannelTypes + Board("number_of_channel=\"1\"", "<CHANNEL number=\"0\" type=\"20\"/>")),
         QStringLiteral("ERROR CHANNEL type  NOT SUPPORTED")},
        {Description("<CHANNEL_TYPE_DEFINITION><CHANNEL_TYPE type=\"20\"/></CHANNEL_TYPE_DEFINITION>"),
         QStringLiteral("ERROR CHANNEL_TYPE type  NOT SUPPORTED")},
        {Description("<CHANNEL_TYPE_DEFINITION><CHANNEL_TYPE type=\"1\"><PROTOCOL identifier=\"254\"/>"
                     "</CHANNEL_TYPE></CHANNEL_TYPE_DEFINITION>"),
         QStringLiteral("ERROR PROTOCOL identifier  NOT SUPPORTED")},
        {Description("<PROTOCOL_DESCRIPTION identifier=\"99999999999\" configuration=\"None\"/>"),
         QStringLiteral("ERROR PROTOCOL_DESCRIPTION identifier  NOT SUPPORTED")},
        {Description(Board("number_of_channel=\"1\"", ElevenConversions())),
         QStringLiteral("ERROR CONVERSION board_identifier  NOT SUPPORTED")},
        {Description("<NODE_TOOLS><TOOL name=\"a\" comment=\"b\"/></NODE_TOOLS>"),
         QStringLiteral(
             "Error reading RID_Odadidadidu.xml file:\n \nFunction: getNamedItem\n\nReturned error 1\n \n"
             "Element in file: execute.")},
    };
    for (const auto& c : cases) {
        // With a host of its own, each case can compare the full message list; a shared one would
        // still hold the texts of earlier cases.
        ScriptedMessageHost host;
        CAppInfo info(host);
        std::filesystem::create_directories(m_dir / "xml");
        korvo::test::writeFileText(m_dir / "xml" / "KORVO_Consoleinfo.xml", c.body);
        EXPECT_EQ(info.Load(Folder()), 0) << c.body;
        EXPECT_EQ(host.messages, QStringList{c.message}) << c.body;
        // Matters most for the last row, where the tool has a name and a comment but no execute: a
        // half-read tool must not stay in the list.
        EXPECT_TRUE(info.Tools().isEmpty());
    }
}

TEST_F(DescriptionFixture, ProtocolsReadBeforeAnUnknownModeStay)
{
    // The second element is refused: its mode is by_dll, in lower case, where the accepted
    // spelling in the first test is By_DLL.
    EXPECT_EQ(LoadText(Description("<PROTOCOL_DESCRIPTION identifier=\"5\" configuration=\"By_Pcconf\" "
                                   "manufacturer=\"M\" name=\"N\" name_jp=\"N\"/><PROTOCOL_DESCRIPTION "
                                   "identifier=\"6\" configuration=\"by_dll\"/>")),
              0);
    // A failing load does not undo what it has read: protocol 5 came before the bad element and
    // keeps its mode, although Load returned 0.
    EXPECT_EQ(m_info.GetConfigMode(5), kConfigByPcconf);
    EXPECT_EQ(m_info.GetConfigMode(6), kConfigNotDescribed);
}

TEST_F(DescriptionFixture, MalformedFileNamesLineAndPosition)
{
    // BOARD_DEFINITION is still open when the root's end tag arrives on the fourth line, which is
    // the line the message must name.
    EXPECT_EQ(LoadText("<?xml version=\"1.0\"?>\n<CONSOLE_INFO>\n  <BOARD_DEFINITION>\n</CONSOLE_INFO>\n"),
              0);
    ASSERT_EQ(m_host.messages.size(), 1);
    const QString path = Folder() + QStringLiteral("/xml/KORVO_Consoleinfo.xml");
    // The comparison stops before the position number, which the test leaves open.
    EXPECT_TRUE(m_host.messages.front().startsWith(QStringLiteral("Error processing XML file: ") + path +
                                                   QStringLiteral("\nError on line 4, position ")))
        << m_host.messages.front().toStdString();
    EXPECT_TRUE(m_host.messages.front().contains(QStringLiteral("\nError (4c) text: ")))
        << m_host.messages.front().toStdString();
}

TEST_F(DescriptionFixture, MissingFileNamesItsPath)
{
    // LoadText is not used here, so the folder holds no xml directory at all.
    EXPECT_EQ(m_info.Load(Folder()), 0);
    EXPECT_EQ(m_host.messages,
              QStringList{
                  QStringLiteral("Impossible to open the file %1/xml/KORVO_Consoleinfo.xml.").arg(Folder())});
    // Lookups still answer after a failed load, with no channels for the type.
    EXPECT_EQ(m_info.GetNbChan(2), 0);
}

TEST_F(DescriptionFixture, OverlongTextsAreCutToTheirField)
{
    // 400 characters are more than the largest size expected below, 254, so each of the five texts
    // has to be cut, and the load must still succeed.
    const std::string longText(400, 'x');
    ASSERT_EQ(LoadText(Description(
                  "<BOARD_DEFINITION><BOARD identifier=\"1\" name=\"" + longText + "\" identification_gb=\"" +
                  longText + "\" number_of_channel=\"1\"/>" + "</BOARD_DEFINITION><NODE_TOOLS><TOOL name=\"" +
                  longText + "\" comment=\"" + longText + "\" execute=\"" + longText + "\"/></NODE_TOOLS>")),
              1);
    // A name from the description may fill 129 characters, whereas the hardware file test
    // LongNameIsCutInTheRowOnly expects the name to stop at 29, ahead of the address.
    EXPECT_EQ(FixedText(m_info.Board(1).name).size(), 129);
    EXPECT_EQ(FixedText(m_info.Board(1).identification).size(), 254);
    EXPECT_EQ(FixedText(m_info.Tools().front()->name).size(), 59);
    EXPECT_EQ(FixedText(m_info.Tools().front()->comment).size(), 99);
    EXPECT_EQ(FixedText(m_info.Tools().front()->execute).size(), 29);
}

TEST_F(DescriptionFixture, LookupsRefuseTypesWithoutRow)
{
    st_board_type* row = nullptr;
    // Nothing has been loaded here, yet 254 is accepted further down: the number alone decides,
    // not whether the row was filled. 255 is the first board type refused.
    EXPECT_EQ(m_info.GetTabCardInfo(&row, 255), 0);
    st_protocol_info protocol{};
    EXPECT_EQ(m_info.GetTabProtocolInfo(&protocol, 300), 0);
    EXPECT_EQ(m_host.messages,
              (QStringList{QStringLiteral("ERROR CAppInfo::GetTabCardInfo: BOARD TYPE  NOT SUPPORTED"),
                           QStringLiteral("ERROR CAppInfo::GetTabProtocolInfo: PROTOCOL  NOT SUPPORTED")}));
    EXPECT_EQ(m_info.GetTabCardInfo(&row, 254), 1);
    EXPECT_EQ(CAppInfo::GetSerialLineDllName(), QStringLiteral("LinePrefs.dll"));
}

TEST_F(DescriptionFixture, ShippedDescriptionOffersBoardTwo)
{
    ASSERT_EQ(m_info.Load(QString::fromStdString(
                  (korvo::test::sourceDir() / "resources" / "KORVO_Console").string())),
              1)
        << m_host.messages.join(u'|').toStdString();
    EXPECT_EQ(m_info.GetNbChan(2), 1);
    // Starts at 0 so that the 156 checked below must have been written by the call.
    unsigned char protocol = 0;
    ASSERT_EQ(m_info.GetDefaultProtocol(&protocol, 2, 0), 1);
    EXPECT_EQ(protocol, 156);
    EXPECT_EQ(m_info.GetConfigMode(156), kConfigByDll);
    EXPECT_EQ(m_info.GetProtocolDllName(156), QStringLiteral("KORVO_Protocol.dll"));
}

} // namespace
