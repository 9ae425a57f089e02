/*
 * Holds the device pages' factories in one list, keyed by class name and kept in order of first
 * registration. Registration fills it, and page creation looks a name up by a linear scan and
 * calls what it finds.
 */
#include "DevicePageFactories.h"

#include <QList>

#include <utility>

namespace {

struct PageFactory
{
    QString className;
    DevicePageFactory factory;
};

QList<PageFactory>& pageFactories()
{
    static QList<PageFactory> factories;
    return factories;
}

// The pointer leads into the list itself, so it is good only until the next append or removal.
PageFactory* findFactory(const QString& className)
{
    for (PageFactory& entry : pageFactories())
        if (entry.className == className)
            return &entry;
    return nullptr;
}

} // namespace

void RegisterDevicePage(const QString& className, const DevicePageFactory& factory)
{
    // Replacing in place keeps the entry's original position.
    if (PageFactory* entry = findFactory(className))
        entry->factory = factory;
    else
        pageFactories().append({className, factory});
}

void UnregisterDevicePage(const QString& className)
{
    pageFactories().removeIf([&className](const PageFactory& entry) { return entry.className == className; });
}

bool HasDevicePage(const QString& className)
{
    return findFactory(className) != nullptr;
}

QStringList RegisteredDevicePages()
{
    QStringList names;
    for (const PageFactory& entry : std::as_const(pageFactories()))
        names.append(entry.className);
    return names;
}

CHelpPage* CreateDevicePage(const QString& className, CAppParam* node, CAppResources* resources, int mode)
{
    const PageFactory* entry = findFactory(className);
    // Calling an empty std::function would throw, so such an entry gives null.
    return entry && entry->factory ? entry->factory(node, resources, mode) : nullptr;
}
