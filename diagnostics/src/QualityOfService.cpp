// Reading and writing the Quality of Service object (class 0x48, instance 1)
// attribute by attribute.

#include "CipProbe.h"
#include "CipRequestRoad.h"
#include "ExportSupport.h"

#include <cstring>

using namespace cipprobe;

namespace {

// Reads or writes eight one-byte settings, one request per attribute, with one RequestRoad for the
// whole call. A device error on attributes 1 to 3 is passed over, while any other failure ends the
// loop and leaves the entries already handled as they are. Attribute n sits at index n - 1 of the
// record.
constexpr uint32_t kAttributeCount = 8;
// Attributes 1 to 3 (tag enable and the PTP code points) are optional.
constexpr uint32_t kLastOptionalAttribute = 3;

using Record = CipProbeQualityOfService;

bool badArguments(const Record* record, const uint8_t* cipStatus, uint16_t size)
{
    return record == nullptr || cipStatus == nullptr || size < sizeof(Record);
}

} // namespace

extern "C" {

uint32_t CipProbe_GetQualityOfService(uint32_t ip, CipProbeQualityOfService* record, uint16_t size,
                                      uint8_t* cipStatus, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (badArguments(record, cipStatus, size))
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    *cipStatus = 0;

    RequestRoad road(ip, *cipStatus, *status);
    for (uint32_t attribute = 1; attribute <= kAttributeCount; ++attribute) {
        CipReply reply;
        const CipRequest request{korvo::cip::service::kGetAttributeSingle,
                                 korvo::cip::classid::kQualityOfService, 1, attribute};
        const Outcome outcome = road.send(request, kReplyCapacity, reply);
        // Only a refusal by the device may be skipped. A request that could not be built or
        // exchanged falls through to the next test, even for attributes 1 to 3.
        if (outcome == Outcome::DeviceError && attribute <= kLastOptionalAttribute)
            continue;
        if (outcome != Outcome::Success)
            return 0;
        const ReplyData data = reply.data();
        if (!data.has(0, 1))
            return refuseReply(*status);
        CipProbeValidU8& entry = record->stAttribute[attribute - 1];
        entry.byValue = data.u8(0);
        entry.dwValid = 1;
    }
    return succeed(status);
}

uint32_t CipProbe_SetQualityOfService(uint32_t ip, CipProbeQualityOfService* record, uint16_t size,
                                      uint8_t* cipStatus, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (badArguments(record, cipStatus, size))
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    *cipStatus = 0;

    // dwValid is the caller's selection on entry and the mark of a completed write on return. The
    // selection is saved before the loop below clears the flags; the values are not cleared, so
    // they can still be taken from the record.
    Record wanted;
    std::memcpy(&wanted, record, sizeof(Record));
    for (CipProbeValidU8& entry : record->stAttribute)
        entry.dwValid = 0;

    RequestRoad road(ip, *cipStatus, *status);
    for (uint32_t attribute = 1; attribute <= kAttributeCount; ++attribute) {
        if (wanted.stAttribute[attribute - 1].dwValid == 0)
            continue;
        const uint8_t value = record->stAttribute[attribute - 1].byValue;
        CipReply reply;
        const CipRequest request{korvo::cip::service::kSetAttributeSingle,
                                 korvo::cip::classid::kQualityOfService,
                                 1,
                                 attribute,
                                 &value,
                                 1};
        const Outcome outcome = road.send(request, kReplyCapacity, reply);
        // The entry's dwValid stays 0 here, which is how the caller learns of the refusal although
        // the call goes on.
        if (outcome == Outcome::DeviceError && attribute <= kLastOptionalAttribute)
            continue;
        if (outcome != Outcome::Success)
            return 0;
        record->stAttribute[attribute - 1].dwValid = 1;
    }
    return succeed(status);
}

} // extern "C"
