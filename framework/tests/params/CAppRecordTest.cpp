/*
 * Exercises how a record handles the fields given to its _Do overloads, above all how a group's
 * children are loaded. The type code is set first, then GetField says whether the field is wanted,
 * and for a group the add mode, count and Serialize supply the children. Small records written
 * here override just those answers, so a test can choose the keys, the mode and a failure.
 */
#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppRecord.h"
#include "CAppStringList.h"
#include "CAppVariant.h"
#include "KelTestKinds.h"
#include "KelTestParams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Hands a group the children named by its keys, in the given add mode.
struct ChildrenRecord : CAppRecord
{
    CAppParamGroup::EN_ADD_MODE mode = CAppParamGroup::ADD_KEY;
    QStringList keys;
    bool failLast = false;
    bool* lastDeleted = nullptr;

    int IsModeLoad() override { return 1; }
    CAppParamGroup::EN_ADD_MODE GetAddMode() override { return mode; }
    // Answers for the field Param alone, so a test has to call SetName with it before _Do.
    int GetField() override { return GetName() == QLatin1String("Param"); }
    unsigned GetCount() override { return static_cast<unsigned>(keys.size()); }
    void Serialize(void* element, unsigned index) override
    {
        // For a group's child the element is the address of a pointer, which this record fills
        // with a new object.
        auto** child = static_cast<CAppParam**>(element);
        const bool last = index + 1 == static_cast<unsigned>(keys.size());
        auto* made = new KelCountingParam(nullptr, last ? lastDeleted : nullptr);
        made->SetKey(keys.at(index));
        *child = made;
        // Fails after the child has been stored, so the loading code holds the pointer and can
        // delete it; a throw before that would leak the object.
        if (failLast && last)
            KEL_THROW(QStringLiteral("child failed"));
    }
};

QStringList childKeys(const CAppParamGroup& group)
{
    QStringList keys;
    for (unsigned i = 0; i < group.GetCount(); ++i)
        keys.append(group.GetKeyAt(i));
    return keys;
}

void addChild(CAppParamGroup& group, const QString& key)
{
    group.SetAt(key, new KelCountingParam());
}

// Every overload names its type code before it asks for the field.
struct TypeListing : CAppRecord
{
    QList<quint32> types;
    // Answering 0 declines the field, so the test's variables are not touched.
    int GetField() override
    {
        types.append(GetType());
        return 0;
    }
    void Serialize(void*, unsigned) override {}
};

} // namespace

TEST(KelRecord, EveryOverloadCarriesItsTypeCode)
{
    TypeListing record;
    qint8 i1 = 0;
    quint8 ui1 = 0;
    qint16 i2 = 0;
    quint16 ui2 = 0;
    qint32 i4 = 0;
    quint32 ui4 = 0;
    qint64 i8 = 0;
    quint64 ui8 = 0;
    CAppVariant variant;
    QString text;
    CAppTools::Flags flags;
    CAppTools::Type type;
    QByteArray bytes;
    QList<quint32> words;
    QStringList strings;
    CAppStringList list;
    CAppParamGroup group;
    record._Do(i1);
    record._Do(ui1);
    record._Do(i2);
    record._Do(ui2);
    record._Do(i4);
    record._Do(ui4);
    record._Do(i8);
    record._Do(ui8);
    record._Do(variant);
    record._Do(text);
    record._Do(flags);
    record._Do(type);
    record._Do(bytes);
    record._Do(words);
    record._Do(strings);
    record._Do(list);
    record._Do(group);
    // The codes are in the order of the calls. The byte array has 0x2011 and the list of words
    // 0x2013, the codes of quint8 (17) and quint32 (19) plus 0x2000; both kinds of string list
    // share 0x2800.
    EXPECT_EQ(record.types, (QList<quint32>{16, 17, 2, 18, 3, 19, 20, 21, 12, 0x800, 0x801, 0x804, 0x2011,
                                            0x2013, 0x2800, 0x2800, 0x2802}));
}

TEST(KelRecord, BaseLoadRecordMustAnswerForItsFields)
{
    // Loads, but leaves GetField to the base class, which raises instead of answering.
    struct Bare : CAppRecord
    {
        int IsModeLoad() override { return 1; }
        void Serialize(void*, unsigned) override {}
    } record;
    quint32 value = 0;
    try {
        record._Do(value);
        FAIL() << "a load record without its own GetField was accepted";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW().toStdString(), "Exception >Error");
    }
}

TEST(KelRecord, VariantWithoutElementIsLoadedEmpty)
{
    CAppParamValue param;
    param.SetVariant(CAppVariant(quint32(7)));
    KelLoadRecord record;
    record.variants.insert(QStringLiteral("Value"), CAppVariant());
    param.Serialize(&record);
    EXPECT_TRUE(param.GetVariant().IsEmpty());
}

TEST(KelRecord, GroupLoadFollowsTheAddMode)
{
    struct Case
    {
        CAppParamGroup::EN_ADD_MODE mode;
        QStringList loaded;
        QStringList expected;
    };
    const Case cases[] = {
        // Mode 0 replaces the children; of two keys equal but for case the first stays.
        {CAppParamGroup::ADD_KEY,
         {QStringLiteral("Abc"), QStringLiteral("ABC"), QStringLiteral("D")},
         {QStringLiteral("Abc"), QStringLiteral("D")}},
        // Mode 2 keeps them and does not enter a taken key twice.
        {CAppParamGroup::ADD_MERGE,
         {QStringLiteral("old"), QStringLiteral("new")},
         {QStringLiteral("OLD"), QStringLiteral("new")}},
        // Mode 1 replaces them and numbers the keys.
        {CAppParamGroup::ADD_AUTO_KEY,
         {QStringLiteral("K"), QStringLiteral("K")},
         {QStringLiteral("K_0"), QStringLiteral("K_1")}},
    };
    // Starts from a group holding OLD. With the keys Abc, ABC and D in mode 0, OLD goes, Abc
    // enters, ABC is taken for the same key, and D follows. In mode 2 old meets OLD, which stays
    // in place with its spelling, and new is added.
    for (const Case& testCase : cases) {
        CAppParamGroup group;
        addChild(group, QStringLiteral("OLD"));
        ChildrenRecord record;
        record.mode = testCase.mode;
        record.keys = testCase.loaded;
        record.SetName(QStringLiteral("Param"));
        record._Do(group);
        EXPECT_EQ(childKeys(group), testCase.expected) << "add mode " << testCase.mode;
    }
}

TEST(KelRecord, UnknownAddModeAndFailingChild)
{
    CAppParamGroup group;
    addChild(group, QStringLiteral("KEEP"));
    ChildrenRecord record;
    record.SetName(QStringLiteral("Param"));
    record.keys = {QStringLiteral("A")};
    // Not a value of the enumeration; the group must still hold KEEP afterwards, so the mode is
    // refused before children are removed.
    record.mode = static_cast<CAppParamGroup::EN_ADD_MODE>(3);
    try {
        record._Do(group);
        FAIL() << "add mode 3 was accepted";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW().toStdString(), "Exception >Invalid Data");
    }
    EXPECT_EQ(childKeys(group), QStringList{QStringLiteral("KEEP")});

    // A child that fails while it is read is deleted, not entered.
    bool deleted = false;
    record.mode = CAppParamGroup::ADD_MERGE;
    record.keys = {QStringLiteral("B"), QStringLiteral("C")};
    // With two keys the record fails at index 1. B, entered before that, stays: a load that raises
    // is not rolled back.
    record.failLast = true;
    record.lastDeleted = &deleted;
    EXPECT_THROW(record._Do(group), CAppException);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(childKeys(group), (QStringList{QStringLiteral("KEEP"), QStringLiteral("B")}));
}

TEST(KelRecord, LoadedKeyThatIsAPathIsRefused)
{
    // Read as paths, these would lead away from the loaded group: .. to the parent, A\B into the
    // sub-group A, and \X to the topmost group. A exists so that the second path could be
    // followed.
    for (const QString& key : {QStringLiteral(".."), QStringLiteral("A\\B"), QStringLiteral("\\X")}) {
        CAppParamGroup root;
        auto* inner = new CAppParamGroup();
        root.SetAt(QStringLiteral("INNER"), inner);
        inner->SetAt(QStringLiteral("A"), new CAppParamGroup());
        ChildrenRecord record;
        record.mode = CAppParamGroup::ADD_MERGE;
        record.SetName(QStringLiteral("Param"));
        bool deleted = false;
        record.lastDeleted = &deleted;
        record.keys = {key};
        EXPECT_THROW(record._Do(*inner), CAppException) << key.toStdString();
        EXPECT_TRUE(deleted) << key.toStdString();
        // Both levels are compared, since a followed path could have entered the child in either.
        EXPECT_EQ(childKeys(root), QStringList{QStringLiteral("INNER")});
        EXPECT_EQ(childKeys(*inner), QStringList{QStringLiteral("A")});
    }
}
