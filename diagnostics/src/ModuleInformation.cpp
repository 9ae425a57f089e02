// Identity, class revision, module information and reset of a device or of
// the scanner module.

#include "CipProbe.h"
#include "CipRequestRoad.h"
#include "ExportSupport.h"

#include <cstring>

using namespace cipprobe;

namespace {

// Serves four exported calls on a device's identity and module data. Each checks its pointers and
// the address, clears the general status and sends one request through a temporary RequestRoad.
// The road is given the caller's two status words, and after a failed send the functions return 0
// without touching them again. Replies are read behind ReplyData bounds checks, the longer ones by
// two decoders that set status and result themselves. decodeModuleInfo stores fields as it goes,
// so a refused reply can leave the record partly filled.
constexpr uint32_t kClassRevisionAttribute = 1;

// Module information: the parameter-list count sits after the state word,
// the stack and application versions and the capability flags.
constexpr size_t kParameterCountOffset = 16;
constexpr size_t kParameterListOffset = 18;
// Each parameter entry: u8 name length, the name, u32 value.
constexpr size_t kParameterValueSize = 4;
// One limit serves both tables. decodeModuleInfo measures the control table against the health
// table's field size too, so the assertion below stops the build if the two fields ever differ.
constexpr size_t kTableFieldSize = sizeof(CipProbeModuleInfo::byHealthTable);
static_assert(sizeof(CipProbeModuleInfo::byControlTable) == kTableFieldSize);

// Identity reply: the fixed part ends with the name length at 14.
constexpr size_t kIdentityFixedSize = 15;

// Decodes the module information reply; refuses a reply that ends early or
// announces a table longer than its field.
uint32_t decodeModuleInfo(const ReplyData& data, CipProbeModuleInfo& info, uint32_t& status)
{
    // Reads past the end give 0, so without these checks a reply cut short would pass for a device
    // that reports zeros.
    if (!data.has(0, 2))
        return refuseReply(status);
    info.wModuleState = data.u16(0);

    if (!data.has(kParameterCountOffset, 2))
        return refuseReply(status);
    const uint16_t parameterCount = data.u16(kParameterCountOffset);
    size_t cursor = kParameterListOffset;
    for (uint16_t entry = 0; entry < parameterCount; ++entry) {
        if (!data.has(cursor, 1))
            return refuseReply(status);
        // A name of 5 characters makes an entry of 1 + 5 + 4 = 10 bytes. Entries are only stepped
        // over, because the fields behind the list have no fixed offset.
        const size_t entrySize = 1u + data.u8(cursor) + kParameterValueSize;
        if (!data.has(cursor, entrySize))
            return refuseReply(status);
        cursor += entrySize;
    }

    // Eight bytes cover the version (2), the configuration id (4) and the health table's length
    // word (2). With an empty list the cursor is still 18, so they are bytes 18 to 25 and the
    // health table starts at 26.
    if (!data.has(cursor, 8))
        return refuseReply(status);
    info.wConfigFileVersion = data.u16(cursor);
    info.dwConfigId = data.u32(cursor + 2);

    const uint16_t healthLength = data.u16(cursor + 6);
    const size_t healthOffset = cursor + 8;
    // The length is the device's own u16 and can reach 65535, so it must pass the field limit as
    // well as the reply's end before anything is copied.
    if (healthLength > kTableFieldSize || !data.has(healthOffset, healthLength))
        return refuseReply(status);
    info.wHealthTableLength = healthLength;
    data.copy(healthOffset, healthLength, info.byHealthTable);

    // The control table follows the health table directly: 2 health bytes at 26 put its length
    // word at 28 and its own bytes at 30.
    const size_t controlLengthOffset = healthOffset + healthLength;
    if (!data.has(controlLengthOffset, 2))
        return refuseReply(status);
    const uint16_t controlLength = data.u16(controlLengthOffset);
    if (controlLength > kTableFieldSize || !data.has(controlLengthOffset + 2, controlLength))
        return refuseReply(status);
    info.wControlTableLength = controlLength;
    data.copy(controlLengthOffset + 2, controlLength, info.byControlTable);
    status = CIPPROBE_STATUS_OK;
    return 1;
}

// Checks the fixed part and the name up front, since the cursor reports no failure of its own. The
// name is copied without a terminator, so it must be read by byProductNameLength. A name of 12
// characters sets `size` to 15 + 12 = 27.
uint32_t decodeIdentity(const ReplyData& data, CipProbeIdentity& identity, uint16_t& size, uint32_t& status)
{
    if (!data.has(0, kIdentityFixedSize))
        return refuseReply(status);
    const uint8_t nameLength = data.u8(kIdentityFixedSize - 1);
    if (!data.has(kIdentityFixedSize, nameLength))
        return refuseReply(status);
    static_assert(sizeof(identity.szProductName) > 0xFF, "every u8 name length fits the record");

    ReplyCursor cursor(data, 0);
    identity.wVendorId = cursor.u16();
    identity.wDeviceType = cursor.u16();
    identity.wProductCode = cursor.u16();
    identity.byMajorRevision = cursor.u8();
    identity.byMinorRevision = cursor.u8();
    identity.wStatus = cursor.u16();
    identity.dwSerialNumber = cursor.u32();
    identity.byProductNameLength = cursor.u8();
    cursor.bytes(identity.szProductName, nameLength);
    size = static_cast<uint16_t>(kIdentityFixedSize + nameLength);
    status = CIPPROBE_STATUS_OK;
    return 1;
}

} // namespace

extern "C" {

uint32_t CipProbe_TestDiagObjVersion(uint32_t ip, uint32_t classId, uint16_t* revision, uint8_t* cipStatus,
                                     uint32_t* status)
{
    // Without a status word there is nowhere to report a reason, so the bare 0 is the whole
    // answer.
    if (status == nullptr)
        return 0;
    if (ip == 0 || revision == nullptr || cipStatus == nullptr) {
        printLine("CipProbe_TestDiagObjVersion Failed: pointer in argument or IP address is NULL.\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    *cipStatus = 0;

    CipReply reply;
    // Instance 0 addresses the class itself rather than one of its objects, and the revision is an
    // attribute of the class.
    CipRequest request{korvo::cip::service::kGetAttributeSingle, classId, 0, kClassRevisionAttribute};
    if (RequestRoad(ip, *cipStatus, *status).send(request, kReplyCapacity, reply) != Outcome::Success)
        return 0;
    const ReplyData data = reply.data();
    if (!data.has(0, 2))
        return refuseReply(*status);
    *revision = data.u16(0);
    return succeed(status);
}

uint32_t CipProbe_GetModuleInfo(uint32_t ip, CipProbeModuleInfo* info, uint8_t* cipStatus, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (ip == 0 || info == nullptr || cipStatus == nullptr) {
        printLine("CipProbe_GetModuleInfo Failed: pointer in argument or IP address is NULL.\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    *cipStatus = 0;

    CipReply reply;
    CipRequest request{korvo::cip::service::kGetAttributesAll, korvo::cip::classid::kModuleDiagnostic, 1, 0};
    if (RequestRoad(ip, *cipStatus, *status).send(request, kModuleInfoReplyCapacity, reply) !=
        Outcome::Success)
        return 0;
    return decodeModuleInfo(reply.data(), *info, *status);
}

uint32_t CipProbe_Reset(uint32_t ip, uint8_t* cipStatus, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (ip == 0 || cipStatus == nullptr) {
        printLine("CipProbe_Reset Failed: pointer in argument or IP address is NULL.\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    *cipStatus = 0;

    // Reset service to Identity instance 1, reset type 0 (power cycle).
    static const uint8_t kResetRequest[] = {korvo::cip::service::kReset, 0x02, 0x20, 0x01, 0x24, 0x01, 0x00};
    CipReply reply;
    // In the prepared bytes 0x02 counts path words, so 20 01 24 01 is the path and the last 0x00
    // is service data.
    if (RequestRoad(ip, *cipStatus, *status)
            .sendPrepared(kResetRequest, sizeof(kResetRequest), kReplyCapacity, reply) != Outcome::Success)
        return 0;
    return succeed(status);
}

uint32_t CipProbe_GetIdentity(uint32_t ip, CipProbeIdentity* identity, uint16_t* size, uint8_t* cipStatus,
                              uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (ip == 0 || identity == nullptr || size == nullptr || cipStatus == nullptr) {
        printLine("CipProbe_GetIdentity Failed: pointer in argument or IP address is NULL.\n");
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    }
    // On entry `size` is the caller's room, on success the bytes used, so a variable used again
    // has to be set back first.
    if (*size < CIPPROBE_IDENTITY_SIZE)
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    *cipStatus = 0;

    CipReply reply;
    CipRequest request{korvo::cip::service::kGetAttributesAll, korvo::cip::classid::kIdentity, 1, 0};
    if (RequestRoad(ip, *cipStatus, *status).send(request, kReplyCapacity, reply) != Outcome::Success)
        return 0;
    return decodeIdentity(reply.data(), *identity, *size, *status);
}

} // extern "C"
