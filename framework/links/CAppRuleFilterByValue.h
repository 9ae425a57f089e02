#pragma once
// Passes the groups whose parameter at the list's first entry (a key path)
// has, as text, one of the following entries, case ignored.

#include "CAppRuleFilter.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleFilterByValue : public CAppRuleFilter
{
    KEL_DECLARE_DYNCREATE(CAppRuleFilterByValue)

public:
    CAppParam* Find(CAppParam* param, unsigned index) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
