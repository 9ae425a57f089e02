/*
 * Exercises the resources: profiles, kept as groups by name, that say how a parameter is named,
 * checked, drawn and edited. A lookup starts at the profile of the parameter's alias, or of its
 * class, and follows SYS_DEFAULT entries from profile to profile until the key is found. Entries
 * also name classes for rules and pages, so test classes are registered first and Init runs after
 * that. The first fixture fills bare resources by hand, the second uses registered classes and a
 * test host, and the third adds a device whose property sheet is played by a script.
 */
#include "CAppDebugLogger.h"
#include "CAppImageList.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleCheck.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleFilterByKey.h"
#include "CAppRuleInitParam.h"
#include "CAppRuleValue.h"
#include "KelTestHost.h"
#include "KelTestLog.h"
#include "KelTestParams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// Classes that the profiles of these tests name.
class KelTestPage : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(KelTestPage)

public:
    static int created;
    void OnUserCreate() override { ++created; }

private:
    // Creates a profile under the class name; the Init test below expects one for each registered
    // class, in the order of registration.
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelTestPage"));
    }
};
// The class is registered as Link Kel Test Page, while profile entries name it without the leading
// Link. The rules below follow the same pattern with Rule, so the entry Kel Check leads to Rule
// Kel Check.
KEL_IMPLEMENT_DYNCREATE(KelTestPage, CAppLnkSheet)
KEL_IMPLEMENT_REGISTER(KelTestPage, u"Link Kel Test Page")
int KelTestPage::created = 0;

// Shows only the link entries whose Name does not start with "Hidden".
class KelTestInitRule : public CAppRuleInitParam
{
    KEL_DECLARE_DYNCREATE(KelTestInitRule)

public:
    // GetProfile is the link entry being judged, not the profile that lists it; 0 hides the entry
    // and 1 shows it.
    int ShowLink() override { return GetProfile()->GetName().startsWith(QStringLiteral("Hidden")) ? 0 : 1; }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelTestInitRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelTestInitRule, CAppRuleInitParam)
KEL_IMPLEMENT_REGISTER(KelTestInitRule, u"Rule Kel Init")

// Names a parameter by its key in brackets.
class KelTestValueRule : public CAppRuleValue
{
    KEL_DECLARE_DYNCREATE(KelTestValueRule)

public:
    QString GetValue(CAppParam* param) override { return u'[' + param->GetKey() + u']'; }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelTestValueRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelTestValueRule, CAppRuleValue)
KEL_IMPLEMENT_REGISTER(KelTestValueRule, u"Rule Kel Value")

class KelTestExitRule : public CAppRuleCheckParam
{
    // Adds nothing to its base: it exists so that a SYS_EXIT entry can name a registered class.
    KEL_DECLARE_DYNCREATE(KelTestExitRule)

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelTestExitRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelTestExitRule, CAppRuleCheckParam)
KEL_IMPLEMENT_REGISTER(KelTestExitRule, u"Rule Kel Exit")

// Counts its checks and refuses a parameter whose key is BAD.
class KelTestCheckRule : public CAppRuleCheck
{
    KEL_DECLARE_DYNCREATE(KelTestCheckRule)

public:
    static int checks;
    void Check(CAppParam* param) override
    {
        // Counted before the refusal, so a check that raises is included in the count.
        ++checks;
        if (param->GetKey() == QStringLiteral("BAD"))
            KEL_THROW(QStringLiteral("Refused %s"), param->GetKey());
    }

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelTestCheckRule"));
    }
};
KEL_IMPLEMENT_DYNCREATE(KelTestCheckRule, CAppRuleCheck)
KEL_IMPLEMENT_REGISTER(KelTestCheckRule, u"Rule Kel Check")
int KelTestCheckRule::checks = 0;

namespace {

// An entry whose Name is the text a profile gives.
CAppParam* entry(const char* text)
{
    // The result belongs to nobody until SetAt takes it; the key comes from SetAt, the name from
    // here.
    auto* param = new CAppParam;
    param->SetName(QString::fromUtf8(text));
    return param;
}

// Profiles: CAppParam (name, unit, data), CUSTOM falling back on it with a
// name of its own, and DEEPER falling back on CUSTOM.
class KelProfiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resources.SetKey(QStringLiteral("RESOURCES"));
        // Carries the class name of a plain parameter, so it serves parameters without an alias,
        // and it is where the default chain ends: it has no SYS_DEFAULT.
        CAppParamGroup* base = resources.CreateProfile(QStringLiteral("CAppParam"));
        base->SetAt(QStringLiteral("SYS_NAME_VALUE"), entry("Base name"));
        base->SetAt(QStringLiteral("SYS_UNIT_VALUE"), entry("ms"));
        base->SetAt(QStringLiteral("SYS_DATA_VALUE"), entry("formatted"));
        CAppParamGroup* custom = resources.CreateProfile(QStringLiteral("CUSTOM"));
        custom->SetAt(QStringLiteral("SYS_DEFAULT"), entry("CAppParam"));
        custom->SetAt(QStringLiteral("SYS_NAME_VALUE"), entry("Custom name"));
        CAppParamGroup* deeper = resources.CreateProfile(QStringLiteral("DEEPER"));
        deeper->SetAt(QStringLiteral("SYS_DEFAULT"), entry("CUSTOM"));
    }
    CAppResources resources;
};

TEST_F(KelProfiles, NameUnitAndValueComeFromTheProfile)
{
    CAppParam param;
    param.SetName(QStringLiteral("Stored"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Base name");
    EXPECT_EQ(param.GetName(nullptr).toStdString(), "Stored");
    EXPECT_EQ(param.GetUnit(&resources).toStdString(), "ms");
    EXPECT_EQ(param.GetFmtValue(&resources).toStdString(), "formatted");
}

TEST_F(KelProfiles, OwnEntryWinsAndDefaultsAreInherited)
{
    CAppParam param;
    // The lower-case alias finds CUSTOM, as profile names ignore case. The name comes from CUSTOM
    // itself, while the unit is missing there and is taken from CAppParam. From DEEPER the unit
    // takes two steps.
    param.SetAlias(QStringLiteral("custom"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Custom name");
    EXPECT_EQ(param.GetUnit(&resources).toStdString(), "ms");
    param.SetAlias(QStringLiteral("DEEPER"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Custom name");
    EXPECT_EQ(param.GetUnit(&resources).toStdString(), "ms");
}

TEST_F(KelProfiles, EntriesBelowAProfileKeepTheirPathAlongTheChain)
{
    CAppParamGroup* custom = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CUSTOM"), custom));
    auto* link = new CAppParamGroup(QStringLiteral("Page"));
    custom->SetAt(QStringLiteral("SYS_LINK_0"), link);
    CAppParamGroup* base = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CAppParam"), base));
    auto* baseLink = new CAppParamGroup(QStringLiteral("Base page"));
    base->SetAt(QStringLiteral("SYS_LINK_0"), baseLink);
    // Placed below the base link alone, so a lookup that starts at the CUSTOM link must repeat the
    // same sub-path in the next profile of the chain.
    baseLink->SetAt(QStringLiteral("SYS_GRP_ROOT"), entry("ROOT_PATH"));
    CAppParam* found = nullptr;
    // Looked up as SYS_LINK_0\SYS_GRP_ROOT in CUSTOM, then in its default.
    EXPECT_TRUE(CAppResources::FindWithDefault<CAppParam>(link, QStringLiteral("SYS_GRP_ROOT"), found));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetName().toStdString(), "ROOT_PATH");
    // The resources themselves are not part of a profile, so there is nothing to search, and found
    // is cleared instead of keeping the earlier hit.
    EXPECT_FALSE(
        CAppResources::FindWithDefault<CAppParam>(&resources, QStringLiteral("SYS_NAME_VALUE"), found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(KelProfiles, UnknownAliasFallsBackOnTheClassAndIsLogged)
{
    CAppParam param;
    param.SetKey(QStringLiteral("P_KEY"));
    param.SetAlias(QStringLiteral("NO_SUCH_PROFILE"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "Base name");
    const QString all = kelDeveloperLogLines().join(QString());
    EXPECT_TRUE(
        all.contains(QStringLiteral("Bad Alias:NO_SUCH_PROFILE for key:P_KEY on resources:RESOURCES")));
}

TEST_F(KelProfiles, ClassWithoutProfileRaises)
{
    // Init is not called in this fixture, so CAppParamGroup has no profile; with neither alias nor
    // class profile there is nothing to fall back on.
    CAppParamGroup group;
    EXPECT_THROW(group.GetName(&resources), CAppException);
    EXPECT_THROW(resources.FindProfile(nullptr), CAppException);
}

TEST_F(KelProfiles, CreateProfileUnderATakenNameGivesTheHeldGroupOrRaises)
{
    CAppParamGroup* again = resources.CreateProfile(QStringLiteral("custom"));
    CAppParamGroup* held = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CUSTOM"), held));
    EXPECT_EQ(again, held);
    EXPECT_THROW(resources.CreateProfile(QString()), CAppException);

    // A name held by a parameter that is not a group gives no profile: the
    // call raises with the name, and the parameter stays where it is.
    auto value = std::make_unique<CAppParamValue>(QStringLiteral("Not a profile"));
    // Ownership passes to the resources when SetAt returns non-null; until then the unique_ptr
    // would free the value, and afterwards release keeps it from being deleted twice.
    ASSERT_NE(resources.SetAt(QStringLiteral("KEL_PLAIN"), value.get()), nullptr);
    CAppParam* plain = value.release();
    try {
        resources.CreateProfile(QStringLiteral("kel_plain"));
        ADD_FAILURE() << "nothing raised";
    } catch (const CAppException& error) {
        EXPECT_EQ(error.GetMessageW().toStdString(),
                  "Exception >The profile kel_plain is held by a parameter that is not a group");
    }
    CAppParam* after = nullptr;
    EXPECT_EQ(resources.GetAt<CAppParam>(QStringLiteral("KEL_PLAIN"), after), 1);
    EXPECT_EQ(after, plain);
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
    // CUSTOM has no check rule of its own, so the entry is reached through its SYS_DEFAULT.
    param.SetAlias(QStringLiteral("CUSTOM"));
    param.Check(&resources);
    EXPECT_EQ(checks, 1);
}

// A chain of defaults that leads back to a profile searched already.
TEST_F(KelProfiles, LookupScopeSeesEntriesEnteredAndRemovedWhileItLives)
{
    CAppParamGroup* deeper = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("DEEPER"), deeper));
    CAppParamGroup* custom = nullptr;
    ASSERT_TRUE(resources.GetAt<CAppParamGroup>(QStringLiteral("CUSTOM"), custom));
    // A miss gives a dash, so that hits and misses can be compared as texts.
    const auto nameFound = [&](const QString& key) {
        CAppParam* found = nullptr;
        return CAppResources::FindWithDefault<CAppParam>(deeper, key, found) && found ? found->GetName()
                                                                                      : QStringLiteral("-");
    };
    // Lookups made within a scope may be kept for reuse, so this test changes the profiles between
    // identical questions to show that kept answers do not go stale. The end of the inner scope
    // must not end the outer one.
    CAppResources::LookupScope outer(&resources);
    {
        CAppResources::LookupScope inner(&resources);
        EXPECT_EQ(nameFound(QStringLiteral("SYS_NAME_VALUE")).toStdString(), "Custom name");
        // A miss is asked for first because it must not be remembered either: after the entry is
        // added, the same question finds Help.
        EXPECT_EQ(nameFound(QStringLiteral("SYS_HELP_VALUE")).toStdString(), "-");
        // An entry entered on the way shadows what was found further along
        // the chain, and one that appears is found.
        deeper->SetAt(QStringLiteral("SYS_NAME_VALUE"), entry("Deeper name"));
        custom->SetAt(QStringLiteral("SYS_HELP_VALUE"), entry("Help"));
        EXPECT_EQ(nameFound(QStringLiteral("SYS_NAME_VALUE")).toStdString(), "Deeper name");
        EXPECT_EQ(nameFound(QStringLiteral("SYS_HELP_VALUE")).toStdString(), "Help");
    }
    // The inner scope ends, the outer one still keeps; a removed entry is
    // not handed out again (it is deleted with its removal).
    EXPECT_EQ(nameFound(QStringLiteral("SYS_NAME_VALUE")).toStdString(), "Deeper name");
    deeper->RemoveParam(QStringLiteral("SYS_NAME_VALUE"));
    EXPECT_EQ(nameFound(QStringLiteral("SYS_NAME_VALUE")).toStdString(), "Custom name");
    // This also removes the SYS_DEFAULT entry of CUSTOM, so the chain ends there. The name is
    // therefore not found although CAppParam still holds Base name.
    custom->RemoveAll();
    EXPECT_EQ(nameFound(QStringLiteral("SYS_NAME_VALUE")).toStdString(), "-");
    EXPECT_EQ(nameFound(QStringLiteral("SYS_HELP_VALUE")).toStdString(), "-");
}

TEST_F(KelProfiles, DefaultChainThatLoopsIsRefused)
{
    // LOOP_A leads to LOOP_B and back, the second time in lower case, so the loop must be
    // recognised by profile and not by spelling. SELF leads straight to itself.
    CAppParamGroup* loopA = resources.CreateProfile(QStringLiteral("LOOP_A"));
    CAppParamGroup* loopB = resources.CreateProfile(QStringLiteral("LOOP_B"));
    loopA->SetAt(QStringLiteral("SYS_DEFAULT"), entry("LOOP_B"));
    loopA->SetAt(QStringLiteral("SYS_UNIT_VALUE"), entry("own"));
    loopB->SetAt(QStringLiteral("SYS_DEFAULT"), entry("loop_a"));
    CAppParamGroup* self = resources.CreateProfile(QStringLiteral("SELF"));
    self->SetAt(QStringLiteral("SYS_DEFAULT"), entry("SELF"));
    CAppParam* found = nullptr;
    // What is found before the loop closes is found.
    EXPECT_TRUE(CAppResources::FindWithDefault<CAppParam>(loopB, QStringLiteral("SYS_UNIT_VALUE"), found));
    // None of the three profiles holds SYS_NAME_VALUE, so the walk has to come back to a profile
    // it has visited; without a loop test it would never end.
    for (CAppParamGroup* start : {loopA, loopB, self}) {
        try {
            CAppResources::FindWithDefault<CAppParam>(start, QStringLiteral("SYS_NAME_VALUE"), found);
            ADD_FAILURE() << "a looping chain was walked without a fault";
        } catch (const CAppException& error) {
            EXPECT_TRUE(error.GetMessageW().contains(QStringLiteral("SYS_DEFAULT loop")))
                << error.GetMessageW().toStdString();
        }
    }
}

TEST_F(KelProfiles, KeyOfTheDefaultOfTheDefaultIsFound)
{
    CAppParam param;
    param.SetAlias(QStringLiteral("DEEPER"));
    QString text;
    ASSERT_TRUE(resources.Load(text, &param, QStringLiteral("SYS_DATA")));
    EXPECT_EQ(text.toStdString(), "formatted");
}

// Resources made as their owner makes them, with the test classes known.
class KelResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes must be bound before Init, which makes a profile for the classes registered
        // at that moment.
        ASSERT_EQ(classes.bound, 1);
        resources.Init();
        profile = resources.CreateProfile(QStringLiteral("KEL_DEVICE"));
        KelTestPage::created = 0;
    }

    // A link entry under the next automatic SYS_LINK key.
    CAppParamGroup* addLink(CAppParamGroup* target, const char* name, quint32 flags = 0)
    {
        auto* link = new CAppParamGroup(QString::fromUtf8(name));
        link->ModifyFlags(0, flags);
        // Successive calls give SYS_LINK_0, SYS_LINK_1 and so on, the gapless numbering that
        // GetLink needs. The target owns the link; the returned pointer serves to add entries
        // below it.
        target->SetAt(QStringLiteral("SYS_LINK"), link, CAppParamGroup::ADD_AUTO_KEY);
        return link;
    }

    static constexpr CAppDynamic::ST_REGISTRATION rows[] = {
        KEL_REGISTRATION_ROW(KelTestPage), KEL_REGISTRATION_ROW(KelTestInitRule),
        KEL_REGISTRATION_ROW(KelTestValueRule), KEL_REGISTRATION_ROW(KelTestExitRule),
        KEL_REGISTRATION_ROW(KelTestCheckRule)};
    // Members are built in this order and destroyed in reverse, so the resources go before the
    // host and before the class scope they were filled from.
    KelTestClassScope classes{rows};
    KelTestHost host;
    CAppResources resources;
    CAppParamGroup* profile = nullptr;
};

TEST_F(KelResources, InitMakesAProfilePerRegisteredClassInOrder)
{
    EXPECT_EQ(resources.GetName().toStdString(), "Resources");
    QStringList keys;
    // Upper case for the comparison, as the registered names are in that form. The resources may
    // hold more profiles than classes, KEL_DEVICE for one, so the leading part is compared.
    for (unsigned i = 0; i < resources.GetCount(); ++i)
        keys.append(resources.GetKeyAt(i).toUpper());
    const QStringList registered = CAppDynamic::GetRegisteredClasses();
    ASSERT_GE(keys.size(), registered.size());
    EXPECT_EQ(keys.mid(0, registered.size()), registered);
    QString link;
    EXPECT_TRUE(resources.FindName(QStringLiteral("CAppParamGroup\\SYS_LINK_0"), link, nullptr));
    EXPECT_EQ(link.toStdString(), "List");
}

TEST_F(KelResources, IconsByNameAndSuffix)
{
    // Name and suffix together choose the icon: Tree Line gives 27 with RO and 26 with EX. An
    // unknown name gives 10, the icon of last resort.
    EXPECT_EQ(resources.GetImageIndex(QStringLiteral("Tree Line"), QStringLiteral("RO")), 27);
    EXPECT_EQ(resources.GetImageIndex(QStringLiteral("tree line"), QStringLiteral("EX")), 26);
    EXPECT_EQ(resources.GetImageIndex(QStringLiteral("Unknown"), QString()), 10);
    EXPECT_EQ(resources.GetImageList()->GetIcon(27).m_nResource, 13632u);
    const int count = resources.GetImageList()->GetImageCount();
    // The name is taken already, so the call adds no image, leaves index 0 in place and writes to
    // the log instead of raising. A missing icon file, in contrast, raises.
    resources.AddIcon(QStringLiteral("Tags"), QString(), 13631u, 1);
    EXPECT_EQ(resources.GetImageList()->GetImageCount(), count);
    EXPECT_EQ(resources.GetImageIndex(QStringLiteral("Tags"), QString()), 0);
    EXPECT_TRUE(kelDeveloperLogLines().join(QString()).contains(
        QStringLiteral("Ajout icon error name:TAGS_ id : 0")));
    EXPECT_THROW(resources.AddIcon(QStringLiteral("Missing"), QString(), QStringLiteral("/no/such/icon.ico")),
                 CAppException);
    // A parameter's icon comes from its profile.
    profile->SetAt(QStringLiteral("SYS_ICON_VALUE"), entry("Network"));
    CAppParamGroup device;
    device.SetAlias(QStringLiteral("KEL_DEVICE"));
    EXPECT_EQ(resources.GetImageIndex(&device, QStringLiteral("RO")), 23);
    // Without the icon of last resort an unknown name is a fault.
    CAppResources bare;
    EXPECT_THROW(bare.GetImageIndex(QStringLiteral("Unknown"), QString()), CAppException);
}

TEST_F(KelResources, RulesAreMadeFromProfileEntries)
{
    profile->SetAt(QStringLiteral("SYS_FILTER_0"), entry("Filter By Key"));
    profile->SetAt(QStringLiteral("SYS_NAME_RULE"), entry("Kel Value"));
    profile->SetAt(QStringLiteral("SYS_NOTHING"), entry("No Such Rule"));
    CAppRuleFilter* filter = nullptr;
    // The entry's text picks the class, and the rule keeps the entry as its profile. The caller
    // owns the rule.
    ASSERT_TRUE(resources.CreateRule<CAppRuleFilter>(filter, QStringLiteral("SYS_FILTER_0"), profile));
    std::unique_ptr<CAppRuleFilter> owned(filter);
    EXPECT_EQ(filter->GetRuntimeClass(), CAppRuleFilterByKey::GetThisClass());
    EXPECT_EQ(filter->GetResources(), &resources);
    EXPECT_EQ(filter->GetProfile()->GetName().toStdString(), "Filter By Key");
    CAppRuleValue* value = nullptr;
    // Three ways to fail with null: the entry names a class of another kind, names no known class,
    // or is absent.
    EXPECT_FALSE(resources.CreateRule<CAppRuleValue>(value, QStringLiteral("SYS_FILTER_0"), profile));
    EXPECT_FALSE(resources.CreateRule<CAppRuleValue>(value, QStringLiteral("SYS_NOTHING"), profile));
    EXPECT_FALSE(resources.CreateRule<CAppRuleValue>(value, QStringLiteral("SYS_ABSENT"), profile));
    EXPECT_EQ(value, nullptr);
    // A value rule names the parameter.
    CAppParamValue param(QStringLiteral("Stored"));
    param.SetKey(QStringLiteral("PUMP"));
    param.SetAlias(QStringLiteral("KEL_DEVICE"));
    EXPECT_EQ(param.GetName(&resources).toStdString(), "[PUMP]");
}

TEST_F(KelResources, CheckRunsTheProfilesCheckRule)
{
    profile->SetAt(QStringLiteral("SYS_CHECK_RULE"), entry("Kel Check"));
    KelTestCheckRule::checks = 0;
    CAppParamGroup device;
    device.SetAlias(QStringLiteral("KEL_DEVICE"));
    device.SetKey(QStringLiteral("GOOD"));
    // RPI has no alias, so the device's check rule does not apply to it and the count after the
    // first Check is 1.
    device.SetAt(QStringLiteral("RPI"), new CAppParamValue);
    device.Check(&resources);
    EXPECT_EQ(KelTestCheckRule::checks, 1);
    device.SetKey(QStringLiteral("BAD"));
    EXPECT_THROW(device.Check(&resources), CAppException);
    // Without resources no profile rule runs.
    device.Check(nullptr);
    // The refused check made it 2; the run without resources added nothing although the key is
    // still BAD.
    EXPECT_EQ(KelTestCheckRule::checks, 2);
}

TEST_F(KelResources, LinksAreNumberedWithoutGapsAndFilteredByMode)
{
    profile->SetAt(QStringLiteral("SYS_LINK_0"), new CAppParamGroup(QStringLiteral("First")));
    profile->SetAt(QStringLiteral("SYS_LINK_2"), new CAppParamGroup(QStringLiteral("Third")));
    unsigned index = 0;
    // The index goes in as the number to start from and comes back as the one after the link
    // found. Here it moves from 0 to 1, and as SYS_LINK_1 is missing the next call stops:
    // SYS_LINK_2 is not reached.
    CAppParamGroup* link = resources.GetLink(profile, index, nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetName().toStdString(), "First");
    EXPECT_EQ(resources.GetLink(profile, index, nullptr), nullptr);

    CAppParamGroup* modes = resources.CreateProfile(QStringLiteral("KEL_MODES"));
    // Numbered 0 to 3. With no mode set, 0 and 1 are passed over and Hidden page, 2, is the first
    // answer. Once the resources carry 0x8, entry 1 is shown and the index becomes 2. From there
    // the rule hides 2, gives Plain page, 3, and then the links are at an end.
    addLink(modes, "");
    addLink(modes, "Expert page", 0x8);
    addLink(modes, "Hidden page");
    addLink(modes, "Plain page");
    index = 0;
    EXPECT_EQ(resources.GetLink(modes, index, nullptr)->GetName().toStdString(), "Hidden page");
    resources.ModifyFlags(0, 0x8);
    index = 0;
    EXPECT_EQ(resources.GetLink(modes, index, nullptr)->GetName().toStdString(), "Expert page");
    EXPECT_EQ(index, 2u);
    KelTestInitRule rule;
    EXPECT_EQ(resources.GetLink(modes, index, &rule)->GetName().toStdString(), "Plain page");
    EXPECT_EQ(resources.GetLink(modes, index, &rule), nullptr);
}

TEST_F(KelResources, PropertiesAreShownWhenALinkIs)
{
    CAppParamGroup device;
    device.SetAlias(QStringLiteral("KEL_DEVICE"));
    EXPECT_EQ(resources.IsProperties(&device, nullptr), 0);
    EXPECT_EQ(resources.IsProperties(nullptr, nullptr), 0);
    addLink(profile, "Hidden only");
    // The init rule hides the one link there is, so there are still no properties; the page added
    // next passes the rule and turns the answer to 1.
    profile->SetAt(QStringLiteral("SYS_INIT"), entry("Kel Init"));
    EXPECT_EQ(resources.IsProperties(&device, nullptr), 0);
    addLink(profile, "Kel Test Page");
    EXPECT_EQ(resources.IsProperties(&device, profile), 1);
    // A developer holding the left SHIFT key always gets the developer view.
    CAppParamGroup other;
    other.SetAlias(QStringLiteral("KEL_NO_PAGES"));
    resources.CreateProfile(QStringLiteral("KEL_NO_PAGES"));
    EXPECT_EQ(resources.IsProperties(&other, nullptr), 0);
    resources.ModifyFlags(0, CAppParam::FLAG_DEVELOPER);
    host.keysDown.insert(CAppHostInterface::KEY_LEFT_SHIFT);
    EXPECT_EQ(resources.IsProperties(&other, nullptr), 1);
}

// A device group with a value, whose profile shows one test page.
class KelPropertiesSheet : public KelResources
{
protected:
    void SetUp() override
    {
        KelResources::SetUp();
        addLink(profile, "Kel Test Page");
        device = std::make_unique<CAppParamGroup>(QStringLiteral("Pump"));
        device->SetAlias(QStringLiteral("KEL_DEVICE"));
        auto* rpi = new CAppParamValue(QStringLiteral("RPI"));
        rpi->SetVariant(CAppVariant(qint32(10)));
        device->SetAt(QStringLiteral("RPI"), rpi);
    }
    qint32 rpiValue()
    {
        qint32 value = 0;
        device->GetValue<qint32>(QStringLiteral("RPI"), value);
        return value;
    }
    // The script of a user who edits the value, then leaves with the button.
    void editThenPress(int button)
    {
        // The host runs the script where a real one would show the sheet, and the returned number
        // is the button that closes it: 1 accepts, 2 cancels.
        host.script = [this, button](CAppSheet&) {
            device->SetValue<qint32>(QStringLiteral("RPI"), 99);
            return button;
        };
    }
    std::unique_ptr<CAppParamGroup> device;
};

TEST_F(KelPropertiesSheet, CancelledSheetLeavesTheParameterAsItWas)
{
    editThenPress(2);
    EXPECT_EQ(resources.OnProperties(device.get(), nullptr, nullptr, nullptr), 2u);
    EXPECT_EQ(host.sheetsRun, 1);
    EXPECT_EQ(rpiValue(), 10);
    EXPECT_EQ(device->GetName().toStdString(), "Pump");
    // Also for a parameter held by a group: it is found again by its path.
    CAppParamGroup root;
    root.SetAt(QStringLiteral("DEVICES"), new CAppParamGroup);
    // Released before root takes the group, or both would delete it. The new group merely keeps
    // device filled.
    CAppParamGroup* held = device.release();
    root.SetAt(QStringLiteral("DEVICES\\PUMP"), held);
    device.reset(new CAppParamGroup);
    host.script = [held](CAppSheet&) {
        held->SetValue<qint32>(QStringLiteral("RPI"), 55);
        return 2;
    };
    EXPECT_EQ(resources.OnProperties(held, nullptr, nullptr, nullptr), 2u);
    qint32 value = 0;
    // Read through root by path, not through held, so the test also stands if the cancel put
    // another object in place.
    ASSERT_TRUE(root.GetValue<qint32>(QStringLiteral("DEVICES\\PUMP\\RPI"), value));
    EXPECT_EQ(value, 10);
}

TEST_F(KelPropertiesSheet, AcceptedSheetKeepsTheEdits)
{
    editThenPress(1);
    // Names the exit rule, which OnProperties must create and attach to the sheet before it is
    // shown.
    profile->SetAt(QStringLiteral("SYS_EXIT"), entry("Kel Exit"));
    CAppSheet sheet;
    host.script = [this, &sheet](CAppSheet& shown) {
        EXPECT_EQ(&shown, &sheet);
        EXPECT_NE(shown.GetRuleExit(), nullptr);
        EXPECT_EQ(static_cast<CAppRuleCheckParam*>(shown.GetRuleExit())->GetParam(), device.get());
        EXPECT_EQ(shown.GetPage(0)->GetUserParam(), device.get());
        EXPECT_EQ(shown.GetPage(0)->GetResources(), &resources);
        device->SetValue<qint32>(QStringLiteral("RPI"), 99);
        return 1;
    };
    EXPECT_EQ(resources.OnProperties(device.get(), &sheet, nullptr, nullptr), 1u);
    EXPECT_EQ(rpiValue(), 99);
    EXPECT_EQ(KelTestPage::created, 1);
    EXPECT_EQ(host.sheetTitles, QStringList{QStringLiteral("Pump")});
    // The pages are taken off again once the sheet has closed, so the caller's sheet is left
    // without them.
    EXPECT_EQ(sheet.GetPageCount(), 0);
}

TEST_F(KelPropertiesSheet, PagesFollowTheirEntries)
{
    // A page of a sub-parameter, one of a missing sub-parameter, a read-only
    // page and an entry naming no page class.
    CAppParamGroup* sub = addLink(profile, "Kel Test Page", CAppParam::FLAG_READ_ONLY);
    sub->SetAt(QStringLiteral("SYS_GRP_ROOT"), entry("RPI"));
    CAppParamGroup* missing = addLink(profile, "Kel Test Page");
    missing->SetAt(QStringLiteral("SYS_GRP_ROOT"), entry("NO_SUCH"));
    addLink(profile, "No Such Page");
    QList<int> readOnly;
    QList<CAppParam*> shownParams;
    host.script = [&](CAppSheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            readOnly.append(sheet.GetPage(i)->IsFlagsEnable(1));
            shownParams.append(sheet.GetPage(i)->GetUserParam());
            EXPECT_EQ(sheet.GetPage(i)->GetLinkIndex(), unsigned(i));
        }
        return 1;
    };
    void* nextItem = &readOnly;
    EXPECT_EQ(resources.OnProperties(device.get(), nullptr, nextItem, nullptr), 1u);
    EXPECT_EQ(readOnly, (QList<int>{0, 1}));
    CAppParam* rpi = nullptr;
    device->GetAt<CAppParam>(QStringLiteral("RPI"), rpi);
    EXPECT_EQ(shownParams, (QList<CAppParam*>{device.get(), rpi}));
}

TEST_F(KelPropertiesSheet, NothingToShow)
{
    // The answers differ although no sheet runs: no parameter gives 2, as after a cancel, a
    // parameter flagged without properties gives 1, as if accepted, and a profile without links
    // gives 2.
    EXPECT_EQ(resources.OnProperties(nullptr, nullptr, nullptr, nullptr), 2u);
    device->ModifyFlags(0, CAppParam::FLAG_NO_PROPERTIES);
    EXPECT_EQ(resources.OnProperties(device.get(), nullptr, nullptr, nullptr), 1u);
    CAppParamGroup bare;
    bare.SetAlias(QStringLiteral("KEL_BARE"));
    resources.CreateProfile(QStringLiteral("KEL_BARE"));
    EXPECT_EQ(resources.OnProperties(&bare, nullptr, nullptr, nullptr), 2u);
    EXPECT_EQ(host.sheetsRun, 0);
}

// The developer view itself is built with the widgets (their tests open it).
TEST_F(KelPropertiesSheet, DeveloperViewOfNoParameterShowsNothing)
{
    EXPECT_EQ(resources.OnDebug(nullptr, nullptr), 2u);
    EXPECT_EQ(host.sheetsRun, 0);
}

} // namespace
