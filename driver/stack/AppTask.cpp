// The application task and its road of explicit requests.

#include "AppTask.h"

#include "CipLinkTypes.h"

#include "AppDeviceCache.h"
#include "AppMail.h"
#include "EipStack.h"
#include "EmBlocks.h"
#include "../os/buffers/Mail.h"
#include "ScannerDevices.h"
#include "../network/SocketTask.h"
#include "../network/StackLayers.h"
#include "StackState.h"

#include "../network/UserUpcalls.h"
#include "../connections/CcoConnectionRecord.h"
#include "../connections/CipFrame.h"
#include "../connections/ExplicitFrames.h"
#include "../connections/ConnectionManager.h"
#include "../connections/ConnectionManagerObject.h"
#include "../connections/ConnectionObjects.h"
#include "../connections/LinkTable.h"
#include "../connections/OriginatorSerial.h"
#include "../connections/UserConnections.h"
#include "../objects/IdentityObject.h"
#include "../objects/ObjectApi.h"
#include "wire/ByteOrder.h"
#include "wire/ByteReader.h"
#include "../os/ErrorCounters.h"
#include "../os/buffers/OsMsgQ.h"
#include "../os/OsTask.h"
#include "../os/buffers/Pool.h"
#include "../os/Trace.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Carries explicit requests from API threads to the stack task and their replies back, one mail
// buffer per request, passed on by pointer. EIP_PostEmRequest fills the record and queues it; the
// application task routes it through the device cache in SendEM, and EipApiSendEM starts it on the
// stack task. The reply comes back on the same queue, where ReceiveReply exchanges the stack's
// transaction for the API's. Cache events run under cacheLock and may take slotLock inside it, so
// the two must not be nested the other way round. EIP_Create has to succeed before anything can be
// posted.
constexpr uint32_t kStatusBadDevice = 36;
constexpr uint32_t kAppQueueSize = 384;
constexpr unsigned kAppPriority = 100;
constexpr unsigned kAppStackSize = 10000;
// Two bytes of device number, four of IP address, then the raw parameter structure. AddDevice
// writes this layout and EIP_SetDeviceCommand reads it, so both must change together.
constexpr uint32_t kAddDeviceCommandSize = 6 + sizeof(CipLinkConnectionParams);
// Bounds the wait for the application task to end in EIP_Destroy; a removal takes its time-out
// from the caller of EIP_PostRemoveDevice.
constexpr uint32_t kRemoveAnswerTimeoutMs = 10000;
// How long the end of the device table waits for the socket task to handle
// the mails that point into it.
constexpr uint32_t kDeviceMailsDrainMs = 5000;

// Must stay in static storage: EIP_DefaultConnectionParams returns a structure that points at this
// array.
constexpr uint8_t kDefaultPathRecord[6] = {4, 0, 0x20, 0x02, 0x24, 0x01};
// In microseconds, so 10 s, used for both directions.
constexpr uint32_t kDefaultRpiUs = 10000000;
// Under the 0x1FF mask by which EM_SendExpMsgReq reads a connection's size, 0x43FF gives 511
// bytes.
constexpr uint16_t kDefaultNetworkParameters = 0x43FF;
constexpr uint8_t kDefaultTransportClass = 0xA3;

// State shared by the API threads and the application task. The queues and the task pointer are
// null before EIP_Create and again after EIP_Destroy, and the posting functions test the queue for
// that.
struct AppTaskState
{
    OsMsgQ* queue = nullptr;
    // Carries the results of removals from AnswerRemove to the thread that waits in
    // EIP_PostRemoveDevice.
    OsMsgQ* responses = nullptr;
    OsTask* task = nullptr;
    // Lets one removal run at a time: an answer does not say which request it belongs to, so two
    // waiting threads could take each other's result.
    std::mutex removeLock;
    // Guards the slots alone, since API threads allocate and read them while the application task
    // looks them up or frees them.
    std::mutex slotLock;
    AppDeviceSlots slots;
    // The cache is the application task's: it holds this lock whenever it
    // works on it, so that a report read by another thread sees it whole.
    std::mutex cacheLock;
    AppDeviceCache cache;
    uint32_t unknownEvents = 0;
    // Kept here, not on the task's stack: a command that outlives its
    // wait must still find its data.
    uint8_t addCommand[kAddDeviceCommandSize] = {};
    uint8_t removeCommand[2] = {};
    std::vector<uint8_t> addPath;
};

// Built on first use, so it exists whichever thread or static initializer asks first.
AppTaskState& State()
{
    static AppTaskState state;
    return state;
}

// Atomic because the reader may be set on one thread while another builds default parameters.
std::atomic<LocalIdentityReader> gIdentityReader{nullptr};

// Runs a command on the stack task and waits for its result. A command that could not be completed
// gives 0, the same as one that was refused, so callers see a single kind of failure.
uint32_t SyncDeviceCommand(uint32_t code, void* data, uint32_t length)
{
    uint32_t result = 0;
    if (!EIP_SyncCommand(code, data, length, code, result))
        return 0;
    return result;
}

// The cache's configureDevice hook: builds the command in the shared state and waits for the stack
// task. Slot 0 stands for unconnected requests and takes the default parameters; another slot must
// be allocated, or the device is not configured.
bool AddDevice(uint16_t deviceNumber, uint32_t ipAddress, uint16_t slot)
{
    AppTaskState& state = State();
    CipLinkConnectionParams parameters{};
    if (slot == 0) {
        parameters = EIP_DefaultConnectionParams();
        state.addPath.assign(kDefaultPathRecord, kDefaultPathRecord + sizeof kDefaultPathRecord);
    } else {
        // Released before the command is sent, so API threads can still use the slots while this
        // task waits for the stack task.
        std::lock_guard<std::mutex> lock(state.slotLock);
        if (!state.slots.Get(slot, parameters, state.addPath))
            return false;
    }
    // The command carries this pointer, not the path itself. It leads into addPath, which stays in
    // place when the function returns.
    parameters.lpConnectionPath = state.addPath.data();
    korvo::wire::StoreU16Le(state.addCommand, deviceNumber);
    korvo::wire::StoreU32Le(state.addCommand + 2, ipAddress);
    std::memcpy(state.addCommand + 6, &parameters, sizeof parameters);
    return SyncDeviceCommand(kCmdSetDevice, state.addCommand, sizeof state.addCommand) != 0;
}

// The cache's removeDevice hook, the counterpart of AddDevice; true only when the stack task
// reports the configuration cleared.
bool RemoveDevice(uint16_t deviceNumber)
{
    AppTaskState& state = State();
    korvo::wire::StoreU16Le(state.removeCommand, deviceNumber);
    return SyncDeviceCommand(kCmdRemoveDevice, state.removeCommand, sizeof state.removeCommand) != 0;
}

void ReplyToApi(uint16_t transaction, const uint8_t* bytes, uint32_t length, uint32_t status,
                uint32_t extStatus)
{
    USER_DeliverEmReply(transaction, bytes, length, status, extStatus);
}

// Steps of EIP_SendEM on a request record: 0 when it went to the stack,
// which then owns the mail (it is handed on, not copied).
uint32_t SendEM(EmMailRecord& request)
{
    AppTaskState& state = State();
    AppRouting routing{};
    const uint32_t status =
        state.cache.Route(request.ipAddress, request.explicitType, request.transaction, routing);
    if (status != 0)
        return status;
    // The record now changes from the API's terms to the stack's: the slot gives way to the
    // explicit type, and the API's transaction to the one the cache assigned.
    request.deviceNumber = routing.deviceNumber;
    request.explicitType = routing.explicitType;
    request.transaction = routing.stackTransaction;

    ScnDevice* device = SCN_Device(routing.deviceNumber);
    // Written before the post, so the device has its time-out when the stack task takes the
    // request. A request of 30 s sets the byte to 60 and the general time-out off; 0 s sets the
    // byte to 0 and the general time-out on.
    if (ScnEncapParameters* encap = SCN_Encap(device); encap != nullptr) {
        encap->bUseGeneralTimeOut = request.timeoutSec == 0 ? 1 : 0;
        encap->byTimeOut = EIP_TimeoutByte(request.timeoutSec);
    }
    // Once this succeeds the stack task may already be using or freeing the mail, so the request
    // must not be touched below. On failure the mail is still ours and the caller answers the API.
    if (!EIP_PostCommand(kCmdExplicitRequest, &request, kMailBufferSize)) {
        char text[16];
        TRACE_IpText(request.ipAddress, text, sizeof text);
        TRACE_Error("EIP_SendEM ERROR @IP %s, wDeviceNumber %d, wEMCnxnType = %d, wTransactionID = %d", text,
                    routing.deviceNumber, routing.explicitType, routing.stackTransaction);
        return CIPLINK_STATUS_NO_RESOURCE;
    }
    // Cannot come too late for a fast reply: replies are handled by this same task, after the
    // current event. Marking only after the post keeps a failed request from staying pending.
    state.cache.MarkPending(routing.entry);
    return 0;
}

// Matches a reply to its pending request by stack device and stack transaction, then delivers it
// under the API's transaction. The bytes are handed over before the task loop frees the mail.
void ReceiveReply(uint8_t* mail)
{
    ExpMsgReply reply{};
    if (!AS_ReadReplyRecord(mail, reply))
        return;
    uint16_t apiTransaction = 0;
    if (!State().cache.Complete(reply.deviceNumber, reply.transaction, apiTransaction))
        return; // a reply nobody waits for
    ReplyToApi(apiTransaction, reply.bytes, reply.length, reply.status, reply.extendedStatus);
}

// Frees the slot first, then clears the cache entries that used it. Gives 0 when the slot was not
// in use or the cache removed nothing, otherwise 1. The caller holds cacheLock.
uint32_t ClearConnection(uint16_t slot)
{
    AppTaskState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.slotLock);
        if (!state.slots.Free(slot))
            return 0;
    }
    bool removed = false;
    if (!state.cache.ClearSlot(slot, removed))
        return 0;
    return removed ? 1 : 0;
}

// Application task: the device of the pending request goes to the stack task.
void AbortDeviceOf(uint16_t apiTransaction)
{
    AppTaskState& state = State();
    // Entry 0 means that no pending request has this transaction, for instance because its reply
    // has already been delivered; the abort then does nothing.
    const uint16_t entry = state.cache.FindPendingByApiTransaction(apiTransaction);
    if (entry == 0)
        return;
    uint8_t bytes[2];
    korvo::wire::StoreU16Le(bytes, state.cache.Entry(entry).deviceNumber);
    if (!EIP_PostCommandBytes(kCmdAbortDevice, bytes, sizeof bytes))
        TRACE_Error("AbortPendingDevice : stack queue is full, transaction %d", apiTransaction);
}

// Sends the result of a removal to the waiting thread. Without a mail or room in the queue the
// answer is dropped, and that thread runs into its time-out.
void AnswerRemove(uint32_t result)
{
    void* answer = MAIL_BufferAlloc();
    if (answer == nullptr)
        return;
    korvo::wire::StoreU32Le(static_cast<uint8_t*>(answer), result);
    // Does not wait, since the application task must not block on a queue whose reader may have
    // given up.
    if (!OS_MsgQSend(State().responses, 1, answer, 4, kMsgQNoWait)) {
        AS_CountError(kErrorQueueFull);
        MAIL_BufferFree(answer);
    }
}

// One event that works on the device cache, under the cache lock; false for
// any other event. A request mail handed on to the stack task is no longer
// ours: mail is then null.
bool HandleCacheEvent(uint32_t code, uint8_t*& mail)
{
    AppTaskState& state = State();
    // Held for the whole event, including the wait for the stack task when a request has to
    // configure its device; a cache report waits that long too.
    std::lock_guard<std::mutex> lock(state.cacheLock);
    switch (code) {
    case EVT_EIP_APP_SEND_EM: {
        // Read first: the routing puts the stack's transaction in its place.
        const uint16_t apiTransaction = AS_MailRecord(mail)->transaction;
        const uint32_t status = SendEM(*AS_MailRecord(mail));
        // Success means the stack task owns the mail, and null keeps the task loop from freeing
        // it. Otherwise the API gets the status at once as an empty reply, and the loop frees the
        // mail.
        if (status == 0)
            mail = nullptr;
        else
            ReplyToApi(apiTransaction, nullptr, 0, status, 0);
        return true;
    }
    case EVT_EIP_APP_RCV_RES_EM_EVENT:
        ReceiveReply(mail);
        return true;
    case EVT_EIP_APP_REMOVE_DEVICE:
        // Answers in every case, with 0 for an unknown slot, so that the waiting thread need not
        // run into its time-out.
        AnswerRemove(ClearConnection(korvo::wire::ByteReader(mail, kMailBufferSize).u16()));
        return true;
    case EVT_EIP_APP_ABORT_DEVICE:
        AbortDeviceOf(korvo::wire::ByteReader(mail, kMailBufferSize).u16());
        return true;
    default:
        return false;
    }
}

// Takes one mail at a time and frees it after handling unless the handler has set it to null. The
// loop ends on the finalize event or when the queue can no longer be read.
void AppTaskEntry(void*)
{
    AppTaskState& state = State();
    for (;;) {
        uint32_t code = 0;
        void* data = nullptr;
        uint32_t length = 0;
        if (!OS_MsgQReceive(state.queue, &code, &data, &length, kMsgQWaitForever)) {
            TRACE_Error("OS_MsgQReceive Failed ! ");
            return;
        }
        auto* mail = static_cast<uint8_t*>(data);
        if (code == EVT_EIP_TASK_FINALYZE) {
            if (mail != nullptr)
                MAIL_BufferFree(mail);
            return;
        }
        // Served outside cacheLock, so object requests do not hold up a cache report.
        if (code == EVT_EIP_APP_OBJ_REQUEST)
            // The objects serve the request; the mail stays ours to free.
            OBJ_ProcessRequest(static_cast<StackMail*>(data));
        else if (!HandleCacheEvent(code, mail))
            ++state.unknownEvents;
        if (mail != nullptr)
            MAIL_BufferFree(mail);
    }
}

// Sends a mail of ours to the application task, which then owns it; freed
// when it cannot go.
bool SendToApp(uint32_t event, void* mail)
{
    // A missing queue, before EIP_Create or after EIP_Destroy, is counted and handled like a full
    // one.
    OsMsgQ* queue = State().queue;
    if (queue == nullptr || !OS_MsgQSend(queue, event, mail, kMailBufferSize, kMsgQNoWait)) {
        AS_CountError(kErrorQueueFull);
        MAIL_BufferFree(mail);
        return false;
    }
    return true;
}

// Copies a small event into a fresh mail. The buffer is zeroed first, because the whole buffer is
// sent and the rest would otherwise carry bytes of an earlier use. Input longer than a mail is
// cut.
bool PostToApp(uint32_t event, const void* bytes, uint32_t length)
{
    void* mail = MAIL_BufferAlloc();
    if (mail == nullptr)
        return false;
    std::memset(mail, 0, kMailBufferSize);
    if (bytes != nullptr)
        std::memcpy(mail, bytes, std::min(length, kMailBufferSize));
    return SendToApp(event, mail);
}

// Layer entries.
bool LayerCreate()
{
    return EIP_Create();
}

void LayerDestroy()
{
    EIP_Destroy();
}

uint32_t LayerPostEmRequest(uint32_t ipAddress, uint16_t slot, uint16_t transaction, uint32_t timeoutSec,
                            const uint8_t* bytes, uint16_t length)
{
    return EIP_PostEmRequest(ipAddress, slot, transaction, timeoutSec, bytes, length);
}

// The table passes the parameters as an untyped pointer; null is refused before it is
// dereferenced.
bool LayerAllocSlot(const void* parameters, uint16_t& slot)
{
    return parameters != nullptr &&
           SCN_AllocDeviceSlot(*static_cast<const CipLinkConnectionParams*>(parameters), slot);
}

bool LinkTableInit()
{
    return LNK_CreateUsedList();
}

bool DeviceTableInit()
{
    return SCN_TableCreate();
}

// Clears the configured devices first, while the table and the socket task still exist, then waits
// for the mails this leaves behind, and only then destroys the table.
void DeviceTableExit()
{
    for (uint16_t device = 0; device <= kLastDeviceNumber; ++device) {
        ScnDevice* entry = SCN_Device(device);
        if (entry != nullptr && entry->wConfigured)
            SCN_ClearDeviceConfiguration(device);
    }
    // The device mails posted so far point into the table: the socket task
    // handles them (its queue keeps their order) before the table goes.
    if (!SOCKET_RunOnTask([] {}, kDeviceMailsDrainMs))
        TRACE_Detail("DeviceTableExit : the socket task does not run");
    SCN_TableDestroy();
}

// Passes on the frame only when the mail can be read as a reply.
bool LayerReceiveResponseFrame(StackMail* mail)
{
    CipReplyFrame frame{};
    if (EXP_ReplyFromMail(mail, frame))
        PF_ReceiveResponseFrame(frame);
    return false; // the dispatch frees the mail
}

} // namespace

// The cap takes effect from 128 s: 127 s gives 254, while 128 s would give 256, which as a byte is
// 0.
uint8_t EIP_TimeoutByte(uint32_t timeoutSec)
{
    if (timeoutSec == 0)
        return 0;
    // Doubled in 64 bits, since a 32-bit product would wrap for very large time-outs before the
    // cap is applied.
    return static_cast<uint8_t>(std::min<uint64_t>(2ull * timeoutSec, 255));
}

void EIP_SetLocalIdentityReader(LocalIdentityReader reader)
{
    gIdentityReader.store(reader);
}

const uint8_t* EIP_DefaultPathRecord()
{
    return kDefaultPathRecord;
}

// Builds the parameters afresh on each call, so a newly set reader or a changed identity shows in
// the next device configured without a slot.
CipLinkConnectionParams EIP_DefaultConnectionParams()
{
    CipLinkConnectionParams parameters{};
    const CmTickPair ticks = CM_EmTicks();
    parameters.byPriorityTimeTick = ticks.timePerTick;
    parameters.byTimeOutTicks = ticks.timeOutTicks;
    uint16_t vendorId = 0;
    uint32_t serial = 0;
    const LocalIdentityReader reader = gIdentityReader.load();
    if (reader != nullptr) {
        // A reader that fails may have written one of the values; both are reset, so the serial
        // number falls back to the originator serial below.
        if (!reader(vendorId, serial))
            vendorId = 0, serial = 0;
    } else {
        const IdentityFields identity = ID_GetIdentityFields();
        vendorId = identity.wVendorId;
        serial = identity.dwSerialNumber;
    }
    parameters.wVendorId = vendorId;
    parameters.dwOriSerialNum =
        serial != 0 && serial != 0xFFFFFFFFu ? serial : ciplink::OriginatorSerialNumber();
    parameters.dwRPIOT = kDefaultRpiUs;
    parameters.dwRPITO = kDefaultRpiUs;
    parameters.wNetOTConnParam = kDefaultNetworkParameters;
    parameters.wNetTOConnParam = kDefaultNetworkParameters;
    parameters.byConnTimeOutX = 0;
    parameters.byTransClass = kDefaultTransportClass;
    parameters.lpConnectionPath = kDefaultPathRecord;
    return parameters;
}

// Brings up cache, queues and task in that order, because the task uses the queue and the cache
// hooks as soon as it runs. When a step fails, EIP_Destroy takes down what exists, so the call
// leaves nothing half built.
bool EIP_Create()
{
    AppTaskState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.cacheLock);
        state.cache.Clear();
    }
    state.unknownEvents = 0;
    state.cache.configureDevice = AddDevice;
    state.cache.removeDevice = RemoveDevice;
    state.queue = OS_MsgQCreate("msgQEipApp", kMsgQInMemory, kAppQueueSize, nullptr);
    state.responses = OS_MsgQCreate("gmsgQIdEipAppResponseQueue", kMsgQInMemory, kAppQueueSize, nullptr);
    if (state.queue == nullptr || state.responses == nullptr) {
        TRACE_Error("EIP_Create, OS_MsgQCreate Failed !");
        EIP_Destroy();
        return false;
    }
    // Requests and replies follow each other closely on the road.
    OS_MsgQSpinBeforeBlocking(state.queue);
    state.task = OS_TaskCreate("tEipAPP", kAppPriority, 0, kAppStackSize, AppTaskEntry, nullptr);
    if (state.task == nullptr) {
        TRACE_Error("EIP_Create, OS_TaskCreate Failed !");
        EIP_Destroy();
        return false;
    }
    std::lock_guard<std::mutex> lock(state.slotLock);
    state.slots.ReleaseFirstInUse();
    return true;
}

// Also serves as clean-up for a failed EIP_Create, so each part is tested before it is released.
// The task ends before its queues are deleted, because it would otherwise be reading from a
// deleted queue.
void EIP_Destroy()
{
    AppTaskState& state = State();
    if (state.task != nullptr) {
        // Carries no mail, which is why the task loop tests for null before freeing.
        if (!OS_MsgQSend(state.queue, EVT_EIP_TASK_FINALYZE, nullptr, 0, kMsgQUrgent | kMsgQNoWait))
            TRACE_Error("EIP_Exit : unable to stop tEipAPP");
        OS_TaskWaitEnd(state.task, kRemoveAnswerTimeoutMs);
        OS_TaskDelete(state.task);
        state.task = nullptr;
    }
    if (state.queue != nullptr)
        OS_MsgQDelete(state.queue);
    if (state.responses != nullptr)
        OS_MsgQDelete(state.responses);
    state.queue = nullptr;
    state.responses = nullptr;
    std::lock_guard<std::mutex> lock(state.cacheLock);
    state.cache.Clear();
}

// True from the creation of the task until EIP_Destroy clears the pointer.
bool EIP_AppRunning()
{
    return State().task != nullptr;
}

// Returns 0 once the request is queued; routing and start errors come later as a reply under the
// same transaction. The bytes are copied, so the caller may reuse them on return.
uint32_t EIP_PostEmRequest(uint32_t ipAddress, uint16_t slot, uint16_t transaction, uint32_t timeoutSec,
                           const uint8_t* bytes, uint16_t length)
{
    // The request is written into its record once; the mail then goes by
    // pointer to the application task and on to the stack task.
    void* mail = MAIL_BufferAlloc();
    if (mail == nullptr) {
        TRACE_Error("EM_SendExpMsgReq, MAIL_BufferAlloc() Failed !");
        return CIPLINK_STATUS_NO_RESOURCE;
    }
    EmMailRecord& record = *AS_MailRecord(mail);
    std::memset(&record, 0, sizeof record);
    record.ipAddress = ipAddress;
    // The slot travels in this field only as far as SendEM, which replaces it with the routed
    // type.
    record.explicitType = slot;
    record.transaction = transaction;
    record.timeoutSec = timeoutSec;
    std::memcpy(record.bytes, bytes, length);
    record.length = length;
    // SendToApp has already freed the mail when it fails, so it must not be freed again here.
    if (!SendToApp(EVT_EIP_APP_SEND_EM, mail)) {
        TRACE_Error("EM_SendExpMsgReq, MAIL_BufferAlloc() Failed !");
        return CIPLINK_STATUS_NO_RESOURCE;
    }
    return 0;
}

// Unlike SendToApp, leaves the mail with the caller on failure, who must then free it as
// EipApiSendEM does.
bool EIP_PostToApplication(uint32_t event, StackMail* mail)
{
    OsMsgQ* queue = State().queue;
    return queue != nullptr && OS_MsgQSend(queue, event, mail, kMailBufferSize, kMsgQNoWait);
}

bool SCN_AllocDeviceSlot(const CipLinkConnectionParams& parameters, uint16_t& slot)
{
    AppTaskState& state = State();
    std::lock_guard<std::mutex> lock(state.slotLock);
    return state.slots.Alloc(parameters, slot);
}

// Copies the slot's parameters out for the caller, without a usable path; false when the slot is
// not allocated.
bool SCN_GetDeviceSlot(uint16_t slot, CipLinkConnectionParams& parameters)
{
    AppTaskState& state = State();
    std::lock_guard<std::mutex> lock(state.slotLock);
    std::vector<uint8_t> path;
    if (!state.slots.Get(slot, parameters, path))
        return false;
    parameters.lpConnectionPath = nullptr; // the copy's path does not outlive this call
    return true;
}

// Posts the removal and waits for the application task's answer. False covers a failed post, a
// time-out and a removal that found nothing, so after a time-out the device may still be removed
// later. Must not be called on the application task, which would wait for itself.
bool EIP_PostRemoveDevice(uint16_t slot, uint32_t timeoutMs)
{
    AppTaskState& state = State();
    std::lock_guard<std::mutex> lock(state.removeLock);
    // Answers a timed-out removal left behind are not this one's.
    uint32_t code = 0;
    void* data = nullptr;
    uint32_t length = 0;
    while (state.responses != nullptr && OS_MsgQReceive(state.responses, &code, &data, &length, kMsgQNoWait))
        MAIL_BufferFree(data);
    uint8_t bytes[2];
    korvo::wire::StoreU16Le(bytes, slot);
    if (!PostToApp(EVT_EIP_APP_REMOVE_DEVICE, bytes, sizeof bytes))
        return false;
    if (!OS_MsgQReceiveTimed(state.responses, &code, &data, &length, timeoutMs))
        return false;
    const uint32_t result = korvo::wire::ByteReader(data, length).u32();
    MAIL_BufferFree(data);
    return result != 0;
}

// API thread: the cache is the application task's and the links are the
// stack task's, so the abort travels as an application event and then a stack
// command. Behind the request's own mail in the same queue, it finds the
// request pending.
void AbortPendingDevice(uint16_t apiTransaction)
{
    uint8_t bytes[2];
    korvo::wire::StoreU16Le(bytes, apiTransaction);
    PostToApp(EVT_EIP_APP_ABORT_DEVICE, bytes, sizeof bytes);
}

// Last step of the abort begun by AbortPendingDevice: the device number that AbortDeviceOf found
// arrives here. A command too short to hold one is ignored.
void EIP_AbortDeviceCommand(const uint8_t* bytes, uint32_t length)
{
    korvo::wire::ByteReader command(bytes, length);
    const uint16_t deviceNumber = command.u16();
    if (command.ok())
        UM_AbortConnection(SCN_Device(deviceNumber));
}

bool EIP_DeviceCacheReport(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    AppTaskState& state = State();
    std::lock_guard<std::mutex> lock(state.cacheLock);
    return state.cache.Report(buffer, capacity, length);
}

// Checks a routed request against its device and starts it. The device is tested again because its
// configuration may have been cleared while the request waited in the queue.
uint32_t EM_SendExpMsgReq(EmMailRecord& request)
{
    const ScnDevice* device = SCN_Device(request.deviceNumber);
    if (device == nullptr || !device->wConfigured || device->lpCcoEM == nullptr)
        return kStatusBadDevice;
    const uint16_t connected = request.explicitType;
    if (connected != 0) {
        // Only the device knows the size of its connection.
        const CcoConnectionRecord& record = *device->lpCcoEM;
        // The large parameter holds the size in its low 16 bits, the normal one in its low 9, so
        // 0x43F4 allows 500 bytes. A longer request is refused before anything is sent.
        const uint32_t size = record.byAttributeSelection == 1 ? (record.dwLargeNetParamOT & 0xFFFF)
                                                               : (record.wNetParamOT & 0x1FF);
        if (request.length > size)
            return CIPLINK_STATUS_BAD_ARGUMENT;
    }
    return AS_StartExpMsg(request, connected);
}

// Owns the mail from the start: it ends with the client block, with the application task as an
// error reply, or freed.
void EipApiSendEM(void* data, uint32_t length)
{
    if (data == nullptr || length < sizeof(EmMailRecord)) {
        MAIL_BufferFree(data);
        return;
    }
    EmMailRecord& request = *AS_MailRecord(data);
    const uint32_t status = EM_SendExpMsgReq(request);
    if (status == 0)
        return; // the client block holds the mail until the reply
    // The error is written over the request in its own mail, so reporting it needs no new buffer.
    // Device and transaction are the stack's, by which ReceiveReply finds the pending request.
    AS_WriteReply(request, ExpMsgReply{request.deviceNumber, request.transaction, nullptr, 0, status, 0});
    if (!EIP_PostToApplication(EVT_EIP_APP_RCV_RES_EM_EVENT, static_cast<StackMail*>(data))) {
        TRACE_Error("EipApiSendEM() : Mail queue is full !!!");
        AS_CountError(kErrorQueueFull);
        MAIL_BufferFree(data);
    }
}

// Unpacks what AddDevice packed; a command shorter than the full layout gives 0, which AddDevice
// reports as failure.
uint32_t EIP_SetDeviceCommand(const void* data, uint32_t length)
{
    if (data == nullptr || length < kAddDeviceCommandSize)
        return 0;
    // Device number, IP address, then the connection record.
    korvo::wire::ByteReader command(data, length);
    const uint16_t deviceNumber = command.u16();
    const uint32_t ip = command.u32();
    CipLinkConnectionParams parameters{};
    // Copies the structure byte for byte, including the path pointer, which is valid because both
    // tasks share one address space.
    command.bytes(&parameters, sizeof parameters);
    return SCN_SetDeviceConfiguration(deviceNumber, ip, parameters) ? 1 : 0;
}

// Gives 0 for a command too short to hold a device number, and when the device's configuration
// could not be cleared.
uint32_t EIP_ClearDeviceCommand(const void* data, uint32_t length)
{
    korvo::wire::ByteReader command(data, length);
    const uint16_t deviceNumber = command.u16();
    return command.ok() && SCN_ClearDeviceConfiguration(deviceNumber) ? 1 : 0;
}

// Entries of the form {init, exit} pair a start function with the one that undoes it, so replace
// both together.
void MSG_FillLayers(StackLayers& layers)
{
    layers.asInit[kAsLinkTable] = {LinkTableInit, LNK_DeleteUsedList};
    layers.asInit[kAsConnectionObject] = {CN_TableCreate, CN_TableDestroy};
    layers.asInit[kAsConnectionManagerObject] = {CM_ObjectInit, CM_ObjectExit};
    layers.stackInit[kStackExplicitMessageBlocks] = {EM_Init, EM_Exit};
    layers.stackConf = EIP_bStackConf;
    layers.deviceTable = {DeviceTableInit, DeviceTableExit};
    layers.applicationTask = {LayerCreate, LayerDestroy};
    layers.linkTimers = LNK_UsedLinkTimers;
    layers.setDeviceConfiguration = EIP_SetDeviceCommand;
    layers.clearDeviceConfiguration = EIP_ClearDeviceCommand;
    layers.sendExplicitRequest = EipApiSendEM;
    layers.abortDeviceLinks = EIP_AbortDeviceCommand;
    layers.receiveResponseFrame = LayerReceiveResponseFrame;
    layers.removeSessionLinks = LNK_RemoveLinkWithSession;
    layers.postEmRequest = LayerPostEmRequest;
    layers.allocDeviceSlot = LayerAllocSlot;
    layers.removeDevice = EIP_PostRemoveDevice;
    layers.abortPendingDevice = AbortPendingDevice;
    layers.postToApplication = EIP_PostToApplication;
    // Not a table entry: this sets the request sender directly, so filling the table also has an
    // effect outside it.
    CIP_SetRequestSender(EXP_SendRequestFrame);
}
