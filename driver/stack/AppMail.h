#pragma once
// The stack side of the mail dispatch: network mails posted to the "Stack"
// queue, taken apart on the stack task and handed to the frame layer; and
// the reply record by which a finished explicit request goes back to the
// application task, with the mapping of link failures to reply statuses.

#include <cstdint>

struct StackMail;

// A non-zero status empties the mail (m_dwLen 0); posts it as stack command
// 1. On failure (errors 163 and 340) the mail is freed.
bool NET_SendMail(StackMail* mail, uint32_t status);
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

// Offsets of the application reply record in a mail buffer.
constexpr uint32_t kReplyDeviceOffset = 0;
constexpr uint32_t kReplyTransactionOffset = 8;
constexpr uint32_t kReplyBytesOffset = 18;
constexpr uint32_t kReplyMaxBytes = 1414;
constexpr uint32_t kReplyLengthOffset = 1432;
constexpr uint32_t kReplyStatusOffset = 1436;
constexpr uint32_t kReplyExtStatusOffset = 1440;
// Event of the application task's queue for a finished request.
constexpr uint32_t EVT_EIP_APP_RCV_RES_EM = 3;

struct ExpMsgReply
{
    uint16_t deviceNumber;
    uint16_t transaction;
    const uint8_t* bytes;
    uint32_t length; // at most 1414 kept
    uint32_t status;
    uint32_t extendedStatus;
};
// Writes the record into the buffer (a whole mail buffer).
void AS_WriteReplyRecord(uint8_t* buffer, const ExpMsgReply& reply);
bool AS_ReadReplyRecord(const uint8_t* buffer, ExpMsgReply& reply);
// Takes a fresh mail, writes the record and posts it to the application
// task; false when no mail (the reply is lost) or the post failed (error
// 340).
bool AS_PostExpMsgReply(const ExpMsgReply& reply);
