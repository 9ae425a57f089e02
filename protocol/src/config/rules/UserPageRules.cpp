/*
 * Answers the framework's questions about pages, tree order and insertion. ShowLink returns 1 to
 * offer a page and 0 to withhold it, IsValid returns 1 to accept, and Find hands back the
 * parameter it was given. The display-option rule also leaves its reading in
 * g_nDisplayCatalogProduct, which outlives the rule object. The tree rule works on the node in
 * m_pNode: Run handles the whole tree, OnItem the surroundings of one item.
 */
#include "UserPageRules.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "CAppCtrlTreeViewNode.h"

#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleInitEquipment, CAppRuleInitParam, u"Init Equipment", GetInitEquipmentRegistration)
USER_RULE_DEFINE(CUserRuleInitDisplayOption, CAppRuleInitParam, u"Rule Init Display Option",
                 GetInitDisplayOptionRegistration)
USER_RULE_DEFINE(CUserRuleInitModule, CAppRuleInitParam, u"Init Module", GetInitModuleRegistration)
USER_RULE_DEFINE(CUserRuleInitChannelProperties, CAppRuleInitParam, u"Rule Init Channel Properties",
                 GetInitChannelPropertiesRegistration)
USER_RULE_DEFINE(CUserRuleValidChanGeneralTab, CAppRuleCheckParam, u"Rule Valid Chan General Tab",
                 GetValidChanGeneralTabRegistration)
USER_RULE_DEFINE(CUserRuleSortExpandTree, CBaseRuleSortExpandTree, u"Rule Sort Expand",
                 GetSortExpandTreeRegistration)
USER_RULE_DEFINE(CUserRuleInsertNodeConfiguration, CAppRuleFilter, u"Rule Node Insert Configuration",
                 GetInsertNodeConfigurationRegistration)

qint32 g_nDisplayCatalogProduct = 0;

namespace {

using namespace userkeys;

const QString kCatalogChoice = QStringLiteral("DISPLAY_CATALOG_PRODUCT");
const QString kConnectingSlot = QStringLiteral("CONNECTING_SLOT");
const QString kMultipleSlot = QStringLiteral("MULTIPLE_SLOT");

// The value at the path; 0 when the path names nothing.
quint32 valueOrZero(CAppParamGroup* group, const QString& path)
{
    quint32 value = 0;
    // The reset to 0 also covers a parameter that exists but whose value cannot be read.
    if (!ParamAt<CAppParam>(group, path) || !group->GetValue(path, value))
        value = 0;
    return value;
}

} // namespace

int CUserRuleInitDisplayOption::ShowLink()
{
    CAppParamGroup* options = GetParam() ? GetParam()->GetGroup() : nullptr;
    qint32 choice = 0;
    // When the option is missing or unreadable, the choice remembered earlier stays in place and
    // the page is still offered.
    if (ParamAt<CAppParam>(options, kCatalogChoice) && options->GetValue(kCatalogChoice, choice))
        g_nDisplayCatalogProduct = choice;
    return 1;
}

int CUserRuleInitModule::ShowLink()
{
    // No parameter at all offers the page, whereas a parameter without an EDS file name withholds
    // it.
    if (!GetParam())
        return 1;
    CAppParamGroup* module = GetParam()->GetGroup();
    QString file;
    if (!ParamAt<CAppParam>(module, kEdsFile) || !module->GetValue(kEdsFile, file) || file.isEmpty())
        return 0;
    // Slots 3 and 3 offer the page, 3 and 4 do not. Two missing slots both count as 0, so they are
    // equal and the page is offered.
    return valueOrZero(module, kConnectingSlot) == valueOrZero(module, kMultipleSlot) ? 1 : 0;
}

int CUserRuleInitChannelProperties::ShowLink()
{
    return 1;
}

int CUserRuleValidChanGeneralTab::IsValid()
{
    return 1;
}

void CUserRuleSortExpandTree::Run()
{
    CTreeCtrlInterface* tree = m_pNode ? m_pNode->GetTreeCtrl() : nullptr;
    if (!tree)
        return;
    HTREEITEM moduleAddress = nullptr;
    QString key;
    HTREEITEM item = nullptr;
    // GetNextAssoc moves position on and the loop ends when it becomes null. The address node is
    // just noted here and sorted after the walk, so the order in which the two keys turn up does
    // not matter.
    for (CAppCtrlTreeViewNode::Position position = m_pNode->GetStartPosition(); position;) {
        m_pNode->GetNextAssoc(position, key, item);
        if (key == kTcpIp)
            moduleAddress = item;
        if (key == kTcpIp || key == kChannel)
            m_pNode->Expand(item, TVE_EXPAND);
    }
    if (moduleAddress)
        tree->SortChildren(moduleAddress);
}

void CUserRuleSortExpandTree::OnItem(HTREEITEM item)
{
    CTreeCtrlInterface* tree = m_pNode ? m_pNode->GetTreeCtrl() : nullptr;
    if (!tree || !item)
        return;
    const HTREEITEM parent = tree->GetParentItem(item);
    // An item without a parent stands at the top level, whose siblings are sorted through
    // TVI_ROOT.
    if (!parent) {
        tree->SortChildren(TVI_ROOT);
        return;
    }
    CAppParam* param = m_pNode->GetRecord(parent) ? m_pNode->GetRecord(parent)->GetParam() : nullptr;
    // A parent without a record or parameter cannot be the module address node, so its children
    // are sorted too.
    if (!param || param->GetKey() != kTcpIp)
        tree->SortChildren(parent);
}

CAppParam* CUserRuleInsertNodeConfiguration::Find(CAppParam* param, unsigned)
{
    return param;
}
