#pragma once
// The rule that answers a yes/no question about a parameter: which parameters
// a binary save writes, whether a parameter is editable in place.

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleParam : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CAppRuleParam)

public:
    // Raises "Base class call not allowed": every such rule supplies it.
    virtual int Run(CAppParam* param);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
