// Encoding of the encapsulation header and of the fixed packets.

#include "EpicHeader.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <cstring>

namespace {

using korvo::wire::ByteWriter;

// Builds encapsulation packets field by field through a ByteWriter and reads a header back through
// a ByteReader. Packets without data consist of the header alone; the others open one writer over
// the whole packet, put the header first and append their fields behind it. The header's length
// field counts only what follows the 24 header bytes, so each fixed size below is 24 plus that
// length. The functions keep no state between calls.
constexpr uint16_t kItemNullAddress = 0x0000;
constexpr uint16_t kItemUnconnectedData = 0x00B2;
constexpr uint16_t kItemConnectedData = 0x00B1;
constexpr uint16_t kItemListServices = 0x0100;
constexpr uint16_t kListServicesVersion = 1;
// Supports CIP encapsulation over TCP (bit 5) and class 0/1 over UDP (bit 8).
constexpr uint16_t kListServicesCapabilities = 0x0120;
constexpr uint32_t kServiceNameSize = 16;

// The calls follow the wire order: 2 + 2 + 4 + 4 + 8 + 4 = 24 bytes. The writer is left at byte
// 24, where callers go on with their data.
void PutHeader(ByteWriter& writer, const EpicHeader& header)
{
    writer.u16(header.command);
    writer.u16(header.length);
    writer.u32(header.sessionHandle);
    writer.u32(header.status);
    writer.bytes(header.senderContext, sizeof header.senderContext);
    writer.u32(header.options);
}

// Session handle, status and options keep their zero defaults. A null context leaves the eight
// context bytes zero as well.
EpicHeader BareHeader(uint16_t command, uint16_t length, const uint8_t* context)
{
    EpicHeader header;
    header.command = command;
    header.length = length;
    if (context != nullptr)
        std::memcpy(header.senderContext, context, sizeof header.senderContext);
    return header;
}

// The returned size covers the header only, which is the whole packet because both callers pass
// length 0.
uint32_t WriteBareHeader(uint8_t* out, uint16_t command, uint16_t length, const uint8_t* context)
{
    EPIC_PutHeader(out, BareHeader(command, length, context));
    return kEpicHeaderSize;
}

} // namespace

void EPIC_PutHeader(uint8_t* out, const EpicHeader& header)
{
    ByteWriter writer(out, kEpicHeaderSize);
    PutHeader(writer, header);
}

bool EPIC_GetHeader(const uint8_t* in, uint32_t size, EpicHeader& header)
{
    korvo::wire::ByteReader reader(in, size);
    // Fields are read into a local first, so the caller's header stays untouched when the input is
    // too short. Command and length are not judged here.
    EpicHeader read;
    read.command = reader.u16();
    read.length = reader.u16();
    read.sessionHandle = reader.u32();
    read.status = reader.u32();
    reader.bytes(read.senderContext, sizeof read.senderContext);
    read.options = reader.u32();
    if (reader.failed())
        return false;
    header = read;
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
    ByteWriter writer(out, 28);
    // Length 4 is the two 16-bit fields below, giving 24 + 4 = 28 bytes.
    PutHeader(writer, BareHeader(kEpicCmdRegisterSession, 4, context));
    writer.u16(1); // protocol version
    writer.u16(0); // option flags
    return 28;
}

uint32_t EPIC_WriteRegisterSessionReply(uint8_t* out, uint32_t sessionHandle, uint32_t status,
                                        const uint8_t* context, uint16_t optionFlags)
{
    // The body is written whatever the status is, so a refusal also has length 4 and 28 bytes in
    // all.
    EpicHeader header = BareHeader(kEpicCmdRegisterSession, 4, context);
    header.sessionHandle = sessionHandle;
    header.status = status;
    ByteWriter writer(out, 28);
    PutHeader(writer, header);
    writer.u16(1);
    writer.u16(optionFlags);
    return 28;
}

uint32_t EPIC_WriteListServicesReply(uint8_t* out, const uint8_t* context)
{
    ByteWriter writer(out, 50);
    // 26 is the item count (2), item type (2), item length (2) and the item itself (20); with the
    // header that makes 50.
    PutHeader(writer, BareHeader(kEpicCmdListServices, 26, context));
    writer.u16(1); // item count
    writer.u16(kItemListServices);
    // The item length covers version (2), capabilities (2) and the name (16), which is 20.
    writer.u16(4 + kServiceNameSize);
    writer.u16(kListServicesVersion);
    writer.u16(kListServicesCapabilities);
    // The text fills 14 of the 16 bytes; zeroing the array first makes the last two go out as
    // zero.
    uint8_t name[kServiceNameSize] = {};
    std::memcpy(name, "Communications", 14);
    writer.bytes(name, sizeof name);
    return 50;
}

uint32_t EPIC_WriteListInterfacesReply(uint8_t* out, const uint8_t* context)
{
    ByteWriter writer(out, 26);
    PutHeader(writer, BareHeader(kEpicCmdListInterfaces, 2, context));
    writer.u16(0);
    return 26;
}

void EPIC_WriteDataPrefix(uint8_t* out, uint16_t command, uint32_t cpfLength, uint32_t sessionHandle,
                          uint32_t status, const uint8_t* context)
{
    // The length includes the interface handle and time-out written below: a 40-byte CPF part
    // gives 46. The sum must fit 16 bits, so cpfLength may be at most 65529.
    EpicHeader header = BareHeader(command, static_cast<uint16_t>(cpfLength + kEpicDataFixedSize), context);
    header.sessionHandle = sessionHandle;
    header.status = status;
    ByteWriter writer(out, kEpicDataPrefixSize);
    PutHeader(writer, header);
    writer.u32(0); // interface handle
    writer.u16(command == kEpicCmdSendRRData ? kEpicSendRRDataTimeout : 0);
}

uint32_t EPIC_WriteDataErrorReply(uint8_t* out, const EpicHeader& request, uint32_t status)
{
    // Copying the request keeps its command, session handle, sender context and options, so the
    // peer can match the answer to what it sent.
    EpicHeader header = request;
    // Interface handle 4, time-out 2, item count 2 and two empty items of 4 bytes each make 16.
    header.length = 16;
    header.status = status;
    ByteWriter writer(out, 40);
    PutHeader(writer, header);
    writer.u32(0);
    writer.u16(kEpicSendRRDataTimeout);
    writer.u16(2);
    writer.u16(kItemNullAddress);
    writer.u16(0);
    writer.u16(request.command == kEpicCmdSendUnitData ? kItemConnectedData : kItemUnconnectedData);
    writer.u16(0);
    return 40;
}
