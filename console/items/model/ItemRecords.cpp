// The device map.

#include "ItemRecords.h"

#include <algorithm>

// Keeps device records in a vector in insertion order and finds them by linear search on their
// key. The map owns the records; lookups hand out borrowed pointers, or null when no key matches.
st_topic* CDeviceMap::Lookup(const QString& key) const
{
    for (const auto& device : m_devices)
        if (device->strKey == key)
            return device.get();
    return nullptr;
}

st_topic* CDeviceMap::SetAt(std::unique_ptr<st_topic> device)
{
    // Removing first keeps keys unique; a replaced record is destroyed, so earlier pointers to it
    // dangle, and the new one goes last.
    RemoveKey(device->strKey);
    m_devices.push_back(std::move(device));
    return m_devices.back().get();
}

bool CDeviceMap::RemoveKey(const QString& key)
{
    const auto found = std::find_if(m_devices.begin(), m_devices.end(),
                                    [&](const auto& device) { return device->strKey == key; });
    if (found == m_devices.end())
        return false;
    m_devices.erase(found);
    return true;
}

QStringList CDeviceMap::Keys() const
{
    QStringList keys;
    for (const auto& device : m_devices)
        keys.append(device->strKey);
    return keys;
}
