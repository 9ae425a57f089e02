/*
 * Exercises the class registry: lookups between alias and class name, creation by name, derivation
 * checks, and the binding and removal of client classes. The register is shared by the whole
 * process, so a test that binds classes must leave only the framework's behind, and several tests
 * end by comparing the register with upperClassNames(). Lookups answer in upper case, while
 * GetClassName on an object keeps the spelling of the class. Client classes arrive either through
 * a KelTestClassScope, which holds them for one block, or through a shared library that brings its
 * own.
 */
#include "CAppDynamic.h"
#include "CAppParamAddress.h"
#include "CAppParamArray.h"
#include "CAppParamDefStruct.h"
#include "CAppParamEnumMulti.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamListKey.h"
#include "CAppParamMail.h"
#include "CAppParamNumeric.h"
#include "CAppParamStruct.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppRuleFilter.h"
#include "CAppRuleArrayDumpExt.h"
#include "CAppRuleFilterByKey.h"
#include "CAppRuleValue.h"
#include "KelTestHost.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QLibrary>

#include <gtest/gtest.h>

#include <memory>

// Test classes registered by the tests themselves, as a client library does.
class KelRegistryParam : public CAppParam
{
    KEL_DECLARE_DYNCREATE(KelRegistryParam)

private:
    static void _ResourcesInit(CAppResources* resources)
    {
        resources->CreateProfile(QStringLiteral("KelRegistryParam"));
    }
};
// The macros alone do not put the class in the register. Its alias stays unknown until a scope
// binds a row for it, which is why the framework-only comparisons in this file hold.
KEL_IMPLEMENT_DYNCREATE(KelRegistryParam, CAppParam)
KEL_IMPLEMENT_REGISTER(KelRegistryParam, u"Param Registry Test")

// Its alias differs from a framework alias only in case.
class KelTakenAliasParam : public CAppParam
{
    KEL_DECLARE_DYNCREATE(KelTakenAliasParam)

private:
    static void _ResourcesInit(CAppResources* resources) { (void)resources; }
};
// In upper case this alias equals "PARAM VALUE", which belongs to CAppParamValue, so binding this
// class is bound to clash.
KEL_IMPLEMENT_DYNCREATE(KelTakenAliasParam, CAppParam)
KEL_IMPLEMENT_REGISTER(KelTakenAliasParam, u"param value")

namespace {

// The framework's classes, in registration order.
const char* const kFrameworkClasses[] = {
    "CAppCtrlButton",
    "CAppCtrlCheck",
    "CAppCtrlCombo",
    "CAppCtrlEditDump",
    "CAppCtrlEditNumeric",
    "CAppCtrlEditString",
    "CListCtrlStyled",
    "CAppCtrlList",
    "CAppMaskAddrCtl",
    "CAppMaskAddrEdit",
    "CAppCtrlSlider",
    "CAppCtrlStatic",
    "CAppCtrlTree",
    "CAppDataRecord",
    "CAppLnkDebug",
    "CAppParamDefStruct",
    "CAppLnkSheet",
    "CAppPage",
    "CAppLnkParamList",
    "CAppLnkConfigList",
    "CAppLnkParamListFilter",
    "CAppLnkParamListMultiColumns",
    "CAppLnkParamNumeric",
    "CAppLnkParamString",
    "CAppLnkParamEnumSingle",
    "CAppLnkParamEnumMulti",
    "CAppLnkParamTree",
    "CAppLnkParamArray",
    "CAppLnkParamAddress",
    "CAppLnkParamMail",
    "CAppLnkParamStruct",
    "CAppLnkWnd",
    "CAppParam",
    "CAppParamAddress",
    "CAppParamArray",
    "CAppParamEnumMulti",
    "CAppParamEnumSingle",
    "CAppParamGroup",
    "CAppParamListKey",
    "CAppParamMail",
    "CAppParamNumeric",
    "CAppParamStruct",
    "CAppParamValue",
    "CAppResources",
    "CAppRule",
    "CAppRuleCheck",
    "CAppRuleParam",
    "CAppRuleFilter",
    "CAppRuleValue",
    "CAppRuleStream",
    "CAppRuleMultiColumns",
    "CAppRuleMultiColumnsGroup",
    "CAppRuleCheckParam",
    "CAppRuleInitParam",
    "CAppRuleFilterByKey",
    "CAppRuleFilterByAlias",
    "CAppRuleFilterByKeyInParam",
    "CAppRuleFilterByValue",
    "CAppRuleArrayDumpExt",
};

// Keeps the order of the table, because the tests compare whole lists and not just their contents.
QStringList upperClassNames()
{
    QStringList names;
    for (const char* name : kFrameworkClasses)
        names.append(QString::fromLatin1(name).toUpper());
    return names;
}

TEST(KelRegistry, FrameworkClassesAreRegisteredInTableOrder)
{
    // Comparing the whole list makes an added, a dropped and a moved class fail alike, so a new
    // framework class needs its row at the right place in kFrameworkClasses.
    EXPECT_EQ(CAppDynamic::GetRegisteredClasses(), upperClassNames());
    EXPECT_EQ(CAppParamNumeric::_ClassRegister, 1);
    // This class is the last row of the table, so its flag shows that registration ran through to
    // the end.
    EXPECT_EQ(CAppRuleArrayDumpExt::_ClassRegister, 1);
}

// One expected pair, both in mixed case. The test converts to upper case where the registry
// answers that way.
struct AliasCase
{
    const char* alias;
    const char* className;
};

TEST(KelRegistry, EveryFrameworkAliasResolvesToItsClass)
{
    // Two rows are easily confused: "Param STRUCT" belongs to CAppParamDefStruct, while
    // CAppParamStruct answers to "Param Fields".
    const AliasCase cases[] = {
        {"Link Debug", "CAppLnkDebug"},
        {"Param STRUCT", "CAppParamDefStruct"},
        {"Link Array", "CAppLnkParamArray"},
        {"Link Address", "CAppLnkParamAddress"},
        {"Link Mail", "CAppLnkParamMail"},
        {"Link STRUCT", "CAppLnkParamStruct"},
        {"Param Address", "CAppParamAddress"},
        {"Param Array", "CAppParamArray"},
        {"Param EnumMulti", "CAppParamEnumMulti"},
        {"Param EnumSingle", "CAppParamEnumSingle"},
        {"Param Group", "CAppParamGroup"},
        {"Param ListKey", "CAppParamListKey"},
        {"Param Mail", "CAppParamMail"},
        {"Param Numeric", "CAppParamNumeric"},
        {"Param Fields", "CAppParamStruct"},
        {"Param Value", "CAppParamValue"},
        {"Rule Multi Columns", "CAppRuleMultiColumns"},
        {"Rule Multi Columns by Group", "CAppRuleMultiColumnsGroup"},
        {"Rule Filter By Key", "CAppRuleFilterByKey"},
        {"Rule Filter By Alias", "CAppRuleFilterByAlias"},
        {"Rule Filter By Key in Param", "CAppRuleFilterByKeyInParam"},
        {"Rule Filter By Value", "CAppRuleFilterByValue"},
        {"Rule Array Dump Ext", "CAppRuleArrayDumpExt"},
    };
    for (const AliasCase& row : cases) {
        const QString alias = QString::fromLatin1(row.alias);
        const QString upperClass = QString::fromLatin1(row.className).toUpper();
        EXPECT_EQ(CAppDynamic::GetClassByAlias(alias).toStdString(), upperClass.toStdString()) << row.alias;
        // The way back takes the class name in mixed case and gives the full alias, prefix
        // included, in upper case.
        EXPECT_EQ(CAppDynamic::GetAliasByClass(QString::fromLatin1(row.className)).toStdString(),
                  alias.toUpper().toStdString());
        // The part after the prefix, with the prefix given apart.
        const int space = alias.indexOf(u' ');
        // Only the first space splits the alias, and it stays with the prefix. "Rule Filter By
        // Key" has it at index 4, so the call gets "filter by key" and "Rule ". Lower case on one
        // side only also shows that the two parts need not match in case.
        EXPECT_EQ(CAppDynamic::GetClassByAlias(alias.mid(space + 1).toLower(), alias.left(space + 1)),
                  upperClass)
            << row.alias;
    }
}

TEST(KelRegistry, AliasLookupFallsBackOnTheNameItself)
{
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("numeric"), QStringLiteral("param ")),
              "CAPPPARAMNUMERIC");
    // A class name given in place of an alias matches neither with the prefix nor without it, so
    // it comes back in upper case. That is already the name of the class, so a caller may pass
    // either kind of name.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("CAppParamValue"), QStringLiteral("Param ")),
              "CAPPPARAMVALUE");
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Filter By Key"), QStringLiteral("Rule ")),
              "CAPPRULEFILTERBYKEY");
    // The alias alone when the prefixed one is unknown.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Param Group"), QStringLiteral("Rule ")),
              "CAPPPARAMGROUP");
    // CAppRule has no alias to give, so its own name is the answer.
    EXPECT_EQ(CAppDynamic::GetAliasByClass(QStringLiteral("CAppRule")), "CAPPRULE");
    EXPECT_EQ(CAppDynamic::GetAliasByClass(QStringLiteral("cappparamgroup")), "PARAM GROUP");
}

TEST(KelRegistry, AliasesThatDifferOnlyInWordOrderStayDistinct)
{
    // This alias is the beginning of the next one, so a lookup that accepted partial matches could
    // mix the two up.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Multi Columns"), QStringLiteral("Rule ")),
              "CAPPRULEMULTICOLUMNS");
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Multi Columns by Group"), QStringLiteral("Rule ")),
              "CAPPRULEMULTICOLUMNSGROUP");
    // A miss raises no error and gives no empty string: the text returns in upper case without the
    // prefix, so "Columns Multi" gives "COLUMNS MULTI" and not "RULE COLUMNS MULTI". A caller
    // learns of the miss only when creation by that name fails.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Columns Multi"), QStringLiteral("Rule ")),
              "COLUMNS MULTI");
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Key By Filter"), QStringLiteral("Rule ")),
              "KEY BY FILTER");
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Filter By Param in Key"), QStringLiteral("Rule ")),
              "FILTER BY PARAM IN KEY");
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Value Param")), "VALUE PARAM");
}

TEST(KelRegistry, CreationByNameChecksTheBase)
{
    CAppParamValue* value = nullptr;
    // The template argument is the base the new object must derive from. The name may be that of a
    // derived class, and the caller owns the object.
    ASSERT_TRUE(CAppDynamic::CreateByName<CAppParamValue>(value, QStringLiteral("cappparamnumeric")));
    std::unique_ptr<CAppParamValue> owned(value);
    EXPECT_EQ(owned->GetClassName(), "CAppParamNumeric");
    CAppParamArray* array = nullptr;
    // The name is registered, but a numeric parameter is not an array, so nothing is handed out.
    EXPECT_FALSE(CAppDynamic::CreateByName<CAppParamArray>(array, QStringLiteral("CAppParamNumeric")));
    EXPECT_EQ(array, nullptr);
    CAppRuleFilter* filter = nullptr;
    ASSERT_TRUE(CAppDynamic::CreateByName<CAppRuleFilter>(filter, QStringLiteral("CAppRuleFilterByKey")));
    delete filter;
    CAppRuleValue* rule = nullptr;
    // The same name was accepted just above with CAppRuleFilter as the base, so it is the base
    // alone that makes this call fail.
    EXPECT_FALSE(CAppDynamic::CreateByName<CAppRuleValue>(rule, QStringLiteral("CAppRuleFilterByKey")));
}

// Names are matched in upper case whatever their spelling: plain ASCII
// names on the short way, others (a dotless i upper-cases to I) and long
// ones on the general way.
TEST(KelRegistry, CreationByNameIgnoresCaseOnEveryWay)
{
    const struct
    {
        QString name;
        bool made;
    } cases[] = {
        {QStringLiteral("CAppParamNumeric"), true},
        {QStringLiteral("CAPPPARAMNUMERIC"), true},
        {QStringLiteral("cappparamNUMERIC"), true},
        {QStringLiteral("cappparamnumer\u0131c"), true},
        {QStringLiteral("CAppParamNumer\u0130c"), false},
        {QStringLiteral("CAppParamNumeric@"), false},
        {QStringLiteral("CAppParamNumeric").repeated(5), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        CAppParam* param = nullptr;
        EXPECT_EQ(CAppDynamic::CreateByName<CAppParam>(param, c.name), c.made);
        // Takes the object over in each pass, so it is freed even when an expectation fails. After
        // a refused name it holds null, hence the test of c.made before the object is used.
        std::unique_ptr<CAppParam> owned(param);
        if (c.made) {
            EXPECT_EQ(owned->GetClassName(), "CAppParamNumeric");
        }
    }
}

TEST(KelRegistry, CreationOfUnknownNamesFailsCleanly)
{
    // "Param Numeric" is an alias, which creation does not translate, the trailing space is not
    // trimmed away, and CAppDynamic is not a registered class.
    const char* const names[] = {"", "NoSuchClass", "Param Numeric", "CAppParamNumeric ", "CAppDynamic"};
    for (const char* name : names) {
        CAppParam stale;
        // The pointer starts out non-null on purpose: only then does the check below prove that a
        // failed call clears it and does not merely leave it alone.
        CAppParam* param = &stale;
        EXPECT_FALSE(CAppDynamic::CreateByName<CAppParam>(param, QString::fromLatin1(name))) << name;
        EXPECT_EQ(param, nullptr) << name;
    }
    // By alias: the alias gives the class, which can then be created.
    CAppParam* param = nullptr;
    // GetClassByAlias turns "Numeric" with "Param " into CAPPPARAMNUMERIC, and creation accepts
    // that upper-case form. This is the two-step way from an alias to an object.
    ASSERT_TRUE(CAppDynamic::CreateByName<CAppParam>(
        param, CAppDynamic::GetClassByAlias(QStringLiteral("Numeric"), QStringLiteral("Param "))));
    delete param;
}

TEST(KelRegistry, DerivationNeedsBothRecords)
{
    // The class in question comes first and the supposed base second; swapping them gives 0. A
    // null on either side also counts as not derived.
    EXPECT_EQ(CAppDynamic::IsDerivedFrom(CAppParamNumeric::GetThisClass(), CAppParam::GetThisClass()), 1);
    EXPECT_EQ(CAppDynamic::IsDerivedFrom(CAppParam::GetThisClass(), CAppParamNumeric::GetThisClass()), 0);
    EXPECT_EQ(CAppDynamic::IsDerivedFrom(nullptr, CAppParam::GetThisClass()), 0);
    EXPECT_EQ(CAppDynamic::IsDerivedFrom(CAppParam::GetThisClass(), nullptr), 0);
    CAppParamMail mail;
    // GetPtrClass works as a checked cast on the real class of the object: the mail is passed as a
    // plain CAppParam, yet is recognised as an array. When the class does not fit, the answer is
    // null.
    EXPECT_EQ(CAppDynamic::GetPtrClass(CAppParamArray::GetThisClass(), static_cast<CAppParam*>(&mail)),
              &mail);
    EXPECT_EQ(CAppDynamic::GetPtrClass(CAppParamValue::GetThisClass(), static_cast<CAppParam*>(&mail)),
              nullptr);
}

TEST(KelRegistry, ClassIndexTable)
{
    CAppParam param;
    CAppParamGroup group;
    CAppParamNumeric numeric;
    CAppParamValue value;
    CAppParamEnumSingle single;
    CAppParamArray array;
    CAppParamEnumMulti multi;
    CAppParamListKey list;
    CAppParamStruct fields;
    CAppParamMail mail;
    CAppParamAddress address;
    // The position in this array is the expected index, counted from 1: param is 1, numeric is 3
    // and address is 11. Reordering the entries changes what the test demands.
    CAppParam* const indexed[] = {&param, &group, &numeric, &value, &single, &array,
                                  &multi, &list,  &fields,  &mail,  &address};
    int expected = 0;
    for (CAppParam* each : indexed)
        EXPECT_EQ(CAppDynamic::GetClassIndex(each), ++expected) << each->GetClassName().toStdString();
    CAppParamDefStruct defStruct;
    CAppResources resources;
    // Being registered is not enough to have an index: both of these classes are in the register
    // and still answer 0. Since null gives 0 too, 0 means "no index" and the real ones start at 1.
    EXPECT_EQ(CAppDynamic::GetClassIndex(&defStruct), 0);
    EXPECT_EQ(CAppDynamic::GetClassIndex(&resources), 0);
    EXPECT_EQ(CAppDynamic::GetClassIndex(nullptr), 0);
}

TEST(KelRegistry, ClientClassesAreKnownWhileTheirRegisterLives)
{
    const CAppDynamic::ST_REGISTRATION rows[] = {KEL_REGISTRATION_ROW(KelRegistryParam)};
    {
        // The scope binds the rows when it is built and takes them back at the end of the block,
        // so everything that needs the client class has to happen inside.
        KelTestClassScope scope(rows);
        ASSERT_EQ(scope.bound, 1);
        EXPECT_EQ(KelRegistryParam::_ClassRegister, 1);
        EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Registry Test"), QStringLiteral("Param ")),
                  "KELREGISTRYPARAM");
        // The framework's classes come first in the client's register.
        QStringList expected = upperClassNames();
        // The client's class is appended after the framework's, so the order of the list is part
        // of the check.
        expected.append(QStringLiteral("KELREGISTRYPARAM"));
        EXPECT_EQ(CAppDynamic::GetRegisteredClasses(), expected);
        CAppParam* param = nullptr;
        ASSERT_TRUE(CAppDynamic::CreateByName<CAppParam>(param, QStringLiteral("KelRegistryParam")));
        // Deleted while the class is still bound.
        delete param;
        // Left: lookups see the framework's classes only.
        CAppDynamic::KelExitExtensionModule();
        EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Registry Test"), QStringLiteral("Param ")),
                  "REGISTRY TEST");
        // Leaving the module did not unbind it. Making the same module active again brings its
        // aliases back without a second registration.
        CAppDynamic::KelActiveExtensionModule(scope.module);
        EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Param Registry Test")), "KELREGISTRYPARAM");
    }
    // With the scope gone the alias is unknown again and returns as plain upper-case text, and the
    // register is back to the framework's list.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Param Registry Test")), "PARAM REGISTRY TEST");
    EXPECT_EQ(CAppDynamic::GetRegisteredClasses(), upperClassNames());
}

TEST(KelRegistry, RegistrationFaultsAreRefusedAndTakenBack)
{
    // A taken alias (written in another case) fails the whole binding, and
    // the class registered before it is taken back.
    const CAppDynamic::ST_REGISTRATION rows[] = {KEL_REGISTRATION_ROW(KelRegistryParam),
                                                 KEL_REGISTRATION_ROW(KelTakenAliasParam)};
    {
        // Rows are taken in order: KelRegistryParam gets in first, then the second row clashes.
        // This order matters, because with the rows swapped there would be nothing to take back.
        KelTestClassScope scope(rows);
        EXPECT_EQ(scope.bound, 0);
        // A failed binding leaves its reason as text in the module, and no exception reaches the
        // test.
        EXPECT_TRUE(scope.module.m_Module.m_strError.contains(QStringLiteral("Alias name error")))
            << scope.module.m_Module.m_strError.toStdString();
        // The module is left without a register, and the lookup below shows that the valid first
        // class went with it.
        EXPECT_EQ(scope.module.m_pClassRegister, nullptr);
        EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Param Registry Test")), "PARAM REGISTRY TEST");
    }
    // The same class twice.
    const CAppDynamic::ST_REGISTRATION twice[] = {KEL_REGISTRATION_ROW(KelRegistryParam),
                                                  KEL_REGISTRATION_ROW(KelRegistryParam)};
    {
        KelTestClassScope scope(twice);
        EXPECT_EQ(scope.bound, 0);
        // The message differs from the one for a taken alias: here the class name itself is
        // already a key.
        EXPECT_TRUE(scope.module.m_Module.m_strError.contains(QStringLiteral("Duplicate or invalid key")));
    }
    // A null record, and a framework class registered again.
    int unused = 0;
    // A row pairs a class record with the address of its flag. The flag address is valid here, so
    // the null record is the only fault.
    const CAppDynamic::ST_REGISTRATION broken[] = {{nullptr, &unused}};
    {
        KelTestClassScope scope(broken);
        EXPECT_TRUE(scope.module.m_Module.m_strError.contains(QStringLiteral("Bad runtime pointer")));
    }
    // Called directly, outside a module's binding, the same kind of fault arrives as an exception.
    // It is caught by hand because EXPECT_THROW would check the type but not the message.
    try {
        CAppDynamic::SetRegisterClass(&CAppParamValue::m_stRegisterClass);
        ADD_FAILURE() << "a class registered twice was accepted";
    } catch (const CAppException& error) {
        EXPECT_TRUE(error.GetMessageW().contains(QStringLiteral("Duplicate or invalid key")));
    }
    // After all the refusals the register must be exactly what it was; a leftover class would
    // upset the other tests that compare the full list.
    EXPECT_EQ(CAppDynamic::GetRegisteredClasses(), upperClassNames());
    // A module to which nothing was bound cannot be made active, and a null passed to
    // ResourcesInit is refused in the same way.
    EXPECT_THROW(CAppDynamic::KelActiveExtensionModule(KEL_EXTENSION_MODULE()), CAppException);
    EXPECT_THROW(CAppDynamic::ResourcesInit(nullptr), CAppException);
}

using ModuleQuery = int (*)();
using ModuleCall = void (*)();

// Follows a real client library through its life: unknown, loaded and bound, active, left,
// unloaded. The steps depend on each other, so those that later ones rely on are ASSERTs.
TEST(KelRegistry, ClientLibraryRegistersWhenLoadedAndLeavesWhenUnloaded)
{
    const QString path = QStringLiteral(KORVO_BIN_DIR "/libKelTestRegistryModule.so");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "the test module " << path.toStdString() << " is not built";
    // Shows that the alias is unknown beforehand, so the later match can only come from the
    // library.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Module Test"), QStringLiteral("Param ")),
              "MODULE TEST");
    QLibrary library(path);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    // resolve gives an untyped address, and the cast must agree with the signature the library
    // exports. A missing symbol gives null, so both pointers are checked before they are called.
    auto bound = reinterpret_cast<ModuleQuery>(library.resolve("KelTestModuleBound"));
    auto activate = reinterpret_cast<ModuleCall>(library.resolve("KelTestModuleActivate"));
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(activate, nullptr);
    // Asked before activate(), so it shows that loading alone has already registered the class.
    EXPECT_EQ(bound(), 1);
    activate();
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Module Test"), QStringLiteral("Param ")),
              "KELMODULEPARAM");
    CAppParam* param = nullptr;
    ASSERT_TRUE(CAppDynamic::CreateByName<CAppParam>(param, QStringLiteral("KelModuleParam")));
    EXPECT_EQ(param->GetClassName(), "KelModuleParam");
    // The object's code, its destructor included, lies in the library, so it has to be deleted
    // before the unload.
    delete param;
    // The module is left while its library is still mapped; only then is the library unloaded.
    CAppDynamic::KelExitExtensionModule();
    ASSERT_TRUE(library.unload()) << library.errorString().toStdString();
    // Neither the alias nor the class name may outlive the library, since creating the class now
    // would run code that is no longer there.
    EXPECT_EQ(CAppDynamic::GetClassByAlias(QStringLiteral("Param Module Test")), "PARAM MODULE TEST");
    EXPECT_FALSE(CAppDynamic::CreateByName<CAppParam>(param, QStringLiteral("KelModuleParam")));
    EXPECT_EQ(CAppDynamic::GetRegisteredClasses(), upperClassNames());
}

} // namespace
