// The item lists of a channel window.

#include "CListViewTag.h"

#include "KorvoProtocol.h"

CListViewTag::CListViewTag(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Address")});
}

void CListViewTag::ShowNodeItems(const CTreeNode* node)
{
    clear();
    m_pModule = node && node->GetType() == kTreeNodeModule ? node : nullptr;
    // The console's item interface keeps no items: a module has no bytes.
    m_nModuleBytes = 0;
    viewport()->update();
}

bool CListViewTag::CanAddItems() const
{
    return m_pModule && m_nModuleBytes > 0;
}

void CListViewTag::OnAddItems()
{
    if (!CanAddItems())
        return;
}
