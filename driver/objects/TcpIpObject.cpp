// The TCP/IP Interface object.

#include "TcpIpObject.h"

#include "wire/CipVocabulary.h"
#include "ObjReplyWriter.h"
#include "ObjectApi.h"
#include "StandardClassLevel.h"

#include "wire/ByteReader.h"
#include "../network/StackLayers.h"

#include <algorithm>
#include <cstring>

namespace {

// Answers reads and writes of the interface's network settings without keeping them: each request
// fills a fresh TcpIpValues on the stack, and the two hooks connect that record to the
// application. TCP_bInit registers the service functions with the object API. A read calls the get
// hook first and then writes fields to the reply; a write decodes and checks the request data
// first and calls the set hook only when that succeeded. The hook pointers are the only state that
// changes here.
constexpr StandardClassLevel kTcpClassLevel{{1, 1, 1, 0}, 3, {1, 1, 1}};
constexpr uint16_t kLastAttribute = 6;
constexpr uint16_t kOptionalAttribute = 7;
// Attribute 5 as set: five addresses, the domain name length and the name.
constexpr uint32_t kInterfaceConfigurationFixedSize = 5 * 4 + 2;
// The longest domain name (48 bytes) and room for its pad word.
constexpr uint32_t kInterfaceConfigurationMaxSize = 72;
// 2 length bytes and 64 name bytes make 66. An odd name with its pad byte fits too, as 2 + 63 + 1
// is also 66.
constexpr uint32_t kHostNameMaxSize = 2 + kTcpMaxHostName;

// Stands in when the application sets no hook: it leaves the record as it is, so reads answer
// zeros and empty names, and accepted writes are stored nowhere.
bool Accept(uint16_t, TcpIpValues&)
{
    return true;
}

// Never null, because TCP_SetUserHooks swaps a null for Accept; the services therefore call both
// without a test.
TcpIpValueHook gGetValue = Accept;
TcpIpValueHook gSetValue = Accept;

uint8_t FirstOctet(uint32_t address)
{
    return static_cast<uint8_t>(address >> 24);
}

// First octets 224 to 239 are multicast and 240 to 255 reserved, so one lower bound covers both.
bool IsMulticastOrReserved(uint32_t address)
{
    return FirstOctet(address) >= 224;
}

// 127 and 255: bit 7 of the first octet left out.
bool IsLoopbackOrBroadcast(uint32_t address)
{
    return (FirstOctet(address) & 0x7F) == 127;
}

// The length word counts the name without its pad: a 5-byte name takes 2 + 5 + 1 = 8 bytes, and an
// empty one just the length word.
void PutPaddedName(ObjReplyWriter& writer, uint16_t length, const uint8_t* name)
{
    writer.PutU16(length);
    writer.PutBytes(name, length);
    if (length % 2 != 0)
        writer.PutU8(0);
}

void PutPath(ObjReplyWriter& writer, const TcpIpValues& values)
{
    // The count comes from the get hook. Capping it at 12 words keeps the copy within the 24 bytes
    // of abyPath, and the word count sent agrees with the bytes that follow.
    const uint16_t words = std::min(values.wPathWords, kTcpMaxPathWords);
    writer.PutU16(words);
    writer.PutBytes(values.abyPath, 2u * words);
}

// The field order is the one TakeInterfaceConfiguration reads back, so the two must change
// together.
void PutInterfaceConfiguration(ObjReplyWriter& writer, const TcpIpValues& values)
{
    writer.PutU32(values.dwIpAddress);
    writer.PutU32(values.dwNetworkMask);
    writer.PutU32(values.dwGateway);
    writer.PutU32(values.dwNameServer);
    writer.PutU32(values.dwNameServer2);
    PutPaddedName(writer, std::min(values.wDomainNameLength, kTcpMaxDomainName), values.abyDomainName);
}

void PutHostName(ObjReplyWriter& writer, const TcpIpValues& values)
{
    PutPaddedName(writer, std::min(values.wHostNameLength, kTcpMaxHostName), values.abyHostName);
}

// Decodes attribute 5 into values. On a failure the record may be partly filled, but the caller
// then answers with the status and does not pass it to the set hook.
uint8_t TakeInterfaceConfiguration(const ObjRequestDescriptor& request, TcpIpValues& values)
{
    if (request.wDataLength > kInterfaceConfigurationMaxSize)
        return korvo::cip::status::kTooMuchData;
    korvo::wire::ByteReader data(request.lpbyData, request.wDataLength);
    values.dwIpAddress = data.u32();
    values.dwNetworkMask = data.u32();
    values.dwGateway = data.u32();
    values.dwNameServer = data.u32();
    values.dwNameServer2 = data.u32();
    values.wDomainNameLength = data.u16();
    // One test covers the six reads above, so the checks below never judge addresses from data
    // shorter than 22 bytes.
    if (data.failed())
        return korvo::cip::status::kNotEnoughData;
    // Must come before the name is copied: it refuses a length above 48, which is what keeps the
    // copy below inside abyDomainName.
    const uint8_t status =
        TCP_ValidIPAdress(values.dwIpAddress, values.dwNetworkMask, values.dwGateway, values.dwNameServer,
                          values.dwNameServer2, values.wDomainNameLength);
    if (status != korvo::cip::status::kSuccess)
        return status;
    if (!data.bytes(values.abyDomainName, values.wDomainNameLength))
        return korvo::cip::status::kNotEnoughData;
    return korvo::cip::status::kSuccess;
}

uint8_t TakeHostName(const ObjRequestDescriptor& request, TcpIpValues& values)
{
    if (request.wDataLength > kHostNameMaxSize)
        return korvo::cip::status::kTooMuchData;
    korvo::wire::ByteReader data(request.lpbyData, request.wDataLength);
    const uint16_t length = data.u16();
    if (data.failed())
        return korvo::cip::status::kNotEnoughData;
    // An overlong length is cut to 64 here, where the domain name's is refused, and this bounds
    // the copy into abyHostName. The bytes must still be present: length 10 with 8 bytes left is
    // not enough data.
    values.wHostNameLength = std::min(length, kTcpMaxHostName);
    if (!data.bytes(values.abyHostName, values.wHostNameLength))
        return korvo::cip::status::kNotEnoughData;
    return korvo::cip::status::kSuccess;
}

} // namespace

// The checks run in a fixed order and the first to fail decides the status, so a bad address is
// reported ahead of a domain name that is too long.
uint8_t TCP_ValidIPAdress(uint32_t ipAddress, uint32_t networkMask, uint32_t gateway, uint32_t nameServer,
                          uint32_t nameServer2, uint16_t domainNameLength)
{
    if (ipAddress == 0 || IsMulticastOrReserved(ipAddress) || IsLoopbackOrBroadcast(ipAddress))
        return korvo::cip::status::kInvalidAttributeValue;
    const uint32_t hostMask = ~networkMask;
    const uint32_t hostPart = ipAddress & hostMask;
    if (hostPart == 0 || hostPart == hostMask)
        return korvo::cip::status::kInvalidAttributeValue;
    if (IsMulticastOrReserved(gateway) || IsLoopbackOrBroadcast(gateway))
        return korvo::cip::status::kInvalidAttributeValue;
    if (gateway != 0) {
        if (gateway == ipAddress)
            return korvo::cip::status::kInvalidAttributeValue;
        if (networkMask != 0 && (gateway & networkMask) != (ipAddress & networkMask))
            return korvo::cip::status::kInvalidAttributeValue;
    }
    // Zero passes here, so either name server may be left unset; they need not lie in the node's
    // subnet.
    if (IsMulticastOrReserved(nameServer) || IsMulticastOrReserved(nameServer2))
        return korvo::cip::status::kInvalidAttributeValue;
    if (domainNameLength > kTcpMaxDomainName)
        return korvo::cip::status::kTooMuchData;
    return korvo::cip::status::kSuccess;
}

void TCP_SetUserHooks(TcpIpValueHook getValue, TcpIpValueHook setValue)
{
    gGetValue = getValue != nullptr ? getValue : Accept;
    gSetValue = setValue != nullptr ? setValue : Accept;
}

bool TCP_bInit()
{
    ObjectRegistration registration;
    registration.wClassId = korvo::cip::classid::kTcpIpInterface;
    registration.classServices = {{korvo::cip::service::kGetAttributesAll, TCP_GetClassAttributeAll},
                                  {korvo::cip::service::kGetAttributeSingle, TCP_GetClassAttributeSingle}};
    registration.instanceServices = {{korvo::cip::service::kGetAttributesAll, TCP_GetAttributeAll},
                                     {korvo::cip::service::kGetAttributeSingle, TCP_GetAttributeSingle},
                                     {korvo::cip::service::kSetAttributeSingle, TCP_SetSingleAttribute}};
    // The option flag decides between 7 and 6 attributes once, at registration, while
    // TCP_GetAttributeAll reads the flag again on each request.
    registration.wInstanceAttributeCount = EIP_Layers().optionFlag() ? kOptionalAttribute : kLastAttribute;
    return OBJ_RegisterStandardObject(registration);
}

bool TCP_Exit()
{
    return OBJ_DeleteObject(korvo::cip::classid::kTcpIpInterface);
}

int TCP_GetClassAttributeAll(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    return kTcpClassLevel.GetAll(request, reply);
}

int TCP_GetClassAttributeSingle(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    return kTcpClassLevel.GetSingle(request, reply);
}

int TCP_GetAttributeAll(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    TcpIpValues values;
    // Attribute 0 asks the hook for the whole record in one call; a refusal turns the whole answer
    // into an error, not a partial one.
    if (!gGetValue(0, values))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    writer.PutU32(values.dwStatus);
    writer.PutU32(values.dwConfigurationCapability);
    writer.PutU32(values.dwConfigurationControl);
    PutPath(writer, values);
    PutInterfaceConfiguration(writer, values);
    PutHostName(writer, values);
    if (EIP_Layers().optionFlag())
        writer.PutBytes(values.abyAttribute7, kTcpAttribute7Size);
    return writer.Finish();
}

int TCP_GetAttributeSingle(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    TcpIpValues values;
    // The hook runs before the attribute number is checked, so it can be called with numbers the
    // switch below does not know and must cope with them.
    if (!gGetValue(request.wAttribute, values))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    switch (request.wAttribute) {
    case 1:
        writer.PutU32(values.dwStatus);
        break;
    case 2:
        writer.PutU32(values.dwConfigurationCapability);
        break;
    case 3:
        writer.PutU32(values.dwConfigurationControl);
        break;
    case 4:
        PutPath(writer, values);
        break;
    case 5:
        PutInterfaceConfiguration(writer, values);
        break;
    case 6:
        PutHostName(writer, values);
        break;
    case kOptionalAttribute:
        writer.PutBytes(values.abyAttribute7, kTcpAttribute7Size);
        break;
    default:
        return writer.FinishError(korvo::cip::status::kAttributeNotSupported);
    }
    return writer.Finish();
}

// Only the fields of the attribute being set are filled in; the rest of the record keeps its zero
// defaults. A set hook must therefore go by the attribute number and not store the whole record.
int TCP_SetSingleAttribute(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    TcpIpValues values;
    uint8_t status = korvo::cip::status::kSuccess;
    switch (request.wAttribute) {
    case 3:
        // The value is one 32-bit word, so shorter and longer data are both refused before the
        // reader is given a fixed length of 4.
        if (request.wDataLength != 4)
            status = korvo::cip::status::kInvalidAttributeValue;
        else
            values.dwConfigurationControl = korvo::wire::ByteReader(request.lpbyData, 4).u32();
        break;
    case 5:
        status = TakeInterfaceConfiguration(request, values);
        break;
    case 6:
        status = TakeHostName(request, values);
        break;
    default:
        status = korvo::cip::status::kAttributeNotSettable;
        break;
    }
    if (status != korvo::cip::status::kSuccess)
        return writer.FinishError(status);
    // A refused value is reported as such, never as a success.
    if (!gSetValue(request.wAttribute, values))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    return writer.Finish();
}
