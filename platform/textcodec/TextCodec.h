#pragma once
// Conversions between UTF-16 and the 8-bit "ANSI" code pages (Windows-1252,
// and CP932 for the Japanese builds), the one place where 8-bit text of files
// and peers is turned into UTF-16 and back, and where UTF-16 text is read from
// and written to the little-endian bytes of files.

#include <string>
#include <string_view>

namespace korvo::textcodec {

enum class CodePage {
    Windows1252 = 1252,
    Japanese932 = 932,
};

// The process's ANSI code page: what the platform used for 8-bit files.
// Windows-1252 unless a Japanese build switched it at its start-up.
CodePage ansiCodePage();
void setAnsiCodePage(CodePage codePage);

// Decodes every byte given. A byte the code page leaves undefined becomes the
// character of the same number in Windows-1252 (as the platform did) and
// U+FFFD in CP932; a lead byte without its trail byte becomes U+FFFD.
std::u16string decode(std::string_view bytes, CodePage codePage);
std::u16string decode(std::string_view bytes);

// Encodes every character given; one the code page cannot hold becomes '?'.
// lossless (when given) tells whether every character was held.
std::string encode(std::u16string_view text, CodePage codePage, bool* lossless = nullptr);
std::string encode(std::u16string_view text);

// The UTF-16 units as little-endian bytes, as UTF-16 files hold them.
std::string utf16LittleEndian(std::u16string_view text);
// The UTF-16 units that little-endian bytes hold; an odd last byte is no
// unit and is dropped.
std::u16string fromUtf16LittleEndian(std::string_view bytes);

} // namespace korvo::textcodec
