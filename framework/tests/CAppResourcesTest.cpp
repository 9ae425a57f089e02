/*
 * Checks how a parameter's name, unit and formatted value are found in profiles: by alias, by
 * class name when the alias is unknown, and onwards along the SYS_DEFAULT entries. The fixture
 * builds the same three chained profiles afresh for each test, and some tests then add entries to
 * them. The unknown-alias test reads the process-wide developer log, so it searches for its
 * message instead of comparing the whole log.
 */
#include "CAppDebugLogger.h"
#include "CAppResources.h"
#include "KelTestLog.h"
#include "KelTestParams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// An entry whose Name is the text a profile gives.
CAppParam* entry(const char* text)
{
    auto* param = new CAppParam;
    param->SetName(QString::fromUtf8(text));
    return param;
}

// Profiles: CAppParam (name, unit, data), CUSTOM falling back on it with a
// name of its own, and DEEPER falling back on CUSTOM.
class KelProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log message expected for an unknown alias ends with this key.
        resources.SetKey(QStringLiteral("RESOURCES"));
        CAppParamGroup* base = resources.CreateProfile(QStringLiteral("CAppParam"));
        base->SetAt(QStringLiteral("SYS_NAME_VALUE"), entry("Base name"));
        base->SetAt(QStringLiteral("SYS_UNIT_VALUE"), entry("ms"));
        base->SetAt(QStringLiteral("SYS_DATA_VALUE"), entry("formatted"));
        CAppParamGroup* custom = resources.CreateProfile(QStringLiteral("CUSTOM"));
        custom->SetAt(QStringLiteral("SYS_DEFAULT"), entry("CAppParam"));
        custom->SetAt(QStringLiteral("SYS_NAME_VALUE"), entry("Custom name"));
        CAppParamGroup* deeper = resources.CreateProfile(QStringLiteral("DEEPER"));
        // DEEPER has nothing but its default, so a name is found one step away in CUSTOM and a
        // unit two steps away in CAppParam.
        deeper->SetAt(QStringLiteral("SYS_DEFAULT"), entry("CUSTOM"));
    }
    CAppResources resources;
};

TEST_F(KelProfiles, NameUnitAndValueComeFromTheProfile)
{
    CAppParam param;
    param.SetName(QStringLiteral("Stored"));
    // The profile's name wins over the stored one; without resources the stored name comes back.
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Base name");
    EXPECT_EQ(param.GetName(nullptr).toStdString(), "Stored");
    EXPECT_EQ(param.GetUnit(&resources).toStdString(), "ms");
    EXPECT_EQ(param.GetFmtValue(&resources).toStdString(), "formatted");
}

TEST_F(KelProfiles, OwnEntryWinsAndDefaultsAreInherited)
{
    CAppParam param;
    // The lower-case alias still finds CUSTOM, so profile names are matched without regard to
    // case.
    param.SetAlias(QStringLiteral("custom"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Custom name");
    // CUSTOM has no unit of its own, so this one comes from CAppParam.
    EXPECT_EQ(param.GetUnit(&resources).toStdString(), "ms");
    param.SetAlias(QStringLiteral("DEEPER"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Custom name");
    EXPECT_EQ(param.GetUnit(&resources).toStdString(), "ms");
}

TEST_F(KelProfiles, EntriesBelowAProfileKeepTheirPathAlongTheChain)
{
    CAppParamGroup* custom = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CUSTOM"), custom));
    // This link stays empty on purpose: the search must leave it and continue at the entry of the
    // same key in the default profile.
    auto* link = new CAppParamGroup(QStringLiteral("Page"));
    custom->SetAt(QStringLiteral("SYS_LINK_0"), link);
    CAppParamGroup* base = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CAppParam"), base));
    auto* baseLink = new CAppParamGroup(QStringLiteral("Base page"));
    base->SetAt(QStringLiteral("SYS_LINK_0"), baseLink);
    baseLink->SetAt(QStringLiteral("SYS_GRP_ROOT"), entry("ROOT_PATH"));
    CAppParam* found = nullptr;
    // Looked up as SYS_LINK_0\SYS_GRP_ROOT in CUSTOM, then in its default.
    EXPECT_TRUE(CAppResources::FindWithDefault<CAppParam>(link, QStringLiteral("SYS_GRP_ROOT"), found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName().toStdString(), "ROOT_PATH");
    // The resources object is the root above the profiles, so there is no default to follow. The
    // failed search must also clear the pointer left by the hit before it.
    EXPECT_FALSE(CAppResources::FindWithDefault<CAppParam>(&resources, QStringLiteral("SYS_NAME_VALUE"), found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(KelProfiles, UnknownAliasFallsBackOnTheClassAndIsLogged)
{
    CAppParam param;
    param.SetKey(QStringLiteral("P_KEY"));
    param.SetAlias(QStringLiteral("NO_SUCH_PROFILE"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Base name");
    const QString all = kelDeveloperLogLines().join(QString());
    EXPECT_TRUE(all.contains(QStringLiteral("Bad Alias:NO_SUCH_PROFILE for key:P_KEY on resources:RESOURCES")));
}

TEST_F(KelProfiles, ClassWithoutProfileRaises)
{
    CAppParamGroup group;
    // No CAppParamGroup profile was created, and the CAppParam profile is not used in its place.
    EXPECT_THROW(group.GetName(&resources), CAppException);
    EXPECT_THROW(resources.FindProfile(nullptr), CAppException);
}

TEST_F(KelProfiles, CreateProfileUnderATakenNameGivesTheHeldProfile)
{
    CAppParamGroup* again = resources.CreateProfile(QStringLiteral("custom"));
    CAppParamGroup* held = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CUSTOM"), held));
    // The same pointer must come back, so a repeated creation neither replaces the profile nor
    // loses its entries.
    EXPECT_EQ(again, held);
    EXPECT_THROW(resources.CreateProfile(QString()), CAppException);
}

TEST_F(KelProfiles, CheckWithResourcesRunsTheClassChecks)
{
    // No check rule class is registered here, so an entry naming one is
    // passed over and the class checks still run.
    CAppParamGroup* base = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CAppParam"), base));
    base->SetAt(QStringLiteral("SYS_CHECK_RULE"), entry("Check Something"));
    int checks = 0;
    KelCountingParam param(&checks);
    // CUSTOM has no check rule of its own; the entry lies in its default profile, CAppParam.
    param.SetAlias(QStringLiteral("CUSTOM"));
    param.Check(&resources);
    EXPECT_EQ(checks, 1);
}

} // namespace
