#pragma once
// The encapsulation header of EtherNet/IP (24 bytes, little-endian), its
// command and status codes, and the fixed packets this driver writes:
// session set-up, list answers, the detection request, the data prefix and
// the short error answer of a target session.

#include <cstddef>
#include <cstdint>

constexpr uint16_t kEpicPort = 44818;
constexpr uint32_t kEpicHeaderSize = 24;
// Interface handle (u32) and time-out (u16) in front of a CPF part.
constexpr uint32_t kEpicDataFixedSize = 6;
// Header plus the fixed part of SendRRData and SendUnitData.
constexpr uint32_t kEpicDataPrefixSize = kEpicHeaderSize + kEpicDataFixedSize;
constexpr uint16_t kEpicSendRRDataTimeout = 30;

enum EpicCommand : uint16_t {
    kEpicCmdNop = 0x0000,
    kEpicCmdListServices = 0x0004,
    kEpicCmdListIdentity = 0x0063,
    kEpicCmdListInterfaces = 0x0064,
    kEpicCmdRegisterSession = 0x0065,
    kEpicCmdUnRegisterSession = 0x0066,
    kEpicCmdSendRRData = 0x006F,
    kEpicCmdSendUnitData = 0x0070,
    kEpicCmdIndicateStatus = 0x0072,
    kEpicCmdCancel = 0x0073,
};

// Status codes a target session answers with.
enum EpicStatus : uint32_t {
    kEpicStatusSuccess = 0x0000,
    kEpicStatusInvalidCommand = 0x0001,
    kEpicStatusIncorrectData = 0x0003,
    kEpicStatusInvalidSession = 0x0064,
    kEpicStatusInvalidLength = 0x0065,
    kEpicStatusUnsupportedProtocol = 0x0069,
};

// Largest declared data lengths a reader accepts.
constexpr uint32_t kEpicMaxListIdentityData = 1390;
constexpr uint32_t kEpicMaxSendRRData = 1430;
constexpr uint32_t kEpicMaxSendUnitData = 1436;
// A TCP packet is kept in its mail up to this many bytes.
constexpr uint32_t kEpicMaxKeptPacket = 1514;

struct EpicHeader
{
    uint16_t command = 0;
    uint16_t length = 0; // bytes after the header
    uint32_t sessionHandle = 0;
    uint32_t status = 0;
    uint8_t senderContext[8] = {};
    uint32_t options = 0;
};

void EPIC_PutHeader(uint8_t* out, const EpicHeader& header);
// False when fewer than 24 bytes are given.
bool EPIC_GetHeader(const uint8_t* in, uint32_t size, EpicHeader& header);

// Packet writers: each writes into out (room for the size it returns) and
// returns the number of bytes written.
uint32_t EPIC_WriteListServicesRequest(uint8_t* out);                            // 24
uint32_t EPIC_WriteListIdentityRequest(uint8_t* out);                            // 24
uint32_t EPIC_WriteRegisterSessionRequest(uint8_t* out, const uint8_t* context); // 28
// Ends the session sessionHandle; the peer sends no reply.
uint32_t EPIC_WriteUnRegisterSessionRequest(uint8_t* out, uint32_t sessionHandle); // 24
uint32_t EPIC_WriteRegisterSessionReply(uint8_t* out, uint32_t sessionHandle, uint32_t status,
                                        const uint8_t* context, uint16_t optionFlags); // 28
uint32_t EPIC_WriteListServicesReply(uint8_t* out, const uint8_t* context);            // 50
// No interface to list: item count 0.
uint32_t EPIC_WriteListInterfacesReply(uint8_t* out, const uint8_t* context); // 26
// The 30-byte prefix of SendRRData (timeout 30) or SendUnitData (timeout 0)
// in front of cpfLength bytes of CPF part.
void EPIC_WriteDataPrefix(uint8_t* out, uint16_t command, uint32_t cpfLength, uint32_t sessionHandle,
                          uint32_t status, const uint8_t* context);
// The 40-byte error answer of a data request: the request's header with
// length 16 and the status, an empty CPF part with a null address item and
// an empty data item (0x00B2 for SendRRData, 0x00B1 for SendUnitData).
uint32_t EPIC_WriteDataErrorReply(uint8_t* out, const EpicHeader& request, uint32_t status);
