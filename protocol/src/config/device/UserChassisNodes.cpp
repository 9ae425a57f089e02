/*
 * Keeps the chassis and module nodes of the configuration tree in step with the parameter groups
 * behind them. RebuildChassisNode replaces a device's chassis node and then has
 * InsertChassisModuleNodes add one node per occupied slot. RefreshChassisModuleTexts leaves the
 * nodes in place and rewrites their labels; the display option rule runs it when the choice
 * differs from the global one. Both ways label modules through GetModuleNodeText, and both return
 * early when the configuration link has no tree.
 */
#include "UserChassisNodes.h"

#include "UserConfigKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserLabelRules.h"
#include "UserPageRules.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleValidDisplayOption, CAppRuleCheckParam, u"Rule Valid Display Option",
                 GetValidDisplayOptionRegistration)
USER_RULE_DEFINE(CUserRuleTreeModuleName, CAppRuleValue, u"Rule Tree Module Name",
                 GetTreeModuleNameRegistration)

namespace {

using namespace userkeys;

const QString kChassisCatalogChoice = QStringLiteral("DISPLAY_CATALOG_PRODUCT");
const QString kSlotLabel = QStringLiteral("[%s]  %s");
// Chassis modules get the console's images, as every configuration node.
constexpr int kHostImages = 1;

// The slot is meaningful only when this returns true: the module must have a slot index parameter
// and its value must be readable.
bool chassisHasSlot(CAppParamGroup* module, quint32& slot)
{
    return ParamAt<CAppParam>(module, kSlotIndex) && module->GetValue(kSlotIndex, slot);
}

// The first module group of the chassis in the slot, or null.
CAppParamGroup* moduleInSlot(CAppParamGroup* chassis, quint32 slot)
{
    CAppParamGroup* found = nullptr;
    ForEachChildGroup(chassis, [&](CAppParamGroup* module) {
        quint32 index = 0;
        // Once a module is found, later ones are passed over, so of two modules with index 3 the
        // first in group order is taken.
        if (!found && chassisHasSlot(module, index) && index == slot)
            found = module;
    });
    return found;
}

// The device-library and network links rebuild their trees; one without a
// tree has nothing to show.
void reactivate(CBaseLnkConfig* link)
{
    if (link && link->GetTreeViewNode().GetTreeCtrl())
        link->OnUserActive();
}

} // namespace

void GetModuleNodeText(QString& text, CAppParamGroup* module)
{
    quint32 slot = 0;
    // Slot 0 is a valid slot, so a missing slot is recognised by the failed read and not by the
    // value.
    if (!chassisHasSlot(module, slot)) {
        text = module ? module->GetName() : QString();
        return;
    }
    QString slotText;
    QString occupant;
    GetModuleSlotText(slotText, module);
    GetSlotOccupantText(module, occupant);
    // Slot text "2" and occupant "ABC" give "[2]  ABC".
    text = KelFormat(kSlotLabel, slotText, occupant);
}

void InsertChassisModuleNodes(HTREEITEM chassisItem)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr;
    if (!tree || !chassisItem)
        return;
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    // Takes the first child again and again until none is left. A refused deletion must end the
    // loop, since the same child would come back forever.
    while (const HTREEITEM child = tree->GetChildItem(chassisItem))
        if (!node.DeleteItem(child))
            break;
    CAppParam* chassisParam = node.GetItemParam(chassisItem);
    CAppParamGroup* chassis = chassisParam ? chassisParam->GetGroup() : nullptr;
    if (!chassis)
        return;
    // The count comes from the chassis' parent, the device. With a count of 4 the slots 0 to 3 are
    // looked up, so a module with index 4, or one without an index, gets no node.
    const unsigned slotCount = GetDisplaySlotCount(chassis->GetParent());
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        if (CAppParamGroup* module = moduleInSlot(chassis, slot)) {
            QString label;
            GetModuleNodeText(label, module);
            link->InsertEquipmentNode(module, label, chassis, kHostImages);
        }
    }
}

void RebuildChassisNode(CAppParamGroup* device, HTREEITEM& chassisItem)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* chassis = FirstChassisGroup(device);
    CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr;
    if (!chassis || !tree)
        return;
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    const HTREEITEM oldItem = node.FindParamItem(chassis);
    // From here the holder has the old item, or null when the chassis had no node; it is replaced
    // by the lookup after the insertion. The early return above leaves the holder untouched.
    chassisItem = oldItem;
    bool expanded = false;
    if (oldItem) {
        // The state has to be read before the deletion, after which the old handle must not be
        // used.
        expanded = (tree->GetItemState(oldItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        node.DeleteItem(oldItem);
    }
    QString label;
    GetNodeDisplayName(chassis, label);
    QString file;
    // Only a file name parameter that exists, can be read and is empty adds the note; a chassis
    // without the parameter keeps its plain name.
    if (ParamAt<CAppParam>(chassis, kEdsFile) && chassis->GetValue(kEdsFile, file) && file.isEmpty())
        label += ProtocolString(kEdsNotFoundText);
    link->InsertEquipmentNode(chassis, label, device, kHostImages);
    // The new item is looked up by its group. When the insertion made no node the holder ends up
    // null, not with the deleted handle.
    chassisItem = node.FindParamItem(chassis);
    if (!chassisItem)
        return;
    InsertChassisModuleNodes(chassisItem);
    // The modules are in place by now, so there are children to expand. A chassis that had no node
    // before is left in the state the insertion gave it.
    if (oldItem)
        tree->Expand(chassisItem, expanded ? TVE_EXPAND : TVE_COLLAPSE);
}

void RefreshChassisModuleTexts()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr;
    if (!tree)
        return;
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    QString key;
    HTREEITEM item = nullptr;
    for (CAppCtrlTreeViewNode::Position position = node.GetStartPosition(); position;) {
        // This moves the position on before the body runs, so the continue below cannot stall the
        // loop.
        node.GetNextAssoc(position, key, item);
        CAppParam* param = node.GetRecord(item) ? node.GetRecord(item)->GetParam() : nullptr;
        CAppParamGroup* group = param ? param->GetGroup() : nullptr;
        if (!group)
            continue;
        QString label;
        if (key.contains(QStringLiteral("GRP_CHASSISMODULE"))) {
            GetNodeDisplayName(group, label);
            tree->SetItemText(item, label);
        }
        // Tested separately from the chassis word: a key containing both words is labelled twice,
        // and the module text, written last, stays.
        if (key.contains(QStringLiteral("GRP_MODULE"))) {
            GetModuleNodeText(label, group);
            tree->SetItemText(item, label);
        }
    }
}

// Serves as a change hook rather than a check: it returns 1 in every case, so no choice is
// refused. A choice that is missing or cannot be read counts as 0. The global value is only
// compared here, not updated.
int CUserRuleValidDisplayOption::IsValid()
{
    CAppParamGroup* options = GetParam() ? GetParam()->GetGroup() : nullptr;
    if (!GetParam())
        return 1;
    qint32 choice = 0;
    if (!ParamAt<CAppParam>(options, kChassisCatalogChoice) ||
        !options->GetValue(kChassisCatalogChoice, choice))
        choice = 0;
    if (choice != g_nDisplayCatalogProduct) {
        RefreshChassisModuleTexts();
        reactivate(GetEquipListLink());
        reactivate(GetNetConfigLink());
    }
    return 1;
}

QString CUserRuleTreeModuleName::GetValue(CAppParam* node)
{
    QString text;
    FormatModuleDisplayName(text, node);
    return text;
}
