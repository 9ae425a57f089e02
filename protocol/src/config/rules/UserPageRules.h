#pragma once
// The rules that decide which pages the configuration tree's nodes offer,
// remember and check the catalog/product display choice, expand the tree
// when it is activated and let every node through on insertion.

#include "BaseDllRules.h"

#include "CAppDynamic.h"
#include "CAppRuleCheckParam.h"
#include "CAppRuleFilter.h"
#include "CAppRuleInitParam.h"
#include "UserRuleBoilerplate.h"

// "DISPLAY_CATALOG_PRODUCT" as it was when the display-option page was last
// prepared; a change is measured against it when the page is left.
extern qint32 g_nDisplayCatalogProduct;

// "Init Equipment": a device's page with the framework's defaults.
class CUserRuleInitEquipment : public CAppRuleInitParam
{
    USER_RULE_CLASS_BODY(CUserRuleInitEquipment)
};

// "Rule Init Display Option": remembers the display choice.
class CUserRuleInitDisplayOption : public CAppRuleInitParam
{
    USER_RULE_CLASS_BODY(CUserRuleInitDisplayOption)
    int ShowLink() override;
};

// "Rule Valid Display Option": relabels the chassis and module nodes and
// rebuilds the library and network trees when the choice changed.
class CUserRuleValidDisplayOption : public CAppRuleCheckParam
{
    USER_RULE_CLASS_BODY(CUserRuleValidDisplayOption)
    int IsValid() override;
};

// "Init Module": a module's page only for a module with an EDS file, in the
// slot it connects through.
class CUserRuleInitModule : public CAppRuleInitParam
{
    USER_RULE_CLASS_BODY(CUserRuleInitModule)
    int ShowLink() override;
};

// "Rule Init Channel Properties": the channel page is always offered.
class CUserRuleInitChannelProperties : public CAppRuleInitParam
{
    USER_RULE_CLASS_BODY(CUserRuleInitChannelProperties)
    int ShowLink() override;
};

// "Rule Valid Chan General Tab": accepts always.
class CUserRuleValidChanGeneralTab : public CAppRuleCheckParam
{
    USER_RULE_CLASS_BODY(CUserRuleValidChanGeneralTab)
    int IsValid() override;
};

// "Rule Sort Expand": after each activation, expands the module address and
// channel nodes and sorts the devices under the module address by label.
class CUserRuleSortExpandTree : public CBaseRuleSortExpandTree
{
    USER_RULE_CLASS_BODY(CUserRuleSortExpandTree)
    void Run() override;
    // Sorts the siblings of the item by label, unless their parent is the
    // module address node.
    void OnItem(HTREEITEM item) override;
};

// "Rule Node Insert Configuration": lets every node through unchanged.
class CUserRuleInsertNodeConfiguration : public CAppRuleFilter
{
    USER_RULE_CLASS_BODY(CUserRuleInsertNodeConfiguration)
    CAppParam* Find(CAppParam* param, unsigned index) override;
};

const CAppDynamic::ST_REGISTRATION& GetInitEquipmentRegistration();
const CAppDynamic::ST_REGISTRATION& GetInitDisplayOptionRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidDisplayOptionRegistration();
const CAppDynamic::ST_REGISTRATION& GetInitModuleRegistration();
const CAppDynamic::ST_REGISTRATION& GetInitChannelPropertiesRegistration();
const CAppDynamic::ST_REGISTRATION& GetValidChanGeneralTabRegistration();
const CAppDynamic::ST_REGISTRATION& GetSortExpandTreeRegistration();
const CAppDynamic::ST_REGISTRATION& GetInsertNodeConfigurationRegistration();
