#pragma once
// The stack side of the mail dispatch: network mails posted to the "Stack"
// queue (NET_SendMail of the network layer), taken apart on the stack task and handed to the frame layer; and
// the reply record by which a finished explicit request goes back to the
// application task, with the mapping of link failures to reply statuses.

#include "../network/StackCodes.h"

#include <cstdint>

struct StackMail;

// Stack task: one network mail, by its command.
void AS_ProcessNetMail(uint16_t command, StackMail* mail);
// Stack task: a ListIdentity request of the target side (80-byte block);
// the reply goes to the network with event 14.
void AS_ProcessListIdentityRequest(StackMail* mail);

// Outcome of an explicit request whose block ends without a reply, from the
// link's status word and detail: the reply status, the extended status and
// the link's status and detail afterwards.
struct ExpMsgOutcome
{
    uint32_t replyStatus;
    uint32_t extendedStatus;
    uint16_t linkStatus;
    uint16_t linkDetail;
};
// replyReceived: block state 3 (status 0); replyTimedOut: block state 6.
ExpMsgOutcome AS_MapExpMsgOutcome(bool replyReceived, bool replyTimedOut, uint16_t linkStatus,
                                  uint16_t linkDetail);

// Offsets of the explicit-request mail (the reply travels in the same
// layout).
constexpr uint32_t kEmMailIpOffset = 0;
constexpr uint32_t kEmMailDeviceOffset = 4;
constexpr uint32_t kEmMailTypeOffset = 6;
constexpr uint32_t kEmMailTransactionOffset = 8;
constexpr uint32_t kEmMailTimeoutOffset = 12;
constexpr uint32_t kEmMailBytesOffset = 18;
constexpr uint32_t kEmMailLengthOffset = 1432;
constexpr uint32_t kEmMailStatusOffset = 1436;
constexpr uint32_t kEmMailExtStatusOffset = 1440;

// The reply record travels in the same layout; its device number sits at
// the start, and at most kReplyMaxBytes reply bytes are kept.
constexpr uint32_t kReplyDeviceOffset = 0;
constexpr uint32_t kReplyMaxBytes = 1414;

// One explicit request on its road, in its mail buffer: written at the
// export, routed by the application task, carried by the stack task's client
// block until its reply, error or time-out is written into the same record,
// which goes back to the application task. The fields sit at the offsets
// above (host order; the driver runs on little-endian hosts only).
struct EmMailRecord
{
    union {
        uint32_t ipAddress;         // the request's target
        uint16_t replyDeviceNumber; // the reply's stack device
    };
    uint16_t deviceNumber;
    uint16_t explicitType; // the device slot until the request is routed
    uint16_t transaction;
    uint16_t reserved0;
    uint32_t timeoutSec;
    uint16_t reserved1;
    uint8_t bytes[kReplyMaxBytes];
    uint16_t length;
    uint16_t reserved2;
    uint32_t status;
    uint32_t extendedStatus;
};

// The record of a mail buffer.
inline EmMailRecord* AS_MailRecord(void* buffer)
{
    return static_cast<EmMailRecord*>(buffer);
}
inline const EmMailRecord* AS_MailRecord(const void* buffer)
{
    return static_cast<const EmMailRecord*>(buffer);
}

struct ExpMsgReply
{
    uint16_t deviceNumber;
    uint16_t transaction;
    const uint8_t* bytes;
    uint32_t length; // at most 1414 kept
    uint32_t status;
    uint32_t extendedStatus;
};
// Writes the reply into a request's own record: the reply bytes replace the
// request's, the head becomes the reply's (the bytes may already be in
// place: reply.bytes == record.bytes).
void AS_WriteReply(EmMailRecord& record, const ExpMsgReply& reply);
// Writes the record into the buffer (a whole mail buffer).
void AS_WriteReplyRecord(uint8_t* buffer, const ExpMsgReply& reply);
bool AS_ReadReplyRecord(const uint8_t* buffer, ExpMsgReply& reply);
// Takes a fresh mail, writes the record and posts it to the application
// task; false when no mail (the reply is lost) or the post failed (error
// 340).
bool AS_PostExpMsgReply(const ExpMsgReply& reply);
// Posts a record that holds its reply (AS_WriteReply) to the application
// task, which then owns its mail; freed when it cannot go (error 340).
bool AS_PostReplyRecord(EmMailRecord* record);
