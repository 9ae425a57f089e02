#pragma once
// The explicit-message client blocks: each explicit request the stack sends
// holds one of 16 blocks until its reply, error or time-out is handed back
// to the application task; the general explicit-message time-out; and the
// start and end of a request (the stack's side of the application mail).

#include "../connections/RequestContext.h"

#include <cstdint>

struct CipReplyFrame;
struct LinkRecord;
struct EpicDeviceRecord;
struct StackMail;
struct EmMailRecord;

enum EmBlockState : uint16_t {
    kEmBlockFree = 0,
    kEmBlockConnecting = 1,
    kEmBlockSent = 2,
    kEmBlockReplied = 3,
    kEmBlockConnectionError = 4,
    kEmBlockTxError = 5,
    kEmBlockReplyTimeout = 6,
    kEmBlockConnectionTimeout = 7,
    kEmBlockSettingUp = 0xCDCD,
};

enum EmKind : uint16_t {
    kEmUnconnected = 1,
    kEmConnected = 2,
};

constexpr uint32_t kEmBlockCount = 16;
constexpr uint32_t kEmMaxBytes = 1414;

struct EmBlock
{
    uint16_t wState;
    EmRequestContext stContext;
    EpicDeviceRecord* lpStd;
    uint16_t wKind;
    uint16_t wClientTransaction;
    uint16_t wStackTransaction;
    uint16_t wDeviceNumber;
    uint32_t dwReplyTimeOut; // microseconds
    // The request's own record (a mail buffer), which the block holds from
    // its start to its end and in which the reply goes back; the request
    // bytes are the record's.
    EmMailRecord* lpMail;
    const uint8_t* lpbyRequest;
    uint32_t dwRequestLength;
    // The reply bytes of the frame being handled, for AS_ReturnExpMsg.
    const uint8_t* lpbyReply;
    uint32_t dwReplyLength;
};

bool EM_Init();
void EM_Exit();
EmBlock* EM_AllocBlock();
void EM_FreeBlock(EmBlock* block);
EmBlock* EM_FindBlock(const LinkRecord* link);
uint32_t EM_BlocksInUse();
EmBlock* EM_Block(uint32_t index);

// The general time-out: the argument in milliseconds (kept in 64 bits, so
// the 5000 the driver's start gives is 5 s).
bool EIP_bStackConf(uint64_t generalTimeoutUs);
uint64_t EM_GeneralTimeoutUs();

bool EM_SendExpMsg(EmBlock* block);

// Completion handlers, called with the link of the request.
bool EM_EMBlockCnxnDone(LinkRecord* link);
bool EM_EMBlockCnxnError(LinkRecord* link);
bool EM_EMBlockCnxnTimeOut(LinkRecord* link);
bool EM_EMBlockTxError(LinkRecord* link, const CipReplyFrame* reply);
bool EM_EMBlockTimeOut(LinkRecord* link);
bool EM_ReceiveReply(const CipReplyFrame& reply, LinkRecord* link);

// One request from the application task (stack device, kind, stack
// transaction, Message Router bytes): 0 started, else the failure status
// (4, 32, 52, 66).
struct EmStartRequest
{
    uint16_t deviceNumber;
    uint16_t connected; // 0 unconnected, 1 class 3
    uint16_t transaction;
    const uint8_t* bytes;
    uint32_t length;
};
uint32_t AS_ExpMsgMail(const EmStartRequest& request);
// The same for a request record of the road: on 0 the block holds the
// record's mail until the reply is written into it; otherwise it stays the
// caller's.
uint32_t AS_StartExpMsg(EmMailRecord& record, uint16_t connected);
// Ends the block: the reply record goes to the application task and the
// block is freed.
bool AS_ReturnExpMsg(EmBlock* block);

// Reply time-out of a block for a device: the general one when the device
// asks for it, else its time-out byte x 0.5 s.
uint32_t EM_ReplyTimeoutUs(uint8_t timeOutByte, bool useGeneral);
