/*
 * Builds and splits integers by shifting one byte at a time, so the result depends neither on the
 * byte order of the machine nor on the alignment of the pointer. Load and Store do the work for an
 * order chosen at run time; the named functions only fix the width and the order. No state is kept
 * between calls.
 */
#pragma once
// Little- and big-endian loads and stores of unsigned integers on raw bytes.
// The caller guarantees that the bytes exist; ByteReader and ByteWriter add
// the bounds checks, and everything else should go through them.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace korvo::wire {

enum class Order { Little, Big };

template <typename T> constexpr T Load(const uint8_t* in, Order order)
{
    static_assert(std::is_unsigned_v<T>, "wire values are unsigned");
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Bytes are taken from the most significant down, so little-endian input is read from its
        // end: 01 02 gives 0x02 first, then 0x0201.
        const size_t at = order == Order::Little ? sizeof(T) - 1 - i : i;
        value = static_cast<T>((value << 8) | in[at]);
    }
    return value;
}

template <typename T> constexpr void Store(uint8_t* out, T value, Order order)
{
    static_assert(std::is_unsigned_v<T>, "wire values are unsigned");
    for (size_t i = 0; i < sizeof(T); ++i) {
        // Here the least significant byte goes first, so big-endian output is filled from its end:
        // 0x0102 puts 02 at index 1, then 01 at index 0.
        const size_t at = order == Order::Little ? i : sizeof(T) - 1 - i;
        out[at] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint16_t LoadU16Le(const uint8_t* in)
{
    return Load<uint16_t>(in, Order::Little);
}
inline uint32_t LoadU32Le(const uint8_t* in)
{
    return Load<uint32_t>(in, Order::Little);
}
inline uint64_t LoadU64Le(const uint8_t* in)
{
    return Load<uint64_t>(in, Order::Little);
}
inline uint16_t LoadU16Be(const uint8_t* in)
{
    return Load<uint16_t>(in, Order::Big);
}
inline uint32_t LoadU32Be(const uint8_t* in)
{
    return Load<uint32_t>(in, Order::Big);
}

inline void StoreU16Le(uint8_t* out, uint16_t value)
{
    Store(out, value, Order::Little);
}
inline void StoreU32Le(uint8_t* out, uint32_t value)
{
    Store(out, value, Order::Little);
}
inline void StoreU64Le(uint8_t* out, uint64_t value)
{
    Store(out, value, Order::Little);
}
inline void StoreU16Be(uint8_t* out, uint16_t value)
{
    Store(out, value, Order::Big);
}
inline void StoreU32Be(uint8_t* out, uint32_t value)
{
    Store(out, value, Order::Big);
}

} // namespace korvo::wire
