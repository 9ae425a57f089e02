// The full item implementation: inserting items, their checks and names,
// and the items that no longer fit their module.

#include "CUseTag.h"

#include "ItemHost.h"
#include "ItemTexts.h"
#include "ItemTypes.h"

#include "CAppFormat.h"

#include <QSet>

#include <cfloat>
#include <cmath>

namespace {

// The refusals of InsertItem, in the order of its checks.
enum InsertRefusal : int {
    // Success and a deliberately ignored item share 0, so the caller cannot tell from the result
    // whether the item was stored.
    kInsertedOrIgnored = 0,
    kNoDevice = 1,
    kNoModule = 2,
    kUnknownType = 3,
    kOutsideModule = 4,
    kBadKind = 5,
    kBadDeadband = 6,
    kBadFormat = 7,
    kBadScaling = 8,
    kBadConstant = 9,
    kBadLower = 10,
    kBadUpper = 11,
};

constexpr float kMaxDeadband = 100.0f;
// The last suffix counter tried, so a name gets at most 17576 suffixed forms before it is given
// up.
constexpr int kLastNameSuffix = 17575;

bool isRealInRange(const ITEM_VALUE& value)
{
    // The comparison is false for infinity and for NaN, so both are refused along with no finite
    // value.
    return std::fabs(value.fValue) <= FLT_MAX;
}

bool isIntegerInRange(const ITEM_VALUE& value, quint32 format, quint32 dataType)
{
    const ItemIntegerRange range = IntegerRangeOf(format, dataType);
    // Both readings are widened to 64 bits, so one comparison serves signed and unsigned formats
    // without wrapping.
    const qint64 number = IsSignedFormat(format) ? qint64(value.lValue) : qint64(value.dwValue);
    return number >= range.lowest && number <= range.highest;
}

bool isNameLetter(QChar character)
{
    return character >= u'A' && character <= u'Z';
}

} // namespace

// Without a set format nothing is checked, since the integer range depends on the format.
// Otherwise the values whose flag is set are tested in table order, and the first one out of range
// decides the refusal.
int CUseTag::CheckItemValues(const ST_ITEM_DESC& description, quint32 dataType) const
{
    const ST_ITEM_PROPS& props = description.Props();
    if (!(props.dwFlags & kItemFormatSet))
        return kInsertedOrIgnored;
    struct Check
    {
        quint32 flag;
        const ITEM_VALUE& value;
        int refusal;
    };
    const Check checks[] = {{kItemScalingSet, props.scaling, kBadScaling},
                            {kItemConstantSet, props.constant, kBadConstant},
                            {kItemLowerSet, props.lower, kBadLower},
                            {kItemUpperSet, props.upper, kBadUpper}};
    for (const Check& check : checks) {
        if (!(props.dwFlags & check.flag))
            continue;
        const bool inRange = dataType == kItemReal ? isRealInRange(check.value)
                                                   : isIntegerInRange(check.value, props.dwFormat, dataType);
        if (!inRange)
            return check.refusal;
    }
    return kInsertedOrIgnored;
}

// With placeInBits the place counts bits for every type, as InsertItem receives it. Without it
// only bit items count in bits and the others in bytes, hence the factor of 8.
int CUseTag::CheckItem(const ST_ITEM_DESC& description, const st_module& module, bool placeInBits) const
{
    const ItemTypeOfCode type = MapTypeCode(description.wType);
    if (type.dataType == kUnknownItemType)
        return kUnknownType;
    const qint64 bits = DataTypeBits(type.dataType);
    qint64 firstBit = description.dwPlace;
    if (!placeInBits && type.dataType != kItemBit)
        firstBit *= 8;
    // The end is exclusive, so an item may finish exactly at the module's size. Two 16-bit
    // elements at bit 24 end at 56: they fit a module of 56 bits but not one of 48. The 64-bit
    // arithmetic keeps large places and counts from wrapping.
    const qint64 endBit = firstBit + bits * qint64(description.Count());
    if (endBit > (type.direction == kItemOutput ? module.nOutputSize : module.nInputSize))
        return kOutsideModule;
    if (description.dwKind != kItemKindSingle && description.dwKind != kItemKindArray)
        return kBadKind;
    const ST_ITEM_PROPS& props = description.Props();
    // The format number is tested even when its flag is not set, and before the deadband: an item
    // with both wrong is refused with 7, not 6.
    if (props.dwFormat >= kItemFormatCount)
        return kBadFormat;
    // A deadband that is no number is no percentage either.
    if ((props.dwFlags & kItemDeadbandSet) && !(props.fDeadband <= kMaxDeadband))
        return kBadDeadband;
    return CheckItemValues(description, type.dataType);
}

int CUseTag::InsertItem(const QString& itemName, const ST_ITEM_DESC* description, const QString& moduleKey)
{
    // Items come only for a device of its own, and only once the store was
    // read.
    if (m_nParent != -1 || !m_bItemsEnabled)
        return kInsertedOrIgnored;
    if (!description || !m_pDevice)
        return kNoDevice;
    // Works on a copy, because the place is converted and the properties are normalised below
    // while the caller's description is const.
    ST_ITEM_DESC item = *description;
    // The module declared last is the default; a module whose key matches a non-empty moduleKey
    // replaces it.
    st_module* module = m_pModule;
    for (const auto& candidate : m_pDevice->modules)
        if (!moduleKey.isEmpty() && candidate->strKey == moduleKey)
            module = candidate.get();
    if (!module)
        return kNoModule;
    if (const int refusal = CheckItem(item, *module, true); refusal != kInsertedOrIgnored)
        return refusal;
    // From here on the place of anything but a bit item counts bytes: bit 24 becomes byte 3. This
    // must follow CheckItem, which was told that the place is in bits.
    if (MapTypeCode(item.wType).dataType != kItemBit)
        item.dwPlace /= 8;
    NormalizeItemProps(item);

    QString name = itemName;
    // A name outside the module's root turns renaming on. Otherwise the first item of another key
    // decides: renaming is on if some item of the device already starts with the root. The answer
    // is kept for that key, so the items inserted in the same run do not switch it on themselves.
    if (!name.startsWith(module->strRoot)) {
        m_bRename = 1;
    } else if (moduleKey != m_strLastModuleKey) {
        m_strLastModuleKey = moduleKey;
        m_bRename = 0;
        for (const auto& other : m_pDevice->modules)
            for (const auto& tag : other->items)
                if (tag->strName.startsWith(module->strRoot))
                    m_bRename = 1;
    }
    if (m_bRename) {
        const std::optional<QString> unique = MakeUniqueItemName(name, *m_pDevice);
        if (!unique)
            return kNoUniqueName;
        name = *unique;
    }
    AddItem(*module, item, name, 0, 1);
    return kInsertedOrIgnored;
}

// Names are brought to capitals, digits and hyphens, starting with a letter: "3in_valve" becomes
// "IN-VALVE". A name without any letter A to Z becomes INVALID.
std::optional<QString> CUseTag::MakeUniqueItemName(const QString& name, const st_topic& device) const
{
    QString base = name.toUpper();
    qsizetype first = 0;
    while (first < base.size() && !isNameLetter(base.at(first)))
        ++first;
    base = base.mid(first);
    if (base.isEmpty())
        base = QStringLiteral("INVALID");
    for (QChar& character : base)
        if (!isNameLetter(character) && !(character >= u'0' && character <= u'9'))
            character = u'-';
    // The device's names, once: the search may try many suffixes.
    QSet<QString> used;
    for (const auto& module : device.modules)
        for (const auto& item : module->items)
            used.insert(item->strName);
    QString candidate = base;
    for (int counter = 0; used.contains(candidate); ++counter) {
        if (counter > kLastNameSuffix)
            return std::nullopt;
        const QString suffix = ItemLetterSuffix(counter);
        // Each attempt starts again from the base, so suffixes do not pile up. The base is cut to
        // make room: with a three-letter suffix, 47 of its characters remain at most.
        candidate = base.left(kMaxItemNameLength - suffix.size()) + suffix;
    }
    return candidate;
}

st_tag* CUseTag::AddItem(st_module& module, ST_ITEM_DESC& description, const QString& name, quint8 readOnly,
                         quint32 origin)
{
    const ItemTypeOfCode type = MapTypeCode(description.wType);
    if (type.dataType == kUnknownItemType)
        return nullptr;
    auto item = std::make_unique<st_tag>();
    item->byReadOnly = readOnly;
    // For origin 1 the read-only mark moves from the description to the record. It has to be
    // cleared before the description is copied into the item; the caller's description changes as
    // well.
    if (description.dwReadOnly == 1 && origin == 1) {
        description.dwReadOnly = 0;
        item->byReadOnly = 1;
    }
    item->desc = description;
    item->strName = name;
    item->dwDirection = type.direction;
    item->dwDataType = type.dataType;
    item->dwOrigin = origin;
    st_tag* added = item.get();
    InsertTag(module, std::move(item));
    return added;
}

void CUseTag::InsertTag(st_module& module, std::unique_ptr<st_tag> item)
{
    // Items stay in ascending order of data type.
    auto& items = module.items;
    // The search stops at the first equal or higher type, so a new item comes before older ones of
    // its own type: a 2 added to 1, 2, 4 lands ahead of the existing 2.
    const auto place = std::find_if(items.begin(), items.end(),
                                    [&](const auto& other) { return other->dwDataType >= item->dwDataType; });
    items.insert(place, std::move(item));
}

// Acts on the module declared last. With root BLOCK changed to PUMP, an item BLOCK7 becomes PUMP7;
// items not starting with the old root keep their names, as do those whose new name would exceed
// 50 characters.
void CUseTag::RenameModule(const QString& newRoot, int renameItems)
{
    if (!m_pModule)
        return;
    const QString oldRoot = m_pModule->strRoot;
    m_pModule->strRoot = newRoot;
    if (!renameItems)
        return;
    for (const auto& item : m_pModule->items) {
        if (!item->strName.startsWith(oldRoot))
            continue;
        const QString renamed = newRoot + item->strName.mid(oldRoot.size());
        if (renamed.size() <= kMaxItemNameLength)
            item->strName = renamed;
    }
}

void CUseTag::DropItemsOutside(st_module& module)
{
    auto& items = module.items;
    for (auto item = items.begin(); item != items.end();) {
        const qint64 size = (*item)->dwDirection == kItemOutput ? module.nOutputSize : module.nInputSize;
        if (ItemEndBit(**item) <= size) {
            ++item;
            continue;
        }
        // The name is reported before the erase destroys the item. Erase returns the next
        // position, so the loop advances only for items that stay.
        m_host.AddItemOutput(KelFormat(QString::fromUtf16(kItemOutsideText), (*item)->strName), 1);
        item = items.erase(item);
    }
}
