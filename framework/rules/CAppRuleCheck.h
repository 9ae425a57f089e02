#pragma once
// The rule that a profile's SYS_CHECK_RULE names: checks a parameter tree.

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleCheck : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CAppRuleCheck)

public:
    // Raises "Base class call not allowed": every check rule supplies it.
    virtual void Check(CAppParam* param);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
