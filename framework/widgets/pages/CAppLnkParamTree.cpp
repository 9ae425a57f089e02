/*
 * Shows a parameter group as a tree and opens the properties of its nodes. The steps build on each
 * other: creation reads the depth limit and the flat switch from the profile, initialisation makes
 * the tree control with that limit, and activation fills it through the inherited SetValue, nested
 * or flat. Labels, icons and change reports go back from a tree item to its parameter through
 * NodeParam, which raises an error when there is none.
 */
#include "CAppLnkParamTree.h"

#include "CAppCtrlTree.h"
#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppResources.h"
#include "CAppRuleCheckParam.h"
#include "CAppTools.h"

namespace {
constexpr unsigned kTreeBadPointerText = 57811;
constexpr unsigned kTreeToolTipText = 57731;
constexpr quint32 kTreeGroupReadOnly = 0x2;
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppLnkParamTree, CAppLnkSheet)

CAppLnkParamTree::CAppLnkParamTree() = default;

CAppLnkParamTree::~CAppLnkParamTree() = default;

void CAppLnkParamTree::OnUserCreate()
{
    AddView(kDialog, QString());
    CAppParamGroup* profile = GetProfile();
    if (!profile)
        return;
    CAppParam* found = nullptr;
    // The key is optional; without it the limit stays 0, which ShowGroupInTree takes as no limit.
    if (profile->GetAt<CAppParam>(QStringLiteral("SYS_MAX_LVL"), found) && found)
        profile->GetValue<quint32>(QStringLiteral("SYS_MAX_LVL"), m_dwMaxLevel);
    found = nullptr;
    // The mere presence of the key makes the tree flat; its value isn't read.
    if (profile->GetAt<CAppParam>(QStringLiteral("SYS_FLAT_TREE"), found) && found)
        m_bFlat = 1;
}

int CAppLnkParamTree::OnUserInit()
{
    auto* tree = new CAppCtrlTree(1, CAppCtrlTree::TVI_LAST);
    _AddCtrl(kTreeId, tree);
    tree->SetLink(this);
    tree->SetMaxLevel(m_dwMaxLevel);
    if (GetResources())
        tree->SetImageList(GetResources()->GetImageList());
    m_pTree = tree;
    return CAppLnkWnd::OnUserInit();
}

void CAppLnkParamTree::OnUserActive()
{
    auto* group = GetUserParamAs<CAppParamGroup>();
    if (!m_pTree)
        KEL_THROW(kTreeBadPointerText);
    // The flat fill keeps its folder parameters in m_NodeGroup, which must live as long as the
    // nodes that point to them. The empty sort key selects "SYS_SORT_0".
    if (m_bFlat)
        SetValue(m_pTree, group, &m_NodeGroup, m_strFilter, QString());
    else
        SetValue(m_pTree, group, m_strFilter);
}

int CAppLnkParamTree::OnUserExit()
{
    auto* group = GetUserParamAs<CAppParamGroup>();
    // Nothing is stored on leaving; only a validity rule on an editable group can answer 0.
    if (IsFlagsEnable(FLAG_READ_ONLY) || group->IsFlagsEnable(kTreeGroupReadOnly) || !GetRuleValid())
        return 1;
    return GetRuleValid()->IsValid() ? 1 : 0;
}

CAppParam* CAppLnkParamTree::NodeParam(QTreeWidgetItem* item)
{
    CAppParam* param = GetParam(m_pTree, item);
    if (!param)
        KEL_THROW(kTreeBadPointerText);
    return param;
}

int CAppLnkParamTree::OnUserChange(unsigned controlId)
{
    if (controlId != kTreeId || !m_pTree)
        return 1;
    CAppParam* param = NodeParam(m_pTree->GetCurrentItem());
    CAppParam* synthetic = nullptr;
    // The pointers are compared as well, so a real parameter whose key equals a folder's isn't
    // taken for one. A folder stops here and gets neither help nor a properties sheet.
    if (m_NodeGroup.GetCount() && m_NodeGroup.GetAt<CAppParam>(param->GetKey(), synthetic) &&
        synthetic == param)
        return 0;
    if (m_pTree->GetOnChangeType() == OPERATION_PROPERTIES)
        OnTreeProperties(kTreeId);
    else if (m_pTree->GetOnChangeType() == OPERATION_SELECT)
        SetHelpValue(param->GetHelp());
    return 1;
}

QString CAppLnkParamTree::OnUserToolTips(unsigned controlId)
{
    return controlId == kTreeId ? CAppTools::LoadStringW(kTreeToolTipText) : QString();
}

QString CAppLnkParamTree::OnUserGetNodeName(QTreeWidgetItem* item)
{
    CAppParam* param = NodeParam(item);
    QString label;
    if (GetResources() && GetResources()->Load(label, param, QStringLiteral("SYS_NAME")))
        return label;
    label = param->GetName(nullptr);
    if (!param->GetGroup()) {
        const QString value = param->GetFmtValue(GetResources());
        if (!value.isEmpty())
            label += QStringLiteral(" : ") + value;
    }
    return label;
}

unsigned CAppLnkParamTree::OnUserGetNodeIcon(QTreeWidgetItem* item)
{
    CAppParam* param = NodeParam(item);
    return GetResources() ? static_cast<unsigned>(GetResources()->GetImageIndex(param, QString())) : 0;
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkParamTree)
