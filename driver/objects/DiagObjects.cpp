// The scanner and adapter diagnostic objects.

#include "DiagObjects.h"

#include "AssemblyAdapter.h"
#include "AssemblyObject.h"
#include "DiagCounters.h"
#include "MrReply.h"
#include "MrRequest.h"
#include "ObjectManager.h"

#include "wire/ByteOrder.h"
#include "wire/ByteReader.h"
#include "wire/CipVocabulary.h"

#include <cstring>
#include <vector>

namespace {

namespace cip = korvo::cip;

constexpr uint16_t kDiagRevision = 2;
constexpr uint16_t kScannerInstances = 128;
constexpr uint16_t kScannerInstanceSize = 2;
constexpr uint16_t kAdapterInstances = 3;
constexpr uint16_t kAdapterInstanceSize = 6;
constexpr uint16_t kCheckingAttribute = 1;
constexpr uint16_t kLastFixedAttribute = 9;
constexpr uint32_t kIoReplyOverhead = 6; // reply header and header word
constexpr uint32_t kIoHeaderWord = 2;

OmClassData gScannerClass;
OmClassData gAdapterClass;
// Both stay null until SD_SetDataSource is called. Without the first, the I/O data services answer
// that the destination is unknown; without the second, a reset clears only the counters kept here.
DiagScannerData gScannerData = nullptr;
DiagScannerReset gScannerReset = nullptr;

bool RegisterDiagClass(uint16_t classId, OmClassData& data, OmServiceEntry entry, uint16_t instances,
                       uint16_t size)
{
    data = OmClassData{};
    data.wRevision = kDiagRevision;
    OmRegistration registration;
    registration.wClassId = classId;
    registration.serviceEntry = entry;
    registration.wMaxInstances = instances;
    registration.wInstanceSize = size;
    registration.classData = &data;
    return OM_RegisterObject(registration);
}

// The callers build the block within the argument list. That works whatever the order of
// evaluation, because only the block's address is passed and its bytes are read after the builder
// has returned.
int AnswerBlock(MrRequest* request, bool found, const uint8_t* block)
{
    if (!found)
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    return MR_AnswerData(request, block, kDiagBlockSize);
}

// Attribute 1 sets the module's checking switch; 2 to 9 are read only.
int SetAttribute(MrRequest* request)
{
    if (!MR_HasAttribute(*request))
        return MR_AnswerStatus(request, cip::status::kPathSegmentError);
    const uint16_t attribute = request->stPath.wAttribute;
    // The switch belongs to the module, so setting it through one instance changes it for every
    // connection and local slave. Both diagnostic classes end up here.
    if (attribute == kCheckingAttribute) {
        korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
        const uint16_t value = in.u16();
        // Tested before the value is used, so a request with fewer than two bytes leaves the
        // switch as it was.
        if (in.failed())
            return MR_AnswerStatus(request, cip::status::kNotEnoughData);
        DIAG_SetCheckingSwitch(value);
        return MR_AnswerStatus(request, cip::status::kSuccess);
    }
    if (attribute >= 2 && attribute <= kLastFixedAttribute)
        return MR_AnswerStatus(request, cip::status::kAttributeNotSettable);
    return MR_AnswerStatus(request, cip::status::kAttributeNotSupported);
}

// The common start of both entries: 0 when the request is for an
// instance, else the answer already given.
bool ClassLevel(MrRequest* request, const OmClassData& classData, int& answer)
{
    if (!MR_HasInstance(*request)) {
        answer = MR_AnswerStatus(request, cip::status::kPathSegmentError);
        return true;
    }
    if (request->stPath.dwInstance == 0) {
        answer = MR_AnswerClassLevel(request, classData, true);
        return true;
    }
    if (request->stPath.dwInstance > kDiagLastConnection) {
        answer = MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
        return true;
    }
    return false;
}

int ScannerIoData(MrRequest* request, uint16_t connection, bool output)
{
    DiagIoData data{};
    if (gScannerData == nullptr || !gScannerData(connection, output, data))
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    return DIAG_AnswerIoData(request, data.wHeader, data.lpbyData, data.dwLength);
}

// Output: the output assembly's data; input: the configuration assembly's
// data followed by the input assembly's.
int AdapterIoData(MrRequest* request, const AdtLocalSlave& slave, bool output)
{
    std::vector<uint8_t> bytes;
    // An assembly or point that does not exist, or has no buffer, adds nothing and is no error.
    // The length comes from the assembly, not from the point.
    auto append = [&bytes](uint16_t instance, bool configuration) {
        const AsmInstance* assembly = ASS_GetAssembly(instance);
        const AsmConnectionPoint* point =
            assembly == nullptr ? nullptr : (configuration ? assembly->lpConfiguration : assembly->lpInput);
        if (point != nullptr && point->lpbyData != nullptr)
            bytes.insert(bytes.end(), point->lpbyData, point->lpbyData + assembly->wDataSize);
    };
    // The header word is the status of the output point or of the input point. The configuration
    // point never supplies it, although its data comes first in an input answer.
    const AsmInstance* headerOf = ASS_GetAssembly(output ? slave.wOutput : slave.wInput);
    const AsmConnectionPoint* point =
        headerOf == nullptr ? nullptr : (output ? headerOf->lpOutput : headerOf->lpInput);
    if (output) {
        const AsmInstance* assembly = ASS_GetAssembly(slave.wOutput);
        if (assembly != nullptr && assembly->lpOutput != nullptr && assembly->lpOutput->lpbyData != nullptr)
            bytes.assign(assembly->lpOutput->lpbyData, assembly->lpOutput->lpbyData + assembly->wDataSize);
    } else {
        // The order is part of the reply: with 10 configuration bytes and 32 input bytes, the
        // input data starts at byte 10 after the header word.
        append(slave.wConfiguration, true);
        append(slave.wInput, false);
    }
    // With no such point the answer is still given, with 0xFFFF as its header.
    const uint16_t header = point != nullptr ? point->wStatus : kDiagStatusUnknown;
    return DIAG_AnswerIoData(request, header, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace

int DIAG_AnswerIoData(MrRequest* request, uint16_t header, const uint8_t* data, uint32_t length)
{
    const uint32_t room = request->wMaxReplySize;
    // A room that cannot hold the reply header and the header word gets no
    // data at all: room - 6 would wrap.
    if (room < kIoReplyOverhead)
        return MR_AnswerData(request, nullptr, 0);
    // Data that does not fit is cut off, not refused. With room for 100 bytes and 200 bytes of
    // data, 94 are sent; with the header word the answer is 96 bytes, and the reply header's 4
    // make it 100.
    const uint32_t sent = room < length + kIoReplyOverhead ? room - kIoReplyOverhead : length;
    std::vector<uint8_t> reply(kIoHeaderWord + sent);
    korvo::wire::StoreU16Le(reply.data(), header);
    // Without data the pointer may be null, as from an empty vector, so nothing is copied then.
    if (sent > 0)
        std::memcpy(reply.data() + kIoHeaderWord, data, sent);
    return MR_AnswerData(request, reply.data(), static_cast<uint32_t>(reply.size()));
}

bool SD_bInit()
{
    return RegisterDiagClass(cip::classid::kScannerDiagnostic, gScannerClass, SD_ProcessRequest,
                             kScannerInstances, kScannerInstanceSize);
}

void SD_Exit()
{
    OM_UnRegisterObject(cip::classid::kScannerDiagnostic);
}

bool AD_bInit()
{
    // The lambdas capture nothing, which lets them be passed as plain function pointers. The first
    // makes a local slave visible to the diagnostics, the second takes its instance away again but
    // leaves its counters.
    ADT_SetLocalSlaveHooks(
        [](uint16_t slave) {
            // Called for its side effect: it marks the counters in use, for local slave 0 as well.
            DIAG_AdtGetLocalSlaveST_DIAG_CNT(slave);
            // Local slave 0 gets no instance, because instance 0 addresses the class itself. The
            // lookup keeps a repeated call from creating the same instance twice.
            if (slave != 0 && OM_GetObject(cip::classid::kAdapterDiagnostic, slave) == nullptr)
                OM_CreateObject(cip::classid::kAdapterDiagnostic, slave);
        },
        [](uint16_t slave) {
            if (slave != 0)
                OM_DeleteObject(cip::classid::kAdapterDiagnostic, slave);
        });
    return RegisterDiagClass(cip::classid::kAdapterDiagnostic, gAdapterClass, AD_ProcessRequest,
                             kAdapterInstances, kAdapterInstanceSize);
}

void AD_Exit()
{
    // The hooks go first, so that no local slave event can create or delete an instance of a class
    // that is no longer registered.
    ADT_SetLocalSlaveHooks(nullptr, nullptr);
    OM_UnRegisterObject(cip::classid::kAdapterDiagnostic);
}

bool SD_AddConnection(uint16_t connection)
{
    // The range test comes first, then the counter record is marked in use. DIAG_Init must have
    // run, else no record is given and the connection is refused. Adding a connection that already
    // has its instance succeeds and changes nothing.
    if (connection < 1 || connection > kDiagLastConnection ||
        DIAG_ScnGetIOCnxST_DIAG_CNT(connection) == nullptr)
        return false;
    if (OM_GetObject(cip::classid::kScannerDiagnostic, connection) != nullptr)
        return true;
    return OM_CreateObject(cip::classid::kScannerDiagnostic, connection) != nullptr;
}

bool SD_DeleteConnection(uint16_t connection)
{
    // Only the instance goes. The counter record stays in use with its figures, so a connection
    // added again under the same number counts on from there unless it is reset.
    return OM_DeleteObject(cip::classid::kScannerDiagnostic, connection);
}

void SD_SetDataSource(DiagScannerData data, DiagScannerReset reset)
{
    gScannerData = data;
    gScannerReset = reset;
}

int SD_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    int answer = 0;
    if (ClassLevel(request, gScannerClass, answer))
        return answer;
    const uint16_t connection = static_cast<uint16_t>(request->stPath.dwInstance);
    // A number in range is not enough: the connection must have been added with SD_AddConnection
    // and not deleted since.
    if (OM_GetObject(cip::classid::kScannerDiagnostic, connection) == nullptr)
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    switch (request->byService) {
    case cip::service::kGetAttributesAll: {
        uint8_t block[kDiagBlockSize];
        return AnswerBlock(request, DIAG_ScnGetBlock(connection, block, nullptr), block);
    }
    case cip::service::kSetAttributeSingle:
        return SetAttribute(request);
    case cip::service::kGetOutputData:
        return ScannerIoData(request, connection, true);
    case cip::service::kGetInputData:
        return ScannerIoData(request, connection, false);
    case cip::service::kResetDiagnosticCounters:
        // The counters are cleared here first; the hook then lets the data source clear what it
        // keeps for the same connection.
        DIAG_ScnResetCounters(connection);
        if (gScannerReset != nullptr)
            gScannerReset(connection);
        return MR_AnswerStatus(request, cip::status::kSuccess);
    default:
        return MR_AnswerStatus(request, cip::status::kServiceNotSupported);
    }
}

int AD_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    int answer = 0;
    if (ClassLevel(request, gAdapterClass, answer))
        return answer;
    const uint16_t localSlave = static_cast<uint16_t>(request->stPath.dwInstance);
    // Whether the instance exists is decided by the adapter's own table, not by the object manager
    // as in the scanner class. The instance number is the local slave number, so local slave 0
    // cannot be reached this way.
    const AdtLocalSlave* slave = ADT_GetLocalSlave(localSlave);
    if (slave == nullptr)
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    switch (request->byService) {
    case cip::service::kGetAttributesAll: {
        uint8_t block[kDiagBlockSize];
        return AnswerBlock(request, DIAG_AdtGetBlock(localSlave, block, nullptr), block);
    }
    case cip::service::kSetAttributeSingle:
        return SetAttribute(request);
    case cip::service::kGetOutputData:
        return AdapterIoData(request, *slave, true);
    case cip::service::kGetInputData:
        return AdapterIoData(request, *slave, false);
    case cip::service::kResetDiagnosticCounters:
        // Does nothing when the counters were never marked in use, and the answer is success all
        // the same.
        DIAG_AdtResetCounters(localSlave);
        return MR_AnswerStatus(request, cip::status::kSuccess);
    default:
        return MR_AnswerStatus(request, cip::status::kServiceNotSupported);
    }
}
