#pragma once
// Passes the parameters whose alias the list holds (its strings read as
// patterns).

#include "CAppRuleFilter.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleFilterByAlias : public CAppRuleFilter
{
    KEL_DECLARE_DYNCREATE(CAppRuleFilterByAlias)

public:
    CAppParam* Find(CAppParam* param, unsigned index) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
