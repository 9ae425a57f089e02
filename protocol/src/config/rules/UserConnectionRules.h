#pragma once
// The rules of a connection's fields and of an EDS string parameter: the
// tag name (not empty, plain characters, unique among the devices of the
// same address), the RPI and the production inhibit time against each
// other, the trigger and the activation that show the inhibit fields, the
// transfer formats that fix the data sizes, and the string sizes of the EDS.
// Every refusal comes before any change.

#include "UserRuleBoilerplate.h"

#include "CAppRuleCheckParam.h"

#include <QString>

class CAppParamGroup;

// "Rule Valid Symbol Device": the edited parameter is a connection's tag name.
USER_VALUE_RULE(CUserRuleValidSymbolDevice)

// "Rule Valid RPI": the edited parameter is an RPI of a connection.
USER_VALUE_RULE(CUserRuleValidRPI)

// "Rule Valid Inhibit Time": the edited parameter is the production inhibit time.
USER_VALUE_RULE(CUserRuleValidInhibitTime)

// "Rule Valid Trigger": the edited parameter is the input trigger.
USER_VALUE_RULE(CUserRuleValidTrigger)

// "Rule Valid Inhibit Activation": the edited parameter is the activation.
USER_VALUE_RULE(CUserRuleValidInhibitActivation)

// "Rule Valid Transfert": the edited parameter is a transfer format.
USER_VALUE_RULE(CUserRuleValidTransfert)

// "Rule Valid Param String": the edited parameter is an EDS string.
USER_VALUE_RULE(CUserRuleValidParamString)

// 1 when no connection of the device or of its modules other than the
// edited one has the tag name; else the message and 0.
int CheckTagNameInDevice(CAppParamGroup* device, const QString& name, CAppParamGroup* edited);
// The same for the connections of one device or module.
int CheckTagNameInConnections(CAppParamGroup* group, const QString& name, CAppParamGroup* edited);

// The registration records of the seven rules, for the load sequence.
const CAppDynamic::ST_REGISTRATION& GetValidSymbolDeviceRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidRpiRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidInhibitTimeRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidTriggerRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidInhibitActivationRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidTransfertRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidParamStringRegistration();
