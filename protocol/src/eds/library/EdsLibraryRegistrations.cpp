#include "EdsLibraryRegistrations.h"

#include "CUserRuleLoadEds.h"
#include "EdsLibraryTreeRules.h"

#include "baseregistrations.h"

void InstallDeviceLibraryRegistrations()
{
    SetUnitRegistration(57, KEL_REGISTRATION_ROW(CUserRuleInsertNode));
    SetUnitRegistration(58, KEL_REGISTRATION_ROW(CUserRuleLoadEds));
    SetUnitRegistration(59, KEL_REGISTRATION_ROW(CUserRuleExpandLibrary));
}
