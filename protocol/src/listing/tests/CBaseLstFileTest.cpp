// The listing writer: its lines, titles, rows and dumps case by case, and
// the walk over small trees with test rules.
#include "ListingScene.h"

#include "CBaseRuleListing.h"

#include "BaseHostMessages.h"

#include "CAppParamArray.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

QString Blanks(int count)
{
    return QString(count, u' ');
}

// The parameter must be in the group before its value is set, since the value is set through the
// key. The pointer is returned so that a test can still change the parameter's flags.
CAppParamValue* AddValue(CAppParamGroup* group, const QString& key, const QString& name,
                         const CAppVariant& value)
{
    auto* param = new CAppParamValue(name);
    group->SetAt(key, param);
    group->SetValue(key, value);
    return param;
}

// The indent counts towards the width of 65: with indent 7 there are 7 blanks and 58 signs, not 65
// signs after the blanks.
TEST(ListingWriter, SeparatorsFillTheLineWidthAfterTheIndent)
{
    ListingWriterScene scene;
    for (const int indent : {0, 2, 5, 7}) {
        scene.clear();
        scene.file().SetIndent(indent);
        scene.file().WriteSeparator(u'-');
        const QStringList lines = scene.lines();
        ASSERT_EQ(lines.size(), 1) << indent;
        EXPECT_EQ(lines[0], Blanks(indent) + QString(65 - indent, u'-')) << indent;
        EXPECT_EQ(lines[0].size(), 65);
    }
}

// Each level has its own lines and leaves its own indent for the rows that follow: 2, 5 or 7.
TEST(ListingWriter, TitlesWriteTheirLinesAndLeaveTheirIndent)
{
    struct Case
    {
        int level;
        QStringList lines;
        int indent;
    };
    const QString rule(65, u'-');
    const Case cases[] = {
        {0, {rule, QStringLiteral("Title"), rule}, 2},
        {1, {Blanks(2), QStringLiteral("  >> Title :")}, 5},
        {2, {rule, QString(), QStringLiteral("Title")}, 7},
    };
    ListingWriterScene scene;
    for (const Case& test : cases) {
        scene.clear();
        // 9 is none of the expected indents, so a title that kept the caller's indent would fail,
        // both in its lines and in the indent it leaves.
        scene.file().SetIndent(9);
        scene.file().WriteTitle(QStringLiteral("Title"), test.level);
        EXPECT_EQ(scene.lines(), test.lines) << test.level;
        EXPECT_EQ(scene.file().GetIndent(), test.indent) << test.level;
    }
    scene.clear();
    // An unknown level must throw before it writes, so that no half title remains in the file.
    EXPECT_THROW(scene.file().WriteTitle(QStringLiteral("Title"), 3), CAppException);
    EXPECT_TRUE(scene.bytes().isEmpty());
}

// A byte takes three columns, two digits and a blank. The expected counts fit (63 - indent) / 3
// rounded down: indent 7 gives 56 / 3 = 18, so 40 bytes fall into 18, 18 and 4. A nineteenth byte
// would end at column 64 and still goes to the next line.
TEST(ListingWriter, DumpsWrapAtTheWidthLeftByTheIndent)
{
    QByteArray bytes;
    // Steps of 7 give values below 16, which need their leading zero, and values above 127, which
    // would come out wrong if read as signed. From index 37 on they wrap: 259 becomes 3.
    for (int index = 0; index < 40; ++index)
        bytes.append(static_cast<char>(index * 7));
    const struct
    {
        int indent;
        QList<int> groups;
    } cases[] = {{0, {21, 19}}, {2, {20, 20}}, {5, {19, 19, 2}}, {7, {18, 18, 4}}};
    ListingWriterScene scene;
    for (const auto& test : cases) {
        scene.clear();
        scene.file().SetIndent(test.indent);
        scene.file().WriteDump(bytes);
        const QStringList lines = scene.lines();
        ASSERT_EQ(lines.size(), test.groups.size()) << test.indent;
        int first = 0;
        for (qsizetype line = 0; line < lines.size(); ++line) {
            QString expected = Blanks(test.indent);
            // The cast to an unsigned byte keeps a negative char from being formatted as a long
            // negative number.
            for (int index = first; index < first + test.groups[line]; ++index)
                expected += QStringLiteral("%1 ")
                                .arg(static_cast<quint8>(bytes[index]), 2, 16, QChar(u'0'))
                                .toUpper();
            EXPECT_EQ(lines[line], expected) << test.indent << " line " << line;
            first += test.groups[line];
        }
    }
}

// The writer changes the caller's list: "=" becomes "= " and stays so. The second call passes the
// same list and must not add another blank.
TEST(ListingWriter, RowsKeepTheEqualsSignWithItsBlankInTheCallersCells)
{
    ListingWriterScene scene;
    QStringList cells{QStringLiteral("Name"), QStringLiteral("="), QStringLiteral("12"), QStringLiteral(" "),
                      QStringLiteral("ms")};
    scene.file().SetIndent(5);
    scene.file().WriteColumns(CBaseLstFile::ColumnWidths(), cells);
    EXPECT_EQ(cells[1], QStringLiteral("= "));
    cells[4].clear();
    scene.file().WriteColumns(CBaseLstFile::ColumnWidths(), cells);
    // Two widths for five cells write nothing, which is why three calls leave only two lines.
    scene.file().WriteColumns({41, 2}, cells);
    EXPECT_EQ(scene.lines(),
              (QStringList{QStringLiteral("     Name = 12 ms"), QStringLiteral("     Name = 12 ")}));
}

// Absent and hidden parameters leave no row at all. The title sets the indent of 5 that the rows
// show.
TEST(ListingWriter, ParamRowsByKind)
{
    ListingWriterScene scene;
    CAppParamGroup group(QStringLiteral("Group"));
    AddValue(&group, QStringLiteral("SHOWN"), QStringLiteral("Shown"), CAppVariant(quint32(7)));
    AddValue(&group, QStringLiteral("HIDDEN"), QStringLiteral("Hidden"), CAppVariant(quint32(8)))
        ->ModifyFlags(0, CAppParam::FLAG_HIDDEN);
    auto* multi = new CAppParamEnumMulti(QStringLiteral("Choices"));
    // Entries 1 and 3 are the chosen ones. The first shares the row with the name; the other gets
    // a row of its own with the name left blank.
    for (quint32 entry = 1; entry <= 4; ++entry)
        multi->AddEntry(0, entry == 1 || entry == 3 ? 1 : 0, entry, QStringLiteral("Entry %1").arg(entry));
    group.SetAt(QStringLiteral("MULTI"), multi);
    // With no entry chosen the row is still written, with an empty value.
    auto* none = new CAppParamEnumMulti(QStringLiteral("Nothing"));
    none->AddEntry(0, 0, 1, QStringLiteral("Entry"));
    group.SetAt(QStringLiteral("NONE"), none);
    // An array has its name on a row without a value and its bytes as a dump on the line below.
    auto* array = new CAppParamArray(QStringLiteral("Path"));
    group.SetAt(QStringLiteral("ARRAY"), array);
    array->SetData(QByteArray::fromHex("200424012C01"));

    scene.file().WriteParams(&group, QStringLiteral("Section"),
                             {QStringLiteral("SHOWN"), QStringLiteral("ABSENT"), QStringLiteral("HIDDEN"),
                              QStringLiteral("MULTI"), QStringLiteral("NONE"), QStringLiteral("ARRAY")},
                             QStringLiteral("="));
    EXPECT_EQ(scene.lines(), (QStringList{
                                 Blanks(2),
                                 QStringLiteral("  >> Section :"),
                                 QStringLiteral("     Shown = 7 "),
                                 QStringLiteral("     Choices = Entry 1 "),
                                 QStringLiteral("      = Entry 3 "),
                                 QStringLiteral("     Nothing =  "),
                                 QStringLiteral("     Path =  "),
                                 QStringLiteral("     20 04 24 01 2C 01 "),
                             }));
}

// WriteKeyValue prints the given label, not the parameter's name, and an absent key still takes a
// line: the indent of 5 and one blank. WriteParamList uses the parameter's own name and passes
// over null pointers.
TEST(ListingWriter, KeyValueRowsAndParamListsThatNoRuleCalls)
{
    ListingWriterScene scene;
    CAppParamGroup group(QStringLiteral("Group"));
    AddValue(&group, QStringLiteral("TEXT"), QStringLiteral("Text"), CAppVariant(QStringLiteral("abc")));
    scene.file().SetIndent(5);
    scene.file().WriteKeyValue(&group, QStringLiteral("TEXT"), CBaseLstFile::ColumnWidths(),
                               QStringLiteral("Label"), QStringLiteral("="));
    scene.file().WriteKeyValue(&group, QStringLiteral("ABSENT"), CBaseLstFile::ColumnWidths(),
                               QStringLiteral("Label"), QStringLiteral("="));
    CAppParam* text = nullptr;
    group.GetAt(QStringLiteral("TEXT"), text);
    scene.file().WriteParamList(QStringLiteral("List"), {nullptr, text});
    EXPECT_EQ(scene.lines(),
              (QStringList{QStringLiteral("     Label = abc "), Blanks(6), Blanks(2),
                           QStringLiteral("  >> List :"), QStringLiteral("     Text = abc ")}));
}

// A root and its children as the walk finds them.
struct WalkTree
{
    // A node's alias selects its profile, and the profile names the rule. TEST_FIRST and
    // TEST_SECOND name the same rule, so that a test can see whether it is shared; TEST_PLAIN
    // stands for nodes that are not listed.
    explicit WalkTree(CAppResources& resources)
    {
        AddListingProfile(resources, QStringLiteral("TEST_ROOT"), QStringLiteral("Rule Test Root Lst"));
        AddListingProfile(resources, QStringLiteral("TEST_FIRST"), QStringLiteral("Rule Test Node Lst"));
        AddListingProfile(resources, QStringLiteral("TEST_SECOND"), QStringLiteral("Rule Test Node Lst"));
        AddListingProfile(resources, QStringLiteral("TEST_PLAIN"), QString());
        AddListingProfile(resources, QStringLiteral("TEST_FAULT"), QStringLiteral("Rule Test Fault Lst"));
        root.SetKey(QStringLiteral("ROOT"));
        root.SetAlias(QStringLiteral("TEST_ROOT"));
    }
    // A negative number leaves the number parameter out. Otherwise it is stored as text with three
    // digits, so 3 becomes "003".
    CAppParamGroup* add(const QString& key, const QString& alias, int number)
    {
        auto* node = new CAppParamGroup(key);
        node->SetAlias(alias);
        root.SetAt(key, node);
        if (number >= 0)
            AddValue(node, QStringLiteral("NEXILANE NUMBER"), QStringLiteral("Number"),
                     CAppVariant(QStringLiteral("%1").arg(number, 3, 10, QChar(u'0'))));
        return node;
    }
    CAppParamGroup root{QStringLiteral("ROOT")};
};

TEST(ListingWalk, TheRootWritesFirstThenEachListedChildUnderItsTitle)
{
    ListingWriterScene scene;
    WalkTree tree(scene.resources);
    tree.add(QStringLiteral("A"), QStringLiteral("TEST_FIRST"), 3);
    tree.add(QStringLiteral("SKIPPED"), QStringLiteral("TEST_PLAIN"), 4);
    tree.add(QStringLiteral("B"), QStringLiteral("TEST_SECOND"), -1);
    scene.file().WriteListing(&tree.root);
    const QString rule(65, u'-');
    EXPECT_EQ(scene.lines(), (QStringList{QStringLiteral("root ROOT"), rule, QStringLiteral("Device 003"),
                                          rule, QStringLiteral("  node A"), rule,
                                          QStringLiteral("Device ???"), rule, QStringLiteral("  node B")}));
    // One rule serves both children, with the profile of the first.
    EXPECT_EQ(TestRuleLog(), (QStringList{QStringLiteral("A:TEST_FIRST"), QStringLiteral("B:TEST_FIRST")}));
    EXPECT_TRUE(scene.sink.messages.isEmpty());
}

// The root's rule decides for the whole tree: child A has a rule but is not written either, and
// this does not count as a fault.
TEST(ListingWalk, ARootWithoutListingRuleWritesNothing)
{
    ListingWriterScene scene;
    WalkTree tree(scene.resources);
    tree.root.SetAlias(QStringLiteral("TEST_PLAIN"));
    tree.add(QStringLiteral("A"), QStringLiteral("TEST_FIRST"), 1);
    scene.file().WriteListing(&tree.root);
    EXPECT_TRUE(scene.bytes().isEmpty());
    EXPECT_TRUE(TestRuleLog().isEmpty());
    EXPECT_TRUE(scene.sink.messages.isEmpty());
}

// The faulting child stands between two good ones. What A and the faulting rule wrote before the
// fault stays, C is never reached, and there is one message. C sorts before F but was added after
// it, so the walk must follow the order of adding.
TEST(ListingWalk, AFaultEndsTheListingKeepsWhatWasWrittenAndIsReported)
{
    ListingWriterScene scene;
    WalkTree tree(scene.resources);
    tree.add(QStringLiteral("A"), QStringLiteral("TEST_FIRST"), 1);
    tree.add(QStringLiteral("F"), QStringLiteral("TEST_FAULT"), 2);
    tree.add(QStringLiteral("C"), QStringLiteral("TEST_SECOND"), 3);
    scene.file().WriteListing(&tree.root);
    const QStringList lines = scene.lines();
    // Must stop the test here, as taking the last line of an empty list is not allowed.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.constLast(), QStringLiteral("  fault F"));
    EXPECT_FALSE(scene.text().contains(QStringLiteral("node C")));
    // An assertion, because the next check reads the first message.
    ASSERT_EQ(scene.sink.levels, QList<int>{0});
    EXPECT_TRUE(scene.sink.messages[0].contains(ProtocolString(11627)))
        << scene.sink.messages[0].toStdString();
}

// Child A comes before the unknown rule and has a valid one, yet only the root's line appears. The
// children's rules are therefore looked up after the root is written and before the first child
// is.
TEST(ListingWalk, ARuleAliasThatNoClassCarriesStopsBeforeAnyNodeIsWritten)
{
    ListingWriterScene scene;
    WalkTree tree(scene.resources);
    AddListingProfile(scene.resources, QStringLiteral("TEST_UNKNOWN"), QStringLiteral("Rule Nobody Lst"));
    tree.add(QStringLiteral("A"), QStringLiteral("TEST_FIRST"), 1);
    tree.add(QStringLiteral("U"), QStringLiteral("TEST_UNKNOWN"), 2);
    scene.file().WriteListing(&tree.root);
    EXPECT_EQ(scene.lines(), QStringList{QStringLiteral("root ROOT")});
    EXPECT_EQ(scene.sink.levels, QList<int>{0});
}

// A missing state counts the same as state 0, and a null node is an error, not an unlisted node.
TEST(ListingWalk, IsListedFollowsTheEquipmentState)
{
    CBaseRuleListing rule;
    CAppParamGroup node(QStringLiteral("N"));
    EXPECT_EQ(rule.IsListed(&node), 0);
    AddValue(&node, QStringLiteral("EQUIPMENT STATE"), QStringLiteral("State"), CAppVariant(quint32(1)));
    EXPECT_EQ(rule.IsListed(&node), 1);
    node.SetValue(QStringLiteral("EQUIPMENT STATE"), CAppVariant(quint32(0)));
    EXPECT_EQ(rule.IsListed(&node), 0);
    EXPECT_THROW(rule.IsListed(nullptr), CAppException);
}

// With 0 as second argument the line stays open, so A and B share one line end. Characters take
// two bytes, low byte first.
TEST(ListingWalk, ALineEndsWithCrLfAndTheWriterWritesNoByteOrderMark)
{
    ListingWriterScene scene;
    scene.file().WriteLine(QStringLiteral("A"), 0);
    scene.file().WriteLine(QStringLiteral("B"));
    // The length 8 must be given, as the literal contains zero bytes and would otherwise end after
    // "A".
    EXPECT_EQ(scene.bytes(), QByteArray("A\0B\0\r\0\n\0", 8));
}

} // namespace
} // namespace korvo::test
