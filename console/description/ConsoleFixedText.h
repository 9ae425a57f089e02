#pragma once
// Texts of the console's fixed tables: wide-character fields of a set width,
// one character of which holds the terminating zero. A longer text is cut.

#include <QString>

#include <algorithm>
#include <cstddef>

template <std::size_t N> void SetFixedText(char16_t (&field)[N], const QString& text, std::size_t offset = 0)
{
    static_assert(N > 0);
    if (offset >= N)
        return;
    const std::size_t room = N - offset - 1;
    const std::size_t length = std::min<std::size_t>(room, static_cast<std::size_t>(text.size()));
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), length, field + offset);
    field[offset + length] = u'\0';
}

template <std::size_t N> QString FixedText(const char16_t (&field)[N], std::size_t offset = 0)
{
    if (offset >= N)
        return QString();
    std::size_t length = 0;
    while (offset + length < N && field[offset + length] != u'\0')
        ++length;
    return QString::fromUtf16(field + offset, static_cast<qsizetype>(length));
}
