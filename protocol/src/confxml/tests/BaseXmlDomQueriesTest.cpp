// The DOM helpers beyond the messages' reader: a file loaded by the same
// parser (its errors where xmllint puts them, an external entity left
// unread), numbers read with their ranges, number lists, a setting's
// current and possible values, children selected by query, and an HTML
// resource from the chained folders.
#include "ConfXmlScene.h"

#include "BaseXmlDom.h"

#include "CAppTools.h"

#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace korvo::test;

// The values sit on both sides of the limits: 65535 and 65536 for a word, 255 and 256 for a byte.
// The others are a sign, a leading letter, surrounding blanks and a number too large for 64 bits.
const char* kSettings =
    "<Settings>"
    "<Port Speed=\"65535\" Big=\"65536\" Byte=\"255\" Over=\"256\" Neg=\"-1\" Word=\"x12\""
    " Lead=\" 7 \" Huge=\"99999999999999999999999\"/>"
    "<Duplex Current=\"2\" PossibleValues=\"1, 2 ,3,,4 x 5\"/>"
    "<Bad Current=\"300\" PossibleValues=\"1\"/>"
    "<Empty/>"
    "</Settings>";

// Each test starts with the settings loaded and port on their Port element. The ASSERTs in SetUp
// matter: a fatal failure there keeps the test body from running on a null document or node.
class XmlDomQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadXmlString(QString::fromLatin1(kSettings), document), 1);
        ASSERT_EQ(SelectDocumentNode(document.get(), QStringLiteral("/Settings/Port"), port), 1);
    }
    ConfXmlScene scene;
    std::unique_ptr<XmlDomDocument> document;
    XmlDomNode port = nullptr;
};

TEST_F(XmlDomQueries, NumbersAreStoredOnlyWithinTheirRange)
{
    // For each attribute, the expected return of the word and the byte reader and the value left
    // in the variable. A return of 0 goes with 9, the preset, because a refused number must not be
    // stored.
    struct Case
    {
        const char* attribute;
        int word;
        quint16 wordValue;
        int byte;
        quint8 byteValue;
    };
    const Case cases[] = {
        {"@Speed", 1, 65535, 0, 9}, {"@Big", 0, 9, 0, 9},  {"@Byte", 1, 255, 1, 255},
        {"@Over", 1, 256, 0, 9},    {"@Neg", 0, 9, 0, 9},  {"@Word", 0, 9, 0, 9},
        {"@Lead", 1, 7, 1, 7},      {"@Huge", 0, 9, 0, 9}, {"@None", 0, 9, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // Set anew for each case, so that a value from the case before cannot pass as a result. No
        // attribute holds 9, so a 9 afterwards means that nothing was stored.
        quint16 word = 9;
        quint8 byte = 9;
        EXPECT_EQ(SelectNodeWord(QString::fromLatin1(c.attribute), word, port), c.word);
        EXPECT_EQ(word, c.wordValue);
        EXPECT_EQ(SelectNodeByte(QString::fromLatin1(c.attribute), byte, port), c.byte);
        EXPECT_EQ(byte, c.byteValue);
    }
    unsigned long wide = 0;
    // Cut to 16 bits, 65536 would come out as 0.
    ASSERT_EQ(SelectNodeScan(QStringLiteral("@Big"), wide, port), 1);
    EXPECT_EQ(wide, 65536ul) << "read whole, not cut to 32 or 16 bits";
}

TEST_F(XmlDomQueries, NumberListsSkipWhatIsNotANumber)
{
    XmlDomNode duplex = nullptr;
    ASSERT_EQ(SelectDocumentNode(document.get(), QStringLiteral("/Settings/Duplex"), duplex), 1);
    QList<quint32> numbers;
    // The list mixes blanks before and after a comma, an empty entry, a letter and a plain blank
    // as separator. All of these are passed over, so "1, 2 ,3,,4 x 5" gives the five numbers 1 to
    // 5.
    EXPECT_EQ(SelectNodeNumberList(QStringLiteral("@PossibleValues"), numbers, duplex), 1);
    EXPECT_EQ(numbers, (QList<quint32>{1, 2, 3, 4, 5}));
    QList<quint32> none;
    // A missing attribute returns 0 and adds nothing; the same list is used for the next call,
    // which therefore must end with just the 2 of Current.
    EXPECT_EQ(SelectNodeNumberList(QStringLiteral("@Missing"), none, duplex), 0);
    EXPECT_EQ(SelectNodeNumberList(QStringLiteral("@Current"), none, duplex), 1);
    EXPECT_EQ(none, (QList<quint32>{2}));

    XmlCurrentAndPossible record;
    // The leading slash makes the query start at the document, so it finds Duplex although port is
    // a sibling of it.
    ASSERT_EQ(SelectCurrentAndPossible(QStringLiteral("/Settings/Duplex"), record, port), 1)
        << "a query from the root, given to any node";
    EXPECT_EQ(record.byCurrent, 2);
    EXPECT_EQ(record.possible, (QList<quint32>{1, 2, 3, 4, 5}));
    XmlCurrentAndPossible bad;
    // The current value is checked against the range of a byte, and its failure fails the whole
    // record: the valid list "1" of the same element is not handed out either.
    EXPECT_EQ(SelectCurrentAndPossible(QStringLiteral("/Settings/Bad"), bad, port), 0) << "300 is no byte";
    EXPECT_TRUE(bad.possible.isEmpty());
}

TEST_F(XmlDomQueries, ChildrenAreSelectedByQuery)
{
    XmlDomNodeList list;
    // Port, Duplex, Bad and Empty are the four children.
    ASSERT_EQ(CollectChildElementsAt(document.get(), QStringLiteral("/Settings"), list), 1);
    EXPECT_EQ(list.size(), 4);
    XmlDomNodeList empty;
    // An element without children is a success with an empty list; only a query that finds no
    // element returns 0. Callers can thus tell the two apart.
    EXPECT_EQ(CollectChildElementsAt(document.get(), QStringLiteral("/Settings/Empty"), empty), 1);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(CollectChildElementsAt(document.get(), QStringLiteral("/Settings/Nothing"), empty), 0);
    ReleaseNodeList(list);
    EXPECT_TRUE(list.isEmpty());

    // Starts as port so that the comparison below shows the node was really replaced; the query
    // climbs to Settings and down to Duplex.
    XmlDomNode child = port;
    EXPECT_EQ(SelectChildNode(QStringLiteral("../Duplex"), child, port), 1);
    EXPECT_NE(child, port);
    XmlDomNode unchanged = port;
    // A failed child query leaves the caller's node as it was, unlike SelectDocumentNode, which
    // sets it to null when nothing matches.
    EXPECT_EQ(SelectChildNode(QStringLiteral("Nothing"), unchanged, port), 0);
    EXPECT_EQ(unchanged, port);
}

// Line and column of xmllint's first complaint about the file.
bool xmllintPosition(const QString& path, int& line, int& column)
{
    // xmllint reports on its error stream, so that is merged into the pipe; --noout keeps the
    // document itself out of the text.
    FILE* pipe = popen(("xmllint --noout '" + path.toStdString() + "' 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    std::string output;
    char buffer[1024];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    pclose(pipe);
    // Matches a report of three lines: the file name, line number and message, then the source
    // line, then blanks up to a caret. The number of blanks is the offset of the fault.
    const QRegularExpression first(QStringLiteral(":(\\d+): .*\\n.*\\n( *)\\^"));
    const QRegularExpressionMatch match = first.match(QString::fromStdString(output));
    if (!match.hasMatch())
        return false;
    line = match.captured(1).toInt();
    // Columns count from 1 while the blanks count from 0: four blanks before the caret mean column
    // 5.
    column = int(match.captured(2).size()) + 1;
    return true;
}

TEST(XmlDomFile, AFileThatDoesNotParseIsShownWhereXmllintSeesTheFault)
{
    ConfXmlScene scene;
    scene.write(QStringLiteral("broken.xml"), "<a>\n  <b>\n  </c>\n</a>\n");
    const QString path = scene.file(QStringLiteral("broken.xml"));
    std::unique_ptr<XmlDomDocument> document;
    EXPECT_EQ(LoadXmlFile(path, document), 0);
    EXPECT_FALSE(document);
    ASSERT_EQ(scene.links.sink.boxes.size(), 1);
    const QString box = scene.links.sink.boxes[0];
    EXPECT_TRUE(box.startsWith(QStringLiteral("Error processing XML file\nError on line 3, position ")))
        << box.toStdString();
    // Checked only here, so the refusal, the single box and its line number are tested even on a
    // machine without xmllint; just the exact position is left out.
    if (!haveProgram("xmllint"))
        GTEST_SKIP() << "xmllint not found; the position is not compared";
    int line = 0;
    int column = 0;
    ASSERT_TRUE(xmllintPosition(path, line, column));
    EXPECT_TRUE(box.contains(QStringLiteral("Error on line %1, position %2").arg(line).arg(column)))
        << box.toStdString() << " xmllint: " << line << ":" << column;
}

TEST(XmlDomFile, AFileLoadsWithItsOwnEncodingAndNoEntityIsRead)
{
    ConfXmlScene scene;
    scene.write(QStringLiteral("secret.txt"), "secret");
    // The byte E9 is é in ISO-8859-1 but not valid on its own in UTF-8, so the value read below
    // can only be right if the declared encoding was followed.
    scene.write(QStringLiteral("latin.xml"),
                QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R V=\"caf\xE9\"/>"));
    const QByteArray withEntity = "<!DOCTYPE R [<!ENTITY f SYSTEM \"file://" +
                                  scene.file(QStringLiteral("secret.txt")).toUtf8() +
                                  "\">]><R V=\"x\"><T>&f;</T></R>";
    scene.write(QStringLiteral("entity.xml"), withEntity);
    std::unique_ptr<XmlDomDocument> document;
    ASSERT_EQ(LoadXmlFile(scene.file(QStringLiteral("latin.xml")), document), 1);
    XmlDomNode root = nullptr;
    ASSERT_EQ(SelectDocumentNode(document.get(), QStringLiteral("/R"), root), 1);
    QString value;
    ASSERT_EQ(SelectNodeValue(QStringLiteral("@V"), value, root), 1);
    EXPECT_EQ(value, QStringLiteral("café"));

    // The parser may refuse the document or load it with the entity left out; both are accepted.
    // What must not happen is that the content of the other file appears in the text.
    if (LoadXmlFile(scene.file(QStringLiteral("entity.xml")), document)) {
        ASSERT_EQ(SelectDocumentNode(document.get(), QStringLiteral("/R/T"), root), 1);
        QString text;
        SelectNodeValue(QStringLiteral("text()"), text, root);
        EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
    }
    // Emptied first because the load above may have shown a box of its own. A missing file gives
    // the heading alone, with no line or position, as nothing was parsed.
    scene.links.sink.boxes.clear();
    EXPECT_EQ(LoadXmlFile(scene.file(QStringLiteral("missing.xml")), document), 0);
    EXPECT_EQ(scene.links.sink.boxes, QStringList{QStringLiteral("Error processing XML file")});
}

// Knows no resource, so a text that is found must come from the folder. Its address also serves as
// the key by which the folder is chained and unchained.
const char* htmlTable(unsigned)
{
    return nullptr;
}

TEST(XmlDomHtml, AnHtmlResourceComesFromAChainedFolder)
{
    ConfXmlScene scene;
    const QString folder = scene.file(QStringLiteral("html"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file's name is the bare resource number, without an extension.
    scene.write(QStringLiteral("html/4242"), QByteArray("<p>caf\xC3\xA9</p>"));
    CAppTools::ChainModuleResources(&htmlTable, folder);
    QString text = QStringLiteral("unchanged");
    // A resource that is not found leaves the caller's text alone, so a preset text remains
    // usable.
    EXPECT_EQ(LoadHtmlResource(4243, text), 0);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_EQ(LoadHtmlResource(4242, text), 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<p>caf"))) << text.toStdString();
    // The chain is shared by the whole process; taking the folder out keeps it from other tests,
    // and the load after it shows that the entry is really gone.
    CAppTools::UnchainModuleResources(&htmlTable);
    EXPECT_EQ(LoadHtmlResource(4242, text), 0);
}

} // namespace
