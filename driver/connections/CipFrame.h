#pragma once
// The explicit frames as the connection layers see them: a request handed
// to the frame layer for sending (with the sender context or connection ID
// that binds its reply to a link), and a reply the frame layer decoded.

#include <cstdint>

struct LinkRecord;
struct ScnDevice;
struct StackMail;

enum CipFrameType : uint16_t {
    kCipUnconnected = 1,
    kCipConnected = 2,
};

constexpr uint32_t kSenderContextSize = 8;

struct CipRequestFrame
{
    ScnDevice* lpDevice;
    LinkRecord* lpLink;
    uint16_t wCipType;
    uint8_t abySenderContext[kSenderContextSize];
    int32_t lConnectionId;      // connected: the O->T connection ID
    uint16_t wSequence;         // connected: the sequence count
    const uint8_t* lpbyRequest; // the Message Router request
    uint32_t dwLength;
    // Unconnected: items sent behind the data item (the socket addresses
    // of an I/O Forward Open), or none.
    const uint8_t* lpbyItems;
    uint16_t wItemsLength;
    uint16_t wItemCount;
};

struct CipReplyFrame
{
    uint16_t wCipType;
    uint8_t abySenderContext[kSenderContextSize];
    int32_t lConnectionId; // connected: the T->O connection ID
    uint16_t wSequence;
    // The device whose session the frame arrived on (null: unknown, the
    // peer address decides) and that peer's address (host order).
    const ScnDevice* lpDevice;
    uint32_t dwPeerIp;
    void* lpSession;
    // A network failure report for the device instead of a reply.
    uint32_t dwNetworkStatus;
    const uint8_t* lpbyReply; // the Message Router reply
    uint32_t dwLength;
    StackMail* lpMail; // the mail that carried it, or null
    // Unconnected: the items behind the data item (the socket addresses of
    // a Forward Open reply), or none.
    const uint8_t* lpbyItems;
    uint16_t wItemsLength;
    uint16_t wItemCount;
};

// Where request frames go: the frame layer installs its sender (which
// wraps the request in the common packet format and hands it to the
// device's session); true when it was handed to the network.
using CipFrameSender = bool (*)(const CipRequestFrame& frame);
void CIP_SetRequestSender(CipFrameSender sender);
CipFrameSender CIP_RequestSender();
// False (nothing sent) while no sender is installed.
bool CIP_SendRequest(const CipRequestFrame& frame);

// Sender context of an unconnected request: transaction, client number and
// the link id's high and low words, each u16 little-endian.
void LNK_PutSenderContext(uint8_t* context, uint16_t transaction, uint16_t client, uint32_t linkId);
