#pragma once
// The rules that declare a device and its modules to the console's item
// interface: EtherNet/IP devices with their connections and chassis
// modules, local slaves with their assemblies, and devices without
// modules. The library registers them, but nothing in it creates them:
// the rack-optimisation flag they keep stays 0.

#include "BaseDllRules.h"

#include "CAppDynamic.h"
#include "UserRuleBoilerplate.h"

// "Rule Interface Tag EthernetIP".
class CUserRuleInterfaceTagEthernetIP : public CBaseRuleInterfaceTagConsole
{
    USER_RULE_CLASS_BODY(CUserRuleInterfaceTagEthernetIP)
    // Declares also a device without a number; afterwards the modules' rack
    // connections no longer ask for items.
    int Declare(CAppParam* previous, CBaseLnkConfig* link) override;
    // The device's connections, then those of each module with an EDS file
    // of its own, by slot.
    void DeclareModules() override;

    // One node's connections, in order; a connection without its sizes ends
    // the node's declaration with a message to the output.
    void DeclareNodeConnections(CAppParamGroup* node);
    void ResetModuleGenerateItems();
};

// "Rule Interface Tag Slave EIP": the assemblies of a local slave.
class CUserRuleInterfaceTagSlaveEIP : public CBaseRuleInterfaceTagConsole
{
    USER_RULE_CLASS_BODY(CUserRuleInterfaceTagSlaveEIP)
    // A malformed assembly throws.
    void DeclareModules() override;
};

// "Interface Tag Name EIP": a device without modules.
class CUserRuleInterfaceTagNameEIP : public CBaseRuleInterfaceTagConsole
{
    USER_RULE_CLASS_BODY(CUserRuleInterfaceTagNameEIP)
    void DeclareModules() override;
};

// A size in bytes as the bits the item interface takes, kept within its
// range.
int DeclaredBits(qint64 bytes);

const CAppDynamic::ST_REGISTRATION& GetInterfaceTagEthernetIPRegistration();
const CAppDynamic::ST_REGISTRATION& GetInterfaceTagSlaveEIPRegistration();
const CAppDynamic::ST_REGISTRATION& GetInterfaceTagNameEIPRegistration();
