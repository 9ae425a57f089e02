#pragma once
// The text conversions of the writer: libxml2 speaks UTF-8, the caller
// UTF-16.

#include <string>
#include <string_view>

namespace confwriter {

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace confwriter
