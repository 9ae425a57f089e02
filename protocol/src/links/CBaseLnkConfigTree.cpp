// The tree content of a link object: its root group, the parameters shown
// in the console's tree (with the grouping items of the display options),
// their labels and images, the display options and the saving.
#include "CBaseLnkConfig.h"

#include "BaseDeviceServices.h"
#include "BaseDllRules.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNetwork.h"
#include "BaseNeighbours.h"
#include "BaseProtocolFiles.h"

#include "CAppFormat.h"
#include "COutputInfoInterface.h"
#include "CAppParamListKey.h"
#include "CAppResources.h"
#include "CAppRuleFilter.h"
#include "CAppStreamXML.h"
#include "CAppTools.h"

#include <memory>

namespace {

constexpr char kLnkConfigTreeSource[] = "baselnkconfig";
// A reference chain read from a file longer than this is not shown.
constexpr int kMaxParentDepth = 64;
constexpr int kListingWidth = 65;
constexpr int kListingSecondWidth = 51;

} // namespace

// The null test matters because the node manager takes a null item as a request for the selected
// node, which is how GetSelectedForCopy calls it.
CAppParam* CBaseLnkConfig::GetItemParam(HTREEITEM item)
{
    return item ? m_node.GetItemParam(item) : nullptr;
}

// The map runs from key to item, so finding an item means walking all of it. A null item gives 0,
// which lets WalkStep pass a missing sibling without a test of its own.
int CBaseLnkConfig::IsMappedItem(HTREEITEM item) const
{
    if (!item)
        return 0;
    QString key;
    HTREEITEM mapped = nullptr;
    for (CAppCtrlTreeViewNode::Position position = m_node.GetStartPosition(); position;) {
        m_node.GetNextAssoc(position, key, mapped);
        if (mapped == item)
            return 1;
    }
    return 0;
}

// With an item, it is the item's own level that gets sorted, through its parent, or through
// TVI_ROOT for a top-level item. With null, the children of the root item are sorted.
void CBaseLnkConfig::SortChildren(HTREEITEM item)
{
    CTreeCtrlInterface* tree = m_node.GetTreeCtrl();
    if (!tree)
        return;
    if (!item) {
        if (const HTREEITEM root = tree->GetRootItem())
            tree->SortChildren(root);
        return;
    }
    const HTREEITEM parent = tree->GetParentItem(item);
    tree->SortChildren(parent ? parent : TVI_ROOT);
}

void CBaseLnkConfig::WriteListing(QIODevice* file)
{
    WriteChannelListing(file, m_resources.get(), kListingWidth, kListingSecondWidth, m_root.get());
}

int CBaseLnkConfig::LoadDisplayOption()
{
    CAppParamGroup* options =
        CAppStreamXML::Load(QStringLiteral("DisplayOption"), m_resources.get(), QStringLiteral("SYS_ROOT"));
    // A failed load leaves the display option in use as it was.
    if (!options)
        return 0;
    SetDisplayOption(options);
    return 1;
}

QString CBaseLnkConfig::GetExtendParamFileName() const
{
    const QString kind = IsConfigLink()    ? QStringLiteral("Conf")
                         : IsNetworkLink() ? QStringLiteral("Net")
                                           : QStringLiteral("Lib");
    // Board and channel numbers follow each other without a separator: the configuration link on
    // board 1, channel 0 gives "ExtendParamConf.10" in the configuration folder.
    return GetConfigPath() +
           KelFormat(QStringLiteral("ExtendParam%s.%d%d"), kind, GetBoardNumber(), GetChannelNumber());
}

QString CBaseLnkConfig::GetExtendParamV2FileName() const
{
    return GetConfigPath() + ExtendParamV2Name(GetBoardNumber(), GetChannelNumber());
}

// The old tree's items and grouping parameters point into it: they go
// first.
void CBaseLnkConfig::SetRootGroup(CAppParamGroup* group)
{
    if (!group)
        ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
    // Setting the same root again changes nothing, not even the error mark or the option list.
    if (m_root == group)
        return;
    // A new root may be saved again. Code that installs an error root therefore has to set this
    // mark after calling here.
    m_bErrorRoot = false;
    m_moduleItems.clear();
    m_node.RemoveAll();
    m_groupNodes.RemoveAll();
    // Until a new option list is set, GetSortRule returns null, so parameters are inserted without
    // grouping items.
    m_pOptions = nullptr;
    if (IsNetworkLink())
        DropNetworkSnapshot();
    m_root.Reset(group);
    SetUserParam(group);
    // The profile is looked up from the new root, which is why it comes last. GetSortRule and
    // GetFileFilterText read their rules from it.
    if (m_resources)
        SetProfile(m_resources->FindProfile(group));
}

int CBaseLnkConfig::AddParam(CAppParam* param)
{
    if (!m_root || !param)
        return 0;
    // The parent is compared as well because it proves that the root group really took the
    // parameter in.
    if (!m_root->SetAt(CAppTools::GetRootKey(param->GetKey()), param, CAppParamGroup::ADD_AUTO_KEY) ||
        param->GetParent() != m_root.get())
        return 0;
    std::unique_ptr<CAppRuleFilter> grouping(GetSortRule());
    InsertParamInTree(param, grouping.get());
    // The result speaks of the root group alone: it is 1 even when the parameter is not shown in
    // the tree.
    return 1;
}

int CBaseLnkConfig::RemoveParam(CAppParam* param)
{
    if (!param)
        ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
    const HTREEITEM item = m_node.FindParamItem(param);
    // Callers have to check FindParamItem first, as DeleteAllEquipment does, because a parameter
    // that is not shown raises an error here.
    if (!item || item == TVI_ROOT)
        ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
    CTreeCtrlInterface* tree = m_node.GetTreeCtrl();
    if (IsLibraryLink() && tree) {
        for (HTREEITEM child = tree->GetChildItem(item); child;) {
            // The next sibling is fetched before the recursive call, since that call removes the
            // current child from the tree.
            const HTREEITEM next = tree->GetNextSiblingItem(child);
            RemoveParam(m_node.GetItemParam(child));
            child = next;
        }
    }
    // The key is copied while the parameter is still in place, because it is needed for the group
    // after the tree item has gone.
    const QString key = param->GetKey();
    m_node.RemoveParam(param);
    CAppParam* grouping = nullptr;
    // Grouping items live in m_groupNodes and not in the root. The pointer is compared too, so
    // that another parameter stored under the same key is not removed by mistake.
    if (m_groupNodes.GetAt<CAppParam>(key, grouping) && grouping == param)
        m_groupNodes.RemoveParam(key);
    else if (m_root && param->GetParent() == m_root.get())
        m_root->RemoveParam(key);
    return 1;
}

HTREEITEM CBaseLnkConfig::InsertParamInTree(CAppParam* param, CAppRuleFilter* grouping)
{
    return InsertParamAtDepth(param, grouping, 0);
}

// A reference that loops, or a chain deeper than any real tree, leaves the
// parameter not shown instead of recursing without end.
HTREEITEM CBaseLnkConfig::InsertParamAtDepth(CAppParam* param, CAppRuleFilter* grouping, int depth)
{
    if (!param || depth > kMaxParentDepth || !CanShowParam(param, nullptr))
        return nullptr;
    // Inserting a parameter that is already shown returns its present item, so callers can repeat
    // the call without making duplicates.
    if (const HTREEITEM item = m_node.FindParamItem(param))
        return item;
    CAppParamGroup* group = param->GetGroup();
    CAppParamGroup* parent = nullptr;
    // The parent is found by the reference key in the root group. A parameter that refers to
    // itself is turned away at once; longer loops run into the depth limit.
    if (!group || !m_root || !m_root->GetAt<CAppParamGroup>(group->GetRef(), parent) || !parent ||
        parent == param)
        return nullptr;
    // Missing ancestors are inserted on the way back from the recursion, outermost first. If one
    // of them cannot be shown, the parameter is not shown either.
    HTREEITEM parentItem = InsertParamAtDepth(parent, grouping, depth + 1);
    if (!parentItem)
        return nullptr;
    if (grouping)
        parentItem = InsertGroupingItems(param, grouping, parent, parentItem);
    return m_node.InsertItem(param, parentItem, QString());
}

HTREEITEM CBaseLnkConfig::InsertGroupingItems(CAppParam* param, CAppRuleFilter* grouping,
                                              CAppParamGroup* parent, HTREEITEM parentItem)
{
    // Keys grow level by level from the parent's key: with parent "P" and values "A" and "B", the
    // items are "P:A" and "P:A:B". Parameters with equal values thus share their grouping items,
    // while equal values under different parents stay apart.
    QString key = parent->GetKey();
    for (unsigned n = 0;; ++n) {
        CAppParam* level = grouping->Find(param, n);
        if (!level)
            return parentItem;
        QString value;
        GetParamValue(level, value);
        const QString name = level->GetName(nullptr, 1);
        key += u':' + value;
        if (const HTREEITEM existing = m_node.FindItem(key)) {
            parentItem = existing;
            continue;
        }
        auto item = std::make_unique<CAppParam>();
        // The unique_ptr lets go only after the parent shows that m_groupNodes has taken the item.
        // Until then an error frees it here.
        if (!m_groupNodes.SetAt(key, item.get(), CAppParamGroup::ADD_KEY) ||
            item->GetParent() != &m_groupNodes)
            ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
        CAppParam* stored = item.release();
        stored->SetAlias(name);
        stored->SetName(value);
        parentItem = m_node.InsertItem(stored, parentItem, key);
        if (!parentItem)
            ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
    }
}

HTREEITEM CBaseLnkConfig::ShowParam(CAppParam* param)
{
    // No grouping rule is passed, so a parameter not yet in the tree goes directly under its
    // parent. One that is already shown keeps its place and is just selected.
    const HTREEITEM item = InsertParamInTree(param, nullptr);
    if (item)
        m_node.SelectItem(item);
    return item;
}

HTREEITEM CBaseLnkConfig::InsertEquipmentNode(CAppParam* node, QString label, CAppParam* parent,
                                              int hostImages)
{
    const HTREEITEM parentItem = InsertParamInTree(parent, nullptr);
    if (!parentItem)
        return nullptr;
    // Both modes are changed for this one insertion and set back to 1 on the normal and the
    // exception path, since later insertions use the same node manager. They are set to 1, not to
    // a remembered value.
    m_node.SetLabelMode(0);
    m_node.SetHostImages(hostImages);
    HTREEITEM item = nullptr;
    try {
        item = m_node.InsertItem(node, parentItem, QString());
    } catch (...) {
        m_node.SetLabelMode(1);
        m_node.SetHostImages(1);
        throw;
    }
    m_node.SetLabelMode(1);
    m_node.SetHostImages(1);
    if (!item)
        return nullptr;
    // The marker is added to the label of a device whose library file is missing. The label is a
    // copy, so the caller's text does not change.
    if (!EdsFileExists(node ? node->GetGroup() : nullptr))
        label += ProtocolString(kEdsNotFoundText);
    if (CTreeCtrlInterface* tree = m_node.GetTreeCtrl())
        tree->SetItemText(item, label);
    return item;
}

QString CBaseLnkConfig::GetItemText(HTREEITEM item)
{
    CAppParam* param = m_node.GetItemParam(item);
    if (!param)
        ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
    return param->GetName(m_resources.get(), 1);
}

unsigned CBaseLnkConfig::GetItemImage(HTREEITEM item)
{
    if (!m_resources)
        ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
    // Chassis modules listed by ShowChassisModules get the module image while they are in the
    // list, ahead of the image their own parameter would give.
    if (m_moduleItems.contains(item))
        return unsigned(m_resources->GetImageIndex(QStringLiteral("EDSModule"), QString()));
    CAppParam* param = m_node.GetItemParam(item);
    if (!param)
        ::RaiseBadPointer(kLnkConfigTreeSource, __LINE__);
    return unsigned(m_resources->GetImageIndex(param, QString()));
}

void CBaseLnkConfig::TraceOptionListError()
{
    TraceMessage(ProtocolString(kOperationErrorText), QStringLiteral("OptionList"));
}

CBaseLnkConfig* CBaseLnkConfig::SetFilter(unsigned index)
{
    if (!m_pOptions) {
        TraceOptionListError();
        return this;
    }
    // Valid indexes end one below the count: with three options, 2 is taken, while 3 is traced and
    // the former option stays. The tree is not rebuilt here.
    if (index < m_pOptions->GetCount())
        m_nOption = index;
    else
        TraceText(QStringLiteral("OptionList ") + KelFormat(ProtocolString(kIndexErrorText), index));
    return this;
}

QString CBaseLnkConfig::GetOptionName(unsigned index)
{
    if (!m_pOptions) {
        TraceOptionListError();
        return QString();
    }
    return index < m_pOptions->GetCount() ? m_pOptions->GetAt(index) : QString();
}

CAppRuleFilter* CBaseLnkConfig::GetSortRule()
{
    CAppParamGroup* profile = GetProfile();
    if (!m_pOptions || !profile || !m_resources)
        return nullptr;
    CAppRuleFilter* rule = nullptr;
    // The option's index is part of the rule name, so option 2 asks the root's profile for
    // "SYS_SORT_2".
    m_resources->CreateRule<CAppRuleFilter>(rule, KelFormat(QStringLiteral("SYS_SORT_%d"), m_nOption),
                                            profile);
    return rule;
}

int CBaseLnkConfig::Save()
{
    // A tree that could not be read is not written over its files: they stay
    // byte for byte for the user to recover.
    if (m_bErrorRoot) {
        SendHostMessage(
            QStringLiteral("The files of this tree could not be read: they are kept as they are and "
                           "nothing is saved over them."),
            COutputInfoInterface::Warning);
        // The result is 1 although nothing was written, so callers do not take the kept files for
        // a failed save. The modified mark is not touched.
        return 1;
    }
    if (!m_loadSave || !m_loadSave->Save())
        return 0;
    if (IsConfigLink())
        SaveBinaryConfiguration();
    // The mark is cleared only after the rule has saved. When the rule refuses, the early return
    // leaves the tree marked as modified.
    SetModified(0);
    return 1;
}
