#pragma once
// Explicit little- and big-endian loads and stores on byte buffers, and the
// byte-order helpers of the stack; no value is ever read by casting bytes.

#include <cstddef>
#include <cstdint>

namespace ciplink {

inline void PutU16Le(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutU32Le(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void PutU32Be(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
}

inline uint16_t GetU16Le(const uint8_t* in)
{
    return static_cast<uint16_t>(in[0] | (in[1] << 8));
}

inline uint32_t GetU32Le(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

inline uint32_t GetU32Be(const uint8_t* in)
{
    return (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
           (static_cast<uint32_t>(in[2]) << 8) | static_cast<uint32_t>(in[3]);
}

// Host-order IPv4 address (first octet most significant) to the value whose
// in-memory bytes are the address in network order, and back.
uint32_t HostToNetwork32(uint32_t value);
uint32_t NetworkToHost32(uint32_t value);

} // namespace ciplink
