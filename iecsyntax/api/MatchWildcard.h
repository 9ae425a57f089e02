#pragma once
// The wildcard matcher of the IEC syntax library and of the item browser:
// '*' any run of characters, '?' one character, '#' one decimal digit,
// "[...]" one character of a set ("[!...]" one not in it, "a-b" a range,
// a range at the very start running from character code 0), any other
// character itself; letters compare without regard to case. Texts are 8-bit
// in the system code page, whose characters are one byte each here. Both
// callers match in working copies of kWildcardCopyBytes bytes and refuse
// longer texts before they match. Header only, so that the item browser
// shares it without linking the IEC library.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace iec {

inline constexpr size_t kWildcardCopyBytes = 32;

// Whether a text fits a working copy with its NUL.
inline bool FitsWildcardCopy(std::string_view text)
{
    return text.size() < kWildcardCopyBytes;
}

namespace wildcard_detail {

inline std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

// The end of the set that opens at `open` (the index of its ']'), or npos
// when the set is never closed or holds a range without its end.
inline size_t SetEnd(const std::string& pattern, size_t open)
{
    size_t at = open + 1;
    if (at < pattern.size() && pattern[at] == '!')
        ++at;
    while (at < pattern.size() && pattern[at] != ']') {
        if (pattern[at] == '-') {
            if (at + 1 >= pattern.size() || pattern[at + 1] == ']')
                return std::string::npos;
            at += 2;
        } else {
            ++at;
        }
    }
    return at < pattern.size() ? at : std::string::npos;
}

// Whether every set of the pattern is closed and whole.
inline bool SetsAreWhole(const std::string& pattern)
{
    for (size_t at = 0; at < pattern.size(); ++at) {
        if (pattern[at] != '[')
            continue;
        at = SetEnd(pattern, at);
        if (at == std::string::npos)
            return false;
    }
    return true;
}

// Whether the character is in the set that opens at `open`; `end` is its ']'.
inline bool InSet(const std::string& pattern, size_t open, size_t end, unsigned char c)
{
    size_t at = open + 1;
    const bool negated = at < end && pattern[at] == '!';
    if (negated)
        ++at;
    bool found = false;
    unsigned char previous = 0;
    while (at < end) {
        const auto member = static_cast<unsigned char>(pattern[at]);
        if (member == '-') {
            const auto last = static_cast<unsigned char>(pattern[at + 1]);
            found = found || (previous <= c && c <= last);
            previous = last;
            at += 2;
        } else {
            found = found || member == c;
            previous = member;
            ++at;
        }
    }
    return found != negated;
}

class Matcher
{
public:
    Matcher(std::string pattern, std::string text)
        : m_pattern(std::move(pattern)), m_text(std::move(text)),
          m_failed((m_pattern.size() + 1) * (m_text.size() + 1), 0)
    {
    }

    // Runs of '*' try the shortest run first; a state known to fail is not
    // tried again, so that many stars stay quick.
    bool Match(size_t p, size_t t)
    {
        unsigned char& failed = m_failed[p * (m_text.size() + 1) + t];
        if (failed)
            return false;
        const bool matched = Step(p, t);
        failed = matched ? 0 : 1;
        return matched;
    }

private:
    bool Step(size_t p, size_t t)
    {
        if (p == m_pattern.size())
            return t == m_text.size();
        const char token = m_pattern[p];
        if (token == '*') {
            for (size_t run = t; run <= m_text.size(); ++run)
                if (Match(p + 1, run))
                    return true;
            return false;
        }
        if (t == m_text.size())
            return false;
        const auto c = static_cast<unsigned char>(m_text[t]);
        size_t next = p + 1;
        bool one = false;
        if (token == '?')
            one = true;
        else if (token == '#')
            one = c >= '0' && c <= '9';
        else if (token == '[') {
            const size_t end = SetEnd(m_pattern, p);
            one = InSet(m_pattern, p, end, c);
            next = end + 1;
        } else
            one = static_cast<unsigned char>(token) == c;
        return one && Match(next, t + 1);
    }

    std::string m_pattern;
    std::string m_text;
    std::vector<unsigned char> m_failed;
};

} // namespace wildcard_detail

// Whether the text matches the pattern as a whole. A pattern with a set that
// is never closed, or with a range whose end is ']' or missing, matches
// nothing.
inline bool MatchWildcard(std::string_view pattern, std::string_view text)
{
    std::string upperPattern = wildcard_detail::Upper(pattern);
    if (!wildcard_detail::SetsAreWhole(upperPattern))
        return false;
    wildcard_detail::Matcher matcher(std::move(upperPattern), wildcard_detail::Upper(text));
    return matcher.Match(0, 0);
}

} // namespace iec
