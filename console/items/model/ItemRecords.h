#pragma once
// What the item side keeps of a channel: per device (st_topic) its modules
// (st_module) in declaration order, per module its items (st_tag), and the
// rack-optimisation slots the protocol library last reported. Each record
// owns what it lists and the tree node that shows it; the device map owns
// the devices, in the order they were first declared.

#include "ItemNodes.h"
#include "KorvoProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One rack-optimisation slot of a device.
struct st_module_elt
{
    QString strKey;
    qint32 nWidth = 0; // bits: 8 or 16
    qint32 nSlot = 0;
};

// Item directions and edit states.
inline constexpr quint32 kItemInput = 0;
inline constexpr quint32 kItemOutput = 1;
inline constexpr quint32 kItemNormal = 0;
inline constexpr quint32 kItemAdded = 1;
inline constexpr quint32 kItemDeleted = 2;

struct st_tag
{
    ST_ITEM_DESC desc{}; // its place: bits for bit items, bytes for the others
    QString strName;
    QString strSyntax; // the address text; not generated in this system
    quint32 dwDirection = kItemInput;
    quint32 dwEditState = kItemNormal;
    quint32 dwDataType = 0;
    quint32 dwOrigin = 0; // 1: from the library or the store, 0: made by the user
    quint8 byReadOnly = 0;
};

struct st_module
{
    HTREEITEM hItem = nullptr; // its module node, or null
    quint32 dwUnused = 0;
    QString strRoot; // the prefix of generated item names
    QString strName;
    QString strKey;
    qint32 nInputSize = 0; // bits
    qint32 nOutputSize = 0;
    qint32 nImage = 0;
    std::vector<std::unique_ptr<st_tag>> items; // by data type
    std::unique_ptr<CModuleNode> pNode;         // the item data of hItem
};

struct st_topic
{
    qint32 nEquip = 0;
    qint32 nRefreshPeriod = 200;
    HTREEITEM hDevice = nullptr; // the device's item in the configuration tree
    QString strName;
    QString strKey; // "hEquip <handle>"
    qint32 nState = 1;
    std::vector<std::unique_ptr<st_module>> modules;
    QList<st_module_elt> rackSlots;
    HTREEITEM hNodeItem = nullptr; // its device node, or null
    std::unique_ptr<CTagConfigNode> pNode;
};

// The devices of a channel by key, in the order they entered.
class CDeviceMap
{
public:
    st_topic* Lookup(const QString& key) const;
    // Enters the record under its key (replacing one of the same key).
    st_topic* SetAt(std::unique_ptr<st_topic> device);
    // Deletes the record of the key; false when there is none.
    bool RemoveKey(const QString& key);
    QStringList Keys() const;
    int GetCount() const { return int(m_devices.size()); }
    const std::vector<std::unique_ptr<st_topic>>& Devices() const { return m_devices; }

private:
    std::vector<std::unique_ptr<st_topic>> m_devices;
};
