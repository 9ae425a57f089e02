/*
 * Recovers unconnected requests from a device log as bare bytes that tests can compare.
 * loggedRequests filters the log's lines, fromHex turns a line's last field into packet bytes, and
 * requestOfPacket walks the packet's item list to cut out the request. A packet that does not fit
 * the expected layout gives an empty result, which loggedRequests drops.
 */
#include "LoggedRequests.h"

#include "TestSupport.h"

#include <sstream>

namespace korvo::test {

namespace {

quint16 littleU16(const Bytes& bytes, size_t at)
{
    return static_cast<quint16>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

Bytes fromHex(const std::string& text)
{
    Bytes bytes;
    std::string digits;
    for (char c : text)
        if (c != ' ')
            digits += c;
    // A lone last digit is dropped; a pair that does not start as a number makes stoul throw.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<quint8>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes requestOfPacket(const Bytes& packet)
{
    constexpr size_t kItemCountOffset = 24 + 6;
    if (packet.size() < kItemCountOffset + 2 || littleU16(packet, 0) != 0x6F)
        return {};
    const quint16 items = littleU16(packet, kItemCountOffset);
    size_t at = kItemCountOffset + 2;
    // With a first item of length 0 the walk goes from offset 32 to 36, finds type 0xB2 there and
    // takes its data from 40.
    for (quint16 item = 0; item < items && at + 4 <= packet.size(); ++item) {
        const quint16 type = littleU16(packet, at);
        const quint16 length = littleU16(packet, at + 2);
        at += 4;
        if (at + length > packet.size())
            return {};
        if (type == 0xB2)
            return Bytes(packet.begin() + long(at), packet.begin() + long(at + length));
        at += length;
    }
    return {};
}

std::vector<Bytes> loggedRequests(const std::filesystem::path& log)
{
    std::vector<Bytes> requests;
    std::istringstream lines(std::filesystem::exists(log) ? readFileText(log) : std::string());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("tcp ", 0) != 0)
            continue;
        const Bytes request = requestOfPacket(fromHex(line.substr(line.rfind(' ') + 1)));
        if (!request.empty())
            requests.push_back(request);
    }
    return requests;
}

} // namespace korvo::test
