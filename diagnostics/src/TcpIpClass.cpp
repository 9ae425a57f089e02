// Reader of the TCP/IP Interface object (class 0xF5, instance 1): one
// Get_Attributes_All, or attributes 1 to 9 one by one when the device does
// not support it.

#include "CipProbe.h"
#include "CipRequestRoad.h"
#include "ClassReader.h"
#include "ExportSupport.h"

using namespace cipprobe;

namespace {

// Fills one record from either of two reply shapes: a single block whose later fields move with
// the lengths before them, or nine separate attribute replies. Both paths share storeAddresses and
// storeName and treat problems alike. Missing bytes refuse the reply, while a path or name that
// does not fit ends the decoding with success and what was stored so far. The export at the end
// hands both decoders to readClass.
constexpr size_t kPathField = sizeof(CipProbeTcpIpClass::byPhysicalLinkPath);
constexpr size_t kMaxDomainNameLength = 48;
constexpr size_t kMaxHostNameLength = 64;
constexpr size_t kSafetyNetworkNumberSize = sizeof(CipProbeTcpIpClass::bySafetyNetworkNumber);
constexpr size_t kMulticastConfigSize = sizeof(CipProbeTcpIpClass::byMulticastConfig);
// Attribute 5: five addresses, then the domain name.
constexpr size_t kAddressesSize = 20;
// Status, capability, control and the path size word.
constexpr size_t kFixedHeadSize = 14;

using Record = CipProbeTcpIpClass;

// Continue goes on to the next field, Stop ends the reading with success and keeps what is stored,
// Refuse turns missing bytes into an error.
enum class Step { Continue, Stop, Refuse };

uint32_t succeedWith(uint32_t& status)
{
    status = CIPPROBE_STATUS_OK;
    return 1;
}

// The caller must have checked kAddressesSize bytes at `offset`, since the five cursor reads
// report no failure.
void storeAddresses(const ReplyData& data, size_t offset, Record& record)
{
    ReplyCursor cursor(data, offset);
    record.dwIpAddress = cursor.u32();
    record.dwNetworkMask = cursor.u32();
    record.dwGatewayAddress = cursor.u32();
    record.dwNameServer = cursor.u32();
    record.dwNameServer2 = cursor.u32();
}

// A u16 length and its text at `offset`: stored when the text lies inside
// the data and does not exceed `limit`, else the decoding stops. `offset`
// moves past the text and its pad byte.
Step storeName(const ReplyData& data, size_t& offset, size_t limit, uint16_t& length, char* text)
{
    // A reply that ends before the length word counts as having no name, and `length` keeps the 0
    // its caller set.
    if (!data.has(offset, 2))
        return Step::Continue;
    const uint16_t nameLength = data.u16(offset);
    if (nameLength > data.bytesFrom(offset + 2) || nameLength > limit)
        return Step::Stop;
    length = nameLength;
    data.copy(offset + 2, nameLength, text);
    // Text is padded to an even length: 11 characters move the offset by 2 + 11 + 1 = 14, 8
    // characters by 2 + 8 = 10. The offset may land past the end, which later `has` and `copy`
    // calls answer with false.
    offset += 2u + nameLength + (nameLength & 1u);
    return Step::Continue;
}

uint32_t decodeAttributesAll(const ReplyData& data, Record& record, uint32_t& status)
{
    if (!data.has(0, kFixedHeadSize))
        return refuseReply(status);
    ReplyCursor cursor(data, 0);
    record.dwStatus = cursor.u32();
    record.dwConfigCapability = cursor.u32();
    record.dwConfigControl = cursor.u32();
    record.wPhysicalLinkPathSize = cursor.u16();
    // The size counts 16-bit words, so a size of 2 means 4 bytes.
    const size_t pathBytes = 2u * record.wPhysicalLinkPathSize;
    // A path too long for its field ends the decoding before any path byte is copied. The size
    // word is already stored by then and still shows what the device announced.
    if (pathBytes > kPathField)
        return succeedWith(status);
    if (!data.copy(kFixedHeadSize, pathBytes, record.byPhysicalLinkPath))
        return refuseReply(status);

    // With a 4-byte path the addresses start at 18 and the names at 38. Domain "plant.local" then
    // ends at 52 and host "scanner7" at 62, where the optional tail begins.
    size_t offset = kFixedHeadSize + pathBytes;
    if (!data.has(offset, kAddressesSize))
        return refuseReply(status);
    storeAddresses(data, offset, record);
    offset += kAddressesSize;

    uint16_t domainLength = 0;
    record.wDomainNameLength = 0;
    if (storeName(data, offset, kMaxDomainNameLength, domainLength, record.szDomainName) == Step::Stop)
        return succeedWith(status);
    record.wDomainNameLength = domainLength;
    uint16_t hostLength = 0;
    record.wHostNameLength = 0;
    if (storeName(data, offset, kMaxHostNameLength, hostLength, record.szHostName) == Step::Stop)
        return succeedWith(status);
    record.wHostNameLength = hostLength;

    // The flags are cleared first, so an item missing from the tail reads as absent whatever the
    // record held before.
    record.dwSafetyNetworkNumberValid = 0;
    record.stTtlValue.dwValid = 0;
    record.dwMulticastConfigValid = 0;
    // The checks are nested because the tail has no markers: an item can only be located when the
    // one before it is present.
    if (data.copy(offset, kSafetyNetworkNumberSize, record.bySafetyNetworkNumber)) {
        record.dwSafetyNetworkNumberValid = 1;
        offset += kSafetyNetworkNumberSize;
        if (data.has(offset, 1)) {
            record.stTtlValue.byValue = data.u8(offset);
            record.stTtlValue.dwValid = 1;
            offset += 1;
            if (data.copy(offset, kMulticastConfigSize, record.byMulticastConfig))
                record.dwMulticastConfigValid = 1;
        }
    }
    return succeedWith(status);
}

// Takes one attribute's Get_Attribute_Single answer.
Step decodeAttribute(uint32_t attribute, const ReplyData& data, Record& record)
{
    switch (attribute) {
    case 1:
    case 2:
    case 3: {
        if (!data.has(0, 4))
            return Step::Refuse;
        const uint32_t value = data.u32(0);
        if (attribute == 1)
            record.dwStatus = value;
        else if (attribute == 2)
            record.dwConfigCapability = value;
        else
            record.dwConfigControl = value;
        return Step::Continue;
    }
    case 4: {
        if (!data.has(0, 2))
            return Step::Refuse;
        record.wPhysicalLinkPathSize = data.u16(0);
        const size_t pathBytes = 2u * record.wPhysicalLinkPathSize;
        // Stop here also ends the attribute loop in readAttributeByAttribute, so attributes 5 to 9
        // are then not requested.
        if (pathBytes > kPathField)
            return Step::Stop;
        return data.copy(2, pathBytes, record.byPhysicalLinkPath) ? Step::Continue : Step::Refuse;
    }
    case 5: {
        if (!data.has(0, kAddressesSize))
            return Step::Refuse;
        storeAddresses(data, 0, record);
        size_t offset = kAddressesSize;
        uint16_t length = 0;
        record.wDomainNameLength = 0;
        // `length` is still 0 when the name was cut or too long, so storing it is right for either
        // step that comes back.
        const Step step = storeName(data, offset, kMaxDomainNameLength, length, record.szDomainName);
        record.wDomainNameLength = length;
        return step;
    }
    case 6: {
        size_t offset = 0;
        uint16_t length = 0;
        record.wHostNameLength = 0;
        const Step step = storeName(data, offset, kMaxHostNameLength, length, record.szHostName);
        record.wHostNameLength = length;
        return step;
    }
    case 7:
        if (!data.copy(0, kSafetyNetworkNumberSize, record.bySafetyNetworkNumber))
            return Step::Refuse;
        record.dwSafetyNetworkNumberValid = 1;
        return Step::Continue;
    case 8:
        if (!data.has(0, 1))
            return Step::Refuse;
        record.stTtlValue.byValue = data.u8(0);
        record.stTtlValue.dwValid = 1;
        return Step::Continue;
    // Reached for attribute 9 only, as the calling loop runs from 1 to 9.
    default:
        if (!data.copy(0, kMulticastConfigSize, record.byMulticastConfig))
            return Step::Refuse;
        record.dwMulticastConfigValid = 1;
        return Step::Continue;
    }
}

uint32_t readAttributeByAttribute(RequestRoad& road, Record& record, uint32_t& status)
{
    // Attributes 7 to 9 are optional: a device without them still answers.
    constexpr uint32_t kLastRequiredAttribute = 6;
    constexpr uint32_t kLastAttribute = 9;
    for (uint32_t attribute = 1; attribute <= kLastAttribute; ++attribute) {
        CipReply reply;
        const Outcome outcome = road.send(CipRequest{korvo::cip::service::kGetAttributeSingle,
                                                     korvo::cip::classid::kTcpIpInterface, 1, attribute},
                                          kReplyCapacity, reply);
        // Without an answer from the device there is no refusal to tolerate, so this ends the read
        // for optional attributes too.
        if (outcome == Outcome::BuildFailed || outcome == Outcome::ExchangeFailed)
            return 0;
        if (outcome == Outcome::DeviceError) {
            if (attribute <= kLastRequiredAttribute)
                return 0;
            // The refused attribute's fields and valid flag stay as the caller passed them.
            continue;
        }
        if (outcome != Outcome::Success)
            return 0;
        const Step step = decodeAttribute(attribute, reply.data(), record);
        if (step == Step::Refuse)
            return refuseReply(status);
        if (step == Step::Stop)
            break;
    }
    // Setting OK here also replaces whatever a tolerated refusal left in the status.
    return succeedWith(status);
}

} // namespace

extern "C" uint32_t CipProbe_GetClassTcpIp(uint32_t ip, CipProbeTcpIpClass* record, uint16_t size,
                                           uint8_t* cipStatus, uint32_t* status)
{
    // AsGiven leaves the caller's contents in place at the start, so the decoders clear the name
    // lengths themselves.
    return readClass(ip, korvo::cip::classid::kTcpIpInterface, 1, record, size, cipStatus, status,
                     RecordStart::AsGiven, &decodeAttributesAll, &readAttributeByAttribute);
}
