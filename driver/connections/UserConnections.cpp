// Opening and closing connections for the explicit-message client, device
// failures and aborts, and the road of replies back to their requests.

#include "UserConnections.h"

#include "CcoConnectionRecord.h"
#include "CipFrame.h"
#include "ConnectionManager.h"
#include "ConnectionObjects.h"
#include "ForwardOpenCodec.h"
#include "LinkRecord.h"
#include "LinkTable.h"
#include "RequestContext.h"

#include "wire/CipVocabulary.h"
#include "wire/ByteReader.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "../network/NetMail.h"
#include "ScnDeviceRecord.h"
#include "../network/StackLayers.h"

#include <atomic>
#include <cstring>

namespace {

// Moves links through their states, with wUsedBy deciding who hears of each event. Opening marks
// the link and sends the request. The answer comes in through PF_ReceiveResponseFrame, is matched
// to its link, passes MR_DispatchResponse and UM_ReceiveUnconnectedReply, and ends in
// UM_ConnectionOpened or UM_ConnectionFailed, which tell the explicit-message blocks or the I/O
// layer through the layer table. Device errors and aborts end the same links from the other side,
// so a state must be set before anything is sent or reported.
constexpr uint32_t kErrorBadEstablishType = 150;
constexpr uint32_t kErrorOpenedBadUsedBy = 151;
constexpr uint32_t kErrorFailedBadUsedBy = 152;
constexpr uint32_t kErrorErroredBadUsedBy = 153;
constexpr uint32_t kErrorBadCloseType = 154;
constexpr uint32_t kErrorAbortBadUsedBy = 155;

constexpr uint8_t kReplyBit = 0x80;
constexpr uint8_t kTransportClassMask = 0x0F;
// Connection Manager extended status: transport class not supported.
constexpr uint16_t kExtendedTransportClassNotSupported = 0x0103;

std::atomic<uint32_t> gStatistics[kStatisticCount];
// The first four bytes hold the UDP socket; all ones read as -1 until UM_SetNetworkData is called.
uint8_t gNetworkData[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
// While this is null, mails go to AM_SendNetMail.
std::atomic<NetworkMailSink> gMailSink{nullptr};

// The device must not be null, as its record is read here. False when no mail could be had or the
// sending failed.
bool PostDeviceMail(ScnDevice* device, uint16_t event)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    mail->m_wCtrl = event;
    mail->lpDeviceParPtr = &device->stStd;
    // Read here, by the thread that configured the device, not later by the
    // socket task.
    mail->m_dwPeerIp = device->stStd.dwIpAddress;
    mail->m_wPeerPort = device->stStd.wTcpPort;
    return UM_SendNetworkMail(mail);
}

// A request still waiting on a link that goes away gets its answer now,
// so the application never waits for a reply that cannot come.
void EndPendingRequest(LinkRecord* link)
{
    const bool connecting = link->wUsedBy == USEDBY_EM_CONNECTING;
    const bool sent = link->wUsedBy == USEDBY_EM_REQUEST;
    if (!connecting && !sent)
        return;
    // Stored before the calls below, because the blocks are handed just the link and find the
    // reason there.
    link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
    link->wExtendedStatus = 0;
    if (connecting)
        EIP_Layers().emBlockCnxnError(link);
    else
        EIP_Layers().emBlockTxError(link, nullptr);
}

void DropLink(LinkRecord* link)
{
    // First, because it goes by wUsedBy, which the steps below change; later the waiting request
    // would no longer be recognised.
    EndPendingRequest(link);
    link->dwLinkTTL = 0;
    if (LNK_IsUsedLink(link))
        LNK_RemoveUsedLink(link);
    else
        link->wUsedBy = USEDBY_FREE;
    if (link->lpCnxn != nullptr)
        CM_DeleteCnxn(link);
}

// An I/O link whose connection record the I/O layer keeps.
bool IoOwned(const LinkRecord* link)
{
    const StackLayers& layers = EIP_Layers();
    // Both hooks must be present, since callers use one or the other after this single test. A
    // device's own link never counts as I/O owned.
    return link->wOwnerKind != kLinkOwnerDevice && link->lpOwner != nullptr &&
           layers.ioConnectionOpened != nullptr && layers.ioConnectionFailed != nullptr;
}

// A Forward Open that the device accepted for a connection this link cannot
// carry (an explicit-message device asked for class 0 or 1): the device
// holds it and would produce to a port nobody reads, so it is closed at
// once and the request fails as a refusal of that transport class.
void RefuseTransportClass(LinkRecord* link)
{
    TRACE_Error("UCMM: Forward Open TransClass 0 or 1 on an explicit link: closed");
    // lpOwner is untyped; wOwnerKind must confirm a device before the cast.
    ScnDevice* device =
        link->wOwnerKind == kLinkOwnerDevice ? static_cast<ScnDevice*>(link->lpOwner) : nullptr;
    EmRequestContext context{device, device != nullptr ? device->lpCcoEM : nullptr, link, 0,
                             kConnectionTypeExplicit};
    // A close that cannot be sent is only traced: the client's request still has to fail below.
    if (!CM_SendForwardClose(&context))
        TRACE_Error("UCMM: Forward_Close of the refused connection could not be sent");
    // Replaces the success status that the device's reply left on the link, so that the client is
    // told of a refusal.
    link->wGeneralStatus = korvo::cip::status::kConnectionFailure;
    link->wExtendedStatus = kExtendedTransportClassNotSupported;
    UM_ConnectionFailed(link);
}

// The device's answer as the link image shows it: the extended status
// only goes with an error.
void CopyReplyStatus(const ciplink::MessageRouterReply& reply, LinkRecord* link)
{
    link->wGeneralStatus = reply.generalStatus;
    link->wExtendedStatus = reply.generalStatus != 0 ? reply.extendedStatus : 0;
}

} // namespace

// True means that the request is under way, not that the connection is open; the outcome comes
// later through UM_ConnectionOpened or UM_ConnectionFailed.
bool UM_EstablishConn(EmRequestContext* context)
{
    if (context == nullptr || context->lpLink == nullptr)
        return false;
    LinkRecord* link = context->lpLink;
    // The state is set before sending, because the reply is dispatched by it. An unknown type
    // returns with the link's state untouched.
    switch (context->wConnectionType) {
    case kConnectionTypeIo:
        link->wUsedBy = USEDBY_WAITING_IO_CONNECTED;
        break;
    case kConnectionTypeExplicit:
        link->wUsedBy = USEDBY_EM_CONNECTING;
        break;
    default:
        TRACE_Error("UM_EstablishConn : Bad Connection Type (%u)", context->wConnectionType);
        AS_CountError(kErrorBadEstablishType);
        return false;
    }
    if (!CM_EstablishConn(context)) {
        // Nothing is under way, so the link is given back at once.
        link->wUsedBy = USEDBY_FREE;
        return false;
    }
    if (LNK_IsUsedLink(link))
        return true; // a class 3 link stays a member while its connection lives
    return LNK_AddUsedLink(link);
}

// True means that the Forward Close was sent. The link stays in its closing state and its
// Connection object is not deleted here; UM_AbortDevice does that with DropLink.
bool UM_CloseConn(EmRequestContext* context)
{
    if (context == nullptr || context->lpLink == nullptr)
        return false;
    LinkRecord* link = context->lpLink;
    switch (context->wConnectionType) {
    case kConnectionTypeIo:
        link->wUsedBy = USEDBY_IO_CLOSING;
        break;
    case kConnectionTypeExplicit:
        link->wUsedBy = USEDBY_EM_CLOSING;
        break;
    default:
        TRACE_Error("UM_EstablishConn : Bad Connection Type (%u)", context->wConnectionType);
        AS_CountError(kErrorBadCloseType);
        return false;
    }
    if (!CM_SendForwardClose(context)) {
        link->wUsedBy = USEDBY_FREE;
        return false;
    }
    return true;
}

// The state moves on before the owner is told, so the owner's hook already sees a connected link.
// False means that no owner took the connection, and the caller then has to take it down.
bool UM_ConnectionOpened(LinkRecord* link)
{
    switch (link->wUsedBy) {
    case USEDBY_EM_CONNECTING:
        link->wUsedBy = USEDBY_EM_CONNECTED;
        return EIP_Layers().emBlockCnxnDone(link);
    case USEDBY_WAITING_IO_CONNECTED:
        link->wUsedBy = USEDBY_IO_CONNECTED;
        // IoOwned comes first: it proves that the hook exists before it is called.
        return IoOwned(link) && EIP_Layers().ioConnectionOpened(link);
    default:
        AS_CountError(kErrorOpenedBadUsedBy);
        return false;
    }
}

bool UM_ConnectionFailed(LinkRecord* link)
{
    switch (link->wUsedBy) {
    case USEDBY_EM_CONNECTING:
        // The link itself is left as it is here; the block that waits on it is told and gets the
        // status stored on the link.
        return EIP_Layers().emBlockCnxnError(link);
    case USEDBY_WAITING_IO_CONNECTED:
        if (IoOwned(link)) {
            EIP_Layers().ioConnectionFailed(link);
            return true;
        }
        // No I/O layer keeps this link, so it is dropped here.
        DropLink(link);
        return true;
    default:
        AS_CountError(kErrorFailedBadUsedBy);
        return false;
    }
}

// Passes one network failure to each waiting link of the device and then once to the I/O layer.
// The status is split into its general and extended parts on each link before the link's block is
// told.
void UM_Inform_Device_Errored(ScnDevice* device, uint32_t status, const CipReplyFrame* reply)
{
    if (device == nullptr)
        return;
    TRACE_Error("UM_Inform_Device_Errored Device: %u - Status (%X) - Ext.(%u) Mail (%lX)",
                EIP_Layers().scnDeviceNumberOf(device), AS_StatusClass(status), AS_ExtendedStatus(status),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(reply)));
    ++device->dwErrorCount;
    // The reply frame goes to the first waiting request only. With requests on links 0 and 2, link
    // 0 gets the frame and link 2 gets null.
    bool replyGiven = false;
    for (uint32_t index = 0; index < kDeviceLinkCount; ++index) {
        LinkRecord* link = &device->links[index];
        switch (link->wUsedBy) {
        case USEDBY_FREE:
            break;
        case USEDBY_EM_CONNECTING:
            link->wGeneralStatus = AS_StatusClass(status);
            link->wExtendedStatus = AS_ExtendedStatus(status);
            EIP_Layers().emBlockCnxnError(link);
            break;
        case USEDBY_EM_REQUEST:
            link->wGeneralStatus = AS_StatusClass(status);
            link->wExtendedStatus = AS_ExtendedStatus(status);
            EIP_Layers().emBlockTxError(link, replyGiven ? nullptr : reply);
            replyGiven = true;
            break;
        default:
            // A link that is neither free nor waiting for an answer has nobody to inform, so it is
            // just counted.
            AS_CountError(kErrorErroredBadUsedBy);
            break;
        }
    }
    const StackLayers& layers = EIP_Layers();
    if (layers.ioDeviceOnError != nullptr)
        layers.ioDeviceOnError(device, AS_StatusClass(status), AS_ExtendedStatus(status));
}

bool UM_AbortDevice(ScnDevice* device)
{
    if (device == nullptr)
        return false;
    const uint16_t number = EIP_Layers().scnDeviceNumberOf(device);
    // The first two links are judged by their state alone; the third may carry a class 3
    // connection and is handled below.
    for (uint32_t index = 0; index < 2; ++index) {
        LinkRecord* link = &device->links[index];
        TRACE_Detail("UM_AbortConnection, NOT CO wDeviceNumber = %d\n", number);
        switch (link->wUsedBy) {
        case USEDBY_FREE:
        // Links in these I/O states are left alone; only the explicit-message states are dropped.
        case USEDBY_WAITING_IO_CONNECTED:
        case USEDBY_IO_CLOSING:
            break;
        case USEDBY_EM_CONNECTING:
        case USEDBY_EM_CONNECTED:
        case USEDBY_EM_REQUEST:
        case USEDBY_EM_CLOSING:
            DropLink(link);
            break;
        default:
            AS_CountError(kErrorAbortBadUsedBy);
            break;
        }
    }
    LinkRecord* connected = &device->links[2];
    if (connected->lpCnxn != nullptr) {
        TRACE_Detail("UM_AbortConnection, CO wDeviceNumber = %d\n", number);
        EmRequestContext context{device, nullptr, connected, 0, kConnectionTypeExplicit};
        // The Forward Close must go out before DropLink deletes the Connection object. Its result
        // is ignored, as the link is dropped either way.
        UM_CloseConn(&context);
        DropLink(connected);
    } else if (connected->wUsedBy != USEDBY_FREE) {
        // In use but without a Connection object: there is nothing to close at the device.
        DropLink(connected);
    }
    if (!CM_PostAbortCommand(device, 2)) {
        // The links are already dropped at this point; false reports only that the abort command
        // was not posted.
        TRACE_Error("-------------------- CM_Abort FAILED !!!!");
        return false;
    }
    return true;
}

// Unlike UM_AbortDevice, this drops nothing itself: it shortens the timers, and the links end when
// these run out.
bool UM_AbortConnection(ScnDevice* device)
{
    if (device == nullptr)
        return false;
    for (uint32_t index = 0; index < kDeviceLinkCount; ++index) {
        LinkRecord* link = &device->links[index];
        const bool pending = link->wUsedBy == USEDBY_EM_CONNECTING || link->wUsedBy == USEDBY_EM_CONNECTED ||
                             link->wUsedBy == USEDBY_EM_REQUEST || link->wUsedBy == USEDBY_EM_CLOSING;
        // The third link also counts by its Connection object, whatever its state says.
        if (pending || (index == 2 && link->lpCnxn != nullptr)) {
            // The next timer pass ends what is pending.
            link->dwLinkTTL = 1;
            // A phase time-out of 0 stays 0: it is cleared when the answer to an open arrives, and
            // setting it here would start a wait that is already over.
            if (link->dwCnxnPhaseTimeOut != 0)
                link->dwCnxnPhaseTimeOut = 1;
        }
    }
    return true;
}

bool UM_SetDevice(ScnDevice* device)
{
    return PostDeviceMail(device, kNetEventSetDevice);
}

// Call it while the device's record still holds its address, which is copied into the mail here.
bool UM_ClearDevice(ScnDevice* device)
{
    return PostDeviceMail(device, kNetEventClearDevice);
}

// Reads exactly eight bytes; null keeps the data already set.
void UM_SetNetworkData(const uint8_t* data8)
{
    if (data8 != nullptr)
        std::memcpy(gNetworkData, data8, sizeof gNetworkData);
}

int32_t UM_GetUdpSocket()
{
    return static_cast<int32_t>(korvo::wire::ByteReader(gNetworkData, sizeof gNetworkData).u32());
}

void UM_SetNetworkMailSink(NetworkMailSink sink)
{
    gMailSink.store(sink);
}

bool UM_SendNetworkMail(StackMail* mail)
{
    // Loaded once, so the test and the call use the same sink even if another thread changes it in
    // between.
    const NetworkMailSink sink = gMailSink.load();
    return sink != nullptr ? sink(mail) : AM_SendNetMail(mail);
}

bool PF_ReceiveResponseFrame(const CipReplyFrame& frame)
{
    // A frame with a network status reports a failure, so it goes to the whole device and is not
    // matched to a link.
    if (frame.dwNetworkStatus != 0) {
        // The frame holds the device as const, but reporting the failure changes its error count
        // and links.
        ScnDevice* device = const_cast<ScnDevice*>(frame.lpDevice);
        // The pointer is turned into a number and back: only a device that the table still lists
        // under that number is informed.
        if (device == nullptr || EIP_Layers().scnDevice(EIP_Layers().scnDeviceNumberOf(device)) != device) {
            TRACE_Error("!!! PF_ReceiveResponseFrame : Device Number not found by Net Addr (0x%lX)!!!",
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frame.lpDevice)));
            return false;
        }
        UM_Inform_Device_Errored(device, frame.dwNetworkStatus, &frame);
        return true;
    }
    TRACE_Detail("PF_ReceiveResponseFrame Seq: %u", frame.wSequence);
    // Counted before the link is looked up, so replies that match no link are in these totals as
    // well.
    AS_CountStatistic(kStatRepliesReceived);
    AS_CountStatistic(kStatReplyBytes, frame.dwLength);
    LinkRecord* link = LNK_ResearchLink(frame);
    if (link == nullptr)
        return false;
    if (frame.wCipType == kCipUnconnected) {
        AS_CountStatistic(kStatUnconnectedReplies);
    } else {
        AS_CountStatistic(kStatConnectedReplies);
        // Connected replies are also counted on their link; unconnected ones appear only in the
        // statistics.
        ++link->alFrameCounters[1];
    }
    return MR_DispatchResponse(frame, link);
}

// Sorts a matched reply by the link's state. The status is stored first, explicit requests then
// take the raw frame even if it could not be decoded, and what remains must be a well-formed
// unconnected reply.
bool MR_DispatchResponse(const CipReplyFrame& frame, LinkRecord* link)
{
    TRACE_Detail("MR_DispatchResponse UsedBy %d", link->wUsedBy);
    ciplink::MessageRouterReply reply{};
    // The reply's own lengths are checked before anything in it is read.
    const bool decoded = ciplink::DecodeMessageRouterReply(frame.lpbyReply, frame.dwLength, reply);
    if (decoded)
        CopyReplyStatus(reply, link);
    // An explicit request's client gets the reply bytes as they came.
    if (link->wUsedBy == USEDBY_EM_REQUEST)
        return EIP_Layers().emReceiveReply(frame, link);
    if (!decoded) {
        TRACE_Error("*** MR_DispatchResponse : reply too short (%u bytes)", frame.dwLength);
        // A link waiting for an open gets no better answer than this one, so it fails now instead
        // of waiting for its time-out.
        if (link->wUsedBy == USEDBY_EM_CONNECTING || link->wUsedBy == USEDBY_WAITING_IO_CONNECTED) {
            link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
            link->wExtendedStatus = 0;
            // Stops the phase timer, so that the same open is not ended a second time by a
            // time-out.
            link->dwCnxnPhaseTimeOut = 0;
            UM_ConnectionFailed(link);
        }
        return false;
    }
    // Bit 7 marks a reply: a Forward Open, 0x54, is answered as 0xD4.
    if ((reply.service & kReplyBit) == 0) {
        TRACE_Error("*** MR_DispatchResponse : Service isn't a response (0x%X)", reply.service);
        return false;
    }
    if (frame.wCipType != kCipUnconnected) {
        TRACE_Error("MR_DispatchResponse: Unknown Cip Type in the Frame (%u)", frame.wCipType);
        return false;
    }
    return UM_ReceiveUnconnectedReply(frame, reply, link);
}

bool UM_ReceiveUnconnectedReply(const CipReplyFrame& frame, const ciplink::MessageRouterReply& reply,
                                LinkRecord* link)
{
    // Removes the reply bit so that the code compares with the request services: 0xD4 becomes
    // 0x54.
    const uint8_t service = static_cast<uint8_t>(reply.service & ~kReplyBit);
    const bool connecting =
        link->wUsedBy == USEDBY_EM_CONNECTING || link->wUsedBy == USEDBY_WAITING_IO_CONNECTED;
    const bool forwardOpen =
        service == korvo::cip::service::kForwardOpen || service == korvo::cip::service::kLargeForwardOpen;
    // Just the answer to an open is handled here. On a closing link, or for another service, the
    // reply is traced and false returned.
    if (!connecting || !forwardOpen) {
        TRACE_Error("UCMM: Don't known how to treat this service (%X) - Link used by (%u)", reply.service,
                    link->wUsedBy);
        return false;
    }
    TRACE_Detail("UCMM: Receive UnConnected Service (0x%X) ", reply.service);
    // The open has been answered, so its time-out must not fire while the reply is worked on.
    link->dwCnxnPhaseTimeOut = 0;
    if (!CM_ReadForwardOpenReply(link, reply)) {
        // With an error from the device, the status stored by MR_DispatchResponse stands and is
        // passed on as it is.
        if (reply.generalStatus == 0) {
            // Accepted but unreadable: treat as a failed open.
            link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
            link->wExtendedStatus = 0;
        }
        UM_ConnectionFailed(link);
        // True means that the reply was dealt with, not that the connection opened.
        return true;
    }
    // Classes 0 and 1 are I/O: an explicit link refuses them, while an I/O link goes on only if
    // the I/O layer accepts the reply.
    if ((link->byTransportTrigger & kTransportClassMask) <= 1) {
        if (link->wUsedBy == USEDBY_EM_CONNECTING) {
            RefuseTransportClass(link);
            return true;
        }
        TRACE_Detail("UCMM: Receive Forward Open TransClass 0 or 1 !");
        const StackLayers& layers = EIP_Layers();
        if (layers.ioClientReply == nullptr || !layers.ioClientReply(link, frame)) {
            UM_ConnectionFailed(link);
            return true;
        }
    }
    // Taken before the owner's hook runs, because the hook works on the link and may change it.
    CnxnObject* cnxn = link->lpCnxn;
    if (UM_ConnectionOpened(link)) {
        CN_SetOpen(cnxn);
    } else {
        // The owner may have closed the link already.
        if (link->lpCnxn != nullptr)
            CM_DeleteCnxn(link);
        if (LNK_IsUsedLink(link))
            LNK_RemoveUsedLink(link);
        link->wUsedBy = USEDBY_FREE;
    }
    return true;
}

void AS_ClearStatistics()
{
    for (auto& value : gStatistics)
        value.store(0);
}

// Writes each counter as four little-endian bytes, so counter 3 is at offset 12; the buffer must
// hold four bytes for each.
void AS_GetStatistics(uint8_t* out48, bool clear)
{
    // With clear, exchange reads and zeroes in one step, so a count added by another thread in
    // between is not lost. The counters are read one after another, not as one snapshot.
    for (unsigned i = 0; i < kStatisticCount; ++i)
        korvo::wire::StoreU32Le(out48 + 4 * i, clear ? gStatistics[i].exchange(0) : gStatistics[i].load());
}

void AS_CountStatistic(MessageStatistic statistic, uint32_t amount)
{
    // A number outside the table is ignored. The 32-bit counters wrap to 0 after 4,294,967,295.
    if (statistic < kStatisticCount)
        gStatistics[statistic].fetch_add(amount);
}
