/*
 * Frames the property sheet of a device, chassis or module node. CanEdit brings in the EDS data
 * and decides whether the sheet may open, and OnSheetClosed takes the data out again according to
 * the sheet's result. A node counts as built once it holds the vendor name entry. Chassis and
 * module also depend on the device above them, one and two levels up, so they load and strip that
 * device too and do nothing when it is not found.
 */
#include "UserNodeManagement.h"

#include "UserChassisNodes.h"
#include "UserConfigKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceNames.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CUserRuleLoadEds.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppTools.h"

USER_RULE_DEFINE(CUserRuleAddSubNode, CBaseRuleNodeManagement, u"Rule Add Sub Node",
                 GetAddSubNodeRegistration)
USER_RULE_DEFINE(CUserRuleNodeChassis, CBaseRuleNodeManagement, u"Rule Add Sub Node Chassis",
                 GetNodeChassisRegistration)
USER_RULE_DEFINE(CUserRuleNodeModule, CBaseRuleNodeManagement, u"Rule Module Node Management",
                 GetNodeModuleRegistration)

namespace {

using namespace userkeys;

constexpr unsigned kAnalysisFailedText = 11128;
// Takes the place of a sheet result when no sheet was opened; 2 is also the Windows value of
// IDCANCEL.
constexpr int kDropEdits = 2;
const QString kVendorName = QStringLiteral("DEVICE\\VENDNAME");
const QString kModularFlag = QStringLiteral("IS_MODULAR");
const QString kFullKeywords = QStringLiteral("KEY_EDS_LIST_FULL");

CAppParamGroup* groupOf(CAppParam* param)
{
    return param ? param->GetGroup() : nullptr;
}

bool isBuilt(CAppParamGroup* node)
{
    return ParamAt<CAppParam>(node, kVendorName) != nullptr;
}

// Looks the flag up first, so a node without it is left alone.
void removeModularFlag(CAppParamGroup* node)
{
    if (ParamAt<CAppParam>(node, kModularFlag))
        node->RemoveParam(kModularFlag);
}

} // namespace

void CUserRuleAddSubNode::RefreshNode(CAppParam* device)
{
    if (CAppParamGroup* group = groupOf(device))
        RebuildChassisNode(group, m_hChassisItem);
}

void CUserRuleAddSubNode::OnEditDone(HTREEITEM parent)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    // A given item wins; the chassis item kept by this rule is the fallback, and with neither
    // nothing is sorted.
    const HTREEITEM item = parent ? parent : m_hChassisItem;
    if (link && item)
        link->GetTreeViewNode().SortChildren(item, &CompareModulesBySlot);
}

void CUserRuleAddSubNode::OnSheetClosed(CAppParam* device, unsigned result)
{
    if (CAppParamGroup* group = groupOf(device))
        UnloadDeviceEdsData(group, int(result));
}

int CUserRuleAddSubNode::CanEdit(CAppParam* device)
{
    CAppParamGroup* group = groupOf(device);
    if (!group)
        return 0;
    const int loaded = LoadDeviceEdsData(group);
    // A failed load can leave part of the data in the device, and as no sheet opens, no closing
    // would remove it.
    if (!loaded)
        UnloadDeviceEdsData(group, kDropEdits);
    return loaded;
}

int CUserRuleNodeChassis::IsSortAfterEdit()
{
    return 0;
}

int CUserRuleNodeChassis::QueryFlag()
{
    return 1;
}

int CUserRuleNodeChassis::CanEdit(CAppParam* chassis)
{
    CAppParamGroup* group = groupOf(chassis);
    CAppParamGroup* device = group ? group->GetParent() : nullptr;
    if (!device)
        return 0;
    // The device's data is loaded even when the chassis is already built, because OnSheetClosed
    // strips both.
    LoadDeviceEdsData(device);
    // A chassis that already has its data is not analysed again.
    if (isBuilt(group))
        return 1;
    QString file;
    if (!ParamAt<CAppParam>(group, kEdsFile) || !group->GetValue(kEdsFile, file))
        return 0;
    // The analysis works on the group itself, so the name is kept aside and put back after a
    // successful load; the node keeps its name whatever the file brings.
    const QString name = group->GetName();
    if (!g_pLoadEdsRule || !g_pLoadEdsRule->LoadItem(file, group)) {
        CAppTools::MessageBoxW(KelFormat(ProtocolString(kAnalysisFailedText), file), kBoxOk);
        return 0;
    }
    group->SetName(name);
    return 1;
}

void CUserRuleNodeChassis::OnSheetClosed(CAppParam* chassis, unsigned result)
{
    CAppParamGroup* group = groupOf(chassis);
    CAppParamGroup* device = group ? group->GetParent() : nullptr;
    if (!device)
        return;
    if (CBaseLnkConfig* link = GetUserConfigLink()) {
        // The tree is brought up to date while the EDS data is still in place; the stripping comes
        // after, and takes place even without a link.
        RebuildChassisNode(device, m_hChassisItem);
        link->ShowParam(group);
    }
    // The chassis goes first, then the device that contains it, both with the same result.
    UnloadDeviceEdsData(group, int(result));
    UnloadDeviceEdsData(device, int(result));
}

int CUserRuleNodeModule::IsSortAfterEdit()
{
    return 0;
}

void CUserRuleNodeModule::OnEditDone(HTREEITEM parent)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr;
    if (!tree || !parent)
        return;
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    node.SortChildren(parent, &CompareModulesBySlot);
    // Relabelling follows the sort. Each label is read through the link, written with label mode
    // 0, and the mode is back at 1 before the next label is read.
    for (HTREEITEM child = tree->GetChildItem(parent); child; child = tree->GetNextSiblingItem(child)) {
        const QString label = link->GetItemText(child);
        node.SetLabelMode(0);
        node.SetItemText(label, child);
        node.SetLabelMode(1);
    }
}

// The parent chain is module, chassis, device; a break anywhere in it refuses the sheet.
int CUserRuleNodeModule::CanEdit(CAppParam* module)
{
    CAppParamGroup* group = groupOf(module);
    CAppParamGroup* chassis = group ? group->GetParent() : nullptr;
    CAppParamGroup* device = chassis ? chassis->GetParent() : nullptr;
    if (!device)
        return 0;
    // The device is built before the module, whose own build is given the device as second
    // argument. Nodes that are already built are skipped, so opening the sheet again does not
    // repeat the work.
    if (!isBuilt(device) && !BuildNodeFromEds(device, device))
        return 0;
    if (!isBuilt(group) && !BuildNodeFromEds(group, device))
        return 0;
    return 1;
}

void CUserRuleNodeModule::OnSheetClosed(CAppParam* module, unsigned result)
{
    CAppParamGroup* group = groupOf(module);
    CAppParamGroup* chassis = group ? group->GetParent() : nullptr;
    CAppParamGroup* device = chassis ? chassis->GetParent() : nullptr;
    if (!device)
        return;
    if (CBaseLnkConfig* link = GetUserConfigLink()) {
        // The chassis is entered in the tree before its module is shown there.
        link->InsertParamInTree(chassis, nullptr);
        link->ShowParam(group);
    }
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* keywords =
        ParamAt<CAppParamGroup>(library ? library->GetRootGroup() : nullptr, kFullKeywords);
    // The keyword list names what is to be removed, so without it the sections and the modular
    // flags both stay.
    if (!keywords)
        return;
    // The module is stripped before the device, and the modular flags of both go last.
    RemoveEdsSections(keywords, group, int(result));
    RemoveEdsSections(keywords, device, int(result));
    removeModularFlag(device);
    removeModularFlag(group);
}
