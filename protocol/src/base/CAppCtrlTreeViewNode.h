#pragma once
// The bridge between a link object's parameter tree and the console's tree
// control: one item per shown parameter, each carrying a CTreeNode record
// that points back to its parameter, and a map from the upper-case key of
// the parameter to its item so that a parameter can be found in the tree.

#include "KorvoProtocol.h"

#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>

class CAppLnkWnd;
class CAppParam;

class CAppCtrlTreeViewNode
{
public:
    using ItemMap = QHash<QString, HTREEITEM>;

    // An iteration over the item map.
    class Position
    {
    public:
        explicit operator bool() const { return m_iterator != m_end; }

    private:
        friend class CAppCtrlTreeViewNode;
        ItemMap::const_iterator m_iterator;
        ItemMap::const_iterator m_end;
    };

    CAppCtrlTreeViewNode() = default;
    virtual ~CAppCtrlTreeViewNode() = default;
    CAppCtrlTreeViewNode(const CAppCtrlTreeViewNode&) = delete;
    CAppCtrlTreeViewNode& operator=(const CAppCtrlTreeViewNode&) = delete;

    // Binds the control (borrowed), then removes every item. The records of
    // an earlier control are freed with it.
    void Attach(CTreeCtrlInterface* tree, int labelMode, const QString& rootKey);
    // The link whose resources name and picture the parameters.
    void SetLink(CAppLnkWnd* link) { m_pLink = link; }
    CTreeCtrlInterface* GetTreeCtrl() const { return m_pTreeCtrl; }
    QString GetRootKey() const { return m_strRootKey; }
    // 1: the console supplies every label and image.
    void SetLabelMode(int labelMode) { m_nLabelMode = labelMode; }
    int GetLabelMode() const { return m_nLabelMode; }
    // 1: the console supplies the images even when the labels are ours.
    void SetHostImages(int hostImages) { m_nHostImages = hostImages; }

    // A new item for the parameter below the parent, mapped under the key
    // (the parameter's own when empty). No control raises "Bad pointer".
    HTREEITEM InsertItem(CAppParam* param, HTREEITEM parent, const QString& key);
    // The parameter of the item (of the selected item for null); null when
    // there is none. An item without a parameter record raises "Bad pointer".
    CAppParam* GetItemParam(HTREEITEM item);
    // TVI_ROOT for the root key, else the mapped item or null.
    HTREEITEM FindItem(const QString& key) const;
    HTREEITEM FindParamItem(CAppParam* param) const;
    // Deletes the parameter's item and everything below it; the removed item,
    // or null when the parameter has none.
    HTREEITEM RemoveParam(CAppParam* param);
    // Deletes the item's children depth first, then its record and its map
    // entries, then the item; the control's result.
    bool DeleteItem(HTREEITEM item);
    // Empties the map and deletes every item of the control.
    void RemoveAll();

    // An item of the model's own (no parameter key maps to it) whose record
    // is kept here and freed with the item; null, and the record freed,
    // when the control refused it. No control raises "Bad pointer".
    HTREEITEM InsertRecordItem(TVINSERTSTRUCT insert, std::unique_ptr<CTreeNode> record);
    // The record of an item inserted here, or null.
    CTreeNode* GetRecord(HTREEITEM item) const;
    // Sorts the item's children stably by the comparison of their
    // parameters (items without a record of ours go last).
    using ParamCompare = int (*)(CAppParam* first, CAppParam* second);
    void SortChildren(HTREEITEM item, ParamCompare compare);

    // Label mode 0 only: the item's text (of the selected item for null).
    void SetItemText(const QString& text, HTREEITEM item);
    HTREEITEM GetSelectedItem() const;
    int SelectItem(HTREEITEM item);
    void Expand(HTREEITEM item, unsigned code);

    Position GetStartPosition() const;
    void GetNextAssoc(Position& position, QString& key, HTREEITEM& item) const;

private:
    TVINSERTSTRUCT InsertStruct(CAppParam* param, HTREEITEM parent, CTreeNode* record) const;
    void DeleteRecord(HTREEITEM item);

    CAppLnkWnd* m_pLink = nullptr;
    CTreeCtrlInterface* m_pTreeCtrl = nullptr;
    ItemMap m_ItemMap;
    // The records of the items, owned here so that they go with the node
    // even when its control went first.
    std::unordered_map<HTREEITEM, std::unique_ptr<CTreeNode>> m_records;
    HTREEITEM m_hInsertAfter = TVI_LAST;
    int m_nLabelMode = 0;
    int m_nHostImages = 0;
    QString m_strRootKey;
};
