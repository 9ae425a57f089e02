#pragma once
// The item document: the base of a channel document. It knows its board and
// channel, owns the item interface and the map of the devices the item side
// keeps, and points at the two item lists. The interface keeps nothing
// (COrvaTag) unless the document is given the full implementation.

#include "ItemRecords.h"

#include <QObject>

#include <functional>
#include <memory>

class CInterfaceTag;
class CListViewTag;
class CTreeCtrlInterface;
class CUseTag;
class ItemHost;

class CDocTag : public QObject
{
    Q_OBJECT

public:
    CDocTag(int board, int channel);
    // Every device still in the map is removed through the interface.
    ~CDocTag() override;

    // Puts the full item implementation in place of the empty one, bound to
    // this document's map, board, channel and item lists.
    void UseFullItems(ItemHost& host);
    void SetItemViews(CListViewTag* lower, CListViewTag* upper);
    // The configuration tree and the source of its labels (null: gone).
    void SetItemTree(CTreeCtrlInterface* tree, std::function<QString(HTREEITEM)> labels);
    CListViewTag* GetInputView() const { return m_pUpper; }
    CListViewTag* GetOutputView() const { return m_pLower; }
    CInterfaceTag* GetInterfaceTag() const { return m_pItems.get(); }
    // The full implementation when the document uses it, else null.
    CUseTag* GetFullItems() const { return m_pFullItems; }
    CDeviceMap& GetDeviceMap() { return m_devices; }
    void SetItemsModified() { m_bItemsModified = 1; }
    quint32 GetItemsModified() const { return m_bItemsModified; }
    // The document's own modified flag.
    virtual bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified) { m_bModified = modified; }

    int GetBoard() const { return m_nBoard; }
    int GetChannel() const { return m_nChannel; }

protected:
    int m_nBoard;
    int m_nChannel;
    CDeviceMap m_devices;
    std::unique_ptr<CInterfaceTag> m_pItems;
    CUseTag* m_pFullItems = nullptr;
    CListViewTag* m_pLower = nullptr;
    CListViewTag* m_pUpper = nullptr;
    quint32 m_bItemsModified = 0;
    bool m_bModified = false;
};
