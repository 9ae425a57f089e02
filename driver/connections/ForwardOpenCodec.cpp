// Forward_Open, Large_Forward_Open and Forward_Close as the originator lays
// them out, and the reading of their replies.

#include "ForwardOpenCodec.h"

#include "CcoConnectionRecord.h"

#include "../os/ByteOrder.h"

namespace ciplink {
namespace {

constexpr uint8_t kPortSegmentExtendedFirst = 0x10;
constexpr uint8_t kPortSegmentExtendedLast = 0x1F;
constexpr uint8_t kPortIdentifierExtended = 0x0F;
constexpr uint8_t kSimpleDataSegment = 0x80;

void Put8(std::vector<uint8_t>& out, uint8_t value)
{
    out.push_back(value);
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    uint8_t bytes[2];
    PutU16Le(bytes, value);
    out.insert(out.end(), bytes, bytes + 2);
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    PutU32Le(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

bool PathFits(const std::vector<uint8_t>& path)
{
    return path.size() % 2 == 0 && path.size() <= kMaxPathBytes;
}

// Bytes of a port segment with an extended link address, padding included;
// 0 when the bytes given do not hold it.
uint32_t ExtendedPortSegmentSize(const uint8_t* path, uint32_t length)
{
    if (length < 2)
        return 0;
    uint32_t size = 2 + path[1];
    if ((path[0] & 0x0F) == kPortIdentifierExtended)
        size += 2;
    if (size % 2 != 0)
        ++size;
    return size <= length ? size : 0;
}

} // namespace

std::vector<uint8_t> EncodeForwardOpenData(const ForwardOpenFields& fields, const std::vector<uint8_t>& path)
{
    std::vector<uint8_t> out;
    if (!PathFits(path))
        return out;
    Put8(out, fields.timePerTick);
    Put8(out, fields.timeOutTicks);
    Put32(out, fields.otConnectionId);
    Put32(out, fields.toConnectionId);
    Put16(out, fields.connectionSerial);
    Put16(out, fields.originatorVendorId);
    Put32(out, fields.originatorSerial);
    Put8(out, fields.timeoutMultiplier);
    out.insert(out.end(), 3, 0);
    Put32(out, fields.otRpi);
    if (fields.large)
        Put32(out, fields.otNetworkParameters);
    else
        Put16(out, static_cast<uint16_t>(fields.otNetworkParameters));
    Put32(out, fields.toRpi);
    if (fields.large)
        Put32(out, fields.toNetworkParameters);
    else
        Put16(out, static_cast<uint16_t>(fields.toNetworkParameters));
    Put8(out, fields.transportTrigger);
    Put8(out, static_cast<uint8_t>(path.size() / 2));
    out.insert(out.end(), path.begin(), path.end());
    return out;
}

std::vector<uint8_t> EncodeForwardCloseData(const ForwardCloseFields& fields,
                                            const std::vector<uint8_t>& path)
{
    std::vector<uint8_t> out;
    if (!PathFits(path))
        return out;
    Put8(out, fields.timePerTick);
    Put8(out, fields.timeOutTicks);
    Put16(out, fields.connectionSerial);
    Put16(out, fields.originatorVendorId);
    Put32(out, fields.originatorSerial);
    Put8(out, static_cast<uint8_t>(path.size() / 2));
    Put8(out, 0);
    out.insert(out.end(), path.begin(), path.end());
    return out;
}

std::vector<uint8_t> EncodeConnectionManagerRequest(uint8_t service, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    out.reserve(6 + data.size());
    Put8(out, service);
    Put8(out, sizeof kConnectionManagerPath / 2);
    out.insert(out.end(), kConnectionManagerPath, kConnectionManagerPath + sizeof kConnectionManagerPath);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool DecodeForwardOpenReply(const uint8_t* data, uint32_t length, ForwardOpenReply& reply)
{
    if (data == nullptr || length < kForwardOpenReplySize)
        return false;
    reply.otConnectionId = GetU32Le(data);
    reply.toConnectionId = GetU32Le(data + 4);
    reply.connectionSerial = GetU16Le(data + 8);
    reply.originatorVendorId = GetU16Le(data + 10);
    reply.originatorSerial = GetU32Le(data + 12);
    reply.otApi = GetU32Le(data + 16);
    reply.toApi = GetU32Le(data + 20);
    reply.applicationReplyWords = data[24];
    return length >= kForwardOpenReplySize + 2u * reply.applicationReplyWords;
}

bool DecodeMessageRouterReply(const uint8_t* bytes, uint32_t length, MessageRouterReply& reply)
{
    if (bytes == nullptr || length < 4)
        return false;
    reply.service = bytes[0];
    reply.generalStatus = bytes[2];
    reply.extendedWords = bytes[3];
    const uint32_t header = 4 + 2u * reply.extendedWords;
    if (length < header)
        return false;
    reply.extendedStatus = reply.extendedWords > 0 ? GetU16Le(bytes + 4) : 0;
    reply.data = bytes + header;
    reply.dataLength = length - header;
    return true;
}

bool BuildConnectionPath(const CcoConnectionRecord& record, std::vector<uint8_t>& path)
{
    path.clear();
    const uint32_t pathBytes = record.lpbyPath != nullptr ? 2u * record.byPathSizeWords : 0;
    const uint8_t* source = record.lpbyPath;
    uint32_t skip = 0;
    if (record.wImplementationType == kCcoPathWithoutPortType) {
        const bool portFirst =
            pathBytes > 0 && source[0] >= kPortSegmentExtendedFirst && source[0] <= kPortSegmentExtendedLast;
        skip = portFirst ? ExtendedPortSegmentSize(source, pathBytes) : 0;
        if (skip == 0)
            source = nullptr; // sent empty
    }
    if (source != nullptr)
        path.assign(source + skip, source + pathBytes);

    const uint32_t config1 = record.lpbyConfig1 != nullptr ? record.wConfig1Size : 0;
    const uint32_t config2 = record.lpbyConfig2 != nullptr ? record.wConfig2Size : 0;
    if (config1 + config2 > 0) {
        const uint32_t words = (config1 + config2 + 1) / 2;
        if (words > 255)
            return false;
        path.push_back(kSimpleDataSegment);
        path.push_back(static_cast<uint8_t>(words));
        if (config1 > 0)
            path.insert(path.end(), record.lpbyConfig1, record.lpbyConfig1 + config1);
        if (config2 > 0)
            path.insert(path.end(), record.lpbyConfig2, record.lpbyConfig2 + config2);
        if ((config1 + config2) % 2 != 0)
            path.push_back(0);
    }
    return path.size() <= kMaxPathBytes;
}

} // namespace ciplink
