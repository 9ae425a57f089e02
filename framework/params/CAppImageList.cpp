/*
 * Records where icons come from and hands out their positions as indexes. Loading just fills in a
 * CAppIcon; nothing is stored until Add.
 */
#include "CAppImageList.h"

#include <QFileInfo>

CAppImageList::CAppImageList() = default;

CAppImageList::~CAppImageList() = default;

CAppIcon CAppImageList::LoadIcon(unsigned resourceNumber)
{
    CAppIcon icon;
    icon.m_nResource = resourceNumber;
    return icon;
}

CAppIcon CAppImageList::LoadIconFile(const QString& path)
{
    CAppIcon icon;
    const QFileInfo file(path);
    // A missing, unreadable or non-file path leaves the icon null.
    if (!path.isEmpty() && file.isFile() && file.isReadable())
        icon.m_strFile = path;
    return icon;
}

int CAppImageList::Add(const CAppIcon& icon)
{
    m_Icons.push_back(icon);
    return GetImageCount() - 1;
}

CAppIcon CAppImageList::GetIcon(int index) const
{
    // Negative indexes are turned away before the cast to size_t.
    if (index < 0 || index >= GetImageCount())
        return CAppIcon();
    return m_Icons[static_cast<size_t>(index)];
}
