/*
 * Passes the registrations of four rule classes, fetched from the configuration and keying code,
 * to SetModelRegistration, each under its class name.
 */
#include "userregistrations.h"

#include "userconfig.h"
#include "userkeyingrules.h"

#include "baseregistrations.h"

void RegisterUserModelClasses()
{
    SetModelRegistration(u"CUserRuleCustomValidKeying", GetCustomValidKeyingRegistration());
    SetModelRegistration(u"CUserRuleValidKeying", GetValidKeyingRegistration());
    SetModelRegistration(u"CUserRuleValidCustomKeying", GetValidCustomKeyingRegistration());
    SetModelRegistration(u"CUserRuleLoadSave", GetUserLoadSaveRegistration());
}
