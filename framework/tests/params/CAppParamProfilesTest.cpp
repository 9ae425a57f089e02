/*
 * Checks the resource profiles and class aliases that CAppDynamic provides for the parameter
 * kinds. A shared set of resources is filled once, and each table row looks up one profile and
 * compares the names of its link and icon entries. The two closing tests show a numeric working
 * with its built-in profile, and the way from an alias to a class name and from a class name to an
 * object.
 */
#include "CAppDynamic.h"
#include "CAppParamListKey.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"

#include <gtest/gtest.h>

namespace {

struct ProfileCase
{
    const char* profile;
    // Empty: no such entry.
    const char* link;
    const char* icon;
};

class KelBuiltInProfiles : public ::testing::TestWithParam<ProfileCase>
{
protected:
    // Runs once for the whole suite, so all rows read the same resources and must not change them.
    static void SetUpTestSuite()
    {
        resources = new CAppResources;
        CAppDynamic::ResourcesInit(resources);
    }
    static void TearDownTestSuite()
    {
        delete resources;
        resources = nullptr;
    }
    // Gives an empty string both for a missing entry and for one without a name, so the table
    // cannot tell these two apart.
    static std::string NameAt(CAppParamGroup* profile, const char* key)
    {
        CAppParam* entry = nullptr;
        profile->GetAt<CAppParam>(QString::fromLatin1(key), entry);
        return entry ? entry->GetName().toStdString() : std::string();
    }
    static CAppResources* resources;
};

CAppResources* KelBuiltInProfiles::resources = nullptr;

TEST_P(KelBuiltInProfiles, LinkAndIconEntries)
{
    CAppParamGroup* profile = nullptr;
    // The profile itself must exist even for the rows with empty texts, such as CAppParamListKey;
    // just its link and icon may be missing.
    ASSERT_TRUE(resources->GetAt<CAppParamGroup>(QString::fromLatin1(GetParam().profile), profile));
    EXPECT_EQ(NameAt(profile, "SYS_LINK_0"), GetParam().link);
    // A profile holds at most one link here, so the next number must be free.
    EXPECT_EQ(NameAt(profile, "SYS_LINK_1"), "");
    EXPECT_EQ(NameAt(profile, "SYS_ICON_VALUE"), GetParam().icon);
}

INSTANTIATE_TEST_SUITE_P(Kel, KelBuiltInProfiles,
                         ::testing::Values(ProfileCase{"CAppParamValue", "String", "Param Value"},
                                           ProfileCase{"CAppParamNumeric", "Numeric", "Param Numeric"},
                                           ProfileCase{"CAppParamEnumSingle", "EnumSingle",
                                                       "Param EnumSingle"},
                                           ProfileCase{"CAppParamEnumMulti", "EnumMulti", "Param EnumMulti"},
                                           ProfileCase{"CAppParamListKey", "", ""},
                                           ProfileCase{"CAppParamArray", "Array", "Param Array"},
                                           ProfileCase{"CAppParamAddress", "Address", "Param Address"},
                                           ProfileCase{"CAppParamStruct", "", ""},
                                           ProfileCase{"CAppParamMail", "Mail", "Param Mail"},
                                           ProfileCase{"CAppParamDefStruct", "STRUCT__", "Param STRUCT"}));

TEST(KelBuiltInProfile, NumericWithoutFormatListShowsItsValue)
{
    CAppResources resources;
    CAppDynamic::ResourcesInit(&resources);
    CAppParamNumeric numeric;
    numeric.SetVariant(CAppVariant(qint32(-7)));
    // With no format list in the built-in profile, the numeric falls back to decimal and still
    // shows its sign.
    EXPECT_EQ(numeric.GetFmtValue(&resources).toStdString(), "-7");
    EXPECT_EQ(numeric.GetAllowedBases(&resources), unsigned(CAppTools::BASE_DECIMAL));
}

TEST(KelBuiltInProfile, AliasesNameTheKinds)
{
    // The second argument is a prefix put before the alias, so "Numeric" is looked up as "Param
    // Numeric". The class name comes back in capitals.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Numeric"), QStringLiteral("Param ")).toStdString(),
              "CAPPPARAMNUMERIC");
    // An alias need not resemble its class: "Param Fields" leads to the structure kind.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Param Fields")).toStdString(), "CAPPPARAMSTRUCT");
    CAppParam* created = nullptr;
    ASSERT_TRUE(CAppDynamic::CreateByName<CAppParam>(created, QStringLiteral("CAppParamListKey")));
    EXPECT_EQ(created->GetClassName().toStdString(), "CAppParamListKey");
    // The object made by CreateByName belongs to the caller.
    delete created;
}

} // namespace
