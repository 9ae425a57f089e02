// Forward_Open, Large_Forward_Open and Forward_Close as the originator lays
// them out, and the reading of their replies.

#include "ForwardOpenCodec.h"

#include "CcoConnectionRecord.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

namespace ciplink {
namespace {

// Builds Connection Manager requests from plain fields and reads the replies back.
// BuildConnectionPath makes the path, a data encoder puts it behind the fixed fields, and
// EncodeConnectionManagerRequest sets the service and object path in front. For a reply,
// DecodeMessageRouterReply finds where the data starts and DecodeForwardOpenReply reads it once
// the status means success. No state is kept between calls; failure shows as an empty vector or
// false.
constexpr uint8_t kPortSegmentExtendedFirst = 0x10;
constexpr uint8_t kPortSegmentExtendedLast = 0x1F;
constexpr uint8_t kPortIdentifierExtended = 0x0F;
constexpr uint8_t kSimpleDataSegment = 0x80;

// The requests carry the path size as one byte counting 16-bit words, so an odd length or more
// than 510 bytes cannot be expressed.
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
    // The second byte is the link address length; an extended port identifier adds two bytes, and
    // an odd total is padded. For 0x12 with length 13, 2 + 13 = 15 becomes 16.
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
    korvo::wire::ByteWriter writer(out);
    writer.u8(fields.timePerTick);
    writer.u8(fields.timeOutTicks);
    writer.u32(fields.otConnectionId);
    writer.u32(fields.toConnectionId);
    writer.u16(fields.connectionSerial);
    writer.u16(fields.originatorVendorId);
    writer.u32(fields.originatorSerial);
    writer.u8(fields.timeoutMultiplier);
    writer.zeros(3);
    writer.u32(fields.otRpi);
    // The large form widens both network parameter fields to 32 bits, making 40 bytes before the
    // path instead of 36; the small form sends their low 16 bits.
    if (fields.large)
        writer.u32(fields.otNetworkParameters);
    else
        writer.u16(static_cast<uint16_t>(fields.otNetworkParameters));
    writer.u32(fields.toRpi);
    if (fields.large)
        writer.u32(fields.toNetworkParameters);
    else
        writer.u16(static_cast<uint16_t>(fields.toNetworkParameters));
    writer.u8(fields.transportTrigger);
    writer.u8(static_cast<uint8_t>(path.size() / 2));
    writer.bytes(path.data(), path.size());
    return out;
}

std::vector<uint8_t> EncodeForwardCloseData(const ForwardCloseFields& fields,
                                            const std::vector<uint8_t>& path)
{
    std::vector<uint8_t> out;
    if (!PathFits(path))
        return out;
    korvo::wire::ByteWriter writer(out);
    writer.u8(fields.timePerTick);
    writer.u8(fields.timeOutTicks);
    writer.u16(fields.connectionSerial);
    writer.u16(fields.originatorVendorId);
    writer.u32(fields.originatorSerial);
    writer.u8(static_cast<uint8_t>(path.size() / 2));
    // Reserved byte between path size and path; the Forward Open layout has none here.
    writer.u8(0);
    writer.bytes(path.data(), path.size());
    return out;
}

// Empty data still gives the six header bytes, so an encoder's empty result has to be caught
// before this call.
std::vector<uint8_t> EncodeConnectionManagerRequest(uint8_t service, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    out.reserve(6 + data.size());
    korvo::wire::ByteWriter writer(out);
    writer.u8(service);
    writer.u8(sizeof kConnectionManagerPath / 2);
    writer.bytes(kConnectionManagerPath, sizeof kConnectionManagerPath);
    writer.bytes(data.data(), data.size());
    return out;
}

bool DecodeForwardOpenReply(const uint8_t* data, uint32_t length, ForwardOpenReply& reply)
{
    if (data == nullptr || length < kForwardOpenReplySize)
        return false;
    korvo::wire::ByteReader reader(data, length);
    reply.otConnectionId = reader.u32();
    reply.toConnectionId = reader.u32();
    reply.connectionSerial = reader.u16();
    reply.originatorVendorId = reader.u16();
    reply.originatorSerial = reader.u32();
    reply.otApi = reader.u32();
    reply.toApi = reader.u32();
    reply.applicationReplyWords = reader.u8();
    // One reserved byte follows the 25 read above, then the application reply: 3 words need 26 + 6
    // = 32 bytes. The fields are already filled when this gives false.
    return reader.ok() && length >= kForwardOpenReplySize + 2u * reply.applicationReplyWords;
}

bool DecodeMessageRouterReply(const uint8_t* bytes, uint32_t length, MessageRouterReply& reply)
{
    if (bytes == nullptr || length < 4)
        return false;
    korvo::wire::ByteReader reader(bytes, length);
    reply.service = reader.u8();
    reader.skip(1);
    reply.generalStatus = reader.u8();
    reply.extendedWords = reader.u8();
    const uint32_t header = 4 + 2u * reply.extendedWords;
    if (length < header)
        return false;
    reply.extendedStatus = reply.extendedWords > 0 ? reader.u16() : 0;
    // Points into the caller's buffer, which must outlive the use of the reply. One extended word
    // makes a 6-byte header, so 10 bytes leave 4 of data.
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
        // Without a leading port segment that fits, the record's whole path is dropped, but
        // configuration data is still appended.
        if (skip == 0)
            source = nullptr; // sent empty
    }
    if (source != nullptr)
        path.assign(source + skip, source + pathBytes);

    const uint32_t config1 = record.lpbyConfig1 != nullptr ? record.wConfig1Size : 0;
    const uint32_t config2 = record.lpbyConfig2 != nullptr ? record.wConfig2Size : 0;
    if (config1 + config2 > 0) {
        // The two blocks are joined without a gap and only their total is padded: 5 + 4 = 9 bytes
        // give 5 words.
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
    // The segment's own two bytes count too: with no other path, 254 configuration words fill the
    // 510 bytes exactly and 255 fail here.
    return path.size() <= kMaxPathBytes;
}

} // namespace ciplink
