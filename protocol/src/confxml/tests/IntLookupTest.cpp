// The integer lookups of parameters and the 16-bit setter of a group.
#include "BaseDeviceServices.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The three values sit at the top of their width, so a wrong sign extension shows. 200 and 65535
// stay positive, while 0xFFFFFFFF does not fit a qint32 and comes back as the same bits, -1.
TEST(IntLookup, ValuesOfEveryWidthComeBackAsSignedThirtyTwoBits)
{
    CAppParamGroup group(QStringLiteral("G"));
    group.SetAt(QStringLiteral("BYTE"), new CAppParamValue(QStringLiteral("BYTE")));
    group.SetValue(QStringLiteral("BYTE"), quint8(200));
    group.SetAt(QStringLiteral("WORD"), new CAppParamValue(QStringLiteral("WORD")));
    // The entry has to be put in with SetAt first: SetWordValue fills a key that exists and
    // returns 0 for one that does not.
    group.SetWordValue(QStringLiteral("WORD"), 65535);
    group.SetAt(QStringLiteral("DWORD"), new CAppParamValue(QStringLiteral("DWORD")));
    group.SetValue(QStringLiteral("DWORD"), quint32(0xFFFFFFFF));
    struct Case
    {
        const char* key;
        qint32 expected;
    };
    for (const Case& check : {Case{"BYTE", 200}, Case{"WORD", 65535}, Case{"DWORD", -1}}) {
        qint32 value = 0;
        EXPECT_EQ(GetIntByKey(&group, QString::fromLatin1(check.key), &value), 1) << check.key;
        EXPECT_EQ(value, check.expected) << check.key;
    }
}

TEST(IntLookup, AMissingKeyKeepsThePresetAndTextThatIsNoNumberRaises)
{
    CAppParamGroup group(QStringLiteral("G"));
    group.SetAt(QStringLiteral("TEXT"), new CAppParamValue(QStringLiteral("TEXT")));
    group.SetValue(QStringLiteral("TEXT"), QStringLiteral("not a number"));
    // A preset other than 0 reveals any write to the output, both on a lookup that returns 0 and
    // on one that throws.
    qint32 value = 1234;
    EXPECT_EQ(GetIntByKey(&group, QStringLiteral("ABSENT"), &value), 0);
    // A null group counts as a missing key: the result is 0 and no exception is raised.
    EXPECT_EQ(GetIntByKey(nullptr, QStringLiteral("ABSENT"), &value), 0);
    EXPECT_EQ(value, 1234);
    EXPECT_ANY_THROW(GetIntByKey(&group, QStringLiteral("TEXT"), &value)); // the conversion's own fault
    EXPECT_EQ(value, 1234);
}

TEST(IntLookup, SetWordValueStoresSixteenBitsOnlyWhereTheKeyExists)
{
    CAppParamGroup group(QStringLiteral("G"));
    CAppParamGroup* inner = new CAppParamGroup(QStringLiteral("INNER"));
    group.SetAt(QStringLiteral("INNER"), inner);
    inner->SetAt(QStringLiteral("ID"), new CAppParamValue(QStringLiteral("ID")));
    // The backslash separates levels, so the call on the outer group reaches ID inside INNER.
    EXPECT_EQ(group.SetWordValue(QStringLiteral("INNER\\ID"), 7), 1);
    CAppParam* id = nullptr;
    ASSERT_TRUE(group.GetAt<CAppParam>(QStringLiteral("INNER\\ID"), id));
    // The type is checked as well as the number, since 7 would read back the same from a wider
    // value.
    EXPECT_EQ(CAppParamGroup::VariantOf(id).GetType(), CAppVariant::VT_UI2);
    qint32 value = 0;
    EXPECT_EQ(GetIntByKey(&group, QStringLiteral("INNER\\ID"), &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(group.SetWordValue(QStringLiteral("INNER\\ABSENT"), 7), 0);
    // INNER is still the only child, so the failed set has added nothing at the top level.
    EXPECT_EQ(group.GetCount(), 1u);
}

} // namespace
