#pragma once
// The numbers of item texts, read and written the same way whatever the
// process's locale: unsigned decimal 32-bit numbers and floating-point
// values, written as "%.*g" with precision 6 writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace iec {

// The decimal digits at the start of the text (at least one); nothing when
// there are none or their value passes 32 bits.
std::optional<uint32_t> ParseLeadingUnsigned(std::string_view text);
// The same, when the digits are the whole text.
std::optional<uint32_t> ParseWholeUnsigned(std::string_view text);
// A floating-point number that is the whole text.
std::optional<double> ParseWholeFloat(std::string_view text);

std::string FormatSigned(int32_t value);
std::string FormatUnsigned(uint32_t value);
// Six significant digits, as "%.6g" gives them.
std::string FormatFloat(double value);

} // namespace iec
