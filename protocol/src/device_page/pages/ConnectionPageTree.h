#pragma once
// The connection page's tree as the configuration's connection states see
// it: a Qt tree whose items each carry the page's record (kind and
// parameter) as their item data, and an image of the page's image strip
// (bitmap 298) that the states may change.

#include "CUserConnectionPage.h"

#include "KorvoProtocol.h"

#include <QIcon>
#include <QList>
#include <QTreeWidgetItem>

class QTreeWidget;

// One item of the page's tree; it owns its record.
class ConnectionTreeItem final : public QTreeWidgetItem
{
public:
    ConnectionTreeItem(int kind, CAppParam* param, const QString& text, int image);
    ConnectionPageItem m_Record;
    int m_nImage = 0;
};

class ConnectionPageTree final : public CTreeCtrlInterface
{
public:
    explicit ConnectionPageTree(QTreeWidget* tree);
    ConnectionPageTree(const ConnectionPageTree&) = delete;
    ConnectionPageTree& operator=(const ConnectionPageTree&) = delete;
    virtual ~ConnectionPageTree() = default;

    // The five images of bitmap 298: device or module, connection,
    // General, identity check, Configuration Setting.
    static QList<QIcon> LoadImages();

    static HTREEITEM Handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }
    static ConnectionTreeItem* Item(HTREEITEM handle);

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
    void SetImageList(CAppImageList*) override {}
    void SetFocus() override;
    unsigned GetItemState(HTREEITEM item, unsigned stateMask) override;
    bool SortChildrenCB(HTREEITEM item, ItemCompare compare, quintptr context) override;
    bool SetItemImage(HTREEITEM item, int image, int selectedImage) override;

    QTreeWidget* GetTree() const { return m_pTree; }

private:
    QTreeWidgetItem* sibling(QTreeWidgetItem* item, int step) const;

    QTreeWidget* m_pTree;
    QList<QIcon> m_images;
};
