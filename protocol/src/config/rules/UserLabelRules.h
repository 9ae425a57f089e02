#pragma once
// The labels of the configuration tree's nodes: the channel, the module
// address, devices, chassis modules, local slaves and class-1 tag targets.
// Each rule receives the node's parameter and changes nothing.

#include "CAppDynamic.h"
#include "CAppRuleValue.h"
#include "UserRuleBoilerplate.h"

#define USER_LABEL_RULE(ClassName)                                                                           \
    class ClassName : public CAppRuleValue                                                                   \
    {                                                                                                        \
        USER_RULE_CLASS_BODY(ClassName)                                                                      \
        QString GetValue(CAppParam* node) override;                                                          \
    };

// "Rule Channel Node Name": "Ethernet: " and the baud rate.
USER_LABEL_RULE(CUserRuleNameChannelNode)
// "Rule TCPIP Node Name": the address mode, " - " and the module's address.
USER_LABEL_RULE(CUserRuleNameTCPIPNode)
// "Rule Host IP Equipment Name": the device label.
USER_LABEL_RULE(CUserRuleHostIPNameEquipment)
// "Rule Tree Module Name": a chassis module's slot and name.
USER_LABEL_RULE(CUserRuleTreeModuleName)
// "Rule EIP Slave": the optional number and the name of a local slave.
USER_LABEL_RULE(CUserEIPSlave)
// "Rule EIP Target Class1 Tag": the same for a class-1 tag target.
USER_LABEL_RULE(CUserEIPTargetClass1TagName)

// "[%03u] " when the display options show numbers (or have no say), then
// the node's untranslated name.
QString NumberedNodeLabel(CAppParam* node);

const CAppDynamic::ST_REGISTRATION& GetNameChannelNodeRegistration();
const CAppDynamic::ST_REGISTRATION& GetNameTCPIPNodeRegistration();
const CAppDynamic::ST_REGISTRATION& GetHostIPNameEquipmentRegistration();
const CAppDynamic::ST_REGISTRATION& GetTreeModuleNameRegistration();
const CAppDynamic::ST_REGISTRATION& GetEIPSlaveRegistration();
const CAppDynamic::ST_REGISTRATION& GetEIPTargetClass1TagNameRegistration();
