#pragma once
// The rule that a profile's "_RULE" entries name: the text of a parameter.

#include "CAppRule.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppRuleValue : public CAppRule
{
    KEL_DECLARE_DYNCREATE(CAppRuleValue)

public:
    // Raises "Base class call not allowed": every value rule supplies it.
    virtual QString GetValue(CAppParam* param);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
