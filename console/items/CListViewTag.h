#pragma once
// One item list of a channel window: the input (upper) or output (lower)
// items of the module selected in the channel tree.

#include <QTreeWidget>

class CTreeNode;

class CListViewTag : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr unsigned kAddItems = 33073;
    enum Direction : quint32 { Input = 0, Output = 1 };

    explicit CListViewTag(QWidget* parent = nullptr);

    quint32 m_nDirection = Input;

    // A module node (10000) shows that module's items in this direction;
    // any other node empties the list and forgets its module.
    void ShowNodeItems(const CTreeNode* node);
    // True with a current device and module that has bytes of items.
    bool CanAddItems() const;
    // Opens the item declaration of the current module; this console
    // declares no items, so there is nothing to open.
    void OnAddItems();

    const CTreeNode* GetModule() const { return m_pModule; }

private:
    const CTreeNode* m_pModule = nullptr;
    int m_nModuleBytes = 0;
};
