// The rule classes of the configuration tree: each of the 38 aliases
// creates its class, which derives directly from its base.
#include "UserRegistrations.h"

#include "BaseDllRules.h"
#include "BaseRegistrations.h"

#include "CAppDynamic.h"
#include "CAppRule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One expected registration: the alias used for the lookup, the class it leads to and that class's
// direct base. The strings are compared literally, so each has to be spelled exactly as it is
// registered.
struct Row
{
    const char* alias;
    const char* className;
    const char* base;
};

const Row kRows[] = {
    {"Init Equipment", "CUserRuleInitEquipment", "CAppRuleInitParam"},
    {"Rule Init Display Option", "CUserRuleInitDisplayOption", "CAppRuleInitParam"},
    {"Rule Valid Display Option", "CUserRuleValidDisplayOption", "CAppRuleCheckParam"},
    {"Rule Default Ip Address", "CUserRuleDefautIpAddr", "CAppRuleInitParam"},
    {"Rule Valid AddressTypePortConf", "CUserRuleValidAddressTypePortConf", "CAppRuleCheckParam"},
    {"Rule Valid Host", "CUserRuleValidHost_Name", "CAppRuleCheckParam"},
    {"Rule Valid Domain", "CUserRuleValidDomain_Name", "CAppRuleCheckParam"},
    {"Rule Valid Symbol Device", "CUserRuleValidSymbolDevice", "CAppRuleCheckParam"},
    {"Rule Valid Custom Keying", "CUserRuleCustomValidKeying", "CAppRuleCheckParam"},
    {"Rule Valid RPI", "CUserRuleValidRPI", "CAppRuleCheckParam"},
    {"Rule Valid Inhibit Time", "CUserRuleValidInhibitTime", "CAppRuleCheckParam"},
    {"Rule Valid Trigger", "CUserRuleValidTrigger", "CAppRuleCheckParam"},
    {"Rule Valid Inhibit Activation", "CUserRuleValidInhibitActivation", "CAppRuleCheckParam"},
    {"Rule Valid Transfert", "CUserRuleValidTransfert", "CAppRuleCheckParam"},
    {"Rule Valid Param String", "CUserRuleValidParamString", "CAppRuleCheckParam"},
    {"Rule Valid Keying Custom", "CUserRuleValidCustomKeying", "CAppRuleCheckParam"},
    {"Rule Valid Keying", "CUserRuleValidKeying", "CAppRuleCheckParam"},
    {"Rule Tree Module Name", "CUserRuleTreeModuleName", "CAppRuleValue"},
    {"Rule Module Node Management", "CUserRuleNodeModule", "CBaseRuleNodeManagement"},
    {"Init Module", "CUserRuleInitModule", "CAppRuleInitParam"},
    {"Rule Add Sub Node Chassis", "CUserRuleNodeChassis", "CBaseRuleNodeManagement"},
    {"Rule Add Sub Node", "CUserRuleAddSubNode", "CBaseRuleNodeManagement"},
    {"Rule Host IP Equipment Name", "CUserRuleHostIPNameEquipment", "CAppRuleValue"},
    {"Rule Init Page Board Address", "CUserRuleInitTCPIPProperties", "CAppRuleInitParam"},
    {"Rule Valid Chan General Tab", "CUserRuleValidChanGeneralTab", "CAppRuleCheckParam"},
    {"Rule Sort Expand", "CUserRuleSortExpandTree", "CBaseRuleSortExpandTree"},
    {"Rule Node Insert Configuration", "CUserRuleInsertNodeConfiguration", "CAppRuleFilter"},
    {"Rule Init Channel Properties", "CUserRuleInitChannelProperties", "CAppRuleInitParam"},
    {"Rule Channel Node Name", "CUserRuleNameChannelNode", "CAppRuleValue"},
    {"Rule TCPIP Node Name", "CUserRuleNameTCPIPNode", "CAppRuleValue"},
    {"Rule Valid TCPIP Node", "CUserRuleCheckTCPIPNode", "CAppRuleCheckParam"},
    {"Rule Load Save", "CUserRuleLoadSave", "CBaseRuleLoadSave"},
    {"Rule Valid DNS", "CUserRuleValidDns", "CAppRuleCheckParam"},
    {"Rule Interface Tag Slave EIP", "CUserRuleInterfaceTagSlaveEIP", "CBaseRuleInterfaceTagConsole"},
    {"Interface Tag Name EIP", "CUserRuleInterfaceTagNameEIP", "CBaseRuleInterfaceTagConsole"},
    {"Rule Interface Tag EthernetIP", "CUserRuleInterfaceTagEthernetIP", "CBaseRuleInterfaceTagConsole"},
    {"Rule EIP Slave", "CUserEIPSlave", "CAppRuleValue"},
    {"Rule EIP Target Class1 Tag", "CUserEIPTargetClass1TagName", "CAppRuleValue"},
};

// The configuration model's classes bound as the library binds them.
class ModelClasses
{
public:
    // Collects the registrations of the model's own classes, binds them as one extension module
    // and activates it. A failed bind is only recorded in m_bound, because a constructor cannot
    // use ASSERT; the test checks bound() first.
    ModelClasses()
    {
        RegisterUserModelClasses();
        for (const ST_LOAD_ROW& row : GetLoadRows()) {
            // The kind is tested before the registration and the name are read, so rows of other
            // kinds are passed over. The prefix keeps out registrations whose class name does not
            // start with "CUser", such as those of the CBase rules.
            if (row.m_nKind == ST_LOAD_ROW::REGISTRATION && GetRowRegistration(row) &&
                QString::fromUtf16(row.m_lpszName).startsWith(u"CUser"))
                m_registrations.push_back(*GetRowRegistration(row));
        }
        // The call receives the address of m_module and a pointer into m_registrations. Both are
        // members, and the vector is not changed after this point, so the pointers hold as long as
        // the object lives.
        m_bound = CAppDynamic::KelBindExtensionModule(m_module, &m_module, m_registrations.data(),
                                                      m_registrations.size());
        if (m_bound)
            CAppDynamic::KelActiveExtensionModule(m_module);
    }
    // Ends only a module that was really bound. The destructor body runs before the members are
    // destroyed, so the registrations still exist during this call.
    ~ModelClasses()
    {
        if (m_bound)
            CAppDynamic::KelTermExtensionModule(m_module);
    }
    // A copy would end the same module a second time in its destructor, and its registrations
    // would lie at another address than the one bound.
    ModelClasses(const ModelClasses&) = delete;
    ModelClasses& operator=(const ModelClasses&) = delete;
    bool bound() const { return m_bound; }

private:
    std::vector<CAppDynamic::ST_REGISTRATION> m_registrations;
    KEL_EXTENSION_MODULE m_module;
    bool m_bound = false;
};

TEST(UserRuleClasses, EveryAliasCreatesItsClassWithItsBase)
{
    // Declared first so that the module stays active until the end of the test; the lookups and
    // creations below depend on it.
    ModelClasses classes;
    ASSERT_TRUE(classes.bound());
    // The loop below would pass just as well with a row missing from the table, so the count is
    // checked on its own.
    EXPECT_EQ(std::size(kRows), 38u);
    for (const Row& row : kRows) {
        const QString alias = QString::fromLatin1(row.alias);
        // The lookup returns the class name in upper case: "Init Equipment" gives
        // "CUSERRULEINITEQUIPMENT". The table's name is raised to upper case for the comparison.
        const QString className = CAppDynamic::GetClassByAlias(alias, QStringLiteral("Rule "));
        EXPECT_EQ(className.toStdString(), QString::fromLatin1(row.className).toUpper().toStdString())
            << row.alias;
        CAppRule* rule = nullptr;
        // Creation takes the name in its mixed case. A failure ends the test here, because the
        // lines below use the created object.
        ASSERT_TRUE(CAppDynamic::CreateByName<CAppRule>(rule, QString::fromLatin1(row.className)))
            << row.alias;
        const CAppRuntimeClass* created = rule->GetRuntimeClass();
        // The runtime class keeps the original spelling, so this comparison is case-sensitive,
        // unlike the one for the alias.
        EXPECT_EQ(created->GetClassName().toStdString(), row.className) << row.alias;
        ASSERT_NE(created->GetBaseClass(), nullptr) << row.alias;
        // GetBaseClass goes up one step only. A class put between the rule and the listed base
        // would therefore fail here.
        EXPECT_EQ(created->GetBaseClass()->GetClassName().toStdString(), row.base) << row.alias;
        // The created object belongs to the caller and is freed before the next row.
        delete rule;
    }
}

} // namespace
