#pragma once
// The data type and access mask that item browsing filters on, by the kind
// code the IEC syntax library gives an item's address.

#include <cstdint>
#include <optional>
#include <span>

namespace itembrowser {

struct ItemType
{
    uint16_t wKindCode;
    uint16_t wDataType;
    uint32_t dwAccessMask;
};

// The 34 entries, in search order.
std::span<const ItemType> ItemTypeTable();
std::optional<ItemType> FindItemType(uint16_t kindCode);

} // namespace itembrowser
