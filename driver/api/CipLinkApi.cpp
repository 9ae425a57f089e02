// The API layer's life cycle, counters and the receive thread.

#include "CipLinkApi.h"

#include "CipLinkRecords.h"

#include "../os/HandOffSpin.h"
#include "../os/OsTask.h"

#include <cstdlib>
#include <cstring>

namespace ciplink {

namespace {

constexpr uint32_t kStartPollMs = 10;
// The receive thread looks at its stop request this often even when no
// stop item can be queued (a full upcall queue).
constexpr uint32_t kReceiveSliceMs = 100;
constexpr uint32_t kReceiveThreadEndWaitMs = 10000;
constexpr unsigned kReceiveThreadPriority = 100;

CipLinkApiState* CreateState()
{
    auto* state = new CipLinkApiState;
    uint32_t status = 0;
    // Without this mutex the library cannot serialise start and stop.
    if (!SyncCreateNamedMutex("MutexEipInitExit", &state->initExitMutex, &status))
        std::abort();
    return state;
}

void Bump(std::atomic<uint32_t>& counter)
{
    counter.fetch_add(1, std::memory_order_relaxed);
}

// Creates the mutex the first time the layer opens; later opens reuse it.
bool OpenKeptMutex(const char* baseName, NamedMutex*& kept, std::atomic<NamedMutex*>& published)
{
    uint32_t status = 0;
    if (kept == nullptr && !SyncCreateNamedMutex(baseName, &kept, &status))
        return false;
    published.store(kept);
    return true;
}

void DeleteAndForget(std::atomic<MsgQueue*>& queue)
{
    MsgQueueDelete(queue.exchange(nullptr));
}

// Events of requests nobody fetched go with the pending table.
void CloseEventsOfPendingRequests(CipLinkApiState& api)
{
    CipLinkPendingRequest pending{};
    while (MsgQueueReceive(api.pendingTable, &pending, sizeof pending, 0) != 0) {
        uint32_t status = 0;
        if (pending.event != nullptr)
            SyncClose(pending.event, &status);
    }
}

// Takes the record: the store keeps it by pointer until its caller takes
// it, or it is freed here. The reply is matched and stored under the API
// lock; its waiter is woken once the lock is left, so that it takes the lock
// at once instead of sleeping on it again. The event is announced under
// the lock: a caller that gave up and closes it meanwhile waits for the set.
void StoreReply(CipLinkApiState& api, CipLinkResponse* response)
{
    const bool perRequest = api.receiveMode.load() == CIPLINK_RECEIVE_MODE_PER_REQUEST;
    OsEvent* event = nullptr;
    {
        ApiLock lock(api.apiMutex);
        if (!lock.Obtained()) {
            Bump(api.dropLockFailures);
            std::free(response);
            return;
        }
        CipLinkPendingRequest pending{};
        if (MsgQueuePeekByKey(api.pendingTable, response->transaction, &pending, sizeof pending) == 0) {
            Bump(api.dropRepliesWithoutRequest);
            std::free(response);
            return;
        }
        if (!MsgQueueSend(api.responseStore, response->transaction, &response, sizeof response)) {
            Bump(api.dropRepliesStoreFull);
            std::free(response);
            return;
        }
        event = perRequest ? pending.event : nullptr;
        if (event != nullptr)
            event->AnnounceSet();
    }
    uint32_t status = 0;
    if (event != nullptr)
        event->SetAnnounced();
    else if (!perRequest)
        SyncReleaseSemaphore(api.sharedReplySemaphore.load(), &status);
}

void StoreDevice(CipLinkApiState& api, const CipLinkDetectedDevice& device)
{
    if (!MsgQueueSend(api.detectedQueue, 0, &device, sizeof device))
        Bump(api.dropDevicesQueueFull);
}

// Moves replies and detected devices from the upcall queue into their
// stores. Whatever cannot be stored is dropped and counted: the thread only
// ends when it is asked to.
void CipLinkReceiveThread(void* argument)
{
    auto& api = *static_cast<CipLinkApiState*>(argument);
    api.receiveThreadRunning.store(true);
    // After an item the next wait spins briefly: replies of a busy road
    // follow each other closely. An idle wait does not spin.
    HandOffSpin spin;
    bool received = false;
    while (!api.stopRequested.load()) {
        UpcallItem item{};
        received = MsgQueueReceive(api.upcallQueue, &item, sizeof item, kReceiveSliceMs,
                                   received ? &spin : nullptr) != 0;
        if (!received)
            continue;
        if (item.type == UpcallType::Reply && item.record != nullptr) {
            // The upcall's record itself is stored, by pointer.
            StoreReply(api, static_cast<CipLinkResponse*>(item.record));
        } else if (item.type == UpcallType::DetectedDevice && item.record != nullptr) {
            CipLinkDetectedDevice device;
            std::memcpy(&device, item.record, sizeof device);
            std::free(item.record);
            StoreDevice(api, device);
        } else {
            std::free(item.record);
            if (item.type == UpcallType::Stop)
                break;
        }
    }
    api.receiveThreadRunning.store(false);
}

bool CreateQueues(CipLinkApiState& api)
{
    api.upcallQueue = MsgQueueCreate(kUpcallQueueSlots, sizeof(UpcallItem));
    api.responseStore = MsgQueueCreate(kResponseStoreSlots, sizeof(CipLinkResponse*));
    api.detectedQueue = MsgQueueCreate(kDetectedQueueSlots, sizeof(CipLinkDetectedDevice));
    api.pendingTable = MsgQueueCreate(kPendingTableSlots, sizeof(CipLinkPendingRequest));
    return api.upcallQueue != nullptr && api.responseStore != nullptr && api.detectedQueue != nullptr &&
           api.pendingTable != nullptr;
}

CipLinkApiState* gState = nullptr;

bool LayerIsClosed(const CipLinkApiState& api)
{
    return api.receiveTask == nullptr && api.upcallQueue.load() == nullptr &&
           api.responseStore.load() == nullptr && api.detectedQueue.load() == nullptr &&
           api.pendingTable.load() == nullptr && !api.started;
}

void CloseKept(NamedMutex* mutex)
{
    uint32_t status = 0;
    if (mutex != nullptr)
        SyncCloseNamedMutex(mutex, &status);
}

// The state lives as long as the library: when the library is unloaded (or
// the process ends) with the layer closed, nothing of it is left behind. A
// layer still open keeps its state, since its threads may still use it.
struct StateAtUnload
{
    StateAtUnload() { CipLinkApi(); } // "MutexEipInitExit" exists from load on
    ~StateAtUnload()
    {
        if (gState == nullptr || !LayerIsClosed(*gState))
            return;
        for (NamedMutex* kept : gState->keptMutexes)
            CloseKept(kept);
        CloseKept(gState->initExitMutex);
        uint32_t status = 0;
        if (gState->keptSharedSemaphore != nullptr)
            SyncClose(gState->keptSharedSemaphore, &status);
        delete gState;
        gState = nullptr;
    }
};

const StateAtUnload gStateAtUnload;

} // namespace

CipLinkApiState& CipLinkApi()
{
    if (gState == nullptr)
        gState = CreateState();
    return *gState;
}

bool CipLinkApiOpen()
{
    CipLinkApiState& api = CipLinkApi();
    if (!OpenKeptMutex("ghMutexCipLink", api.keptMutexes[0], api.apiMutex) ||
        !OpenKeptMutex("MutexCptTransacPending", api.keptMutexes[1], api.transacPendingMutex) ||
        !OpenKeptMutex("MutexCptReceivePending", api.keptMutexes[2], api.receivePendingMutex) ||
        !CreateQueues(api)) {
        CipLinkApiClose();
        return false;
    }
    api.receiveCounter = api.pendingConnected = api.pendingUnconnected = 0;
    api.receiveThreadRunning.store(false);
    api.stopRequested.store(false);
    api.receiveTask =
        OS_TaskCreate("CipLinkReceiveThread", kReceiveThreadPriority, 0, 0, CipLinkReceiveThread, &api);
    if (api.receiveTask == nullptr) {
        CipLinkApiClose();
        return false;
    }
    while (!api.receiveThreadRunning.load() && !OS_TaskWaitEnd(api.receiveTask, 0))
        OsSleepMs(kStartPollMs);
    if (!api.receiveThreadRunning.load()) {
        CipLinkApiClose();
        return false;
    }
    return true;
}

void CipLinkApiClose()
{
    CipLinkApiState& api = CipLinkApi();
    if (api.receiveTask != nullptr) {
        api.stopRequested.store(true);
        if (api.receiveThreadRunning.load()) {
            const UpcallItem stop{nullptr, UpcallType::Stop};
            MsgQueueSend(api.upcallQueue, 0, &stop, sizeof stop);
        }
        OS_TaskWaitEnd(api.receiveTask, kReceiveThreadEndWaitMs);
        OS_TaskDelete(api.receiveTask);
        api.receiveTask = nullptr;
    }
    api.receiveThreadRunning.store(false);
    api.apiMutex.store(nullptr);
    // Heap records still queued for the receive thread are freed with it.
    UpcallItem item{};
    while (api.upcallQueue != nullptr && MsgQueueReceive(api.upcallQueue, &item, sizeof item, 0) != 0)
        std::free(item.record);
    CipLinkResponse* stored = nullptr;
    while (api.responseStore != nullptr && MsgQueueReceive(api.responseStore, &stored, sizeof stored, 0) != 0)
        std::free(stored);
    if (api.pendingTable != nullptr)
        CloseEventsOfPendingRequests(api);
    DeleteAndForget(api.upcallQueue);
    DeleteAndForget(api.responseStore);
    DeleteAndForget(api.detectedQueue);
    DeleteAndForget(api.pendingTable);
    api.transacPendingMutex.store(nullptr);
    api.receivePendingMutex.store(nullptr);
}

bool CipLinkCheckStarted(uint32_t* status)
{
    CipLinkApiState& api = CipLinkApi();
    ApiLock lock(api.initExitMutex);
    if (!lock.Obtained()) {
        *status = CIPLINK_STATUS_SYSTEM_FAILURE;
        return false;
    }
    *status = api.started ? CIPLINK_STATUS_OK : CIPLINK_STATUS_NOT_STARTED;
    return api.started;
}

bool CipLinkReceiveThreadRunning()
{
    return CipLinkApi().receiveThreadRunning.load();
}

bool CipLinkCheckReady(uint32_t* status)
{
    if (!CipLinkReceiveThreadRunning()) {
        *status = CIPLINK_STATUS_RECEIVE_THREAD_DOWN;
        return false;
    }
    return CipLinkCheckStarted(status);
}

void CipLinkRemovePending(uint16_t transaction)
{
    CipLinkApiState& api = CipLinkApi();
    CipLinkPendingRequest pending{};
    if (MsgQueueTakeByKey(api.pendingTable, transaction, &pending, sizeof pending) == 0)
        return;
    uint32_t status = 0;
    if (pending.event != nullptr)
        SyncClose(pending.event, &status);
    CipLinkCounter(pending.connected ? CounterKind::PendingConnected : CounterKind::PendingUnconnected,
                   CounterOperation::Decrement);
}

bool CipLinkCounter(CounterKind kind, CounterOperation operation, uint16_t* value)
{
    CipLinkApiState& api = CipLinkApi();
    NamedMutex* mutex = kind == CounterKind::Receive ? api.receivePendingMutex : api.transacPendingMutex;
    uint16_t& counter = kind == CounterKind::Receive            ? api.receiveCounter
                        : kind == CounterKind::PendingConnected ? api.pendingConnected
                                                                : api.pendingUnconnected;
    ApiLock lock(mutex);
    if (!lock.Obtained())
        return false;
    switch (operation) {
    case CounterOperation::Increment:
        ++counter;
        break;
    case CounterOperation::Decrement:
        if (counter > 0)
            --counter;
        break;
    case CounterOperation::Read:
        break;
    }
    if (value != nullptr)
        *value = counter;
    return true;
}

void AbortRequestsToIp(uint32_t ipAddress)
{
    CipLinkApiState& api = CipLinkApi();
    const uint32_t count = MsgQueueCount(api.pendingTable);
    for (uint32_t i = 0; i < count; ++i) {
        CipLinkPendingRequest pending{};
        if (MsgQueueReceive(api.pendingTable, &pending, sizeof pending, 0) == 0)
            return;
        if (pending.ipAddress == ipAddress)
            CipLinkCurrentStack().AbortPendingDevice(pending.transaction);
        if (!MsgQueueSend(api.pendingTable, pending.transaction, &pending, sizeof pending))
            return;
    }
}

CipLinkDropCounts CipLinkGetDropCounts()
{
    CipLinkApiState& api = CipLinkApi();
    return CipLinkDropCounts{api.dropRepliesWithoutRequest.load(), api.dropRepliesStoreFull.load(),
                             api.dropDevicesQueueFull.load(),      api.dropUpcallsQueueFull.load(),
                             api.dropUpcallsNoMemory.load(),       api.dropLockFailures.load()};
}

void CipLinkResetDropCounts()
{
    CipLinkApiState& api = CipLinkApi();
    for (auto* counter :
         {&api.dropRepliesWithoutRequest, &api.dropRepliesStoreFull, &api.dropDevicesQueueFull,
          &api.dropUpcallsQueueFull, &api.dropUpcallsNoMemory, &api.dropLockFailures})
        counter->store(0);
}

uint32_t CipLinkReplyWaitMs(uint32_t timeoutSec)
{
    CipLinkApiState& api = CipLinkApi();
    const uint64_t ownMs = timeoutSec != 0 ? static_cast<uint64_t>(timeoutSec) * 1000u
                                           : static_cast<uint64_t>(api.generalEmTimeoutMs.load());
    const uint64_t total = ownMs + api.replyMarginMs.load();
    // Never the "without limit" value itself.
    return total >= kWaitForever ? kWaitForever - 1 : static_cast<uint32_t>(total);
}

uint64_t CipLinkGeneralEmTimeoutUs(uint32_t emTimeoutMs)
{
    return static_cast<uint64_t>(emTimeoutMs) * 1000u;
}

} // namespace ciplink
