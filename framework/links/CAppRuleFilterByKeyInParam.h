#pragma once
// Passes the groups that hold a parameter at the key path of the list
// entry at the index asked, answering that parameter (a grouping shows
// its value).

#include "CAppRuleFilter.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleFilterByKeyInParam : public CAppRuleFilter
{
    KEL_DECLARE_DYNCREATE(CAppRuleFilterByKeyInParam)

public:
    CAppParam* Find(CAppParam* param, unsigned index) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
