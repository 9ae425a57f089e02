#pragma once
// The Connection Manager object (class 6): its class record, the eight
// connection counters of instance 1 and the services that read them.

#include <cstdint>
#include <vector>

enum CmCounter : unsigned {
    kCmOpenRequests,
    kCmOpenFormatRejects,
    kCmOpenResourceRejects,
    kCmOpenOtherRejects,
    kCmCloseRequests,
    kCmCloseFormatRequests,
    kCmCloseOtherRequests,
    kCmConnectionTimeouts,
    kCmCounterCount
};

// Socket address items of a Forward Open reply (two of 20 bytes).
struct CmReplyItems
{
    uint8_t bytes[40];
    uint16_t count;
};

// A request to class 6 as the message router hands it on.
struct CmObjectRequest
{
    uint8_t service;
    bool hasInstance;
    uint32_t instance;
    bool hasAttribute;
    uint16_t attribute;
    // The request data, the length of the request path and the
    // encapsulation session it came on (target services).
    const uint8_t* data = nullptr;
    uint16_t dataLength = 0;
    uint16_t pathBytes = 0;
    void* session = nullptr;
    // The socket address items behind the request's data item, the
    // session's peer (host order), and where the reply's items go.
    const uint8_t* items = nullptr;
    uint16_t itemsSize = 0;
    uint16_t itemCount = 0;
    uint32_t peerIp = 0;
    CmReplyItems* replyItems = nullptr;
};

// Answers the target-side services (Forward_Open and kin); null: they are
// not served and get "service not supported".
using CmTargetServiceHandler = std::vector<uint8_t> (*)(const CmObjectRequest& request);

// Seeds the connection-ID sequence, clears the class record and instance 1.
bool CM_ObjectInit();
void CM_ObjectExit();
bool CM_ObjectCreated();
// The whole Message Router reply to one request.
std::vector<uint8_t> CM_ObjectRequest(const CmObjectRequest& request);
void CM_SetTargetServiceHandler(CmTargetServiceHandler handler);

void CM_CountUp(CmCounter counter);
uint16_t CM_Counter(CmCounter counter);
// {all open rejects, connection time-outs}.
void CM_GetRejectCounters(uint16_t out[2]);
// The 22-byte class record as the object layer lays it out.
void CM_GetClassRecord(uint8_t out22[22]);

// Message Router reply header: reply service (bit 7 set), 0, status, then
// 0, or 1 and the extended status when it is not 0; 4 or 6 bytes written.
uint32_t MR_BuildReplyHeader(uint8_t service, uint8_t* out, uint8_t generalStatus, uint16_t extendedStatus);
