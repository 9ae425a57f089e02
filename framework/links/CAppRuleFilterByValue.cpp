/*
 * Reads one parameter of a group as text and compares it with the list's remaining entries.
 */
#include "CAppRuleFilterByValue.h"

#include "CAppException.h"
#include "CAppParamListKey.h"
#include "CAppParamGroup.h"
#include "CAppEmptyProfile.h"

KEL_IMPLEMENT_DYNCREATE(CAppRuleFilterByValue, CAppRuleFilter)

CAppParam* CAppRuleFilterByValue::Find(CAppParam* param, unsigned index)
{
    (void)index;
    CAppParamGroup* group = param ? param->GetGroup() : nullptr;
    const unsigned count = group ? GetCount() : 0;
    if (count == 0)
        return nullptr;
    QString text;
    if (!group->GetValue<QString>(GetValue(0), text))
        return nullptr;
    // Entry 0 was the key path, so the accepted texts start at 1; a list of one entry passes
    // nothing.
    for (unsigned i = 1; i < count; ++i) {
        if (text.compare(GetValue(i), Qt::CaseInsensitive) == 0)
            return param;
    }
    return nullptr;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppRuleFilterByValue)
