// The items form: configTag.xml pinned byte for byte, its attribute values
// made safe for XML and judged by xmllint, its writing through a temporary
// file, and the topic names read back from a chosen file.

#include "BrowserCalls.h"
#include "BrowserTestSupport.h"

#include "CAppToolsXML.h"
#include "CVemoSymbApp.h"
#include "ItemTree.h"
#include "ItemXmlForm.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

using namespace korvo::test;
using itembrowser::CVemoSymbApp;

// Copies by length, not up to the first NUL, so the comparison covers all the bytes.
std::string XmlOf(itembrowser::ItemTree& tree)
{
    const QByteArray bytes = itembrowser::ItemsXmlBytes(tree);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Builds the tree by hand, without a store, so the expected text depends on the form alone. The
// spaces around the equals signs, the tabs, the CRLF line ends and the order of the attributes are
// all pinned. Topic names and module identifiers come out in upper case while item names keep
// theirs. A module without a root name or items is still written, with its opening and closing
// lines.
TEST(ItemXmlForm, TheFileHoldsItsFixedLinesByteForByte)
{
    itembrowser::ItemTree tree;
    tree.NameTopicList();
    auto* pump = tree.AddTopic(itembrowser::ItemTree::NewTopic({"Pump", 3, 1, 350}, 1, 0), "Pump");
    ASSERT_TRUE(pump);
    auto* module = itembrowser::ItemTree::AddModule(*pump, {"PUMP-A", "a", 16, 8}, 0, 0);
    ASSERT_TRUE(module);
    itembrowser::ItemTree::AddItem(*module, *tree.FindKeyList("Pump"), {"In-1", "%IW1", 0});
    itembrowser::ItemTree::AddItem(*module, *tree.FindKeyList("Pump"), {"OUT", "%QX0_H", 5});
    // The offsets 16 and 8 are the sizes of the first module. They do not appear in the expected
    // text, which has the sizes alone.
    ASSERT_TRUE(itembrowser::ItemTree::AddModule(*pump, {"", "B", 0, 0}, 16, 8));
    ASSERT_TRUE(tree.AddTopic(itembrowser::ItemTree::NewTopic({"Valve", 4, 1, 200}, 1, 1), "Valve"));
    EXPECT_EQ(
        XmlOf(tree),
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
        "<TOPICSLIST>\r\n"
        "\t<TOPIC Name = \"PUMP\" Card = \"1\" Channel = \"0\" Equipement = \"3\" RefreshPeriod = \"350\" "
        "Actif = \"1\">\r\n"
        "\t\t<MODULE Tag_name_root = \"PUMP-A\" IDModule = \"A\" InputSize = \"16\" OutputSize = \"8\">\r\n"
        "\t\t\t<ITEM Name = \"In-1\" Syntaxe = \"%IW1\" Offset = \"0\"/>\r\n"
        "\t\t\t<ITEM Name = \"OUT\" Syntaxe = \"%QX0_H\" Offset = \"5\"/>\r\n"
        "\t\t</MODULE>\r\n"
        "\t\t<MODULE Tag_name_root = \"\" IDModule = \"B\" InputSize = \"0\" OutputSize = \"0\">\r\n"
        "\t\t</MODULE>\r\n"
        "\t</TOPIC>\r\n"
        "\t<TOPIC Name = \"VALVE\" Card = \"1\" Channel = \"1\" Equipement = \"4\" RefreshPeriod = \"200\" "
        "Actif = \"1\">\r\n"
        "\t</TOPIC>\r\n"
        "</TOPICSLIST>\r\n");
}

// The outer element is written even without topics, as the file would otherwise have no root
// element and not be well formed.
TEST(ItemXmlForm, AnEmptyTreeGivesThreeLines)
{
    itembrowser::ItemTree tree;
    EXPECT_EQ(XmlOf(tree), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
                           "<TOPICSLIST>\r\n"
                           "</TOPICSLIST>\r\n");
}

// The header declares ISO-8859-1, so a character up to U+00FF is one byte, and one beyond it
// becomes a numeric reference: U+20AC is written as &#8364;. A character made of two UTF-16 units
// gives one reference, not two. What XML 1.0 cannot hold even as a reference, such as U+0001, a
// lone surrogate or U+FFFE, turns into a question mark. The apostrophe may stay because the values
// stand in double quotes.
TEST(ItemXmlForm, AttributeValuesKeepTheirBytesButForWhatWouldBreakTheDocument)
{
    struct Case
    {
        QString text;
        // The \xE9 row is split into two literals because a hexadecimal escape would run on into
        // the "b" that follows.
        QByteArray written;
    } cases[] = {
        {QStringLiteral("PUMP-1 %IW2_H"), "PUMP-1 %IW2_H"},
        {QStringLiteral("a\"b"), "a&quot;b"},
        {QStringLiteral("R&D"), "R&amp;D"},
        {QStringLiteral("<x>"), "&lt;x&gt;"},
        {QStringLiteral("'"), "'"},
        {QStringLiteral("d\u00E9bit \u00FF"), "d\xE9"
                                              "bit \xFF"},
        {QStringLiteral("5\u20AC"), "5&#8364;"},
        {QString::fromUcs4(U"\U0001F600"), "&#128512;"},
        {QStringLiteral("a\tb"), "a\tb"},
        {QStringLiteral("a\u0001b\u001F"), "a?b?"},
        {QString(QChar(0xD800)), "?"},
        {QString(QChar(0xFFFE)), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(itembrowser::XmlAttributeValue(c.text), c.written);
    }
}

// Saves into a sandboxed configuration folder. The fixture writes the board only; a test adds its
// own store before the app builds its tree.
class ItemXmlSave : public testing::Test
{
protected:
    void SetUp() override { sandbox.WriteBoard(); }
    std::filesystem::path XmlFile() const { return sandbox.File("configTag.xml"); }
    // xmllint's verdict on the file: its value of the expression, or its
    // error text.
    static bool HaveXmllint() { return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty(); }
    QString Xmllint(const QStringList& arguments, int* exitCode = nullptr) const
    {
        QProcess lint;
        // Errors and results arrive in one output, so a failed run explains itself in the test's
        // message.
        lint.setProcessChannelMode(QProcess::MergedChannels);
        lint.start(QStringLiteral("xmllint"), QStringList(arguments)
                                                  << QString::fromStdString(XmlFile().string()));
        // Fails after 30 seconds, and also when the program could not be started.
        EXPECT_TRUE(lint.waitForFinished(30000));
        if (exitCode)
            *exitCode = lint.exitCode();
        QString output = QString::fromUtf8(lint.readAll());
        // Drops the one newline xmllint puts after a result, so that values compare exactly.
        if (output.endsWith(u'\n'))
            output.chop(1);
        return output;
    }

    BrowserSandbox sandbox;
    RecordingBrowserHost host;
};

// An independent parser reads the saved names back, which shows that the escaping is undone to the
// same text and not merely accepted. The topic name returns in upper case, as the tree holds it.
TEST_F(ItemXmlSave, NamesWithMarkupCharactersGiveAWellFormedFile)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";
    for (bool ansi : {false, true}) {
        SCOPED_TRACE(ansi ? "8-bit store" : "UTF-16 store");
        StoreRecords records;
        records.Topic("R&D \"lab\"", 1).Block("R<1>", "M&1", 8, 0).Tag("T\u00E9mp\"1\"", "%IW1", 0);
        // The euro sign lies outside Latin-1, so this item goes into the UTF-16 store alone.
        if (!ansi)
            records.Tag("5\u20AC<>&", "%IW2", 2);
        sandbox.WriteStore(1, 0, records, ansi);
        // A new app for each form, since one app would keep the tree of the first store.
        CVemoSymbApp app(QStringLiteral(KORVO_BIN_DIR));
        ASSERT_TRUE(app.Start());
        ASSERT_EQ(itembrowser::SaveXMLForm(app), 1);
        int exitCode = -1;
        const QString verdict = Xmllint({QStringLiteral("--noout")}, &exitCode);
        EXPECT_EQ(exitCode, 0) << verdict.toStdString();
        EXPECT_EQ(Xmllint({QStringLiteral("--xpath"), QStringLiteral("string(/TOPICSLIST/TOPIC/@Name)")}),
                  QStringLiteral("R&D \"LAB\""));
        EXPECT_EQ(Xmllint({QStringLiteral("--xpath"), QStringLiteral("string(//MODULE/@Tag_name_root)")}),
                  QStringLiteral("R<1>"));
        EXPECT_EQ(Xmllint({QStringLiteral("--xpath"), QStringLiteral("string(//ITEM[1]/@Name)")}),
                  QStringLiteral("T\u00E9mp\"1\""));
        if (!ansi) {
            EXPECT_EQ(Xmllint({QStringLiteral("--xpath"), QStringLiteral("string(//ITEM[2]/@Name)")}),
                      QStringLiteral("5\u20AC<>&"));
        }
    }
    EXPECT_TRUE(host.boxes.isEmpty());
}

// The save writes the tree in memory and does not read the store again, so a changed configuration
// does not reach the file while the app lives.
TEST_F(ItemXmlSave, ASecondSaveWritesTheTreeOfTheFirst)
{
    sandbox.WriteStore(1, 0, StoreRecords().Topic("Pump", 1));
    CVemoSymbApp app(QStringLiteral(KORVO_BIN_DIR));
    ASSERT_TRUE(app.Start());
    ASSERT_EQ(itembrowser::SaveXMLForm(app), 1);
    const std::string first = readFileText(XmlFile());
    sandbox.WriteStore(1, 0, StoreRecords().Topic("Valve", 1));
    // With the first file gone, what is read back can only come from the second save.
    std::filesystem::remove(XmlFile());
    ASSERT_EQ(itembrowser::SaveXMLForm(app), 1);
    EXPECT_EQ(readFileText(XmlFile()), first);
    EXPECT_NE(first.find("PUMP"), std::string::npos);
}

// The configuration path names a folder that does not exist. The app still starts; the save alone
// fails, returning 0 and showing the full path.
TEST_F(ItemXmlSave, AFileThatCannotBeCreatedShowsItsPath)
{
    sandbox.Settings().writeConfigPathIni("ConfigPath=Missing\r\n");
    CVemoSymbApp app(QStringLiteral(KORVO_BIN_DIR));
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(itembrowser::SaveXMLForm(app), 0);
    const QString path = sandbox.Settings().configFolder() + QStringLiteral("/Missing/configTag.xml");
    EXPECT_EQ(host.boxes, QStringList{QStringLiteral("KORVO_ItemBrowser: Impossible to open ") + path});
}

// Writes past this many bytes of a file fail while it lives.
class FileSizeLimit
{
public:
    // Going over the limit normally raises SIGXFSZ, which ends the process. With the signal
    // ignored the write fails with an error instead, so it is ignored before the limit is set. The
    // limit holds for all files the process writes, so the object should live no longer than the
    // call under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Only the soft limit is lowered; an unprivileged process could not raise a lowered hard
        // limit again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so that the signal cannot strike while the limit is still
        // low.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// A write that breaks off must not leave a cut file in place of the good one. The save returns 0,
// the old text is intact and no box appears, unlike for a file that cannot be created. Once the
// limit is gone the same app saves normally.
TEST_F(ItemXmlSave, AFailedWriteKeepsThePreviousFileWhole)
{
    StoreRecords records;
    records.Topic("Pump", 1).Block("PUMP-A", "A", 8, 0);
    // Forty item lines of at least 58 bytes each come to 2320 bytes or more, well over the limit
    // of 1024.
    for (int item = 0; item < 40; ++item)
        records.Tag(QStringLiteral("ITEM-%1").arg(item), QStringLiteral("%IW%1").arg(item), item);
    sandbox.WriteStore(1, 0, records);
    const std::string previous = "<?xml version=\"1.0\"?>\r\n<TOPICSLIST>\r\n</TOPICSLIST>\r\n";
    writeFileText(XmlFile(), previous);
    CVemoSymbApp app(QStringLiteral(KORVO_BIN_DIR));
    ASSERT_TRUE(app.Start());
    // Builds the tree ahead of the limit, so that the limit meets nothing but the saving.
    app.BuildTreeIfNeeded();
    {
        FileSizeLimit limit(1024);
        EXPECT_EQ(itembrowser::SaveXMLForm(app), 0);
    }
    EXPECT_EQ(readFileText(XmlFile()), previous);
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_EQ(itembrowser::SaveXMLForm(app), 1);
    EXPECT_GT(readFileText(XmlFile()).size(), 1024u);
}

// Adds a file to choose and a started app. The file mixes what is to be read, two topics directly
// under the root, with what is to be passed over: another element, a topic nested in a topic and
// one without a name.
class LoadXmlForm : public ItemXmlSave
{
protected:
    void SetUp() override
    {
        ItemXmlSave::SetUp();
        writeFileText(sandbox.File("topics.xml"),
                      "<?xml version=\"1.0\"?>\n<TOPICSLIST><TOPIC Name=\"PUMP\"/><OTHER Name=\"X\"/>"
                      "<TOPIC Name=\"VALVE\"><TOPIC Name=\"INNER\"/></TOPIC><TOPIC/></TOPICSLIST>\n");
        ASSERT_TRUE(app.Start());
    }
    QString Chosen(const char* name) const { return sandbox.Folder() + u'/' + QLatin1String(name); }

    CVemoSymbApp app{QStringLiteral(KORVO_BIN_DIR)};
};

// Besides the names, the test pins the dialog's filter with its default extension, and that
// choosing a file builds the tree.
TEST_F(LoadXmlForm, TheTopicNamesOfTheChosenFileAreRead)
{
    host.openAnswers = {Chosen("topics.xml")};
    EXPECT_EQ(itembrowser::LoadXMLForm(app), (QStringList{"PUMP", "VALVE"}));
    EXPECT_EQ(host.filters, QStringList{"XML Files (*.xml)|*.xml|All Files (*.*)|*.*|| / xml"});
    EXPECT_TRUE(app.IsTreeBuilt());
}

// The .txt file holds no XML, so the names can only come from topics.xml beside it: the extension
// is replaced before reading.
TEST_F(LoadXmlForm, AFileOfAnotherExtensionReadsTheXmlFileOfItsName)
{
    writeFileText(sandbox.File("topics.txt"), "not xml");
    host.openAnswers = {Chosen("topics.txt")};
    EXPECT_EQ(itembrowser::LoadXMLForm(app), (QStringList{"PUMP", "VALVE"}));
}

// The XML folder is a setting shared by the whole process. Loading must neither look there for the
// chosen file nor leave the setting changed, and the test puts the earlier value back for the
// tests after it.
TEST_F(LoadXmlForm, TheChosenFileIsReadWhateverTheXmlFolder)
{
    const QString saved = CAppToolsXML::GetPath();
    CAppToolsXML::SetPath(QStringLiteral("/nonexistent/xml/"));
    host.openAnswers = {Chosen("topics.xml")};
    EXPECT_EQ(itembrowser::LoadXMLForm(app), (QStringList{"PUMP", "VALVE"}));
    EXPECT_EQ(CAppToolsXML::GetPath(), QStringLiteral("/nonexistent/xml/"));
    CAppToolsXML::SetPath(saved);
}

// With no answer set the dialog counts as cancelled. An unclosed document and a missing file give
// the same empty list, without a box, so a caller cannot tell the three apart.
TEST_F(LoadXmlForm, ACancelledDialogOrAFileThatDoesNotLoadReadsNothing)
{
    EXPECT_TRUE(itembrowser::LoadXMLForm(app).isEmpty());
    EXPECT_FALSE(app.IsTreeBuilt()) << "the tree is built once a file is chosen";
    writeFileText(sandbox.File("broken.xml"), "<TOPICSLIST><TOPIC Name=\"A\">");
    // The answers are used in turn, one for each of the two calls below.
    host.openAnswers = {Chosen("broken.xml"), Chosen("absent.xml")};
    EXPECT_TRUE(itembrowser::LoadXMLForm(app).isEmpty());
    EXPECT_TRUE(itembrowser::LoadXMLForm(app).isEmpty());
    EXPECT_TRUE(host.boxes.isEmpty());
}

} // namespace
