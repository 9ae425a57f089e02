/*
 * Calls from the item code land in two fakes that a test steers through public fields: it sets the
 * answers beforehand and reads the recorded lists and counters afterwards. The tree hands out node
 * addresses as handles and looks them up in a set of live nodes before following them, so a handle
 * of a removed item is refused instead of reading freed memory. TVI_ROOT and null both stand for a
 * hidden root node that owns the top-level items. Labels of callback items are worked out when the
 * text is read or compared, through a function the test assigns.
 */
#pragma once
// What the item side's tests put around the full item implementation: a
// host that records its boxes, output lines and waits and answers the rack
// exports and the workspace from its members, and a tree control in memory
// whose labels come from a source as the channel tree's do.

#include "ItemHost.h"
#include "ItemRecords.h"
#include "KorvoProtocol.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class FakeItemHost : public ItemHost
{
public:
    int ShowItemMessage(const QString& text, unsigned style) override
    {
        boxes.append(text);
        boxStyles.append(style);
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }
    void AddItemOutput(const QString& text, int level) override
    {
        outputs.append(text);
        levels.append(level);
    }
    // Begin adds one and End takes it back, so waits is the current depth and not a total; 0 after
    // a call means that as many waits ended as began.
    void BeginItemWait() override { ++waits; }
    void EndItemWait() override { --waits; }
    quint16 ItemProtocol() const override { return protocol; }
    bool HasProtocolBinding() const override { return binding; }
    int IsRackOptimisedTags() override { return rackOptimisedTags; }
    int GetRackSlots(const QString& deviceKey, QList<st_module_elt>& slotList, int& isRackOptimised) override
    {
        // The query is recorded and both out parameters are filled whatever rackAnswer holds, so a
        // test can combine slots with any return value.
        rackQueries.append(deviceKey);
        slotList = rackSlots;
        isRackOptimised = rackOptimised;
        return rackAnswer;
    }
    QString ItemConfigDir() const override { return configDir; }
    QString ItemVersionText() const override { return version; }
    int ItemServicePack() const override { return servicePack; }
    QDateTime ItemListingTime() const override { return listingTime; }
    bool HasItemBoard(int board) const override { return boards.contains(board); }
    int ItemBoardChannelCount(int board) const override { return int(boards.value(board).size()); }
    int ItemChannelProtocol(int board, int channel) const override
    {
        const QList<int> channels = boards.value(board);
        // An unknown board gives an empty list and so ends in -1 too. With the default boards, (1,
        // 1) gives 156, while (1, 2) and (2, 0) give -1. The lower bound is not checked, so
        // channel must not be negative.
        return channel < channels.size() ? channels.at(channel) : -1;
    }

    QStringList boxes;
    QList<unsigned> boxStyles;
    // The answers of the next boxes, in order; then every box gets 1 (OK).
    QList<int> answers;
    QStringList outputs;
    QList<int> levels;
    int waits = 0;
    quint16 protocol = 156;
    bool binding = true;
    int rackOptimisedTags = 0;
    QList<st_module_elt> rackSlots;
    int rackOptimised = 0;
    int rackAnswer = 1;
    QStringList rackQueries;
    QString configDir;
    QString version = QStringLiteral("3.1");
    int servicePack = 2;
    QDateTime listingTime{QDate(2024, 3, 5), QTime(14, 7, 9)};
    // Board number: the protocol of each of its channels.
    QMap<int, QList<int>> boards{{1, {156, 156}}};
};

// A tree in memory: items below their parents in insertion order; a
// handle whose item went is refused.
class FakeItemTree final : public CTreeCtrlInterface
{
public:
    // A parent owns its children through unique_ptr, so a node keeps its address when the vector
    // grows or is sorted. The handles rely on that. The parent pointer is a plain back reference.
    struct Node
    {
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        TVITEM item;
    };

    HTREEITEM InsertItem(const TVINSERTSTRUCT& insert) override
    {
        // Each refused insert uses up one count: with failInserts at 2 the next two calls return
        // null and the third inserts. This comes before the parent lookup, so a call with a dead
        // parent uses up a count as well.
        if (failInserts > 0) {
            --failInserts;
            return nullptr;
        }
        Node* parent = NodeOf(insert.hParent);
        if (!parent)
            return nullptr;
        auto node = std::make_unique<Node>();
        node->parent = parent;
        node->item = insert.item;
        // The address is taken before the move, because node is empty once the vector owns the
        // object.
        Node* added = node.get();
        auto& children = parent->children;
        // TVI_FIRST puts the item in front; any other value, a sibling's handle included, appends
        // it at the end.
        if (insert.hInsertAfter == TVI_FIRST)
            children.insert(children.begin(), std::move(node));
        else
            children.push_back(std::move(node));
        m_live.insert(added);
        return Handle(added);
    }
    bool DeleteItem(HTREEITEM item) override
    {
        Node* node = Live(item);
        if (!node)
            return false;
        // The subtree has to leave the live set while it still exists, since the erase below
        // destroys the node and its descendants. The parent is not null here: the hidden root is
        // not in the live set, so Live does not return it.
        Forget(node);
        auto& siblings = node->parent->children;
        siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                                    [&](const auto& child) { return child.get() == node; }));
        // Counts successful calls, not nodes: deleting an item with three children adds one.
        ++deletions;
        return true;
    }
    HTREEITEM GetRootItem() override { return GetChildItem(TVI_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) override
    {
        Node* node = NodeOf(item);
        return node && !node->children.empty() ? Handle(node->children.front().get()) : nullptr;
    }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) override { return Sibling(item, 1); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) override { return Sibling(item, -1); }
    HTREEITEM GetParentItem(HTREEITEM item) override
    {
        Node* node = Live(item);
        // Top-level items report no parent, so the hidden root does not get out as a handle.
        return node && node->parent != &m_root ? Handle(node->parent) : nullptr;
    }
    quintptr GetItemData(HTREEITEM item) override
    {
        Node* node = Live(item);
        return node ? node->item.lParam : 0;
    }
    bool SetItemText(HTREEITEM item, const QString& text) override
    {
        Node* node = Live(item);
        if (node)
            node->item.text = text;
        return node != nullptr;
    }
    // The field keeps the old handle after its item is deleted; the check here makes such a
    // selection read as none.
    HTREEITEM GetSelectedItem() override { return Live(selected) ? selected : nullptr; }
    bool SelectItem(HTREEITEM item) override
    {
        selected = item;
        return true;
    }
    bool Expand(HTREEITEM, unsigned) override { return true; }
    bool SortChildren(HTREEITEM item) override
    {
        Node* node = NodeOf(item);
        if (!node)
            return false;
        // Orders the direct children by the label shown, so labels is called again during the
        // comparisons and must give the same text throughout one sort. Items with equal labels
        // keep their order.
        std::stable_sort(
            node->children.begin(), node->children.end(),
            [this](const auto& left, const auto& right) { return Text(left.get()) < Text(right.get()); });
        ++sorts;
        return true;
    }
    void SetRedraw(bool) override {}
    void UpdateWindow(bool) override { ++repaints; }
    void SetImageList(CAppImageList*) override {}
    void SetFocus() override {}
    unsigned GetItemState(HTREEITEM, unsigned) override { return 0; }
    bool SortChildrenCB(HTREEITEM, ItemCompare, quintptr) override { return true; }

    // An item of the library's own below the root, or below `parent`.
    HTREEITEM AddLibraryItem(const QString& text, HTREEITEM parent = TVI_ROOT)
    {
        TVINSERTSTRUCT insert;
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.text = text;
        return InsertItem(insert);
    }
    // The children of an item (TVI_ROOT: the roots).
    QList<HTREEITEM> Children(HTREEITEM item)
    {
        QList<HTREEITEM> children;
        if (Node* node = NodeOf(item))
            for (const auto& child : node->children)
                children.append(Handle(child.get()));
        return children;
    }
    // A label: the item's own text, or the owner's for a callback item.
    QString Text(HTREEITEM item) { return Live(item) ? Text(Live(item)) : QString(); }
    // The item data must be 0 or the address of a CTreeNode, because it is reinterpreted before
    // dynamic_cast can check the type. A dead handle, zero data and a node of another type all
    // give null.
    template <typename NodeType> NodeType* NodeAt(HTREEITEM item)
    {
        return dynamic_cast<NodeType*>(reinterpret_cast<CTreeNode*>(GetItemData(item)));
    }

    std::function<QString(HTREEITEM)> labels;
    HTREEITEM selected = nullptr;
    int failInserts = 0;
    int deletions = 0;
    int sorts = 0;
    int repaints = 0;

private:
    static HTREEITEM Handle(Node* node) { return reinterpret_cast<HTREEITEM>(node); }
    Node* Live(HTREEITEM item)
    {
        Node* node = reinterpret_cast<Node*>(item);
        return m_live.contains(node) ? node : nullptr;
    }
    Node* NodeOf(HTREEITEM item) { return item == TVI_ROOT || !item ? &m_root : Live(item); }
    QString Text(Node* node)
    {
        // Without a labels function a callback item shows its stored text.
        return node->item.textCallback && labels ? labels(Handle(node)) : node->item.text;
    }
    // Takes out the descendants as well, so their handles go dead together with the node's.
    void Forget(Node* node)
    {
        for (const auto& child : node->children)
            Forget(child.get());
        m_live.remove(node);
    }
    HTREEITEM Sibling(HTREEITEM item, int step)
    {
        Node* node = Live(item);
        if (!node)
            return nullptr;
        auto& siblings = node->parent->children;
        for (size_t index = 0; index < siblings.size(); ++index)
            if (siblings[index].get() == node) {
                // Signed, because a step back from index 0 gives -1, which an unsigned index could
                // not show. With three siblings a step forward from index 2 gives 3; both cases
                // end in null.
                const qsizetype next = qsizetype(index) + step;
                return next >= 0 && next < qsizetype(siblings.size()) ? Handle(siblings[size_t(next)].get())
                                                                      : nullptr;
            }
        return nullptr;
    }

    Node m_root;
    QSet<Node*> m_live;
};
