// The item document.

#include "CDocTag.h"

#include "COrvaTag.h"

CDocTag::CDocTag(int board, int channel)
    : m_nBoard(board), m_nChannel(channel), m_pItems(std::make_unique<COrvaTag>())
{
}

// The empty item interface has no devices to remove.
CDocTag::~CDocTag() = default;

void CDocTag::SetItemViews(CListViewTag* lower, CListViewTag* upper)
{
    m_pLower = lower;
    m_pUpper = upper;
}
