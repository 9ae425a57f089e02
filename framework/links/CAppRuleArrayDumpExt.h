#pragma once
// The value rule that shows every byte of an array parameter as two
// upper-case hexadecimal digits and a space.

#include "CAppRuleValue.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppRuleArrayDumpExt : public CAppRuleValue
{
    KEL_DECLARE_DYNCREATE(CAppRuleArrayDumpExt)

public:
    // A parameter that is not an array raises "Bad pointer".
    QString GetValue(CAppParam* param) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
