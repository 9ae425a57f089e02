// The object API's table, its requests and replies.

#include "ObjectApi.h"

#include "../os/StaticTls.h"

#include "AppTransactions.h"
#include "wire/CipVocabulary.h"
#include "ExpMsgServer.h"
#include "MrRequest.h"
#include "ObjReplyWriter.h"

#include "../connections/TsPath.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "../network/StackLayers.h"
#include "../network/StackCodes.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Keeps a fixed table of application classes and carries their requests from the message router to
// registered handlers and back. A new request is queued under a transaction, copied into a mail
// and served by the application task, or in place when there is none. Serving decodes the raw
// bytes, checks them against the class's entry and calls the handler. The reply travels as
// transaction, length and bytes through the reply poster to the stack task, which dispatches it.
// OBJ_Init must create the unsolicited list before classes can be registered on it.
struct ServiceTable
{
    uint16_t wCount = 0;
    uint8_t abyCodes[NB_SERVICE] = {};
    ObjServiceHandler handlers[NB_SERVICE] = {};

    bool Add(uint8_t service, ObjServiceHandler handler)
    {
        // Null handlers are refused here, so a null result from Find can only mean that the
        // service is not in the table.
        if (wCount >= NB_SERVICE || handler == nullptr)
            return false;
        abyCodes[wCount] = service;
        handlers[wCount] = handler;
        ++wCount;
        return true;
    }
    ObjServiceHandler Find(uint8_t service) const
    {
        // The first match wins: a service code added twice takes two slots, but only the earlier
        // handler is called.
        for (uint16_t i = 0; i < wCount; ++i)
            if (abyCodes[i] == service)
                return handlers[i];
        return nullptr;
    }
};

template <typename Value, uint32_t Capacity> struct ValueList
{
    uint16_t wCount = 0;
    Value values[Capacity] = {};

    bool Add(Value value)
    {
        // A full list refuses the value and stays unchanged. Duplicates are not looked for, so the
        // same value added twice uses two of the Capacity places.
        if (wCount >= Capacity)
            return false;
        values[wCount++] = value;
        return true;
    }
    bool Contains(Value value) const
    {
        for (uint16_t i = 0; i < wCount; ++i)
            if (values[i] == value)
                return true;
        return false;
    }
};

struct ObjectEntry
{
    // Nonzero marks the slot as taken. The other fields mean something only then, which is why
    // each search tests this field before the class ID.
    uint32_t dwInUse = 0;
    uint16_t wClassId = 0;
    ValueList<uint32_t, NB_INSTANCE> instances;
    ValueList<uint16_t, NB_ATTRIBUTE> classAttributes;
    ValueList<uint16_t, NB_ATTRIBUTE> instanceAttributes;
    ServiceTable classServices;
    ServiceTable instanceServices;
};

ObjectEntry gObjects[NB_OBJECT];
uint32_t gListId = 0;
// The one handler for Unconnected Send requests. It is kept outside the table because the
// Connection Manager class gets no ObjectEntry.
ObjServiceHandler gUnconnectedSendHandler = nullptr;

bool PostToStackTask(const uint8_t* bytes, uint32_t length)
{
    return EIP_Layers().postCommandBytes(kCmdUserReply, bytes, length);
}

ObjReplyPoster gReplyPoster = PostToStackTask;
// Requests taken up by ServeRequest whose reply has not yet been passed on. It is atomic because
// serving and replying may run on different threads.
std::atomic<uint32_t> gPending{0};
// Set while a request is served on the stack task itself.
KORVO_STATIC_TLS thread_local bool tServingOnStackTask = false;
std::atomic<uint32_t> gPendingHighest{0};

// The mail of EVT_EIP_APP_OBJ_REQUEST: u16 transaction, u16 class, u16
// size, then the raw request.
constexpr uint32_t kRequestMailHeader = 6;

bool StackReady()
{
    return EIP_Layers().stackState() == MODULE_READY;
}

ObjectEntry* FindEntry(uint16_t classId)
{
    for (ObjectEntry& entry : gObjects)
        if (entry.dwInUse != 0 && entry.wClassId == classId)
            return &entry;
    return nullptr;
}

ObjectEntry* ReadyEntry(uint16_t classId)
{
    // Changes to a class need a ready stack, while serving and deleting use FindEntry directly and
    // so still work in other stack states.
    return StackReady() ? FindEntry(classId) : nullptr;
}

void CountPending()
{
    const uint32_t pending = ++gPending;
    uint32_t highest = gPendingHighest.load();
    // A failed exchange reloads `highest`, so the loop ends once another thread has stored a value
    // at least as large. With pending 5 and highest 3 it tries to store 5; if 6 got there first, 6
    // stays.
    while (pending > highest && !gPendingHighest.compare_exchange_weak(highest, pending)) {
    }
}

void ReleasePending()
{
    uint32_t pending = gPending.load();
    // Stops at zero instead of wrapping. A reply that arrives after OBJ_Init has reset the count
    // would otherwise turn 0 into 4294967295.
    while (pending > 0 && !gPending.compare_exchange_weak(pending, pending - 1)) {
    }
}

void SendErrorReply(uint16_t transaction, uint8_t service, uint8_t status)
{
    uint8_t bytes[4];
    ObjReplyDescriptor reply{bytes, sizeof bytes};
    OBJ_WriteStatusReply(reply, service, status);
    // Error replies take the same way as a handler's reply, so they also release the pending count
    // taken in ServeRequest.
    OBJ_SendReply(transaction, reply);
}

// The checks of a request to an object-API class: 0 and the handler, or
// the status of the error reply.
uint8_t FindHandler(const ObjRequestDescriptor& request, ObjServiceHandler& handler)
{
    const ObjectEntry* entry = FindEntry(request.wClassId);
    if (entry == nullptr)
        return korvo::cip::status::kPathDestinationUnknown;
    // Instance 0 addresses the class itself and uses the class tables. Unlike the instance branch,
    // a Get or Set_Attribute_Single without an attribute in its path is let through to the handler
    // here.
    if (request.dwInstance == 0) {
        handler = entry->classServices.Find(request.byService);
        if (handler == nullptr)
            return korvo::cip::status::kServiceNotSupported;
        if (request.bHasAttribute && !entry->classAttributes.Contains(request.wAttribute))
            return korvo::cip::status::kAttributeNotSupported;
        return korvo::cip::status::kSuccess;
    }
    if (!entry->instances.Contains(request.dwInstance))
        return korvo::cip::status::kPathDestinationUnknown;
    // The service is looked up before the attribute, so a request wrong in both gets the service
    // error.
    handler = entry->instanceServices.Find(request.byService);
    if (handler == nullptr)
        return korvo::cip::status::kServiceNotSupported;
    // Other services may name an attribute too, and then it must be registered. Only the two
    // single-attribute services require one, and without it they fail with a path error.
    if (request.bHasAttribute) {
        if (!entry->instanceAttributes.Contains(request.wAttribute))
            return korvo::cip::status::kAttributeNotSupported;
    } else if (request.byService == korvo::cip::service::kGetAttributeSingle ||
               request.byService == korvo::cip::service::kSetAttributeSingle) {
        return korvo::cip::status::kPathSegmentError;
    }
    return korvo::cip::status::kSuccess;
}

// The raw request taken apart again; false when it does not hold what it
// claims (the router checked it, the mail is checked all the same).
bool DecodeRequest(const uint8_t* raw, uint16_t size, uint16_t classId, ObjRequestDescriptor& request)
{
    korvo::wire::ByteReader reader(raw, size);
    const uint8_t service = reader.u8();
    const uint8_t words = reader.u8();
    const uint8_t* pathBytes = reader.current();
    // The path size counts 16-bit words, so 3 words are 6 bytes. The skip proves that the path
    // lies within the request before it is decoded.
    if (!reader.skip(2u * words))
        return false;
    TS_PathInfo path{};
    CipStatusPair status{};
    if (TS_DecodePaddedPath(&path, words, pathBytes, &status) == 0)
        return false;
    // Parts the path leaves out get defaults: the class from the mail, instance 0 (the class
    // level) and attribute 0. For example, 0E 03 20 01 24 01 30 05 gives service 0x0E, class 1,
    // instance 1, attribute 5, a path length of 6 and no data.
    request.wClassId = (path.wLogicalFlags & kTsLogicalClass) != 0 ? path.wClass : classId;
    request.byService = service;
    request.dwInstance = (path.wLogicalFlags & kTsLogicalInstance) != 0 ? path.dwInstance : 0;
    request.bHasAttribute = (path.wLogicalFlags & kTsLogicalAttribute) != 0;
    request.wAttribute = request.bHasAttribute ? path.wAttribute : 0;
    // Path and data point into the raw request and are not copied, so they are valid only as long
    // as the mail that holds it.
    request.lpbyPath = pathBytes;
    request.wPathLength = static_cast<uint16_t>(2u * words);
    request.lpbyData = reader.current();
    request.wDataLength = static_cast<uint16_t>(reader.remaining());
    return true;
}

void ServeRequest(uint16_t transaction, uint16_t classId, const uint8_t* raw, uint16_t size)
{
    CountPending();
    // Read before decoding so that a request that cannot be decoded still gets a reply naming its
    // service; an empty request uses 0.
    const uint8_t service = size >= 1 ? raw[0] : 0;
    ObjRequestDescriptor request;
    if (!DecodeRequest(raw, size, classId, request)) {
        SendErrorReply(transaction, service, korvo::cip::status::kResourceUnavailable);
        return;
    }
    ObjServiceHandler handler = nullptr;
    // IDs above kAppTransactionLastId mark Unconnected Send requests. They skip the class tables,
    // since the embedded request may name a class that is not registered here.
    if (transaction > kAppTransactionLastId) {
        handler = gUnconnectedSendHandler;
        if (handler == nullptr) {
            SendErrorReply(transaction, service, korvo::cip::status::kServiceNotSupported);
            return;
        }
    } else if (const uint8_t status = FindHandler(request, handler); status != korvo::cip::status::kSuccess) {
        SendErrorReply(transaction, service, status);
        return;
    }
    // This buffer ends with the call. A handler that answers later must build its reply in memory
    // of its own and pass that to OBJ_SendReply.
    uint8_t buffer[korvo::cip::kMaxReplySize];
    ObjReplyDescriptor reply{buffer, korvo::cip::kMaxReplySize};
    const int result = handler(transaction, request, reply);
    // An ordinary request is answered now only on result 1, an Unconnected Send on any nonzero
    // result. A result of 2 therefore defers the first and sends the second; 0 defers both.
    if (result == 1 || (transaction > kAppTransactionLastId && result != 0))
        OBJ_SendReply(transaction, reply);
}

} // namespace

bool OBJ_Init()
{
    // A second start without an exit gives the old list back first.
    if (gListId != 0)
        OBJ_Exit();
    // Every slot is cleared even if no list existed before, so registrations start from an empty
    // table.
    for (ObjectEntry& entry : gObjects)
        entry = ObjectEntry{};
    gUnconnectedSendHandler = nullptr;
    gPending = 0;
    gPendingHighest = 0;
    uint32_t status = 0;
    gListId = 0;
    // Both the return value and the status must report success, as the call can complete with an
    // error status.
    return EMSRV_bCreateUnSolList(&gListId, &status) && status == kEmsrvDone;
}

void OBJ_Exit()
{
    // Classes are unregistered first, while the list they were registered on still exists.
    OBJ_DeleteAllObject();
    uint32_t status = 0;
    if (gListId != 0)
        EMSRV_bFreeUnSolList(gListId, &status);
    gListId = 0;
    gUnconnectedSendHandler = nullptr;
}

bool EIP_CreateObject(uint16_t classId)
{
    if (!StackReady())
        return false;
    // These two classes are accepted without taking a slot or being registered on the list.
    if (classId == korvo::cip::classid::kMessageRouter || classId == korvo::cip::classid::kConnectionManager)
        return true;
    // A class may have one owner only: it is refused when the message server's own list holds it
    // or when the table already does.
    if (EMSRV_IsClassOnList(EMSRV_OwnListId(), classId) || FindEntry(classId) != nullptr) {
        TRACE_Error(" - EIP_CreateObject, wClassID => 0x%x already create !", classId);
        return false;
    }
    for (ObjectEntry& entry : gObjects) {
        if (entry.dwInUse != 0)
            continue;
        uint32_t status = 0;
        // Registration comes before the slot is filled, so a failure leaves the slot free and no
        // half-made entry behind.
        if (!EMSRV_bRegisterClass(classId, gListId, OBJ_NewRequest, &status) || status != kEmsrvDone)
            return false;
        entry = ObjectEntry{};
        entry.dwInUse = 1;
        entry.wClassId = classId;
        return true;
    }
    return false;
}

bool OBJ_DeleteObject(uint16_t classId)
{
    if (classId == korvo::cip::classid::kConnectionManager)
        return true;
    // The stack state is not checked, so classes can still be removed while the stack is not
    // ready, as OBJ_Exit may need.
    ObjectEntry* entry = FindEntry(classId);
    if (entry == nullptr)
        return false;
    uint32_t status = 0;
    EMSRV_bUnRegisterClass(classId, &status);
    *entry = ObjectEntry{};
    return status == kEmsrvDone;
}

bool OBJ_DeleteAllObject()
{
    bool all = true;
    for (ObjectEntry& entry : gObjects)
        if (entry.dwInUse != 0)
            all = OBJ_DeleteObject(entry.wClassId) && all;
    // The call stands left of `&&` so that it runs for every used slot even after an earlier
    // deletion has failed.
    return all;
}

bool EIP_AddClassService(uint16_t classId, uint8_t service, ObjServiceHandler handler)
{
    ObjectEntry* entry = ReadyEntry(classId);
    return entry != nullptr && entry->classServices.Add(service, handler);
}

bool OBJ_AddClassAttribute(uint16_t classId, uint16_t attribute)
{
    ObjectEntry* entry = ReadyEntry(classId);
    return entry != nullptr && entry->classAttributes.Add(attribute);
}

bool EIP_AddInstance(uint16_t classId, uint32_t instance)
{
    if (!StackReady())
        return false;
    // The Connection Manager has no entry to store instances in; instance 1 is accepted as
    // existing and any other is refused.
    if (classId == korvo::cip::classid::kConnectionManager)
        return instance == 1;
    ObjectEntry* entry = FindEntry(classId);
    return entry != nullptr && entry->instances.Add(instance);
}

bool EIP_AddInstanceService(uint16_t classId, uint8_t service, ObjServiceHandler handler)
{
    if (!StackReady())
        return false;
    // Only Unconnected Send is diverted for the Connection Manager. A later registration replaces
    // the handler, unlike in the service tables, where the earlier one stays in effect.
    if (classId == korvo::cip::classid::kConnectionManager &&
        service == korvo::cip::service::kUnconnectedSend) {
        if (handler == nullptr)
            return false;
        uint32_t status = 0;
        EMSRV_EnableUnConnSendServer(&status);
        gUnconnectedSendHandler = handler;
        return true;
    }
    ObjectEntry* entry = FindEntry(classId);
    return entry != nullptr && entry->instanceServices.Add(service, handler);
}

bool EIP_AddInstanceAttribute(uint16_t classId, uint16_t attribute)
{
    ObjectEntry* entry = ReadyEntry(classId);
    return entry != nullptr && entry->instanceAttributes.Add(attribute);
}

// Runs the registration as a chain in which the first failed step keeps the later ones from
// running. The class must be created first, because each later step looks up its entry.
bool OBJ_RegisterStandardObject(const ObjectRegistration& registration)
{
    const uint16_t classId = registration.wClassId;
    bool done = EIP_CreateObject(classId);
    for (const ObjectServiceBinding& binding : registration.classServices)
        done = done && EIP_AddClassService(classId, binding.byService, binding.handler);
    // Class attributes 1 to 3 are registered for every class, whereas the instance attributes run
    // from 1 to the count given. A count of 4 registers 1, 2, 3 and 4.
    for (uint16_t attribute = 1; attribute <= 3; ++attribute)
        done = done && OBJ_AddClassAttribute(classId, attribute);
    done = done && EIP_AddInstance(classId, 1);
    for (const ObjectServiceBinding& binding : registration.instanceServices)
        done = done && EIP_AddInstanceService(classId, binding.byService, binding.handler);
    for (uint16_t attribute = 1; attribute <= registration.wInstanceAttributeCount; ++attribute)
        done = done && EIP_AddInstanceAttribute(classId, attribute);
    if (!done && FindEntry(classId) != nullptr)
        OBJ_DeleteObject(classId);
    return done;
}

namespace {

constexpr uint32_t kErrorNoUnconnectedResource = 125;
constexpr uint32_t kErrorUnconnectedNotPosted = 340;

enum class Posted { Sent, NoMail, NotSent };

// The request mail of a transaction to the application side (served here
// when the build has no application task).
Posted PostRequestMail(uint16_t transaction, uint16_t classId, const uint8_t* raw, uint16_t size)
{
    // The mail belongs to this function until it is posted. After a successful post it must not be
    // touched or freed here; in the other cases it is freed before returning.
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return Posted::NoMail;
    korvo::wire::ByteWriter writer(mail->m_lpbyData, kMailDataAreaSize);
    writer.u16(transaction);
    writer.u16(classId);
    writer.u16(size);
    writer.bytes(raw, size);
    mail->m_dwLen = kRequestMailHeader + size;
    const StackLayers& layers = EIP_Layers();
    if (layers.postToApplication == nullptr) {
        // No application task in this build: the request is served here,
        // and its reply still goes through the stack queue.
        tServingOnStackTask = true;
        OBJ_ProcessRequest(mail);
        tServingOnStackTask = false;
        MAIL_Free(mail);
        return Posted::Sent;
    }
    if (layers.postToApplication(EVT_EIP_APP_OBJ_REQUEST, mail))
        return Posted::Sent;
    MAIL_Free(mail);
    return Posted::NotSent;
}

// The embedded request of an Unconnected Send's data: u8 tick, u8 ticks,
// u16 size, the request, a pad byte when the size is odd, u8 route words,
// u8 reserved, the route. False when the data does not hold them.
bool EmbeddedRequest(const MrRequest& request, const uint8_t*& embedded, uint16_t& size, uint16_t& timeout)
{
    korvo::wire::ByteReader reader(request.lpbyData, request.wDataLength);
    // The two tick bytes are taken together as one 16-bit value and handed on unsplit.
    timeout = reader.u16();
    size = reader.u16();
    embedded = reader.current();
    // The pad byte keeps the route on an even offset. A 5-byte request with one route word needs 2
    // + 2 + 5 + 1 + 1 + 1 + 2 = 14 bytes.
    if (!reader.skip(size) || ((size & 1u) != 0 && !reader.skip(1)))
        return false;
    const uint8_t routeWords = reader.u8();
    reader.skip(1);
    // An embedded request of size 0 is refused even if the rest of the layout fits.
    return !reader.failed() && reader.skip(2u * routeWords) && size != 0;
}

} // namespace

// Queues the request, then takes the queued message back as raw bytes and mails it to the
// application. Result 1 with bReplyDeferred set means that the reply follows through
// OBJ_SendReply.
int OBJ_NewRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    const uint16_t classId = request->stPath.wClass;
    const int queued = EMSRV_QueueRequest(request, classId);
    // When queueing failed or the request was already answered, there is no message to fetch.
    if (queued == 0 || !request->bReplyDeferred)
        return queued;
    // Sized so that the message and its 6-byte header together just fill a mail's data area.
    uint8_t raw[kMailDataAreaSize - kRequestMailHeader];
    uint16_t transaction = 0;
    uint16_t messageClass = 0;
    uint16_t flags = 0;
    uint16_t size = 0;
    // Preset to an error because the call's return value is ignored: a status left untouched then
    // counts as a failure.
    uint32_t status = kEmsrvInternalError;
    EMSRV_bGetUnsolicitedMsg(&transaction, OM_getUnSolRecList(classId), &messageClass, &flags, &size, raw,
                             sizeof raw, &status);
    if (status == kEmsrvDone) {
        if (PostRequestMail(transaction, messageClass, raw, size) == Posted::Sent)
            return 1;
        // Nobody will answer: the transaction is given back at once.
        APP_ReleaseTransaction(APP_FindTransaction(transaction));
    }
    TRACE_Error("OBJ_NewRequest : request not handed to the application (status %u)", status);
    // The frame layer sends nothing while this flag is set, so it is cleared to let the failure be
    // answered now.
    request->bReplyDeferred = false;
    return 0;
}

// Unwraps an Unconnected Send and mails the embedded request under a transaction of its own.
// Problems with the request or with queueing it set a general status and return 1; a missing
// transaction or a mail that could not be handed over returns 0.
int OBJ_NewUnconnectedSend(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    TRACE_Detail(" CM_Receive_Unconnected_Send_Request :");
    const uint8_t* embedded = nullptr;
    uint16_t size = 0;
    uint16_t timeout = 0;
    if (!EmbeddedRequest(*request, embedded, size, timeout)) {
        request->byGeneralStatus = korvo::cip::status::kNotEnoughData;
        return 1;
    }
    AppTransaction* transaction = APP_ReserveTransaction();
    if (transaction == nullptr) {
        TRACE_Error("CM_Receive_Unconnected_Send_Request : Impossible to Reserve Ressource");
        AS_CountError(kErrorNoUnconnectedResource);
        return 0;
    }
    APP_FillTransaction(*transaction, *request);
    const uint16_t id = transaction->wTransactionId;
    // From the reservation on, each failing exit has to release the transaction, or it would stay
    // occupied with no one left to answer it.
    if (!EMSVR_ReceiveUnconnectedSendRequest(embedded, size, id, timeout)) {
        APP_ReleaseTransaction(transaction);
        request->byGeneralStatus = korvo::cip::status::kResourceUnavailable;
        return 1;
    }
    uint8_t raw[kMailDataAreaSize - kRequestMailHeader];
    uint16_t taken = 0;
    uint16_t flags = 0;
    uint16_t length = 0;
    uint32_t status = kEmsrvInternalError;
    EMSRV_bGetUnConnSendMsg(&taken, &flags, &length, raw, sizeof raw, &status);
    if (status != kEmsrvDone) {
        TRACE_Error("CM_Receive_Unconnected_Send_Request, EMSRV_bGetUnConnSendMsg Failed ! nStatus = %d",
                    status);
        // If the call gave no ID, `taken` is still 0 and the transaction reserved above is
        // released instead.
        APP_ReleaseTransaction(APP_FindTransaction(taken != 0 ? taken : id));
        request->byGeneralStatus = korvo::cip::status::kResourceUnavailable;
        return 1;
    }
    // The application tells Unconnected Send requests by their IDs.
    const Posted posted = PostRequestMail(static_cast<uint16_t>(taken + kUnconnectedSendOffset),
                                          korvo::cip::classid::kConnectionManager, raw, length);
    if (posted != Posted::Sent) {
        TRACE_Error(posted == Posted::NoMail ? "OBJ_NewRequest, MAIL_BufferAlloc() Failed !"
                                             : "OBJ_NewRequest : MAIL_Send() Failed !");
        // Only a failed post is counted as an error; a lack of mails is just traced.
        if (posted == Posted::NotSent)
            AS_CountError(kErrorUnconnectedNotPosted);
        APP_ReleaseTransaction(APP_FindTransaction(taken));
        return 0;
    }
    // Set last, so the earlier exits leave the reply to be sent at once.
    request->bReplyDeferred = true;
    return 1;
}

void OBJ_ProcessRequest(StackMail* mail)
{
    if (mail == nullptr)
        return;
    korvo::wire::ByteReader reader(mail->m_lpbyData, mail->m_dwLen);
    const uint16_t transaction = reader.u16();
    const uint16_t classId = reader.u16();
    const uint16_t size = reader.u16();
    const uint8_t* request = reader.current();
    // The size in the header is checked against the mail's real length before the request is
    // served.
    if (reader.skip(size))
        ServeRequest(transaction, classId, request, size);
}

bool OBJ_SendReply(uint16_t transaction, const ObjReplyDescriptor& reply)
{
    if (!EIP_Layers().stateTest(kStateMaskOnline) || reply.lpbyBuffer == nullptr ||
        reply.wLength > korvo::cip::kMaxReplySize)
        return false;
    ReleasePending();
    // Four header bytes and the reply: a 6-byte reply is posted as 10 bytes. OBJ_StackUserReply
    // reads the same layout, so the two must change together.
    uint8_t bytes[4 + korvo::cip::kMaxReplySize];
    korvo::wire::ByteWriter writer(bytes, sizeof bytes);
    writer.u16(transaction);
    writer.u16(reply.wLength);
    writer.bytes(reply.lpbyBuffer, reply.wLength);
    return gReplyPoster(bytes, 4u + reply.wLength);
}

void OBJ_SetReplyPoster(ObjReplyPoster poster)
{
    // Null restores the default, so the poster can be called without a check.
    gReplyPoster = poster != nullptr ? poster : PostToStackTask;
}

uint32_t OBJ_StackUserReply(const void* data, uint32_t)
{
    const auto* mail = static_cast<const StackMail*>(data);
    // Four bytes are the least a reply mail can hold: the transaction and the length.
    if (mail == nullptr || mail->m_dwLen < 4)
        return 0;
    korvo::wire::ByteReader reader(mail->m_lpbyData, mail->m_dwLen);
    const uint16_t transaction = reader.u16();
    const uint16_t length = reader.u16();
    const uint8_t* reply = reader.current();
    if (!reader.skip(length))
        return 0;
    uint32_t status = kEmsrvInternalError;
    EMSRV_DispatchReply(transaction, reply, length, &status);
    return status == kEmsrvDone ? 1 : 0;
}

// Writes the first used entry at or after `start`. Its slot index comes first in the data, so a
// caller walks the table by asking again with that index plus 1.
bool OBJ_GetObjectList(uint16_t start, uint8_t* buffer, uint16_t capacity, uint16_t* length,
                       uint8_t* generalStatus, uint16_t* extendedStatus)
{
    if (buffer == nullptr || length == nullptr || generalStatus == nullptr || extendedStatus == nullptr)
        return false;
    *length = 0;
    *extendedStatus = 0;
    uint32_t index = start;
    while (index < NB_OBJECT && gObjects[index].dwInUse == 0)
        ++index;
    if (start > NB_OBJECT || index >= NB_OBJECT) {
        *generalStatus = korvo::cip::status::kNoMoreEntries;
        return true;
    }
    const ObjectEntry& entry = gObjects[index];
    std::vector<uint8_t> out;
    korvo::wire::ByteWriter writer(out);
    auto put16 = [&writer](uint32_t value) { writer.u16le(static_cast<uint16_t>(value)); };
    auto put32 = [&writer](uint32_t value) { writer.u32le(value); };
    put16(index);
    put16(entry.wClassId);
    // The fixed capacities come before the used counts. An entry with 1 instance, 3 class
    // attributes, 2 instance attributes, 1 class service and 2 instance services takes 14 + 6 + 8
    // + 6 + 3 + 4 = 41 bytes.
    put16(NB_INSTANCE);
    put16(NB_SERVICE);
    put16(NB_ATTRIBUTE);
    put16(NB_ATTRIBUTE);
    put16(NB_SERVICE);
    put16(entry.instances.wCount);
    for (uint16_t i = 0; i < entry.instances.wCount; ++i)
        put32(entry.instances.values[i]);
    put16(entry.classAttributes.wCount);
    for (uint16_t i = 0; i < entry.classAttributes.wCount; ++i)
        put16(entry.classAttributes.values[i]);
    put16(entry.instanceAttributes.wCount);
    for (uint16_t i = 0; i < entry.instanceAttributes.wCount; ++i)
        put16(entry.instanceAttributes.values[i]);
    put16(entry.classServices.wCount);
    out.insert(out.end(), entry.classServices.abyCodes,
               entry.classServices.abyCodes + entry.classServices.wCount);
    put16(entry.instanceServices.wCount);
    out.insert(out.end(), entry.instanceServices.abyCodes,
               entry.instanceServices.abyCodes + entry.instanceServices.wCount);
    // Extended status 1 tells the caller that at least one more used slot follows this one.
    for (uint32_t next = index + 1; next < NB_OBJECT; ++next)
        if (gObjects[next].dwInUse != 0)
            *extendedStatus = 1;
    *generalStatus = korvo::cip::status::kSuccess;
    // The entry is built in full before its size is compared, so the caller's buffer gets a whole
    // entry or nothing. The length then stays 0, while the extended status still tells whether
    // more entries follow.
    if (out.size() > capacity) {
        *generalStatus = korvo::cip::status::kReplyDataTooLarge;
        return true;
    }
    std::memcpy(buffer, out.data(), out.size());
    *length = static_cast<uint16_t>(out.size());
    return true;
}

bool OBJ_ServingOnStackTask()
{
    return tServingOnStackTask;
}

uint32_t OBJ_PendingCount()
{
    return gPending.load();
}

uint32_t OBJ_PendingHighest()
{
    return gPendingHighest.load();
}
