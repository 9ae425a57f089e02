#pragma once
// The listings of the module's own nodes: "Rule EIP Slave Lst" a local
// slave with its assemblies, "Rule EIP Target Class1 Tag Lst" a class-1
// tag target with its fixed tag description.

#include "CUserRuleLstTls.h"

class CUserRuleEIPSlaveLst : public CUserRuleLstTls
{
    USER_RULE_CLASS_BODY(CUserRuleEIPSlaveLst)
    void WriteNode(CAppParamGroup* node, CBaseLstFile* file) override;
    void WriteAssembly(CAppParamGroup* assembly, CBaseLstFile* file);
};

class CUserRuleClass1Tag : public CUserRuleLstTls
{
    USER_RULE_CLASS_BODY(CUserRuleClass1Tag)
    void WriteNode(CAppParamGroup* node, CBaseLstFile* file) override;
};

const CAppDynamic::ST_REGISTRATION& GetRuleEIPSlaveLstRegistration();
const CAppDynamic::ST_REGISTRATION& GetRuleClass1TagRegistration();
