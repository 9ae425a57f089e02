// Reader of the Ethernet Link object (class 0xF6): one Get_Attributes_All,
// or attributes 1 to 5 one by one when the device does not support it.

#include "CipProbe.h"
#include "CipRequestRoad.h"
#include "ClassReader.h"
#include "ExportSupport.h"

using namespace cipprobe;

namespace {

// Fills a record with the speed, flags, physical address, counters, control settings, state bytes
// and label of one Ethernet Link instance. The export gives readClass two ways to do it:
// decodeAttributesAll takes a combined reply at fixed offsets and stops with success where the
// data runs out, while readAttributeByAttribute requests attributes 1 to 5 and hands each answer
// to decodeAttribute. Both share the counter helpers, and a valid flag is raised only once the
// whole group it covers has been stored.
constexpr size_t kInterfaceCounterCount = 11;
constexpr size_t kMediaCounterCount = 12;
constexpr size_t kPhysicalAddressSize = 6;
constexpr size_t kLabelField = sizeof(CipProbeEthernetLinkClass::szInterfaceLabel);

// Offsets inside the Get_Attributes_All data.
constexpr size_t kFlagsOffset = 4;
constexpr size_t kPhysicalAddressOffset = 8;
// The offsets follow from the sizes before them: 14 + 11 * 4 = 58 for the media counters, and 58 +
// 12 * 4 = 106 for the control bits. Changing a counter count means moving every later offset.
constexpr size_t kInterfaceCountersOffset = 14;
constexpr size_t kMediaCountersOffset = 58;
constexpr size_t kControlBitsOffset = 106;
constexpr size_t kForcedSpeedOffset = 108;
constexpr size_t kInterfaceTypeOffset = 110;
constexpr size_t kInterfaceStateOffset = 111;
constexpr size_t kAdminStateOffset = 112;
constexpr size_t kLabelLengthOffset = 113;
constexpr size_t kLabelOffset = 114;

using Record = CipProbeEthernetLinkClass;

// Stores the interface counters that lie inside the data from `offset`;
// true when all of them were there.
bool storeInterfaceCounters(const ReplyData& data, size_t offset, Record& record)
{
    // Counters are stored as they are found, so a false result can leave the first ones filled in.
    // The caller must raise the valid flag only on true.
    for (size_t i = 0; i < kInterfaceCounterCount; ++i) {
        if (!data.has(offset + 4 * i, 4))
            return false;
        record.dwInterfaceCounters[i] = data.u32(offset + 4 * i);
    }
    return true;
}

// The same for the media counters.
bool storeMediaCounters(const ReplyData& data, size_t offset, Record& record)
{
    for (size_t i = 0; i < kMediaCounterCount; ++i) {
        if (!data.has(offset + 4 * i, 4))
            return false;
        record.dwMediaCounters[i] = data.u32(offset + 4 * i);
    }
    return true;
}

// False leaves both the value and its flag untouched.
bool readValidByte(const ReplyData& data, size_t offset, CipProbeValidU8& field)
{
    if (!data.has(offset, 1))
        return false;
    field.byValue = data.u8(offset);
    field.dwValid = 1;
    return true;
}

uint32_t succeedWith(uint32_t& status)
{
    status = CIPPROBE_STATUS_OK;
    return 1;
}

// Decodes as far as the device's reply goes; a device with fewer attributes
// ends its reply early and leaves the rest of the record as it was.
uint32_t decodeAttributesAll(const ReplyData& data, Record& record, uint32_t& status)
{
    // The interface speed is the least a reply must hold. From here on a missing field ends the
    // decoding with success, with one exception at the label.
    if (!data.has(0, 4))
        return refuseReply(status);
    record.dwInterfaceSpeed = data.u32(0);
    if (!data.has(kFlagsOffset, 4))
        return succeedWith(status);
    record.dwInterfaceFlags = data.u32(kFlagsOffset);
    if (!data.copy(kPhysicalAddressOffset, kPhysicalAddressSize, record.byPhysicalAddress))
        return succeedWith(status);

    if (!storeInterfaceCounters(data, kInterfaceCountersOffset, record))
        return succeedWith(status);
    record.dwInterfaceCountersValid = 1;
    if (!storeMediaCounters(data, kMediaCountersOffset, record))
        return succeedWith(status);
    record.dwMediaCountersValid = 1;

    if (!data.has(kControlBitsOffset, 2))
        return succeedWith(status);
    record.wControlBits = data.u16(kControlBitsOffset);
    if (!data.has(kForcedSpeedOffset, 2))
        return succeedWith(status);
    // One flag covers both control fields, so it waits for the second; a reply that ends after the
    // control bits stores them without raising it.
    record.wForcedInterfaceSpeed = data.u16(kForcedSpeedOffset);
    record.dwInterfaceControlValid = 1;

    // The chain stops at the first byte that is missing, while the fields read before it stay
    // valid.
    if (!readValidByte(data, kInterfaceTypeOffset, record.stInterfaceType) ||
        !readValidByte(data, kInterfaceStateOffset, record.stInterfaceState) ||
        !readValidByte(data, kAdminStateOffset, record.stAdminState) || !data.has(kLabelLengthOffset, 1))
        return succeedWith(status);

    // The length is cut to the record's field before it serves as a copy size. A label that fills
    // the field leaves no room for a terminator, so readers need byInterfaceLabelLength.
    uint8_t labelLength = data.u8(kLabelLengthOffset);
    if (labelLength > kLabelField)
        labelLength = kLabelField;
    record.byInterfaceLabelLength = labelLength;
    // A reply that ends right after the length byte is accepted without a valid label. If some
    // text follows but less than the length asks for, the whole reply is refused.
    if (kLabelOffset < data.size()) {
        if (!data.copy(kLabelOffset, labelLength, record.szInterfaceLabel))
            return refuseReply(status);
        record.dwInterfaceLabelValid = 1;
    }
    return succeedWith(status);
}

// Takes one attribute's Get_Attribute_Single answer; false for a reply too
// short for the attribute.
bool decodeAttribute(uint32_t attribute, const ReplyData& data, Record& record)
{
    switch (attribute) {
    case 1:
        if (!data.has(0, 4))
            return false;
        record.dwInterfaceSpeed = data.u32(0);
        return true;
    case 2:
        if (!data.has(0, 4))
            return false;
        record.dwInterfaceFlags = data.u32(0);
        return true;
    case 3:
        return data.copy(0, kPhysicalAddressSize, record.byPhysicalAddress);
    case 4:
        // The full size, 4 * 11 = 44 bytes, is checked first, so a short answer stores no counters
        // and the helper's result needs no test.
        if (!data.has(0, 4 * kInterfaceCounterCount))
            return false;
        storeInterfaceCounters(data, 0, record);
        record.dwInterfaceCountersValid = 1;
        return true;
    // The caller's loop passes only 1 to 5, which makes this attribute 5, the media counters.
    default:
        if (!data.has(0, 4 * kMediaCounterCount))
            return false;
        storeMediaCounters(data, 0, record);
        record.dwMediaCountersValid = 1;
        return true;
    }
}

uint32_t readAttributeByAttribute(RequestRoad& road, uint8_t instance, Record& record, uint32_t& status)
{
    // Attributes 1 to 3 are required; the counters of 4 and 5 are optional.
    constexpr uint32_t kLastRequiredAttribute = 3;
    constexpr uint32_t kLastAttribute = 5;
    for (uint32_t attribute = 1; attribute <= kLastAttribute; ++attribute) {
        CipReply reply;
        const CipRequest request{korvo::cip::service::kGetAttributeSingle, korvo::cip::classid::kEthernetLink,
                                 instance, attribute};
        const Outcome outcome = road.send(request, kReplyCapacity, reply);
        // A request that could not be built ends the read even for an optional attribute, and no
        // status is set here.
        if (outcome == Outcome::BuildFailed)
            return 0;
        // A failed exchange or a device error is tolerated for attributes 4 and 5 only; the loop
        // moves on and their valid flags are not raised.
        if (outcome == Outcome::ExchangeFailed || outcome == Outcome::DeviceError) {
            if (attribute <= kLastRequiredAttribute)
                return refuseReply(status);
            continue;
        }
        // An answer that did arrive must be long enough, even for the optional counters.
        if (outcome != Outcome::Success || !decodeAttribute(attribute, reply.data(), record))
            return refuseReply(status);
    }
    // Sets the status to OK even when an optional attribute was skipped because its request
    // failed.
    return succeedWith(status);
}

} // namespace

extern "C" uint32_t CipProbe_GetClassEthernetLink(uint32_t ip, uint8_t instance,
                                                  CipProbeEthernetLinkClass* record, uint16_t size,
                                                  uint8_t* cipStatus, uint32_t* status)
{
    // readClass calls the fallback with only the road, the record and the status, so the instance
    // number travels in the capture.
    const auto fallback = [instance](RequestRoad& road, Record& target, uint32_t& result) {
        return readAttributeByAttribute(road, instance, target, result);
    };
    return readClass(ip, korvo::cip::classid::kEthernetLink, instance, record, size, cipStatus, status,
                     RecordStart::AsGiven, &decodeAttributesAll, fallback);
}
