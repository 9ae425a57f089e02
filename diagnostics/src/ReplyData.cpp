// Bounded little-endian reads of reply data.

#include "ReplyData.h"

#include <cstring>

namespace cipprobe {

uint8_t ReplyData::u8(size_t offset) const
{
    return has(offset, 1) ? m_bytes[offset] : 0;
}

uint16_t ReplyData::u16(size_t offset) const
{
    if (!has(offset, 2))
        return 0;
    return static_cast<uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
}

uint32_t ReplyData::u32(size_t offset) const
{
    if (!has(offset, 4))
        return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(m_bytes[offset + i]) << (8 * i);
    return value;
}

bool ReplyData::copy(size_t offset, size_t width, void* out) const
{
    if (!has(offset, width))
        return false;
    if (width != 0)
        std::memcpy(out, m_bytes + offset, width);
    return true;
}

} // namespace cipprobe
