#pragma once
// What every fuzz target of the project shares: the input copied into a heap
// buffer of exactly its size, so that the address sanitizer reports the first
// byte read past it, and the check that whatever a decoder hands back (a
// pointer with a length) lies inside that buffer. A pointer outside is a
// finding: the target stops with a message and abort().

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace korvo::fuzz {

class ExactBuffer
{
public:
    ExactBuffer(const uint8_t* data, size_t size) : m_bytes(new uint8_t[size]), m_size(size)
    {
        if (size != 0)
            std::memcpy(m_bytes.get(), data, size);
    }

    uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }

    // [at, at + count) inside the buffer; a null pointer passes only with count 0.
    void expectInside(const void* at, size_t count, const char* what) const
    {
        const auto* bytes = static_cast<const uint8_t*>(at);
        if (bytes == nullptr && count == 0)
            return;
        const uint8_t* begin = m_bytes.get();
        const bool inside = bytes != nullptr && bytes >= begin && bytes <= begin + m_size &&
                            count <= static_cast<size_t>(begin + m_size - bytes);
        if (!inside) {
            std::fprintf(stderr, "%s: %zu bytes at offset %td lie outside the %zu-byte input\n", what, count,
                         bytes - begin, m_size);
            std::abort();
        }
    }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size;
};

} // namespace korvo::fuzz
