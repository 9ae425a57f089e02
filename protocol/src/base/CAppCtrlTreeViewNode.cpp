/*
 * Keeps a tree control and a set of CTreeNode records in step. An insertion hands the record's
 * address to the control as item data and files the record in m_records under the item handle;
 * parameter items are also entered in m_ItemMap under an upper-case key. Lookups run from item to
 * parameter through the item data and from parameter to item through the map. DeleteItem undoes
 * all of this for a whole subtree. Attach must come before any insertion, because an insertion
 * without a control raises.
 */
#include "CAppCtrlTreeViewNode.h"

#include "BaseHostMessages.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppLnkWnd.h"
#include "CAppParam.h"
#include "CAppResources.h"

#include <memory>
#include <new>

namespace {

const QString kCollapsedAlias = QStringLiteral("NETEQUIP");
constexpr unsigned kInsertMask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;

// The line is the caller's own __LINE__, so the exception tells which check failed. Being
// noreturn, it lets callers use the pointer right after the check.
[[noreturn]] void raiseBadPointer(unsigned line)
{
    throw CAppException(QStringLiteral("appctrltreeviewnode"), line, ProtocolString(kBadPointerText));
}

// The cast holds only for items whose data was set by InsertItem or InsertRecordItem.
CTreeNode* recordOf(CTreeCtrlInterface* tree, HTREEITEM item)
{
    return reinterpret_cast<CTreeNode*>(tree->GetItemData(item));
}

} // namespace

void CAppCtrlTreeViewNode::Attach(CTreeCtrlInterface* tree, int labelMode, const QString& rootKey)
{
    // Handles of the earlier control mean nothing in the new one, so the records go at once. For
    // the same control they stay until RemoveAll deletes them item by item.
    if (tree != m_pTreeCtrl) {
        m_ItemMap.clear();
        m_records.clear();
    }
    m_pTreeCtrl = tree;
    m_nLabelMode = labelMode;
    // Stored as given, while FindItem compares it with an upper-cased key, so it must be passed in
    // upper case to be found.
    m_strRootKey = rootKey;
    RemoveAll();
}

TVINSERTSTRUCT CAppCtrlTreeViewNode::InsertStruct(CAppParam* param, HTREEITEM parent, CTreeNode* record) const
{
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = m_hInsertAfter;
    insert.item.mask = kInsertMask;
    insert.item.lParam = reinterpret_cast<quintptr>(record);
    // Text and both images are left to callbacks here, and no state is set, so the expanded flag
    // is written only for labels made below.
    if (m_nLabelMode == 1) {
        insert.item.textCallback = true;
        insert.item.image = I_IMAGECALLBACK;
        insert.item.selectedImage = I_IMAGECALLBACK;
        return insert;
    }
    CAppResources* resources = m_pLink ? m_pLink->GetResources() : nullptr;
    int image = I_IMAGECALLBACK;
    if (m_nHostImages != 1)
        image = resources ? resources->GetImageIndex(param, QString()) : 0;
    insert.item.image = image;
    insert.item.selectedImage = image;
    insert.item.text = param->GetName(resources, 1);
    insert.item.mask |= TVIF_STATE;
    insert.item.stateMask = TVIS_EXPANDED;
    insert.item.state = param->GetAlias() == kCollapsedAlias ? 0 : TVIS_EXPANDED;
    return insert;
}

HTREEITEM CAppCtrlTreeViewNode::InsertItem(CAppParam* param, HTREEITEM parent, const QString& key)
{
    if (!m_pTreeCtrl || !param)
        raiseBadPointer(__LINE__);
    std::unique_ptr<CTreeNode> record(new (std::nothrow) CTreeNode);
    if (!record)
        raiseBadPointer(__LINE__);
    record->SetParam(param);
    record->SetType(kTreeNodeParameter);
    // The record exists before the item because its address travels in the insertion; when the
    // control refuses, the unique_ptr frees it on return.
    const HTREEITEM item = m_pTreeCtrl->InsertItem(InsertStruct(param, parent, record.get()));
    if (!item)
        return nullptr;
    record->SetItem(item);
    m_records[item] = std::move(record);
    // A key already in the map is redirected to the new item; the earlier item keeps its place in
    // the tree and its record.
    m_ItemMap.insert((key.isEmpty() ? param->GetKey() : key).toUpper(), item);
    return item;
}

HTREEITEM CAppCtrlTreeViewNode::InsertRecordItem(TVINSERTSTRUCT insert, std::unique_ptr<CTreeNode> record)
{
    if (!m_pTreeCtrl || !record)
        raiseBadPointer(__LINE__);
    insert.item.mask |= TVIF_PARAM;
    insert.item.lParam = reinterpret_cast<quintptr>(record.get());
    const HTREEITEM item = m_pTreeCtrl->InsertItem(insert);
    if (!item)
        return nullptr;
    record->SetItem(item);
    m_records[item] = std::move(record);
    return item;
}

CTreeNode* CAppCtrlTreeViewNode::GetRecord(HTREEITEM item) const
{
    const auto found = m_records.find(item);
    return found == m_records.end() ? nullptr : found->second.get();
}

namespace {

// Lives on the stack of SortChildren and reaches the comparison as a plain number, so it is valid
// only during that call.
struct SortContext
{
    // The parameters of the records kept here, by their item data.
    QHash<quintptr, CAppParam*> params;
    CAppCtrlTreeViewNode::ParamCompare compare;
};

int compareItems(quintptr first, quintptr second, quintptr context)
{
    const SortContext& sort = *reinterpret_cast<const SortContext*>(context);
    CAppParam* a = sort.params.value(first, nullptr);
    CAppParam* b = sort.params.value(second, nullptr);
    // With only the first parameter present this gives 0 - 1 = -1, with only the second 1 - 0 = 1,
    // and with neither 0.
    if (!a || !b)
        return (a ? 0 : 1) - (b ? 0 : 1);
    return sort.compare(a, b);
}

} // namespace

void CAppCtrlTreeViewNode::SortChildren(HTREEITEM item, ParamCompare compare)
{
    if (!m_pTreeCtrl || !item || !compare)
        return;
    SortContext sort{{}, compare};
    // Item data is looked up as a number and not dereferenced, so items inserted by others can be
    // sorted too.
    for (const auto& [recordItem, record] : m_records)
        sort.params.insert(reinterpret_cast<quintptr>(record.get()), record->GetParam());
    m_pTreeCtrl->SortChildrenCB(item, &compareItems, reinterpret_cast<quintptr>(&sort));
}

CAppParam* CAppCtrlTreeViewNode::GetItemParam(HTREEITEM item)
{
    if (!item)
        item = GetSelectedItem();
    if (!item)
        return nullptr;
    if (!m_pTreeCtrl)
        raiseBadPointer(__LINE__);
    CTreeNode* record = recordOf(m_pTreeCtrl, item);
    if (!record)
        raiseBadPointer(__LINE__);
    CAppParam* param = CAppDynamic::GetPtrClass(CAppParam::GetThisClass(), record->GetParam());
    if (!param)
        raiseBadPointer(__LINE__);
    return param;
}

HTREEITEM CAppCtrlTreeViewNode::FindItem(const QString& key) const
{
    const QString upper = key.toUpper();
    if (upper == m_strRootKey)
        return TVI_ROOT;
    return m_ItemMap.value(upper, nullptr);
}

HTREEITEM CAppCtrlTreeViewNode::FindParamItem(CAppParam* param) const
{
    return param ? FindItem(param->GetKey()) : nullptr;
}

HTREEITEM CAppCtrlTreeViewNode::RemoveParam(CAppParam* param)
{
    // Only an item mapped under the parameter's own key is found, not one inserted under a
    // different key.
    const HTREEITEM item = FindParamItem(param);
    // The root key names the control's root, not an item of the parameter.
    if (!item || item == TVI_ROOT)
        return nullptr;
    m_ItemMap.remove(param->GetKey().toUpper());
    DeleteItem(item);
    // The handle is already deleted here and serves only to tell which item went.
    return item;
}

void CAppCtrlTreeViewNode::DeleteRecord(HTREEITEM item)
{
    m_records.erase(item);
    // Searched by item and not by key, since the item may be mapped under a key other than its
    // parameter's.
    m_ItemMap.removeIf([item](const ItemMap::iterator& entry) { return entry.value() == item; });
}

bool CAppCtrlTreeViewNode::DeleteItem(HTREEITEM item)
{
    if (!m_pTreeCtrl || !item)
        return false;
    HTREEITEM child = m_pTreeCtrl->GetChildItem(item);
    while (child) {
        // Fetched before the deletion, after which the child's handle can no longer be asked for
        // its sibling.
        const HTREEITEM next = m_pTreeCtrl->GetNextSiblingItem(child);
        DeleteItem(child);
        child = next;
    }
    DeleteRecord(item);
    return m_pTreeCtrl->DeleteItem(item);
}

void CAppCtrlTreeViewNode::RemoveAll()
{
    m_ItemMap.clear();
    if (!m_pTreeCtrl)
        return;
    while (const HTREEITEM root = m_pTreeCtrl->GetRootItem()) {
        // A root that the control will not delete would be returned again and again, so the loop
        // gives up.
        if (!DeleteItem(root))
            break;
    }
}

void CAppCtrlTreeViewNode::SetItemText(const QString& text, HTREEITEM item)
{
    if (m_nLabelMode != 0 || !m_pTreeCtrl)
        return;
    if (!item)
        item = GetSelectedItem();
    if (item)
        m_pTreeCtrl->SetItemText(item, text);
}

HTREEITEM CAppCtrlTreeViewNode::GetSelectedItem() const
{
    return m_pTreeCtrl ? m_pTreeCtrl->GetSelectedItem() : nullptr;
}

int CAppCtrlTreeViewNode::SelectItem(HTREEITEM item)
{
    if (!m_pTreeCtrl)
        return 1;
    m_pTreeCtrl->SelectItem(item ? item : GetSelectedItem());
    return 1;
}

void CAppCtrlTreeViewNode::Expand(HTREEITEM item, unsigned code)
{
    if (m_pTreeCtrl)
        m_pTreeCtrl->Expand(item, code);
}

// The position holds iterators into m_ItemMap, so no item may be inserted or deleted while it is
// in use. The order is that of the hash, not of the tree.
CAppCtrlTreeViewNode::Position CAppCtrlTreeViewNode::GetStartPosition() const
{
    Position position;
    position.m_iterator = m_ItemMap.cbegin();
    position.m_end = m_ItemMap.cend();
    return position;
}

void CAppCtrlTreeViewNode::GetNextAssoc(Position& position, QString& key, HTREEITEM& item) const
{
    // At the end key and item keep their old values, so test the position before each call.
    if (!position)
        return;
    key = position.m_iterator.key();
    item = position.m_iterator.value();
    ++position.m_iterator;
}
