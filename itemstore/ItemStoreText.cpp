// UTF-16 texts of an item store, through the text codec.

#include "ItemStoreText.h"

#include "TextCodec.h"

#include <string_view>

namespace itemstore {

// Converts between QString and the store's little-endian UTF-16 bytes. Lengths are passed
// explicitly in both directions, counted here in units of 2 bytes.
QString WideText::Decode(const uint8_t* bytes, size_t units)
{
    const std::u16string text = korvo::textcodec::fromUtf16LittleEndian(
        std::string_view(reinterpret_cast<const char*>(bytes), units * kUnitBytes));
    return QString::fromStdU16String(text);
}

void WideText::Append(std::vector<uint8_t>& out, const String& text)
{
    // "BC" is 2 units and appends 4 bytes; a terminating NUL is not among them.
    const std::string bytes = korvo::textcodec::utf16LittleEndian(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace itemstore
