// The properties walk and the whole-tree commands of a link object: the
// sheet of the selected node with steps to its mapped siblings, the
// chassis-module items shown around a device sheet, and enabling,
// disabling and deleting every device.
#include "CBaseLnkConfig.h"

#include "BaseConfigModel.h"
#include "BaseCommandIds.h"
#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "BaseDeviceNumbers.h"

#include "CAppHostInterface.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include <memory>

namespace {

const QString kDeviceAlias = QStringLiteral("EQUIPMENT_PROFILE_EIP");
const QString kChassisAlias = QStringLiteral("CHASSIS_INFOS");

// The presence of this entry decides which sheet a node gets: the launcher's, or the one from the
// resources' OnProperties. OnPropertiesCommand and WalkStep both ask here, so the command's state
// matches the sheet that opens.
bool hasSheetLauncherEntry(CAppParamGroup* profile)
{
    CAppParam* entry = nullptr;
    return profile && profile->GetAt<CAppParam>(QStringLiteral("SYS_MFC"), entry) && entry;
}

} // namespace

// What one step hands to the next and to RunProperties. A step sets finished when it has closed
// the walk itself, which makes RunProperties leave out the final sorting or OnEditDone. The node
// rule of the last step stays here for that final call.
struct CBaseLnkConfig::WalkState
{
    CNodeSheetLauncher launcher;
    HTREEITEM parentItem = nullptr;
    int sortAfter = 1;
    std::unique_ptr<CBaseRuleNodeManagement> nodeRule;
    bool finished = false;
    bool focus = true;
};

bool CBaseLnkConfig::IsEquipmentNode(CAppParam* param) const
{
    if (!param)
        return false;
    const QString alias = param->GetAlias();
    return alias == kDeviceAlias || alias == QLatin1String("SLAVE_EIP") ||
           alias == QLatin1String("TARGET_CLASS_1_TAG");
}

int CBaseLnkConfig::OnPropertiesCommand()
{
    // The same handler runs the command and answers whether it is available. Outside execution it
    // returns the availability and opens nothing.
    if (IsCommandExecute()) {
        RunProperties();
        return 1;
    }
    CAppParam* node = m_node.GetItemParam(nullptr);
    if (!node || !m_resources)
        return 0;
    if (hasSheetLauncherEntry(m_resources->FindProfile(node))) {
        CNodeSheetLauncher launcher;
        return launcher.IsNavigableNode(node);
    }
    return m_resources->IsProperties(node, nullptr);
}

// One sheet of the walk; the item to go on with, or null.
HTREEITEM CBaseLnkConfig::WalkStep(WalkState& walk, HTREEITEM item)
{
    CTreeCtrlInterface* tree = m_node.GetTreeCtrl();
    walk.parentItem = tree->GetParentItem(item);
    // The selection has to be set before GetSelectedForCopy below, which takes its node from it.
    m_node.SelectItem(item);
    HTREEITEM next = tree->GetNextSiblingItem(item);
    HTREEITEM previous = tree->GetPrevSiblingItem(item);
    // Items without a mapping have no parameter to show, so the sheet is given no step in that
    // direction.
    if (!IsMappedItem(next))
        next = nullptr;
    if (!IsMappedItem(previous))
        previous = nullptr;
    int loaded = 0;
    CAppParam* node = GetSelectedForCopy(&loaded);
    // A device loaded from its library file belongs to this step and is freed when the step ends.
    // A node from the tree is left out of the pointer, since the tree's group owns it.
    std::unique_ptr<CAppParam> loadedNode(loaded ? node : nullptr);
    if (!node) {
        walk.finished = true;
        walk.focus = false;
        return nullptr;
    }
    CAppParamGroup* profile = m_resources->FindProfile(node);
    // The former step's rule is dropped before a new one is sought, so a node without a rule does
    // not inherit its neighbour's.
    walk.nodeRule.reset();
    CBaseRuleNodeManagement* created = nullptr;
    if (profile)
        m_resources->CreateRule<CBaseRuleNodeManagement>(created, QStringLiteral("SYS_NODEMANAGEMENT"),
                                                         profile);
    walk.nodeRule.reset(created);
    CAppParamGroup* group = node->GetGroup();
    if (walk.nodeRule) {
        walk.sortAfter = walk.nodeRule->IsSortAfterEdit();
        // A refusal ends the whole walk without opening a sheet, and the focus is not moved to the
        // tree.
        if (!walk.nodeRule->CanEdit(group)) {
            walk.nodeRule.reset();
            walk.finished = true;
            walk.focus = false;
            return nullptr;
        }
        // The program catches up (the new selection drawn, its commands
        // brought up to date) before the sheet holds the loop.
        CAppHostInterface::RunIdle();
    }
    ShowChassisModules(node);
    unsigned result = kSheetCancelled;
    if (hasSheetLauncherEntry(profile)) {
        CAppParam* sheetNode = group;
        // The launcher may clear sheetNode. The node is then treated as gone: its group is not
        // touched again, nothing is saved, and the walk ends.
        result = walk.launcher.ShowNodePropertySheet(sheetNode, m_resources.get(), 0, &next, &previous);
        if (!sheetNode) {
            walk.nodeRule.reset();
            m_moduleItems.clear();
            walk.finished = true;
            walk.focus = false;
            return nullptr;
        }
    } else {
        result = m_resources->OnProperties(node, nullptr, &next, &previous);
    }
    // Results other than next, previous and cancelled leave this null. The node is still saved
    // below, and the walk then ends in RunProperties.
    HTREEITEM following = nullptr;
    if (result == kSheetNext) {
        following = next;
    } else if (result == kSheetPrevious) {
        following = previous;
    } else if (result == kSheetCancelled) {
        if (walk.nodeRule) {
            // A loaded copy is about to be thrown away, so only a node that lives in the tree is
            // refreshed after a cancel.
            if (!loaded)
                walk.nodeRule->RefreshNode(group);
            walk.nodeRule->OnEditDone(walk.parentItem);
            walk.nodeRule->OnSheetClosed(group, kSheetCancelled);
            walk.nodeRule.reset();
        }
        loadedNode.reset();
        walk.finished = true;
        return nullptr;
    }
    // The group can belong to the loaded device, so saving and OnSheetClosed have to come before
    // loadedNode is reset.
    if (!IsFlagsEnable(1)) {
        SaveExtended(group, nullptr);
        tree->UpdateWindow(true);
    }
    if (walk.nodeRule)
        walk.nodeRule->OnSheetClosed(group, result);
    loadedNode.reset();
    m_moduleItems.clear();
    return following;
}

void CBaseLnkConfig::RunProperties()
{
    CTreeCtrlInterface* tree = m_node.GetTreeCtrl();
    if (!tree || !m_resources)
        ::RaiseBadPointer("baselnkconfig", __LINE__);
    WalkState walk;
    if (IsConfigLink())
        CheckChannelBudget(0);
    HTREEITEM item = m_node.GetSelectedItem();
    while (item)
        item = WalkStep(walk, item);
    // This runs when the last sheet ended the walk without a cancel. The configuration tree is
    // sorted if the rule asks for it with 1, which is also the default for nodes without a rule;
    // otherwise OnEditDone takes over.
    if (!walk.finished) {
        if (walk.parentItem && IsConfigLink() && walk.sortAfter == 1)
            tree->SortChildren(walk.parentItem);
        else if (walk.nodeRule)
            walk.nodeRule->OnEditDone(walk.parentItem);
    }
    if (walk.focus)
        tree->SetFocus();
    walk.nodeRule.reset();
    m_moduleItems.clear();
    // Connection nodes are rebuilt after a cancelled walk as well as after a completed one.
    GetConfigModel().RebuildConnectionNodes();
}

void CBaseLnkConfig::ShowChassisModules(CAppParam* node)
{
    // The list is emptied before the early returns, so a node without a chassis does not keep the
    // modules of the node shown before it.
    m_moduleItems.clear();
    if (!IsConfigLink() || !node || IsDiagnosticMode())
        return;
    CAppParamGroup* group = node->GetGroup();
    if (!group)
        return;
    CAppParamGroup* chassis = nullptr;
    // A device node leads to its first chassis group, while a chassis node is used as it is. Other
    // aliases have no modules to show.
    if (node->GetAlias() == kDeviceAlias)
        chassis = FirstChassisGroup(group);
    else if (node->GetAlias() == kChassisAlias)
        chassis = group;
    if (!chassis)
        return;
    QList<CAppParamGroup*> slotModules;
    BuildSlotModuleArray(slotModules, chassis);
    for (CAppParamGroup* module : slotModules) {
        if (!module)
            continue;
        // InsertParamInTree also returns the item of a module that is already shown, so the list
        // covers old and new items alike, and GetItemImage gives both the module image.
        if (const HTREEITEM item = InsertParamInTree(module, nullptr))
            m_moduleItems.append(item);
    }
}

void CBaseLnkConfig::SetAllEquipmentState(int state)
{
    for (CAppKeyPosition position = m_root ? m_root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = m_root->GetNextPtr(position);
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        // The walk covers the root group's direct children, and the state is stored as one byte,
        // so values outside 0 to 255 would wrap: 256 is stored as 0.
        if (group && IsEquipmentNode(child))
            group->SetValue(QStringLiteral("EQUIPMENT STATE"), quint8(state));
    }
    RedrawConfigTree();
    SetModified(1);
}

void CBaseLnkConfig::DeleteAllEquipment()
{
    if (CAppTools::MessageBoxW(ProtocolString(kDeleteAllText), kBoxYesNo) != kAnswerYes)
        return;
    // The devices are collected first because removing them changes the group that the loop above
    // walks through.
    QList<CAppParam*> doomed;
    for (CAppKeyPosition position = m_root ? m_root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = m_root->GetNextPtr(position);
        if (IsEquipmentNode(child))
            doomed.append(child);
    }
    for (CAppParam* device : doomed) {
        // Devices without a tree item cannot go through RemoveParam, which raises an error for
        // them, so they are removed from the root group by key.
        if (m_node.FindParamItem(device))
            RemoveParam(device);
        else
            m_root->RemoveParam(device->GetKey());
    }
    OnUserActive();
    SetModified(1);
}

int CBaseLnkConfig::HasOptionChoice() const
{
    // A single option leaves nothing to choose, so at least two are needed; a missing list gives
    // 0.
    return m_pOptions && m_pOptions->GetCount() > 1 ? 1 : 0;
}
