// ListIdentity replies: every length is checked against the bytes that
// arrived before a field is read.

#include "EpicListIdentity.h"

#include "EpicHeader.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <cstring>

namespace {

constexpr uint16_t kItemCipIdentity = 0x000C;
constexpr uint32_t kItemHeadSize = 4;
// Identity item fields without the name bytes: version 2, socket address
// 16, vendor, device type, product code, revision 2 each, status 2,
// serial 4, name length 1, state 1.
constexpr uint32_t kIdentityFixedSize = 34;
// The 34 fixed bytes less the name length byte and the state byte: 2 + 16 + 2 + 2 + 2 + 2 + 2 + 4
// = 32 bytes come before the name length.
constexpr uint32_t kIdentityNameLengthOffset = 32;
constexpr uint32_t kMaxProductName = 32;
constexpr uint8_t kStateUnknown = 0xFF;

using korvo::wire::ByteReader;

// True when `count` items fill the rest of the reader's bytes exactly.
bool ItemsFillPacket(ByteReader items, uint16_t count)
{
    // The reader is a copy, so this walk leaves the caller at the first item head. One item with a
    // 10-byte name has length 44: type, length and 44 bytes are passed and nothing may remain.
    for (uint16_t i = 0; i < count; ++i) {
        items.skip(2); // type
        items.skip(items.u16());
    }
    return items.ok() && items.remaining() == 0;
}

// The identity item's fields (kIdentityFixedSize plus the name, checked
// by the caller).
void FillItem(ByteReader data, uint32_t sourceIp, ListIdentityReply& reply)
{
    // The reads follow the wire order, so none can be moved or dropped. The socket address fields
    // are big-endian, the numbers around them little-endian.
    EpicIdentityItem& item = reply.item;
    item.wEncapsulationVersion = data.u16le();
    item.wSocketFamily = data.u16be();
    item.wSocketPort = data.u16be();
    reply.claimedIp = data.u32be();
    item.dwSocketIpAddress = sourceIp;
    data.bytes(item.abySocketZero, sizeof item.abySocketZero);
    item.wVendorId = data.u16le();
    item.wDeviceType = data.u16le();
    item.wProductCode = data.u16le();
    item.byMajorRevision = data.u8();
    item.byMinorRevision = data.u8();
    item.wStatus = data.u16le();
    item.dwSerialNumber = data.u32le();
    item.byProductNameLength = data.u8();
    // The name is neither copied nor terminated: use it with byProductNameLength, and only while
    // the packet buffer still holds this reply.
    item.pbyProductName = data.current();
    data.skip(item.byProductNameLength);
    item.byState = data.u8();
    reply.claimedOtherAddress = reply.claimedIp != sourceIp;
}

} // namespace

ListIdentityVerdict EPIC_DecodeListIdentityReply(const uint8_t* packet, uint32_t received, uint32_t sourceIp,
                                                 ListIdentityReply& reply)
{
    // Cleared first, so a reply refused before FillItem leaves only defaults. NoAddress is decided
    // after FillItem and comes with the item filled in.
    reply = ListIdentityReply{};
    EpicHeader header;
    if (!EPIC_GetHeader(packet, received, header))
        return ListIdentityVerdict::TooShort;
    if (header.length > kEpicMaxListIdentityData)
        return ListIdentityVerdict::TooLong;
    // Bytes beyond the declared length are refused as well as missing ones. The subtraction relies
    // on EPIC_GetHeader having turned away anything shorter than the header.
    if (header.length != received - kEpicHeaderSize)
        return ListIdentityVerdict::BadLength;
    ByteReader reader(packet, received);
    reader.seek(kEpicHeaderSize);
    const uint16_t count = reader.u16le();
    // Tested before the count, so data holding only a count of 0 gives TooShort, not BadItemCount.
    if (reader.remaining() < kItemHeadSize)
        return ListIdentityVerdict::TooShort;
    if (count == 0 || !ItemsFillPacket(reader, count))
        return ListIdentityVerdict::BadItemCount;
    // Only the first item is interpreted; further items merely had to fit the packet.
    const uint16_t itemType = reader.u16le();
    const uint16_t itemLength = reader.u16le();
    if (itemType != kItemCipIdentity)
        return ListIdentityVerdict::BadItemType;
    if (itemLength < kIdentityFixedSize)
        return ListIdentityVerdict::BadItemLength;
    // The items fill the packet, so the whole identity item is there.
    ByteReader data(reader.current(), itemLength);
    // A second reader looks ahead to the name length, so that data still stands at the first field
    // for FillItem. The minimum of 34 checked above covers offset 32.
    ByteReader name = data;
    name.skip(kIdentityNameLengthOffset);
    const uint8_t nameLength = name.u8();
    if (nameLength > kMaxProductName)
        return ListIdentityVerdict::BadNameLength;
    // A 10-byte name needs an item length of exactly 44; 43 or 45 is refused.
    if (itemLength != kIdentityFixedSize + nameLength)
        return ListIdentityVerdict::BadItemLength;
    FillItem(data, sourceIp, reply);
    reply.itemLength = itemLength;
    if (reply.claimedIp == 0)
        return ListIdentityVerdict::NoAddress;
    return ListIdentityVerdict::Accepted;
}

uint32_t EPIC_WriteListIdentityReply(uint8_t* out, const uint8_t* context, uint32_t localIp,
                                     const uint8_t* identityValues)
{
    const uint8_t nameLength =
        identityValues[14] > kMaxProductName ? static_cast<uint8_t>(kMaxProductName) : identityValues[14];
    EpicHeader header;
    header.command = kEpicCmdListIdentity;
    // 40 is the item count (2), the item head (4) and the fixed fields (34). A 10-byte name gives
    // length 50 and a packet of 74 bytes; the longest name gives 96, which the caller's buffer
    // must hold.
    header.length = static_cast<uint16_t>(nameLength + 40);
    if (context != nullptr)
        std::memcpy(header.senderContext, context, sizeof header.senderContext);
    EPIC_PutHeader(out, header);
    const uint32_t size = kEpicHeaderSize + 6 + kIdentityFixedSize + nameLength;
    korvo::wire::ByteWriter writer(out + kEpicHeaderSize, size - kEpicHeaderSize);
    // This 1 is the item count; the 1 after the item length is the encapsulation version.
    writer.u16le(1);
    writer.u16le(kItemCipIdentity);
    writer.u16le(static_cast<uint16_t>(nameLength + kIdentityFixedSize));
    writer.u16le(1);
    writer.u16be(2); // AF_INET, big-endian
    writer.u16be(kEpicPort);
    writer.u32be(localIp);
    writer.zeros(8);
    // Copied byte for byte, so identityValues must already be in wire order.
    writer.bytes(identityValues, 8);     // vendor, device type, product code, revision
    writer.bytes(identityValues + 8, 6); // status, serial number
    writer.u8(nameLength);
    writer.bytes(identityValues + 15, nameLength);
    writer.u8(kStateUnknown);
    return size;
}
