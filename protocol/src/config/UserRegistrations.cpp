/*
 * Finds the registration that belongs to a load row for the classes of the user model. A row
 * number is first turned into a class name through the load rows, then the name is looked up in a
 * fixed table whose entries hold a function that yields the registration. RegisterUserModelClasses
 * hands this lookup to the entry layer, which has to happen before rows are asked for. No result
 * is kept between calls, so each lookup searches again.
 */
#include "UserRegistrations.h"

#include "UserAddressRules.h"
#include "UserConfig.h"
#include "UserConnectionRules.h"
#include "UserInterfaceTagRules.h"
#include "UserKeyingRules.h"
#include "UserLabelRules.h"
#include "UserNodeManagement.h"
#include "UserPageRules.h"

#include "BaseRegistrations.h"

#include <QString>

namespace {

// Pairs a class name with the function that yields its registration; the lookup calls that
// function only once the name has matched.
struct ModelClass
{
    const char16_t* className;
    const CAppDynamic::ST_REGISTRATION& (*registration)();
};

// A new class needs an entry here and a REGISTRATION load row with the same name. The match is
// exact and case-sensitive, so spellings such as "Defaut" and "Transfert" have to agree with the
// load rows, or the row yields null.
const ModelClass kModelClasses[] = {
    {u"CUserRuleCustomValidKeying", &GetCustomValidKeyingRegistration},
    {u"CUserRuleValidKeying", &GetValidKeyingRegistration},
    {u"CUserRuleValidCustomKeying", &GetValidCustomKeyingRegistration},
    {u"CUserRuleDefautIpAddr", &GetDefautIpAddrRegistration},
    {u"CUserRuleInitTCPIPProperties", &GetInitTCPIPPropertiesRegistration},
    {u"CUserRuleValidAddressTypePortConf", &GetValidAddressTypeRegistration},
    {u"CUserRuleValidDns", &GetValidDnsRegistration},
    {u"CUserRuleValidSymbolDevice", &GetValidSymbolDeviceRegistration},
    {u"CUserRuleValidHost_Name", &GetValidHostNameRegistration},
    {u"CUserRuleValidDomain_Name", &GetValidDomainNameRegistration},
    {u"CUserRuleValidParamString", &GetValidParamStringRegistration},
    {u"CUserRuleValidTransfert", &GetValidTransfertRegistration},
    {u"CUserRuleValidInhibitActivation", &GetValidInhibitActivationRegistration},
    {u"CUserRuleValidInhibitTime", &GetValidInhibitTimeRegistration},
    {u"CUserRuleValidRPI", &GetValidRpiRegistration},
    {u"CUserRuleValidTrigger", &GetValidTriggerRegistration},
    {u"CUserRuleCheckTCPIPNode", &GetCheckTCPIPNodeRegistration},
    {u"CUserRuleLoadSave", &GetUserLoadSaveRegistration},
    {u"CUserRuleInitEquipment", &GetInitEquipmentRegistration},
    {u"CUserRuleInitDisplayOption", &GetInitDisplayOptionRegistration},
    {u"CUserRuleInitModule", &GetInitModuleRegistration},
    {u"CUserRuleInitChannelProperties", &GetInitChannelPropertiesRegistration},
    {u"CUserRuleValidChanGeneralTab", &GetValidChanGeneralTabRegistration},
    {u"CUserRuleSortExpandTree", &GetSortExpandTreeRegistration},
    {u"CUserRuleInsertNodeConfiguration", &GetInsertNodeConfigurationRegistration},
    {u"CUserRuleNameChannelNode", &GetNameChannelNodeRegistration},
    {u"CUserRuleNameTCPIPNode", &GetNameTCPIPNodeRegistration},
    {u"CUserRuleHostIPNameEquipment", &GetHostIPNameEquipmentRegistration},
    {u"CUserEIPSlave", &GetEIPSlaveRegistration},
    {u"CUserEIPTargetClass1TagName", &GetEIPTargetClass1TagNameRegistration},
    {u"CUserRuleInterfaceTagSlaveEIP", &GetInterfaceTagSlaveEIPRegistration},
    {u"CUserRuleInterfaceTagNameEIP", &GetInterfaceTagNameEIPRegistration},
    {u"CUserRuleInterfaceTagEthernetIP", &GetInterfaceTagEthernetIPRegistration},
    {u"CUserRuleValidDisplayOption", &GetValidDisplayOptionRegistration},
    {u"CUserRuleTreeModuleName", &GetTreeModuleNameRegistration},
    {u"CUserRuleAddSubNode", &GetAddSubNodeRegistration},
    {u"CUserRuleNodeChassis", &GetNodeChassisRegistration},
    {u"CUserRuleNodeModule", &GetNodeModuleRegistration},
};

const ST_LOAD_ROW* registrationRow(int row)
{
    // The kind is tested as well as the number, so a row of another kind with the same number is
    // passed over. The result points into the load rows, which must therefore outlive this call.
    for (const ST_LOAD_ROW& candidate : GetLoadRows())
        if (candidate.m_nKind == ST_LOAD_ROW::REGISTRATION && candidate.m_nRow == row)
            return &candidate;
    return nullptr;
}

} // namespace

const CAppDynamic::ST_REGISTRATION* GetUserModelRegistration(int row)
{
    const ST_LOAD_ROW* found = registrationRow(row);
    if (!found || !found->m_lpszName)
        return nullptr;
    const QString name = QString::fromUtf16(found->m_lpszName);
    for (const ModelClass& model : kModelClasses)
        if (name == QString::fromUtf16(model.className))
            return &model.registration();
    return nullptr;
}

void RegisterUserModelClasses()
{
    AddRowRegistrationSource(&GetUserModelRegistration);
}
