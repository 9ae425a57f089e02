// Forward Open and Forward_Close as originator, the Connection object of
// each link and the timers of the used-link list.

#include "ConnectionManager.h"
#include "TargetConnections.h"

#include "CcoConnectionRecord.h"
#include "CipFrame.h"
#include "ConnectionManagerObject.h"
#include "ConnectionObjects.h"
#include "ForwardOpenCodec.h"
#include "LinkRecord.h"
#include "LinkTable.h"
#include "RequestContext.h"
#include "UserConnections.h"

#include "wire/CipVocabulary.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "../network/NetMail.h"
#include "ScnDeviceRecord.h"
#include "../network/StackLayers.h"

#include <atomic>
#include <cstring>

namespace {

// The values from here to kErrorDeleteWithoutCnxn are the codes handed to AS_CountError. Each one
// marks a state the link handling should not meet, so the path that finds it counts it and then
// fails, skips the link or drops it.
constexpr uint32_t kErrorUsedListNoLink = 51;
constexpr uint32_t kErrorUsedNoCnxn = 52;
constexpr uint32_t kErrorBadUsedBy = 53;
constexpr uint32_t kErrorUnknownUsedBy = 120;
constexpr uint32_t kErrorNoCnxnObject = 121;
constexpr uint32_t kErrorUnknownConnectionType = 122;
constexpr uint32_t kErrorUnknownTimeoutOwner = 123;
constexpr uint32_t kErrorDeleteWithoutCnxn = 126;

// The amount one timer pass takes off a running timer, in microseconds. The timers keep real time
// only if LNK_UsedLinkTimers is called once every 10 ms.
constexpr uint32_t kTimerStepUs = 10000;
// A socket address item is a 2-byte type, a 2-byte length and a 16-byte address. The buffer in
// CM_EstablishConn has room for two of them.
constexpr uint16_t kCmSocketItemSize = 20;
// The sequence has to fit the 12 bits that the connection ID leaves below its top four bits.
constexpr uint16_t kCidSequenceLast = 4095;
// Extended status stored in a link whose Forward Open was not answered in time, for explicit and
// I/O connections alike.
constexpr uint16_t kDetailConnectingTimeout = 0xFB01;

// 155 ticks of 2^5 ms give an open request 4.96 s.
constexpr CmTickPair kDefaultIoTicks{5, 155};
// 234 ticks of 2^7 ms give an open request 29.952 s.
constexpr CmTickPair kDefaultEmTicks{7, 234};

CmTickPair gIoTicks = kDefaultIoTicks;
CmTickPair gEmTicks = kDefaultEmTicks;
// Holds the number handed out last, not the next one. It is atomic so that two opens running at
// once cannot draw the same number.
std::atomic<uint16_t> gCidSequence{1};

// Turns a pointer into a number for trace lines only. The value may be cut short where unsigned
// long is narrower than a pointer, so it must not be turned back into one.
unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

unsigned long CnxnId(const LinkRecord* link)
{
    return Id(link->lpCnxn);
}

// lpOwner is untyped and wOwnerKind says what it points to, so the cast is valid only for the
// device kind. Other kinds yield null, which callers take as having no device to abort.
ScnDevice* OwnerDevice(const LinkRecord* link)
{
    return link->wOwnerKind == kLinkOwnerDevice ? static_cast<ScnDevice*>(link->lpOwner) : nullptr;
}

// Counts a running timer down by one step; true when it has just expired.
bool StepDown(uint32_t& timer)
{
    // Zero means the timer is not running. Because expiry leaves zero behind, it is reported once:
    // 25000 goes to 15000, then 5000, then 0 with true, and later passes return false.
    if (timer == 0)
        return false;
    if (timer > kTimerStepUs) {
        timer -= kTimerStepUs;
        return false;
    }
    timer = 0;
    return true;
}

// Wraps a Connection Manager request as an unconnected message. The frame only points at the
// request and the items, so both must stay alive until CIP_SendRequest returns.
bool SendUnconnected(const EmRequestContext& context, const std::vector<uint8_t>& request,
                     const uint8_t* items = nullptr, uint16_t itemsLength = 0, uint16_t itemCount = 0)
{
    CipRequestFrame frame{};
    frame.lpbyItems = items;
    frame.wItemsLength = itemsLength;
    frame.wItemCount = itemCount;
    frame.lpDevice = context.lpDevice;
    frame.lpLink = context.lpLink;
    frame.wCipType = kCipUnconnected;
    // The encapsulation protocol echoes the sender context in the reply, so these numbers are what
    // ties an answer to this link and transaction.
    LNK_PutSenderContext(frame.abySenderContext, context.lpLink->wTransactionNumber,
                         context.wClientTransaction, context.lpLink->dwLinkId);
    frame.lpbyRequest = request.data();
    frame.dwLength = static_cast<uint32_t>(request.size());
    return CIP_SendRequest(frame);
}

// Runs the inactivity timer of an established connection only; while one is still opening,
// dwCnxnPhaseTimeOut is the limit instead. The timeout action may delete the connection object, so
// cnxn must not be used after it.
void InactivityStep(LinkRecord* link)
{
    CnxnObject* cnxn = link->lpCnxn;
    if (cnxn != nullptr && cnxn->byState == kCnxnStateEstablished && StepDown(cnxn->dwInactivityTimer))
        CM_EM_Timeout_Action(link);
}

} // namespace

// Multiplies the packet interval by 4 for multiplier 0, by 8 for 1, and so on up to 512 for 7. An
// interval of 10000 us with multiplier 3 is shifted by 5 and gives 320000 us. Larger multipliers
// leave the interval as it is, and a result beyond 32 bits is held at the maximum.
uint32_t CM_LinkTimeToLive(uint32_t rpi, uint8_t multiplier)
{
    if (multiplier > 7)
        return rpi;
    const uint64_t value = static_cast<uint64_t>(rpi) << (multiplier + 2);
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// Affects only later opens, because CM_EstablishConn copies the pair into the link.
void CM_SetIoTicks(uint8_t tick, uint8_t ticks)
{
    gIoTicks = {tick, ticks};
}

void CM_SetEmTicks(uint8_t tick, uint8_t ticks)
{
    gEmTicks = {tick, ticks};
}

CmTickPair CM_IoTicks()
{
    return gIoTicks;
}

CmTickPair CM_EmTicks()
{
    return gEmTicks;
}

void CM_ResetTicks()
{
    gIoTicks = kDefaultIoTicks;
    gEmTicks = kDefaultEmTicks;
}

// The remainder lies between 0 and 4094, and CM_SetCidSequence turns 0 into 1, so the stored value
// is always in range.
void CM_SeedCidSequence()
{
    CM_SetCidSequence(static_cast<uint16_t>(EIP_Layers().timerSeed() % kCidSequenceLast));
}

// Sets the number counted as already used: after a value of 1 the next one drawn is 2. Zero and
// anything above 4095 become 1.
void CM_SetCidSequence(uint16_t value)
{
    gCidSequence.store(value == 0 || value > kCidSequenceLast ? 1 : value);
}

// Gives numbers from 1 to 4095 and wraps from 4095 back to 1, never returning 0. When another
// thread changes the counter first, the failed exchange reloads current and the successor is
// worked out again.
uint16_t CM_NextCidSequence()
{
    uint16_t current = gCidSequence.load();
    uint16_t next;
    do {
        next = current >= kCidSequenceLast ? 1 : static_cast<uint16_t>(current + 1);
    } while (!gCidSequence.compare_exchange_weak(current, next));
    return next;
}

// Computed in 64 bits and saturated: 255 ticks of 2^15 ms do not fit in 32 bits.
uint32_t CM_ConnectingTimeUs(uint8_t tick, uint8_t ticks)
{
    // Only the low four bits of tick count as the exponent, which keeps the shift at 15 or less.
    // Tick 5 with 155 ticks gives 155 * 32 * 1000 = 4960000 us.
    const uint64_t value = static_cast<uint64_t>(ticks) * (uint64_t{1} << (tick & 0x0F)) * 1000u;
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// The link's wUsedBy must already be set, since it decides between an explicit and an I/O
// connection object. Any other state is counted as an error and creates nothing.
bool CM_CreateCnxn(LinkRecord* link, uint16_t side)
{
    if (link == nullptr)
        return false;
    CnxnObject* cnxn = nullptr;
    switch (link->wUsedBy) {
    case USEDBY_TARGET_EM:
    case USEDBY_EM_CONNECTING:
        cnxn = CN_Create(side, kCnxnTypeExplicit, 0);
        break;
    case USEDBY_IO_CONNECTED:
    case USEDBY_WAITING_IO_CONNECTED:
        // An originator connection's link is numbered by its connection
        // instance; every other I/O link takes the shared I/O range.
        cnxn = CN_Create(side, kCnxnTypeIo,
                         link->wOwnerKind == kLinkOwnerOriginator && link->wOwnerInstance != 0
                             ? static_cast<int32_t>(link->wOwnerInstance)
                             : kCnxnAnyIoInstance);
        break;
    default:
        TRACE_Error("CM_CreateCnxn : Unknown UsedBy (%u)", link->wUsedBy);
        AS_CountError(kErrorUnknownUsedBy);
        return false;
    }
    if (cnxn == nullptr) {
        AS_CountError(kErrorNoCnxnObject);
        return false;
    }
    // These are copies of what the link holds at this moment. A caller that changes the IDs or the
    // time to live afterwards must copy them again, as CM_EstablishConn does.
    cnxn->dwProducedId = static_cast<uint32_t>(link->CID_Prod);
    cnxn->dwConsumedId = static_cast<uint32_t>(link->CID_Cons);
    cnxn->dwExpectedPacketInterval = link->dwLinkTTL;
    // The link and the connection object point at each other, so both pointers are set together.
    cnxn->lpLink = link;
    link->lpCnxn = cnxn;
    link->alFrameCounters[0] = 0;
    link->alFrameCounters[1] = 0;
    return true;
}

bool CM_DeleteCnxn(LinkRecord* link)
{
    if (link == nullptr || link->lpCnxn == nullptr) {
        AS_CountError(kErrorDeleteWithoutCnxn);
        return false;
    }
    CN_Delete(&link->lpCnxn);
    return true;
}

// Encodes the open request purely from the link, with the path taken from the parameters. An empty
// result means failure. Without parameters the path stays empty.
std::vector<uint8_t> CM_BuildForwardOpen(const EmRequestContext& context)
{
    const LinkRecord& link = *context.lpLink;
    std::vector<uint8_t> path;
    if (context.lpParams != nullptr && !ciplink::BuildConnectionPath(*context.lpParams, path))
        return {};
    ciplink::ForwardOpenFields fields{};
    fields.timePerTick = link.byTimePerTick;
    fields.timeOutTicks = link.byTimeOutTick;
    fields.otConnectionId = static_cast<uint32_t>(link.CID_Prod);
    fields.toConnectionId = static_cast<uint32_t>(link.CID_Cons);
    fields.connectionSerial = link.wConnectionSerial;
    fields.originatorVendorId = link.wOriginatorVendorId;
    fields.originatorSerial = link.dwOriginatorSerial;
    fields.timeoutMultiplier = link.byConnTimeoutMultiplier;
    fields.otRpi = link.dwRpiOT;
    fields.toRpi = link.dwRpiTO;
    // This one flag picks both the parameter words and the service code, so the two cannot
    // disagree.
    fields.large = link.dwLarge == 1;
    fields.otNetworkParameters = fields.large ? link.dwLargeNetParamOT : link.wNetParamOT;
    fields.toNetworkParameters = fields.large ? link.dwLargeNetParamTO : link.wNetParamTO;
    fields.transportTrigger = link.byTransportTrigger;
    const std::vector<uint8_t> data = ciplink::EncodeForwardOpenData(fields, path);
    if (data.empty())
        return {};
    return ciplink::EncodeConnectionManagerRequest(
        fields.large ? korvo::cip::service::kLargeForwardOpen : korvo::cip::service::kForwardOpen, data);
}

// Names the connection by the triad of serial, vendor and originator serial, which must match the
// one sent in the open. The serial comes from wTriadSerial, which CM_EstablishConn sets to the
// same value as wConnectionSerial.
std::vector<uint8_t> CM_BuildForwardClose(const EmRequestContext& context)
{
    const LinkRecord& link = *context.lpLink;
    std::vector<uint8_t> path;
    if (context.lpParams != nullptr && !ciplink::BuildConnectionPath(*context.lpParams, path))
        return {};
    const ciplink::ForwardCloseFields fields{link.byTimePerTick, link.byTimeOutTick, link.wTriadSerial,
                                             link.wOriginatorVendorId, link.dwOriginatorSerial};
    const std::vector<uint8_t> data = ciplink::EncodeForwardCloseData(fields, path);
    if (data.empty())
        return {};
    return ciplink::EncodeConnectionManagerRequest(korvo::cip::service::kForwardClose, data);
}

// Prepares the link, then sends the Forward Open. True means only that the request went out; the
// answer is taken in by CM_ReadForwardOpenReply, or the connecting timer runs out. Failures after
// the connection object exists delete it again, but the link is not taken off the used list here.
bool CM_EstablishConn(EmRequestContext* context)
{
    if (context == nullptr || context->lpLink == nullptr || context->lpParams == nullptr)
        return false;
    LinkRecord* link = context->lpLink;
    const CcoConnectionRecord& params = *context->lpParams;
    if (!CM_CreateCnxn(link, kCnxnSideOriginator))
        return false;
    // The connection instance serves as the connection serial, which is why the object has to be
    // created before the request is built.
    link->wConnectionSerial = link->lpCnxn->wInstance;
    link->wTriadSerial = link->lpCnxn->wInstance;

    CmTickPair ticks{};
    if (context->wConnectionType == kConnectionTypeIo) {
        ticks = gIoTicks;
    } else if (context->wConnectionType == kConnectionTypeExplicit) {
        ticks = gEmTicks;
    } else {
        TRACE_Error("CM_EstablishConn: Unknown connection type : %d", context->wConnectionType);
        AS_CountError(kErrorUnknownConnectionType);
        CM_DeleteCnxn(link);
        return false;
    }
    link->byTimePerTick = ticks.timePerTick;
    link->byTimeOutTick = ticks.timeOutTicks;
    // This starts the connecting timer that LNK_UsedLinkTimers counts down.
    link->dwCnxnPhaseTimeOut = CM_ConnectingTimeUs(ticks.timePerTick, ticks.timeOutTicks);
    // The target-to-originator interval is used because that is the direction this side listens
    // to. An interval of 50000 us with multiplier 1 gives 400000 us.
    link->dwLinkTTL = CM_LinkTimeToLive(params.dwRpiTO, params.byTimeoutMultiplier);
    link->lpCnxn->dwExpectedPacketInterval = link->dwLinkTTL;

    link->byConnTimeoutMultiplier = params.byTimeoutMultiplier;
    link->wOriginatorVendorId = params.wVendorId;
    link->dwOriginatorSerial = params.dwCsDataIndex;
    link->byTransportTrigger = params.byTransportTrigger;
    link->wNetParamOT = params.wNetParamOT;
    link->wNetParamTO = params.wNetParamTO;
    link->dwRpiOT = params.dwRpiOT;
    link->dwRpiTO = params.dwRpiTO;
    link->dwLargeNetParamOT = params.dwLargeNetParamOT;
    link->dwLargeNetParamTO = params.dwLargeNetParamTO;
    link->dwLarge = params.byAttributeSelection == 1 ? 1 : 0;

    uint16_t ot = 0;
    uint16_t to = 0;
    LNK_GetConnectionTypes(link, &ot, &to);
    // The producer picks the ID of a multicast connection and the consumer that of a
    // point-to-point one, so this side proposes an ID only in those two cases and sends 0
    // otherwise. Sequence 5 with serial 0x0012 gives 0xC0050012 here and would give 0x40050012 in
    // the other direction.
    link->CID_Prod = ot == kLinkConnectionMulticast
                         ? static_cast<int32_t>((((CM_NextCidSequence() & 0x0FFFu) | 0xC000u) << 16) +
                                                link->wConnectionSerial)
                         : 0;
    link->CID_Cons = to == kLinkConnectionPointToPoint
                         ? static_cast<int32_t>((((CM_NextCidSequence() & 0x0FFFu) | 0x4000u) << 16) +
                                                link->wConnectionSerial)
                         : 0;
    // The object was created before the IDs were known, so it gets them now.
    link->lpCnxn->dwProducedId = static_cast<uint32_t>(link->CID_Prod);
    link->lpCnxn->dwConsumedId = static_cast<uint32_t>(link->CID_Cons);

    TRACE_Detail("Send Forward Open : byTimePerTick(%u) - byTimeOutTick(%u) - dwCnxnPhaseTimeOut (%lu) - "
                 "dwLinkTTL (%lu)",
                 link->byTimePerTick, link->byTimeOutTick,
                 static_cast<unsigned long>(link->dwCnxnPhaseTimeOut),
                 static_cast<unsigned long>(link->dwLinkTTL));
    const std::vector<uint8_t> request = CM_BuildForwardOpen(*context);
    // An I/O connection says where its data goes and comes from.
    uint8_t items[2 * kCmSocketItemSize] = {};
    uint16_t itemsLength = 0;
    uint16_t itemCount = 0;
    const StackLayers& layers = EIP_Layers();
    // The hook is asked only now because it receives the link with its IDs and parameters filled
    // in. If it is not installed, the request goes out without socket items; if it refuses, the
    // open is given up.
    if (context->wConnectionType == kConnectionTypeIo && layers.ioClientRequestItems != nullptr &&
        !layers.ioClientRequestItems(link, items, itemsLength, itemCount)) {
        CM_DeleteCnxn(link);
        return false;
    }
    TRACE_Detail("CM_Send_Forward_Open '%s' %p", link->dwLarge == 1 ? "large" : "normal",
                 static_cast<void*>(link));
    if (request.empty() || !SendUnconnected(*context, request, items, itemsLength, itemCount)) {
        CM_DeleteCnxn(link);
        return false;
    }
    return true;
}

// Only sends the request. The link and its connection object stay as they are, so ending them is
// up to the caller.
bool CM_SendForwardClose(EmRequestContext* context)
{
    if (context == nullptr || context->lpLink == nullptr)
        return false;
    const LinkRecord* link = context->lpLink;
    TRACE_Detail(
        "Send Close : byTimePerTick(%u) - byTimeOutTick(%u) - dwCnxnPhaseTimeOut (%lu) - dwLinkTTL (%lu)",
        link->byTimePerTick, link->byTimeOutTick, static_cast<unsigned long>(link->dwCnxnPhaseTimeOut),
        static_cast<unsigned long>(link->dwLinkTTL));
    const std::vector<uint8_t> request = CM_BuildForwardClose(*context);
    return !request.empty() && SendUnconnected(*context, request);
}

// Decodes into a local first, so a refused or short reply leaves the link untouched. On success
// the IDs in the reply replace the proposed ones, including those sent as 0, in both the link and
// its connection object.
bool CM_ReadForwardOpenReply(LinkRecord* link, const ciplink::MessageRouterReply& reply)
{
    if (link == nullptr || reply.generalStatus != 0)
        return false;
    ciplink::ForwardOpenReply decoded{};
    if (!ciplink::DecodeForwardOpenReply(reply.data, reply.dataLength, decoded)) {
        TRACE_Error("CM_ReadForwardOpenReply : reply too short (%u bytes)", reply.dataLength);
        return false;
    }
    link->CID_Prod = static_cast<int32_t>(decoded.otConnectionId);
    link->CID_Cons = static_cast<int32_t>(decoded.toConnectionId);
    link->O_to_T_API = decoded.otApi;
    link->T_to_O_API = decoded.toApi;
    if (link->lpCnxn != nullptr) {
        link->lpCnxn->dwProducedId = decoded.otConnectionId;
        link->lpCnxn->dwConsumedId = decoded.toConnectionId;
    }
    return true;
}

// Passes the abort on as network mail instead of acting on the device here. A null device gives
// mail without a device pointer, and false is returned when no mail is available.
bool CM_PostAbortCommand(ScnDevice* device, uint16_t reason)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    mail->m_wCtrl = kNetEventAbort;
    mail->m_wCmd = reason;
    mail->lpDeviceParPtr = device != nullptr ? &device->stStd : nullptr;
    return UM_SendNetworkMail(mail);
}

// One pass over a local copy of the used-link list, since the timeout actions remove links while
// the loop runs. The state of each link decides which timer counts: the connecting time, the
// request's time to live, or the connection's inactivity timer.
void LNK_UsedLinkTimers()
{
    UsedLinkEntry entries[kUsedLinkCapacity];
    uint32_t count = kUsedLinkCapacity;
    if (!LNK_GetUsedLinks(entries, &count))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        LinkRecord* link = entries[i].lpLink;
        if (link == nullptr) {
            AS_CountError(kErrorUsedListNoLink);
            continue;
        }
        // An earlier action of this pass may have taken it out already.
        if (!LNK_IsUsedLink(link))
            continue;
        switch (link->wUsedBy) {
        case USEDBY_EM_CONNECTING:
        case USEDBY_WAITING_IO_CONNECTED:
            if (StepDown(link->dwCnxnPhaseTimeOut))
                CM_EM_Timeout_Connecting(link);
            break;
        case USEDBY_EM_REQUEST:
            // A single request counts its dwLinkTTL down directly. For a connection that field
            // holds the full interval and must keep its value.
            if (StepDown(link->dwLinkTTL))
                CM_Tx_Timeout_Action(link);
            break;
        case USEDBY_FREE:
            // An entry marked free is still timed as long as it holds a connection object, so that
            // an idle connection gets ended.
            if (link->lpCnxn == nullptr) {
                TRACE_Error("UsedLink Timer : Link (0x%lX) - Cnxn (0x%lX)", Id(link), CnxnId(link));
                AS_CountError(kErrorUsedNoCnxn);
                break;
            }
            InactivityStep(link);
            break;
        case USEDBY_TARGET_EM:
            InactivityStep(link);
            break;
        // No timer runs in this pass for links in these states.
        case USEDBY_IO_CONNECTED:
        case USEDBY_IO_CLOSING:
        case USEDBY_EM_CLOSING:
            break;
        default:
            TRACE_Error("LNK_UsedLinkTimers : Bad UsedBy (%u)", link->wUsedBy);
            AS_CountError(kErrorBadUsedBy);
            break;
        }
    }
}

// Ends an open that got no answer in time. The status is stored in the link before any handler is
// called, so the handler can read it.
void CM_EM_Timeout_Connecting(LinkRecord* link)
{
    CM_CountUp(kCmConnectionTimeouts);
    switch (link->wUsedBy) {
    case USEDBY_EM_CONNECTING: {
        TRACE_Error("TimeOut on Exp Msg Connecting");
        link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
        link->wExtendedStatus = kDetailConnectingTimeout;
        // The owner is read before the handler is called, so the abort does not depend on what the
        // handler leaves in the link.
        ScnDevice* owner = OwnerDevice(link);
        EIP_Layers().emBlockCnxnTimeOut(link);
        if (owner != nullptr)
            CM_PostAbortCommand(owner, 1);
        break;
    }
    case USEDBY_WAITING_IO_CONNECTED: {
        TRACE_Error("TimeOut on IO Connecting");
        link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
        link->wExtendedStatus = kDetailConnectingTimeout;
        // The connection that waits takes the time-out over (and aborts its
        // device); a link without one just ends.
        const StackLayers& layers = EIP_Layers();
        // A waiting owner that is not a device takes over completely: the break skips the deletion
        // and the removal below, which are then the handler's business.
        if (link->wOwnerKind != kLinkOwnerDevice && link->lpOwner != nullptr &&
            layers.ioConnectingTimeOut != nullptr) {
            layers.ioConnectingTimeOut(link);
            break;
        }
        TRACE_Error("EIP_ConnectingTimeOut -> lpRefUsed == EIP_NULL");
        ScnDevice* owner = OwnerDevice(link);
        if (link->lpCnxn != nullptr)
            CM_DeleteCnxn(link);
        LNK_RemoveUsedLink(link);
        if (owner != nullptr)
            CM_PostAbortCommand(owner, 1);
        break;
    }
    default:
        TRACE_Error("CM_EM_Timeout_Connecting : Connection Manager -> Unknown Who used the Link !");
        AS_CountError(kErrorUnknownTimeoutOwner);
        LNK_RemoveUsedLink(link);
        break;
    }
}

// Ends an unconnected request that got no answer in time. The abort is posted only if the link has
// no connection object, and that is tested before the handler can change the link.
void CM_Tx_Timeout_Action(LinkRecord* link)
{
    TRACE_Error("Tx TimeOut EM Action on Link (0x%lX) - Cnxn (0x%lX) used by %u", Id(link), CnxnId(link),
                link->wUsedBy);
    ScnDevice* owner = OwnerDevice(link);
    if (link->lpCnxn == nullptr && owner != nullptr)
        CM_PostAbortCommand(owner, 1);
    EIP_Layers().emBlockTimeOut(link);
    CM_DeleteCnxn(link);
}

// Ends a connection that has been silent too long: it closes the connection, deletes its object,
// releases the link and finally tells the target side.
void CM_EM_Timeout_Action(LinkRecord* link)
{
    CM_CountUp(kCmConnectionTimeouts);
    TRACE_Error("TimeOut EM Action on Link (0x%lX) - Cnxn (0x%lX) used by %u", Id(link), CnxnId(link),
                link->wUsedBy);
    // A link used as target was opened by the other node, so no close is started from here.
    if (link->wUsedBy != USEDBY_TARGET_EM) {
        EmRequestContext context{OwnerDevice(link), nullptr, link, 0, kConnectionTypeExplicit};
        UM_CloseConn(&context);
    }
    // Closing may already have dropped the object or taken the link off the list, so both are
    // checked again before they are released.
    if (link->lpCnxn != nullptr)
        CM_DeleteCnxn(link);
    if (LNK_IsUsedLink(link))
        LNK_RemoveUsedLink(link);
    else
        link->wUsedBy = USEDBY_FREE;
    // Comes last, so that the target side is told about a link that is already released.
    if (link->wOwnerKind == kLinkOwnerTarget)
        EIP_TargetLinkEnded(link);
}
