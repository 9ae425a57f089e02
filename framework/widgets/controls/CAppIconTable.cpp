#include "CAppIconTable.h"

#include <QFile>
#include <QHash>

namespace kel::widgets {

namespace {

QHash<unsigned, QIcon>& registeredIcons()
{
    static QHash<unsigned, QIcon> icons;
    return icons;
}

} // namespace

void RegisterIcon(unsigned resourceNumber, const QIcon& icon)
{
    registeredIcons().insert(resourceNumber, icon);
}

void UnregisterIcon(unsigned resourceNumber)
{
    registeredIcons().remove(resourceNumber);
}

QIcon FindIcon(unsigned resourceNumber)
{
    if (resourceNumber == 0)
        return QIcon();
    const auto found = registeredIcons().constFind(resourceNumber);
    if (found != registeredIcons().constEnd())
        return found.value();
    const QString embedded = QStringLiteral(":/icons/%1.png").arg(resourceNumber);
    return QFile::exists(embedded) ? QIcon(embedded) : QIcon();
}

} // namespace kel::widgets
