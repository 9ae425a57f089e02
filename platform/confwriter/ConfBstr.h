#pragma once
// BSTRs as the configuration-file writer and its caller exchange them: the
// byte length (u32, the machine's order) in the two units before the text,
// the text's UTF-16 code units, a closing zero. A ConfBstr owns one.

#include "KorvoConfWriter.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class ConfBstr
{
public:
    ConfBstr() = default;
    ConfBstr(const char16_t* text, size_t count) { assign(text, count); }
    explicit ConfBstr(std::u16string_view text) { assign(text.data(), text.size()); }

    void assign(const char16_t* text, size_t count)
    {
        m_units.assign(kPrefixUnits + count + 1, u'\0');
        const uint32_t bytes = static_cast<uint32_t>(count * sizeof(char16_t));
        std::memcpy(m_units.data(), &bytes, sizeof bytes);
        if (count != 0)
            std::memcpy(m_units.data() + kPrefixUnits, text, count * sizeof(char16_t));
    }
    void clear() { m_units.clear(); }
    // The BSTR, or null when it holds nothing.
    KORVO_BSTR get() { return m_units.empty() ? nullptr : m_units.data() + kPrefixUnits; }

private:
    static constexpr size_t kPrefixUnits = sizeof(uint32_t) / sizeof(char16_t);
    std::vector<char16_t> m_units;
};

// The text of a BSTR as its length prefix gives it; empty for null.
inline std::u16string_view ConfBstrText(KORVO_BSTR text)
{
    if (text == nullptr)
        return {};
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return std::u16string_view(text, bytes / sizeof(char16_t));
}
