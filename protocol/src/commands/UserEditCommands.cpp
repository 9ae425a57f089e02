// The commands that edit the configuration and the device library: a
// module into an empty slot, deleting a device, the display options, and
// the library's additions and deletions.
#include "UserCommandRules.h"

#include "UserChassisNodes.h"
#include "UserConnectionNodes.h"
#include "UserDeviceModel.h"

#include "CUserRuleLoadEds.h"
#include "EdsInsertOptions.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include <algorithm>
#include <cstring>

USER_RULE_DEFINE(CUserRuleAddModule, CBaseRuleCommandAdd, u"Rule Command Add Module",
                 GetAddModuleRegistration)
USER_RULE_DEFINE(CUserRuleCommandAdd, CBaseRuleCommandAdd, u"Rule Command Add EDS", GetAddEdsRegistration)
USER_RULE_DEFINE(CUserRuleCommandDelete, CBaseRuleCommand, u"Rule Command Delete", GetDeleteRegistration)
USER_RULE_DEFINE(CUserRuleCommandDeleteEquipmentFile, CBaseRuleCommand, u"Rule Command Delete Equipment File",
                 GetDeleteEquipmentFileRegistration)
USER_RULE_DEFINE(CUserRuleCommandDeleteAllEdsFile, CBaseRuleCommand, u"Rule Command Delete All Eds Files",
                 GetDeleteAllEdsFileRegistration)
USER_RULE_DEFINE(CUserRuleCommandOption, CBaseRuleCommand, u"Rule Command Option", GetOptionRegistration)
USER_RULE_DEFINE(CUserRuleEDSManagement, CBaseRuleCommand, u"Rule Command EDS Management",
                 GetEdsManagementRegistration)

namespace {

using namespace userkeys;

constexpr char kSource[] = "UserRuleCommand";
constexpr unsigned kSheetAccepted = 1;
constexpr int kKeepEditedValues = 1;
constexpr char kEdsFilter[] = "PROFIBUS (*.eds)|*.eds|";

const QString kChassisPrefix = QStringLiteral("GRP_CHASSISMODULE");

// The library's generic devices, which a deletion of all entries keeps.
bool isGenericEntry(const QString& key)
{
    // Whole keys are compared, case included, so a key that merely begins like one of these is not
    // kept.
    static const QStringList generic{QStringLiteral("GENERIC_EDS"), QStringLiteral("GENERIC_EM_ONLY_EDS"),
                                     QStringLiteral("GENERIC_ADVANCE_EDS"),
                                     QStringLiteral("GENERIC_ADVANCE_LARGE_FO_EDS")};
    return generic.contains(key);
}

// The position of the item among its parent item's children, from 0; -1
// when it is not one of them.
int childPosition(CTreeCtrlInterface* tree, HTREEITEM parent, HTREEITEM item)
{
    // Counts along the siblings, so the third child gives 2. The number outlives a rebuild of the
    // node, which an item handle need not do; childAt turns it back into an item.
    int position = 0;
    for (HTREEITEM child = tree && parent ? tree->GetChildItem(parent) : nullptr; child;
         child = tree->GetNextSiblingItem(child), ++position) {
        if (child == item)
            return position;
    }
    return -1;
}

HTREEITEM childAt(CTreeCtrlInterface* tree, HTREEITEM parent, int position)
{
    // Position 2 starts at the first child and moves on two siblings. A negative position, or one
    // past the last child, gives null.
    HTREEITEM child = tree && parent && position >= 0 ? tree->GetChildItem(parent) : nullptr;
    for (; child && position > 0; --position)
        child = tree->GetNextSiblingItem(child);
    return child;
}

// The chassis node shown again after its rebuild, with the slot at the
// position selected.
void reselectSlot(CBaseLnkConfig* link, CAppParamGroup* device, int position)
{
    CAppParamGroup* chassis = FirstChassisGroup(device);
    if (!chassis)
        return;
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    // The chassis item is looked up afresh, since this runs after the rebuild; the slot is then
    // found by its position alone.
    const HTREEITEM chassisItem = link->ShowParam(chassis);
    if (!chassisItem)
        return;
    node.Expand(chassisItem, TVE_EXPAND);
    if (const HTREEITEM slot = childAt(node.GetTreeCtrl(), chassisItem, position))
        node.SelectItem(slot);
}

// Removes the library entry from the library's list and its tree (the
// nodes below it with it).
void removeLibraryEntry(CBaseLnkConfig* link, CAppParam* entry)
{
    // The list is updated before the tree, while the entry is still in place; the pointer is not
    // used after RemoveParam. Under a load rule of another class only the tree changes.
    if (auto* load = dynamic_cast<CUserRuleLoadEds*>(link->GetLoadSaveRule()))
        load->RemoveFromEdsList(entry);
    link->RemoveParam(entry);
}

// The chassis nodes of the device, with their module nodes, out of the
// configuration tree.
void removeChassisNodes(CBaseLnkConfig* link, CAppParamGroup* device)
{
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    CTreeCtrlInterface* tree = node.GetTreeCtrl();
    // Collected first and removed afterwards, so that no removal happens while the device's
    // children are being walked.
    QList<CAppParamGroup*> chassisGroups;
    ForEachChildGroup(device, [&](CAppParamGroup* group) {
        if (group->GetKey().startsWith(kChassisPrefix))
            chassisGroups.append(group);
    });
    for (CAppParamGroup* chassis : chassisGroups) {
        const HTREEITEM item = node.FindParamItem(chassis);
        for (HTREEITEM child = tree && item ? tree->GetChildItem(item) : nullptr; child;) {
            // Fetched before the child is removed, because a removed item can no longer lead to
            // its sibling.
            const HTREEITEM next = tree->GetNextSiblingItem(child);
            CTreeNode* record = node.GetRecord(child);
            if (CAppParam* module = record ? record->GetParam() : nullptr)
                node.RemoveParam(module);
            child = next;
        }
        // The chassis goes last: its item is what the module nodes are reached through.
        node.RemoveParam(chassis);
    }
}

} // namespace

int CUserRuleAddModule::OnCommand(CBaseLnkConfig* link)
{
    CAppParam* selected = link ? link->GetTreeViewNode().GetItemParam(nullptr) : nullptr;
    CAppParamGroup* slot = selected ? selected->GetGroup() : nullptr;
    if (!IsCommandExecute()) {
        QString file;
        // A slot is free when it has no EDS file entry or an empty one. The query answers 1 only
        // for such a slot, and 0 when the selection is not a group.
        if (slot && ParamAt<CAppParam>(slot, kEdsFile))
            slot->GetValue(kEdsFile, file);
        return slot && file.isEmpty() ? 1 : 0;
    }
    // The device is found two levels above the selected slot; a selection without both levels ends
    // the command before anything is loaded.
    CAppParamGroup* chassis = slot ? slot->GetParent() : nullptr;
    CAppParamGroup* device = chassis ? chassis->GetParent() : nullptr;
    if (!device)
        return 0;
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    HTREEITEM chassisItem = node.FindParamItem(chassis);
    // Taken before the sheet and the rebuild, while the selected item is still one of the chassis
    // item's children.
    const int position = childPosition(node.GetTreeCtrl(), chassisItem, node.GetSelectedItem());
    // Loaded for the sheet; each way out below must unload it again, as both do.
    LoadDeviceEdsData(device);
    const unsigned result = CNodeSheetLauncher().ShowChassisSheet(device, link->GetResources());
    // The node is rebuilt and the slot selected again whatever the sheet answered; only the saving
    // depends on the answer.
    RebuildChassisNode(device, chassisItem);
    reselectSlot(link, device, position);
    if (result == kSheetAccepted) {
        // Saved before the unloading, while the EDS data is still there.
        SaveExtended(device, nullptr);
        UnloadDeviceEdsData(device, kKeepEditedValues);
        SetModified(1);
        return 1;
    }
    // Without acceptance the sheet's own answer tells the unloading what to do with the values,
    // and the configuration is not marked modified. The command still counts as handled.
    UnloadDeviceEdsData(device, int(result));
    return 1;
}

int CUserRuleCommandAdd::OnCommand(CBaseLnkConfig*)
{
    return 1;
}

void CUserRuleCommandAdd::GetEdsFileFilter(char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return;
    // sizeof counts the closing null, hence the minus 1. One byte of the capacity is kept for the
    // terminator: capacity 5 copies four characters and ends the text at index 4, and capacity 1
    // gives an empty text.
    const size_t length = std::min(sizeof kEdsFilter - 1, size_t(capacity - 1));
    std::memcpy(buffer, kEdsFilter, length);
    buffer[length] = '\0';
}

int CUserRuleCommandDelete::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    // A query ends here, before the selection is read, so it never raises for a missing device.
    if (!IsCommandExecute())
        return IsDiagnosticMode() ? 0 : 1;
    CAppParam* device = link->GetTreeViewNode().GetItemParam(nullptr);
    if (!device)
        RaiseBadPointer(kSource, __LINE__);
    SetModified(1);
    if (CAppTools::MessageBoxW(QStringLiteral("Delete this device?"), kBoxYesNo) != kAnswerYes)
        return 0;
    CBaseLnkConfig* config = GetUserConfigLink();
    if (!config)
        RaiseBadPointer(kSource, __LINE__);
    // The chassis and connection nodes go while the device still exists, since both are found
    // through it; the device itself is removed last.
    if (CAppParamGroup* group = device->GetGroup())
        removeChassisNodes(config, group);
    RemoveDeviceConnectionNodes(device);
    const int removed = config->RemoveParam(device);
    // The remaining connection nodes get new texts only if the device really went; the result of
    // the removal is also the command's result.
    if (removed)
        RefreshConnectionNodeTexts();
    return removed;
}

int CUserRuleCommandDeleteEquipmentFile::OnCommand(CBaseLnkConfig* link)
{
    // The query comes before the link test, so it is answered even without a link.
    if (!IsCommandExecute())
        return 1;
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    // Takes the selected entry whatever its key; the generic devices are kept only by the deletion
    // of all entries below.
    removeLibraryEntry(link, link->GetTreeViewNode().GetItemParam(nullptr));
    return 1;
}

int CUserRuleCommandDeleteAllEdsFile::OnCommand(CBaseLnkConfig* link)
{
    if (!IsCommandExecute())
        return 1;
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    const HTREEITEM selected = node.GetSelectedItem();
    CTreeCtrlInterface* tree = node.GetTreeCtrl();
    if (!selected || !tree)
        RaiseBadPointer(kSource, __LINE__);
    // Works on the direct children of the selected item, and notes the next sibling before an
    // entry is removed, because the removal takes the current item out of the tree.
    for (HTREEITEM child = tree->GetChildItem(selected); child;) {
        const HTREEITEM next = tree->GetNextSiblingItem(child);
        CAppParam* entry = node.GetItemParam(child);
        // Items without a parameter are passed over, as are the generic devices.
        if (entry && !isGenericEntry(entry->GetKey()))
            removeLibraryEntry(link, entry);
        child = next;
    }
    return 1;
}

int CUserRuleCommandOption::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kSource, __LINE__);
    if (!IsCommandExecute())
        return 1;
    CAppParamGroup* options = GetDisplayOption();
    CAppResources* resources = link->GetResources();
    if (!options || !resources)
        RaiseBadPointer(kSource, __LINE__);
    // Cancel is not a failure: the command returns 1, but nothing is marked modified, redrawn or
    // saved.
    if (resources->OnProperties(options, nullptr, nullptr, nullptr) == kSheetCancelled)
        return 1;
    SetModified(1);
    CBaseLnkConfig* config = GetUserConfigLink();
    // The configuration tree is redrawn at once, so that changed display options show; without a
    // configuration or a tree this step is skipped and the options are still saved.
    if (CTreeCtrlInterface* tree = config ? config->GetTreeViewNode().GetTreeCtrl() : nullptr)
        tree->UpdateWindow(true);
    SaveInsertOptions();
    return 1;
}

int CUserRuleEDSManagement::OnCommand(CBaseLnkConfig*)
{
    return 1;
}
