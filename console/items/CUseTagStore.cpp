// The full item implementation: the channel's item store. A save writes a
// header, then per device its modules and their items; a load puts the
// stored names, roots and items onto the devices the library declared.

#include "CUseTag.h"

#include "ConsoleStrings.h"
#include "ItemHost.h"
#include "ItemStoreNames.h"
#include "ItemTexts.h"
#include "ItemTypes.h"
#include "MessageBoxes.h"

#include "CAppFormat.h"

#include <algorithm>

namespace {

// Record names and element keys of the store.
const QString kHeaderRecord = QStringLiteral("HEADER");
const QString kTopicRecord = QStringLiteral("TOPIC");
const QString kBlockRecord = QStringLiteral("BLOCK");
const QString kTagRecord = QStringLiteral("TAG");
const QString kVersionKey = QStringLiteral("m_szVersion");
const QString kServicePackKey = QStringLiteral("m_dwServicePack");
const QString kIoFileKey = QStringLiteral("m_bIsIOFile");
const QString kNameKey = QStringLiteral("m_szName");
const QString kEquipKey = QStringLiteral("m_nEquip");
const QString kActiveKey = QStringLiteral("m_bActif");
const QString kRefreshKey = QStringLiteral("m_nRefreshPeriod");
const QString kRootKey = QStringLiteral("m_szTagNameRoot");
const QString kModuleKey = QStringLiteral("m_szIDModule");
const QString kInputKey = QStringLiteral("m_nInputSize");
const QString kOutputKey = QStringLiteral("m_nOutputSize");
const QString kSyntaxKey = QStringLiteral("m_szSyntaxe");
const QString kOffsetKey = QStringLiteral("m_dwOffset");
const QString kReadOnlyKey = QStringLiteral("m_byIsReadOnly");
// The item's descriptor: kind, type code, count and properties.
const QString kDescriptionKey = QStringLiteral("m_stItemDesc");

// A module's items in the order of the store: input items, then output
// items, each by first bit, and items of one first bit last one first.
std::vector<st_tag*> storeOrder(const st_module& module)
{
    // The position in the module is kept beside the first bit, so that two items never compare
    // equal and the result does not depend on std::sort, which is not stable.
    struct Entry
    {
        st_tag* item;
        qint64 firstBit;
        size_t index;
    };
    std::vector<Entry> entries;
    for (size_t index = 0; index < module.items.size(); ++index)
        entries.push_back({module.items[index].get(), ItemFirstBit(*module.items[index]), index});
    std::sort(entries.begin(), entries.end(), [](const Entry& left, const Entry& right) {
        if (left.item->dwDirection != right.item->dwDirection)
            return left.item->dwDirection < right.item->dwDirection;
        if (left.firstBit != right.firstBit)
            return left.firstBit < right.firstBit;
        return left.index > right.index;
    });
    std::vector<st_tag*> items;
    for (const Entry& entry : entries)
        items.push_back(entry.item);
    return items;
}

} // namespace

int CUseTag::SaveItems()
{
    const QString recordFile = itemstore::StoreFileName(itemstore::StoreFolder(), m_strStoreBase, m_nBoard,
                                                        m_nChannel, itemstore::kRecordExtension);
    // Once a step fails, the && chain skips the later ones, but the code still reaches Close,
    // which has to end the save either way.
    bool saved = m_save.Open(m_strStoreBase, m_nBoard, m_nChannel);
    saved = saved && m_save.PutString(kVersionKey, m_host.ItemVersionText()) &&
            m_save.PutDWord(kServicePackKey, uint32_t(m_host.ItemServicePack())) &&
            m_save.PutDWord(kIoFileKey, 1) && m_save.WriteRecord(kHeaderRecord, 0, 0);
    for (const auto& device : m_devices.Devices())
        saved = saved && SaveDevice(*device);
    // Close also fails after any failed write: the files saved before stay.
    if (!m_save.Close() || !saved) {
        m_host.ShowItemMessage(KelFormat(ConsoleString(kItemsNotSavedText), recordFile),
                               mb::kOk | mb::kIconError);
        return 0;
    }
    // Written only after the store has closed well, so a failed save leaves the listing alone.
    WriteListing();
    return 1;
}

// Writes the device's record, then its modules under it. The Put calls gather elements and
// WriteNextRecord stores them under a record name, so they must come before it.
bool CUseTag::SaveDevice(const st_topic& device)
{
    if (!m_save.PutString(kNameKey, device.strName) || !m_save.PutDWord(kEquipKey, uint32_t(device.nEquip)) ||
        !m_save.PutDWord(kActiveKey, uint32_t(device.nState)) ||
        !m_save.PutDWord(kRefreshKey, uint32_t(device.nRefreshPeriod)) ||
        !m_save.WriteNextRecord(kTopicRecord, 0))
        return false;
    // Taken before any module record is written, while the counter still stands for this device;
    // the modules carry it as their parent number.
    const uint32_t deviceId = m_save.GetRecordCounter();
    for (const auto& module : device.modules)
        if (!SaveModule(*module, deviceId))
            return false;
    return true;
}

bool CUseTag::SaveModule(const st_module& module, uint32_t deviceId)
{
    if (!m_save.PutString(kRootKey, module.strRoot) || !m_save.PutString(kModuleKey, module.strKey) ||
        !m_save.PutDWord(kInputKey, uint32_t(module.nInputSize)) ||
        !m_save.PutDWord(kOutputKey, uint32_t(module.nOutputSize)) ||
        !m_save.WriteNextRecord(kBlockRecord, deviceId))
        return false;
    const uint32_t moduleId = m_save.GetRecordCounter();
    for (st_tag* item : storeOrder(module)) {
        // An item without a type code ends this module's list: later items are not written, yet
        // the method returns true and the save goes on.
        if (GetAppType(item->dwDataType, item->dwDirection, item->desc.dwKind) == kBadTypeCode) {
            m_host.AddItemOutput(QString::fromUtf16(kBadTypeText), 0);
            break;
        }
        // The module is const but its items are not, so this empties the syntax of the live item
        // as well as of the stored one.
        item->strSyntax.clear();
        const auto description = EncodeItemDesc(item->desc);
        if (!m_save.PutString(kNameKey, item->strName) || !m_save.PutString(kSyntaxKey, item->strSyntax) ||
            !m_save.PutDWord(kOffsetKey, item->desc.dwPlace) ||
            !m_save.PutDWord(kReadOnlyKey, item->byReadOnly) ||
            !m_save.PutData(kDescriptionKey, description.data(), uint32_t(description.size())) ||
            !m_save.WriteNextRecord(kTagRecord, moduleId))
            return false;
    }
    return true;
}

// Replays the store onto the declared devices. A store that cannot be opened is no error: the
// items stay as they are and the result is 1 as well.
int CUseTag::LoadItems()
{
    m_bItemsEnabled = 1;
    if (!m_load.Open(m_strStoreBase, m_nBoard, m_nChannel)) {
        m_load.Reset();
        return 1;
    }
    // These two carry the place in the store from record to record. LoadRecord does not look at
    // parent numbers, so an item goes to the last module read and a module to the last device.
    st_topic* device = nullptr;
    st_module* module = nullptr;
    bool stop = false;
    for (bool read = m_load.ReadFirstRecord(); read && !stop; read = m_load.ReadNextRecord()) {
        QString record;
        m_load.GetRecordName(record);
        LoadRecord(record, device, module, stop);
    }
    m_load.Reset();
    return 1;
}

void CUseTag::LoadRecord(const QString& record, st_topic*& device, st_module*& module, bool& stop)
{
    if (record == kHeaderRecord)
        return;
    if (record == kTopicRecord) {
        QString name;
        int32_t number = 0;
        int32_t refresh = kDefaultRefreshPeriod;
        m_load.GetString(kNameKey, name);
        m_load.GetLong(kEquipKey, number);
        // Set again on failure, so that nothing a failed read left behind is used.
        if (!m_load.GetLong(kRefreshKey, refresh))
            refresh = kDefaultRefreshPeriod;
        const auto& devices = m_devices.Devices();
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&](const auto& other) { return other->nEquip == number; });
        if (found == devices.end()) {
            // A device number the library did not declare ends the whole load; records after it
            // are not applied.
            stop = true;
            return;
        }
        device = found->get();
        // The stored name wins over the declared one unless it is empty.
        if (!name.isEmpty() && name != device->strName)
            device->strName = name;
        device->nRefreshPeriod = refresh;
        // Without this, an item before the next module record would land in the previous device's
        // module.
        module = nullptr;
        return;
    }
    if (record == kBlockRecord) {
        QString root;
        QString key;
        m_load.GetString(kRootKey, root);
        m_load.GetString(kModuleKey, key);
        // Cleared before the search, so the items of a module the device does not have are skipped
        // and not added to the module before it.
        module = nullptr;
        if (!device)
            return;
        for (const auto& candidate : device->modules)
            if (candidate->strKey == key) {
                candidate->strRoot = root;
                module = candidate.get();
            }
        return;
    }
    // Any record that is not a header, device or module counts as an item here, whatever its name.
    if (module)
        LoadItem(*module);
}

void CUseTag::LoadItem(st_module& module)
{
    QString name;
    QString syntax;
    QString root;
    uint32_t place = 0;
    uint32_t readOnly = 0;
    m_load.GetString(kNameKey, name);
    m_load.GetString(kSyntaxKey, syntax);
    m_load.GetString(kRootKey, root);
    m_load.GetDWord(kOffsetKey, place);
    m_load.GetDWord(kReadOnlyKey, readOnly);
    // Starts all zero; if the element is missing or cannot be decoded, CheckItem judges that zero
    // description with the stored place.
    ST_ITEM_DESC description{};
    if (const auto* element = m_load.FindElement(kDescriptionKey))
        if (const auto decoded = DecodeItemDesc(element->pData, element->dwLength))
            description = *decoded;
    // The separately stored offset replaces the place inside the decoded descriptor.
    description.dwPlace = place;
    // A stored item is taken only as an inserted one would be.
    if (CheckItem(description, module, false) != 0)
        return;
    NormalizeItemProps(description);
    // AddItem may return null, and then there is no item to take the syntax. Any non-zero
    // read-only value becomes 1.
    if (st_tag* item = AddItem(module, description, name, readOnly != 0 ? 1 : 0, 0))
        item->strSyntax = syntax;
}

// Looks through the given channel's store for a device name, with its own loader so that a load
// under way in m_load is not disturbed. The comparison is exact, including case, and a store that
// cannot be opened gives false.
bool CUseTag::IsNameInStore(int board, int channel, const QString& name) const
{
    CAppLoad store;
    bool found = false;
    if (store.Open(m_strStoreBase, board, channel))
        for (bool read = store.ReadFirstRecord(); read && !found; read = store.ReadNextRecord()) {
            QString record;
            store.GetRecordName(record);
            QString stored;
            if (record == kTopicRecord && store.GetString(kNameKey, stored))
                found = stored == name;
        }
    store.Reset();
    return found;
}
