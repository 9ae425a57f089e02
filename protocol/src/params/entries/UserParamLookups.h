#pragma once
// Lookups of EDS entry objects by key path in a group: the typed lookups of
// the assembly, variant, proxy and enumeration classes (0 when absent, 1
// with the object; an object of another class raises "Not an derived class
// for this pointer"), and setting a parameter from a narrow text.

#include "CAppParamGroup.h"
#include "UserParamAssembly.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamProx.h"
#include "UserParamVariant.h"

extern template int CAppParamGroup::GetAt<CUserParamAssembly>(const QString&, CUserParamAssembly*&);
extern template int CAppParamGroup::GetAt<CUserParamVariant>(const QString&, CUserParamVariant*&);
extern template int CAppParamGroup::GetAt<CUserParamProx>(const QString&, CUserParamProx*&);
extern template int CAppParamGroup::GetAt<CUserParamEnumSingleEIP>(const QString&, CUserParamEnumSingleEIP*&);

// Sets the parameter at the path from the text (in the 8-bit code page):
// 1 when the parameter exists, else 0.
int FindSetStringValueA(CAppParamGroup* group, const QString& path, const char* text);
