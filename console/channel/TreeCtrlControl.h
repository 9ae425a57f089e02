#pragma once
// A Qt tree as the protocol library drives it. Items whose label or image
// the library gives by callback ask the control's owner whenever they are
// shown: nothing of it is kept in the item.

#include "KorvoProtocol.h"

#include <QIcon>
#include <QList>
#include <QSet>
#include <QTreeWidgetItem>

#include <functional>

class QTreeWidget;

class TreeCtrlControl final : public CTreeCtrlInterface
{
public:
    // The owner's answers for callback items: a label and an image index.
    using TextSource = std::function<QString(HTREEITEM)>;
    using ImageSource = std::function<int(HTREEITEM, bool selected)>;

    explicit TreeCtrlControl(QTreeWidget* tree) : m_pTree(tree) {}
    // The tree's items usually outlive the control (the widget deletes them
    // after its owner's members are gone): they are told it has gone.
    ~TreeCtrlControl();
    TreeCtrlControl(const TreeCtrlControl&) = delete;
    TreeCtrlControl& operator=(const TreeCtrlControl&) = delete;

    void SetSources(TextSource text, ImageSource image);
    void SetImages(const QList<QIcon>& images) { m_images = images; }

    HTREEITEM InsertItem(const TVINSERTSTRUCT& insert) override;
    bool DeleteItem(HTREEITEM item) override;
    HTREEITEM GetRootItem() override;
    HTREEITEM GetChildItem(HTREEITEM item) override;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) override;
    quintptr GetItemData(HTREEITEM item) override;
    bool SetItemText(HTREEITEM item, const QString& text) override;
    HTREEITEM GetSelectedItem() override;
    bool SelectItem(HTREEITEM item) override;
    bool Expand(HTREEITEM item, unsigned code) override;
    HTREEITEM GetParentItem(HTREEITEM item) override;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) override;
    bool SortChildren(HTREEITEM item) override;
    void SetRedraw(bool redraw) override;
    void UpdateWindow(bool erase) override;
    void SetImageList(CAppImageList* images) override;
    void SetFocus() override;
    unsigned GetItemState(HTREEITEM item, unsigned stateMask) override;
    bool SortChildrenCB(HTREEITEM item, ItemCompare compare, quintptr context) override;
    bool SetItemImage(HTREEITEM item, int image, int selectedImage) override;

    static HTREEITEM Handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }
    static QTreeWidgetItem* Item(HTREEITEM handle) { return reinterpret_cast<QTreeWidgetItem*>(handle); }
    // The item data of a tree item, as the library attached it.
    static quintptr DataOf(const QTreeWidgetItem* item);
    // The node type of the record attached to the item; -1 without one.
    static int NodeTypeOf(const QTreeWidgetItem* item);

    QString Text(QTreeWidgetItem* item) const;
    QIcon Image(QTreeWidgetItem* item, bool selected) const;

    // Items register themselves while they live: a handle the library kept
    // after its item went is refused, never followed.
    void Remember(const QTreeWidgetItem* item) { m_live.insert(item); }
    void Forget(const QTreeWidgetItem* item) { m_live.remove(item); }

private:
    bool IsOwn(HTREEITEM item) const;
    QTreeWidgetItem* ChildAt(HTREEITEM parent, int index) const;

    QTreeWidget* m_pTree;
    TextSource m_text;
    ImageSource m_image;
    QList<QIcon> m_images;
    QSet<const QTreeWidgetItem*> m_live;
};

// One item of a tree that the library fills.
class LibraryTreeItem final : public QTreeWidgetItem
{
public:
    LibraryTreeItem(TreeCtrlControl& control, const TVITEM& item);
    ~LibraryTreeItem() override;

    QVariant data(int column, int role) const override;
    // The control has gone: the item answers as a plain item from now on.
    void Detach() { m_pControl = nullptr; }
    // The view draws the item again.
    void Changed() { emitDataChanged(); }

    bool m_bTextCallback = false;
    int m_nImage = 0;
    int m_nSelectedImage = 0;

private:
    TreeCtrlControl* m_pControl;
};
