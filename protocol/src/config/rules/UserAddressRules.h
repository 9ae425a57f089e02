#pragma once
// The rules of the configuration tree that look after IP addresses: a new
// device's default address, the module address node's page and check, the
// address and DNS fields of an address setting group, and the characters of
// host and domain names.

#include "CAppDynamic.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleInitParam.h"
#include "UserRuleBoilerplate.h"

// "Rule Default Ip Address": the rule's parameter is a device's address.
class CUserRuleDefautIpAddr : public CAppRuleInitParam
{
    USER_RULE_CLASS_BODY(CUserRuleDefautIpAddr)
    void InitializePage() override;
};

// "Rule Init Page Board Address": the rule's parameter is the "TCPIP" group.
class CUserRuleInitTCPIPProperties : public CAppRuleInitParam
{
    USER_RULE_CLASS_BODY(CUserRuleInitTCPIPProperties)
    void InitializePage() override;
};

// "Rule Valid TCPIP Node": the rule's parameter is the "TCPIP" group.
class CUserRuleCheckTCPIPNode : public CAppRuleCheckParam
{
    USER_RULE_CLASS_BODY(CUserRuleCheckTCPIPNode)
    int IsValid() override;
};

// "Rule Valid AddressTypePortConf": the edited parameter is the address type.
USER_VALUE_RULE(CUserRuleValidAddressTypePortConf)

// "Rule Valid DNS": the edited parameter is the DNS switch.
USER_VALUE_RULE(CUserRuleValidDns)

// "Rule Valid Host": no character above code 255.
USER_VALUE_RULE(CUserRuleValidHost_Name)

// "Rule Valid Domain": no character above code 255.
USER_VALUE_RULE(CUserRuleValidDomain_Name)

// The registration records of the seven rules, for the load sequence.
const CAppDynamic::ST_REGISTRATION& GetDefautIpAddrRegistration();
const CAppDynamic::ST_REGISTRATION& GetInitTCPIPPropertiesRegistration();
const CAppDynamic::ST_REGISTRATION& GetCheckTCPIPNodeRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidAddressTypeRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidDnsRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidHostNameRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidDomainNameRegistration();
