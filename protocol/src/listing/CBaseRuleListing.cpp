/*
 * Supplies the do-nothing WriteNode that concrete listing rules override, and a state test on a
 * node.
 */
#include "CBaseRuleListing.h"

#include "BaseHostMessages.h"
#include "UserRuleBoilerplate.h"

#include "CAppParamGroup.h"

USER_RULE_DEFINE(CBaseRuleListing, CAppRule, u"", GetRuleListingRegistration)

void CBaseRuleListing::WriteNode(CAppParamGroup* node, CBaseLstFile* file)
{
    (void)node;
    (void)file;
}

int CBaseRuleListing::IsListed(CAppParamGroup* node)
{
    if (!node)
        RaiseBadPointer("CBaseRuleListing", __LINE__);
    // A node without the value counts as not listed, like one with another state.
    quint32 state = 0;
    return node->GetValue(QStringLiteral("EQUIPMENT STATE"), state) && state == 1 ? 1 : 0;
}
