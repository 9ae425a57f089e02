#pragma once
// The common packet format: the frame cursor over a mail, the CPF header
// written in front of an outgoing CIP frame, and the checked reading of a
// received CPF part down to its CIP data.

#include <cstdint>

struct StackMail;

enum PfItemType : uint16_t {
    kPfItemNullAddress = 0x0000,
    kPfItemConnectedAddress = 0x00A1,
    kPfItemSequencedAddress = 0x8002,
    kPfItemUnconnectedData = 0x00B2,
    kPfItemConnectedData = 0x00B1,
    kPfItemSocketAddressOT = 0x8000,
    kPfItemSocketAddressTO = 0x8001,
};

constexpr uint16_t kPfUnconnectedHeaderSize = 10;
constexpr uint16_t kPfConnectedHeaderSize = 16;
constexpr uint16_t kPfIoHeaderSize = 18;
constexpr uint16_t kPfSocketItemSize = 20;
// The address family of socket address items (IPv4).
constexpr uint16_t kPfSocketFamilyInet = 2;

enum PfFrameType : uint16_t {
    kPfFrameNone = 0,
    kPfFrameUnconnected = 1,
    kPfFrameConnected = 2,
    kPfFrameSequenced = 3
};
enum PfProtocol : uint16_t { kPfProtocolTcp = 0, kPfProtocolUdp = 1 };
enum PfKind : uint8_t { kPfKindNone = 0, kPfKindSendRRData = 1, kPfKindSendUnitData = 2 };

// What the frame layer needs of a connection.
struct PfConnection
{
    bool established = false;
    uint16_t instanceType = 0; // 0 explicit, 1 I/O
    uint32_t connectionIdOT = 0;
};

struct PfFrame
{
    StackMail* mail = nullptr;
    uint8_t* lpBufCurrentPtr = nullptr;
    uint8_t* frameStart = nullptr;
    uint8_t* lpBufEndItemPtr = nullptr;
    const uint8_t* extraItems = nullptr; // socket address items behind the data
    uint16_t wExtraItemsSize = 0;
    uint16_t wHdSize = 0;
    uint16_t wRecFrameSize = 0;
    uint16_t wDataLength = 0;
    uint16_t wProtocol = kPfProtocolTcp;
    uint8_t byEncapsulationKind = kPfKindNone;
    uint16_t wCommand = 0;
    uint16_t wSequenceCount = 0;
    uint32_t dwConnectionId = 0;
    uint32_t dwSequenceNumber = 0;
    void* device = nullptr;
    uint8_t senderContext[8] = {};
    uint32_t dwSourceIp = 0;
    uint16_t wFrameType = kPfFrameNone;
    uint16_t wItemCount = 0;
    uint32_t dwReleaseMail = 0;
    uint16_t wStatus = 0;
    uint16_t wExtendedStatus = 0;
    void* session = nullptr;
};

// Sending. Starts the cursor at the mail's data; reserves header room in
// front of the data still to be written.
void PF_StartFrame(PfFrame& frame, StackMail* mail);
bool PF_Reserve(PfFrame& frame, uint16_t bytes);
// Puts bytes at the write position; false when the mail has no room.
bool PF_Append(PfFrame& frame, const uint8_t* bytes, uint32_t count);
// Writes the CPF header in front of the data; false when the reserved room
// is not exactly the header's size or the connection cannot carry it.
bool PF_EncapsuleFrame(PfFrame& frame, const PfConnection* connection);
uint32_t PF_FrameLength(const PfFrame& frame);

// Message Router headers written in front of the data, then the frame is
// encapsulated, the mail finished and posted to the network. False (and
// the mail left to the caller) when it cannot be built.
struct PfRequestHeader
{
    uint8_t service = 0;
    uint8_t pathWords = 0;
    const uint8_t* path = nullptr;
};
struct PfReplyHeader
{
    uint8_t service = 0;
    uint8_t generalStatus = 0;
    uint8_t additionalWords = 0; // 0 or 1
    uint16_t additionalStatus = 0;
};
bool PF_BuildRequest(PfFrame& frame, const PfConnection* connection, const PfRequestHeader& header);
bool PF_BuildResponse(PfFrame& frame, const PfConnection* connection, const PfReplyHeader& header);
bool PF_Send_Request(PfFrame& frame, const PfConnection* connection, const PfRequestHeader& header);
// An I/O frame (the 18 bytes of its CPF header reserved in front of its
// data): encapsulated with the sequenced address of the connection and the
// frame's sequence number, the mail (a UDP send, event 2, with its UDP
// parameters) finished and posted to the network. The mail is gone either
// way; false when it could not be built or posted.
bool PF_SendIoFrame(PfFrame& frame, const PfConnection& connection);
bool PF_Send_Response(PfFrame& frame, const PfConnection* connection, const PfReplyHeader& header);

// Receiving: the CPF part of `size` bytes at cpf.
void PF_StartReceive(PfFrame& frame, StackMail* mail, uint8_t* cpf, uint32_t size);
bool PF_UnEncapsuleFrame(PfFrame& frame);
// Socket address items behind the data item of an unconnected frame; the
// outputs keep their values when there are none. Host order.
bool PF_GetSocketAddrInfoItem(const PfFrame& frame, uint32_t* ipOT, uint16_t* portOT, uint32_t* ipTO,
                              uint16_t* portTO);
// The same over `count` items in `size` bytes: false when one is cut, of
// another type, length or family.
bool PF_ReadSocketAddrItems(const uint8_t* items, uint32_t size, uint16_t count, uint32_t* ipOT,
                            uint16_t* portOT, uint32_t* ipTO, uint16_t* portTO);
// One socket address item of kPfSocketItemSize bytes: type, length 16,
// family 2, port and address (big-endian, from host order), 8 zero bytes.
void PF_WriteSocketAddrItem(uint8_t* out20, uint16_t type, uint32_t ip, uint16_t port);
// A request frame that does not parse is answered with encapsulation
// status 3 and an empty CPF part, in the request's own mail.
bool PF_SendErrorReply(PfFrame& frame);
