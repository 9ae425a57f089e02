// UTF-16 file bytes for the tests' expectations.

#include "Utf16Files.h"

#include "TextCodec.h"

#include <algorithm>

namespace korvo::test {

std::vector<unsigned char> utf16FileBytes(std::u16string_view text)
{
    std::string units = textcodec::utf16LittleEndian(text);
    std::vector<unsigned char> bytes(units.size() + 2);
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    std::copy(units.begin(), units.end(), bytes.begin() + 2);
    return bytes;
}

} // namespace korvo::test
