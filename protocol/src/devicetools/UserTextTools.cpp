/*
 * Reads dotted IPv4 text into four bytes and writes a host-order number as such text; parsing
 * fills a local array first, so a bad last part cannot leave half an address behind.
 */
#include "UserTextTools.h"

#include <QStringList>

#include <array>

namespace {

constexpr int kAddressParts = 4;
constexpr int kLongestPart = 3;
constexpr unsigned kPartLimit = 256;

// One part of a dotted address: one to three digits below 256.
bool readAddressPart(const QString& part, quint8& value)
{
    // The length is checked before the sum, so number never passes 999 and cannot overflow.
    // Leading zeros are allowed and stay decimal: "010" is 10.
    if (part.isEmpty() || part.size() > kLongestPart)
        return false;
    unsigned number = 0;
    for (const QChar digit : part) {
        if (digit < u'0' || digit > u'9')
            return false;
        number = number * 10 + unsigned(digit.unicode() - u'0');
    }
    if (number >= kPartLimit)
        return false;
    value = quint8(number);
    return true;
}

} // namespace

int ParseIpAddressText(const QString& text, quint8* bytes)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (!bytes || parts.size() != kAddressParts)
        return 0;
    std::array<quint8, kAddressParts> read{};
    for (int part = 0; part < kAddressParts; ++part)
        if (!readAddressPart(parts.at(part), read[size_t(part)]))
            return 0;
    std::copy(read.begin(), read.end(), bytes);
    return 1;
}

void FormatIpHostOrder(quint32 address, QString& text)
{
    // 0x01020304 gives the parts 1, 2, 3 and 4, in that order.
    text = QStringLiteral("%1.%2.%3.%4")
               .arg(address >> 24)
               .arg((address >> 16) & 0xFFu)
               .arg((address >> 8) & 0xFFu)
               .arg(address & 0xFFu);
}
