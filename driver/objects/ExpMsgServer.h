#pragma once
// The explicit-message server: numbered lists of requests waiting for the
// application side (unsolicited lists), the Unconnected Send list, and the
// sending of the application's replies on the links the requests came on.

#include "ObjectManager.h"

#include <cstdint>

struct MrRequest;
struct AppTransaction;

constexpr uint32_t kEmsrvListCount = 16;
constexpr uint32_t kEmsrvMessagesPerList = 16;
// At most this many extended-status words of a reply are sent.
constexpr uint8_t kEmsrvMaxStatusWords = 10;

// Statuses of the server's operations.
enum EmsrvStatus : uint32_t {
    kEmsrvDone = 0,
    kEmsrvNoElement = 2,
    kEmsrvEmpty = 4,
    kEmsrvListNotFound = 32,
    kEmsrvInternalError = 52,
    kEmsrvNoResource = 66,
    kEmsrvApplicationNotFound = 68,
    kEmsrvReplyTooLarge = 74,
};

// Flags of the two "get" operations.
constexpr uint16_t kEmsrvFlagMessageLost = 0x8000;
constexpr uint16_t kEmsrvFlagMoreWaiting = 0x0001;

// The list of lists, the stack's own list and the Unconnected Send list.
bool EMSRV_Init();
void EMSRV_Exit();
uint32_t EMSRV_OwnListId();

bool EMSRV_bCreateUnSolList(uint32_t* listId, uint32_t* status);
bool EMSRV_bFreeUnSolList(uint32_t listId, uint32_t* status);
bool EMSRV_bRegisterClass(uint16_t classId, uint32_t listId, OmServiceEntry handler, uint32_t* status);
bool EMSRV_bUnRegisterClass(uint16_t classId, uint32_t* status);
bool EMSRV_IsClassOnList(uint32_t listId, uint16_t classId);

// Service entry of the classes on the stack's own list.
int EMSRV_ProcessRequest(MrRequest* request);
// Points the request at the stack's own list; false when it is gone.
bool EMSRV_SetListParams(MrRequest* request);
// Queues the request on its list with a new application transaction and
// defers its reply: 1 (queued, or general status 0x02 when the list is
// full), 0 when no transaction was free (no reply at all).
int EMSRV_QueueRequest(MrRequest* request, uint16_t classId);

// Takes the oldest message of the list into data (capacity bytes); the
// message's size, or 0 with the status.
uint16_t EMSRV_bGetUnsolicitedMsg(uint16_t* transaction, uint32_t listId, uint16_t* classId, uint16_t* flags,
                                  uint16_t* size, uint8_t* data, uint16_t capacity, uint32_t* status);

bool EMSRV_EnableUnConnSendServer(uint32_t* status);
bool EMSRV_UnConnSendServerOn();
bool EMSVR_ReceiveUnconnectedSendRequest(const uint8_t* request, uint16_t size, uint16_t transaction,
                                         uint16_t value);
uint16_t EMSRV_bGetUnConnSendMsg(uint16_t* transaction, uint16_t* flags, uint16_t* size, uint8_t* data,
                                 uint16_t capacity, uint32_t* status);

// A Message Router reply taken apart for sending: its header, at most ten
// extended-status words and the bytes behind them.
struct EmsrvReplyParts
{
    uint8_t byService = 0;
    uint8_t byGeneralStatus = 0;
    uint8_t byWordCount = 0;
    uint16_t awWords[kEmsrvMaxStatusWords] = {};
    const uint8_t* lpbyData = nullptr;
    uint16_t wDataLength = 0;
};
// False when the reply is shorter than its header and the status words it
// claims.
bool EMSRV_SplitReply(const uint8_t* reply, uint16_t size, EmsrvReplyParts& parts);

bool EMSRV_bReplyUnsolicitedMsg(uint16_t transaction, uint16_t size, const uint8_t* reply, uint32_t* status);
bool EMSRV_bReplyUnConnSendMsg(uint16_t transaction, uint16_t size, const uint8_t* reply, uint32_t* status);
// Transactions up to 0x9000 are unsolicited replies, the others Unconnected
// Send replies (their ID less 0x1000).
bool EMSRV_DispatchReply(uint16_t transaction, const uint8_t* reply, uint16_t size, uint32_t* status);

// Where a reply frame goes (null: the frame layer's response sender).
using EmsrvReplySender = bool (*)(const AppTransaction& transaction, const EmsrvReplyParts& parts);
void EMSRV_SetReplySender(EmsrvReplySender sender);
