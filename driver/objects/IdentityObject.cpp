// The Identity object: value store, status word and services.

#include "IdentityObject.h"

#include "wire/CipVocabulary.h"
#include "ObjReplyWriter.h"
#include "ObjectApi.h"
#include "StandardClassLevel.h"

#include "wire/ByteReader.h"
#include "../os/OsSharedLock.h"
#include "../network/StackLayers.h"
#include "../network/StackCodes.h"

#include <algorithm>
#include <cstring>

namespace {

// Serves the Identity class from a byte store guarded by one reader/writer lock. Writers replace
// the store whole or change its status word under the exclusive lock; readers copy it out under
// the shared lock and decode their copy after the lock is released. An instance Get first merges
// the adapter summary into the stored status word, then takes a copy and offers it to the value
// hook, so what the hook changes reaches that one reply and not the store. The summary query and
// both hooks are not covered by the lock, and their setters replace null with a default, so
// callers use them unchecked.
constexpr uint16_t kRunIdleMask = 0x00F0;
constexpr StandardClassLevel kIdentityClassLevel{{1, 1, 0, 0}, 4, {1, 1, 1}};

ciplink::OsSharedLock gStoreLock;
uint8_t gStore[kIdentityValuesSize] = {};

bool AcceptValue(uint16_t, IdentityFields&)
{
    return true;
}

bool AcceptReset(uint8_t)
{
    return true;
}

IdentityValueHook gGetValue = AcceptValue;
IdentityResetHook gReset = AcceptReset;

bool AskStackTask(uint16_t& summary)
{
    if (OBJ_ServingOnStackTask()) {
        // On the stack task itself the summary is taken directly: a
        // synchronous command would wait for its own answer.
        const StackLayers& layers = EIP_Layers();
        // Without a summary function the answer is 0, which ID_UpdateRunIdleStatus takes as "leave
        // the status word alone", not as a failure.
        summary = layers.adapterConnectionSummary != nullptr ? layers.adapterConnectionSummary() : 0;
        return true;
    }
    uint32_t result = 0;
    if (!EIP_Layers().syncCommand(kCmdAdapterSummary, nullptr, 0, kCmdAdapterSummary, result))
        return false;
    summary = static_cast<uint16_t>(result);
    return true;
}

IdentitySummaryQuery gSummaryQuery = AskStackTask;

// The store holds the fields in this order, from offset 0 on.
IdentityFields FieldsFromBytes(const uint8_t* store)
{
    // The reader walks the store without seeking, so the order of these reads must match the
    // offset constants: 2+2+2+1+1 bytes put the status at 8, the serial number at 10, the name
    // length at 14 and the name at 15.
    korvo::wire::ByteReader in(store, kIdentityValuesSize);
    IdentityFields fields;
    fields.wVendorId = in.u16();
    fields.wDeviceType = in.u16();
    fields.wProductCode = in.u16();
    fields.byMajorRevision = in.u8();
    fields.byMinorRevision = in.u8();
    fields.wStatus = in.u16();
    fields.dwSerialNumber = in.u32();
    // The clamp keeps the name read inside abyName and the store. A stored length of 40 becomes
    // 32, and 15 + 32 = 47 is still below 52.
    fields.byNameLength = std::min(in.u8(), kIdentityMaxName);
    in.bytes(fields.abyName, fields.byNameLength);
    return fields;
}

// Every Get refreshes the run/idle bits and asks the application for its
// values first; false answers 0x1E.
bool ReadForGet(uint16_t attribute, IdentityFields& fields)
{
    // The refresh has to come before the copy is taken, or the reply would carry the run/idle bits
    // of the previous request.
    if (!ID_UpdateRunIdleStatus())
        return false;
    fields = ID_GetIdentityFields();
    return gGetValue(attribute, fields);
}

void PutName(ObjReplyWriter& writer, const IdentityFields& fields)
{
    writer.PutU8(fields.byNameLength);
    writer.PutBytes(fields.abyName, fields.byNameLength);
}

} // namespace

// The caller must supply all 52 bytes; the length is not passed and cannot be checked here.
void ID_SetIdentityValues(const uint8_t* values)
{
    ciplink::OsExclusiveLockHolder hold(gStoreLock);
    std::memcpy(gStore, values, kIdentityValuesSize);
}

void ID_GetIdentityValues(uint8_t* values)
{
    ciplink::OsSharedLockHolder hold(gStoreLock);
    std::memcpy(values, gStore, kIdentityValuesSize);
}

// Builds the whole image in a local array and stores it with one locked copy, so a reader never
// sees old and new fields mixed. The status word is replaced as well, which drops bits set earlier
// through ID_SetStatusBits unless fields.wStatus carries them.
void ID_SetIdentityFields(const IdentityFields& fields)
{
    uint8_t store[kIdentityValuesSize] = {};
    korvo::wire::StoreU16Le(store + kIdentityVendorOffset, fields.wVendorId);
    korvo::wire::StoreU16Le(store + kIdentityDeviceTypeOffset, fields.wDeviceType);
    korvo::wire::StoreU16Le(store + kIdentityProductCodeOffset, fields.wProductCode);
    store[kIdentityMajorRevisionOffset] = fields.byMajorRevision;
    store[kIdentityMinorRevisionOffset] = fields.byMinorRevision;
    korvo::wire::StoreU16Le(store + kIdentityStatusOffset, fields.wStatus);
    korvo::wire::StoreU32Le(store + kIdentitySerialOffset, fields.dwSerialNumber);
    const uint8_t length = std::min(fields.byNameLength, kIdentityMaxName);
    store[kIdentityNameLengthOffset] = length;
    std::memcpy(store + kIdentityNameOffset, fields.abyName, length);
    ID_SetIdentityValues(store);
}

IdentityFields ID_GetIdentityFields()
{
    uint8_t store[kIdentityValuesSize];
    ID_GetIdentityValues(store);
    return FieldsFromBytes(store);
}

void ID_ClearIdentityValues()
{
    ciplink::OsExclusiveLockHolder hold(gStoreLock);
    std::memset(gStore, 0, sizeof gStore);
}

void ID_SetStatusBits(uint16_t mask, uint16_t bits, bool set)
{
    // The lock is held from the read to the write back; otherwise a change made in between would
    // be lost.
    ciplink::OsExclusiveLockHolder hold(gStoreLock);
    korvo::wire::ByteReader in(gStore, sizeof gStore);
    in.seek(kIdentityStatusOffset);
    uint16_t status = in.u16();
    // With status 0x0065, mask 0x00F0 and bits 0x0030, set gives 0x0005 | 0x0030 = 0x0035. Bits
    // outside the mask are ignored when setting but do count when clearing: mask 0x00F0 with bits
    // 0x0001 clears 0x00F1 and leaves 0x0004.
    if (set)
        status = static_cast<uint16_t>((status & ~mask) | (bits & mask));
    else
        status = static_cast<uint16_t>(status & ~(mask | bits));
    korvo::wire::StoreU16Le(gStore + kIdentityStatusOffset, status);
}

bool ID_UpdateRunIdleStatus()
{
    uint16_t summary = 0;
    if (!gSummaryQuery(summary))
        return false;
    // A zero summary keeps the bits from the last non-zero one. A non-zero summary replaces bits 4
    // to 7 even if its own are clear: 0x0360 stores 0x0060, while 0x0100 sets the four bits to 0.
    if (summary != 0)
        ID_SetStatusBits(kRunIdleMask, summary, true);
    return true;
}

void ID_SetSummaryQuery(IdentitySummaryQuery query)
{
    gSummaryQuery = query != nullptr ? query : AskStackTask;
}

void ID_SetUserHooks(IdentityValueHook getValue, IdentityResetHook reset)
{
    gGetValue = getValue != nullptr ? getValue : AcceptValue;
    gReset = reset != nullptr ? reset : AcceptReset;
}

bool ID_bInit()
{
    ObjectRegistration registration;
    registration.wClassId = korvo::cip::classid::kIdentity;
    registration.classServices = {{korvo::cip::service::kGetAttributesAll, ID_GetClassAttributeAll},
                                  {korvo::cip::service::kGetAttributeSingle, ID_GetClassAttributeSingle}};
    registration.instanceServices = {{korvo::cip::service::kGetAttributesAll, ID_GetAttributeAll},
                                     {korvo::cip::service::kGetAttributeSingle, ID_GetAttributeSingle},
                                     {korvo::cip::service::kReset, ID_Reset}};
    // Matches cases 1 to 7 of ID_GetAttributeSingle; a new attribute needs both changed.
    registration.wInstanceAttributeCount = 7;
    return OBJ_RegisterStandardObject(registration);
}

bool ID_Exit()
{
    // The class is removed before its values are zeroed. The store is cleared even when the
    // removal fails, and only the removal decides the result.
    const bool deleted = OBJ_DeleteObject(korvo::cip::classid::kIdentity);
    ID_ClearIdentityValues();
    return deleted;
}

int ID_GetClassAttributeAll(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    return kIdentityClassLevel.GetAll(request, reply);
}

int ID_GetClassAttributeSingle(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    return kIdentityClassLevel.GetSingle(request, reply);
}

int ID_GetAttributeAll(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    IdentityFields fields;
    // Attribute 0 tells the value hook that all values are wanted. The fields then follow each
    // other unpadded in attribute order, 15 bytes plus the name, so a 10-byte name gives 25.
    if (!ReadForGet(0, fields))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    writer.PutU16(fields.wVendorId);
    writer.PutU16(fields.wDeviceType);
    writer.PutU16(fields.wProductCode);
    writer.PutU8(fields.byMajorRevision);
    writer.PutU8(fields.byMinorRevision);
    writer.PutU16(fields.wStatus);
    writer.PutU32(fields.dwSerialNumber);
    PutName(writer, fields);
    return writer.Finish();
}

int ID_GetAttributeSingle(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    IdentityFields fields;
    // This runs before the attribute number is checked, so an unknown attribute still reaches the
    // hook, and a refusal there answers ahead of "attribute not supported".
    if (!ReadForGet(request.wAttribute, fields))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    switch (request.wAttribute) {
    case 1:
        writer.PutU16(fields.wVendorId);
        break;
    case 2:
        writer.PutU16(fields.wDeviceType);
        break;
    case 3:
        writer.PutU16(fields.wProductCode);
        break;
    case 4:
        writer.PutU8(fields.byMajorRevision);
        writer.PutU8(fields.byMinorRevision);
        break;
    case 5:
        writer.PutU16(fields.wStatus);
        break;
    case 6:
        writer.PutU32(fields.dwSerialNumber);
        break;
    case 7:
        PutName(writer, fields);
        break;
    default:
        return writer.FinishError(korvo::cip::status::kAttributeNotSupported);
    }
    return writer.Finish();
}

int ID_Reset(uint16_t, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply)
{
    ObjReplyWriter writer(reply, request.byService);
    // The reset type is optional: read only when the request carries it.
    const uint8_t resetType =
        request.wDataLength >= 1 && request.lpbyData != nullptr ? request.lpbyData[0] : 0;
    // The hook alone decides and performs the reset; nothing in the store changes here. The
    // success reply is only built once the hook has returned.
    if (!gReset(resetType))
        return writer.FinishError(korvo::cip::status::kEmbeddedServiceError);
    return writer.Finish();
}
