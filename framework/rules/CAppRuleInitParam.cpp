/*
 * Leaves both page hooks empty, so an override need not call them.
 */
#include "CAppRuleInitParam.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleInitParam, CAppRule)

void CAppRuleInitParam::InitializePage() {}

void CAppRuleInitParam::ActivePage() {}

int CAppRuleInitParam::ShowLink()
{
    return 1;
}
