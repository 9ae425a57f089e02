#include "CHeaderWriter.h"

namespace edspacker {

namespace {

constexpr std::size_t kBytesPerLine = 16;
// The header is a text file of the machines the encoding comes from: CR LF.
constexpr char kLineEnd[] = "\r\n";
constexpr char kHexDigits[] = "0123456789abcdef";

} // namespace

void CHeaderWriter::append(const unsigned char* data, std::size_t size, std::string& text)
{
    text.reserve(text.size() + size * 6 + (size / kBytesPerLine + 1) * 2);
    for (std::size_t i = 0; i < size; ++i, ++m_byteCount) {
        if (m_byteCount > 0) {
            text += ", ";
            if (m_byteCount % kBytesPerLine == 0)
                text += kLineEnd;
        }
        unsigned char byte = data[i];
        text += '0';
        text += 'x';
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
        m_sum = static_cast<std::uint16_t>(m_sum + byte);
    }
}

std::uint16_t CHeaderWriter::checksum() const
{
    return static_cast<std::uint16_t>(0x10000u - m_sum);
}

} // namespace edspacker
