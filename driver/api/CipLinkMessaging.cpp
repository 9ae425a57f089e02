// Exported explicit-messaging calls: connections, sends, receives and the
// send-and-receive pair.

#include "CipLink.h"
#include "CipLinkApi.h"
#include "CipLinkRecords.h"
#include "CipLinkStatus.h"
#include "ReadyApiLock.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace ciplink;

// Carries explicit requests from send to reply. A send draws a transaction number, posts the
// request to the stack and files a pending record under that number; a receive takes the stored
// reply and removes the record. In per-request mode the caller names the transaction and waits on
// that request's event; in shared mode it passes 0, waits on one semaphore and gets the oldest
// reply with its number. Connected sends find address and slot through a handle made by
// CipLink_CreateConnection. Connections and pending records are changed under the API mutex, which
// no receive holds while it waits.
CounterKind PendingKind(bool connected)
{
    return connected ? CounterKind::PendingConnected : CounterKind::PendingUnconnected;
}

void CloseEvent(OsEvent* event)
{
    uint32_t status = 0;
    if (event != nullptr)
        SyncClose(event, &status);
}

uint32_t SendRequest(bool connected, uint16_t handle, uint32_t ip, uint32_t timeoutSec, uint16_t len,
                     const uint8_t* request, uint16_t* transaction, uint32_t* status)
{
    // The bound is the table size, so 1 to 256 passes; At does no check of its own and relies on
    // this one.
    if (connected && (handle == 0 || handle >= CipLinkConnections::kTableEntries))
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    if (request == nullptr || transaction == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    const ReadyApiLock lock(status);
    if (!lock.Ok())
        return 0;
    CipLinkApiState& api = CipLinkApi();
    // The number is drawn and handed to the caller before the checks below, so a refused send
    // still uses one up. The lock is held to the end of the method, so no other send can come
    // between the limit check and the new count.
    const uint16_t number = api.connections.NextTransaction();
    *transaction = number;
    uint16_t pendingCount = 0;
    if (!CipLinkCounter(PendingKind(connected), CounterOperation::Read, &pendingCount))
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    if (pendingCount >= kMaxPendingPerKind)
        return Fail(status, CIPLINK_STATUS_TOO_MANY_PENDING);
    OsEvent* event = nullptr;
    // Only per-request mode gives a request its own event; in shared mode event stays null, and
    // the failure paths below pass that null to CloseEvent, which ignores it.
    if (api.receiveMode.load() == CIPLINK_RECEIVE_MODE_PER_REQUEST && !SyncCreateEvent(&event, status))
        return 0;
    const CipLinkConnections::Entry target =
        connected ? api.connections.At(handle) : CipLinkConnections::Entry{ip, 0};
    const EmRequest post{target.ipAddress, target.deviceSlot, number, timeoutSec, request, len};
    const uint32_t postStatus = CipLinkCurrentStack().PostEmRequest(post);
    // Until the pending record is queued, this method alone knows the event, so each failure up to
    // that point must close it. Once queued, the record carries it to the receive.
    if (postStatus != CIPLINK_STATUS_OK) {
        CloseEvent(event);
        return Fail(status, postStatus);
    }
    const CipLinkPendingRequest pending{number,
                                        event,
                                        static_cast<uint16_t>(connected ? 1 : 0),
                                        target.ipAddress,
                                        connected ? handle : uint16_t{0},
                                        CipLinkReplyWaitMs(timeoutSec)};
    if (!MsgQueueSend(api.pendingTable, number, &pending, sizeof pending)) {
        CloseEvent(event);
        return Fail(status, CIPLINK_STATUS_NOT_HANDED_ON);
    }
    if (!CipLinkCounter(PendingKind(connected), CounterOperation::Increment))
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    return Succeed(status);
}

// Receive mode 1: the reply of one request, waited for on its own event.
// A wait "without limit" ends after the request's reply bound; the request
// is then given up (status 33), so no wait is ever endless and no pending
// record is left behind for a caller that has gone.
// The stored reply record, owned by its taker.
using OwnedResponse = std::unique_ptr<CipLinkResponse, decltype(&std::free)>;

OwnedResponse NoResponse()
{
    return OwnedResponse(nullptr, &std::free);
}

// Works in three steps: copy the pending record under the lock, wait with the lock released so
// that the receive thread can store the reply, then look in the store under the lock again.
uint32_t ReceivePerRequest(uint16_t transaction, uint32_t timeoutMs, OwnedResponse& response)
{
    CipLinkApiState& api = CipLinkApi();
    CipLinkPendingRequest pending{};
    {
        // Briefly: a time-out of an address rotates the pending records
        // under this lock.
        ApiLock lock(api.apiMutex);
        if (!lock.Obtained())
            return CIPLINK_STATUS_SYSTEM_FAILURE;
        if (MsgQueuePeekByKey(api.pendingTable, transaction, &pending, sizeof pending) == 0)
            return CIPLINK_STATUS_UNKNOWN_TRANSACTION;
    }
    if (pending.event == nullptr)
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    // The reply is a network round trip away: the wait blocks at once.
    const bool waitsForReply = timeoutMs == CIPLINK_INFINITE;
    // The result of the wait is not used; the store decides. A reply stored just after the time
    // ran out is therefore still delivered.
    pending.event->Wait(waitsForReply ? pending.replyWaitMs : 0);
    // The receive thread stores under this lock before it signals, so what
    // is seen here is final.
    ApiLock lock(api.apiMutex);
    if (!lock.Obtained())
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    CipLinkResponse* stored = nullptr;
    if (MsgQueueTakeByKey(api.responseStore, transaction, &stored, sizeof stored) == 0) {
        // A poll that finds nothing keeps the pending record, so the same transaction can be asked
        // for again; only the bounded wait gives the request up.
        if (!waitsForReply)
            return CIPLINK_STATUS_SYSTEM_FAILURE;
        CipLinkRemovePending(transaction);
        return CIPLINK_STATUS_TIMEOUT;
    }
    response.reset(stored);
    CipLinkRemovePending(transaction);
    return CIPLINK_STATUS_OK;
}

// Receive mode 0: the oldest reply of any request.
uint32_t ReceiveShared(uint32_t timeoutMs, OwnedResponse& response)
{
    CipLinkApiState& api = CipLinkApi();
    OsSemaphore* semaphore = api.sharedReplySemaphore.load();
    if (semaphore == nullptr)
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    // No single request is named here, so the limit is the one CipLinkReplyWaitMs gives for a
    // time-out of 0; a poll waits 0 ms.
    const uint32_t waitMs = timeoutMs == CIPLINK_INFINITE ? CipLinkReplyWaitMs(0) : 0;
    if (semaphore->Wait(waitMs) != WaitResult::Obtained)
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    CipLinkResponse* stored = nullptr;
    if (MsgQueueReceive(api.responseStore, &stored, sizeof stored, 0) == 0)
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    // Owned before the lock is tried, so the record is freed even when the lock fails.
    response.reset(stored);
    ApiLock lock(api.apiMutex);
    if (!lock.Obtained())
        return CIPLINK_STATUS_SYSTEM_FAILURE;
    CipLinkRemovePending(response->transaction);
    return CIPLINK_STATUS_OK;
}

// *replyLen is the buffer size on entry and the reply's full length on return. With room for 20
// bytes and a reply of 40, the first 20 are copied, *replyLen becomes 40 and the call fails with
// CIPLINK_STATUS_BUFFER_TOO_SMALL. The record has left the store by then, so the rest cannot be
// fetched by a second call.
uint32_t CopyReply(const CipLinkResponse& response, uint16_t* replyLen, uint8_t* reply, uint32_t* status,
                   uint32_t* extStatus)
{
    *extStatus = response.extStatus;
    const uint16_t length = response.replyLength;
    if (*replyLen >= length) {
        if (length != 0)
            std::memcpy(reply, response.reply, length);
        *replyLen = length;
        return Succeed(status);
    }
    std::memcpy(reply, response.reply, *replyLen);
    *replyLen = length;
    return Fail(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
}

uint32_t SendAndReceive(bool connected, uint16_t handle, uint32_t ip, uint32_t timeoutSec, uint16_t len,
                        const uint8_t* request, uint16_t* replyLen, uint8_t* reply, uint32_t* status,
                        uint32_t* extStatus)
{
    if (status == nullptr)
        return 0;
    // Checked before sending: a request whose reply cannot be handed back
    // would stay pending for nothing.
    if (replyLen == nullptr || reply == nullptr || extStatus == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    *extStatus = 0;
    uint16_t transaction = 0;
    if (!SendRequest(connected, handle, ip, timeoutSec, len, request, &transaction, status))
        return 0;
    // This pair needs per-request mode: transaction numbers are never 0, and in shared mode the
    // receive turns down any number but 0.
    return CipLink_ReceiveEmRes(&transaction, CIPLINK_INFINITE, replyLen, reply, status, extStatus);
}

} // namespace

extern "C" {

uint32_t CipLink_CreateConnection(uint32_t ip, const CipLinkConnectionParams* params, uint16_t* handle,
                                  uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (params == nullptr || handle == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    const ReadyApiLock lock(status);
    if (!lock.Ok())
        return 0;
    CipLinkApiState& api = CipLinkApi();
    const uint16_t allocated = api.connections.AllocateHandle();
    if (allocated == 0) {
        *handle = 0;
        return Fail(status, CIPLINK_STATUS_NO_FREE_HANDLE);
    }
    uint16_t slot = 0;
    if (!CipLinkCurrentStack().AllocDeviceSlot(*params, slot)) {
        // The handle is not kept for a connection that could not be made.
        api.connections.FreeHandle(allocated);
        *handle = 0;
        return Fail(status, CIPLINK_STATUS_NO_RESOURCE);
    }
    api.connections.At(allocated) = CipLinkConnections::Entry{ip, slot};
    *handle = allocated;
    return Succeed(status);
}

uint32_t CipLink_DeleteConnection(uint16_t handle, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (handle == 0 || handle > CipLinkConnections::kMaxHandle)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    const ReadyApiLock lock(status);
    if (!lock.Ok())
        return 0;
    CipLinkApiState& api = CipLinkApi();
    // The handle is freed first, which also rejects a second delete of it; the lock keeps
    // CipLink_CreateConnection from handing it out again before the entry is cleared.
    if (!api.connections.FreeHandle(handle))
        return Fail(status, CIPLINK_STATUS_HANDLE_NOT_ALLOCATED);
    // Read before the entry is cleared, as the stack needs the slot to remove the device.
    const uint16_t slot = api.connections.At(handle).deviceSlot;
    api.connections.At(handle) = CipLinkConnections::Entry{};
    if (!CipLinkCurrentStack().RemoveDevice(slot, kRemoveDeviceWaitMs))
        return Fail(status, CIPLINK_STATUS_NOT_HANDED_ON);
    return Succeed(status);
}

uint32_t CipLink_SendEmReq_UnConnected(uint32_t ip, uint32_t timeoutSec, uint16_t len, const uint8_t* request,
                                       uint16_t* transaction, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    return SendRequest(false, 0, ip, timeoutSec, len, request, transaction, status);
}

uint32_t CipLink_SendEmReq_Connected(uint16_t handle, uint32_t timeoutSec, uint16_t len,
                                     const uint8_t* request, uint16_t* transaction, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    return SendRequest(true, handle, 0, timeoutSec, len, request, transaction, status);
}

uint32_t CipLink_ReceiveEmRes(uint16_t* transaction, uint32_t timeoutMs, uint16_t* replyLen, uint8_t* reply,
                              uint32_t* status, uint32_t* extStatus)
{
    if (status == nullptr)
        return 0;
    if (extStatus != nullptr)
        *extStatus = 0;
    if (transaction == nullptr || replyLen == nullptr || reply == nullptr || extStatus == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    if (!CipLinkCheckReady(status))
        return 0;
    CipLinkApiState& api = CipLinkApi();
    const uint32_t mode = api.receiveMode.load();
    // Per-request mode needs a transaction number; shared mode needs 0, because there the call
    // itself fills in which request was answered.
    if ((mode == CIPLINK_RECEIVE_MODE_PER_REQUEST && *transaction == 0) ||
        (mode == CIPLINK_RECEIVE_MODE_SHARED && *transaction != 0))
        return Fail(status, CIPLINK_STATUS_WRONG_RECEIVE_MODE);
    // Two kinds of wait exist: 0 polls, and CIPLINK_INFINITE waits up to a reply bound. A value
    // such as 5000 is refused.
    if (timeoutMs != 0 && timeoutMs != CIPLINK_INFINITE)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // CipLink_Exit reads this count and refuses to stop while it is not 0, so there must be no
    // return between this and the decrement below.
    if (!CipLinkCounter(CounterKind::Receive, CounterOperation::Increment))
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    OwnedResponse response = NoResponse();
    const uint32_t outcome = mode == CIPLINK_RECEIVE_MODE_PER_REQUEST
                                 ? ReceivePerRequest(*transaction, timeoutMs, response)
                                 : ReceiveShared(timeoutMs, response);
    CipLinkCounter(CounterKind::Receive, CounterOperation::Decrement);
    if (outcome != CIPLINK_STATUS_OK)
        return Fail(status, outcome);
    // Set before the status check, so that the caller also learns which request failed.
    if (mode == CIPLINK_RECEIVE_MODE_SHARED)
        *transaction = response->transaction;
    // The buffer and *replyLen are left alone for a failed request; the caller gets its error in
    // *status and *extStatus.
    if (response->status != CIPLINK_STATUS_OK) {
        *extStatus = response->extStatus;
        return Fail(status, response->status);
    }
    // The reply's one copy out of the driver.
    return CopyReply(*response, replyLen, reply, status, extStatus);
}

uint32_t CipLink_SendReceiveEm_UnConnected(uint32_t ip, uint32_t timeoutSec, uint16_t len,
                                           const uint8_t* request, uint16_t* replyLen, uint8_t* reply,
                                           uint32_t* status, uint32_t* extStatus)
{
    return SendAndReceive(false, 0, ip, timeoutSec, len, request, replyLen, reply, status, extStatus);
}

uint32_t CipLink_SendReceiveEm_Connected(uint16_t handle, uint32_t timeoutSec, uint16_t len,
                                         const uint8_t* request, uint16_t* replyLen, uint8_t* reply,
                                         uint32_t* status, uint32_t* extStatus)
{
    return SendAndReceive(true, handle, 0, timeoutSec, len, request, replyLen, reply, status, extStatus);
}

uint32_t CipLink_SetIpInTimeOut(uint32_t ip, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    CipLinkApiState& api = CipLinkApi();
    ApiLock lock(api.apiMutex);
    if (!lock.Obtained())
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    // Runs under the API mutex because a time-out rotates the pending records, which
    // ReceivePerRequest looks through under the same lock.
    AbortRequestsToIp(ip);
    return Succeed(status);
}

} // extern "C"
