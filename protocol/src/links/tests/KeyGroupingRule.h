#pragma once
// A grouping rule for the display options of the link tests and the link
// benchmark: a node's group is the value of its member that the key list
// names at the level asked for.

#include "CAppParamGroup.h"
#include "CAppRuleFilter.h"

namespace korvo::test {

class KeyGroupingRule : public CAppRuleFilter
{
    KEL_DECLARE_DYNCREATE(KeyGroupingRule)

public:
    CAppParam* Find(CAppParam* param, unsigned index) override
    {
        CAppParamGroup* group = param ? param->GetGroup() : nullptr;
        CAppParam* found = nullptr;
        if (!group || index >= GetCount() || !group->GetAt<CAppParam>(GetValue(index), found))
            return nullptr;
        return found;
    }

private:
    friend class ::CAppDynamic;
    static void _ResourcesInit(CAppResources*) {}
};

} // namespace korvo::test
