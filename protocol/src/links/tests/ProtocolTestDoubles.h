/*
 * Lets tests watch and steer what the library asks of its host, without a window. The sink and the
 * interface tag append to lists that a test reads afterwards, and take answers that it sets
 * beforehand. The tree holds items linked as siblings below a parent; m_items owns them, and an
 * item's address is its handle, so the handle stays good until the item is deleted. Insertion,
 * deletion and sorting change the links through firstOf, lastOf, linkAtEnd and unlink, which treat
 * the roots as one more list of children.
 */
#pragma once
// Test doubles of the host's interfaces: a message sink that records, an
// item interface that records its calls, and a tree control kept in memory.

#include "KorvoProtocol.h"

#include "COutputInfoInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace korvo::test {

// Entry n of levels belongs to entry n of messages, and boxStyles goes with boxes in the same way,
// so each pair must be appended together.
struct RecordingSink : COutputInfoInterface
{
    QStringList messages;
    QList<int> levels;
    void AddMessage(QString text, int level) override
    {
        messages.append(text);
        levels.append(level);
    }
    void AddDebugMessage(QString text) override
    {
        messages.append(text);
        levels.append(COutputInfoInterface::Debug);
    }
    // Message boxes are answered from the script (0 when it is empty).
    int ShowMessageBox(const QString& text, unsigned style) override
    {
        boxes.append(text);
        boxStyles.append(style);
        return boxAnswers.isEmpty() ? 0 : boxAnswers.takeFirst();
    }
    QStringList boxes;
    QList<unsigned> boxStyles;
    QList<int> boxAnswers;
};

// Records each call as "Operation(arguments)".
struct RecordingInterfaceTag : CInterfaceTag
{
    QStringList calls;
    // The descriptor of each inserted item, in order.
    QList<ST_ITEM_DESC> items;
    int insertResult = 0;

    void DeclareDevice(HTREEITEM device, int number, int parentNumber, int state, int image) override
    {
        calls.append(QStringLiteral("DeclareDevice(%1,%2,%3,%4,%5)")
                         .arg(reinterpret_cast<quintptr>(device))
                         .arg(number)
                         .arg(parentNumber)
                         .arg(state)
                         .arg(image));
    }
    void DeclareModule(const QString& name, int image, const QString& key, int inputBits,
                       int outputBits) override
    {
        calls.append(QStringLiteral("DeclareModule(%1,%2,%3,%4,%5)")
                         .arg(name)
                         .arg(image)
                         .arg(key)
                         .arg(inputBits)
                         .arg(outputBits));
    }
    void EndDeclaration() override { calls.append(QStringLiteral("EndDeclaration()")); }
    int InsertItem(const QString& name, const ST_ITEM_DESC* description, const QString& key) override
    {
        // The entry notes just whether a descriptor came with the call. Calls without one add
        // nothing to items, so the two lists can differ in length.
        calls.append(QStringLiteral("InsertItem(%1,%2,%3)").arg(name).arg(description ? 1 : 0).arg(key));
        if (description)
            items.append(*description);
        return insertResult;
    }
    void RenameModule(const QString& root, int renameItems) override
    {
        calls.append(QStringLiteral("RenameModule(%1,%2)").arg(root).arg(renameItems));
    }
    // From here on the methods are not recorded: they return 1 or do nothing, and leave their
    // output parameters as they were.
    int SetDeviceName(HTREEITEM, QString&) override { return 1; }
    int GetDeviceName(HTREEITEM, QString*) override { return 1; }
    void GetDefaultDeviceName(QString*, int) override {}
    int CheckDeviceName(HTREEITEM, QString&) override { return 1; }
    int CheckItemRoot(QString&) override { return 1; }
    int GetModuleName(HTREEITEM, const QString&, QString*) override { return 1; }
    void RemoveModuleItems() override {}
    void RemoveDevice(QString) override {}
    int SaveItems() override { return 1; }
    void SetTreeCtrl(CTreeCtrlInterface*) override {}
    int CheckName(QString, int, int) override { return 1; }
    int IsDeviceNameUsed(int, const QString&) override { return 1; }
    int LoadItems() override { return 1; }
};

// A tree control in memory: items in insertion order below their parent.
class FakeTreeCtrl : public CTreeCtrlInterface
{
public:
    // Siblings are linked to each other, so that every step of the tree
    // (insertion, deletion, the next or previous sibling) takes the same
    // time however many items the tree holds.
    struct Item
    {
        // These links do not own: m_items keeps the items alive. A null parent marks a root.
        Item* parent = nullptr;
        Item* firstChild = nullptr;
        Item* lastChild = nullptr;
        Item* previous = nullptr;
        Item* next = nullptr;
        TVITEM data;
        unsigned expandCode = 0;

        std::vector<Item*> Children() const
        {
            std::vector<Item*> items;
            for (Item* child = firstChild; child; child = child->next)
                items.push_back(child);
            return items;
        }
    };

    HTREEITEM InsertItem(const TVINSERTSTRUCT& insert) override
    {
        // TVI_ROOT and a null parent both give a root item.
        Item* parent = insert.hParent == TVI_ROOT ? nullptr : fromHandle(insert.hParent);
        auto owned = std::make_unique<Item>();
        Item* item = owned.get();
        // The map holds the item by pointer, so its address, which is the handle, survives a
        // rehash.
        m_items.emplace(item, std::move(owned));
        item->parent = parent;
        item->data = insert.item;
        // Just TVI_FIRST is told apart; with any other value, a sibling's handle included, the
        // item goes to the end.
        linkAtEnd(parent, item, insert.hInsertAfter == TVI_FIRST);
        return handle(item);
    }
    bool DeleteItem(HTREEITEM handleToDelete) override
    {
        Item* item = fromHandle(handleToDelete);
        // The lookup compares addresses without following them, so a handle that was already
        // deleted is answered with false.
        if (!item || !alive(item))
            return false;
        // Children go first, from the last one. Each recursive call unlinks its item, so lastChild
        // moves back until it is null: a parent with A and B loses B, then A.
        while (item->lastChild)
            DeleteItem(handle(item->lastChild));
        unlink(item);
        // Keeps GetSelectedItem from returning an item that is about to be destroyed.
        if (m_selected == item)
            m_selected = nullptr;
        m_items.erase(item);
        return true;
    }
    HTREEITEM GetRootItem() override { return m_firstRoot ? handle(m_firstRoot) : nullptr; }
    // TVI_ROOT turns into null and so has no child here; the first root comes from GetRootItem.
    HTREEITEM GetChildItem(HTREEITEM parent) override
    {
        Item* item = fromHandle(parent);
        return item && item->firstChild ? handle(item->firstChild) : nullptr;
    }
    HTREEITEM GetNextSiblingItem(HTREEITEM current) override
    {
        Item* item = fromHandle(current);
        return item && item->next ? handle(item->next) : nullptr;
    }
    // The handle is followed without a lookup, so the item must still exist; null gives 0.
    quintptr GetItemData(HTREEITEM item) override
    {
        return fromHandle(item) ? fromHandle(item)->data.lParam : 0;
    }
    bool SetItemText(HTREEITEM item, const QString& text) override
    {
        if (!fromHandle(item))
            return false;
        fromHandle(item)->data.text = text;
        return true;
    }
    HTREEITEM GetSelectedItem() override { return m_selected ? handle(m_selected) : nullptr; }
    bool SelectItem(HTREEITEM item) override
    {
        m_selected = fromHandle(item);
        return true;
    }
    bool Expand(HTREEITEM item, unsigned code) override
    {
        if (!fromHandle(item))
            return false;
        fromHandle(item)->expandCode = code;
        return true;
    }

    HTREEITEM GetParentItem(HTREEITEM current) override
    {
        Item* item = fromHandle(current);
        return item && item->parent ? handle(item->parent) : nullptr;
    }
    HTREEITEM GetPrevSiblingItem(HTREEITEM current) override
    {
        Item* item = fromHandle(current);
        return item && item->previous ? handle(item->previous) : nullptr;
    }
    bool SortChildren(HTREEITEM parent) override
    {
        // Compares the stored text by character code, with case; labels supplied by callback are
        // not asked for.
        sortLinked(parent, [](const Item* a, const Item* b) { return a->data.text < b->data.text; });
        ++sorts;
        return true;
    }
    void SetRedraw(bool redraw) override { redrawEvents.append(redraw ? 1 : 0); }
    void UpdateWindow(bool erase) override { updates.append(erase ? 1 : 0); }
    void SetImageList(CAppImageList* list) override { images = list; }
    void SetFocus() override { ++focusCount; }
    // Expanded when the last expand code said so, else as it was inserted.
    unsigned GetItemState(HTREEITEM current, unsigned stateMask) override
    {
        const Item* item = fromHandle(current);
        if (!item)
            return 0;
        // The state given at insertion counts when TVIF_STATE is set in the mask and stateMask
        // covers the expanded bit.
        bool expanded =
            (item->data.mask & TVIF_STATE) && (item->data.state & item->data.stateMask & TVIS_EXPANDED);
        // Exactly these two codes override the inserted state, so an item inserted expanded and
        // then collapsed reports 0. Any other code leaves the inserted state in force.
        if (item->expandCode == TVE_EXPAND || item->expandCode == TVE_COLLAPSE)
            expanded = item->expandCode == TVE_EXPAND;
        return expanded ? TVIS_EXPANDED & stateMask : 0;
    }
    bool SortChildrenCB(HTREEITEM parent, ItemCompare compare, quintptr context) override
    {
        sortLinked(parent, [&](const Item* a, const Item* b) {
            // The callback gets the item data, not handles; a result below 0 puts the first item
            // ahead.
            return compare(a->data.lParam, b->data.lParam, context) < 0;
        });
        ++callbackSorts;
        return true;
    }
    bool SetItemImage(HTREEITEM handleToChange, int image, int selectedImage) override
    {
        Item* item = fromHandle(handleToChange);
        if (!item || !alive(item))
            return false;
        item->data.image = image;
        item->data.selectedImage = selectedImage;
        return true;
    }

    // The outline below the roots, one line per item indented by two blanks
    // a level, each with its label (or "<cb>" for a text the owner gives).
    QString Dump() const
    {
        QString text;
        dumpItems(m_firstRoot, 0, text);
        return text;
    }

    QList<int> redrawEvents;
    QList<int> updates;
    CAppImageList* images = nullptr;
    int focusCount = 0;
    int sorts = 0;
    int callbackSorts = 0;

    // An item of the test's own, with item data that is no record.
    HTREEITEM AddForeignItem(quintptr data)
    {
        TVINSERTSTRUCT insert;
        insert.hParent = TVI_ROOT;
        insert.item.lParam = data;
        return InsertItem(insert);
    }
    std::size_t Count() const { return m_items.size(); }
    const Item* Get(HTREEITEM item) const { return fromHandle(item); }
    std::vector<Item*> Roots() const
    {
        std::vector<Item*> items;
        for (Item* root = m_firstRoot; root; root = root->next)
            items.push_back(root);
        return items;
    }

private:
    static HTREEITEM handle(Item* item) { return reinterpret_cast<HTREEITEM>(item); }
    static Item* fromHandle(HTREEITEM item)
    {
        // These constants are markers and not addresses of items, so they must be caught before
        // the cast.
        if (item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST)
            return nullptr;
        return reinterpret_cast<Item*>(item);
    }
    bool alive(Item* item) const { return m_items.count(item) != 0; }
    // Gives a reference to the slot itself, so that callers can assign to it; a null parent
    // selects the list of roots.
    Item*& firstOf(Item* parent) { return parent ? parent->firstChild : m_firstRoot; }
    Item*& lastOf(Item* parent) { return parent ? parent->lastChild : m_lastRoot; }
    // Links the item before the parent's first child, or after its last.
    void linkAtEnd(Item* parent, Item* item, bool atFront)
    {
        // The reference stands for the slot, not for a copy of it. Appending C to A, B sets C's
        // previous to B, B's next to C and, with the last line, the slot to C.
        Item*& end = atFront ? firstOf(parent) : lastOf(parent);
        (atFront ? item->previous : item->next) = nullptr;
        (atFront ? item->next : item->previous) = end;
        // In an empty list there is no neighbour to link, and the item becomes the opposite end
        // too.
        if (end)
            (atFront ? end->previous : end->next) = item;
        else
            (atFront ? lastOf(parent) : firstOf(parent)) = item;
        end = item;
    }
    // Where a neighbour is missing, the parent's slot is changed instead. Taking A out of A, B
    // makes B the first child and sets B's previous to null.
    void unlink(Item* item)
    {
        (item->previous ? item->previous->next : firstOf(item->parent)) = item->next;
        (item->next ? item->next->previous : lastOf(item->parent)) = item->previous;
        item->previous = nullptr;
        item->next = nullptr;
    }
    template <typename Less> void sortLinked(HTREEITEM parentHandle, Less less)
    {
        Item* parent = parentHandle == TVI_ROOT ? nullptr : fromHandle(parentHandle);
        std::vector<Item*> children;
        for (Item* child = firstOf(parent); child; child = child->next)
            children.push_back(child);
        // Stable, so that items that compare equal keep their order.
        std::stable_sort(children.begin(), children.end(), less);
        // Both slots are emptied so that the list is built anew from the vector. linkAtEnd then
        // rewrites both links of each item, so none of the old order survives.
        firstOf(parent) = nullptr;
        lastOf(parent) = nullptr;
        for (Item* child : children)
            linkAtEnd(parent, child, false);
    }
    static void dumpItems(const Item* first, int depth, QString& text)
    {
        for (const Item* item = first; item; item = item->next) {
            text += QString(depth * 2, u' ') +
                    (item->data.textCallback ? QStringLiteral("<cb>") : item->data.text) + u'\n';
            // A null first child ends the recursion at once, so leaves need no test.
            dumpItems(item->firstChild, depth + 1, text);
        }
    }

    // Sole owner of the items; erasing an entry destroys the item.
    std::unordered_map<Item*, std::unique_ptr<Item>> m_items;
    Item* m_firstRoot = nullptr;
    Item* m_lastRoot = nullptr;
    Item* m_selected = nullptr;
};

} // namespace korvo::test
