/*
 * Maintains the extra items that the configuration tree shows below a device: one device name item
 * with its connections beneath. Rebuilding takes each top-level child, removes its old branch and
 * inserts a fresh one; refreshing keeps the items and rewrites their texts. Both recognise their
 * items by the type in the attached CTreeNode record, so ordinary parameter items are left in
 * place. Public functions start with configBranch and do nothing when there is no link or tree
 * control. The expanded state passes from removal to insertion through one shared flag.
 */
#include "UserConnectionNodes.h"

#include "UserConfigKeys.h"
#include "UserRuleFaults.h"
#include "UserTreeWalk.h"

#include "BaseDeviceServices.h"
#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

#include <memory>
#include <new>
#include <optional>

namespace {

using namespace userkeys;

constexpr unsigned kConnectionNodeFormat = 11598;
constexpr unsigned kConnectionNumberText = 11607;
const QString kDeviceNameImage = QStringLiteral("Modules");
const QString kConnectionImage = QStringLiteral("Module");
const QString kTagTargetSuffix = QStringLiteral(" Input Module");

// One value shared by every device: it only carries the state from the
// removal of a device's branch to its re-insertion.
bool g_bLastDeviceNameExpanded = false;

// Bundles what the helpers need for one operation. It holds a reference into the link, so it is
// made afresh for each call and not kept.
struct Branch
{
    CBaseLnkConfig* link;
    CAppCtrlTreeViewNode& node;
    CTreeCtrlInterface* tree;
};

QString connectionText(CAppParamGroup* group, const QString& suffix)
{
    // The id stays 0 in the text when the group supplies none.
    quint32 id = 0;
    group->GetValue(kConnectionId, id);
    return KelFormat(ProtocolString(kConnectionNodeFormat), ProtocolString(kConnectionNumberText), int(id),
                     suffix);
}

int imageIndex(CBaseLnkConfig* link, const QString& name)
{
    CAppResources* resources = link->GetResources();
    // Image 0 stands in when the link has no resources.
    return resources ? resources->GetImageIndex(name, QString()) : 0;
}

HTREEITEM insertConnectionTreeNode(Branch& branch, CAppParam* param, HTREEITEM parent, HTREEITEM place,
                                   const QString& text, int image, int type)
{
    // A null parent is passed through as a null result, so a failed insertion above does not lead
    // to items in the wrong place.
    if (!parent)
        return nullptr;
    // The nothrow form gives null when memory runs out, which is then raised as a rule fault
    // instead of std::bad_alloc.
    std::unique_ptr<CTreeNode> record(new (std::nothrow) CTreeNode);
    if (!record)
        RaiseRuleFault(__LINE__);
    record->SetParam(param);
    record->SetType(type);
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = place;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.text = text;
    insert.item.image = image;
    // The same image is set for the selected state so that the icon does not change when the item
    // is clicked.
    insert.item.selectedImage = image;
    // Ownership of the record moves into the call; this function must not touch it afterwards.
    return branch.node.InsertRecordItem(insert, std::move(record));
}

void applyRememberedExpansion(Branch& branch, HTREEITEM deviceNameItem)
{
    // Called after the connection items are in, because an item without children has nothing to
    // expand.
    branch.tree->Expand(deviceNameItem, g_bLastDeviceNameExpanded ? TVE_EXPAND : TVE_COLLAPSE);
}

void addSingleConnectionNode(Branch& branch, HTREEITEM deviceNameItem, CAppParamGroup* group)
{
    insertConnectionTreeNode(branch, group, deviceNameItem, TVI_LAST, NodeConnectionText(group),
                             imageIndex(branch.link, kConnectionImage), kTreeNodeConnection);
    applyRememberedExpansion(branch, deviceNameItem);
}

void addConnectionNodes(Branch& branch, CAppParamGroup* group, HTREEITEM deviceNameItem)
{
    CAppParamGroup* connections = ParamAt<CAppParamGroup>(group, kDisplayedConnections);
    // Looked up once, as all connections of the group share the image.
    const int image = imageIndex(branch.link, kConnectionImage);
    for (CAppKeyPosition position = connections ? connections->GetStartPosition() : nullptr; position;) {
        CAppParam* child = connections->GetNextPtr(position);
        CAppParamGroup* connection = child ? child->GetGroup() : nullptr;
        if (!connection)
            break;
        insertConnectionTreeNode(branch, connection, deviceNameItem, TVI_LAST,
                                 GetConnectionNodeText(connection), image, kTreeNodeConnection);
    }
}

// The device's own connections first, then its modules' by slot.
void addDeviceConnectionNodes(Branch& branch, HTREEITEM deviceNameItem, CAppParamGroup* device)
{
    addConnectionNodes(branch, device, deviceNameItem);
    if (CAppParamGroup* chassis = FirstChassisGroup(device)) {
        QList<CAppParamGroup*> slotModules;
        BuildSlotModuleArray(slotModules, chassis);
        // Null entries in the slot array are skipped, so gaps between modules produce no items.
        for (CAppParamGroup* module : slotModules)
            if (module)
                addConnectionNodes(branch, module, deviceNameItem);
    }
    applyRememberedExpansion(branch, deviceNameItem);
}

// Works from the bottom up and includes the item itself. Items of other types stay, but their
// children are still searched.
void removeConnectionNodesBelow(Branch& branch, HTREEITEM item)
{
    for (HTREEITEM child = branch.tree->GetChildItem(item); child;) {
        // The next sibling is fetched first, since the recursive call may delete the child and its
        // handle could then no longer be used.
        const HTREEITEM next = branch.tree->GetNextSiblingItem(child);
        removeConnectionNodesBelow(branch, child);
        child = next;
    }
    CTreeNode* record = branch.node.GetRecord(item);
    // An item without a record is treated as an ordinary parameter and therefore kept.
    const int type = record ? record->GetType() : kTreeNodeParameter;
    if (type != kTreeNodeDeviceName && type != kTreeNodeConnection)
        return;
    if (type == kTreeNodeDeviceName)
        g_bLastDeviceNameExpanded = (branch.tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    branch.node.DeleteItem(item);
}

void rebuildNodeBranch(Branch& branch, CAppParamGroup* child)
{
    // A child without a topic name has nothing to label the branch with and gets none.
    CAppParam* topic = ParamAt<CAppParam>(child, kTopicName);
    if (!topic)
        return;
    const HTREEITEM item = branch.link->InsertParamInTree(child, nullptr);
    if (!item)
        return;
    // Cleared for each child, so that one without an old branch starts collapsed instead of taking
    // over the state of the device before it.
    g_bLastDeviceNameExpanded = false;
    // The old branch has to go before the new one is inserted; otherwise every rebuild would add
    // another device name item.
    removeConnectionNodesBelow(branch, item);
    const HTREEITEM deviceNameItem =
        insertConnectionTreeNode(branch, topic, item, TVI_FIRST, DeviceNameNodeText(topic),
                                 imageIndex(branch.link, kDeviceNameImage), kTreeNodeDeviceName);
    if (!deviceNameItem)
        return;
    const QString alias = child->GetAlias();
    // A tag or local slave is itself the single connection, so its own group is the item's
    // parameter; other nodes list the connections they contain.
    if (alias == kClass1TagAlias || alias == kLocalSlaveAlias)
        addSingleConnectionNode(branch, deviceNameItem, child);
    else
        addDeviceConnectionNodes(branch, deviceNameItem, child);
}

// Recomputes the label from the record's type and parameter. An empty result tells refreshBelow to
// leave the item's text alone.
QString refreshedText(CTreeNode* record)
{
    CAppParam* param = record ? record->GetParam() : nullptr;
    if (!param)
        return QString();
    if (record->GetType() == kTreeNodeDeviceName)
        return DeviceNameNodeText(param);
    CAppParamGroup* group = param->GetGroup();
    if (record->GetType() != kTreeNodeConnection || !group)
        return QString();
    const QString alias = group->GetAlias();
    // The same split by alias as during the rebuild, so that a refreshed label matches the one
    // first inserted.
    if (alias == kClass1TagAlias || alias == kLocalSlaveAlias)
        return NodeConnectionText(group);
    return GetConnectionNodeText(group);
}

void refreshBelow(Branch& branch, HTREEITEM item)
{
    // Siblings can be fetched after the recursive call here, because refreshing deletes no items.
    for (HTREEITEM child = branch.tree->GetChildItem(item); child;
         child = branch.tree->GetNextSiblingItem(child))
        refreshBelow(branch, child);
    const QString text = refreshedText(branch.node.GetRecord(item));
    if (!text.isEmpty())
        branch.tree->SetItemText(item, text);
}

// The configuration link with its tree control, or nothing to do.
std::optional<Branch> configBranch()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr;
    // Covers both a missing link and a link without a tree control, so callers test one result.
    if (!tree)
        return std::nullopt;
    return Branch{link, link->GetTreeViewNode(), tree};
}

} // namespace

QString DeviceNameNodeText(CAppParam* topicName)
{
    QString name;
    GetParamValue(topicName, name);
    return KelFormat(ProtocolString(kDeviceNameNodeText), name);
}

QString GetConnectionNodeText(CAppParamGroup* connection)
{
    return connectionText(connection, connection->GetName());
}

QString NodeConnectionText(CAppParamGroup* node)
{
    // A class 1 tag gets the fixed suffix and a local slave none, whereas a device's connection
    // uses its own name.
    return connectionText(node, node->GetAlias() == kClass1TagAlias ? kTagTargetSuffix : QString());
}

bool LastDeviceNameExpanded()
{
    return g_bLastDeviceNameExpanded;
}

void RebuildConnectionNodes()
{
    std::optional<Branch> branch = configBranch();
    if (!branch || !branch->link->GetRootGroup())
        return;
    // A child is handled completely, from removal to expansion, before the next one, which is what
    // allows a single shared flag.
    ForEachChildGroup(branch->link->GetRootGroup(),
                      [&](CAppParamGroup* child) { rebuildNodeBranch(*branch, child); });
}

void RemoveDeviceConnectionNodes(CAppParam* device)
{
    std::optional<Branch> branch = configBranch();
    if (!device || !branch)
        return;
    if (const HTREEITEM item = branch->link->InsertParamInTree(device, nullptr))
        removeConnectionNodesBelow(*branch, item);
}

void RefreshConnectionNodeTextsBelow(HTREEITEM item)
{
    std::optional<Branch> branch = configBranch();
    // A null item is ignored, so callers may pass on the result of a failed lookup.
    if (item && branch)
        refreshBelow(*branch, item);
}

// Every top-level item: the tree may hold more than one.
void RefreshConnectionNodeTexts()
{
    std::optional<Branch> branch = configBranch();
    if (!branch)
        return;
    for (HTREEITEM item = branch->tree->GetRootItem(); item; item = branch->tree->GetNextSiblingItem(item))
        refreshBelow(*branch, item);
}
