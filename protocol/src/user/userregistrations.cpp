#include "userregistrations.h"

#include "userconfig.h"

#include "baseregistrations.h"

void RegisterUserModelClasses()
{
    SetModelRegistration(u"CUserRuleLoadSave", GetUserLoadSaveRegistration());
}
