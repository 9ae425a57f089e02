#pragma once
// The API layer between the exported calls and the stack's threads: the
// per-process mutexes, the four queues (upcalls, replies, detected devices,
// pending requests), the counters of requests in flight, and the receive
// thread that moves what the stack hands over into the stores.

#include "CipLink.h"
#include "CipLinkConnections.h"
#include "../stack/CipLinkStack.h"
#include "CipLinkSync.h"
#include "MsgQueue.h"

#include <atomic>
#include <cstdint>

struct OsTask;

namespace ciplink {

constexpr uint32_t kUpcallQueueSlots = 1281;
constexpr uint32_t kResponseStoreSlots = 256;
constexpr uint32_t kDetectedQueueSlots = 1024;
constexpr uint32_t kPendingTableSlots = 256;
constexpr uint32_t kSharedReplySemaphoreMaximum = 256;
constexpr uint16_t kMaxPendingPerKind = 128;
// Bound of the application task's answer when a connection is deleted;
// below kApiLockWaitMs, so that the receive thread, which waits for the API
// mutex meanwhile, never gives up on it.
constexpr uint32_t kRemoveDeviceWaitMs = 5000;
static_assert(kRemoveDeviceWaitMs < kApiLockWaitMs);
// Added to a request's own time-out when a receive waits "without limit":
// the stack reports a timed-out request itself; this only ends the wait if
// that report is lost.
constexpr uint32_t kDefaultReplyMarginMs = 5000;

// What the receive thread and the upcalls had to drop instead of stopping.
struct CipLinkDropCounts
{
    uint32_t repliesWithoutRequest; // no pending record (e.g. given up)
    uint32_t repliesStoreFull;
    uint32_t devicesQueueFull;
    uint32_t upcallsQueueFull; // dropped at the upcall, queue full
    uint32_t upcallsNoMemory;
    uint32_t lockFailures;
};

enum class CounterKind { Receive, PendingConnected, PendingUnconnected };
enum class CounterOperation { Increment = 0, Decrement = 1, Read = 2 };

// The state of the driver interface in this process.
struct CipLinkApiState
{
    NamedMutex* initExitMutex = nullptr; // "MutexEipInitExit", from load on
    // "ghMutexCipLink", "MutexCptTransacPending", "MutexCptReceivePending":
    // null while the layer is closed. Closing only unpublishes them (the
    // objects are kept for the next open), so a call that read a pointer
    // just before the close never uses a freed mutex.
    std::atomic<NamedMutex*> apiMutex{nullptr};
    std::atomic<NamedMutex*> transacPendingMutex{nullptr};
    std::atomic<NamedMutex*> receivePendingMutex{nullptr};
    NamedMutex* keptMutexes[3] = {nullptr, nullptr, nullptr};

    // Null while closed; read by any thread (a stale handle is refused by
    // the queue module).
    std::atomic<MsgQueue*> upcallQueue{nullptr}; // "gQMsgRcvUser"
    std::atomic<MsgQueue*> responseStore{nullptr};
    std::atomic<MsgQueue*> detectedQueue{nullptr};
    std::atomic<MsgQueue*> pendingTable{nullptr};

    OsTask* receiveTask = nullptr;
    std::atomic<bool> receiveThreadRunning{false};
    std::atomic<bool> stopRequested{false};

    // Under initExitMutex.
    bool started = false;
    IdentityValues identity = {};
    bool identitySet = false;

    std::atomic<uint32_t> receiveMode{CIPLINK_RECEIVE_MODE_SHARED};
    // Receive mode 0: published while started, kept (like the mutexes) for
    // the next start.
    std::atomic<OsSemaphore*> sharedReplySemaphore{nullptr};
    OsSemaphore* keptSharedSemaphore = nullptr;
    std::atomic<uint32_t> generalEmTimeoutMs{0};
    std::atomic<uint32_t> replyMarginMs{kDefaultReplyMarginMs};

    // Under their mutexes.
    uint16_t receiveCounter = 0;
    uint16_t pendingConnected = 0;
    uint16_t pendingUnconnected = 0;

    // Under apiMutex.
    CipLinkConnections connections;

    std::atomic<uint32_t> dropRepliesWithoutRequest{0};
    std::atomic<uint32_t> dropRepliesStoreFull{0};
    std::atomic<uint32_t> dropDevicesQueueFull{0};
    std::atomic<uint32_t> dropUpcallsQueueFull{0};
    std::atomic<uint32_t> dropUpcallsNoMemory{0};
    std::atomic<uint32_t> dropLockFailures{0};
};

// Created when the library is loaded; never destroyed, since the stack's
// threads may still post while the process ends.
CipLinkApiState& CipLinkApi();

// Creates the mutexes and queues and starts the receive thread; returns
// once it runs. False (everything released) on any failure.
bool CipLinkApiOpen();
// Stops the receive thread (if it runs) and releases what Open made.
void CipLinkApiClose();
// Under "MutexEipInitExit": true with status 0 when started, false with 1
// when not, 52 when the lock fails.
bool CipLinkCheckStarted(uint32_t* status);
bool CipLinkReceiveThreadRunning();
// The checks of every call that needs the running driver: the receive
// thread (1125), then the started check (1 or 52).
bool CipLinkCheckReady(uint32_t* status);
// Removes the pending record of a transaction, closes its event and counts
// it off its kind; nothing when there is none. Under the API mutex.
void CipLinkRemovePending(uint16_t transaction);
// One change or read of a counter under its mutex; false when the lock
// fails.
bool CipLinkCounter(CounterKind kind, CounterOperation operation, uint16_t* value = nullptr);
// For every pending request to the address, aborts the stack device that
// carries it (under the API mutex).
void AbortRequestsToIp(uint32_t ipAddress);
CipLinkDropCounts CipLinkGetDropCounts();
void CipLinkResetDropCounts();
// How long a receive waits "without limit" for a request with this own
// time-out (0: the general time-out).
uint32_t CipLinkReplyWaitMs(uint32_t timeoutSec);
// General explicit-message time-out of CipLink_Init's argument, which the
// system passes in milliseconds; in microseconds, computed in 64 bits.
uint64_t CipLinkGeneralEmTimeoutUs(uint32_t emTimeoutMs);

} // namespace ciplink
