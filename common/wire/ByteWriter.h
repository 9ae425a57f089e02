#pragma once
// Writes of a wire or file format: appended to a byte vector, or into a
// bounded buffer. A write that does not fit puts the bounded writer in a
// failed state, which the caller checks once; once failed, writes change
// nothing.

#include "ByteOrder.h"

#include <cstring>
#include <vector>

namespace korvo::wire {

class ByteWriter
{
public:
    // Appends to `out`, which grows as needed.
    explicit ByteWriter(std::vector<uint8_t>& out, Order order = Order::Little)
        : m_vector(&out), m_order(order)
    {
    }
    // Writes into `capacity` bytes at `buffer`, from its start.
    ByteWriter(void* buffer, size_t capacity, Order order = Order::Little)
        : m_buffer(static_cast<uint8_t*>(buffer)), m_capacity(buffer != nullptr ? capacity : 0),
          m_order(order)
    {
    }

    bool ok() const { return !m_failed; }
    bool failed() const { return m_failed; }
    // Bytes written so far (into the buffer, or appended to the vector).
    size_t size() const { return m_size; }

    bool u8(uint8_t value) { return put(value, m_order); }
    bool u16(uint16_t value) { return put(value, m_order); }
    bool u32(uint32_t value) { return put(value, m_order); }
    bool u64(uint64_t value) { return put(value, m_order); }
    bool u16le(uint16_t value) { return put(value, Order::Little); }
    bool u32le(uint32_t value) { return put(value, Order::Little); }
    bool u64le(uint64_t value) { return put(value, Order::Little); }
    bool u16be(uint16_t value) { return put(value, Order::Big); }
    bool u32be(uint32_t value) { return put(value, Order::Big); }
    bool u64be(uint64_t value) { return put(value, Order::Big); }

    bool bytes(const void* in, size_t count)
    {
        uint8_t* out = reserve(count);
        if (out == nullptr)
            return false;
        if (count != 0)
            std::memcpy(out, in, count);
        return true;
    }
    bool zeros(size_t count)
    {
        uint8_t* out = reserve(count);
        if (out == nullptr)
            return false;
        if (count != 0)
            std::memset(out, 0, count);
        return true;
    }

private:
    // Room for `count` more bytes, or nullptr (and the failed state).
    uint8_t* reserve(size_t count)
    {
        if (m_failed)
            return nullptr;
        if (m_vector != nullptr) {
            const size_t at = m_vector->size();
            m_vector->resize(at + count);
            m_size += count;
            return m_vector->data() + at;
        }
        if (count > m_capacity - m_size) {
            m_failed = true;
            return nullptr;
        }
        uint8_t* out = m_buffer + m_size;
        m_size += count;
        return out;
    }
    template <typename T> bool put(T value, Order order)
    {
        uint8_t* out = reserve(sizeof(T));
        if (out == nullptr)
            return false;
        Store(out, value, order);
        return true;
    }

    std::vector<uint8_t>* m_vector = nullptr;
    uint8_t* m_buffer = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
    Order m_order = Order::Little;
    bool m_failed = false;
};

} // namespace korvo::wire
