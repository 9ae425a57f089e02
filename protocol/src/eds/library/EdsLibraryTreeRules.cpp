/*
 * Registers three rules that shape how the device library appears in its tree. One passes each
 * node through, one sorts and collapses branches, and one composes the node text. The last two
 * both read the filter of the equipment list link, where value 2 selects the view by file name: it
 * turns sorting off and puts the file name in front of the text.
 */
#include "EdsLibraryTreeRules.h"

#include "CAppCtrlTreeViewNode.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceQueries.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"

namespace {

constexpr char kSource[] = "EdsLibraryTreeRules";
constexpr unsigned kFileNameView = 2;

// Null resources and a refused profile end in the same bad pointer error.
void CreateProfile(CAppResources* resources, const char* name)
{
    if (!resources || !resources->CreateProfile(QString::fromLatin1(name)))
        ::RaiseBadPointer(kSource, __LINE__);
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CUserRuleInsertNode, CAppRuleFilter)
KEL_IMPLEMENT_REGISTER(CUserRuleInsertNode, u"Rule Node Insert")
KEL_IMPLEMENT_DYNCREATE(CUserRuleExpandLibrary, CBaseRuleSortExpandTree)
KEL_IMPLEMENT_REGISTER(CUserRuleExpandLibrary, u"Rule Display Eds")
KEL_IMPLEMENT_DYNCREATE(CUserRuleEDSNodeName, CAppRuleValue)
KEL_IMPLEMENT_REGISTER(CUserRuleEDSNodeName, u"Rule eds Node Name")

void CUserRuleInsertNode::_ResourcesInit(CAppResources* resources)
{
    CreateProfile(resources, "CUserRuleInsertNode");
}

void CUserRuleExpandLibrary::_ResourcesInit(CAppResources* resources)
{
    CreateProfile(resources, "CUserRuleExpandLibrary");
}

void CUserRuleEDSNodeName::_ResourcesInit(CAppResources* resources)
{
    CreateProfile(resources, "CUserRuleEDSNodeName");
}

// Hands back its argument unchanged, so this filter drops no node.
CAppParam* CUserRuleInsertNode::Find(CAppParam* param, unsigned)
{
    return param;
}

int CUserRuleExpandLibrary::SortExpand()
{
    CBaseLnkConfig* library = GetEquipListLink();
    const unsigned option = library ? library->GetFilter() : 0;
    CTreeCtrlInterface* tree = m_pNode ? m_pNode->GetTreeCtrl() : nullptr;
    // The file name view keeps its order and expansion; the option is returned in either case.
    if (option == kFileNameView || !tree)
        return static_cast<int>(option);
    CAppCtrlTreeViewNode::Position position = m_pNode->GetStartPosition();
    while (position) {
        QString key;
        HTREEITEM item = nullptr;
        m_pNode->GetNextAssoc(position, key, item);
        // Sorting comes before the parameter test, so an item without a parameter still has its
        // children sorted. Only the LIBRARY node's own children keep their order.
        if (key.compare(QStringLiteral("LIBRARY"), Qt::CaseInsensitive) != 0)
            tree->SortChildren(item);
        CAppParam* param = m_pNode->GetItemParam(item);
        if (!param)
            continue;
        const QString alias = param->GetAlias();
        if (alias == QStringLiteral("Vendor Name") || alias == QStringLiteral("Device Type"))
            tree->Expand(item, TVE_COLLAPSE);
    }
    return static_cast<int>(option);
}

QString CUserRuleEDSNodeName::GetValue(CAppParam* param)
{
    if (!param)
        return QString();
    QString text = param->GetName();
    QString fileName;
    CAppParamGroup* group = param->GetGroup();
    // A node without a group or without INF_FILE_NAME, such as a plain folder node, shows its
    // ordinary name.
    if (!group || !group->FindFmtValue(QStringLiteral("INF_FILE_NAME"), fileName, nullptr))
        return text;
    GetNodeDisplayName(param, text);
    CBaseLnkConfig* library = GetEquipListLink();
    // With file a.eds and display name Drive, the file name view shows a.eds, three spaces, then
    // Drive.
    if (library && library->GetFilter() == kFileNameView && !fileName.isEmpty())
        text = fileName + QStringLiteral("   ") + text;
    return text;
}
