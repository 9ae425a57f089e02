#pragma once
// The frame shared by the readers of the standard objects: the argument
// checks, one Get_Attributes_All, and the attribute-by-attribute fallback
// when the device answers "service not supported".

#include "CipRequestRoad.h"
#include "ExportSupport.h"

#include <cstring>

namespace cipprobe {

enum class RecordStart { Cleared, AsGiven };

// decodeAll(const ReplyData&, Record&, uint32_t& status) and
// fallback(RequestRoad&, Record&, uint32_t& status) return the export's result.
template <typename Record, typename DecodeAll, typename Fallback>
uint32_t readClass(uint32_t ip, uint32_t classId, uint32_t instance, Record* record, uint16_t size,
                   uint8_t* cipStatus, uint32_t* status, RecordStart start, DecodeAll decodeAll,
                   Fallback fallback)
{
    if (status == nullptr)
        return 0;
    if (record == nullptr || cipStatus == nullptr || ip == 0 || size < sizeof(Record))
        return fail(status, CIPPROBE_STATUS_BAD_ARGUMENT);
    *cipStatus = 0;
    if (start == RecordStart::Cleared)
        std::memset(record, 0, sizeof(Record));

    RequestRoad road(ip, *cipStatus, *status);
    CipReply reply;
    const Outcome outcome = road.send(
        CipRequest{korvo::cip::service::kGetAttributesAll, classId, instance, 0}, kReplyCapacity, reply);
    if (outcome == Outcome::DeviceError && reply.generalStatus() == korvo::cip::status::kServiceNotSupported)
        return fallback(road, *record, *status);
    if (outcome != Outcome::Success)
        return 0;
    return decodeAll(reply.data(), *record, *status);
}

} // namespace cipprobe
