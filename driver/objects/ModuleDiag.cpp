// The module diagnostic object.

#include "ModuleDiag.h"

#include "DiagCounters.h"
#include "MrReply.h"
#include "MrRequest.h"
#include "ObjectApi.h"
#include "ObjectManager.h"

#include "../connections/ConnectionManagerObject.h"
#include "../connections/ConnectionObjects.h"
#include "../connections/LinkRecord.h"
#include "../connections/LinkTable.h"
#include "../network/NetDiagnostics.h"
#include "../network/Ntw.h"
#include "../os/ErrorCounters.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

namespace cip = korvo::cip;

// Answers the services of a single-instance diagnostic class with state gathered from the stack
// and from the function pointers in gModule.source. MD_ProcessRequest sorts requests by instance:
// 0 is answered at class level and 1 goes to InstanceService, which picks the handler by service
// code. Long listings go out in pages through AnswerPaged. For links, sessions and sockets, start
// 0 takes a copy into gModule and later starts read that copy, so the pages of one listing fit
// together until another start 0 replaces it. A source function that is not set gives zeros, an
// empty reply or an error status, depending on the service.
constexpr uint16_t kMdRevision = 3;
constexpr uint16_t kMdInstanceSize = 2;
constexpr uint16_t kMdCcoAttribute = 10;
constexpr uint32_t kMdCapabilities = 0x46;
constexpr uint16_t kMdTableLength = 17;
constexpr uint32_t kMdControlStatusSize = 46;
// Four 32-bit fields and one 16-bit field, 4 * 4 + 2; it must equal what UsedLinks writes for an
// entry.
constexpr uint32_t kMdUsedLinkEntry = 18;
// The number of entries given and the next start, 2 bytes each.
constexpr uint32_t kMdPageHeader = 4;
constexpr uint8_t kMdBadLength = 0x20;
constexpr uint32_t kMdReplyHeader = 4;
constexpr uint32_t kMdConnectionStates = 280;
// Room for the device cache report (u16 127, 127 entries of 14 bytes),
// with the margin the report asks for.
constexpr uint32_t kMdDeviceCacheRoom = 1794;
constexpr uint32_t kMdDeviceStatesRoom = 2 + 257;

struct MdParameter
{
    const char* name;
    uint32_t value;
};

constexpr MdParameter kMdParameters[] = {
    {"OUT_DATA_SIZE", 5000}, {"IN_DATA_SIZE", 5000},     {"EM_MAX_SIZE", 1414},
    {"OM_NB_OBJ_MAX", 32},   {"NB_MAIL_LIST", 256},      {"SYS_BUFFER_BLOCK_SIZE", 1632},
    {"ETH_NUM_OBJ", 1},      {"NB_DEVICE_FOR_EM", 128},  {"CLIENT_NB_DEVICE", 256},
    {"EM_NB_BLOCK", 16},     {"CIP_ORIGINATOR_IO", 128}, {"CIP_ORIGINATOR_EM", 128},
    {"ASM_NB_INSTANCE", 5},  {"SERVER_NB_DEVICE", 1},    {"CIP_TARGET_IO", 3},
    {"CIP_TARGET_EM", 20},   {"NB_OBJECT", 16},          {"NB_SERVICE", 16},
    {"NB_INSTANCE", 256},    {"NB_ATTRIBUTE", 256},      {"TICK_PERIOD", 1000},
};
// The number of parameters goes out in front of the list, so a changed table has to be a
// deliberate step.
static_assert(sizeof kMdParameters / sizeof kMdParameters[0] == 21, "the module lists 21 parameters");

struct ModuleState
{
    OmClassData classData;
    MdSource source;
    uint32_t identifier = 0;
    uint16_t version = 0;
    uint16_t ccoAccess = 0;
    std::vector<UsedLinkEntry> links;
    // The copies the session (0 target, 1 originator) and socket listings
    // page through, entries back to back.
    std::vector<uint8_t> sessions[2];
    std::vector<uint8_t> sockets[3];
};

ModuleState gModule;

void PutStackVersion(korvo::wire::ByteWriter& out)
{
    for (uint8_t byte : {3, 0, 13, 0})
        out.u8(byte);
}

// A missing table is sent as 17 zero bytes behind the same length word, so the fields after it
// keep their place.
void PutTable17(korvo::wire::ByteWriter& out, const uint8_t* table)
{
    out.u16(kMdTableLength);
    if (table != nullptr)
        out.bytes(table, kMdTableLength);
    else
        out.zeros(kMdTableLength);
}

uint16_t ModuleStateWord()
{
    return gModule.source.moduleState != nullptr ? gModule.source.moduleState() : 0;
}

// The reply grows field by field, and the parameter names vary in length, so whatever follows the
// parameter list has no fixed offset. Order is therefore part of the format: inserting a field
// shifts all later ones.
std::vector<uint8_t> ModuleInformation()
{
    std::vector<uint8_t> bytes;
    korvo::wire::ByteWriter out(bytes);
    out.u16(ModuleStateWord());
    out.u16(3);
    PutStackVersion(out);
    out.zeros(4); // the application's version: none
    out.u32(kMdCapabilities);
    out.u16(static_cast<uint16_t>(sizeof kMdParameters / sizeof kMdParameters[0]));
    for (const MdParameter& parameter : kMdParameters) {
        // The name goes out behind a one-byte length and without its terminator, so it may have at
        // most 255 characters. "TICK_PERIOD" takes 1 + 11 + 4 = 16 bytes.
        const uint8_t length = static_cast<uint8_t>(std::strlen(parameter.name));
        out.u8(length);
        out.bytes(parameter.name, length);
        out.u32(parameter.value);
    }
    out.u16(gModule.version);
    out.u32(gModule.identifier);
    PutTable17(out, DIAG_HealthTable());
    uint8_t control[kMdTableLength] = {};
    if (gModule.source.controlTable != nullptr)
        gModule.source.controlTable(control);
    PutTable17(out, control);
    const CnxnCounts counts = CN_Counts();
    out.u16(counts.wIoPeak);
    out.u16(counts.wIoCurrent);
    out.u16(counts.wExplicitPeak);
    out.u16(counts.wExplicitCurrent);
    out.u16(CN_InUseCount());
    out.u16(CN_RecordCount());
    out.u32(NTW_HighestSocketUse());
    // The totals can be missing; zeros then hold their places in the reply.
    const DiagModuleTotals* totals = DIAG_ModuleTotals();
    out.u32(totals != nullptr ? totals->dwFramesProduced : 0);
    out.u32(totals != nullptr ? totals->dwFramesConsumed : 0);
    out.u16(0);
    out.u16(totals != nullptr ? totals->wFramesRefused : 0);
    out.zeros(16); // the frame layer keeps no counters of its own
    out.u16(gModule.ccoAccess);
    return bytes;
}

std::vector<uint8_t> Statistics()
{
    // Unlike ModuleInformation, this reply has a fixed size. The buffer starts zeroed and the
    // writer is bound to it, so anything not written stays 0 and the length does not vary.
    std::vector<uint8_t> bytes(kMdStatisticsSize, 0);
    korvo::wire::ByteWriter out(bytes.data(), bytes.size());
    out.u16(2);
    PutStackVersion(out);
    out.zeros(4);
    out.u16(gModule.version);
    // The top bit of the state word is masked off here, while ModuleInformation sends it: 0x8003
    // becomes 0x0003.
    out.u16(static_cast<uint16_t>(ModuleStateWord() & 0x7FFF));
    uint16_t counts[5] = {};
    if (gModule.source.counts != nullptr)
        gModule.source.counts(counts);
    for (uint16_t count : counts)
        out.u16(count);
    // The numeric order of CmCounter decides the order in the reply, so reordering that enum
    // changes what clients read.
    for (unsigned counter = 0; counter < kCmCounterCount; ++counter)
        out.u16(CM_Counter(static_cast<CmCounter>(counter)));
    const DiagModuleTotals* totals = DIAG_ModuleTotals();
    if (totals != nullptr)
        out.bytes(totals, sizeof *totals);
    return bytes;
}

// A listing of `count` entries of `size` bytes from `start`, as many as
// the 511-byte reply holds; the next start is the first entry not given.
template <typename Put> int AnswerPaged(MrRequest* request, uint32_t count, uint32_t size, Put put)
{
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    const uint16_t start = in.u16();
    if (in.failed())
        return MR_AnswerStatus(request, kMdBadLength);
    // Only whole entries are sent. For 18-byte entries the room is (511 - 4 - 4) / 18 = 27,
    // because a 28th would need 504 of the 503 bytes.
    const uint32_t room = (kMdMaxReply - kMdReplyHeader - kMdPageHeader) / size;
    // A start behind the end is pulled back to the end, which keeps count - first from wrapping
    // and gives an empty page.
    const uint32_t first = std::min<uint32_t>(start, count);
    const uint32_t given = std::min(room, count - first);
    std::vector<uint8_t> bytes(kMdPageHeader + given * size, 0);
    korvo::wire::ByteWriter out(bytes.data(), bytes.size());
    out.u16(static_cast<uint16_t>(given));
    // Next start 0 means the listing is complete. With 60 entries of 18 bytes, start 27 gives 27
    // entries and next 54; start 54 gives the last 6 and next 0. A client must stop there, since
    // asking with 0 again begins a new listing.
    out.u16(static_cast<uint16_t>(first + given < count ? first + given : 0));
    for (uint32_t i = 0; i < given; ++i)
        put(first + i, bytes.data() + kMdPageHeader + i * size);
    return MR_AnswerData(request, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int UsedLinks(MrRequest* request)
{
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    // A request too short to hold a start must not refresh the copy, hence the second test;
    // AnswerPaged then reads the data again and answers the bad length.
    if (in.u16() == 0 && !in.failed()) {
        gModule.links.assign(kUsedLinkCapacity, UsedLinkEntry{});
        // Goes in as the capacity and comes back as the number of entries filled, to which the
        // list is then cut. A failed call leaves an empty listing with a success status, unlike
        // CopiedListing.
        uint32_t count = kUsedLinkCapacity;
        if (!LNK_GetUsedLinks(gModule.links.data(), &count))
            count = 0;
        gModule.links.resize(count);
    }
    return AnswerPaged(request, static_cast<uint32_t>(gModule.links.size()), kMdUsedLinkEntry,
                       [](uint32_t index, uint8_t* at) {
                           const UsedLinkEntry& entry = gModule.links[index];
                           korvo::wire::ByteWriter out(at, kMdUsedLinkEntry);
                           // A missing link or connection is written as 0 so that every entry
                           // keeps its 18 bytes.
                           out.u32(entry.lpLink != nullptr ? entry.lpLink->dwLinkId : 0);
                           out.u32(entry.lpLink != nullptr && entry.lpLink->lpCnxn != nullptr
                                       ? entry.lpLink->lpCnxn->wInstance
                                       : 0);
                           out.u32(entry.dwLinkTTL);
                           out.u32(entry.dwCnxnPhaseTimeOut);
                           out.u16(static_cast<uint16_t>(entry.dwUsedBy));
                       });
}

// A listing of entries of `size` bytes from a copy that start 0 takes
// afresh; a copy that cannot be taken answers 0x05.
template <typename Copy>
int CopiedListing(MrRequest* request, std::vector<uint8_t>& kept, uint32_t size, Copy copy)
{
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    if (in.u16() == 0 && !in.failed()) {
        kept.clear();
        // A failed copy may have left entries behind. They are cleared so that a later page
        // request does not list them.
        if (!copy(kept)) {
            kept.clear();
            return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
        }
    }
    // The raw pointer stays good because nothing changes the kept copy until AnswerPaged has
    // returned.
    const uint8_t* entries = kept.data();
    return AnswerPaged(
        request, static_cast<uint32_t>(kept.size() / size), size,
        [entries, size](uint32_t index, uint8_t* at) { std::memcpy(at, entries + index * size, size); });
}

int Sessions(MrRequest* request, bool target)
{
    // Target and originator sessions have separate copies, so paging through one does not disturb
    // the other.
    return CopiedListing(request, gModule.sessions[target ? 0 : 1], kNetSessionEntrySize,
                         [target](std::vector<uint8_t>& copy) { return NET_CopySessions(target, copy); });
}

int Sockets(MrRequest* request, unsigned which)
{
    // The index from InstanceService, 0 to 2, picks both the list here and its kept copy, so this
    // order ties services 0x51 to 0x53 to their lists.
    static constexpr NtwList kLists[] = {NtwList::ListeningAndUdp, NtwList::InProgress, NtwList::Established};
    return CopiedListing(
        request, gModule.sockets[which], kNetSocketRecordSize,
        [which](std::vector<uint8_t>& copy) { return NET_CopySockets(kLists[which], copy); });
}

int SocketCounts(MrRequest* request)
{
    uint16_t counts[3] = {};
    if (!NET_SocketCounts(counts))
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    uint8_t bytes[6];
    korvo::wire::ByteWriter out(bytes, sizeof bytes);
    for (uint16_t count : counts)
        out.u16(count);
    return MR_AnswerData(request, bytes, sizeof bytes);
}

// 0x56 and 0x59: the report the stack gives, 0x05 when it gives none.
int Report(MrRequest* request, bool (*report)(uint8_t*, uint32_t, uint32_t&), uint32_t room)
{
    std::vector<uint8_t> bytes(room, 0);
    uint32_t length = 0;
    // The reported length is checked against the room before it is used, so the answer cannot read
    // past the buffer.
    if (report == nullptr || !report(bytes.data(), room, length) || length > room)
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    return MR_AnswerData(request, bytes.data(), length);
}

int ConnectionStates(MrRequest* request)
{
    uint8_t states[kMdConnectionStates] = {};
    uint32_t size = sizeof states;
    if (!CN_GetStates(states, &size))
        size = 0;
    // Zero states are left out, so a position in the reply is not a connection index: 0, 3, 0, 1
    // is sent as 3, 1. No copy is kept between requests; none is needed, as at most 280 one-byte
    // entries fit into one page of 503.
    std::vector<uint8_t> used;
    for (uint32_t i = 0; i < size; ++i)
        if (states[i] != 0)
            used.push_back(states[i]);
    return AnswerPaged(request, static_cast<uint32_t>(used.size()), 1,
                       [&used](uint32_t index, uint8_t* at) { *at = used[index]; });
}

// Services 0x60 and 0x61: at most min(length, 5000 - offset, room) bytes.
int ReadImage(MrRequest* request, bool input)
{
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    const uint16_t offset = in.u16();
    const uint16_t length = in.u16();
    if (in.failed())
        return MR_AnswerStatus(request, kMdBadLength);
    const uint8_t* image = gModule.source.image != nullptr ? gModule.source.image(input) : nullptr;
    // The comparison guards the unsigned subtraction, which would otherwise wrap to a huge room
    // for a very small reply size.
    const uint32_t room =
        request->wMaxReplySize > kMdReplyHeader ? request->wMaxReplySize - kMdReplyHeader : 0;
    const uint32_t left = offset < kMdImageSize ? kMdImageSize - offset : 0;
    // Offset 4990 with length 100 and room 500 gives 10 bytes, as only 10 are left in the image. A
    // missing image or an offset behind the end gives an empty success reply.
    const uint32_t count = image == nullptr ? 0 : std::min({static_cast<uint32_t>(length), left, room});
    return MR_AnswerData(request, count > 0 ? image + offset : nullptr, count);
}

int WriteImage(MrRequest* request)
{
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    const uint16_t offset = in.u16();
    if (in.failed())
        return MR_AnswerStatus(request, kMdBadLength);
    // Writes go to the image that service 0x61 reads, never to the input image of 0x60.
    uint8_t* image = gModule.source.image != nullptr ? gModule.source.image(false) : nullptr;
    const uint32_t left = offset < kMdImageSize ? kMdImageSize - offset : 0;
    // The data is cut to what fits: 20 bytes at offset 4996 store at most 4. The reply is success
    // even if bytes were cut or there is no image, so it does not tell how much was stored.
    const uint32_t count = std::min({static_cast<uint32_t>(in.remaining()), kMdMaxWrite, left});
    if (image != nullptr && count > 0)
        std::memcpy(image + offset, in.current(), count);
    return MR_AnswerStatus(request, cip::status::kSuccess);
}

int Table(MrRequest* request, unsigned which, bool values)
{
    const auto get = values ? gModule.source.values : gModule.source.table;
    const uint8_t* table = get != nullptr ? get(which) : nullptr;
    // The value tables are twice as long as the others, so a source must supply 2 * kMdTableSize
    // readable bytes for them. A missing table answers with no data.
    return MR_AnswerData(request, table, table != nullptr ? (values ? 2 : 1) * kMdTableSize : 0);
}

int Flags(MrRequest* request)
{
    uint8_t flags[2] = {};
    for (unsigned which = 0; which < 2; ++which) {
        const uint8_t* flag = gModule.source.flag != nullptr ? gModule.source.flag(which) : nullptr;
        flags[which] = flag != nullptr ? *flag : 0;
    }
    return MR_AnswerData(request, flags, sizeof flags);
}

// 0x64: exactly one byte; 0x65: exactly the 132 bytes of the change table.
int Store(MrRequest* request, uint8_t* target, uint32_t size)
{
    // The exact length is required before anything else, which keeps the copy inside both request
    // and target. A wrong length is therefore reported even when the target is missing.
    if (request->wDataLength != size)
        return MR_AnswerStatus(request, kMdBadLength);
    if (target == nullptr)
        return MR_AnswerStatus(request, cip::status::kObjectStateConflict);
    std::memcpy(target, request->lpbyData, size);
    return MR_AnswerStatus(request, cip::status::kSuccess);
}

int Table17(MrRequest* request, bool control)
{
    std::vector<uint8_t> bytes;
    korvo::wire::ByteWriter out(bytes);
    if (!control) {
        PutTable17(out, DIAG_HealthTable());
    } else {
        // Stays all zero when no source is set, so the reply has the same length either way.
        uint8_t status[kMdControlStatusSize] = {};
        if (gModule.source.controlStatus != nullptr)
            gModule.source.controlStatus(status);
        out.u16(kMdTableLength);
        out.bytes(status, sizeof status);
    }
    return MR_AnswerData(request, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int SetAttribute(MrRequest* request)
{
    if (!MR_HasAttribute(*request))
        return MR_AnswerStatus(request, cip::status::kPathSegmentError);
    const uint16_t attribute = request->stPath.wAttribute;
    // Attributes 1 to 9 are reported as known but not settable, 0 and anything above 10 as not
    // supported.
    if (attribute != kMdCcoAttribute)
        return MR_AnswerStatus(request, attribute >= 1 && attribute < kMdCcoAttribute
                                            ? cip::status::kAttributeNotSettable
                                            : cip::status::kAttributeNotSupported);
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    const uint16_t value = in.u16();
    if (in.failed())
        return MR_AnswerStatus(request, cip::status::kNotEnoughData);
    // The full word is kept for MD_CcoAccess and the module information, while the hook learns
    // only zero or non-zero: a value of 2 is stored as 2 and passed on as true.
    gModule.ccoAccess = value;
    if (gModule.source.setCcoAccess != nullptr)
        gModule.source.setCcoAccess(value != 0);
    return MR_AnswerStatus(request, cip::status::kSuccess);
}

int ErrorCounters(MrRequest* request)
{
    uint8_t report[kErrorCounterReportSize];
    uint32_t length = 0;
    if (!AS_GetErrorCounters(report, sizeof report, &length))
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    return MR_AnswerData(request, report, length);
}

int ObjectList(MrRequest* request)
{
    korvo::wire::ByteReader in(request->lpbyData, request->wDataLength);
    const uint16_t start = in.u16();
    if (in.failed())
        return MR_AnswerStatus(request, kMdBadLength);
    uint8_t buffer[kMdMaxReply];
    uint16_t length = 0;
    uint8_t general = 0;
    uint16_t extended = 0;
    OBJ_GetObjectList(start, buffer, sizeof buffer, &length, &general, &extended);
    if (general != 0)
        return MR_AnswerStatus(request, general, extended);
    MR_AnswerData(request, buffer, length);
    // The list can succeed and still carry an extended status. It is stored after MR_AnswerData so
    // that it stands whatever that call puts there.
    request->wExtendedStatus = extended;
    return 1;
}

// Null for a missing function or table; Store turns that into its state conflict answer.
uint8_t* SourceTable(unsigned which)
{
    return gModule.source.table != nullptr ? gModule.source.table(which) : nullptr;
}

uint8_t* SourceFlag(unsigned which)
{
    return gModule.source.flag != nullptr ? gModule.source.flag(which) : nullptr;
}

int InstanceService(MrRequest* request)
{
    switch (request->byService) {
    case cip::service::kGetAttributesAll: {
        const std::vector<uint8_t> bytes = ModuleInformation();
        return MR_AnswerData(request, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    case cip::service::kSetAttributeSingle:
        return SetAttribute(request);
    case 0x4B: {
        const std::vector<uint8_t> bytes = Statistics();
        return MR_AnswerData(request, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    case 0x4C:
        return ErrorCounters(request);
    case 0x4D:
    case 0x4F:
        return Sessions(request, request->byService == 0x4D);
    case 0x50:
        return SocketCounts(request);
    case 0x51:
    case 0x52:
    case 0x53:
        // The service code less the first of its group is the index: 0x51, 0x52 and 0x53 give 0, 1
        // and 2. The table services below work the same way with two codes each.
        return Sockets(request, request->byService - 0x51u);
    case 0x54:
        return UsedLinks(request);
    case 0x55:
        return ConnectionStates(request);
    case 0x56:
        return Report(request, gModule.source.deviceStates, kMdDeviceStatesRoom);
    case 0x57:
        return Table17(request, false);
    case 0x58:
        return Table17(request, true);
    case 0x59:
        return Report(request, gModule.source.deviceCache, kMdDeviceCacheRoom);
    case 0x5B:
        return Flags(request);
    case 0x5C:
    case 0x5D:
        return Table(request, request->byService - 0x5Cu, false);
    case 0x5E:
    case 0x5F:
        return Table(request, request->byService - 0x5Eu, true);
    case 0x60:
    case 0x61:
        return ReadImage(request, request->byService == 0x60);
    case 0x62:
        // Echoes the request's own data.
        return MR_AnswerData(request, request->lpbyData, request->wDataLength);
    case 0x64:
        return Store(request, SourceFlag(0), 1);
    case 0x65:
        // Writes table 1, the one 0x5D reads back; table 0, read by 0x5C, cannot be written
        // through these services.
        return Store(request, SourceTable(1), kMdTableSize);
    case 0x66:
        return WriteImage(request);
    case 0x67:
        return ObjectList(request);
    default:
        return MR_AnswerStatus(request, cip::status::kServiceNotSupported);
    }
}

} // namespace

// Replaces all source functions together, so those left unset in the new source become null.
// Neither MD_bInit nor MD_Exit touches the source, so it may be set before or after them.
void MD_SetSource(const MdSource& source)
{
    gModule.source = source;
}

bool MD_bInit()
{
    gModule.classData = OmClassData{};
    gModule.classData.wRevision = kMdRevision;
    // Initialisation zeroes the identifier and version, so MD_SetCnfParams has to be called after
    // it, not before.
    gModule.identifier = 0;
    gModule.version = 0;
    gModule.ccoAccess = 0;
    OmRegistration registration;
    registration.wClassId = cip::classid::kModuleDiagnostic;
    registration.serviceEntry = MD_ProcessRequest;
    registration.wMaxInstances = 1;
    registration.wInstanceSize = kMdInstanceSize;
    registration.classData = &gModule.classData;
    return OM_RegisterObject(registration) && OM_CreateObject(cip::classid::kModuleDiagnostic, 1) != nullptr;
}

void MD_Exit()
{
    // The class is unregistered before the kept listings are emptied.
    OM_UnRegisterObject(cip::classid::kModuleDiagnostic);
    gModule.links.clear();
    for (std::vector<uint8_t>& copy : gModule.sessions)
        copy.clear();
    for (std::vector<uint8_t>& copy : gModule.sockets)
        copy.clear();
}

bool MD_SetCnfParams(uint32_t identifier, uint16_t version)
{
    gModule.identifier = identifier;
    gModule.version = version;
    return true;
}

uint16_t MD_CcoAccess()
{
    return gModule.ccoAccess;
}

int MD_ProcessRequest(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    // The path must name an instance. Without one the answer is a path segment error, while an
    // instance above 1 is an unknown destination.
    if (!MR_HasInstance(*request))
        return MR_AnswerStatus(request, cip::status::kPathSegmentError);
    if (request->stPath.dwInstance == 0)
        return MR_AnswerClassLevel(request, gModule.classData, true);
    if (request->stPath.dwInstance != 1)
        return MR_AnswerStatus(request, cip::status::kPathDestinationUnknown);
    return InstanceService(request);
}
