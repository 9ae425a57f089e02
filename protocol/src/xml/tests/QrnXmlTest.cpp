/*
 * Drives the XML library through its public functions on short texts held in the code and compares
 * the trees, values, status codes and saved bytes with exact expectations. Most tests parse a text
 * with Load, look at the tree by path or by following its pointers, and let Document free it when
 * the test ends. Attribute reads a value in its decoded form, while tests of the stored form read
 * the records directly. Saved takes a tree through a real file and back as text, so the writer is
 * checked byte for byte. Apart from the environment variable set in the registry test, the tests
 * share no state and can run in any order.
 */
#include "QrnXml.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Lets a unique_ptr own a whole document. The empty path names the root itself, so the tree goes
// with it; the pointer must therefore hold a document root, never an element inside a tree that
// something else frees.
struct DocumentFree
{
    void operator()(QRNXML_ELEMENT* root) const { QRNXML_FreeElement(root, ""); }
};
using Document = std::unique_ptr<QRNXML_ELEMENT, DocumentFree>;

// After a load either root is set and error is empty, or root is null and error holds the reason.
struct Loaded
{
    Document root;
    std::wstring error;
};

// The buffer starts empty and the reader writes to it only on failure. A reason longer than 199
// characters arrives cut. The text passes as a C string, so a zero byte in it would end the
// document there.
Loaded Load(const std::string& text)
{
    wchar_t error[200] = L"";
    Document root(QRNXML_LoadString(text.c_str(), error, 200));
    return Loaded{std::move(root), error};
}

std::string Attribute(QRNXML_ELEMENT* root, const char* path, const char* name, std::uint16_t* code = nullptr)
{
    char buffer[256] = "";
    const std::uint16_t result = QRNXML_GetAttribute(root, path, name, buffer, sizeof buffer, "<none>");
    if (code)
        *code = result;
    return buffer;
}

std::string Saved(QRNXML_ELEMENT* root)
{
    korvo::test::ScopedTempDir folder;
    const std::string path = (folder / "saved.xml").string();
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_EQ(QRNXML_SaveFile(path.c_str(), root), 0);
    return korvo::test::readFileText(path);
}

TEST(QrnXmlRead, BuildsElementsAndAttributesAndSkipsTheRest)
{
    // Three spellings of one tree: bare, with a declaration, comment and text around the elements,
    // and with blanks and line breaks inside and between the tags.
    const char* texts[] = {
        "<a><b x=\"1\"/></a>",
        "<?xml version=\"1.0\"?>\r\n<!-- note -->\r\n<a>some text<b x=\"1\"/>more</a>",
        "<a>\n  <b   x = \"1\" />\n</a>\n",
    };
    for (const char* text : texts) {
        Loaded loaded = Load(text);
        ASSERT_TRUE(loaded.root) << text;
        QRNXML_ELEMENT* a = QRNXML_GetFirstChild(loaded.root.get(), "");
        ASSERT_TRUE(a);
        EXPECT_STREQ(a->name, "a");
        EXPECT_EQ(a->parent, loaded.root.get());
        ASSERT_TRUE(a->child);
        EXPECT_STREQ(a->child->name, "b");
        // In the second text "more" follows the b element; a null next shows that it left no node
        // behind.
        EXPECT_EQ(a->child->next, nullptr);
        // Starts at a value the library does not use, so the 0 checked below must have been
        // written by the call.
        std::uint16_t code = 99;
        EXPECT_EQ(Attribute(loaded.root.get(), "a\\b", "x", &code), "1");
        EXPECT_EQ(code, 0);
    }
}

TEST(QrnXmlRead, RefusesBrokenDocumentsWithTheirReason)
{
    // Rows that give only the general reason leave out the line and the parser's words that follow
    // it. "<a-b/>" is good XML to libxml2 and fails only on the library's own rule for names,
    // whereas "<a>" and "<a></b>" are faults libxml2 finds itself.
    const struct
    {
        const char* text;
        const wchar_t* reason;
    } cases[] = {
        {"<a>", L"Unexpected end of XML element"},
        {"<a></b>", L"Unexpected end of XML element"},
        {"", L"Unexpected end of XML element"},
        {"<a x=\"1/>", L"Invalid element syntax"},
        {"<a-b/>", L"Invalid element syntax"},
        {"<a x-y=\"1\"/>", L"Invalid element syntax"},
        {"<a><b x=1/></a>", L"Invalid element syntax"},
        {"</a>", L"Invalid syntax"},
        {"<a x=\"1\" x=\"2\"/>", L"Invalid element syntax"},
        // A fault of the tree (a forbidden name) gives way to a fault of the
        // markup found later; faults are told with their line.
        {"<a>\n<b.c/>\n</a>", L"Invalid element syntax (line 2: forbidden name character)"},
        {"<a>\n<b.c/>\n</a><", L"Invalid syntax"},
        {"<a>\n<b.c/>\n<d></a>", L"Unexpected end of XML element"},
        {"<a>\n\n<b x.y=\"1\"/></a>", L"Invalid element syntax (line 3: forbidden name character)"},
        {"<a>\n<!-- x -- y -->\n</a>",
         L"Invalid element syntax (line 2: Double hyphen within comment: <!-- x)"},
    };
    for (const auto& row : cases) {
        Loaded loaded = Load(row.text);
        EXPECT_FALSE(loaded.root) << row.text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: 0 when the error begins with the reason, npos otherwise.
        EXPECT_EQ(loaded.error.rfind(row.reason, 0), 0u)
            << row.text << " gave " << std::string(loaded.error.begin(), loaded.error.end());
    }
}

TEST(QrnXmlRead, ErrorTextIsCutToTheBuffer)
{
    wchar_t error[8];
    // Filled with a visible character so that no zero is in the buffer beforehand. With size 8 the
    // reader copies at most 7 characters and puts the terminator at index 7, which leaves
    // "Unexpec".
    std::wmemset(error, L'#', 8);
    EXPECT_EQ(QRNXML_LoadString("<a>", error, 8), nullptr);
    EXPECT_EQ(std::wstring(error), L"Unexpec");
    EXPECT_EQ(QRNXML_LoadString(nullptr, error, 8), nullptr);
    // Even a good document is refused without an error buffer, before any parsing.
    EXPECT_EQ(QRNXML_LoadString("<a/>", nullptr, 8), nullptr);
}

TEST(QrnXmlRead, FileThatDoesNotOpenIsReported)
{
    wchar_t error[64] = L"";
    EXPECT_EQ(QRNXML_LoadFile("/nonexistent/folder/x.xml", error, 64), nullptr);
    EXPECT_EQ(std::wstring(error), L"Error openning XML file");
}

TEST(QrnXmlRead, EntitiesAreDecodedExactlyOnce)
{
    // The value v is stored as "&amp;lt;" and one decoding gives "&lt;"; a second pass would
    // wrongly turn that into "<".
    Loaded loaded = Load("<a v=\"&amp;lt;\" w=\"&lt;&gt;&quot;&apos;&amp;\"/>");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(Attribute(loaded.root.get(), "a", "v"), "&lt;");
    EXPECT_EQ(Attribute(loaded.root.get(), "a", "w"), "<>\"'&");
}

// Values are kept in their stored form: the five entities in place, a value
// without one as it was read, an empty value empty.
TEST(QrnXmlRead, ValuesAreStoredWithTheirEntities)
{
    // "&#65;" is not one of the five entities, so its "&" is made plain before parsing and the
    // value stays those five characters instead of becoming "A". The last value is in single
    // quotes, so its raw double quotes are legal markup and have to be encoded for storage.
    Loaded loaded = Load("<a p=\"plain text\" e=\"\" w=\"&lt;&gt;&quot;&apos;&amp;\" c=\"&#65;\" "
                         "t='it&apos;s \"x\"'/>");
    ASSERT_TRUE(loaded.root);
    std::vector<std::pair<std::string, std::string>> stored;
    // Reads the records directly, since QRNXML_GetAttribute would hand the values back decoded.
    for (QRNXML_ATTRIBUTE* attribute = QRNXML_GetFirstChild(loaded.root.get(), "")->attributes; attribute;
         attribute = attribute->next)
        stored.emplace_back(attribute->name, attribute->value);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"p", "plain text"},
        {"e", ""},
        {"w", "&lt;&gt;&quot;&apos;&amp;"},
        {"c", "&amp;#65;"},
        {"t", "it&apos;s &quot;x&quot;"},
    };
    EXPECT_EQ(stored, expected);
}

TEST(QrnXmlRead, OlderFilesWithBareAmpersandsStillRead)
{
    // "&quot7" and "&quot " lack the semicolon, so neither counts as an entity: each "&" is stored
    // as "&amp;" and decodes to the text as written. The "<" inside c is likewise taken as a
    // character of the value.
    Loaded loaded = Load("<a ProdName=\"Pump &quot7&quot & Co\" c=\"x<y\" d=\"&#65;\"/>");
    ASSERT_TRUE(loaded.root) << std::string(loaded.error.begin(), loaded.error.end());
    EXPECT_EQ(Attribute(loaded.root.get(), "a", "ProdName"), "Pump &quot7&quot & Co");
    EXPECT_EQ(Attribute(loaded.root.get(), "a", "c"), "x<y");
    EXPECT_EQ(Attribute(loaded.root.get(), "a", "d"), "&#65;");
}

TEST(QrnXmlRead, EightBitBytesPassUnchanged)
{
    // Byte E9 is read as ISO-8859-1, comes from libxml2 as the UTF-8 pair C3 A9, and is folded
    // back: (03 << 6) | 29 = E9. In these literals the character after each hex escape must not be
    // a hex digit, or the compiler would take it into the escape.
    Loaded loaded = Load("<a n=\"Caf\xE9 \x93q\x94\"/>");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(Attribute(loaded.root.get(), "a", "n"), "Caf\xE9 \x93q\x94");
}

TEST(QrnXmlRead, DocumentTypeEntitiesAreNotExpanded)
{
    // The reference becomes "&amp;e;" before libxml2 sees it, so the declared entity is never
    // asked for.
    Loaded loaded = Load("<!DOCTYPE a [<!ENTITY e \"expanded\">]><a v=\"&e;\"/>");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(Attribute(loaded.root.get(), "a", "v"), "&e;");
}

// Values reach the tree in their stored form whatever mix of entities,
// legacy ampersands and blanks they hold; a value that is itself an
// ampersand reference stays one.
TEST(QrnXmlRead, StoredFormsOfMixedValues)
{
    // In the first row libxml2 hands over "&#38;#38;": the leading "&#38;" counts as one "&" and
    // the rest stays text, giving "&amp;#38;". The second row is repaired to the same markup
    // before parsing and so ends the same. The tab becomes a blank through XML's normalization of
    // attribute values.
    const struct
    {
        const char* markup;
        const char* stored;
        const char* decoded;
    } cases[] = {
        {"<a v=\"&amp;#38;\"/>", "&amp;#38;", "&#38;"},
        {"<a v=\"&#38;\"/>", "&amp;#38;", "&#38;"},
        {"<a v=\"&amp;amp;\"/>", "&amp;amp;", "&amp;"},
        {"<a v=\"x&amp;&amp;y\"/>", "x&amp;&amp;y", "x&&y"},
        {"<a v=\"&quot&amp;\"/>", "&amp;quot&amp;", "&quot&"},
        {"<a v=\"1&gt;0 &lt;&amp;\"/>", "1&gt;0 &lt;&amp;", "1>0 <&"},
        {"<a v=\"tab\there\"/>", "tab here", "tab here"},
        {"<a v='single \"&amp;\"'/>", "single &quot;&amp;&quot;", "single \"&\""},
    };
    for (const auto& row : cases) {
        Loaded loaded = Load(row.markup);
        ASSERT_TRUE(loaded.root) << row.markup;
        const QRNXML_ATTRIBUTE* attribute = QRNXML_GetFirstChild(loaded.root.get(), "")->attributes;
        ASSERT_TRUE(attribute) << row.markup;
        EXPECT_STREQ(attribute->value, row.stored) << row.markup;
        EXPECT_EQ(Attribute(loaded.root.get(), "a", "v"), row.decoded) << row.markup;
    }
}

// Attributes that only a document type gives by default are not in the
// tree; namespace prefixes stay part of the names.
TEST(QrnXmlRead, DefaultedAttributesAreLeftOutAndPrefixesKept)
{
    // The prefix q is never declared. libxml2 does not count that against well-formedness, which
    // is what the reader checks, so the document loads. The xmlns:p declaration is missing from
    // the expected names because libxml2 reports namespace declarations apart from attributes.
    Loaded loaded = Load("<!DOCTYPE a [<!ATTLIST a d CDATA \"def\">]>"
                         "<a xmlns:p=\"urn:p\" p:x=\"1\" q:y=\"2\"><p:b/><q:c/></a>");
    ASSERT_TRUE(loaded.root) << std::string(loaded.error.begin(), loaded.error.end());
    std::vector<std::string> names;
    for (QRNXML_ATTRIBUTE* attribute = QRNXML_GetFirstAttribute(loaded.root.get(), "a"); attribute;
         attribute = attribute->next)
        names.emplace_back(QRNXML_GetAttributeName(attribute));
    EXPECT_EQ(names, (std::vector<std::string>{"p:x", "q:y"}));
    EXPECT_TRUE(QRNXML_FindElement(loaded.root.get(), "a\\p:b"));
    EXPECT_TRUE(QRNXML_FindElement(loaded.root.get(), "a\\q:c"));
}

// A value read from a file and then replaced is freed once, with its
// attribute, whichever of the two was set last.
TEST(QrnXmlRead, ReadValuesCanBeReplaced)
{
    Loaded loaded = Load("<List Choice=\"3\" Name=\"x&amp;y\"/>");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(QRNXML_SetAttributeInt(loaded.root.get(), "List", "Choice", 12), 0);
    // The second call replaces a value that the first one put there, not one that came from the
    // reader, so both kinds of old value are covered.
    EXPECT_EQ(QRNXML_SetAttributeInt(loaded.root.get(), "List", "Choice", -7), 0);
    EXPECT_EQ(Attribute(loaded.root.get(), "List", "Choice"), "-7");
    EXPECT_EQ(Attribute(loaded.root.get(), "List", "Name"), "x&y");
    EXPECT_EQ(QRNXML_AddAttribute(loaded.root.get(), "List", "Extra", "a\"b"), 0);
    // Choice keeps its place in the list, Extra goes to the end, and the stored entities are
    // written as they are, without a second encoding.
    EXPECT_EQ(Saved(loaded.root.get()), "<List Choice=\"-7\" Name=\"x&amp;y\" Extra=\"a&quot;b\"/>\r\n");
}

TEST(QrnXmlPaths, WalkChildrenParentsAndTheRoot)
{
    Loaded loaded = Load("<a><b/><c/></a>");
    ASSERT_TRUE(loaded.root);
    QRNXML_ELEMENT* root = loaded.root.get();
    QRNXML_ELEMENT* b = QRNXML_FindElement(root, "a\\b");
    QRNXML_ELEMENT* c = QRNXML_FindElement(root, "a\\c");
    ASSERT_TRUE(b && c);
    // A leading "\" begins at the document root whatever the start element is. The path goes root,
    // a, a again for ".", b, back to a for "..", then c.
    for (QRNXML_ELEMENT* start : {root, b, c, b->parent})
        EXPECT_EQ(QRNXML_FindElement(start, "\\a\\.\\b\\..\\c"), c);
    // The root has no parent, so ".." stays on it; an empty path also gives the start element, and
    // the empty step in "a\\b" below is skipped.
    EXPECT_EQ(QRNXML_FindElement(root, ".."), root);
    EXPECT_EQ(QRNXML_FindElement(root, ""), root);
    EXPECT_EQ(QRNXML_FindElement(root, "a\\\\b"), b);
    EXPECT_EQ(QRNXML_FindElement(root, "a\\x"), nullptr);
    EXPECT_EQ(QRNXML_FindElement(nullptr, "a"), nullptr);
    EXPECT_EQ(QRNXML_FindElement(root, std::string(300, 'a').c_str()), nullptr);
}

TEST(QrnXmlBuild, ElementsAndAttributes)
{
    Document root(QRNXML_NewElement(nullptr, "", "List"));
    ASSERT_TRUE(root);
    // The document root is a nameless record above the top element, which is why the paths below
    // begin with "List".
    EXPECT_EQ(root->name, nullptr);
    QRNXML_ELEMENT* group = QRNXML_NewElement(root.get(), "List", "Group");
    ASSERT_TRUE(group);
    // Three refusals: a forbidden character in the name, a parent that does not exist, and a
    // second top element in one document.
    EXPECT_EQ(QRNXML_NewElement(root.get(), "List", "bad.name"), nullptr);
    EXPECT_EQ(QRNXML_NewElement(root.get(), "Missing", "x"), nullptr);
    EXPECT_EQ(QRNXML_NewElement(root.get(), "", "Second"), nullptr);

    EXPECT_EQ(QRNXML_AddAttribute(root.get(), "List\\Group", "v", "a<b"), 0);
    EXPECT_EQ(QRNXML_AddAttribute(root.get(), "List\\Group", "v", "again"), 12);
    EXPECT_EQ(QRNXML_AddAttribute(root.get(), "List\\Group", "a-b", "1"), 11);
    EXPECT_EQ(QRNXML_AddAttribute(root.get(), "List\\None", "w", "1"), 3);
    EXPECT_EQ(QRNXML_AddAttribute(nullptr, "", "w", "1"), 8);
    EXPECT_EQ(QRNXML_AddAttribute(root.get(), "", "w", nullptr), 8);
    // Still the first value: the refused second "v" changed nothing.
    EXPECT_STREQ(group->attributes->value, "a&lt;b");
    EXPECT_EQ(Attribute(root.get(), "List\\Group", "v"), "a<b");
    EXPECT_STREQ(QRNXML_GetAttributeName(QRNXML_GetFirstAttribute(root.get(), "List\\Group")), "v");

    std::uint16_t code = 0;
    EXPECT_EQ(Attribute(root.get(), "List\\Group", "missing", &code), "<none>");
    EXPECT_EQ(code, 3);

    EXPECT_EQ(QRNXML_SetAttributeInt(root.get(), "List\\Group", "v", -42), 0);
    EXPECT_EQ(Attribute(root.get(), "List\\Group", "v"), "-42");
    EXPECT_EQ(QRNXML_SetAttributeInt(root.get(), "List\\Group", "none", 1), 3);
}

TEST(QrnXmlBuild, GraftingAParsedDocument)
{
    Document root(QRNXML_NewElement(nullptr, "", "List"));
    QRNXML_ELEMENT* parsed = QRNXML_LoadString("<File FileName=\"x\"><Chassis/></File>", nullptr, 0);
    EXPECT_EQ(parsed, nullptr); // a null error buffer is refused
    wchar_t error[100];
    parsed = QRNXML_LoadString("<File FileName=\"x\"><Chassis/></File>", error, 100);
    ASSERT_TRUE(parsed);
    // On success the File element belongs to root's tree, so parsed is neither used nor freed from
    // here on.
    EXPECT_EQ(QRNXML_AddElement(root.get(), "List", parsed), 0);
    QRNXML_ELEMENT* file = QRNXML_FindElement(root.get(), "List\\File");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parent, QRNXML_FindElement(root.get(), "List"));
    EXPECT_TRUE(QRNXML_FindElement(root.get(), "List\\File\\Chassis"));

    QRNXML_ELEMENT* other = QRNXML_NewElement(nullptr, "", "Other");
    EXPECT_EQ(QRNXML_AddElement(root.get(), "", other), 10);
    // A refused element stays with the caller, who still has to free it.
    QRNXML_FreeElement(other, "");
    EXPECT_EQ(QRNXML_AddElement(nullptr, "", nullptr), 3);

    EXPECT_EQ(QRNXML_RemoveElement(root.get(), "List\\File"), 0);
    EXPECT_EQ(QRNXML_FindElement(root.get(), "List\\File"), nullptr);
    EXPECT_EQ(QRNXML_RemoveElement(root.get(), "List\\File"), 3);
}

TEST(QrnXmlNumbers, DecimalTextsOnly)
{
    // Leading blanks are accepted, but a trailing letter or a hex prefix makes the text no number,
    // so the default 77 comes back with code 3. An empty text reads as 0 with code 0, and a number
    // too large is clamped to 2147483647, also with code 0, so the code does not tell a caller
    // about overflow.
    Loaded loaded = Load("<a p=\"12\" q=\" 12\" r=\"-3\" s=\"12a\" t=\"\" u=\"99999999999\" v=\"0x10\"/>");
    ASSERT_TRUE(loaded.root);
    const struct
    {
        const char* name;
        int value;
        std::uint16_t code;
    } cases[] = {
        {"p", 12, 0}, {"q", 12, 0},         {"r", -3, 0}, {"s", 77, 3},
        {"t", 0, 0},  {"u", 2147483647, 0}, {"v", 77, 3}, {"none", 77, 3},
    };
    for (const auto& row : cases) {
        int value = 0;
        EXPECT_EQ(QRNXML_GetAttributeInt(loaded.root.get(), "a", row.name, &value, 77), row.code) << row.name;
        EXPECT_EQ(value, row.value) << row.name;
    }
}

TEST(QrnXmlWrite, IndentedLinesEndedByCrLf)
{
    // Covers the forms a line can take: an element with children gets its own opening and closing
    // lines, one without is closed in place, and each level adds two blanks.
    Loaded loaded = Load("<a k=\"1\"><b><c x=\"&lt;\"/></b><d/></a>");
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(Saved(loaded.root.get()), "<a k=\"1\">\r\n"
                                        "  <b>\r\n"
                                        "    <c x=\"&lt;\"/>\r\n"
                                        "  </b>\r\n"
                                        "  <d/>\r\n"
                                        "</a>\r\n");
    // Any element of the document saves the whole document.
    EXPECT_EQ(Saved(QRNXML_FindElement(loaded.root.get(), "a\\b\\c")), Saved(loaded.root.get()));
}

TEST(QrnXmlWrite, SavedValuesStayWellFormedAndReadBack)
{
    Document root(QRNXML_NewElement(nullptr, "", "List"));
    // Written raw, this value would end its own attribute and add another attribute and an
    // element. The checks on next and child at the end show that it read back as one value and
    // nothing more.
    const char* hostile = "\" evil=\"1\"/><x a=\"&amp; 'q' <b>";
    ASSERT_EQ(QRNXML_AddAttribute(root.get(), "List", "v", hostile), 0);
    korvo::test::ScopedTempDir folder;
    const std::string path = (folder / "list.xml").string();
    ASSERT_EQ(QRNXML_SaveFile(path.c_str(), root.get()), 0);
    // A second opinion from another program where it is installed; reading the file back below is
    // checked in either case.
    if (korvo::test::haveProgram("xmllint")) {
        QProcess lint;
        lint.start("xmllint", {"--noout", QString::fromStdString(path)});
        ASSERT_TRUE(lint.waitForFinished(10000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
    wchar_t error[200];
    Document again(QRNXML_LoadFile(path.c_str(), error, 200));
    ASSERT_TRUE(again);
    EXPECT_EQ(Attribute(again.get(), "List", "v"), hostile);
    EXPECT_EQ(again->child->attributes->next, nullptr);
    EXPECT_EQ(again->child->child, nullptr);
}

TEST(QrnXmlWrite, UnwritablePlaceIsReported)
{
    korvo::test::ScopedTempDir folder;
    // The load returns null because it gets no error buffer, so the save sees a null root and
    // answers 3; the missing folder plays no part until the real document below gives 9.
    EXPECT_EQ(QRNXML_SaveFile((folder / "missing" / "x.xml").string().c_str(),
                              QRNXML_LoadString("<a/>", nullptr, 0)),
              3);
    Loaded loaded = Load("<a/>");
    EXPECT_EQ(QRNXML_SaveFile((folder / "missing" / "x.xml").string().c_str(), loaded.root.get()), 9);
    EXPECT_EQ(QRNXML_SaveFile(nullptr, loaded.root.get()), 3);
}

TEST(QrnXmlRegistry, OnlyBelowARegistryElement)
{
    Loaded loaded = Load("<Setup><REGISTRY ProductName=\"P\"><Path v=\"1\"/></REGISTRY><Other><Path "
                         "v=\"1\"/></Other></Setup>");
    ASSERT_TRUE(loaded.root);
    QRNXML_ELEMENT* other = QRNXML_FindElement(loaded.root.get(), "Setup\\Other\\Path");
    // No REGISTRY element lies above this one, so only the attribute changes and the result is 0.
    EXPECT_EQ(QRNXML_SetAttributeInt(other, "", "v", 5), 0);
    // The key is never created: without it the write is refused.
    korvo::test::ScopedTempDir folder;
    const std::string store = (folder / "registry.ini").string();
    // Points the registry at a file in the fresh folder, where the product's key does not exist.
    setenv("KORVO_REGISTRY", store.c_str(), 1);
    QRNXML_ELEMENT* path = QRNXML_FindElement(loaded.root.get(), "Setup\\REGISTRY\\Path");
    EXPECT_EQ(QRNXML_SetAttributeInt(path, "", "v", 5), 6);
    // The attribute has its new value although the call returned 6, so a caller must not read that
    // code as "nothing changed".
    EXPECT_EQ(Attribute(loaded.root.get(), "Setup\\REGISTRY\\Path", "v"), "5");
    // The variable belongs to the whole process, so it is removed before other tests run. The
    // checks above are EXPECTs, which carry on after a failure and so always reach this line.
    unsetenv("KORVO_REGISTRY");
    QRNXML_ELEMENT* registry = QRNXML_FindElement(loaded.root.get(), "Setup\\REGISTRY");
    EXPECT_EQ(QRNXML_WriteRegistryValue(registry, "NotAllowed", "x"), 3);
}

} // namespace
