/*
 * Exercises a plain parameter and a group through flags, keys and paths, run-time classes, texts,
 * serialization, raw data and checks. Trees are built by handing children made with new to SetAt,
 * which gives them their key and place. Helper classes make hidden work visible: the listing
 * record writes down the fields it is offered, and the counting classes raise a counter when their
 * own check runs, so the counters show how far a check travelled.
 */
#include "CAppDataRecord.h"
#include "CAppDebugLogger.h"
#include "CAppParam.h"
#include "CAppParamGroup.h"
#include "KelTestLog.h"
#include "KelTestParams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(KelParam, FlagsEnableAndModify)
{
    CAppParam param;
    EXPECT_TRUE(param.IsFlagsEnable(0));
    param.ModifyFlags(0, 2);
    // All asked bits must be set: with 2 alone, 6 (2 and 4) is refused until 4 is added. Asking
    // for 0 passes, since no bit can be missing.
    EXPECT_FALSE(param.IsFlagsEnable(6));
    param.ModifyFlags(0, 4);
    EXPECT_TRUE(param.IsFlagsEnable(6));
    param.ModifyFlags(2, 2); // the added bits win
    EXPECT_TRUE(param.IsFlagsEnable(2));
    // The first argument removes bits and the second adds them: 6 without 6 leaves 0.
    param.ModifyFlags(6, 0);
    EXPECT_EQ(param.GetFlags(), 0u);
}

TEST(KelParam, FullKeyAndPath)
{
    CAppParamGroup root;
    root.SetKey(QStringLiteral("A"));
    auto* b = new CAppParamGroup;
    root.SetAt(QStringLiteral("B"), b);
    auto* c = new CAppParam;
    b->SetAt(QStringLiteral("C"), c);
    // GetFullKey starts with the topmost group's key; GetPath leaves that key out and returns the
    // group instead.
    EXPECT_EQ(c->GetFullKey().toStdString(), "A\\B\\C");
    QString path;
    EXPECT_EQ(c->GetPath(path), &root);
    EXPECT_EQ(path.toStdString(), "B\\C");
    // A topmost group is its own root and its path is a lone backslash. The parameter without a
    // group further down gives the same path but a null root, so test the pointer, not the path,
    // to tell them apart.
    EXPECT_EQ(root.GetPath(path), &root);
    EXPECT_EQ(path.toStdString(), "\\");
    // The path leads back to the parameter.
    CAppParam* found = nullptr;
    ASSERT_TRUE(root.GetAt<CAppParam>(c->GetPath(), found));
    EXPECT_EQ(found, c);
    root.SetKey(QString());
    EXPECT_EQ(c->GetFullKey().toStdString(), "\\B\\C");

    CAppParam alone;
    EXPECT_EQ(alone.GetPath(path), nullptr);
    EXPECT_EQ(path.toStdString(), "\\");
}

TEST(KelParam, ClassNamesAndSizes)
{
    CAppParam param;
    CAppParamGroup group;
    EXPECT_EQ(param.GetClassName().toStdString(), "CAppParam");
    EXPECT_EQ(param.GetBaseClassName().toStdString(), "CObject");
    EXPECT_EQ(group.GetClassName().toStdString(), "CAppParamGroup");
    EXPECT_EQ(group.GetBaseClassName().toStdString(), "CAppParam");
    EXPECT_EQ(param.ObjectSize(), sizeof(CAppParam));
    EXPECT_EQ(param.ObjectCount(), 1u);
    EXPECT_EQ(param.GetGroup(), nullptr);
    EXPECT_EQ(group.GetGroup(), &group);
    std::unique_ptr<CAppParam> made(
        static_cast<CAppParam*>(CAppParamGroup::GetThisClass()->m_pfnCreateObject()));
    ASSERT_NE(made->GetGroup(), nullptr);
    EXPECT_TRUE(CAppParamGroup::GetThisClass()->IsDerivedFrom(CAppParam::GetThisClass()));
    EXPECT_FALSE(CAppParam::GetThisClass()->IsDerivedFrom(CAppParamGroup::GetThisClass()));
}

TEST(KelParam, NameHelpAliasAndPlainTexts)
{
    CAppParam param;
    param.SetName(QStringLiteral("Shown"));
    param.SetHelp(QStringLiteral("Help"));
    param.SetAlias(QStringLiteral("CUSTOM"));
    EXPECT_EQ(param.GetName(nullptr).toStdString(), "Shown");
    EXPECT_EQ(param.GetHelp().toStdString(), "Help");
    EXPECT_EQ(param.GetAlias().toStdString(), "CUSTOM");
    EXPECT_EQ(param.GetUnit().toStdString(), "");
    EXPECT_EQ(param.GetFmtValue().toStdString(), "");
    KelValueParam value(CAppVariant(quint32(12)));
    EXPECT_EQ(value.GetFmtValue().toStdString(), "12");
}

TEST(KelParam, UnsupportedOperationsAreCountedInTheDeveloperLog)
{
    CAppParam param;
    param.SetKey(QStringLiteral("LONELY_KEY"));
    // Asked twice so that the logged line carries a count of 0002.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(param.GetBitSize(), 0u);
    param.SetBitSize(3);
    // Preset to 99 so that the 0 afterwards proves the unsupported read still writes its output.
    quint32 value = 99;
    param.GetValueAsDword(value);
    EXPECT_EQ(value, 0u);

    const QString all = kelDeveloperLogLines().join(QString());
    EXPECT_TRUE(all.contains(
        QStringLiteral("GetBitSize not supported for class : CAppParam key: LONELY_KEY").leftJustified(75) +
        QStringLiteral(" ** count:0002  @ line:")));
    EXPECT_TRUE(
        all.contains(QStringLiteral("SetBitSize not supported for class : CAppParam key: LONELY_KEY")));
    EXPECT_TRUE(
        all.contains(QStringLiteral("GetVariant not supported for class : CAppParam key: LONELY_KEY")));
    EXPECT_TRUE(all.contains(QStringLiteral("file:CAppParam.cpp")));
}

TEST(KelParam, SerializeVisitsTheMembersInOrder)
{
    CAppParam param;
    param.SetKey(QStringLiteral("K"));
    param.SetName(QStringLiteral("N"));
    param.SetHelp(QStringLiteral("H"));
    param.SetAlias(QStringLiteral("A"));
    param.ModifyFlags(0, 5);
    KelListingRecord record;
    param.Serialize(&record);
    // A listed field reads name, type code in hex and, for texts, the value; flags come without
    // theirs. The order is the order in which Serialize offers them.
    EXPECT_EQ(record.seen,
              (QStringList{"Key:800=K", "Name:800=N", "Help:800=H", "Flags:801", "Alias:800=A"}));
    EXPECT_THROW(param.Serialize(nullptr), CAppException);
}

TEST(KelParam, GroupSerializeAddsCounterRefAndChildren)
{
    CAppParamGroup group(QStringLiteral("G"), QStringLiteral("..\\REF"));
    group.SetAt(QStringLiteral("ONE"), new CAppParam);
    group.SetAt(QStringLiteral("Two"), new CAppParam);
    KelListingRecord record;
    group.Serialize(&record);
    // The five members of a parameter come first, then the counter, the second constructor
    // argument as Parent, and the children in entry order with index and key.
    EXPECT_EQ(record.seen,
              (QStringList{"Key:800=", "Name:800=G", "Help:800=", "Flags:801", "Alias:800=", "AutoIndex:13",
                           "Parent:800=..\\REF", "Param:2802#0=ONE", "Param:2802#1=Two"}));
}

TEST(KelParam, RawDataAnswer)
{
    KelCountingParam param;
    CAppDataRecord record;
    EXPECT_THROW(param.RawDataAnswer(nullptr, 8), CAppException);
    // 1 means the bits are to be moved. A width of 0 gives 0, 12 gives 1, and 12 with the flag set
    // gives 0 again. Asking moves nothing itself: the record ends up empty.
    EXPECT_EQ(param.RawDataAnswer(&record, 0), 0);
    EXPECT_EQ(param.RawDataAnswer(&record, 12), 1);
    param.ModifyFlags(0, CAppParam::FLAG_NO_RAW_DATA);
    EXPECT_EQ(param.RawDataAnswer(&record, 12), 0);
    EXPECT_EQ(record.GetSize(), 0u); // skipped bits move no data
    EXPECT_NO_THROW(param.DataSerialize(&record));
    EXPECT_THROW(param.DataSerialize(nullptr), CAppException);
}

// A group with two checked leaves, one of them in a sub-group.
struct CheckTree
{
    // Declared before the groups, which take the counters' addresses as the members are
    // constructed in declaration order.
    int groupChecks = 0;
    int leafChecks = 0;
    KelCountingGroup root{&groupChecks};
    KelCountingGroup* sub = new KelCountingGroup(&groupChecks);
    CheckTree()
    {
        root.SetAt(QStringLiteral("LEAF"), new KelCountingParam(&leafChecks));
        root.SetAt(QStringLiteral("SUB"), sub);
        sub->SetAt(QStringLiteral("LEAF"), new KelCountingParam(&leafChecks));
    }
};

TEST(KelParam, CheckVisitsEveryDescendant)
{
    CheckTree tree;
    tree.root.Check();
    EXPECT_EQ(tree.groupChecks, 2);
    EXPECT_EQ(tree.leafChecks, 2);
}

TEST(KelParam, NotCheckedFlagStopsTheWholeBranch)
{
    CheckTree tree;
    // The sub-group and its leaf drop out, so 2 and 2 become 1 and 1. The counters are not reset
    // before the second Check, so unchanged 1s mean the flagged root added nothing.
    tree.sub->ModifyFlags(0, CAppParam::FLAG_NOT_CHECKED);
    tree.root.Check();
    EXPECT_EQ(tree.groupChecks, 1);
    EXPECT_EQ(tree.leafChecks, 1);
    tree.root.ModifyFlags(0, CAppParam::FLAG_NOT_CHECKED);
    tree.root.Check();
    EXPECT_EQ(tree.groupChecks, 1);
    EXPECT_EQ(tree.leafChecks, 1);
}

TEST(KelParam, ClassCheckSkippedFlagSkipsOwnCheckAndChildren)
{
    CheckTree tree;
    tree.root.ModifyFlags(0, CAppParam::FLAG_CLASS_CHECK_SKIPPED);
    tree.root.Check();
    EXPECT_EQ(tree.groupChecks, 0);
    EXPECT_EQ(tree.leafChecks, 0);
}

// A group whose run-time class says it is a plain parameter: the group's
// own check must refuse it.
class KelMisdeclaredGroup : public CAppParamGroup
{
public:
    const CAppRuntimeClass* GetRuntimeClass() const override { return CAppParam::GetThisClass(); }
};

// A leaf whose check fails.
class KelFailingParam : public CAppParam
{
protected:
    void _Check() override { KEL_THROW(57811); }
};

TEST(KelParam, CheckFaultsReachTheCaller)
{
    KelMisdeclaredGroup wrong;
    try {
        wrong.Check();
        FAIL() << "an object of the wrong class passed its check";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW().toStdString(), "Exception >Bad pointer");
        EXPECT_TRUE(error.GetPrgFile().endsWith(QStringLiteral("CAppParamGroup.cpp")));
    }

    int checks = 0;
    CAppParamGroup group;
    // BAD is entered first and therefore visited first; a count of 0 for LATER shows the walk
    // ended there. Flagged as not checked, BAD is passed over and LATER is reached.
    group.SetAt(QStringLiteral("BAD"), new KelFailingParam);
    group.SetAt(QStringLiteral("LATER"), new KelCountingParam(&checks));
    EXPECT_THROW(group.Check(), CAppException);
    EXPECT_EQ(checks, 0); // the check stops at the fault
    group.FindSetFlags(QStringLiteral("BAD"), CAppParam::FLAG_NOT_CHECKED);
    EXPECT_NO_THROW(group.Check());
    EXPECT_EQ(checks, 1);
}

} // namespace
