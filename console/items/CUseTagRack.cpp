// The full item implementation: items copied from the device a device was
// made from, and items that follow their rack-optimisation slot.

#include "CUseTag.h"

#include "ItemHost.h"
#include "ItemTexts.h"
#include "ItemTypes.h"

#include "CAppFormat.h"

namespace {

// Fills a device's modules with items taken from elsewhere and keeps them in step with its rack
// layout. Copying clones a parent device's items module by module. Reconciling asks the host for
// the current slots, compares them with the ones kept in the device, and shifts, renames or
// removes items by slot key. The old slots are replaced only after the items have moved, because
// they tell which slot an item belonged to. A copy or move is followed by dropping the items that
// then lie outside their module.
constexpr qint32 kNarrowSlot = 8;
constexpr qint32 kWideSlot = 16;

// The first bit of a slot in the device's image of a direction.
qint64 slotFirstBit(const st_module_elt& slot, quint32 direction)
{
    // Wide slot 2 begins at bit 32 + 1 * 16 = 48 as input and at 16 as output; narrow slot 3
    // begins at 64 + 3 * 8 = 88 either way.
    qint64 start = 0;
    if (slot.nWidth == kNarrowSlot)
        start = 64;
    else if (slot.nWidth == kWideSlot && direction == kItemInput)
        start = 32;
    const qint64 number = slot.nWidth == kWideSlot ? slot.nSlot - 1 : slot.nSlot;
    return start + number * slot.nWidth;
}

const st_module_elt* slotHolding(const st_tag& item, const QList<st_module_elt>& slotList)
{
    const qint64 first = ItemFirstBit(item);
    const qint64 last = ItemEndBit(item) - 1;
    for (const st_module_elt& slot : slotList) {
        const qint64 slotFirst = slotFirstBit(slot, item.dwDirection);
        // The whole item must fit in one slot; an item that spans two belongs to none and is left
        // unmoved.
        if (first >= slotFirst && last < slotFirst + slot.nWidth)
            return &slot;
    }
    return nullptr;
}

const st_module_elt* slotOfKey(const QString& key, const QList<st_module_elt>& slotList)
{
    for (const st_module_elt& slot : slotList)
        if (slot.strKey == key)
            return &slot;
    return nullptr;
}

} // namespace

void CUseTag::CopyParentItems()
{
    const auto& devices = m_devices.Devices();
    const auto parent = std::find_if(devices.begin(), devices.end(), [&](const auto& device) {
        return device->nEquip == m_nParent && device->strKey != m_pDevice->strKey;
    });
    if (parent == devices.end())
        return;
    m_pDevice->nRefreshPeriod = (*parent)->nRefreshPeriod;
    for (const auto& source : (*parent)->modules)
        for (const auto& target : m_pDevice->modules) {
            if (target->strKey != source->strKey)
                continue;
            for (const auto& item : source->items)
                InsertTag(*target, std::make_unique<st_tag>(*item));
            DropItemsOutside(*target);
        }
}

void CUseTag::ReconcileRackSlots()
{
    if (m_host.ItemProtocol() != kRackProtocol || !m_host.HasProtocolBinding())
        return;
    QList<st_module_elt> slotList;
    int rackOptimised = 0;
    const int answered = m_host.GetRackSlots(m_pDevice->strKey, slotList, rackOptimised);
    if (m_nModulesDeclared == 0) {
        m_pDevice->rackSlots = slotList;
        return;
    }
    if (!rackOptimised || !answered)
        return;
    const QList<st_module_elt> oldSlots = m_pDevice->rackSlots;
    // Backwards, because PlaceItemInSlot may erase the item at index, which shifts only items
    // already visited.
    if (m_pFirstModule)
        for (size_t index = m_pFirstModule->items.size(); index-- > 0;)
            PlaceItemInSlot(*m_pFirstModule, index, slotList, oldSlots);
    m_pDevice->rackSlots = slotList;
    if (m_pFirstModule)
        DropItemsOutside(*m_pFirstModule);
}

void CUseTag::PlaceItemInSlot(st_module& module, size_t index, const QList<st_module_elt>& newSlots,
                              const QList<st_module_elt>& oldSlots)
{
    st_tag& item = *module.items[index];
    const st_module_elt* oldSlot = slotHolding(item, oldSlots);
    if (!oldSlot)
        return;
    const st_module_elt* newSlot = slotOfKey(oldSlot->strKey, newSlots);
    if (!newSlot) {
        // The message needs the name before the erase destroys the item.
        m_host.AddItemOutput(KelFormat(QString::fromUtf16(kItemSlotGoneText), item.strName), 1);
        module.items.erase(module.items.begin() + qsizetype(index));
        return;
    }
    const qint64 shift = slotFirstBit(*newSlot, item.dwDirection) - slotFirstBit(*oldSlot, item.dwDirection);
    if (shift == 0)
        return;
    // Places count bits for bit items and bytes for the rest: from wide input slot 2 to 3 the
    // shift is 16, so a bit item moves by 16 and a word by 2.
    const qint64 place = qint64(item.desc.dwPlace) + (item.dwDataType == kItemBit ? shift : shift / 8);
    item.desc.dwPlace = quint32(std::max<qint64>(0, place));
    if (item.strName.startsWith(QStringLiteral("SLOT"))) {
        const qint32 number = newSlot->nWidth == kWideSlot ? newSlot->nSlot - 1 : newSlot->nSlot;
        item.strName.replace(4, 2, QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
    }
}
