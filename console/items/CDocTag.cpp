// The item document.

#include "CDocTag.h"

#include "COrvaTag.h"
#include "CUseTag.h"

// Owns the item interface through m_pItems; once UseFullItems has run, m_pFullItems points at the
// same object without owning it, for calls that need the full type.
CDocTag::CDocTag(int board, int channel)
    : m_nBoard(board), m_nChannel(channel), m_pItems(std::make_unique<COrvaTag>())
{
}

CDocTag::~CDocTag()
{
    for (const QString& key : m_devices.Keys())
        m_pItems->RemoveDevice(key);
    m_pItems.reset();
}

void CDocTag::UseFullItems(ItemHost& host)
{
    auto items = std::make_unique<CUseTag>(host, m_devices, m_nBoard, m_nChannel);
    items->SetItemViews(m_pLower, m_pUpper);
    m_pFullItems = items.get();
    m_pItems = std::move(items);
}

void CDocTag::SetItemViews(CListViewTag* lower, CListViewTag* upper)
{
    m_pLower = lower;
    m_pUpper = upper;
    if (m_pFullItems)
        m_pFullItems->SetItemViews(lower, upper);
}

// UseFullItems does not carry the tree over and labels reach only a full implementation, so call
// this after it.
void CDocTag::SetItemTree(CTreeCtrlInterface* tree, std::function<QString(HTREEITEM)> labels)
{
    m_pItems->SetTreeCtrl(tree);
    if (m_pFullItems)
        m_pFullItems->SetTreeText(std::move(labels));
}
