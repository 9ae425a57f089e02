/*
 * Resolves an image index to a QIcon: a null entry gives an empty icon, and a file name wins over
 * the resource number.
 */
#include "CAppWidgetsImageList.h"

#include "CAppIconTable.h"

CAppWidgetsImageList::CAppWidgetsImageList() = default;

CAppWidgetsImageList::~CAppWidgetsImageList() = default;

QIcon CAppWidgetsImageList::GetQIcon(int index) const
{
    const CAppIcon icon = GetIcon(index);
    if (icon.IsNull())
        return QIcon();
    return icon.m_strFile.isEmpty() ? kel::widgets::FindIcon(icon.m_nResource) : QIcon(icon.m_strFile);
}
