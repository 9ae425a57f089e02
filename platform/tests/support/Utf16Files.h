#pragma once
// Expected bytes of UTF-16 text files for the tests: the mark FF FE, then
// the text in UTF-16LE.

#include <string_view>
#include <vector>

namespace korvo::test {

std::vector<unsigned char> utf16FileBytes(std::u16string_view text);

} // namespace korvo::test
