/*
 * Works on bit sequences stored one byte per bit: cuts one member's bits to the caller's window,
 * and turns numbers into bit sizes, bits or back from text.
 */
#include "UserAssemblyBits.h"

#include <algorithm>

void AppendMemberBits(MemberWindow& window, quint32 size, const QByteArray& member, quint32 bitOffset,
                      QByteArray& bits)
{
    const quint64 begin = window.cursor;
    const quint64 end = begin + size;
    const quint64 windowEnd = static_cast<quint64>(window.start) + window.length;
    if (end <= window.start || (window.length && begin >= windowEnd))
        return;
    // With start 4, length 8 and an 8-bit member at cursor 0, skipped is 4 and count is 8 - 4 = 4.
    // The cursor is left for the caller to advance.
    const quint64 skipped = window.start > begin ? window.start - begin : 0;
    const quint64 count =
        window.length ? std::min(end, windowEnd) - std::max(begin, quint64(window.start)) : size - skipped;
    const quint64 first = bitOffset + skipped;
    for (quint64 bit = 0; bit < count; ++bit) {
        const quint64 at = first + bit;
        bits.append(at < quint64(member.size()) ? member.at(static_cast<qsizetype>(at)) : char(0));
    }
    window.written += count;
}

quint32 ConstantSizeBits(quint32 value)
{
    if (value <= 1)
        return 1;
    // 255 already takes 32 bits.
    return value <= 254 ? 8 : 32;
}

void AppendValueBits(quint32 value, unsigned count, QByteArray& bits)
{
    // The count must not pass 32, the width of the value; 5 in 4 bits gives 1, 0, 1, 0.
    for (unsigned bit = 0; bit < count; ++bit)
        bits.append(static_cast<char>((value >> bit) & 1u));
}

quint32 LeadingDecimal(const QString& text)
{
    quint64 value = 0;
    for (const QChar c : QStringView(text).trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        // Holding the value at every digit keeps the 64-bit product from overflowing, however long
        // the text.
        value = std::min<quint64>(value * 10 + (c.unicode() - u'0'), 0xFFFFFFFFu);
    }
    return static_cast<quint32>(value);
}
