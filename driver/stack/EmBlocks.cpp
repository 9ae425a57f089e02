// The 16 explicit-message client blocks and their completion handlers.

#include "EmBlocks.h"

#include "EipStack.h"
#include "../objects/DiagExplicit.h"

#include "CipLinkTypes.h"

#include "AppMail.h"
#include "ScannerDevices.h"

#include "../connections/CipFrame.h"
#include "../connections/ConnectionManager.h"
#include "../connections/ConnectionObjects.h"
#include "../connections/LinkRecord.h"
#include "../connections/LinkTable.h"
#include "../connections/UserConnections.h"
#include "wire/ByteOrder.h"
#include "wire/CipVocabulary.h"
#include "../os/ErrorCounters.h"
#include "../os/buffers/Mail.h"
#include "../os/buffers/Memory.h"
#include "../os/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs explicit CIP requests from start to answer on a table of 16 blocks. StartBlock claims a
// block, ties it to a device link and either sends at once or first opens a class 3 connection,
// after which EM_EMBlockCnxnDone sends. Later events arrive with the link alone; ExpectBlock finds
// the block by that link and checks its state. Reply, error and time-out handlers all end in
// Finish, which goes through AS_ReturnExpMsg to free the block and post the answer. EM_Init must
// come before any start, and EM_Exit gives back mails still held.
constexpr uint32_t kErrorNoBlock = 80;
constexpr uint32_t kErrorBadRequest = 81;
constexpr uint32_t kErrorConnectFailed = 82;
constexpr uint32_t kErrorSendFailed = 83;
constexpr uint32_t kErrorHandlerNoBlock = 90;
constexpr uint32_t kErrorBadConnectionState = 91;
constexpr uint32_t kErrorBlockWrongState = 92;
constexpr uint32_t kErrorTxErrorNoReply = 93;

// Left as the link's extended status when opening the connection times out. AS_ReturnExpMsg flags
// just the reply time-out to the outcome mapping, so this value is what tells a connecting
// time-out apart.
constexpr uint16_t kDetailConnectingTimeout = 0xFB01;
constexpr uint32_t kHalfSecondUs = 500000;
// Streams (links) of a device: unconnected requests, class 3 requests.
constexpr uint32_t kUnconnectedLink = 2;
constexpr uint32_t kConnectedLink = 3;

// Null before EM_Init and after EM_Exit. Allocation, lookup and index access test for that and
// then return null.
EmBlock* gBlocks = nullptr;
uint32_t gInUse = 0;
uint32_t gFindMisses = 0;
uint64_t gGeneralTimeoutUs = 0;

// Shortens a pointer for the traces. Where unsigned long has 32 bits, as on 64-bit Windows, the
// upper half is lost, so the value must not serve as a key.
unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

// The block of the link in the state a handler expects; null (errors
// counted) otherwise.
EmBlock* ExpectBlock(const LinkRecord* link, uint16_t state)
{
    EmBlock* block = EM_FindBlock(link);
    if (block == nullptr) {
        AS_CountError(kErrorHandlerNoBlock);
        return nullptr;
    }
    // An event that does not fit the block's phase, such as a reply time-out while the block is
    // still connecting, is counted under both error numbers and leaves the block as it was.
    if (block->wState != state) {
        AS_CountError(kErrorBlockWrongState);
        AS_CountError(kErrorHandlerNoBlock);
        return nullptr;
    }
    return block;
}

void LeaveUsedList(LinkRecord* link)
{
    if (LNK_IsUsedLink(link))
        LNK_RemoveUsedLink(link);
}

void ReleaseConnection(LinkRecord* link)
{
    if (link->lpCnxn != nullptr)
        CM_DeleteCnxn(link);
}

// Sets the final state, which AS_ReturnExpMsg reads to choose between reply bytes and an error
// status. The block is already free when this returns, so a handler must not touch it afterwards;
// the result is that of posting the answer.
bool Finish(EmBlock* block, uint16_t state)
{
    block->wState = state;
    return AS_ReturnExpMsg(block);
}

// A block that did not start: the request's mail stays its caller's.
void FreeUnstarted(EmBlock* block)
{
    // Clearing the pointer leaves the caller as the one owner of the mail. AS_ExpMsgMail relies on
    // this when it frees the record after a failed start.
    block->lpMail = nullptr;
    EM_FreeBlock(block);
}

// Tells whether another request is connecting or waiting for its reply on this link. It reads the
// table without a null test, so it may run only once EM_AllocBlock has succeeded. The block being
// started does not count itself, because its state is still kEmBlockSettingUp.
bool LinkBusy(const LinkRecord* link)
{
    for (uint32_t i = 0; i < kEmBlockCount; ++i) {
        const EmBlock& block = gBlocks[i];
        if (block.stContext.lpLink == link &&
            (block.wState == kEmBlockConnecting || block.wState == kEmBlockSent))
            return true;
    }
    return false;
}

} // namespace

bool EM_Init()
{
    TRACE_Detail(" - Explicit Message : Allocate ExpMsg Block Table : ");
    gBlocks = static_cast<EmBlock*>(AS_AllocateMemory(sizeof(EmBlock) * kEmBlockCount));
    if (gBlocks == nullptr)
        return false;
    gInUse = 0;
    TRACE_Detail(" - Explicit Message -> Initialization OK");
    return true;
}

void EM_Exit()
{
    if (gBlocks != nullptr) {
        // Requests still under way when the stack ends give their mails back.
        for (uint32_t i = 0; i < kEmBlockCount; ++i)
            if (gBlocks[i].wState != kEmBlockFree && gBlocks[i].lpMail != nullptr)
                MAIL_BufferFree(gBlocks[i].lpMail);
        AS_FreeMemory(gBlocks);
    }
    gBlocks = nullptr;
    gInUse = 0;
}

EmBlock* EM_AllocBlock()
{
    if (gBlocks == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < kEmBlockCount; ++i) {
        EmBlock& block = gBlocks[i];
        // Blocks in a finished state (3 to 7) can be taken as well as free ones. Those are still
        // included in gInUse, so the count rises just for a block that was free.
        if (block.wState != kEmBlockConnecting && block.wState != kEmBlockSent &&
            block.wState != kEmBlockSettingUp) {
            if (block.wState == kEmBlockFree)
                ++gInUse;
            std::memset(&block, 0, sizeof block);
            // The memset has just set the state to 0, which means free. Marking the block here
            // keeps the next EM_AllocBlock from handing out the same one.
            block.wState = kEmBlockSettingUp;
            return &block;
        }
    }
    return nullptr;
}

void EM_FreeBlock(EmBlock* block)
{
    if (block == nullptr)
        return;
    TRACE_Detail("EM: Free Found (%lX)", Id(block));
    // The link's use is given up here, but its used-list entry and its connection are not; the
    // handlers deal with those before they finish.
    LinkRecord* link = block->stContext.lpLink;
    if (link != nullptr && link->wUsedBy == USEDBY_EM_REQUEST)
        link->wUsedBy = USEDBY_FREE; // a class 3 connection stays open on it
    block->stContext.lpLink = nullptr;
    // Freeing the same block twice lowers the count once, since the second call finds it already
    // free.
    if (block->wState != kEmBlockFree && gInUse > 0)
        --gInUse;
    block->wState = kEmBlockFree;
}

// Returns the first block in use that holds the link. This is unambiguous because StartBlock
// refuses a link on which a request is connecting or sent. A block still being set up has no link
// until its context is filled, so it is not found.
EmBlock* EM_FindBlock(const LinkRecord* link)
{
    if (gBlocks != nullptr && link != nullptr)
        for (uint32_t i = 0; i < kEmBlockCount; ++i)
            if (gBlocks[i].wState != kEmBlockFree && gBlocks[i].stContext.lpLink == link) {
                TRACE_Detail("EM: Block Found (%lX)", Id(&gBlocks[i]));
                return &gBlocks[i];
            }
    TRACE_Error("EM_FindBlock() : Unable to retrieve the corresponding EM Block");
    ++gFindMisses;
    return nullptr;
}

uint32_t EM_BlocksInUse()
{
    return gInUse;
}

EmBlock* EM_Block(uint32_t index)
{
    return gBlocks != nullptr && index < kEmBlockCount ? &gBlocks[index] : nullptr;
}

bool EIP_bStackConf(uint64_t generalTimeoutUs)
{
    gGeneralTimeoutUs = generalTimeoutUs;
    TRACE_Detail(" - Explicit Message -> General Running TimeOut (%lu us)",
                 static_cast<unsigned long>(generalTimeoutUs));
    return true;
}

uint64_t EM_GeneralTimeoutUs()
{
    return gGeneralTimeoutUs;
}

uint32_t EM_ReplyTimeoutUs(uint8_t timeOutByte, bool useGeneral)
{
    // The 64-bit general value is capped at 0xFFFFFFFF microseconds, about 71 minutes, instead of
    // wrapping to a short time-out.
    if (useGeneral)
        return static_cast<uint32_t>(std::min<uint64_t>(gGeneralTimeoutUs, 0xFFFFFFFFu));
    // A time-out byte of 10 gives 5,000,000 microseconds, or 5 s. The largest byte, 255, gives
    // 127,500,000, which still fits in 32 bits.
    return timeOutByte * kHalfSecondUs;
}

// Builds the frame from block and link and sends it. On false no answer has been posted and the
// block still stands as sent, so the caller must end it: StartBlock frees it unstarted,
// EM_EMBlockCnxnDone finishes it with a transmit error.
bool EM_SendExpMsg(EmBlock* block)
{
    TRACE_Detail("EM_SendExpMsg: lpstEmBlock 0x%lX - lpMBuf 0x%lX", Id(block), Id(block->lpMail));
    LinkRecord* link = block->stContext.lpLink;
    // Set ahead of the send because the reply, error and time-out handlers accept a block in this
    // state alone.
    block->wState = kEmBlockSent;
    CipRequestFrame frame{};
    frame.lpDevice = block->stContext.lpDevice;
    frame.lpLink = link;
    frame.wCipType = block->wKind == kEmConnected ? kCipConnected : kCipUnconnected;
    LNK_PutSenderContext(frame.abySenderContext, link->wTransactionNumber, block->wClientTransaction,
                         link->dwLinkId);
    frame.lConnectionId = link->CID_Prod;
    frame.wSequence = link->wTransactionNumber;
    frame.lpbyRequest = block->lpbyRequest;
    frame.dwLength = block->dwRequestLength;
    // The timer and list must hold the link before any reply can be read.
    link->dwLinkTTL = block->dwReplyTimeOut;
    if (block->wKind == kEmUnconnected && !LNK_AddUsedLink(link))
        return false;
    // Remembered for class 3: if the send fails, the link returns to its earlier use, for example
    // USEDBY_EM_CONNECTED, and is not left marked as carrying a request.
    const uint16_t previousUse = link->wUsedBy;
    link->wUsedBy = USEDBY_EM_REQUEST;
    if (!CIP_SendRequest(frame)) {
        if (block->wKind == kEmUnconnected)
            LNK_RemoveUsedLink(link);
        else
            link->wUsedBy = previousUse;
        link->dwLinkTTL = 0;
        return false;
    }
    TRACE_Detail("EM_SendExpMsg: USEDBY_EM_REQUEST");
    DIAG_EmRequestSent(block->wDeviceNumber, block->wKind == kEmConnected, EIP_LocalIp(),
                       block->lpStd != nullptr ? block->lpStd->dwIpAddress : 0);
    return true;
}

// Second half of a class 3 start: StartBlock left the block connecting, and the request goes out
// here once the connection is established. A missing or failed connection ends the request with a
// connection error.
bool EM_EMBlockCnxnDone(LinkRecord* link)
{
    EmBlock* block = ExpectBlock(link, kEmBlockConnecting);
    if (block == nullptr)
        return false;
    if (link->lpCnxn == nullptr) {
        TRACE_Error("EM: Node Offline, No cnxn");
        return Finish(block, kEmBlockConnectionError);
    }
    switch (link->lpCnxn->byState) {
    case kCnxnStateEstablished:
        if (EM_SendExpMsg(block))
            return true;
        // The failed send has set no status on the link, and AS_ReturnExpMsg takes the error from
        // there, so it must be written before Finish.
        link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
        link->wExtendedStatus = 0;
        return Finish(block, kEmBlockTxError);
    case kCnxnStateError:
        TRACE_Error("EM: Node Offline, Error, Cnxn TinmeOut");
        return Finish(block, kEmBlockConnectionError);
    default:
        // Any other connection state is counted and the block stays connecting, so a later
        // connection event can still end the request.
        AS_CountError(kErrorBadConnectionState);
        return false;
    }
}

// Leaves the link's status words alone, so whatever was recorded on the link since the start is
// what AS_ReturnExpMsg maps into the answer.
bool EM_EMBlockCnxnError(LinkRecord* link)
{
    EmBlock* block = ExpectBlock(link, kEmBlockConnecting);
    if (block == nullptr)
        return false;
    link->dwCnxnPhaseTimeOut = 0;
    LeaveUsedList(link);
    ReleaseConnection(link);
    return Finish(block, kEmBlockConnectionError);
}

bool EM_EMBlockCnxnTimeOut(LinkRecord* link)
{
    EmBlock* block = ExpectBlock(link, kEmBlockConnecting);
    if (block == nullptr)
        return false;
    // Both timers are cleared before the link is let go, so that neither is left running for a
    // request that has ended.
    link->dwCnxnPhaseTimeOut = 0;
    link->dwLinkTTL = 0;
    LeaveUsedList(link);
    ReleaseConnection(link);
    link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
    link->wExtendedStatus = kDetailConnectingTimeout;
    return Finish(block, kEmBlockConnectionTimeout);
}

bool EM_EMBlockTxError(LinkRecord* link, const CipReplyFrame* reply)
{
    EmBlock* block = ExpectBlock(link, kEmBlockSent);
    if (block == nullptr)
        return false;
    TRACE_Error("EM: Node Error, Tx In Progress, Error");
    link->dwLinkTTL = 0;
    LeaveUsedList(link);
    // A failed class 3 request also gives up its connection, so the next one on this link has to
    // open a new one. An unconnected request has none to release.
    if (block->wKind != kEmUnconnected)
        ReleaseConnection(link);
    if (reply == nullptr || reply->lpbyReply == nullptr) {
        // Every request gets its answer, even the second one a device
        // failure report ends: the link's status tells what happened.
        AS_CountError(kErrorTxErrorNoReply);
    }
    return Finish(block, kEmBlockTxError);
}

// Unlike a transmit error, a missing reply does not delete a class 3 connection here. The
// kEmBlockReplyTimeout state makes AS_ReturnExpMsg report a time-out.
bool EM_EMBlockTimeOut(LinkRecord* link)
{
    EmBlock* block = ExpectBlock(link, kEmBlockSent);
    if (block == nullptr)
        return false;
    link->dwLinkTTL = 0;
    LeaveUsedList(link);
    link->wGeneralStatus = korvo::cip::status::kStackConnectionFailure;
    link->wExtendedStatus = 0;
    return Finish(block, kEmBlockReplyTimeout);
}

namespace {

// The response in the device's explicit-message diagnostics.
void CountResponse(const EmBlock& block, const LinkRecord& link, const CipReplyFrame& reply)
{
    uint8_t general = 0;
    uint16_t extended = 0;
    // A Message Router reply has its general status in byte 2 and the number of extra status words
    // in byte 3. The bytes 8E 00 01 01 03 01 give general status 1 and extended status 0x0103.
    // With fewer than 4 bytes both stay 0.
    if (reply.lpbyReply != nullptr && reply.dwLength >= 4) {
        general = reply.lpbyReply[2];
        if (reply.lpbyReply[3] > 0 && reply.dwLength >= 6)
            extended = korvo::wire::LoadU16Le(reply.lpbyReply + 4);
    }
    DIAG_EmResponseReceived(block.wDeviceNumber, static_cast<uint32_t>(link.CID_Cons),
                            static_cast<uint32_t>(link.CID_Prod), general, extended, link.wLocalPort);
}

} // namespace

bool EM_ReceiveReply(const CipReplyFrame& reply, LinkRecord* link)
{
    EmBlock* block = ExpectBlock(link, kEmBlockSent);
    if (block == nullptr)
        return false;
    link->dwLinkTTL = 0;
    if (block->wKind == kEmUnconnected)
        LeaveUsedList(link);
    // Read straight from the frame into the request's record as it ends.
    block->lpbyReply = reply.lpbyReply;
    // A reply longer than 1414 bytes is cut to that length; a frame without reply bytes counts as
    // length 0.
    block->dwReplyLength = reply.lpbyReply != nullptr ? std::min<uint32_t>(reply.dwLength, kEmMaxBytes) : 0;
    // Must precede Finish, which frees the block whose device number is read here.
    CountResponse(*block, *link, reply);
    return Finish(block, kEmBlockReplied);
}

namespace {

// Starts a block on the request's bytes; the block holds the mail (null for
// none) from a start (0) on.
uint32_t StartBlock(const EmStartRequest& request, EmMailRecord* mail)
{
    TRACE_Detail("Receive FRAME CLIENT 0x%X (%u:%u).......", request.deviceNumber,
                 request.connected != 0 ? kConnectedLink : kUnconnectedLink, request.transaction);
    EmBlock* block = EM_AllocBlock();
    if (block == nullptr) {
        TRACE_Error("AS_ExpMsgMail : No more EM blocks available");
        AS_CountError(kErrorNoBlock);
        return CIPLINK_STATUS_NO_RESOURCE;
    }
    block->wKind = request.connected != 0 ? kEmConnected : kEmUnconnected;
    block->wClientTransaction = request.transaction;
    block->wStackTransaction = request.transaction;
    block->wDeviceNumber = request.deviceNumber;
    // Only AS_ExpMsgMail starts a block without a record, for bytes it
    // refused; a request of the road was checked where it entered the stack.
    if (mail == nullptr) {
        TRACE_Error("AS_ProcessExpMsg : Bad paramater into lpMBuf !!!");
        AS_CountError(kErrorBadRequest);
        FreeUnstarted(block);
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    }
    block->lpMail = mail;
    block->lpbyRequest = request.bytes;
    block->dwRequestLength = request.length;

    ScnDevice* device = SCN_Device(request.deviceNumber);
    LinkRecord* link =
        SCN_DeviceLink(request.deviceNumber, request.connected != 0 ? kConnectedLink : kUnconnectedLink);
    if (device == nullptr || link == nullptr || !device->wConfigured || device->lpStd == nullptr) {
        FreeUnstarted(block);
        return CIPLINK_STATUS_BAD_ARGUMENT;
    }
    // A link held open by an earlier class 3 request may be used again; any other use refuses the
    // request. The block has no link yet, so freeing it cannot release the link under the request
    // that owns it.
    if (LinkBusy(link) || (link->wUsedBy != USEDBY_FREE && link->wUsedBy != USEDBY_EM_CONNECTED)) {
        TRACE_Error("Link (0x%lX) Already Used - usedby (%u) - Mail to be Restore ", Id(link), link->wUsedBy);
        FreeUnstarted(block);
        return CIPLINK_STATUS_BAD_STACK_STATE;
    }
    // An unconnected request is refused while its link still carries a connection.
    if (block->wKind == kEmUnconnected && link->lpCnxn != nullptr) {
        FreeUnstarted(block);
        return CIPLINK_STATUS_BAD_STACK_STATE;
    }
    TRACE_Detail("EXP_MSG : DeviceParPtr : 0x%lX", Id(device));
    block->stContext = {device, device->lpCcoEM, link, request.transaction, kConnectionTypeExplicit};
    block->lpStd = device->lpStd;
    link->wTransactionNumber = request.transaction;
    // Cleared so that an error answer cannot report the status of an earlier request on the same
    // link.
    link->wGeneralStatus = 0;
    link->wExtendedStatus = 0;
    const ScnEncapParameters* encap = SCN_Encap(device);
    // Without encapsulation parameters the device gets the general time-out.
    block->dwReplyTimeOut = encap != nullptr
                                ? EM_ReplyTimeoutUs(encap->byTimeOut, encap->bUseGeneralTimeOut != 0)
                                : EM_ReplyTimeoutUs(0, true);

    if (block->wKind == kEmConnected && !CN_IsEstablished(link->lpCnxn)) {
        TRACE_Detail("EXP_MSG : Establish a connection...");
        // Set before the connection is requested, since the connection handlers accept a block in
        // this state alone.
        block->wState = kEmBlockConnecting;
        if (!UM_EstablishConn(&block->stContext)) {
            AS_CountError(kErrorConnectFailed);
            FreeUnstarted(block);
            return CIPLINK_STATUS_SYSTEM_FAILURE;
        }
        return 0;
    }
    // Reached by unconnected requests and by class 3 requests whose connection is already
    // established.
    if (!EM_SendExpMsg(block)) {
        AS_CountError(kErrorSendFailed);
        FreeUnstarted(block);
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    }
    return 0;
}

} // namespace

// The block keeps pointing at the record's own bytes, so after a 0 the caller must neither free
// nor change the record.
uint32_t AS_StartExpMsg(EmMailRecord& record, uint16_t connected)
{
    return StartBlock({record.deviceNumber, connected, record.transaction, record.bytes, record.length},
                      &record);
}

// The request's bytes go into a record of their own, which the block then
// holds as it holds a request of the road.
uint32_t AS_ExpMsgMail(const EmStartRequest& request)
{
    // Empty, missing or oversized bytes get no record. StartBlock turns them into a system
    // failure, or into no resource when every block is taken.
    if (request.bytes == nullptr || request.length == 0 || request.length > kEmMaxBytes)
        return StartBlock(request, nullptr);
    auto* record = static_cast<EmMailRecord*>(MAIL_BufferAlloc());
    if (record == nullptr) {
        TRACE_Error("AS_ExpMsgMail : MAIL_BufferAlloc() Failed !");
        return CIPLINK_STATUS_NO_RESOURCE;
    }
    std::memset(record, 0, sizeof *record);
    record->deviceNumber = request.deviceNumber;
    record->transaction = request.transaction;
    std::memcpy(record->bytes, request.bytes, request.length);
    // The length check above limits this to 1414, so the 16-bit cast loses nothing.
    record->length = static_cast<uint16_t>(request.length);
    const uint32_t status = AS_StartExpMsg(*record, request.connected);
    if (status != 0)
        MAIL_BufferFree(record);
    return status;
}

bool AS_ReturnExpMsg(EmBlock* block)
{
    if (block == nullptr)
        return false;
    LinkRecord* link = block->stContext.lpLink;
    ExpMsgReply reply{};
    reply.deviceNumber = block->wDeviceNumber;
    reply.transaction = block->wStackTransaction;
    // A reply from the device is passed on as it came, even if its CIP status reports an error.
    // The other states carry a status mapped from the link instead of bytes.
    if (block->wState == kEmBlockReplied) {
        reply.bytes = block->lpbyReply;
        reply.length = block->dwReplyLength;
    } else {
        const uint16_t status = link != nullptr ? link->wGeneralStatus : 0;
        const uint16_t detail = link != nullptr ? link->wExtendedStatus : 0;
        const ExpMsgOutcome outcome =
            AS_MapExpMsgOutcome(false, block->wState == kEmBlockReplyTimeout, status, detail);
        if (link != nullptr) {
            // The mapped values go back to the link, so it shows the same outcome as the answer.
            link->wGeneralStatus = outcome.linkStatus;
            link->wExtendedStatus = outcome.linkDetail;
        }
        reply.status = outcome.replyStatus;
        reply.extendedStatus = outcome.extendedStatus;
    }
    TRACE_Detail("EXP_MSG : FreeBlock(%lX) Response Cli (%u:%u)", Id(block), block->wDeviceNumber,
                 block->wClientTransaction);
    // Taking the record out first keeps it from being lost with the block. Block and link are thus
    // free before the answer is posted, and a follow-up request can use them at once.
    EmMailRecord* record = block->lpMail;
    block->lpMail = nullptr;
    block->lpbyReply = nullptr;
    EM_FreeBlock(block);
    if (record == nullptr)
        return AS_PostExpMsgReply(reply);
    // The reply goes back in the request's own record.
    AS_WriteReply(*record, reply);
    return AS_PostReplyRecord(record);
}
