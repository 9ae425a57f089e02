#pragma once
// One CIP request being served by the stack's message router: built by the
// frame layer from a request frame of a target session, decoded and
// answered by the router and the class it names.
//
// The frame layer fills the frame, the raw request, the connected flag and
// connection ID, the reply limit and the reply buffer (reply data goes
// behind the room it keeps for the CPF and reply headers). After
// MR_DispatchRequest it sends {service | 0x80, 0, general status, status
// words} and the reply data, unless the reply is deferred.

#include "../connections/TsPath.h"

#include <cstdint>

struct EmsrvListRecord;
struct LinkRecord;
struct PfFrame;

struct MrRequest
{
    PfFrame* lpstFrame = nullptr;
    LinkRecord* lpstLink = nullptr;
    bool bConnected = false;
    uint32_t dwConnectionId = 0;

    // The whole Message Router request: service, path size, path, data.
    const uint8_t* lpbyRequest = nullptr;
    uint16_t wRequestLength = 0;

    // Set by the router from the request.
    uint8_t byService = 0;
    uint8_t byPathWords = 0;
    const uint8_t* lpbyPath = nullptr;
    TS_PathInfo stPath{};
    const uint8_t* lpbyData = nullptr;
    uint16_t wDataLength = 0;

    // The reply: data written by the class (capacity given by the frame
    // layer), its status, and the limit the request allows.
    uint8_t* lpbyReplyData = nullptr;
    uint16_t wReplyCapacity = 0;
    uint16_t wReplyLength = 0;
    uint16_t wMaxReplySize = 0;
    uint8_t byGeneralStatus = 0;
    uint16_t wExtendedStatus = 0;
    // The class answers later (the frame layer sends nothing now).
    bool bReplyDeferred = false;
    // Socket address items the reply carries behind its data (a Forward
    // Open of an I/O connection): 0 or 2 items of 20 bytes.
    uint8_t abyReplyItems[40] = {};
    uint16_t wReplyItemCount = 0;

    // The unsolicited list of the class (OM_getUnSolRecListPtr).
    EmsrvListRecord* lpstListRecord = nullptr;
};

inline bool MR_HasClass(const MrRequest& request)
{
    return (request.stPath.wLogicalFlags & kTsLogicalClass) != 0;
}
inline bool MR_HasInstance(const MrRequest& request)
{
    return (request.stPath.wLogicalFlags & kTsLogicalInstance) != 0;
}
inline bool MR_HasAttribute(const MrRequest& request)
{
    return (request.stPath.wLogicalFlags & kTsLogicalAttribute) != 0;
}
