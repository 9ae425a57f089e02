#include "CAppRuleFilterByKeyInParam.h"

#include "CAppException.h"
#include "CAppParamListKey.h"
#include "CAppParamGroup.h"
#include "CAppEmptyProfile.h"
#include "CAppRuleTexts.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleFilterByKeyInParam, CAppRuleFilter)

CAppParam* CAppRuleFilterByKeyInParam::Find(CAppParam* param, unsigned index)
{
    if (!param)
        KEL_THROW(kel::detail::kBadPointerText);
    CAppParamGroup* group = param->GetGroup();
    if (!group || index >= GetCount())
        return nullptr;
    // The parameter found is what a grouping shows: its value names the
    // level (a vendor, a device type) the parameter is shown under.
    CAppParam* found = nullptr;
    return group->GetAt<CAppParam>(GetValue(index), found) ? found : nullptr;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleFilterByKeyInParam)
