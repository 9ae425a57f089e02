#pragma once
// The icons of the device and module nodes: the configuration tree's follow
// the diagnostic state while the diagnostic mode runs and the device's own
// state otherwise; the network list's tell whether a detected device has
// an EDS file. Each rule answers the name of an entry of the icon list its
// profile gives; an index past the list's end gives its first entry, since
// the index may come from a channel file.

#include "UserRuleBoilerplate.h"

#include "BaseDllRules.h"

#include <QString>

// A module of a chassis: its "STATE_FOR_DIAG" in the diagnostic mode, else
// the first icon.
class CUserRuleModuleIcon : public CBaseRuleValueEquipmentIcon
{
    USER_RULE_CLASS_BODY(CUserRuleModuleIcon)
    QString GetValue(CAppParam* param) override;
};

// A device, local slave or class 1 tag target with a device number: its
// "STATE_FOR_DIAG" in the diagnostic mode, its "EQUIPMENT STATE" otherwise;
// a node without a number the first icon.
class CUserRuleDeviceIconDiag : public CBaseRuleValueEquipmentIcon
{
    USER_RULE_CLASS_BODY(CUserRuleDeviceIconDiag)
    QString GetValue(CAppParam* param) override;
};

// A detected device of the network list: the third icon without an EDS
// file, the second with one.
class CUserRuleValueEquipmentIcon : public CBaseRuleValueEquipmentIcon
{
    USER_RULE_CLASS_BODY(CUserRuleValueEquipmentIcon)
    QString GetValue(CAppParam* param) override;
};

// The equipment key of a device by its network type ("ISO" or another) and
// its equipment type (1 server, 2 client); empty for any other type.
QString GetEquipTypeKey(const QString& networkType, int equipType);

const CAppDynamic::ST_REGISTRATION& GetModuleIconRegistration();
const CAppDynamic::ST_REGISTRATION& GetDeviceIconDiagRegistration();
const CAppDynamic::ST_REGISTRATION& GetNetEquipmentIconRegistration();
