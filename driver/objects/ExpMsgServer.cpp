// The explicit-message server's lists and reply sending.

#include "ExpMsgServer.h"

#include "DiagExplicit.h"

#include "AppTransactions.h"
#include "wire/CipVocabulary.h"
#include "MrRequest.h"

#include "../network/PfFrame.h"
#include "wire/ByteReader.h"
#include "../os/buffers/Memory.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "../network/NetMail.h"

#include <algorithm>
#include <cstring>

namespace {

// Every queued message keeps its own copy of the request: the mail it came
// in goes back to the pool once the request is queued.
constexpr uint32_t kMessageCapacity = kMailDataAreaSize;

// One slot of the ring. lpbyData points into the ring's own block, so a Message copied out by Pop
// still refers to a slot that a later Push may overwrite; readers use the bytes copied to their
// buffer instead.
struct Message
{
    uint8_t* lpbyData = nullptr;
    uint16_t wSize = 0;
    uint16_t wTransactionId = 0;
    uint16_t wValue = 0; // class ID, or the Connection Manager's value
};

// A fixed ring of messages with an overflow flag.
class MessageQueue
{
public:
    // Makes one block for all slots and empties the ring. A block already held is not freed here,
    // so Destroy must come first; EMSRV_Init sees to that by calling EMSRV_Exit.
    bool Create()
    {
        m_storage = static_cast<uint8_t*>(AS_AllocateMemory(kMessageCapacity * kEmsrvMessagesPerList));
        if (m_storage == nullptr)
            return false;
        // Slot i starts at i * kMessageCapacity and keeps that address; as the ring turns, only
        // m_first and m_count move.
        for (uint32_t i = 0; i < kEmsrvMessagesPerList; ++i)
            m_messages[i].lpbyData = m_storage + i * kMessageCapacity;
        m_first = 0;
        m_count = 0;
        m_overflow = false;
        return true;
    }
    // Can be called repeatedly or before Create. The null storage it leaves makes Push and Pop
    // refuse.
    void Destroy()
    {
        if (m_storage != nullptr)
            AS_FreeMemory(m_storage);
        m_storage = nullptr;
        m_count = 0;
    }
    bool Full() const { return m_count >= kEmsrvMessagesPerList; }
    // For a caller that turns a message away before reaching Push, as EMSRV_QueueRequest does, so
    // that the reader still learns of the loss.
    void MarkOverflow() { m_overflow = true; }
    // Copies the bytes into the next free slot. Any refusal, whether for missing storage, a full
    // ring or an oversized message, sets the overflow flag and leaves the queued messages alone.
    bool Push(const uint8_t* bytes, uint16_t size, uint16_t transaction, uint16_t value)
    {
        if (m_storage == nullptr || Full() || size > kMessageCapacity) {
            m_overflow = true;
            return false;
        }
        // The free slot follows the newest message and wraps round: in a ring of 10 slots, first 9
        // and count 3 give slot 2.
        Message& message = m_messages[(m_first + m_count) % kEmsrvMessagesPerList];
        std::memcpy(message.lpbyData, bytes, size);
        message.wSize = size;
        message.wTransactionId = transaction;
        message.wValue = value;
        ++m_count;
        return true;
    }
    // The oldest message copied out; the status of a failure.
    uint32_t Pop(Message& out, uint8_t* data, uint16_t capacity, uint16_t& flags)
    {
        if (m_storage == nullptr || m_count == 0)
            return kEmsrvEmpty;
        const Message& message = m_messages[m_first];
        // The message leaves the ring before its size is checked, so one that does not fit the
        // caller's buffer is not offered again. The reference above stays valid because the slot
        // itself is not cleared.
        m_first = (m_first + 1) % kEmsrvMessagesPerList;
        --m_count;
        // The waiting flag is worked out after the count has dropped, so it speaks of the messages
        // behind this one. Both flags are set even if the copy below is refused.
        flags = static_cast<uint16_t>((m_overflow ? kEmsrvFlagMessageLost : 0) |
                                      (m_count != 0 ? kEmsrvFlagMoreWaiting : 0));
        // A loss is reported once, with the next message taken. An empty ring returns earlier and
        // keeps the flag for later.
        m_overflow = false;
        if (message.wSize == 0 || data == nullptr || message.wSize > capacity)
            return kEmsrvInternalError;
        std::memcpy(data, message.lpbyData, message.wSize);
        out = message;
        return kEmsrvDone;
    }
    void Clear()
    {
        m_count = 0;
        m_overflow = false;
    }

private:
    // Owned by the ring, yet copied as a plain pointer when a record is assigned; see EMSRV_Exit
    // for the order this requires.
    uint8_t* m_storage = nullptr;
    Message m_messages[kEmsrvMessagesPerList];
    uint32_t m_first = 0;
    uint32_t m_count = 0;
    bool m_overflow = false;
};

} // namespace

// One message list. Class registrations and requests hold pointers to these records, so they stay
// in place in gLists and bUsed tells whether one is live.
struct EmsrvListRecord
{
    bool bUsed = false;
    MessageQueue queue;
    uint32_t dwListId = 0;
    // Classes registered on this list; while it is not 0, EMSRV_bFreeUnSolList refuses to free the
    // record.
    uint16_t wClassCount = 0;
};

namespace {

EmsrvListRecord gLists[kEmsrvListCount];
// Starts at 1 because 0 stands for "no list" in FindList and EMSRV_IsClassOnList.
uint32_t gNextListId = 1;
uint32_t gOwnListId = 0;
MessageQueue gUnconnectedSend;
bool gUnconnectedSendCreated = false;
// Only reported by EMSRV_UnConnSendServerOn; queueing depends on gUnconnectedSendCreated instead.
bool gUnconnectedSendOn = false;

EmsrvListRecord* FindList(uint32_t listId)
{
    if (listId == 0)
        return nullptr;
    for (EmsrvListRecord& record : gLists)
        if (record.bUsed && record.dwListId == listId)
            return &record;
    return nullptr;
}

// Stores the outcome where the caller wants one. The list, class and reply functions return true
// even on failure, so this status is what tells success from failure.
uint32_t Report(uint32_t* status, uint32_t value)
{
    if (status != nullptr)
        *status = value;
    return value;
}

// Declared ahead so that gReplySender can start out with it.
bool FrameLayerSender(const AppTransaction& transaction, const EmsrvReplyParts& parts);
EmsrvReplySender gReplySender = FrameLayerSender;

// The answer of a target request whose mail is gone: a fresh mail to the
// same session, with the request's sender context.
StackMail* PrepareReplyMail(const AppTransaction& transaction)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return nullptr;
    MAIL_Prepare(mail, kMailTcpReserve);
    const MailReturnAddress& address = transaction.stAddress;
    mail->m_wCtrl = kNetEventTargetAnswer;
    mail->lpDeviceParPtr = address.lpDevice;
    mail->lpSession = address.lpSession;
    std::memcpy(mail->m_abySenderContext, address.abySenderContext, sizeof mail->m_abySenderContext);
    mail->m_dwSessionHandle = address.dwSessionHandle;
    mail->m_dwPeerIp = address.dwPeerIp;
    mail->m_wPeerPort = address.wPeerPort;
    return mail;
}

// Builds the reply in a new mail and sends it. The mail belongs to this function until it is
// passed to AM_SendNetMail.
bool FrameLayerSender(const AppTransaction& transaction, const EmsrvReplyParts& parts)
{
    StackMail* mail = PrepareReplyMail(transaction);
    if (mail == nullptr)
        return false;
    PfFrame frame;
    PF_StartFrame(frame, mail);
    frame.wProtocol = kPfProtocolTcp;
    frame.wCommand = transaction.stFrame.wCommand;
    frame.wSequenceCount = transaction.stFrame.wSequenceCount;
    PfReplyHeader header;
    header.service = parts.byService;
    header.generalStatus = parts.byGeneralStatus;
    // The frame layer's reply header carries one status word.
    header.additionalWords = parts.byWordCount != 0 ? 1 : 0;
    header.additionalStatus = parts.awWords[0];
    PfConnection connection;
    connection.established = true;
    connection.connectionIdOT = transaction.dwConnectionId;
    // A null connection makes this an unconnected reply; the header room below follows the same
    // choice.
    const PfConnection* through = transaction.bConnected ? &connection : nullptr;
    const uint16_t cpfRoom = transaction.bConnected ? kPfConnectedHeaderSize : kPfUnconnectedHeaderSize;
    // The 4 bytes are service, reserved byte, general status and word count, with 2 more for a
    // status word: cpfRoom + 6 when there is one. The chain stops at the first failure, so one
    // cleanup serves all three steps.
    const bool built = PF_Reserve(frame, static_cast<uint16_t>(cpfRoom + 4 + 2 * header.additionalWords)) &&
                       PF_Append(frame, parts.lpbyData, parts.wDataLength) &&
                       PF_BuildResponse(frame, through, header);
    if (!built) {
        MAIL_Free(mail);
        return false;
    }
    // A failed post frees the mail itself.
    return AM_SendNetMail(mail);
}

// Common end of both reply paths: finds the waiting transaction, splits the application's bytes,
// sends them and releases the transaction. It returns true in every case and leaves the outcome in
// status.
bool ReplyOnTransaction(uint16_t transactionId, uint16_t size, const uint8_t* reply, uint32_t* status)
{
    AppTransaction* transaction = APP_FindTransaction(transactionId);
    if (transaction == nullptr) {
        TRACE_Error("Application not found ");
        Report(status, kEmsrvApplicationNotFound);
        return true;
    }
    // The transaction stays reserved here, so the application can still answer with a shorter
    // reply.
    if (size > transaction->wMaxReplySize) {
        Report(status, kEmsrvReplyTooLarge);
        return true;
    }
    EmsrvReplyParts parts;
    // A malformed reply and a failed send end alike: the transaction is released and cannot be
    // answered again.
    if (!EMSRV_SplitReply(reply, size, parts) || !gReplySender(*transaction, parts)) {
        APP_ReleaseTransaction(transaction);
        Report(status, kEmsrvInternalError);
        return true;
    }
    // Needs the session handle in the transaction, so it must run before the release.
    DIAG_EmResponseSent(DIAG_EmSessionDevice(transaction->stAddress.dwSessionHandle), parts.byGeneralStatus,
                        parts.byWordCount != 0 ? parts.awWords[0] : 0);
    APP_ReleaseTransaction(transaction);
    Report(status, kEmsrvDone);
    return true;
}

} // namespace

// Starts from a full EMSRV_Exit, so it can be run again. The server's own list is created first
// and therefore gets ID 1.
bool EMSRV_Init()
{
    EMSRV_Exit();
    uint32_t status = 0;
    // The create call returns true even when it fails, so the status comparison is the test that
    // counts.
    if (!EMSRV_bCreateUnSolList(&gOwnListId, &status) || status != kEmsrvDone)
        return false;
    gUnconnectedSendCreated = gUnconnectedSend.Create();
    if (!gUnconnectedSendCreated) {
        EMSRV_Exit();
        return false;
    }
    if (TRACE_Enabled(kTraceLevelDetail))
        TRACE_Detail(" - EM Server -> Dynamic List Created");
    return true;
}

void EMSRV_Exit()
{
    for (EmsrvListRecord& record : gLists) {
        // The ring must be destroyed before the record is overwritten: the assignment replaces the
        // storage pointer, and the block could no longer be freed.
        record.queue.Destroy();
        record = EmsrvListRecord{};
    }
    gUnconnectedSend.Destroy();
    gUnconnectedSendCreated = false;
    gUnconnectedSendOn = false;
    gOwnListId = 0;
    // Numbering restarts, so a list ID kept from before may name a different list after the next
    // EMSRV_Init.
    gNextListId = 1;
}

uint32_t EMSRV_OwnListId()
{
    return gOwnListId;
}

// Takes the first unused record. Running out of records and running out of memory both report
// kEmsrvEmpty, and listId is then left unwritten.
bool EMSRV_bCreateUnSolList(uint32_t* listId, uint32_t* status)
{
    for (EmsrvListRecord& record : gLists) {
        if (record.bUsed)
            continue;
        if (!record.queue.Create()) {
            Report(status, kEmsrvEmpty);
            return true;
        }
        // Marked used only once the ring exists, so a failed allocation leaves the record free.
        record.bUsed = true;
        // The ID comes from a counter, not from the record's position, so the ID of a freed list
        // does not match the next list placed in the same record.
        record.dwListId = gNextListId++;
        record.wClassCount = 0;
        if (listId != nullptr)
            *listId = record.dwListId;
        Report(status, kEmsrvDone);
        return true;
    }
    Report(status, kEmsrvEmpty);
    return true;
}

bool EMSRV_bFreeUnSolList(uint32_t listId, uint32_t* status)
{
    EmsrvListRecord* record = FindList(listId);
    if (record == nullptr) {
        Report(status, kEmsrvListNotFound);
        return true;
    }
    // Registered classes still hold a pointer to this record, so they must be unregistered first.
    if (record->wClassCount != 0) {
        Report(status, kEmsrvEmpty);
        return true;
    }
    record->queue.Destroy();
    *record = EmsrvListRecord{};
    Report(status, kEmsrvDone);
    return true;
}

// Puts a class on a list. The registration carries both the record and its ID: queueing works with
// the record pointer, while unregistering and EMSRV_IsClassOnList look at the ID.
bool EMSRV_bRegisterClass(uint16_t classId, uint32_t listId, OmServiceEntry handler, uint32_t* status)
{
    EmsrvListRecord* record = FindList(listId);
    if (record == nullptr) {
        Report(status, kEmsrvListNotFound);
        return true;
    }
    OmRegistration registration;
    registration.wClassId = classId;
    registration.serviceEntry = handler;
    registration.wMaxInstances = 1;
    registration.wInstanceSize = 32;
    registration.listRecord = record;
    registration.dwListId = listId;
    if (!OM_RegisterObject(registration)) {
        Report(status, kEmsrvEmpty);
        return true;
    }
    // Counted only after the registration succeeded; otherwise a refused class would keep the list
    // from being freed.
    ++record->wClassCount;
    Report(status, kEmsrvDone);
    return true;
}

bool EMSRV_bUnRegisterClass(uint16_t classId, uint32_t* status)
{
    // Read before the class is unregistered, since the lookup goes by the registration. 0 means
    // the class is on no list, and it is then left registered.
    const uint32_t listId = OM_getUnSolRecList(classId);
    if (listId == 0) {
        Report(status, kEmsrvApplicationNotFound);
        return true;
    }
    EmsrvListRecord* record = FindList(listId);
    OM_UnRegisterObject(classId);
    if (record == nullptr) {
        Report(status, kEmsrvListNotFound);
        return true;
    }
    // Keeps the unsigned count from wrapping from 0 to 65535.
    if (record->wClassCount > 0)
        --record->wClassCount;
    Report(status, kEmsrvDone);
    return true;
}

bool EMSRV_IsClassOnList(uint32_t listId, uint16_t classId)
{
    // List 0 is ruled out first, since a class without a list also yields 0 and would otherwise
    // match.
    return listId != 0 && OM_IsRegistered(classId) && OM_getUnSolRecList(classId) == listId;
}

// Queues a request for the application and defers its reply. It returns 1 when the request is
// settled here, either queued or refused with a general status, and 0 when no transaction could be
// reserved.
int EMSRV_QueueRequest(MrRequest* request, uint16_t classId)
{
    EmsrvListRecord* record = request->lpstListRecord;
    if (record == nullptr || !record->bUsed) {
        request->byGeneralStatus = korvo::cip::status::kResourceUnavailable;
        return 1;
    }
    // Tested before a transaction is reserved, so a full list does not use one up.
    if (record->queue.Full()) {
        record->queue.MarkOverflow();
        request->byGeneralStatus = korvo::cip::status::kResourceUnavailable;
        return 1;
    }
    AppTransaction* transaction = APP_ReserveTransaction();
    if (transaction == nullptr) {
        TRACE_Error("OBJ_NewRequest : Impossible to Reserve Ressource");
        return 0;
    }
    // Filled before the push, so no queued message refers to a transaction without its reply
    // address.
    APP_FillTransaction(*transaction, *request);
    if (!record->queue.Push(request->lpbyRequest, request->wRequestLength, transaction->wTransactionId,
                            classId)) {
        // Push can still refuse an oversized request. Nobody would ever answer this transaction,
        // so it is given back at once.
        APP_ReleaseTransaction(transaction);
        request->byGeneralStatus = korvo::cip::status::kResourceUnavailable;
        return 1;
    }
    // No answer is due now; it is sent when the application replies with the transaction ID queued
    // beside the message.
    request->bReplyDeferred = true;
    return 1;
}

int EMSRV_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    return EMSRV_QueueRequest(request, request->stPath.wClass);
}

// Attaches the server's own list to a request, which EMSRV_QueueRequest needs to find its ring.
// Fails while EMSRV_Init has not created that list.
bool EMSRV_SetListParams(MrRequest* request)
{
    EmsrvListRecord* record = FindList(gOwnListId);
    if (request == nullptr || record == nullptr)
        return false;
    request->lpstListRecord = record;
    return true;
}

// Hands the oldest message of a list to the application and returns its size, or 0 with the reason
// in status. The transaction ID is what the application must quote in its reply.
uint16_t EMSRV_bGetUnsolicitedMsg(uint16_t* transaction, uint32_t listId, uint16_t* classId, uint16_t* flags,
                                  uint16_t* size, uint8_t* data, uint16_t capacity, uint32_t* status)
{
    EmsrvListRecord* record = FindList(listId);
    if (record == nullptr) {
        Report(status, kEmsrvListNotFound);
        return 0;
    }
    Message message;
    uint16_t messageFlags = 0;
    const uint32_t result = record->queue.Pop(message, data, capacity, messageFlags);
    // Written even when Pop fails, because Pop has already cleared the overflow it reports here.
    if (flags != nullptr)
        *flags = messageFlags;
    if (result != kEmsrvDone) {
        Report(status, result);
        return 0;
    }
    if (transaction != nullptr)
        *transaction = message.wTransactionId;
    if (classId != nullptr)
        *classId = message.wValue;
    if (size != nullptr)
        *size = message.wSize;
    Report(status, kEmsrvDone);
    return message.wSize;
}

bool EMSRV_EnableUnConnSendServer(uint32_t* status)
{
    gUnconnectedSendOn = true;
    Report(status, kEmsrvDone);
    return true;
}

bool EMSRV_UnConnSendServerOn()
{
    return gUnconnectedSendOn;
}

// Queues a copy under a transaction ID chosen by the caller; unlike EMSRV_QueueRequest, it
// reserves no transaction itself.
bool EMSVR_ReceiveUnconnectedSendRequest(const uint8_t* request, uint16_t size, uint16_t transaction,
                                         uint16_t value)
{
    if (!gUnconnectedSendCreated || request == nullptr || size == 0)
        return false;
    return gUnconnectedSend.Push(request, size, transaction, value);
}

// Works like EMSRV_bGetUnsolicitedMsg on the single unconnected send ring, so no list ID is
// needed.
uint16_t EMSRV_bGetUnConnSendMsg(uint16_t* transaction, uint16_t* flags, uint16_t* size, uint8_t* data,
                                 uint16_t capacity, uint32_t* status)
{
    Message message;
    uint16_t messageFlags = 0;
    const uint32_t result = gUnconnectedSend.Pop(message, data, capacity, messageFlags);
    if (flags != nullptr)
        *flags = messageFlags;
    if (result != kEmsrvDone) {
        Report(status, result);
        return 0;
    }
    if (transaction != nullptr)
        *transaction = message.wTransactionId;
    if (size != nullptr)
        *size = message.wSize;
    Report(status, kEmsrvDone);
    return message.wSize;
}

// Splits service, reserved byte, general status, word count, status words and data. The bytes 8E
// 00 05 01 00 00 give service 0x8E, status 5, one word of 0 and no data. The data pointer refers
// to the caller's buffer, so parts must not outlive it.
bool EMSRV_SplitReply(const uint8_t* reply, uint16_t size, EmsrvReplyParts& parts)
{
    parts = EmsrvReplyParts{};
    korvo::wire::ByteReader reader(reply, size);
    const uint8_t service = reader.u8();
    reader.skip(1);
    const uint8_t generalStatus = reader.u8();
    const uint8_t words = reader.u8();
    if (reader.failed())
        return false;
    parts.byService = service;
    parts.byGeneralStatus = generalStatus;
    if (parts.byGeneralStatus == korvo::cip::status::kSuccess) {
        // A success carries no status words: everything after the header
        // is data.
        parts.lpbyData = reader.current();
        parts.wDataLength = static_cast<uint16_t>(reader.remaining());
        return true;
    }
    // The copy stays at the first status word while the original moves past all of them. Words
    // beyond kEmsrvMaxStatusWords are dropped, yet the data still starts in the right place: five
    // words always skip 10 bytes.
    korvo::wire::ByteReader statusWords = reader;
    if (!reader.skip(2u * words))
        return false;
    parts.byWordCount = std::min(words, kEmsrvMaxStatusWords);
    for (uint8_t i = 0; i < parts.byWordCount; ++i)
        parts.awWords[i] = statusWords.u16();
    parts.lpbyData = reader.current();
    parts.wDataLength = static_cast<uint16_t>(reader.remaining());
    return true;
}

bool EMSRV_bReplyUnsolicitedMsg(uint16_t transaction, uint16_t size, const uint8_t* reply, uint32_t* status)
{
    return ReplyOnTransaction(transaction, size, reply, status);
}

bool EMSRV_bReplyUnConnSendMsg(uint16_t transaction, uint16_t size, const uint8_t* reply, uint32_t* status)
{
    return ReplyOnTransaction(transaction, size, reply, status);
}

// Tells the two kinds of request apart by ID alone. Above kAppTransactionLastId the offset is
// taken off first, so kUnconnectedSendOffset + 3 answers transaction 3.
bool EMSRV_DispatchReply(uint16_t transaction, const uint8_t* reply, uint16_t size, uint32_t* status)
{
    if (transaction <= kAppTransactionLastId)
        return EMSRV_bReplyUnsolicitedMsg(transaction, size, reply, status);
    return EMSRV_bReplyUnConnSendMsg(static_cast<uint16_t>(transaction - kUnconnectedSendOffset), size, reply,
                                     status);
}

// Replaces the way replies leave; null brings back FrameLayerSender, so gReplySender is never
// null. A sender that returns false makes the reply end in kEmsrvInternalError.
void EMSRV_SetReplySender(EmsrvReplySender sender)
{
    gReplySender = sender != nullptr ? sender : FrameLayerSender;
}
