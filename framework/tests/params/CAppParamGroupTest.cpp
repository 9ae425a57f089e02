/*
 * Checks a tree of parameters in which groups hold children by key. Lookup, insertion and removal
 * take a path whose leading parts pick a group and whose last part is the key, and keys match
 * without regard to case. An accepted child belongs to its group, which deletes it unless auto
 * delete is off; a refused one stays with the caller, so such parameters sit in a unique_ptr here.
 * Other tests cover child order, pattern search, typed values and loading from a record. A sink
 * hooked into the log shows which failures are reported and which are silent.
 */
#include "CAppLog.h"
#include "CAppParamGroup.h"
#include "CAppRecord.h"
#include "KelTestParams.h"
#include "KelTestSink.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// ROOT
//   A (group "Group A")
//     X
//     B (group)
//       X
//       Y.Z
//   X
class KelPathTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the tree is built, so that a message logged while inserting would also fail
        // the tests that expect none.
        CAppLog::SetPtr(&sink);
        root.SetKey(QStringLiteral("ROOT"));
        a = new CAppParamGroup(QStringLiteral("Group A"));
        root.SetAt(QStringLiteral("A"), a);
        a->SetAt(QStringLiteral("X"), new CAppParam);
        b = new CAppParamGroup;
        a->SetAt(QStringLiteral("B"), b);
        b->SetAt(QStringLiteral("X"), new CAppParam);
        // A dot in the last part of a path belongs to the key, so this child is found as A\B\Y.Z.
        // In the group part a dot separates: A.B\X leads through A to B.
        b->SetAt(QStringLiteral("Y.Z"), new CAppParam);
        root.SetAt(QStringLiteral("X"), new CAppParam);
    }
    // The log must let go of the sink here, since the sink is a member and dies with the fixture.
    void TearDown() override { CAppLog::SetPtr(nullptr); }

    // The full key of what the path names from the group, or "<none>".
    static std::string lookup(CAppParamGroup* from, const char* path)
    {
        CAppParam* found = nullptr;
        from->GetAt<CAppParam>(QString::fromUtf8(path), found);
        // The full key tells the three leaves named X apart, which the plain key could not do.
        return found ? found->GetFullKey().toStdString() : "<none>";
    }

    KelTestSink sink;
    CAppParamGroup root;
    // Borrowed pointers: root owns A and A owns B, and the groups delete their children.
    CAppParamGroup* a = nullptr;
    CAppParamGroup* b = nullptr;
};

struct PathCase
{
    const char* from; // "ROOT", "A" or "B"
    const char* path;
    const char* found;
};

class KelKeyPath : public KelPathTree, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(KelKeyPath, ResolvesFromTheGroup)
{
    const PathCase& row = GetParam();
    CAppParamGroup* from = std::string(row.from) == "A" ? a : std::string(row.from) == "B" ? b : &root;
    EXPECT_EQ(lookup(from, row.path), row.found) << row.from << " + " << row.path;
    // A path that leads nowhere gives no parameter and no message either.
    EXPECT_TRUE(sink.messages.isEmpty()) << row.path;
}

INSTANTIATE_TEST_SUITE_P(KelPathCases, KelKeyPath,
                         ::testing::Values(
                             // relative
                             PathCase{"A", "X", "ROOT\\A\\X"}, PathCase{"A", "B\\X", "ROOT\\A\\B\\X"},
                             PathCase{"A", ".\\X", "ROOT\\A\\X"}, PathCase{"A", "..\\X", "ROOT\\X"},
                             PathCase{"B", "..\\..\\X", "ROOT\\X"},
                             PathCase{"ROOT", "A.B\\X", "ROOT\\A\\B\\X"},
                             PathCase{"ROOT", "A\\B\\Y.Z", "ROOT\\A\\B\\Y.Z"},
                             PathCase{"ROOT", "A\\", "ROOT\\A"}, PathCase{"A", "B\\", "ROOT\\A\\B"},
                             // absolute and leading backslash
                             PathCase{"B", "\\A\\X", "ROOT\\A\\X"}, PathCase{"B", "\\\\A\\X", "ROOT\\A\\X"},
                             PathCase{"B", "\\X", "ROOT\\A\\B\\X"}, PathCase{"A", "\\", "ROOT\\A"},
                             PathCase{"B", "\\A\\B\\", "ROOT\\A\\B"},
                             // case
                             PathCase{"ROOT", "a\\b\\x", "ROOT\\A\\B\\X"},
                             PathCase{"ROOT", "A\\b\\y.z", "ROOT\\A\\B\\Y.Z"},
                             // missing parts
                             PathCase{"ROOT", "..\\X", "<none>"}, PathCase{"A", "..\\..\\X", "<none>"},
                             PathCase{"ROOT", "Q\\X", "<none>"}, PathCase{"ROOT", "X\\Y", "<none>"},
                             PathCase{"ROOT", "A\\Q", "<none>"}, PathCase{"ROOT", "...\\X", "<none>"},
                             PathCase{"ROOT", "A\\B\\Y", "<none>"}));

TEST_F(KelPathTree, EmptyPathIsReported)
{
    EXPECT_EQ(lookup(a, ""), "<none>");
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).toStdString(),
              "Error: Trying to get a param from A (Group A) but the key is empty.");
}

TEST_F(KelPathTree, TypedLookupRefusesAnotherClass)
{
    CAppParamGroup* group = nullptr;
    EXPECT_EQ(root.GetAt<CAppParamGroup>(QStringLiteral("A"), group), 1);
    EXPECT_EQ(group, a);
    try {
        // X exists but is a plain parameter. The wrong class raises, so it cannot be mistaken for
        // a missing key, which returns 0 and clears the pointer.
        root.GetAt<CAppParamGroup>(QStringLiteral("X"), group);
        FAIL() << "a leaf was given as a group";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW().toStdString(), "Exception >Not an derived class for this pointer");
    }
    EXPECT_EQ(root.GetAt<CAppParamGroup>(QStringLiteral("NONE"), group), 0);
    EXPECT_EQ(group, nullptr);
}

TEST_F(KelPathTree, InsertionThroughAPath)
{
    auto* added = new CAppParam;
    EXPECT_EQ(root.SetAt(QStringLiteral("A\\B\\NEW"), added), added);
    EXPECT_EQ(added->GetParent(), b);
    EXPECT_EQ(added->GetFullKey().toStdString(), "ROOT\\A\\B\\NEW");

    auto lost = std::make_unique<CAppParam>();
    // Q does not exist under A, so nothing is inserted and lost still owns its parameter. The
    // message names the group the call was made on, not the missing one.
    EXPECT_EQ(a->SetAt(QStringLiteral("Q\\NEW"), lost.get()), nullptr);
    EXPECT_EQ(lost->GetParent(), nullptr);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).toStdString(),
              "Error: Trying to get the param NEW from A (Group A) but the param is not found.");
}

TEST(KelAddModes, PlainInsertKeepsTheCaseAndRefusesATakenKey)
{
    CAppParamGroup group;
    auto* first = new CAppParam;
    EXPECT_EQ(group.SetAt(QStringLiteral("Abc"), first, CAppParamGroup::ADD_KEY), first);
    for (const char* key : {"ABC", "abc", "aBc"}) {
        CAppParam* found = nullptr;
        EXPECT_EQ(group.GetAt<CAppParam>(QString::fromUtf8(key), found), 1) << key;
        EXPECT_EQ(found, first) << key;
    }
    EXPECT_EQ(first->GetKey().toStdString(), "Abc");
    EXPECT_EQ(first->GetParent(), &group);

    // The refused parameter stays the caller's, as it was given.
    auto second = std::make_unique<CAppParam>();
    second->SetKey(QStringLiteral("MINE"));
    // A refusal returns the same pointer as a success, so the return value cannot tell them apart.
    // GetParent can: it stays null for the refused parameter, which the caller must still delete.
    EXPECT_EQ(group.SetAt(QStringLiteral("ABC"), second.get(), CAppParamGroup::ADD_KEY), second.get());
    EXPECT_EQ(group.GetCount(), 1u);
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_EQ(second->GetKey().toStdString(), "MINE");
}

TEST(KelAddModes, MergeLeavesATakenKeyAlone)
{
    CAppParamGroup group;
    auto* first = new CAppParam;
    group.SetAt(QStringLiteral("KEY"), first, CAppParamGroup::ADD_MERGE);
    EXPECT_EQ(first->GetParent(), &group);
    auto second = std::make_unique<CAppParam>();
    // key and KEY count as the same, so the second parameter is turned down and its own key is
    // left empty.
    EXPECT_EQ(group.SetAt(QStringLiteral("key"), second.get(), CAppParamGroup::ADD_MERGE), second.get());
    EXPECT_EQ(second->GetParent(), nullptr);
    EXPECT_TRUE(second->GetKey().isEmpty());
    EXPECT_EQ(group.GetCount(), 1u);
    // The held child handed in again stays where it is.
    EXPECT_EQ(group.SetAt(QStringLiteral("KEY"), first, CAppParamGroup::ADD_MERGE), first);
    EXPECT_EQ(group.GetCount(), 1u);
    // An empty key is refused without a message.
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    auto third = std::make_unique<CAppParam>();
    // Merge hands the pointer back for an empty key, where ADD_KEY logs an error and returns null.
    EXPECT_EQ(group.SetAt(QString(), third.get(), CAppParamGroup::ADD_MERGE), third.get());
    CAppLog::SetPtr(nullptr);
    EXPECT_EQ(third->GetParent(), nullptr);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(KelAddModes, GeneratedKeysSkipTakenOnes)
{
    CAppParamGroup group;
    auto* first = new CAppParam;
    group.SetAt(QStringLiteral("SYS_LINK"), first, CAppParamGroup::ADD_AUTO_KEY);
    EXPECT_EQ(first->GetKey().toStdString(), "SYS_LINK_0");
    group.SetAt(QStringLiteral("SYS_LINK_1"), new CAppParam);
    auto* second = new CAppParam;
    group.SetAt(QStringLiteral("SYS_LINK"), second, CAppParamGroup::ADD_AUTO_KEY);
    // The first insert used 0. SYS_LINK_1 was then taken by hand, so the search goes on to 2 and
    // leaves the counter at 3.
    EXPECT_EQ(second->GetKey().toStdString(), "SYS_LINK_2");
    EXPECT_EQ(group.GetAutoIndex(), 3u);

    // The counter is the one of the group the call was made on.
    auto* sub = new CAppParamGroup;
    group.SetAt(QStringLiteral("SUB"), sub);
    auto* deep = new CAppParam;
    group.SetAt(QStringLiteral("SUB\\ROW"), deep, CAppParamGroup::ADD_AUTO_KEY);
    EXPECT_EQ(deep->GetKey().toStdString(), "ROW_3");
    EXPECT_EQ(deep->GetParent(), sub);
    EXPECT_EQ(sub->GetAutoIndex(), 0u);
}

TEST(KelAddModes, Refusals)
{
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    CAppParamGroup group;
    group.SetKey(QStringLiteral("G"));
    group.SetName(QStringLiteral("Name"));
    EXPECT_THROW(group.SetAt(QStringLiteral("K"), nullptr), CAppException);
    auto param = std::make_unique<CAppParam>();
    try {
        // The cast brings in a number that SetAt does not accept as a mode. This raises, as the
        // null pointer above does, and neither logs: the two messages below come from the empty
        // key and the missing group.
        group.SetAt(QStringLiteral("K"), param.get(), static_cast<CAppParamGroup::EN_ADD_MODE>(3));
        FAIL() << "an unknown mode was accepted";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW().toStdString(), "Exception >Invalid Data");
    }
    EXPECT_EQ(group.SetAt(QString(), param.get(), CAppParamGroup::ADD_KEY), nullptr);
    // The trailing backslash leaves an empty last part, hence the two spaces in the second
    // message. What is missing is the group SUB.
    EXPECT_EQ(group.SetAt(QStringLiteral("SUB\\"), param.get(), CAppParamGroup::ADD_KEY), nullptr);
    CAppLog::SetPtr(nullptr);
    EXPECT_EQ(param->GetParent(), nullptr);
    EXPECT_EQ(group.GetCount(), 0u);
    EXPECT_EQ(sink.messages,
              (QStringList{"Error: Trying to get a param from G (Name) but the key is empty.",
                           "Error: Trying to get the param  from G (Name) but the param is not found."}));
}

TEST(KelGroupRemove, RemovesAndDeletes)
{
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    CAppParamGroup group;
    bool deleted = false;
    // The parameter sets deleted when it is destroyed, so the test can see that RemoveParam
    // deletes the child and does not just unlink it.
    group.SetAt(QStringLiteral("ONE"), new KelCountingParam(nullptr, &deleted));
    group.SetAt(QStringLiteral("TWO"), new CAppParam);
    EXPECT_EQ(group.RemoveParam(QStringLiteral("absent")), 0);
    EXPECT_TRUE(sink.messages.isEmpty());
    // A missing key is silent, but a path through a missing group is logged. Both return 0.
    EXPECT_EQ(group.RemoveParam(QStringLiteral("NOGROUP\\ONE")), 0);
    EXPECT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(group.RemoveParam(QStringLiteral("one")), 1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(group.GetCount(), 1u);
    group.RemoveAll();
    EXPECT_EQ(group.GetCount(), 0u);
    CAppLog::SetPtr(nullptr);
}

TEST(KelGroupRemove, AutoDeleteOffLeavesChildrenAlive)
{
    bool deleted = false;
    auto child = std::make_unique<KelCountingParam>(nullptr, &deleted);
    {
        CAppParamGroup group;
        group.SetAt(QStringLiteral("CHILD"), child.get());
        // Without this, leaving the block would delete the child while the unique_ptr still owns
        // it.
        group.SetAutoDelete(0);
    }
    EXPECT_FALSE(deleted);
    {
        CAppParamGroup group;
        // release gives the child up to the group, which deletes its children by default and so
        // destroys it at the end of the block.
        group.SetAt(QStringLiteral("CHILD"), child.release());
    }
    EXPECT_TRUE(deleted);
}

QStringList keysOf(const CAppParamGroup& group)
{
    QStringList keys;
    CAppKeyPosition position = group.GetStartPosition();
    // GetNextPtr moves the position on, and the position turns null after the last child, which
    // ends the loop.
    while (position) {
        if (CAppParam* child = group.GetNextPtr(position))
            keys.append(child->GetKey());
    }
    return keys;
}

TEST(KelGroupOrder, MoveUpAndDownAtTheEnds)
{
    CAppParamGroup group;
    for (const char* key : {"A", "B", "C"})
        group.SetAt(QString::fromUtf8(key), new CAppParam);
    // Down means towards the start of the list: C changes places with B and the order becomes A,
    // C, B. MoveUp goes towards the end. At either end, and for an unknown key, nothing changes.
    group.MoveDown(QStringLiteral("c"));
    EXPECT_EQ(keysOf(group), (QStringList{"A", "C", "B"}));
    group.MoveUp(QStringLiteral("B")); // the last one
    EXPECT_EQ(keysOf(group), (QStringList{"A", "C", "B"}));
    group.MoveDown(QStringLiteral("A")); // the first one
    EXPECT_EQ(keysOf(group), (QStringList{"A", "C", "B"}));
    group.MoveUp(QStringLiteral("A"));
    EXPECT_EQ(keysOf(group), (QStringList{"C", "A", "B"}));
    group.MoveUp(QStringLiteral("NONE"));
    EXPECT_EQ(keysOf(group), (QStringList{"C", "A", "B"}));
    // Lookups still find the moved children.
    CAppParam* found = nullptr;
    ASSERT_TRUE(group.GetAt<CAppParam>(QStringLiteral("a"), found));
    EXPECT_EQ(found->GetKey().toStdString(), "A");
    CAppParamGroup empty;
    empty.MoveUp(QStringLiteral("A"));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(KelGroupOrder, KeyByIndexKeepsTheGivenCase)
{
    CAppParamGroup group;
    group.SetAt(QStringLiteral("first"), new CAppParam);
    group.SetAt(QStringLiteral("Second"), new CAppParam);
    EXPECT_EQ(group.GetKeyAt(0).toStdString(), "first");
    EXPECT_EQ(group.GetKeyAt(1).toStdString(), "Second");
    EXPECT_EQ(group.GetKeyAt(2).toStdString(), "");
}

QStringList matches(const CAppParamGroup& group, const char* pattern)
{
    QStringList keys;
    CAppKeyPosition position = group.GetStartPosition();
    // The loop ends on a null result, since the position alone does not tell whether a later child
    // matches.
    while (CAppParam* child = group.GetNextPtr(QString::fromUtf8(pattern), position))
        keys.append(child->GetKey());
    return keys;
}

TEST(KelGroupOrder, PatternIteration)
{
    CAppParamGroup group;
    for (const char* key : {"Device_0", "DEV", "DV", "D1V", "DEVX", "OTHER"})
        group.SetAt(QString::fromUtf8(key), new CAppParam);
    // Keys are compared in upper case and the pattern is taken as given: DEV* finds Device_0,
    // while dev* below finds nothing.
    EXPECT_EQ(matches(group, "DEV*"), (QStringList{"Device_0", "DEV", "DEVX"}));
    // A question mark stands for exactly one character, so DV does not fit.
    EXPECT_EQ(matches(group, "D?V"), (QStringList{"DEV", "D1V"}));
    EXPECT_EQ(matches(group, "dev*"), QStringList());
    EXPECT_EQ(matches(group, "*"), (QStringList{"Device_0", "DEV", "DV", "D1V", "DEVX", "OTHER"}));
    EXPECT_EQ(matches(group, "D?V?"), (QStringList{"DEVX"}));
    EXPECT_EQ(matches(group, "DEV"), (QStringList{"DEV"}));
    // The position is left after the child returned.
    CAppKeyPosition position = group.GetStartPosition();
    CAppParam* first = group.GetNextPtr(QStringLiteral("D*"), position);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetKey().toStdString(), "Device_0");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(group.GetNextPtr(position)->GetKey().toStdString(), "DEV");
}

TEST(KelGroupValues, TypedGetAndSet)
{
    KelTestSink sink;
    CAppLog::SetPtr(&sink);
    CAppParamGroup group;
    auto* number = new KelValueParam;
    group.SetAt(QStringLiteral("NUMBER"), number);
    group.SetAt(QStringLiteral("TEXT"), new KelValueParam(CAppVariant("0x1FF")));

    EXPECT_EQ(group.SetValue(QStringLiteral("number"), quint32(5)), 1);
    EXPECT_EQ(number->value.GetType(), CAppVariant::VT_UI4);
    quint32 word = 0;
    EXPECT_EQ(group.GetValue(QStringLiteral("NUMBER"), word), 1);
    EXPECT_EQ(word, 5u);
    QString text;
    EXPECT_EQ(group.GetValue(QStringLiteral("NUMBER"), text), 1);
    EXPECT_EQ(text.toStdString(), "5");
    quint8 byte = 0;
    // The text is read as hexadecimal 0x1FF, which is 511, and narrowed to its low byte 0xFF; the
    // call still returns 1. The signed read below keeps the full number.
    EXPECT_EQ(group.GetValue(QStringLiteral("TEXT"), byte), 1);
    EXPECT_EQ(byte, 0xFFu);
    qint32 signedWord = 0;
    EXPECT_EQ(group.GetValue(QStringLiteral("TEXT"), signedWord), 1);
    EXPECT_EQ(signedWord, 0x1FF);
    EXPECT_EQ(group.SetValue(QStringLiteral("TEXT"), QStringLiteral("on")), 1);
    EXPECT_EQ(group.GetValue(QStringLiteral("TEXT"), text), 1);
    EXPECT_EQ(text.toStdString(), "on");

    // 77 shows that a miss leaves the caller's variable alone. It returns 0 and logs nothing.
    word = 77;
    EXPECT_EQ(group.GetValue(QStringLiteral("ABSENT"), word), 0);
    EXPECT_EQ(word, 77u);
    EXPECT_EQ(group.SetValue(QStringLiteral("ABSENT"), quint16(1)), 0);
    CAppLog::SetPtr(nullptr);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(KelGroupValues, FindHelpers)
{
    CAppParamGroup group;
    auto* param = new KelValueParam(CAppVariant(qint32(-4)));
    param->SetName(QStringLiteral("Shown"));
    group.SetAt(QStringLiteral("P"), param);
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(group.FindName(QStringLiteral("Q"), text, nullptr), 0);
    EXPECT_EQ(text.toStdString(), "unchanged");
    EXPECT_EQ(group.FindName(QStringLiteral("P"), text, nullptr), 1);
    EXPECT_EQ(text.toStdString(), "Shown");
    EXPECT_EQ(group.FindFmtValue(QStringLiteral("P"), text, nullptr), 1);
    EXPECT_EQ(text.toStdString(), "-4");
    EXPECT_EQ(group.FindSetFlags(QStringLiteral("P"), 0x12), 1);
    EXPECT_EQ(param->GetFlags(), 0x12u);
    EXPECT_EQ(group.FindResetFlags(QStringLiteral("P"), 0x2), 1);
    EXPECT_EQ(param->GetFlags(), 0x10u);
    EXPECT_EQ(group.FindSetFlags(QStringLiteral("Q"), 1), 0);
}

TEST(KelGroupValues, SizeAndCountOfATree)
{
    CAppParamGroup root;
    auto* sub = new CAppParamGroup;
    root.SetAt(QStringLiteral("SUB"), sub);
    sub->SetAt(QStringLiteral("LEAF"), new CAppParam);
    root.SetAt(QStringLiteral("LEAF"), new CAppParam);
    // The count takes in the root itself, so two groups and two leaves make 4. The size adds up
    // the object sizes alone; keys and names add nothing to it.
    EXPECT_EQ(root.ObjectCount(), 4u);
    EXPECT_EQ(root.ObjectSize(), 2 * sizeof(CAppParamGroup) + 2 * sizeof(CAppParam));
}

// Hands out children for a load: keys in order, with the given add mode.
struct GroupLoadRecord : CAppRecord
{
    QStringList keys;
    CAppParamGroup::EN_ADD_MODE mode = CAppParamGroup::ADD_KEY;
    int IsModeLoad() override { return 1; }
    // Answers for the field Param alone, so the group is offered children and no other members.
    int GetField() override { return GetName() == QLatin1String("Param"); }
    unsigned GetCount() override { return static_cast<unsigned>(keys.size()); }
    CAppParamGroup::EN_ADD_MODE GetAddMode() override { return mode; }
    // element is the address of a CAppParam pointer, which is filled here with a new object. The
    // record keeps no pointer to it, so from then on the loading group has to own or delete it.
    // index must be below GetCount.
    void Serialize(void* element, unsigned index) override
    {
        auto* param = new CAppParam;
        param->SetKey(keys.at(index));
        *static_cast<CAppParam**>(element) = param;
    }
};

TEST(KelGroupLoad, PlainLoadReplacesChildrenAndKeepsTheFirstOfTwinKeys)
{
    CAppParamGroup group;
    group.SetAt(QStringLiteral("OLD"), new CAppParam);
    GroupLoadRecord record;
    record.keys = {"Abc", "ABC", "Next"};
    group.Serialize(&record);
    // OLD does not survive a plain load. ABC equals Abc when case is ignored, so the second one is
    // dropped and the first keeps its spelling.
    EXPECT_EQ(keysOf(group), (QStringList{"Abc", "Next"}));
}

TEST(KelGroupLoad, MergeLoadKeepsChildren)
{
    CAppParamGroup group;
    group.SetAt(QStringLiteral("OLD"), new CAppParam);
    GroupLoadRecord record;
    record.mode = CAppParamGroup::ADD_MERGE;
    record.keys = {"old", "NEW"};
    group.Serialize(&record);
    // OLD stays with its own spelling, since old counts as the same key, and NEW is added after
    // it.
    EXPECT_EQ(keysOf(group), (QStringList{"OLD", "NEW"}));
}

} // namespace
