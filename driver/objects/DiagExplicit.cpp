// The explicit-message diagnostic records and their snapshots.

#include "DiagExplicit.h"

#include "MrReply.h"
#include "MrRequest.h"
#include "ObjectManager.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

#include <cstring>
#include <vector>

namespace {

namespace cip = korvo::cip;

constexpr uint16_t kEmdClass = 0x303;
constexpr uint16_t kEmdlClass = 0x304;
constexpr uint16_t kEmdRevision = 2;
constexpr uint16_t kEmdlRevision = 1;
constexpr uint16_t kEmdInstanceSize = 2;
constexpr uint16_t kEmdRoleClient = 1;
constexpr uint16_t kEmdRoleServer = 2;
constexpr uint16_t kEmdTargetPort = 44818;
constexpr uint8_t kEmdlCreate = 0x08;
constexpr uint8_t kEmdlDelete = 0x09;
constexpr uint8_t kEmdlRead = 0x4B;
// The record's two-byte instance number and its 40 bytes, 42 in all.
constexpr uint32_t kEmdlEntrySize = 2 + kEmDiagRecordSize;
constexpr uint32_t kEmdlPageLimit = 501;
constexpr uint16_t kEmdlHighestStart = 385;
constexpr uint16_t kEmdlMoreEntries = 0x0001;
constexpr uint16_t kEmdlOutOfDate = 0x8000;

// The working form of a record. The compiler may pad it between 16-bit and 32-bit fields, so it is
// not copied to the wire as it stands; WriteRecord sets the layout.
struct EmDiagRecord
{
    uint16_t inUse;
    uint16_t role;
    uint16_t connected;
    uint32_t connectionId;
    uint32_t originatorIp;
    uint16_t originatorPort;
    uint32_t otherConnectionId;
    uint32_t targetIp;
    uint16_t targetPort;
    uint32_t sent;
    uint32_t received;
    uint16_t lastGeneral;
    uint32_t lastExtended;
};

// One snapshot (the 0x304 instance block).
struct EmDiagSnapshot
{
    // The number of entries filled. Entries are packed from index 0, so an entry's index says
    // nothing about its device; the numbers array does.
    uint16_t count;
    uint32_t valid;
    uint16_t numbers[kEmDiagRecordCount];
    uint8_t records[kEmDiagRecordCount][kEmDiagRecordSize];
};

EmDiagRecord gEmRecords[kEmDiagRecordCount];
OmClassData gEmdClass;
OmClassData gEmdlClass;

// Device 129 is index 0 and device 308 is index 179, while the matching instances of class 0x303
// are 1 and 180.
EmDiagRecord* RecordOf(uint16_t device)
{
    if (device < kEmDiagFirstDevice || device >= kEmDiagFirstDevice + kEmDiagRecordCount)
        return nullptr;
    return &gEmRecords[device - kEmDiagFirstDevice];
}

// Only a record's first use makes the snapshots out of date. Later traffic changes its counters
// without touching them, so a valid snapshot means that the set of devices is still the same, not
// that its figures are current.
void MarkInUse(EmDiagRecord& record)
{
    if (record.inUse != 0)
        return;
    record.inUse = 1;
    DIAG_EmInvalidateSnapshots();
}

// The order of the writes is the wire layout: five fields up to the originator's address make 14
// bytes, and the rest brings it to 40. A field added here must be matched in kEmDiagRecordSize.
void WriteRecord(const EmDiagRecord& record, uint8_t* out40)
{
    korvo::wire::ByteWriter out(out40, kEmDiagRecordSize);
    out.u16(record.inUse);
    out.u16(record.role);
    out.u16(record.connected);
    out.u32(record.connectionId);
    out.u32(record.originatorIp);
    out.u16(record.originatorPort);
    out.u32(record.otherConnectionId);
    out.u32(record.targetIp);
    out.u16(record.targetPort);
    out.u32(record.sent);
    out.u32(record.received);
    out.u16(record.lastGeneral);
    out.u32(record.lastExtended);
}

EmDiagSnapshot* Snapshot(uint32_t instance)
{
    // The range is tested on the full 32-bit number. Cast first, instance 65537 would turn into 1
    // and reach the wrong snapshot.
    if (instance < 1 || instance > kEmDiagSnapshots)
        return nullptr;
    return static_cast<EmDiagSnapshot*>(OM_GetObject(kEmdlClass, static_cast<uint16_t>(instance)));
}

void RecomputeHighest()
{
    gEmdlClass.wMaxInstance = 0;
    // Runs upwards, so the last snapshot found wins: with only 1 left the highest is 1, and with
    // none it stays 0.
    for (uint16_t instance = 1; instance <= kEmDiagSnapshots; ++instance)
        if (Snapshot(instance) != nullptr)
            gEmdlClass.wMaxInstance = instance;
}

int CreateSnapshot(MrRequest* request)
{
    uint16_t instance = 1;
    // Takes the lowest free number, so a deleted snapshot's number is used again. With both taken
    // the loop ends at 3, which the next step turns into a refusal.
    while (instance <= kEmDiagSnapshots && Snapshot(instance) != nullptr)
        ++instance;
    auto* snapshot = instance <= kEmDiagSnapshots
                         ? static_cast<EmDiagSnapshot*>(OM_CreateObject(kEmdlClass, instance))
                         : nullptr;
    if (snapshot == nullptr)
        return MR_AnswerStatus(request, cip::status::kResourceUnavailable);
    // Copies the records in their wire form, so a client that reads page by page gets figures from
    // one moment while the live counters go on. Unused records are skipped: with only records 0
    // and 5 in use, the numbers are 1 and 6 and the count is 2.
    for (uint16_t i = 0; i < kEmDiagRecordCount; ++i) {
        if (gEmRecords[i].inUse == 0)
            continue;
        snapshot->numbers[snapshot->count] = static_cast<uint16_t>(i + 1);
        WriteRecord(gEmRecords[i], snapshot->records[snapshot->count]);
        ++snapshot->count;
    }
    snapshot->valid = 1;
    // The client needs this number, low byte first, to read the snapshot and to delete it.
    const uint8_t answer[2] = {static_cast<uint8_t>(instance), static_cast<uint8_t>(instance >> 8)};
    return MR_AnswerData(request, answer, sizeof answer);
}

// Entries of 42 bytes from start, added while those already added take at
// most 501 bytes.
int ReadSnapshot(MrRequest* request, const EmDiagSnapshot& snapshot)
{
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    const uint16_t start = in.u16();
    const uint16_t count = in.u16();
    if (in.failed())
        return MR_AnswerStatus(request, cip::status::kNotEnoughData);
    // A count of 0 asks for everything from start onwards. The sum is formed in 32 bits, so a
    // large start and count cannot wrap round and pass the range test.
    const uint32_t end = count == 0 ? snapshot.count : static_cast<uint32_t>(start) + count;
    // An empty snapshot has no valid start, so even a read from 0 is refused.
    if (start >= snapshot.count || start > kEmdlHighestStart || end > snapshot.count)
        return MR_AnswerStatus(request, cip::status::kInvalidParameterValue);
    // The first two bytes are kept for the entry count, which is known only after the loop.
    std::vector<uint8_t> bytes(2, 0);
    uint32_t index = start;
    // The limit is tested before an entry is added, so the last one may pass it: 11 entries take
    // 462 bytes, a twelfth is added to make 504, and the loop stops. A client reads on from start
    // plus the returned count.
    while (index < end && bytes.size() - 2 <= kEmdlPageLimit) {
        const uint16_t number = snapshot.numbers[index];
        bytes.push_back(static_cast<uint8_t>(number));
        bytes.push_back(static_cast<uint8_t>(number >> 8));
        bytes.insert(bytes.end(), snapshot.records[index], snapshot.records[index] + kEmDiagRecordSize);
        ++index;
    }
    const uint16_t entries = static_cast<uint16_t>((bytes.size() - 2) / kEmdlEntrySize);
    bytes[0] = static_cast<uint8_t>(entries);
    bytes[1] = static_cast<uint8_t>(entries >> 8);
    MR_AnswerData(request, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Set only after the answer succeeded, so that these flags do not overwrite the extended
    // status of a failed one. A page that leaves entries over from an outdated snapshot gives
    // 0x8001.
    if (request->byGeneralStatus == cip::status::kSuccess)
        request->wExtendedStatus = static_cast<uint16_t>((index < end ? kEmdlMoreEntries : 0) |
                                                         (snapshot.valid == 0 ? kEmdlOutOfDate : 0));
    return 1;
}

bool RegisterEmClass(uint16_t classId, OmClassData& data, uint16_t revision, OmServiceEntry entry,
                     uint16_t instances, uint16_t size)
{
    data = OmClassData{};
    data.wRevision = revision;
    OmRegistration registration;
    registration.wClassId = classId;
    registration.serviceEntry = entry;
    registration.wMaxInstances = instances;
    registration.wInstanceSize = size;
    // The class data is handed over by address and read again in class-level answers, so it must
    // be an object that outlives this call, as both globals do.
    registration.classData = &data;
    return OM_RegisterObject(registration);
}

} // namespace

bool EMD_Init()
{
    std::memset(gEmRecords, 0, sizeof gEmRecords);
    if (!RegisterEmClass(kEmdClass, gEmdClass, kEmdRevision, EMD_ProcessRequest, kEmDiagRecordCount,
                         kEmdInstanceSize))
        return false;
    // Every instance exists from the start, used or not, which is why the request handler needs no
    // more than a range check.
    for (uint16_t instance = 1; instance <= kEmDiagRecordCount; ++instance)
        if (OM_CreateObject(kEmdClass, instance) == nullptr)
            return false;
    return true;
}

void EMD_Exit()
{
    OM_UnRegisterObject(kEmdClass);
}

// No instance is made here; clients create them. An instance block holds a whole snapshot, room
// for all 180 records included.
bool EMDL_Init()
{
    return RegisterEmClass(kEmdlClass, gEmdlClass, kEmdlRevision, EMDL_ProcessRequest, kEmDiagSnapshots,
                           sizeof(EmDiagSnapshot));
}

void EMDL_Exit()
{
    OM_UnRegisterObject(kEmdlClass);
}

void DIAG_EmRequestSent(uint16_t device, bool connected, uint32_t localIp, uint32_t targetIp)
{
    EmDiagRecord* record = RecordOf(device);
    if (record == nullptr)
        return;
    MarkInUse(*record);
    record->role = kEmdRoleClient;
    // Kept for the response: DIAG_EmResponseReceived has no such parameter and goes by what the
    // last request stored.
    record->connected = connected ? 1 : 0;
    record->originatorIp = localIp;
    record->targetIp = targetIp;
    record->targetPort = kEmdTargetPort;
    ++record->sent;
}

void DIAG_EmResponseReceived(uint16_t device, uint32_t otId, uint32_t toId, uint8_t general,
                             uint32_t extended, uint16_t originatorPort)
{
    EmDiagRecord* record = RecordOf(device);
    if (record == nullptr)
        return;
    MarkInUse(*record);
    // An unconnected exchange clears the IDs, so those of an earlier connected one do not linger
    // in the record.
    record->connectionId = record->connected != 0 ? otId : 0;
    record->otherConnectionId = record->connected != 0 ? toId : 0;
    ++record->received;
    record->lastGeneral = general;
    record->lastExtended = extended;
    record->originatorPort = originatorPort;
}

uint16_t DIAG_EmSessionDevice(uint32_t sessionHandle)
{
    if (sessionHandle < 1 || sessionHandle > kEmDiagSessionCount)
        return 0;
    // Handle 1 gives device 257 and handle 52 gives 308, the last device that has a record.
    return static_cast<uint16_t>(kEmDiagFirstSessionDevice + sessionHandle - 1);
}

void DIAG_EmRequestReceived(uint16_t device, bool connected, uint32_t toId, uint32_t otId, uint32_t localIp,
                            uint32_t peerIp, uint16_t peerPort)
{
    EmDiagRecord* record = RecordOf(device);
    if (record == nullptr)
        return;
    MarkInUse(*record);
    record->role = kEmdRoleServer;
    record->connected = connected ? 1 : 0;
    // As a server the T->O ID comes first, as a client the O->T ID. The parameters of the two
    // functions are ordered accordingly, and since both IDs are plain 32-bit numbers the compiler
    // will not notice a swap.
    record->connectionId = connected ? toId : 0;
    record->otherConnectionId = connected ? otId : 0;
    record->targetIp = localIp;
    record->targetPort = kEmdTargetPort;
    record->originatorIp = peerIp;
    record->originatorPort = peerPort;
    ++record->received;
}

// Leaves the in-use mark, the role and the addresses as DIAG_EmRequestReceived set them.
void DIAG_EmResponseSent(uint16_t device, uint8_t general, uint32_t extended)
{
    EmDiagRecord* record = RecordOf(device);
    if (record == nullptr)
        return;
    ++record->sent;
    record->lastGeneral = general;
    record->lastExtended = extended;
}

void DIAG_EmInvalidateSnapshots()
{
    // The entries are kept, so a client can finish its reading, but each page then carries the
    // out-of-date flag. Only a newly created snapshot is valid again.
    for (uint16_t instance = 1; instance <= kEmDiagSnapshots; ++instance)
        if (EmDiagSnapshot* snapshot = Snapshot(instance))
            snapshot->valid = 0;
}

bool DIAG_EmRecord(uint16_t device, uint8_t* out40)
{
    // A device in range that was never used also gives true; its in-use word is then 0.
    const EmDiagRecord* record = RecordOf(device);
    if (record == nullptr || out40 == nullptr)
        return false;
    WriteRecord(*record, out40);
    return true;
}

int EMD_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    if (!MR_HasInstance(*request))
        return MR_AnswerStatus(request, cip::status::kPathSegmentError);
    if (request->stPath.dwInstance == 0)
        return MR_AnswerClassLevel(request, gEmdClass, true);
    if (request->stPath.dwInstance > kEmDiagRecordCount)
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    if (request->byService != cip::service::kGetAttributesAll)
        return MR_AnswerStatus(request, cip::status::kServiceNotSupported);
    uint8_t bytes[kEmDiagRecordSize];
    WriteRecord(gEmRecords[request->stPath.dwInstance - 1], bytes);
    return MR_AnswerData(request, bytes, sizeof bytes);
}

int EMDL_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    if (!MR_HasInstance(*request))
        return MR_AnswerStatus(request, cip::status::kPathSegmentError);
    if (request->stPath.dwInstance == 0) {
        // Create is addressed to the class, instance 0, because the new instance has no number
        // yet.
        if (request->byService == kEmdlCreate)
            return CreateSnapshot(request);
        return MR_AnswerClassLevel(request, gEmdlClass, true);
    }
    EmDiagSnapshot* snapshot = Snapshot(request->stPath.dwInstance);
    if (snapshot == nullptr)
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    switch (request->byService) {
    case kEmdlDelete:
        // The snapshot pointer must not be used after this. The highest number is worked out
        // afterwards, when the lookup no longer finds the deleted instance.
        OM_DeleteObject(kEmdlClass, static_cast<uint16_t>(request->stPath.dwInstance));
        RecomputeHighest();
        return MR_AnswerStatus(request, cip::status::kSuccess);
    case kEmdlRead:
        return ReadSnapshot(request, *snapshot);
    default:
        return MR_AnswerStatus(request, cip::status::kServiceNotSupported);
    }
}
