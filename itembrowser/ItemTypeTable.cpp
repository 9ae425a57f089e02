// The kind codes of item addresses with their data types and access masks.

#include "ItemTypeTable.h"

#include <array>

namespace itembrowser {

namespace {

constexpr uint16_t kBit = 0x1003;
constexpr uint16_t kByte = 0x105E;
constexpr uint16_t kWord = 0x1005;
constexpr uint16_t kDoubleWord = 0x1007;
constexpr uint16_t kFloat = 0x1008;

constexpr uint32_t kReadWrite = 0x0003;
constexpr uint32_t kInput = 0x0101;
constexpr uint32_t kOutput = 0x0203;
constexpr uint32_t kRead = 0x0001;

// Of these, the IEC library gives the kind codes of the single and counted
// inputs and outputs (the second, third, fifth and sixth groups).
constexpr std::array<ItemType, 34> kItemTypes = {{
    {0x1003, 0x1003, kReadWrite}, {0x105E, 0x105E, kReadWrite},
    {0x1005, 0x1005, kReadWrite}, {0x1007, 0x1007, kReadWrite},
    {0x1008, 0x1008, kReadWrite},

    {0x1004, kBit, kInput},       {0x1068, kByte, kInput},
    {0x1006, kWord, kInput},      {0x1130, kDoubleWord, kInput},
    {0x1132, kFloat, kInput},

    {0x105A, kBit, kOutput},      {0x106A, kByte, kOutput},
    {0x1065, kWord, kOutput},     {0x1131, kDoubleWord, kOutput},
    {0x1133, kFloat, kOutput},

    {0x0001, kBit, kReadWrite},   {0x0002, kByte, kReadWrite},
    {0x0003, kWord, kReadWrite},  {0x0004, kDoubleWord, kReadWrite},
    {0x0005, kFloat, kReadWrite},

    {0x0008, kBit, kInput},       {0x000A, kByte, kInput},
    {0x000C, kWord, kInput},      {0x000E, kDoubleWord, kInput},
    {0x0010, kFloat, kInput},

    {0x0009, kBit, kOutput},      {0x000B, kByte, kOutput},
    {0x000D, kWord, kOutput},     {0x000F, kDoubleWord, kOutput},
    {0x0011, kFloat, kOutput},

    {0x00BE, kWord, kRead},       {0x0097, kWord, kRead},
    {0x0098, kWord, kRead},       {0x00C1, kWord, kRead},
}};

} // namespace

std::span<const ItemType> ItemTypeTable()
{
    return kItemTypes;
}

std::optional<ItemType> FindItemType(uint16_t kindCode)
{
    for (const ItemType& type : kItemTypes)
        if (type.wKindCode == kindCode)
            return type;
    return std::nullopt;
}

} // namespace itembrowser
