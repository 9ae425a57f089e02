// The Ethernet Link object.

#include "EthernetLinkObject.h"

#include "wire/CipVocabulary.h"
#include "ObjReplyWriter.h"
#include "ObjectApi.h"
#include "StandardClassLevel.h"

#include "wire/ByteReader.h"

#include <algorithm>

namespace {

// Answers explicit requests to the Ethernet Link object. ETH_bInit registers two handler tables,
// one for the class and one for instances. Class requests are answered from the constant below. An
// instance read asks the get hook to fill an EthernetLinkValues record, and PutAttribute encodes
// it. An instance write is decoded, checked by ETH_ValidInterfaceControl and only then given to
// the set hook. The two hook pointers are the only state kept here between requests.
constexpr StandardClassLevel kEthClassLevel{{3, 1, 1, 0}, 3, {3, 1, 1}};
// The highest attribute number: it ends the loop in ETH_GetAttributeAll and is the instance
// attribute count given at registration.
constexpr uint16_t kLabelAttribute = 10;
// The interface label is answered only when class attribute 3 is 2 or more.
constexpr bool kLabelOn = kEthClassLevel.awAttribute[2] >= 2;

constexpr uint16_t kControlAutoNegotiate = 0x0001;
constexpr uint16_t kControlFullDuplex = 0x0002;
// Control words 0 to 3 pass, so no bit other than the two above may be set.
constexpr uint16_t kControlBitsLimit = 4;

// Leaves the record as it is and agrees. With it in place a read answers the zeros the record
// starts with, and a valid write is acknowledged without being stored here.
bool Accept(uint16_t, EthernetLinkValues&)
{
    return true;
}

// Neither pointer is ever null, because ETH_SetUserHooks turns null into Accept; the handlers call
// them unchecked.
EthernetLinkValueHook gGetValue = Accept;
EthernetLinkValueHook gSetValue = Accept;

void PutCounters(ObjReplyWriter& writer, const uint32_t* counters, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        writer.PutU32(counters[i]);
}

// A length byte followed by that many characters. The length is capped to the array, so a hook
// that reports 200 yields 64 and 64 bytes; 0 yields the length byte alone.
void PutLabel(ObjReplyWriter& writer, const EthernetLinkValues& values)
{
    const uint8_t length = std::min(values.byLabelLength, kEthMaxLabel);
    writer.PutU8(length);
    writer.PutBytes(values.abyLabel, length);
}

// Attributes 1 to 10 as Get_Attribute_Single answers them; false for one
// that is not supported.
bool PutAttribute(ObjReplyWriter& writer, uint16_t attribute, const EthernetLinkValues& values)
{
    switch (attribute) {
    case 1:
        writer.PutU32(values.dwInterfaceSpeed);
        return true;
    case 2:
        writer.PutU32(values.dwInterfaceFlags);
        return true;
    case 3:
        writer.PutBytes(values.abyPhysicalAddress, sizeof values.abyPhysicalAddress);
        return true;
    case 4:
        // 11 counters of 4 bytes, 44 bytes in all; the media counters below take 48.
        PutCounters(writer, values.adwInterfaceCounters, kEthInterfaceCounterCount);
        return true;
    case 5:
        PutCounters(writer, values.adwMediaCounters, kEthMediaCounterCount);
        return true;
    case 6:
        // Control bits first, then the speed: the order in which ETH_SetSingleAttribute reads them
        // back.
        writer.PutU16(values.wControlBits);
        writer.PutU16(values.wForcedInterfaceSpeed);
        return true;
    case 7:
        writer.PutU8(values.byInterfaceType);
        return true;
    case 8:
        writer.PutU8(values.byInterfaceState);
        return true;
    case 9:
        writer.PutU8(values.byAdminState);
        return true;
    case kLabelAttribute:
        if (!kLabelOn)
            return false;
        PutLabel(writer, values);
        return true;
    default:
        return false;
    }
}

} // namespace

uint8_t ETH_ValidInterfaceControl(uint16_t controlBits, uint16_t forcedSpeed)
{
    // Range errors are found before conflicts: control 1 with speed 1000 is an invalid value,
    // while control 1 with speed 100 is a state conflict.
    if (controlBits >= kControlBitsLimit || (forcedSpeed != 0 && forcedSpeed != 10 && forcedSpeed != 100))
        return korvo::cip::status::kInvalidAttributeValue;
    // Auto-negotiation leaves no room for a forced setting. Control 1 with speed 0 passes; control
    // 3 with speed 0 conflicts because of the duplex bit.
    if ((controlBits & kControlAutoNegotiate) != 0) {
        if ((controlBits & kControlFullDuplex) != 0 || forcedSpeed != 0)
            return korvo::cip::status::kObjectStateConflict;
        return korvo::cip::status::kSuccess;
    }
    // Without auto-negotiation a speed must be forced.
    if (forcedSpeed == 0)
        return korvo::cip::status::kInvalidAttributeValue;
    return korvo::cip::status::kSuccess;
}

// Both hooks are replaced on each call, so a caller that wants to change one must pass the other
// again or it falls back to Accept.
void ETH_SetUserHooks(EthernetLinkValueHook getValue, EthernetLinkValueHook setValue)
{
    gGetValue = getValue != nullptr ? getValue : Accept;
    gSetValue = setValue != nullptr ? setValue : Accept;
}

bool ETH_bInit()
{
    ObjectRegistration registration;
    registration.wClassId = korvo::cip::classid::kEthernetLink;
    registration.classServices = {{korvo::cip::service::kGetAttributesAll, ETH_GetClassAttributeAll},
                                  {korvo::cip::service::kGetAttributeSingle, ETH_GetClassAttributeSingle}};
    registration.instanceServices = {{korvo::cip::service::kGetAttributesAll, ETH_GetAttributeAll},
                                     {korvo::cip::service::kGetAttributeSingle, ETH_GetAttributeSingle},
                                     {korvo::cip::service::kSetAttributeSingle, ETH_SetSingleAttribute},
                                     {korvo::cip::service::kGetAndClear, ETH_GetAndClear}};
    registration.wInstanceAttributeCount = kLabelAttribute;
    return OBJ_RegisterStandardObject(registration);
}

bool ETH_Exit()
{
    return OBJ_DeleteObject(korvo::cip::classid::kEthernetLink);
}

int ETH_GetClassAttributeAll(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    return kEthClassLevel.GetAll(request, reply);
}

int ETH_GetClassAttributeSingle(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    return kEthClassLevel.GetSingle(request, reply);
}

// The hook is asked once, with attribute 0, so the whole reply comes from one record. Without the
// label it is 113 bytes of data: 4 + 4 + 6 + 44 + 48 + 4 + 1 + 1 + 1.
int ETH_GetAttributeAll(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    EthernetLinkValues values;
    if (!gGetValue(0, values))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    // Attributes 1 to 9 are all known to PutAttribute, so its result needs no check here.
    for (uint16_t attribute = 1; attribute < kLabelAttribute; ++attribute)
        PutAttribute(writer, attribute, values);
    if (kLabelOn)
        PutLabel(writer, values);
    return writer.Finish();
}

// The hook runs before the attribute number is checked, so it may be asked for numbers this object
// does not support. Its refusal takes precedence over kAttributeNotSupported.
int ETH_GetAttributeSingle(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    EthernetLinkValues values;
    if (!gGetValue(request.wAttribute, values))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    if (!PutAttribute(writer, request.wAttribute, values))
        return writer.FinishError(korvo::cip::status::kAttributeNotSupported);
    return writer.Finish();
}

// Takes only the two counter attributes. The reply is built by ETH_GetAttributeSingle, which
// copies the service code from the request, so it still carries this service's code.
int ETH_GetAndClear(uint16_t transaction, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    if (request.wAttribute != 4 && request.wAttribute != 5)
        return OBJ_WriteStatusReply(reply, request.byService, korvo::cip::status::kAttributeNotSupported);
    return ETH_GetAttributeSingle(transaction, request, reply);
}

int ETH_SetSingleAttribute(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    // Only attribute 6 leaves the switch; every other number is answered inside it.
    switch (request.wAttribute) {
    case 6:
        break;
    case 7:
    case 8:
    case 9:
        return writer.FinishError(korvo::cip::status::kAttributeNotSupported);
    case kLabelAttribute:
        return writer.FinishError(kLabelOn ? korvo::cip::status::kAttributeNotSettable
                                           : korvo::cip::status::kAttributeNotSupported);
    default:
        return writer.FinishError(korvo::cip::status::kAttributeNotSettable);
    }
    // Two 16-bit words are needed. One failed() check after both reads covers a request that is
    // short in either, and nothing read is used before it.
    korvo::wire::ByteReader data(request.lpbyData, request.wDataLength);
    EthernetLinkValues values;
    values.wControlBits = data.u16();
    values.wForcedInterfaceSpeed = data.u16();
    if (data.failed())
        return writer.FinishError(korvo::cip::status::kNotEnoughData);
    // Checking first means the set hook sees only permitted pairs. Apart from these two fields,
    // its record holds just the initial zeros.
    const uint8_t status = ETH_ValidInterfaceControl(values.wControlBits, values.wForcedInterfaceSpeed);
    if (status != korvo::cip::status::kSuccess)
        return writer.FinishError(status);
    // A refused value is reported as such, never as a success.
    if (!gSetValue(request.wAttribute, values))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    return writer.Finish();
}
