#pragma once
// Bounded reads of a wire or file format. Every read checks the bytes left;
// a short read puts the reader in a failed state, which the caller checks
// once after a block of reads. Once failed, reads return 0, copy nothing and
// leave the position where it was.

#include "ByteOrder.h"

#include <cstring>

namespace korvo::wire {

class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const void* bytes, size_t size, Order order = Order::Little)
        : m_bytes(static_cast<const uint8_t*>(bytes)), m_size(bytes != nullptr ? size : 0), m_order(order)
    {
    }

    bool ok() const { return !m_failed; }
    bool failed() const { return m_failed; }
    size_t position() const { return m_position; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_failed ? 0 : m_size - m_position; }
    // The bytes at the current position (valid for remaining() bytes).
    const uint8_t* current() const { return m_bytes + m_position; }

    uint8_t u8() { return take<uint8_t>(m_order); }
    uint16_t u16() { return take<uint16_t>(m_order); }
    uint32_t u32() { return take<uint32_t>(m_order); }
    uint64_t u64() { return take<uint64_t>(m_order); }
    uint16_t u16le() { return take<uint16_t>(Order::Little); }
    uint32_t u32le() { return take<uint32_t>(Order::Little); }
    uint64_t u64le() { return take<uint64_t>(Order::Little); }
    uint16_t u16be() { return take<uint16_t>(Order::Big); }
    uint32_t u32be() { return take<uint32_t>(Order::Big); }
    uint64_t u64be() { return take<uint64_t>(Order::Big); }

    // Copies `count` bytes out; on a short read nothing is copied.
    bool bytes(void* out, size_t count)
    {
        if (!reserve(count))
            return false;
        if (count != 0)
            std::memcpy(out, m_bytes + m_position, count);
        m_position += count;
        return true;
    }
    bool skip(size_t count)
    {
        if (!reserve(count))
            return false;
        m_position += count;
        return true;
    }
    // Moves to an absolute offset inside the bytes (the end included).
    bool seek(size_t offset)
    {
        if (m_failed || offset > m_size)
            return fail();
        m_position = offset;
        return true;
    }

private:
    bool reserve(size_t count)
    {
        if (m_failed || count > m_size - m_position)
            return fail();
        return true;
    }
    bool fail()
    {
        m_failed = true;
        return false;
    }
    template <typename T> T take(Order order)
    {
        if (!reserve(sizeof(T)))
            return 0;
        const T value = Load<T>(m_bytes + m_position, order);
        m_position += sizeof(T);
        return value;
    }

    const uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;
    Order m_order = Order::Little;
    bool m_failed = false;
};

} // namespace korvo::wire
