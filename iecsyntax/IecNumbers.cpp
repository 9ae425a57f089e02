// Numbers of item texts through the locale-free conversions.

#include "IecNumbers.h"

#include <array>
#include <charconv>

namespace iec {

namespace {

// Significant digits, not decimals: 1234567 is written as 1.23457e+06, and 0.5 stays 0.5.
constexpr int kFloatPrecision = 6;

size_t DigitRun(std::string_view text)
{
    size_t run = 0;
    while (run < text.size() && text[run] >= '0' && text[run] <= '9')
        ++run;
    return run;
}

} // namespace

std::optional<uint32_t> ParseLeadingUnsigned(std::string_view text)
{
    // Only the leading digits count, so "12abc" gives 12, while "abc" and "-1" give nothing.
    const size_t run = DigitRun(text);
    if (run == 0)
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + run, value);
    // Digits beyond the 32-bit range are refused rather than wrapped: 4294967295 passes,
    // 4294967296 does not.
    if (error != std::errc() || end != text.data() + run)
        return std::nullopt;
    return value;
}

std::optional<uint32_t> ParseWholeUnsigned(std::string_view text)
{
    // The digits must fill the whole text, so "12abc", signs and blanks are refused before the
    // conversion.
    if (text.empty() || DigitRun(text) != text.size())
        return std::nullopt;
    return ParseLeadingUnsigned(text);
}

std::optional<double> ParseWholeFloat(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Text left over refuses the number, as in "1.5x", and so does a value out of range, as in
    // "1e999". from_chars skips no leading blank and takes no plus sign.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string FormatSigned(int32_t value)
{
    return std::to_string(value);
}

std::string FormatUnsigned(uint32_t value)
{
    return std::to_string(value);
}

std::string FormatFloat(double value)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::general, kFloatPrecision);
    if (error != std::errc())
        return std::string();
    // to_chars writes no terminating null, so the length comes from end.
    return std::string(buffer.data(), end);
}

} // namespace iec
