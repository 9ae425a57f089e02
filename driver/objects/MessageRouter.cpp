// The message router's routing rule.

#include "MessageRouter.h"

#include "wire/ByteReader.h"
#include "wire/CipVocabulary.h"
#include "MrRequest.h"
#include "ObjectManager.h"

#include "../connections/LinkRecord.h"
#include "../connections/TargetConnections.h"
#include "../os/Trace.h"
#include "../network/StackLayers.h"

#include <atomic>
#include <cstring>

namespace {

// Brings a raw request to the service entry of the class that serves it. MR_DispatchRequest sends
// unconnected requests through MR_ProcessRequest, which routes by the class in the path, while
// connected ones go to the class recorded on their link, whatever class the path names. Either way
// the path is decoded and the class's unsolicited list is put on the request before the entry
// runs. Errors found here are written into the request and return 1, so that they are sent; 0 and
// -1 send nothing.
constexpr uint16_t kRouterMaxInstances = 1;
constexpr uint16_t kRouterInstanceSize = 2;
constexpr uint16_t kRouterRevision = 1;
constexpr uint16_t kRouterMaxInstanceAttribute = 5;

OmClassData gRouterClassData;
MrConnectionLookup gConnectionLookup = nullptr;
std::atomic<uint32_t> gUnknownConnections{0};

int Answer(MrRequest* request, uint8_t generalStatus)
{
    request->byGeneralStatus = generalStatus;
    request->wReplyLength = 0;
    return 1;
}

// Service, path and data of the raw request, each checked against the
// request's own length before it is read.
bool SplitRequest(MrRequest* request)
{
    korvo::wire::ByteReader reader(request->lpbyRequest, request->wRequestLength);
    const uint8_t service = reader.u8();
    const uint8_t pathWords = reader.u8();
    // One check covers both header bytes, because a failed read stays recorded in the reader.
    if (reader.failed()) {
        Answer(request, korvo::cip::status::kNotEnoughData);
        return false;
    }
    request->byService = service;
    request->byPathWords = pathWords;
    const uint8_t* path = reader.current();
    // The path size counts 16-bit words. In a 10-byte request with size 2, the header takes 2
    // bytes, the path 4 and the data the last 4; a 5-byte request with the same size has only 3
    // bytes left and is refused.
    if (!reader.skip(2u * pathWords)) {
        TRACE_Error("MR_ProcessRequest : Bad Path Size (%d words)", request->byPathWords);
        Answer(request, korvo::cip::status::kPathSizeInvalid);
        return false;
    }
    // Path and data point into the raw request and are not copied, so its buffer must stay valid
    // while the handler uses them.
    request->lpbyPath = path;
    request->lpbyData = reader.current();
    request->wDataLength = static_cast<uint16_t>(reader.remaining());
    return true;
}

} // namespace

bool MR_DecodeRequest(MrRequest* request)
{
    if (!SplitRequest(request))
        return false;
    CipStatusPair status{};
    // Clears the path of an earlier decode, so segments absent from this request do not appear
    // present.
    request->stPath = TS_PathInfo{};
    if (TS_DecodePaddedPath(&request->stPath, request->byPathWords, request->lpbyPath, &status) == 0) {
        request->byGeneralStatus = static_cast<uint8_t>(status.wGeneralStatus);
        request->wExtendedStatus = status.wAdditionalStatus;
        return false;
    }
    return true;
}

bool MR_Init()
{
    gRouterClassData = OmClassData{};
    gRouterClassData.wRevision = kRouterRevision;
    gRouterClassData.wMaxInstanceAttribute = kRouterMaxInstanceAttribute;
    OmRegistration registration;
    registration.wClassId = korvo::cip::classid::kMessageRouter;
    registration.bConnectable = true;
    registration.serviceEntry = MR_ProcessRequest;
    registration.wMaxInstances = kRouterMaxInstances;
    registration.wInstanceSize = kRouterInstanceSize;
    registration.classData = &gRouterClassData;
    // The class must exist before its instance 1 can be created, and the && keeps that order.
    return OM_RegisterObject(registration) &&
           OM_CreateObject(korvo::cip::classid::kMessageRouter, 1) != nullptr;
}

void MR_Exit()
{
    OM_UnRegisterObject(korvo::cip::classid::kMessageRouter);
}

int MR_ProcessRequest(MrRequest* request)
{
    if (request == nullptr || request->lpbyReplyData == nullptr)
        return 0;
    // The reply fields are reset before decoding, because the error paths set only some of them
    // and the rest would keep old values.
    request->byGeneralStatus = korvo::cip::status::kSuccess;
    request->wExtendedStatus = 0;
    request->wReplyLength = 0;
    request->bReplyDeferred = false;
    if (!MR_DecodeRequest(request))
        return 1;
    // Only a node that was given an identity serves requests, and then only
    // its Identity object and its Connection Manager.
    const uint16_t classId = request->stPath.wClass;
    // The router's own class is refused here too, although it is registered. A connection to the
    // router arrives through its service entry, so this test also keeps the router from calling
    // itself.
    if (!EIP_Layers().adapterSideOn() || !MR_HasClass(*request) ||
        (classId != korvo::cip::classid::kIdentity && classId != korvo::cip::classid::kConnectionManager))
        return Answer(request, korvo::cip::status::kPathDestinationUnknown);
    const OmServiceEntry entry = OM_GetServiceFunc(classId);
    if (entry == nullptr)
        return Answer(request, korvo::cip::status::kPathDestinationUnknown);
    OM_getUnSolRecListPtr(classId, &request->lpstListRecord);
    return entry(request);
}

int MR_DispatchRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    if (!request->bConnected) {
        // Unconnected requests run on a cleared scratch link.
        LinkRecord scratch;
        std::memset(&scratch, 0, sizeof scratch);
        request->lpstLink = &scratch;
        const int result = MR_ProcessRequest(request);
        // The scratch link ends with this block, so the pointer is cleared before a deferred
        // request could carry it further.
        request->lpstLink = nullptr;
        return result;
    }
    // With no lookup set, every connected request ends as an unknown connection: it is counted and
    // gets no reply.
    LinkRecord* link = gConnectionLookup != nullptr ? gConnectionLookup(request->dwConnectionId) : nullptr;
    if (link == nullptr) {
        ++gUnknownConnections;
        return -1;
    }
    request->lpstLink = link;
    // Reported before the class and path are checked, so a request that then fails has still been
    // noted on its link.
    EIP_TargetRequestReceived(link);
    const OmServiceEntry entry = OM_GetServiceFunc(link->wClass);
    if (entry == nullptr)
        return Answer(request, korvo::cip::status::kPathSegmentError);
    if (!MR_DecodeRequest(request))
        return 1;
    OM_getUnSolRecListPtr(link->wClass, &request->lpstListRecord);
    return entry(request);
}

void MR_SetConnectionLookup(MrConnectionLookup lookup)
{
    gConnectionLookup = lookup;
}

uint32_t MR_UnknownConnectionCount()
{
    return gUnknownConnections.load();
}
