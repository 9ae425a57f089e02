#pragma once
// The rule that writes the listing of one node, named by the "SYS_LISTING"
// entry of the node's profile; the base writes nothing.

#include "CAppRule.h"
#include "UserRuleBoilerplate.h"

class CAppParamGroup;
class CBaseLstFile;

class CBaseRuleListing : public CAppRule
{
    USER_RULE_CLASS_BODY(CBaseRuleListing)
    virtual void WriteNode(CAppParamGroup* node, CBaseLstFile* file);
    // 1 when the node's "EQUIPMENT STATE" is 1.
    virtual int IsListed(CAppParamGroup* node);
};

const CAppDynamic::ST_REGISTRATION& GetRuleListingRegistration();
