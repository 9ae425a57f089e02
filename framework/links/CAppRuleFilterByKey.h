#pragma once
// Passes the parameters whose key the list holds (its strings read as
// patterns).

#include "CAppRuleFilter.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleFilterByKey : public CAppRuleFilter
{
    KEL_DECLARE_DYNCREATE(CAppRuleFilterByKey)

public:
    CAppParam* Find(CAppParam* param, unsigned index) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
