#pragma once
// Turns the bytes of an archive into the C initialiser fragment of its header
// file ("0x1f, 0x8b, ...", sixteen bytes a line, CR LF line ends, no declaration)
// and keeps the byte count and the 16-bit checksum of what it was given.

#include <cstddef>
#include <cstdint>
#include <string>

namespace edspacker {

class CHeaderWriter
{
public:
    // Appends the text of the next bytes of the archive to text.
    void append(const unsigned char* data, std::size_t size, std::string& text);

    std::uint64_t byteCount() const { return m_byteCount; }
    // Two's complement of the 16-bit sum of all bytes, so that bytes and
    // checksum together sum to zero modulo 65536.
    std::uint16_t checksum() const;

private:
    std::uint64_t m_byteCount = 0;
    std::uint16_t m_sum = 0;
};

} // namespace edspacker
