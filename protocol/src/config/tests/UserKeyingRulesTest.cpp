// The electronic keying rules: the fields each keying mode shows, the name
// of the selectors' first entry, a selector's custom value, and the rules
// found by their aliases.
#include "UserConfigScene.h"

#include "UserKeyingRules.h"
#include "UserRegistrations.h"

#include "BaseRegistrations.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamNumeric.h"
#include "CAppParamGroup.h"
#include "CAppRuleInitParam.h"

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// The order is shared with kValues: the selector at an index goes with the value field at the same
// index, and hiddenFields() prints both lists in this order. Reordering one list alone would shift
// the digits in the expected strings.
const char* const kSelectors[] = {"KEYING_VENDOR", "KEYING_PRODUCT_TYPE", "KEYING_PRODUCT_CODE",
                                  "KEYING_MAJOR_VERSION", "KEYING_MINOR_VERSION"};
// Paths relative to the keying group: the part before the backslash names the subgroup, the part
// after it the field inside.
const char* const kValues[] = {"GENERIC_KEYING\\VENDCODE", "GENERIC_KEYING\\PRODTYPE",
                               "GENERIC_KEYING\\PRODCODE", "GENERIC_KEYING\\MAJREV",
                               "GENERIC_KEYING\\MINREV"};

// Builds a fresh keying group for each test, so flags and values set by one rule carry over
// between the steps of a test but not from one test to the next.
class UserKeyingRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode has to be a member of the group, because the rules start from the edited
        // parameter and reach the other fields through the group around it. A parameter with no
        // such group makes two of the rules throw, as a later test shows.
        mode = AddNumeric(&keying, QStringLiteral("KEYING_MODE"), 0, 0, 5, 19);
        AddNumeric(&keying, QStringLiteral("KEYING_CUSTOM"), 0, 0, 2, 19);
        for (const char* key : kSelectors) {
            auto* selector = new CAppParamEnumSingle(QString::fromLatin1(key));
            // The neutral text "first" is neither of the two names the compatibility rule gives
            // this entry, so a rule that left it alone would be noticed.
            selector->AddEntry(0, QStringLiteral("first"));
            selector->AddEntry(1, QStringLiteral("Exact"));
            selector->AddEntry(2, QStringLiteral("Other"));
            keying.SetAt(QString::fromLatin1(key), selector);
        }
        CAppParamGroup* custom = AddGroup(&keying, QStringLiteral("GENERIC_KEYING"));
        for (const char* key : {"VENDCODE", "PRODTYPE", "PRODCODE", "MAJREV", "MINREV"})
            AddNumeric(custom, QString::fromLatin1(key), 1, 0, 65535, 19);
    }
    // Callers dereference the result at once, so the path must name a field that SetUp has added.
    CAppParam* at(const char* path)
    {
        CAppParam* param = nullptr;
        keying.GetAt<CAppParam>(QString::fromLatin1(path), param);
        return param;
    }
    // "1" for each hidden field: KEYING_CUSTOM, the five selectors, the five values.
    std::string hiddenFields()
    {
        // Bit 0 of the flags is the hidden mark; masking it keeps other flags out of the
        // comparison.
        std::string flags = std::to_string(at("KEYING_CUSTOM")->GetFlags() & 1u);
        for (const char* key : kSelectors)
            flags += std::to_string(at(key)->GetFlags() & 1u);
        // With one digit for the choice and five for the selectors, this space sits at index 6 and
        // the value digits start at index 7, which is where another test cuts the string.
        flags += ' ';
        for (const char* key : kValues)
            flags += std::to_string(at(key)->GetFlags() & 1u);
        return flags;
    }
    void setSelector(const char* key, quint32 value) { keying.SetValue(QString::fromLatin1(key), value); }
    // The value is handed to the rule as a proposed edit and is not stored in the parameter here.
    // Each call makes a new rule object, so whatever lasts from one call to the next lives in the
    // keying group.
    template <typename Rule> int run(CAppParam* edited, const CAppVariant& value)
    {
        Rule rule;
        rule.SetParam(edited);
        return rule.IsValueValid(value);
    }

    CAppParamGroup keying{QStringLiteral("Keying")};
    // Points into the keying group, which holds the parameter; set again by SetUp for each test.
    CAppParamNumeric* mode = nullptr;
};

TEST_F(UserKeyingRulesTest, TheModeShowsTheFieldsItUses)
{
    struct Case
    {
        quint32 mode;
        const char* hidden; // as hiddenFields() prints them
    };
    // The order of the cases matters because they run on one group. Mode 5 is expected to give
    // "11111" only since mode 4 ran just before it; placed after mode 2 it would find the values
    // shown.
    const Case cases[] = {
        {0, "111111 00000"},
        {1, "111111 11111"},
        {2, "111111 00000"},
        // Vendor's selector is 1 (hidden value), product type's 2 (shown by this rule).
        {3, "000000 10000"},
        {4, "111111 11111"},
        // Above 4 the values stay as the previous mode left them.
        {5, "111111 11111"},
    };
    // Only mode 3 takes the selectors into account. Modes 0 and 2 show all five values although
    // the vendor selector is 1, and the three selectors left at 0 have their values shown in mode
    // 3.
    setSelector("KEYING_VENDOR", 1);
    setSelector("KEYING_PRODUCT_TYPE", 2);
    for (const Case& check : cases) {
        EXPECT_EQ(run<CUserRuleValidKeying>(mode, CAppVariant(check.mode)), 1) << check.mode;
        EXPECT_EQ(hiddenFields(), check.hidden) << check.mode;
    }
    // A value that is no number changes nothing and is refused.
    EXPECT_EQ(run<CUserRuleValidKeying>(mode, CAppVariant(QStringLiteral("three"))), 0);
    EXPECT_EQ(hiddenFields(), "111111 11111");
}

TEST_F(UserKeyingRulesTest, TheCompatibilityChoiceNamesTheFirstEntry)
{
    CAppParam* choice = at("KEYING_CUSTOM");
    // Starting with 1 checks the renaming, and 0 after it checks that the name is changed back.
    // The 2 shows that only 1 gives "Compatible", not just any value other than 0.
    for (quint32 value : {1u, 0u, 2u}) {
        EXPECT_EQ(run<CUserRuleCustomValidKeying>(choice, CAppVariant(value)), 1);
        for (const char* key : kSelectors) {
            auto* selector = static_cast<CAppParamEnumSingle*>(at(key));
            quint32 entry = 9;
            QString text;
            selector->GetEntry(0, entry, text);
            EXPECT_EQ(text.toStdString(), value == 1 ? "Compatible" : "Must Match") << key << value;
            // The entry at index 1 must keep its text, so the rule may rename the first entry
            // only.
            selector->GetEntry(1, entry, text);
            EXPECT_EQ(text.toStdString(), "Exact");
        }
    }
    EXPECT_EQ(run<CUserRuleCustomValidKeying>(choice, CAppVariant(QStringLiteral("x"))), 0);
    // A selector that is no enumeration is an internal fault.
    keying.RemoveParam(QStringLiteral("KEYING_VENDOR"));
    // The replacement has the same key, so the rule finds the field and fails on its type. The
    // proposed value 1 is a valid choice, which rules out the refusal checked above as the reason
    // for the failure.
    AddNumeric(&keying, QStringLiteral("KEYING_VENDOR"), 0);
    EXPECT_THROW(run<CUserRuleCustomValidKeying>(choice, CAppVariant(quint32(1))), CAppException);
}

TEST_F(UserKeyingRulesTest, ASelectorShowsItsValueOnlyForTheFirstEntry)
{
    struct Case
    {
        const char* selector;
        quint32 value;
        const char* hidden;
    };
    // The flags add up over the cases. Vendor 2 hides its value and 0 shows it again; minor
    // version 1 then gives "00001", and product code 5 adds its own digit for "00101". The 5 is
    // not among the selector's entries, yet it hides the value as any number other than 0 does
    // here. This differs from the mode rule, which shows the value for a selector of 2.
    const Case cases[] = {
        {"KEYING_VENDOR", 2, "10000"},        {"KEYING_VENDOR", 0, "00000"},
        {"KEYING_MINOR_VERSION", 1, "00001"}, {"KEYING_PRODUCT_CODE", 5, "00101"},
        {"KEYING_CUSTOM", 1, "00101"}, // no value paired with it
    };
    for (const Case& check : cases) {
        EXPECT_EQ(run<CUserRuleValidCustomKeying>(at(check.selector), CAppVariant(check.value)), 1);
        // Only the value digits are compared, since this rule is checked for its effect on them
        // and not on the selectors.
        EXPECT_EQ(hiddenFields().substr(7), check.hidden) << check.selector << check.value;
    }
}

// The first two rules need the surrounding group and throw without it. The third accepts the edit,
// because the name "mode" is not a selector with a paired value and there is nothing to look up.
TEST_F(UserKeyingRulesTest, RulesWithoutAKeyingGroupAreAnInternalFault)
{
    CAppParamNumeric lone(QStringLiteral("mode"));
    EXPECT_THROW(run<CUserRuleValidKeying>(&lone, CAppVariant(quint32(1))), CAppException);
    EXPECT_THROW(run<CUserRuleCustomValidKeying>(&lone, CAppVariant(quint32(1))), CAppException);
    EXPECT_EQ(run<CUserRuleValidCustomKeying>(&lone, CAppVariant(quint32(1))), 1);
}

TEST(UserRuleAliases, EntriesWithAndWithoutThePrefixReachTheirClass)
{
    RegisterUserModelClasses();
    std::vector<CAppDynamic::ST_REGISTRATION> registrations;
    for (const ST_LOAD_ROW& row : GetLoadRows()) {
        // The last condition drops rows without a registration, so the dereference in the next
        // line always has a target.
        if (row.m_nKind == ST_LOAD_ROW::REGISTRATION &&
            QString::fromUtf16(row.m_lpszName).startsWith(u"CUser") && GetRowRegistration(row))
            registrations.push_back(*GetRowRegistration(row));
    }
    // The table below has 20 entries that reach 18 different classes, as the keying and RPI rules
    // are each listed with and without the prefix. Fewer registrations than that could not satisfy
    // it.
    ASSERT_GE(registrations.size(), 18u);
    KEL_EXTENSION_MODULE module;
    // The module is given a pointer into the vector, so the vector must not grow after this call.
    // A failed bind ends the test here, before anything is activated or looked up.
    ASSERT_TRUE(
        CAppDynamic::KelBindExtensionModule(module, &module, registrations.data(), registrations.size()));
    CAppDynamic::KelActiveExtensionModule(module);
    const struct
    {
        const char* entry;
        // Written in capitals because the class name found is converted to upper case before the
        // comparison.
        const char* className;
    } rows[] = {
        {"Valid Keying", "CUSERRULEVALIDKEYING"},
        {"Rule Valid Keying", "CUSERRULEVALIDKEYING"},
        {"Valid Custom Keying", "CUSERRULECUSTOMVALIDKEYING"},
        {"Valid Keying Custom", "CUSERRULEVALIDCUSTOMKEYING"},
        {"Load Save", "CUSERRULELOADSAVE"},
        {"Valid RPI", "CUSERRULEVALIDRPI"},
        {"Rule Valid RPI", "CUSERRULEVALIDRPI"},
        {"Rule Default Ip Address", "CUSERRULEDEFAUTIPADDR"},
        {"Init Page Board Address", "CUSERRULEINITTCPIPPROPERTIES"},
        {"Valid TCPIP Node", "CUSERRULECHECKTCPIPNODE"},
        {"Valid AddressTypePortConf", "CUSERRULEVALIDADDRESSTYPEPORTCONF"},
        {"Valid DNS", "CUSERRULEVALIDDNS"},
        {"Valid Host", "CUSERRULEVALIDHOST_NAME"},
        {"Valid Domain", "CUSERRULEVALIDDOMAIN_NAME"},
        {"Valid Symbol Device", "CUSERRULEVALIDSYMBOLDEVICE"},
        {"Valid Inhibit Time", "CUSERRULEVALIDINHIBITTIME"},
        {"Valid Trigger", "CUSERRULEVALIDTRIGGER"},
        {"Valid Inhibit Activation", "CUSERRULEVALIDINHIBITACTIVATION"},
        {"Valid Transfert", "CUSERRULEVALIDTRANSFERT"},
        {"Valid Param String", "CUSERRULEVALIDPARAMSTRING"},
    };
    // Aliases do not follow the class names: "Valid Custom Keying" leads to the CustomValidKeying
    // rule and "Valid Keying Custom" to the ValidCustomKeying one. Swapping the two would run the
    // wrong rule on an edited field.
    for (const auto& row : rows)
        EXPECT_EQ(CAppDynamic::GetClassByAlias(QString::fromLatin1(row.entry), QStringLiteral("Rule "))
                      .toUpper()
                      .toStdString(),
                  row.className)
            << row.entry;
    // A rule of the wrong base is not created.
    CAppRuleCheckParam* check = nullptr;
    EXPECT_TRUE(CAppDynamic::CreateByName<CAppRuleCheckParam>(check, QStringLiteral("CUserRuleValidKeying")));
    delete check;
    CBaseRuleLoadSave* wrong = nullptr;
    // The same class name succeeded just above with another base, so the refusal is due to the
    // requested type and not to an unknown name.
    EXPECT_FALSE(CAppDynamic::CreateByName<CBaseRuleLoadSave>(wrong, QStringLiteral("CUserRuleValidKeying")));
    delete wrong;
    CAppRuleInitParam* page = nullptr;
    EXPECT_FALSE(CAppDynamic::CreateByName<CAppRuleInitParam>(page, QStringLiteral("CUserRuleValidRPI")));
    delete page;
    // Counterpart of the refusal above: the RPI rule is known and can be created, but as a check
    // rule and not as a page rule.
    EXPECT_TRUE(CAppDynamic::CreateByName<CAppRuleCheckParam>(check, QStringLiteral("CUserRuleValidRPI")));
    delete check;
    // Comes last, after the rule objects made from the module's registrations have been deleted.
    CAppDynamic::KelTermExtensionModule(module);
}

} // namespace
