#pragma once
// One item list of a channel window: the input (upper) or output (lower)
// items of the module selected in the channel tree, one row per item with
// its type, offsets, format, limits, deadband and linear processing. The
// list declares, renames, deletes and edits the module's items and sorts
// them by a column.

#include "ItemUi.h"

#include <QTreeWidget>

#include <memory>
#include <vector>

class CDocTag;
class CInterfaceTag;
class CTreeNode;
class QMenu;
struct st_module;
struct st_tag;
struct st_topic;
struct SheetPlace;

class CListViewTag : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr unsigned kAddItems = 33073;
    static constexpr unsigned kDeleteItems = 32087;
    static constexpr unsigned kRenameItem = 32082;
    static constexpr unsigned kItemProperties = 32080;
    static constexpr unsigned kSelectAll = 57642;
    static constexpr unsigned kContextMenu = 183;
    static constexpr int kColumnCount = 11;
    static constexpr int kItemRole = Qt::UserRole + 1;
    static constexpr int kImageRole = Qt::UserRole + 2;
    enum Direction : quint32 { Input = 0, Output = 1 };

    explicit CListViewTag(QWidget* parent = nullptr);

    quint32 m_nDirection = Input;

    // The document whose devices, interface and modified flag the list
    // uses, and the console's boxes, runner and help.
    void SetDocument(CDocTag* document) { m_pDocument = document; }
    void SetUi(const ItemUi& ui) { m_ui = ui; }
    // Takes the document's interface and lays out the columns.
    void OnInitialUpdate();

    // A module node (10000) shows that module's items in this direction;
    // any other node empties the list and forgets its module.
    void ShowNodeItems(const CTreeNode* node);
    // Shows the items of the module at that index of the first device of
    // that number; nothing when there is none.
    void Fill(int deviceNumber, int moduleIndex);
    // A device and a module with input or output bits are shown.
    bool CanAddItems() const;
    // A selected row whose item is not read-only.
    bool CanEditSelection() const;
    // One row selected, or several of one data type other than bit.
    bool CanShowProperties() const;

    bool OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    // The items declaration sheet of the shown module.
    void OnAddItems();
    void OnDeleteItems();
    void OnRenameItem();
    void OnItemProperties();
    // The context menu (183) with its commands enabled as they apply.
    std::unique_ptr<QMenu> BuildContextMenu();
    // A click on a column header: the sort code toggles, the rows follow.
    void OnColumnClick(int column);

    st_topic* GetDevice() const { return m_pDevice; }
    st_module* GetShownModule() const { return m_pModule; }
    const CTreeNode* GetModule() const { return m_pNode; }
    int GetSortCode() const { return m_nSortCode; }
    static st_tag* ItemOf(const QTreeWidgetItem* row);
    // The texts of a row for an item, in column order.
    QStringList RowTexts(const st_tag& item) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Empty();
    void AddRow(st_tag& item);
    void RefreshRow(QTreeWidgetItem* row);
    void SortRows();
    void FitColumns();
    void OnItemChanged(QTreeWidgetItem* row, int column);
    bool AcceptsName(const st_tag& item, const QString& name);
    void SetItemsModified();
    CListViewTag* OtherPane() const;
    // Ends the declaration sheet's marks: OK keeps the added items and drops
    // the deleted ones, Cancel the reverse; true when anything changed.
    bool SettleMarks(bool accepted);
    // The sheet of one item; its result (OK, Cancel, 500, 501).
    int ShowOneItemSheet(QTreeWidgetItem* row, SheetPlace& place);
    void ShowItemsSheet(const QList<QTreeWidgetItem*>& rows);

    CDocTag* m_pDocument = nullptr;
    CInterfaceTag* m_pItems = nullptr;
    ItemUi m_ui;
    int m_nSortCode = 0;
    std::vector<std::unique_ptr<st_tag>>* m_pItemList = nullptr;
    st_topic* m_pDevice = nullptr;
    st_module* m_pModule = nullptr;
    int m_nModuleIndex = -1;
    int m_nModuleByteOffset = 0;
    const CTreeNode* m_pNode = nullptr;
    bool m_bFilling = false;
    bool m_bStarted = false;
};
