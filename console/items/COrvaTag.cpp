// The empty item interface.

#include "COrvaTag.h"

// Answers name queries with an empty name and 0, and builds default names such as DEVICE3; null
// pointers are skipped.
int COrvaTag::GetDeviceName(HTREEITEM, QString* name)
{
    if (name)
        name->clear();
    return 0;
}

void COrvaTag::GetDefaultDeviceName(QString* name, int number)
{
    if (name)
        *name = QStringLiteral("DEVICE%1").arg(number);
}

int COrvaTag::GetModuleName(HTREEITEM, const QString&, QString* name)
{
    if (name)
        name->clear();
    return 0;
}
