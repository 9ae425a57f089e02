#pragma once
// The rules the library description names for its tree: every node is
// inserted, and after each activation the tree is sorted and its vendor
// and device-type branches collapsed (unless the display option is the
// file-name view); each library entry shows its catalog or product name,
// behind its file name in the file-name view.

#include "BaseDllRules.h"

#include "CAppRuleFilter.h"
#include "CAppRuleValue.h"

class CUserRuleInsertNode : public CAppRuleFilter
{
    KEL_DECLARE_DYNCREATE(CUserRuleInsertNode)

public:
    CAppParam* Find(CAppParam* param, unsigned index) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class CUserRuleExpandLibrary : public CBaseRuleSortExpandTree
{
    KEL_DECLARE_DYNCREATE(CUserRuleExpandLibrary)

public:
    void Run() override { SortExpand(); }
    // The display option index of the library link.
    int SortExpand();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

class CUserRuleEDSNodeName : public CAppRuleValue
{
    KEL_DECLARE_DYNCREATE(CUserRuleEDSNodeName)

public:
    // The node text of a library entry.
    QString GetValue(CAppParam* param) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};
