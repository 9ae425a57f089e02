#pragma once
// Bounded little-endian reads from the data part of a Message Router reply:
// every read names its offset and width, and callers ask `has` first, so no
// decoder reads past the bytes the device actually sent.

#include <cstddef>
#include <cstdint>

namespace cipprobe {

class ReplyData
{
public:
    ReplyData() = default;
    ReplyData(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    size_t size() const { return m_size; }
    // True when `width` bytes starting at `offset` lie inside the data.
    bool has(size_t offset, size_t width) const { return offset <= m_size && width <= m_size - offset; }
    // Bytes left from `offset` to the end (0 beyond the end).
    size_t bytesFrom(size_t offset) const { return offset < m_size ? m_size - offset : 0; }

    // The reads return 0 for bytes outside the data; callers check `has`.
    uint8_t u8(size_t offset) const;
    uint16_t u16(size_t offset) const;
    uint32_t u32(size_t offset) const;
    // Copies `width` bytes from `offset` when they lie inside; false otherwise
    // (nothing copied).
    bool copy(size_t offset, size_t width, void* out) const;

private:
    const uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
};

} // namespace cipprobe

namespace cipprobe {

// Sequential reads through reply data for records laid out field after
// field; the caller checks with ReplyData::has that the whole block is there.
class ReplyCursor
{
public:
    ReplyCursor(const ReplyData& data, size_t offset) : m_data(data), m_offset(offset) {}

    size_t offset() const { return m_offset; }
    uint8_t u8() { return advance(1, m_data.u8(m_offset)); }
    uint16_t u16() { return advance(2, m_data.u16(m_offset)); }
    uint32_t u32() { return advance(4, m_data.u32(m_offset)); }
    void bytes(void* out, size_t width)
    {
        m_data.copy(m_offset, width, out);
        m_offset += width;
    }

private:
    template <typename T> T advance(size_t width, T value)
    {
        m_offset += width;
        return value;
    }

    const ReplyData& m_data;
    size_t m_offset;
};

} // namespace cipprobe
