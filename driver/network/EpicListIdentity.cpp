// ListIdentity replies: every length is checked against the bytes that
// arrived before a field is read.

#include "EpicListIdentity.h"

#include "EpicHeader.h"

#include "wire/ByteOrder.h"

#include <cstring>

namespace {

constexpr uint16_t kItemCipIdentity = 0x000C;
constexpr uint32_t kItemHeadSize = 4;
// Identity item fields without the name bytes: version 2, socket address
// 16, vendor, device type, product code, revision 2 each, status 2,
// serial 4, name length 1, state 1.
constexpr uint32_t kIdentityFixedSize = 34;
constexpr uint32_t kMaxProductName = 32;
constexpr uint8_t kStateUnknown = 0xFF;

// True when the items from offset on fill the packet exactly.
bool ItemsFillPacket(const uint8_t* packet, uint32_t received, uint32_t offset, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        if (received - offset < kItemHeadSize)
            return false;
        const uint32_t length = korvo::wire::LoadU16Le(packet + offset + 2);
        offset += kItemHeadSize;
        if (received - offset < length)
            return false;
        offset += length;
    }
    return offset == received;
}

void FillItem(const uint8_t* data, uint32_t sourceIp, ListIdentityReply& reply)
{
    EpicIdentityItem& item = reply.item;
    item.wEncapsulationVersion = korvo::wire::LoadU16Le(data);
    item.wSocketFamily = korvo::wire::LoadU16Be(data + 2);
    item.wSocketPort = korvo::wire::LoadU16Be(data + 4);
    reply.claimedIp = korvo::wire::LoadU32Be(data + 6);
    item.dwSocketIpAddress = sourceIp;
    std::memcpy(item.abySocketZero, data + 10, sizeof item.abySocketZero);
    item.wVendorId = korvo::wire::LoadU16Le(data + 18);
    item.wDeviceType = korvo::wire::LoadU16Le(data + 20);
    item.wProductCode = korvo::wire::LoadU16Le(data + 22);
    item.byMajorRevision = data[24];
    item.byMinorRevision = data[25];
    item.wStatus = korvo::wire::LoadU16Le(data + 26);
    item.dwSerialNumber = korvo::wire::LoadU32Le(data + 28);
    item.byProductNameLength = data[32];
    item.pbyProductName = data + 33;
    item.byState = data[33 + item.byProductNameLength];
    reply.claimedOtherAddress = reply.claimedIp != sourceIp;
}

} // namespace

ListIdentityVerdict EPIC_DecodeListIdentityReply(const uint8_t* packet, uint32_t received, uint32_t sourceIp,
                                                 ListIdentityReply& reply)
{
    reply = ListIdentityReply{};
    EpicHeader header;
    if (!EPIC_GetHeader(packet, received, header))
        return ListIdentityVerdict::TooShort;
    if (header.length > kEpicMaxListIdentityData)
        return ListIdentityVerdict::TooLong;
    if (header.length != received - kEpicHeaderSize)
        return ListIdentityVerdict::BadLength;
    if (header.length < 2 + kItemHeadSize)
        return ListIdentityVerdict::TooShort;
    const uint16_t count = korvo::wire::LoadU16Le(packet + kEpicHeaderSize);
    if (count == 0 || !ItemsFillPacket(packet, received, kEpicHeaderSize + 2, count))
        return ListIdentityVerdict::BadItemCount;
    const uint8_t* head = packet + kEpicHeaderSize + 2;
    if (korvo::wire::LoadU16Le(head) != kItemCipIdentity)
        return ListIdentityVerdict::BadItemType;
    const uint16_t itemLength = korvo::wire::LoadU16Le(head + 2);
    const uint8_t* data = head + kItemHeadSize;
    if (itemLength < kIdentityFixedSize)
        return ListIdentityVerdict::BadItemLength;
    const uint8_t nameLength = data[32];
    if (nameLength > kMaxProductName)
        return ListIdentityVerdict::BadNameLength;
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
    header.length = static_cast<uint16_t>(nameLength + 40);
    if (context != nullptr)
        std::memcpy(header.senderContext, context, sizeof header.senderContext);
    EPIC_PutHeader(out, header);
    uint8_t* item = out + kEpicHeaderSize;
    korvo::wire::StoreU16Le(item, 1);
    korvo::wire::StoreU16Le(item + 2, kItemCipIdentity);
    korvo::wire::StoreU16Le(item + 4, static_cast<uint16_t>(nameLength + kIdentityFixedSize));
    uint8_t* data = item + 6;
    korvo::wire::StoreU16Le(data, 1);
    korvo::wire::StoreU16Be(data + 2, 2); // AF_INET, big-endian
    korvo::wire::StoreU16Be(data + 4, kEpicPort);
    korvo::wire::StoreU32Be(data + 6, localIp);
    std::memset(data + 10, 0, 8);
    std::memcpy(data + 18, identityValues, 8);     // vendor, device type, product code, revision
    std::memcpy(data + 26, identityValues + 8, 6); // status, serial number
    data[32] = nameLength;
    std::memcpy(data + 33, identityValues + 15, nameLength);
    data[33 + nameLength] = kStateUnknown;
    return kEpicHeaderSize + 6 + kIdentityFixedSize + nameLength;
}
