// The connection configuration class's services.

#include "CcoServices.h"

#include "CcoAttributes.h"
#include "CcoObject.h"

#include "../connections/CcoConnectionRecord.h"
#include "../network/StackCodes.h"
#include "../network/StackLayers.h"
#include "../objects/MrRequest.h"
#include "../os/Trace.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

#include <cstring>
#include <initializer_list>

namespace {

namespace status = korvo::cip::status;

// Answers requests to the connection configuration class. CCO_ServiceEntry turns a router request
// into a CcoRequest, CCO_Serve checks access and picks the class or instance handler by the
// instance number, and the resulting CcoAnswer is copied back into the router request. The
// handlers check and decode the data, then leave the work to the CCO_ and COCO_ calls, which share
// one edit session. Reads go to the applied instances while creations fill edit slots, so a new
// connection is not readable here until the changes have been applied.
enum CcoService : uint8_t {
    kServiceGetAll = 0x01,
    kServiceSetAll = 0x02,
    kServiceCreate = 0x08,
    kServiceDelete = 0x09,
    kServiceGetSingle = 0x0E,
    kServiceSetSingle = 0x10,
    kServiceRestore = 0x15,
    kServiceKickTimer = 0x4B,
    kServiceChangeStart = 0x4F,
    kServiceGetStatus = 0x50,
    kServiceChangeComplete = 0x51,
    kServiceAuditChanges = 0x52,
};

constexpr uint16_t kClassRevisionAttribute = 1;
constexpr uint16_t kClassMaxInstanceAttribute = 2;
constexpr uint16_t kClassCountAttribute = 3;
constexpr uint16_t kClassFormatAttribute = 8;
constexpr uint16_t kClassSignatureAttribute = 9;
constexpr uint16_t kCreateHeaderSize = 4;
// Bounds one status reply to 4 + 64 * 8 = 516 bytes; a client fetches the rest with further
// requests.
constexpr uint16_t kStatusEntriesMax = 64;

CcoAnswer Status(uint8_t general, uint16_t extended = 0)
{
    CcoAnswer answer;
    answer.general = general;
    answer.extended = extended;
    return answer;
}

// The result counts only when the call failed; a successful call gives a default answer, whatever
// `result` holds.
CcoAnswer FromAccess(bool done, const CcoStatus& result)
{
    return done ? CcoAnswer{} : Status(result.general, result.extended);
}

// A stack layer table without a state function counts as not ready, so creating and deleting are
// refused then.
bool StackReady()
{
    const StackLayers& layers = EIP_Layers();
    return layers.stackState != nullptr && layers.stackState() == MODULE_READY;
}

// Created, modified and copied slots count as used. A slot already marked deleted does not, so
// deleting everything twice in one session finds nothing the second time.
bool AnySlotUsed()
{
    for (uint16_t instance = 1; instance <= kCcoInstanceLast; ++instance) {
        uint8_t slotStatus = kSlotFree;
        CCO_EditSlot(instance, &slotStatus);
        if (slotStatus != kSlotFree && slotStatus != kSlotDeleted)
            return true;
    }
    return false;
}

// The revision is written in 16 bits, the other values in 32, though the instance numbers and
// counts are 16-bit in the program. The get-all reply relies on these widths, as it joins the
// values without separators.
CcoAnswer ClassAttribute(uint16_t attribute)
{
    CcoAnswer answer;
    korvo::wire::ByteWriter out(answer.data);
    switch (attribute) {
    case kClassRevisionAttribute:
        out.u16(2);
        break;
    case kClassMaxInstanceAttribute:
        out.u32(CCO_GetMaxInstance());
        break;
    case kClassCountAttribute:
        out.u32(CCO_InstanceCount());
        break;
    case kClassFormatAttribute:
        out.u32(kCcoFormatNumber);
        break;
    case kClassSignatureAttribute:
        out.u32(CCO_AppliedSignature());
        break;
    default:
        return Status(status::kAttributeNotSupported);
    }
    return answer;
}

// The signature is the one attribute that can be set, and it goes to the edit side, while
// ClassAttribute reads the applied one: a value just set is not what a read returns until it has
// been applied. Known read-only attributes and unknown ones get different statuses.
CcoAnswer SetClassAttribute(const CcoRequest& request)
{
    if (!request.hasAttribute)
        return Status(status::kPathSegmentError);
    switch (request.attribute) {
    case kClassSignatureAttribute: {
        korvo::wire::ByteReader in(request.data, request.length);
        const uint32_t signature = in.u32();
        // Checked before the value is stored, so a request cut short leaves the edit signature as
        // it was.
        if (in.failed())
            return Status(status::kNotEnoughData);
        TRACE_Detail("Edit Signature = 0x%X", static_cast<unsigned>(signature));
        CCO_SetEditSignature(signature);
        return CcoAnswer{};
    }
    case kClassRevisionAttribute:
    case kClassMaxInstanceAttribute:
    case kClassCountAttribute:
    case kClassFormatAttribute:
        return Status(status::kAttributeNotSettable);
    default:
        return Status(status::kAttributeNotSupported);
    }
}

// Data is a 4-byte header (16-bit flags, 8-bit attribute count, one byte skipped) followed by that
// many pairs of 16-bit attribute number and value. The stack and length checks come before a slot
// is taken, so they need no cleanup; from then on a failure has to drop the slot.
CcoAnswer Create(const CcoRequest& request)
{
    TRACE_Detail("CREATE ");
    if (!StackReady())
        return Status(status::kDeviceStateConflict);
    if (request.length < kCreateHeaderSize)
        return Status(status::kNotEnoughData);
    uint16_t instance = 0;
    CcoStatus result;
    if (!CCO_CreateConnection(instance, result))
        return FromAccess(false, result);
    korvo::wire::ByteReader in(request.data, request.length);
    // Works on a local copy: the slot keeps its initial record until the whole request has been
    // decoded.
    CcoConnectionRecord record = *CCO_EditSlot(instance);
    record.wConnectionFlags = in.u16();
    const uint8_t count = in.u8();
    in.skip(1);
    for (uint8_t i = 0; i < count; ++i) {
        const uint16_t id = in.u16();
        // The reader moves on by each value's own size, so one bad attribute makes the position of
        // the following ones unknown and ends the creation. The in.ok() test keeps a number read
        // past the end from being looked up.
        const uint8_t refused = in.ok() ? CCO_TakeAttribute(id, in, false, record) : status::kNotEnoughData;
        if (refused != status::kSuccess) {
            CCO_DropSlot(instance);
            return Status(refused);
        }
    }
    // `record` is a plain copy whose pointers are not its own; the slot needs the deep copy made
    // here to outlast this call.
    if (!CCO_ReplaceSlot(instance, record)) {
        CCO_DropSlot(instance);
        return Status(status::kResourceUnavailable);
    }
    CcoAnswer answer;
    korvo::wire::ByteWriter(answer.data).u16(instance);
    return answer;
}

// Lists the statuses of applied instances from a given number on, at most 64 per reply. With
// instances 1 to 100 applied, a request from 1 returns 64 entries and a done flag of 0; the next,
// from 65, returns 36 and a flag of 1.
CcoAnswer GetStatus(const CcoRequest& request)
{
    korvo::wire::ByteReader in(request.data, request.length);
    const uint32_t first = in.u32();
    if (in.failed())
        return Status(status::kNotEnoughData);
    if (first > kCcoInstanceLast)
        return Status(status::kInvalidParameterValue);
    std::vector<uint8_t> entries;
    korvo::wire::ByteWriter entry(entries);
    uint16_t count = 0;
    uint32_t instance = first;
    for (; instance <= kCcoInstanceLast && count < kStatusEntriesMax; ++instance) {
        const CcoConnectionRecord* record = CCO_Instance(static_cast<uint16_t>(instance));
        // Gaps in the numbering are passed over and do not use up an entry.
        if (record == nullptr)
            continue;
        entry.u32(instance);
        entry.u8(record->byGeneralStatus);
        entry.u8(0);
        entry.u16(record->wExtendedStatus);
        ++count;
    }
    CcoAnswer answer;
    korvo::wire::ByteWriter out(answer.data);
    // The loop leaves `instance` at 129 only when it has looked at the whole range, which is what
    // the flag reports. The entries are collected separately because flag and count precede them
    // but are known only now.
    out.u16(instance > kCcoInstanceLast ? 1 : 0);
    out.u16(count);
    out.bytes(entries.data(), entries.size());
    return answer;
}

CcoAnswer ClassService(const CcoRequest& request)
{
    CcoStatus result;
    switch (request.service) {
    case kServiceGetAll: {
        CcoAnswer answer;
        // The order of this list is the reply's layout: 2 bytes for the revision and 4 for each of
        // the others, 18 in all.
        for (uint16_t attribute : {kClassRevisionAttribute, kClassMaxInstanceAttribute, kClassCountAttribute,
                                   kClassFormatAttribute, kClassSignatureAttribute}) {
            const std::vector<uint8_t> value = ClassAttribute(attribute).data;
            answer.data.insert(answer.data.end(), value.begin(), value.end());
        }
        return answer;
    }
    case kServiceCreate:
        return Create(request);
    case kServiceDelete:
        TRACE_Detail("CLASS DELETE");
        if (!StackReady())
            return Status(status::kDeviceStateConflict);
        // Outside a change session there is no edit area to delete from, so this is refused before
        // the slots are looked at.
        if (COCO_State() == kCcoStateComplete)
            return Status(status::kObjectStateConflict);
        if (!AnySlotUsed())
            return Status(status::kPathDestinationUnknown);
        // FromAccess takes `result` by reference and reads it in its body, after the call has
        // filled it; passing it by value would make this depend on argument evaluation order.
        return FromAccess(CCO_DeleteConnection(0, result), result);
    case kServiceGetSingle:
        if (!request.hasAttribute)
            return Status(status::kPathSegmentError);
        return ClassAttribute(request.attribute);
    case kServiceSetSingle:
        return SetClassAttribute(request);
    case kServiceRestore:
        TRACE_Detail("CLASS RESTORE");
        return FromAccess(CCO_Restore(0, result), result);
    case kServiceKickTimer:
        TRACE_Detail("CLASS KICK_TIMER");
        COCO_KickTimer();
        return CcoAnswer{};
    case kServiceChangeStart:
        TRACE_Detail("CHANGE_START");
        return FromAccess(CCO_ChangeStart(result), result);
    case kServiceGetStatus:
        return GetStatus(request);
    case kServiceChangeComplete: {
        if (request.length != 2)
            return Status(status::kNotEnoughData);
        const uint16_t type = korvo::wire::ByteReader(request.data, request.length).u16();
        TRACE_Detail("CHANGE_COMPLETE: Change Type = %u (0=FULL;1=INCREMENTAL)", type);
        // Compared in 16 bits before the cast below: 0x0100 would otherwise shrink to 0 and pass
        // for a full change.
        if (type > kChangeIncremental)
            return Status(status::kInvalidParameterValue);
        return FromAccess(CCO_ChangeComplete(static_cast<uint8_t>(type), result), result);
    }
    case kServiceAuditChanges: {
        const uint16_t type = korvo::wire::ByteReader(request.data, request.length).u16();
        TRACE_Detail("AUDIT_CHANGE: Change Type = %u (0=FULL;1=INCREMENTAL)", type);
        return FromAccess(CCO_AuditChanges(static_cast<uint8_t>(type), result), result);
    }
    default:
        TRACE_Error("Class COCO unsupported service 0x%X", request.service);
        return Status(status::kServiceNotSupported);
    }
}

CcoAnswer InstanceService(const CcoRequest& request)
{
    // Numbers above 128 become 0, which the cases below treat as no such instance. Testing before
    // the cast matters: 0x10001 would otherwise be cut to 1 and reach a real connection. The
    // traces use the number as it was requested.
    const auto instance = static_cast<uint16_t>(request.instance > kCcoInstanceLast ? 0 : request.instance);
    CcoStatus result;
    switch (request.service) {
    case kServiceGetAll: {
        TRACE_Detail("Get attribute all Instance = %u", static_cast<unsigned>(request.instance));
        const CcoConnectionRecord* record = CCO_Instance(instance);
        if (record == nullptr) {
            TRACE_Error("COCO Instance 0x%X does not exist", static_cast<unsigned>(request.instance));
            return Status(status::kPathDestinationUnknown);
        }
        CcoAnswer answer;
        CCO_PutAllAttributes(*record, answer.data);
        return answer;
    }
    case kServiceSetAll: {
        TRACE_Detail("Set attribute all Instance = %u", static_cast<unsigned>(request.instance));
        if (instance == 0)
            return Status(status::kPathDestinationUnknown);
        // Decoded into an empty record first, so refused data does not touch the slot, and nothing
        // of the slot's former record is carried into the new one.
        CcoConnectionRecord record{};
        const uint8_t refused = CCO_TakeAllAttributes(request.data, request.length, record);
        if (refused != status::kSuccess)
            return Status(refused);
        return FromAccess(CCO_SetConnection(instance, record, result), result);
    }
    case kServiceDelete:
        TRACE_Detail("DELETE: Instance = %u", static_cast<unsigned>(request.instance));
        if (!StackReady())
            return Status(status::kDeviceStateConflict);
        // This test must stay ahead of the call: there, 0 means every used slot, so a request for
        // instance 200 would delete them all.
        if (instance == 0)
            return Status(status::kPathDestinationUnknown);
        return FromAccess(CCO_DeleteConnection(instance, result), result);
    case kServiceGetSingle: {
        TRACE_Detail("COCO get attribute single Instance = %u", static_cast<unsigned>(request.instance));
        const CcoConnectionRecord* record = CCO_Instance(instance);
        if (record == nullptr)
            return Status(status::kPathDestinationUnknown);
        // A missing instance is reported ahead of a missing attribute number.
        if (!request.hasAttribute)
            return Status(status::kPathSegmentError);
        CcoAnswer answer;
        if (!CCO_PutAttribute(*record, request.attribute, true, answer.data))
            return Status(status::kAttributeNotSupported);
        return answer;
    }
    case kServiceRestore:
        TRACE_Detail("RESTORE Instance");
        // Passing 0 on would end the whole session unapplied, which is the class-level restore.
        if (instance == 0)
            return Status(status::kPathDestinationUnknown);
        return FromAccess(CCO_Restore(instance, result), result);
    default:
        TRACE_Error("Instance COCO unsupported service 0x%X", request.service);
        return Status(status::kServiceNotSupported);
    }
}

} // namespace

// The access switch is tested first, so while it is off even a malformed request gets the same
// answer as any other. Instance 0 addresses the class itself.
CcoAnswer CCO_Serve(const CcoRequest& request)
{
    if (!COCO_Access())
        return Status(status::kPathDestinationUnknown);
    if (!request.hasInstance)
        return Status(status::kPathSegmentError);
    return request.instance == 0 ? ClassService(request) : InstanceService(request);
}

// Returns 0 only for a null request. Otherwise it returns 1, also when the service was refused;
// the outcome is in the request's status fields.
int CCO_ServiceEntry(MrRequest* request)
{
    if (request == nullptr)
        return 0;
    CcoRequest served;
    served.service = request->byService;
    served.hasInstance = MR_HasInstance(*request);
    served.instance = request->stPath.dwInstance;
    served.hasAttribute = MR_HasAttribute(*request);
    served.attribute = request->stPath.wAttribute;
    served.data = request->lpbyData;
    served.length = request->wDataLength;
    const CcoAnswer answer = CCO_Serve(served);
    request->byGeneralStatus = answer.general;
    request->wExtendedStatus = answer.extended;
    // Set before the size check, so an answer that does not fit leaves a reply length of 0 and no
    // partial data.
    request->wReplyLength = 0;
    // Two limits apply: the reply buffer's capacity and, unless it is 0, the request's own
    // maximum. A 516-byte status list with a capacity of 600 and a maximum of 500 is too large;
    // with a maximum of 0 it fits.
    if (answer.data.size() > request->wReplyCapacity ||
        (request->wMaxReplySize != 0 && answer.data.size() > request->wMaxReplySize)) {
        request->byGeneralStatus = status::kReplyDataTooLarge;
        return 1;
    }
    // An empty vector may give a null data pointer, which memcpy must not be handed even for 0
    // bytes.
    if (!answer.data.empty())
        std::memcpy(request->lpbyReplyData, answer.data.data(), answer.data.size());
    request->wReplyLength = static_cast<uint16_t>(answer.data.size());
    return 1;
}
