// Encoding of the encapsulation header and of the fixed packets.

#include "EpicHeader.h"

#include "wire/ByteOrder.h"

#include <cstring>

namespace {

constexpr uint16_t kItemNullAddress = 0x0000;
constexpr uint16_t kItemUnconnectedData = 0x00B2;
constexpr uint16_t kItemConnectedData = 0x00B1;
constexpr uint16_t kItemListServices = 0x0100;
constexpr uint16_t kListServicesVersion = 1;
// Supports CIP encapsulation over TCP (bit 5) and class 0/1 over UDP (bit 8).
constexpr uint16_t kListServicesCapabilities = 0x0120;
constexpr uint32_t kServiceNameSize = 16;

uint32_t WriteBareHeader(uint8_t* out, uint16_t command, uint16_t length, const uint8_t* context)
{
    EpicHeader header;
    header.command = command;
    header.length = length;
    if (context != nullptr)
        std::memcpy(header.senderContext, context, sizeof header.senderContext);
    EPIC_PutHeader(out, header);
    return kEpicHeaderSize;
}

} // namespace

void EPIC_PutHeader(uint8_t* out, const EpicHeader& header)
{
    korvo::wire::StoreU16Le(out, header.command);
    korvo::wire::StoreU16Le(out + 2, header.length);
    korvo::wire::StoreU32Le(out + 4, header.sessionHandle);
    korvo::wire::StoreU32Le(out + 8, header.status);
    std::memcpy(out + 12, header.senderContext, sizeof header.senderContext);
    korvo::wire::StoreU32Le(out + 20, header.options);
}

bool EPIC_GetHeader(const uint8_t* in, uint32_t size, EpicHeader& header)
{
    if (in == nullptr || size < kEpicHeaderSize)
        return false;
    header.command = korvo::wire::LoadU16Le(in);
    header.length = korvo::wire::LoadU16Le(in + 2);
    header.sessionHandle = korvo::wire::LoadU32Le(in + 4);
    header.status = korvo::wire::LoadU32Le(in + 8);
    std::memcpy(header.senderContext, in + 12, sizeof header.senderContext);
    header.options = korvo::wire::LoadU32Le(in + 20);
    return true;
}

uint32_t EPIC_WriteListServicesRequest(uint8_t* out)
{
    return WriteBareHeader(out, kEpicCmdListServices, 0, nullptr);
}

uint32_t EPIC_WriteListIdentityRequest(uint8_t* out)
{
    return WriteBareHeader(out, kEpicCmdListIdentity, 0, nullptr);
}

uint32_t EPIC_WriteUnRegisterSessionRequest(uint8_t* out, uint32_t sessionHandle)
{
    EpicHeader header;
    header.command = kEpicCmdUnRegisterSession;
    header.sessionHandle = sessionHandle;
    EPIC_PutHeader(out, header);
    return kEpicHeaderSize;
}

uint32_t EPIC_WriteRegisterSessionRequest(uint8_t* out, const uint8_t* context)
{
    WriteBareHeader(out, kEpicCmdRegisterSession, 4, context);
    korvo::wire::StoreU16Le(out + 24, 1); // protocol version
    korvo::wire::StoreU16Le(out + 26, 0); // option flags
    return 28;
}

uint32_t EPIC_WriteRegisterSessionReply(uint8_t* out, uint32_t sessionHandle, uint32_t status,
                                        const uint8_t* context, uint16_t optionFlags)
{
    EpicHeader header;
    header.command = kEpicCmdRegisterSession;
    header.length = 4;
    header.sessionHandle = sessionHandle;
    header.status = status;
    if (context != nullptr)
        std::memcpy(header.senderContext, context, sizeof header.senderContext);
    EPIC_PutHeader(out, header);
    korvo::wire::StoreU16Le(out + 24, 1);
    korvo::wire::StoreU16Le(out + 26, optionFlags);
    return 28;
}

uint32_t EPIC_WriteListServicesReply(uint8_t* out, const uint8_t* context)
{
    WriteBareHeader(out, kEpicCmdListServices, 26, context);
    uint8_t* item = out + kEpicHeaderSize;
    korvo::wire::StoreU16Le(item, 1); // item count
    korvo::wire::StoreU16Le(item + 2, kItemListServices);
    korvo::wire::StoreU16Le(item + 4, 4 + kServiceNameSize);
    korvo::wire::StoreU16Le(item + 6, kListServicesVersion);
    korvo::wire::StoreU16Le(item + 8, kListServicesCapabilities);
    std::memset(item + 10, 0, kServiceNameSize);
    std::memcpy(item + 10, "Communications", 14);
    return 50;
}

uint32_t EPIC_WriteListInterfacesReply(uint8_t* out, const uint8_t* context)
{
    WriteBareHeader(out, kEpicCmdListInterfaces, 2, context);
    korvo::wire::StoreU16Le(out + kEpicHeaderSize, 0);
    return 26;
}

void EPIC_WriteDataPrefix(uint8_t* out, uint16_t command, uint32_t cpfLength, uint32_t sessionHandle,
                          uint32_t status, const uint8_t* context)
{
    EpicHeader header;
    header.command = command;
    header.length = static_cast<uint16_t>(cpfLength + kEpicDataFixedSize);
    header.sessionHandle = sessionHandle;
    header.status = status;
    if (context != nullptr)
        std::memcpy(header.senderContext, context, sizeof header.senderContext);
    EPIC_PutHeader(out, header);
    korvo::wire::StoreU32Le(out + 24, 0); // interface handle
    korvo::wire::StoreU16Le(out + 28, command == kEpicCmdSendRRData ? kEpicSendRRDataTimeout : 0);
}

uint32_t EPIC_WriteDataErrorReply(uint8_t* out, const EpicHeader& request, uint32_t status)
{
    EpicHeader header = request;
    header.length = 16;
    header.status = status;
    EPIC_PutHeader(out, header);
    korvo::wire::StoreU32Le(out + 24, 0);
    korvo::wire::StoreU16Le(out + 28, kEpicSendRRDataTimeout);
    korvo::wire::StoreU16Le(out + 30, 2);
    korvo::wire::StoreU16Le(out + 32, kItemNullAddress);
    korvo::wire::StoreU16Le(out + 34, 0);
    korvo::wire::StoreU16Le(out + 36, request.command == kEpicCmdSendUnitData ? kItemConnectedData
                                                                              : kItemUnconnectedData);
    korvo::wire::StoreU16Le(out + 38, 0);
    return 40;
}
