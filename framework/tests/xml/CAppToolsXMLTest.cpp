// The XML document tools: loading with the parser's error texts, elements,
// XPath selections, schema collections, and documents built and saved.
#include "CAppToolsXML.h"
#include "CAppToolsXMLDocument.h"
#include "CAppToolsXMLElement.h"
#include "CAppToolsXMLListElement.h"
#include "CAppToolsXMLSchemaCollection.h"
#include "CAppVariant.h"

#include "KelTestXml.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Document = CAppToolsXML::Document;
using Element = CAppToolsXML::Element;
using ListElement = CAppToolsXML::ListElement;
using SchemaCollection = CAppToolsXML::SchemaCollection;

// Gives the value as text, or "(absent)" when GetAttribut finds nothing, so one comparison can
// tell a missing attribute from an empty one. A present value must also arrive as VT_BSTR; a
// mismatch is reported, but the text is still returned.
std::string Attribute(const Element& element, const QString& name)
{
    CAppVariant value;
    if (!element.GetAttribut(name, value))
        return "(absent)";
    EXPECT_EQ(value.GetType(), CAppVariant::VT_BSTR);
    return value.ToString().toStdString();
}

// The caller has to set the folders first, because Load looks the name up there. The check on Load
// is an EXPECT, since a fatal assertion cannot stand in a function that returns a value. A failed
// load can therefore hand back an empty root.
Element LoadedRoot(Document& document, const QString& name)
{
    EXPECT_EQ(document.Load(name), 1);
    Element root;
    document.GetRootElt(root);
    return root;
}

} // namespace

TEST(KelToolsXML, TestResultRaisesOnlyForFailures)
{
    EXPECT_NO_THROW(CAppToolsXML::TestHR(0));
    EXPECT_NO_THROW(CAppToolsXML::TestHR(1));
    // Failure codes have the top bit set and so are negative as signed 32-bit values, while 0 and
    // 1 are successes. The message shows the same bits as eight lower-case hex digits: 0x8007000E
    // becomes hr=0x8007000e.
    EXPECT_EQ(kelRaisedMessage([] { CAppToolsXML::TestHR(CAppToolsXML::RESULT_FAIL); }),
              "Exception >CAppToolsXML Exception hr=0x80004005");
    EXPECT_EQ(kelRaisedMessage([] { CAppToolsXML::TestHR(static_cast<std::int32_t>(0x8007000Eu)); }),
              "Exception >CAppToolsXML Exception hr=0x8007000e");
}

TEST(KelToolsXML, FoldersAreKeptAsGivenAndNamesJoinedWithOneSeparator)
{
    // The three spellings have no, one and two closing separators. The getters return each
    // unchanged, yet every message names the same path with a single slash. The folder must not
    // exist, because the error text is what reveals the joined path.
    for (const char* folder : {"/no/such/xml", "/no/such/xml/", "/no/such/xml//"}) {
        SCOPED_TRACE(folder);
        KelXmlFolders folders(QString::fromLatin1(folder), QString::fromLatin1(folder));
        EXPECT_EQ(CAppToolsXML::GetPath().toStdString(), folder);
        EXPECT_EQ(CAppToolsXML::GetSchemaPath().toStdString(), folder);
        Document document;
        EXPECT_EQ(
            kelRaisedMessage([&] { document.Load(QStringLiteral("Protocol")); }),
            "Exception >(/no/such/xml/Protocol.xml) The file cannot be opened: No such file or directory");
        SchemaCollection schemas;
        ASSERT_EQ(schemas.Create(), 1);
        // Unlike Load, which raises, Add answers 0 and leaves its reason in GetError.
        EXPECT_EQ(schemas.Add(QString(), QStringLiteral("KORVO_schDescription")), 0);
        EXPECT_EQ(schemas.GetError().toStdString(), "The schema file /no/such/xml/KORVO_schDescription.xdr "
                                                    "cannot be opened: No such file or directory");
    }
    // A schema folder written without its closing separator finds its schema.
    QString fixtures = kelXmlFixtureFolder();
    // Strips every closing slash, so that the join itself has to supply the separator.
    while (fixtures.endsWith(u'/'))
        fixtures.chop(1);
    KelXmlFolders folders(fixtures, fixtures);
    SchemaCollection schemas;
    ASSERT_EQ(schemas.Create(), 1);
    EXPECT_EQ(schemas.Add(QString(), QStringLiteral("KORVO_schDescription")), 1);
    EXPECT_TRUE(schemas.GetError().isEmpty());
}

TEST(KelToolsXML, LoadedDocumentGivesElementsAttributesAndSelections)
{
    KelXmlFolders folders(kelXmlFixtureFolder());
    Document document;
    const Element root = LoadedRoot(document, QStringLiteral("tools-sample"));
    ASSERT_TRUE(root != 0);
    EXPECT_EQ(root.GetName().toStdString(), "Description");
    EXPECT_EQ(Attribute(root, QStringLiteral("Version")), "1");
    // Attribute names are compared with their case, so "version" does not find "Version".
    EXPECT_EQ(Attribute(root, QStringLiteral("version")), "(absent)");

    Element group;
    ASSERT_EQ(root.Select(QStringLiteral("./*[@Key = \"SYS_ROOT\"]"), group), 1);
    EXPECT_EQ(group.GetName().toStdString(), "Group");
    // The ampersand comes back as a plain character; in the file it has to be written as a
    // reference.
    EXPECT_EQ(Attribute(group, QStringLiteral("Name")), "Root & more");
    EXPECT_EQ(group.GetLineNumber(), 3);

    ListElement keyed;
    ASSERT_EQ(group.Select(QStringLiteral("./*[@Key]"), keyed), 1);
    ASSERT_EQ(keyed.GetCount(), 3);
    Element third;
    // Positions count from 0, so 2 is the last of three. Positions 3 and -1 lie just outside each
    // end and raise, rather than giving an empty element.
    keyed.GetAt(2, third);
    EXPECT_EQ(Attribute(third, QStringLiteral("Key")), "THIRD");
    EXPECT_EQ(Attribute(third, QStringLiteral("Value")), "(absent)");
    EXPECT_EQ(kelRaisedMessage([&] { keyed.GetAt(3, third); }), "Exception >Bad pointer");
    EXPECT_EQ(kelRaisedMessage([&] { keyed.GetAt(-1, third); }), "Exception >Bad pointer");

    ListElement resources;
    ASSERT_EQ(root.Select(QStringLiteral("./Resources"), resources), 1);
    EXPECT_EQ(resources.GetCount(), 1);
}

TEST(KelToolsXML, SelectionsThatFindNothingOrCannotRun)
{
    KelXmlFolders folders(kelXmlFixtureFolder());
    Document document;
    const Element root = LoadedRoot(document, QStringLiteral("tools-sample"));

    ListElement none;
    // XPath compares strings with their case: the fixture's key is SYS_ROOT, so this well-formed
    // expression matches nothing. That is an answer of 0 and an empty list, not an error.
    EXPECT_EQ(root.Select(QStringLiteral("./*[@Key = \"sys_root\"]"), none), 0);
    EXPECT_EQ(none.GetCount(), 0);

    // Starts out filled, so that the check for zero proves that a selection without a match
    // empties its result instead of leaving the former element in it.
    Element single = root;
    EXPECT_EQ(root.Select(QStringLiteral("./Missing"), single), 0);
    EXPECT_TRUE(single == 0);
    // A bad expression: the single form answers 0, the list form raises.
    single = root;
    EXPECT_EQ(root.Select(QStringLiteral("./*[@Key = "), single), 0);
    EXPECT_TRUE(single == 0);
    EXPECT_EQ(kelRaisedMessage([&] { root.Select(QStringLiteral("./*[@Key = "), none); }),
              "Exception >CAppToolsXML Exception hr=0x80004005");
    // A value instead of nodes is no selection either.
    EXPECT_EQ(kelRaisedMessage([&] { root.Select(QStringLiteral("count(*)"), none); }),
              "Exception >CAppToolsXML Exception hr=0x80004005");
    // An attribute node is not an element.
    EXPECT_EQ(kelRaisedMessage([&] { root.Select(QStringLiteral("@Version"), single); }),
              "Exception >CAppToolsXML Exception hr=0x80004002");
}

// Comparison with a number exists so that an element can be tested like a pointer. Any number but
// 0 raises, for both operators, so a mistaken comparison cannot pass as a plain false.
TEST(KelToolsXML, EmptyElementIsOnlyComparedWithZero)
{
    Element empty;
    EXPECT_TRUE(empty == 0);
    EXPECT_FALSE(empty != 0);
    EXPECT_EQ(kelRaisedMessage([&] { (void)(empty == 1); }), "Exception >Only for NULL test");
    EXPECT_EQ(kelRaisedMessage([&] { (void)(empty != 2); }), "Exception >Only for NULL test");
    CAppVariant value;
    // Using an empty element raises instead of answering "not found", which keeps a forgotten zero
    // test apart from a missing attribute or an empty selection. Attaching a null node raises the
    // same way.
    EXPECT_EQ(kelRaisedMessage([&] { empty.GetAttribut(QStringLiteral("Key"), value); }),
              "Exception >Bad pointer");
    Element result;
    EXPECT_EQ(kelRaisedMessage([&] { empty.Select(QStringLiteral("*"), result); }), "Exception >Bad pointer");
    EXPECT_EQ(kelRaisedMessage([&] { empty.Attach(CAppComPtr<CAppToolsXML::NodeHandle>()); }),
              "Exception >Bad pointer");
}

TEST(KelToolsXML, ElementsKeepTheirDocumentAlive)
{
    KelXmlFolders folders(kelXmlFixtureFolder());
    // Declared outside the block so that it outlives both the document and the root. Reading its
    // attribute and selecting its children afterwards works only if the element itself holds on to
    // the tree.
    Element group;
    {
        Document document;
        const Element root = LoadedRoot(document, QStringLiteral("tools-sample"));
        ASSERT_EQ(root.Select(QStringLiteral("Group"), group), 1);
    }
    EXPECT_EQ(Attribute(group, QStringLiteral("Key")), "SYS_ROOT");
    ListElement defines;
    EXPECT_EQ(group.Select(QStringLiteral("Define"), defines), 1);
    EXPECT_EQ(defines.GetCount(), 3);
}

// One unreadable fixture and the error expected for it. The file is named without folder and
// extension, which the test adds.
struct KelMalformedCase
{
    const char* file;
    int line;
    // May be 0, as in the row whose content breaks its own DTD.
    int column;
    // The parser's own wording, compared in full, so a parser that phrases its errors differently
    // fails these rows.
    const char* reason;
};

class KelToolsXMLMalformed : public testing::TestWithParam<KelMalformedCase>
{
};

TEST_P(KelToolsXMLMalformed, LoadRaisesLineCharacterFileAndReason)
{
    const KelMalformedCase& sample = GetParam();
    KelXmlFolders folders(kelXmlFixtureFolder());
    Document document;
    // Joined without a separator, so the fixture folder has to end with one.
    const QString path = kelXmlFixtureFolder() + QString::fromUtf8(sample.file) + QStringLiteral(".xml");
    const std::string expected = "Exception >Parse Error at Position==>Line " + std::to_string(sample.line) +
                                 ", Character " + std::to_string(sample.column) + " in file " +
                                 path.toStdString() + " \nAssociated Message ==>" + sample.reason;
    EXPECT_EQ(kelRaisedMessage([&] { document.Load(QString::fromUtf8(sample.file)); }), expected);
    // The error stays readable after the raise, in the same words but without the "Exception >" in
    // front.
    EXPECT_EQ("Exception >" + document.GetParseError().toStdString(), expected);
    // A failed load leaves no root, so nothing of a half-read file can be used by mistake.
    Element root;
    document.GetRootElt(root);
    EXPECT_TRUE(root == 0);
}

// The first four files are not well formed. The last two are refused for other reasons, an
// undeclared namespace prefix and content that breaks the file's own DTD, but they take the same
// error path with line and character.
INSTANTIATE_TEST_SUITE_P(
    Files, KelToolsXMLMalformed,
    testing::Values(
        KelMalformedCase{"malformed-tag-mismatch", 4, 12,
                         "Opening and ending tag mismatch: Group line 3 and Define"},
        KelMalformedCase{"malformed-open-attribute", 4, 1, "Unescaped '<' not allowed in attributes values"},
        KelMalformedCase{"malformed-empty", 1, 1, "Document is empty"},
        KelMalformedCase{"malformed-two-roots", 3, 1, "Extra content at the end of the document"},
        KelMalformedCase{"namespace-undeclared-prefix", 3, 19, "Namespace prefix k on Group is not defined"},
        KelMalformedCase{
            "invalid-by-own-type", 7, 0,
            "Element Description content does not follow the DTD, expecting (Group)*, got (Group Define)"}),
    [](const testing::TestParamInfo<KelMalformedCase>& caseInfo) {
        // GoogleTest allows only letters, digits and underscores in the name of a parameterized
        // case: "malformed-two-roots" becomes "malformed_two_roots". Names must be unique within
        // the suite, so each file can have only one row.
        std::string name = caseInfo.param.file;
        for (char& c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

// Counterpart of the invalid-by-own-type row: a file that follows the DTD it carries loads and can
// be searched as usual.
TEST(KelToolsXML, DocumentTypeOfTheFileItselfIsChecked)
{
    KelXmlFolders folders(kelXmlFixtureFolder());
    Document document;
    const Element root = LoadedRoot(document, QStringLiteral("valid-by-own-type"));
    ListElement groups;
    EXPECT_EQ(root.Select(QStringLiteral("Group"), groups), 1);
}

// This refusal is a rule of the tools and not an error of form, since xmllint accepts the same
// file below. The message therefore names the file and the outside DTD, but gives no line or
// character.
TEST(KelToolsXML, DocumentTypeInAnotherFileIsRefusedNotRead)
{
    KelXmlFolders folders(kelXmlFixtureFolder());
    Document document;
    EXPECT_EQ(kelRaisedMessage([&] { document.Load(QStringLiteral("type-in-other-file")); }),
              "Exception >(" + kelXmlFixtureFolder().toStdString() +
                  "type-in-other-file.xml) The document type is declared in another file "
                  "(entity-outside.dtd), which is not read");
}

// The document still loads; only the content behind the entity stays out. Both searches cover the
// whole tree, one by element name and one by key, so expanded content would show in either.
TEST(KelToolsXML, ExternalEntitiesAreNotExpanded)
{
    KelXmlFolders folders(kelXmlFixtureFolder());
    Document document;
    const Element root = LoadedRoot(document, QStringLiteral("external-entity"));
    ListElement leaked;
    EXPECT_EQ(root.Select(QStringLiteral("//Define"), leaked), 0);
    EXPECT_EQ(root.Select(QStringLiteral("//*[@Key = \"LEAKED\"]"), leaked), 0);
}

// Neither Load nor Create has run, so there is no tree behind the document. CreateElement raises,
// whereas GetRootElt gives an empty element and Save answers 0, so callers of those two have to
// look at the result.
TEST(KelToolsXML, DocumentWithoutObjectHasAnInternalError)
{
    Document document;
    EXPECT_EQ(document.GetParseError().toStdString(), "Internal Error!");
    Element element;
    EXPECT_EQ(kelRaisedMessage([&] { document.CreateElement(QStringLiteral("Param"), element); }),
              "Exception >Internal Error!");
    document.GetRootElt(element);
    EXPECT_TRUE(element == 0);
    EXPECT_EQ(document.Save(QStringLiteral("never")), 0);
}

TEST(KelToolsXML, SchemaCollectionAcceptsOnlyPresentSchemas)
{
    KelXmlFolders folders(kelXmlFixtureFolder(), kelXmlFixtureFolder());
    // Create has to come before Add. Without it the pointer is null, and even a schema that is
    // present is refused.
    SchemaCollection notCreated;
    EXPECT_EQ(notCreated.GetPtr(), nullptr);
    EXPECT_EQ(notCreated.Add(QString(), QStringLiteral("KORVO_schDescription")), 0);

    SchemaCollection schemas;
    ASSERT_EQ(schemas.Create(), 1);
    EXPECT_NE(schemas.GetPtr(), nullptr);
    EXPECT_EQ(schemas.Add(QString(), QStringLiteral("KORVO_schDescription")), 1);
    // Three failures with three reasons: no such file, well-formed XML that is no schema, and XML
    // that is not well formed. Each refused Add replaces the error text of the one before. Only
    // part of the text is compared, because a folder path stands in front.
    EXPECT_EQ(schemas.Add(QString(), QStringLiteral("missing-schema")), 0);
    EXPECT_TRUE(schemas.GetError().contains(QStringLiteral("missing-schema.xdr cannot be opened")));
    EXPECT_EQ(schemas.Add(QString(), QStringLiteral("not-a-schema")), 0);
    EXPECT_TRUE(schemas.GetError().endsWith(QStringLiteral("not-a-schema.xdr is not a schema")));
    EXPECT_EQ(schemas.Add(QString(), QStringLiteral("broken-schema")), 0);
    EXPECT_TRUE(schemas.GetError().endsWith(QStringLiteral("broken-schema.xdr is not well formed")));
    // The extension is the collection's own.
    EXPECT_EQ(schemas.Add(QString(), QStringLiteral("KORVO_schDescription.xdr")), 0);
    // A copy shares the underlying collection instead of duplicating it, so both give the same
    // pointer.
    const SchemaCollection copy = schemas;
    EXPECT_EQ(copy.GetPtr(), schemas.GetPtr());
}

TEST(KelToolsXML, CreatedDocumentIsSavedByteExact)
{
    korvo::test::ScopedTempDir folder;
    KelXmlFolders folders(kelFolderText(folder.path()));
    Document document;
    Element root;
    // Create also makes the top element, which the saved text shows as Description. Further
    // elements therefore need a parent.
    ASSERT_EQ(document.Create(root), 1);
    Element param;
    Element property;
    ASSERT_EQ(document.CreateElement(QStringLiteral("Param"), param, &root), 1);
    ASSERT_EQ(document.CreateAttribut(QStringLiteral("Type"), CAppVariant("PARAM GROUP"), param), 1);
    ASSERT_EQ(document.CreateAttribut(QStringLiteral("Key"), CAppVariant("FIRST"), param), 1);
    // Setting an attribute again replaces its value and keeps its place: the saved Param has one
    // Key, SYS_ROOT, still after Type.
    ASSERT_EQ(document.CreateAttribut(QStringLiteral("Key"), CAppVariant("SYS_ROOT"), param), 1);
    ASSERT_EQ(document.CreateElement(QStringLiteral("Property"), property, &param), 1);
    ASSERT_EQ(document.CreateAttribut(QStringLiteral("Name"), CAppVariant("Name"), property), 1);
    // Holds each character that needs care in an attribute value. Tab and line break are saved as
    // &#9; and &#10;, because a reader turns the raw characters into spaces and the value would
    // not survive the round trip.
    ASSERT_EQ(
        document.CreateAttribut(QStringLiteral("Value"), CAppVariant("<\"A&B\">\tline\nnext"), property), 1);
    // Reusing the variable only points it at the new element; the first Property stays in the
    // tree.
    ASSERT_EQ(document.CreateElement(QStringLiteral("Property"), property, &param), 1);
    // Larger than the signed 32-bit maximum of 2147483647, so a signed conversion on the way would
    // show as a negative number.
    ASSERT_EQ(document.CreateAttribut(QStringLiteral("Value"), CAppVariant(quint32(4000000000u)), property),
              1);
    ASSERT_EQ(document.CreateAttribut(QStringLiteral("Signed"), CAppVariant(qint16(-5)), property), 1);
    ASSERT_EQ(document.Save(QStringLiteral("created")), 1);

    // Fixes the whole layout: two blanks per level, childless elements closed in their own tag,
    // attributes in order of creation, and a line feed at the end of every line, including the
    // last.
    EXPECT_EQ(korvo::test::readFileText(folder / "created.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Description>\n"
              "  <Param Type=\"PARAM GROUP\" Key=\"SYS_ROOT\">\n"
              "    <Property Name=\"Name\" Value=\"&lt;&quot;A&amp;B&quot;&gt;&#9;line&#10;next\"/>\n"
              "    <Property Value=\"4000000000\" Signed=\"-5\"/>\n"
              "  </Param>\n"
              "</Description>\n");

    // Read back, the value is what was written.
    Document reread;
    const Element rereadRoot = LoadedRoot(reread, QStringLiteral("created"));
    Element first;
    ASSERT_EQ(rereadRoot.Select(QStringLiteral("Param/Property"), first), 1);
    EXPECT_EQ(Attribute(first, QStringLiteral("Value")), "<\"A&B\">\tline\nnext");

    // A second opinion from an independent parser, left out where the program is not installed.
    if (korvo::test::haveProgram("xmllint")) {
        const KelXmllintResult judged = kelXmllint(QString::fromStdString((folder / "created.xml").string()));
        EXPECT_EQ(judged.exitCode, 0) << judged.messages.toStdString();
    }
}

// The parentheses in these messages hold the file's path, as in the load errors above. They are
// empty here because the document was created and never loaded.
TEST(KelToolsXML, BuildingRefusesWhatWouldMakeABadDocument)
{
    Document document;
    Element root;
    ASSERT_EQ(document.Create(root), 1);
    Element element;
    EXPECT_EQ(kelRaisedMessage([&] { document.CreateElement(QStringLiteral("Bad Tag"), element, &root); }),
              "Exception >() \"Bad Tag\" is not a valid element name");
    // Without a parent the element would become a second top element beside the one from Create.
    EXPECT_EQ(kelRaisedMessage([&] { document.CreateElement(QStringLiteral("Second"), element); }),
              "Exception >() Only one top level element is allowed in an XML document");
    EXPECT_EQ(
        kelRaisedMessage([&] { document.CreateAttribut(QStringLiteral("1st"), CAppVariant("x"), root); }),
        "Exception >() \"1st\" is not a valid attribute name");
    // U+0001 is forbidden in XML 1.0 even as a character reference, so no escaping could save it.
    EXPECT_EQ(kelRaisedMessage([&] {
                  document.CreateAttribut(QStringLiteral("Value"), CAppVariant(QString(QChar(1))), root);
              }),
              "Exception >() The value of the attribute \"Value\" holds a character that XML does not allow");
    Element empty;
    // An empty parent is not the same as no parent: it raises its own error instead of being taken
    // for a request for a top element.
    EXPECT_EQ(kelRaisedMessage([&] { document.CreateElement(QStringLiteral("Child"), element, &empty); }),
              "Exception >() The parent of the element \"Child\" is empty");

    // Nodes belong to the document that made them. The valid root of a second document is refused
    // both as a parent and as the owner of an attribute.
    Document other;
    Element otherRoot;
    ASSERT_EQ(other.Create(otherRoot), 1);
    EXPECT_EQ(kelRaisedMessage([&] { document.CreateElement(QStringLiteral("Child"), element, &otherRoot); }),
              "Exception >() The parent of the element \"Child\" belongs to another document");
    EXPECT_EQ(kelRaisedMessage(
                  [&] { document.CreateAttribut(QStringLiteral("Key"), CAppVariant("x"), otherRoot); }),
              "Exception >() The element of the attribute \"Key\" belongs to another document");
}

TEST(KelToolsXML, FailedSaveLeavesWhatWasThereWhole)
{
    korvo::test::ScopedTempDir folder;
    Document document;
    Element root;
    ASSERT_EQ(document.Create(root), 1);
    {
        // Save does not make the missing folder; it answers 0, and the document stays usable for
        // the next attempt.
        KelXmlFolders folders(kelFolderText(folder.path() / "missing-folder"));
        EXPECT_EQ(document.Save(QStringLiteral("lost")), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "missing-folder"));

    // What stands under the name cannot be replaced: it stays as it was,
    // and nothing is left beside it.
    KelXmlFolders folders(kelFolderText(folder.path()));
    // A folder that bears the target's name, with a file in it, cannot be replaced by a saved
    // file, so Save has to fail at that point.
    std::filesystem::create_directory(folder / "kept.xml");
    korvo::test::writeFileText(folder / "kept.xml" / "inside.txt", "former\n");
    EXPECT_EQ(document.Save(QStringLiteral("kept")), 0);
    EXPECT_EQ(korvo::test::readFileText(folder / "kept.xml" / "inside.txt"), "former\n");
    // The single entry is kept.xml itself; a leftover working file beside it would raise the
    // number to 2.
    EXPECT_EQ(QDir(kelFolderText(folder.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
              1);
}

// Checks the fixtures themselves with an outside parser, so that a damaged fixture is not mistaken
// for a change in the tools.
TEST(KelToolsXML, FixturesAreJudgedByXmllint)
{
    KEL_REQUIRE_XMLLINT();
    const QString folder = kelXmlFixtureFolder();
    // All of these are well formed. Where the tools still refuse one, as with not-a-schema.xdr,
    // the reason is their own rule.
    for (const char* name : {"tools-sample.xml", "valid-by-own-type.xml", "external-entity.xml",
                             "type-in-other-file.xml", "KORVO_schDescription.xdr", "not-a-schema.xdr"}) {
        const KelXmllintResult judged = kelXmllint(folder + QString::fromUtf8(name));
        EXPECT_EQ(judged.exitCode, 0) << name << ": " << judged.messages.toStdString();
    }
    for (const char* name : {"malformed-tag-mismatch.xml", "malformed-open-attribute.xml",
                             "malformed-empty.xml", "malformed-two-roots.xml", "broken-schema.xdr"}) {
        EXPECT_NE(kelXmllint(folder + QString::fromUtf8(name)).exitCode, 0) << name;
    }
    // Judged by its message and not by the exit code, unlike the files above.
    EXPECT_TRUE(kelXmllint(folder + QStringLiteral("namespace-undeclared-prefix.xml"))
                    .messages.contains(QStringLiteral("Namespace prefix k on Group is not defined")));
    // The content is checked against the DTD only with --valid. The pair shows that one file
    // breaks its own DTD and the other keeps to it.
    EXPECT_NE(
        kelXmllint(folder + QStringLiteral("invalid-by-own-type.xml"), {QStringLiteral("--valid")}).exitCode,
        0);
    EXPECT_EQ(
        kelXmllint(folder + QStringLiteral("valid-by-own-type.xml"), {QStringLiteral("--valid")}).exitCode,
        0);
}
