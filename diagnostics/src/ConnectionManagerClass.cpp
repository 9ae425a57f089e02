// Reader of the Connection Manager object (class 6, instance 1): one
// Get_Attributes_All, or attribute by attribute when the device does not
// support it.

#include "CipProbe.h"
#include "CipRequestRoad.h"
#include "ClassReader.h"
#include "ExportSupport.h"

#include <array>

using namespace cipprobe;

namespace {

// Fills a record with a device's connection counters, connection-open bits, CPU utilization and
// buffer sizes, raising a valid flag beside what was obtained. The export hands readClass two ways
// to do it: decodeAttributesAll walks one combined reply from front to back, while
// readAttributeByAttribute sends up to twelve single requests and passes each answer to
// decodeAttribute. Both store through counterFields, setU16, setU32 and copyOpenBits, so the field
// order and the bounds on the bits are kept in one place.
constexpr uint32_t kConnectionManagerClass = 6;
constexpr uint32_t kConnectionEntriesAttribute = 9;
constexpr uint32_t kCpuUtilizationAttribute = 11;
constexpr uint32_t kMaxBufferSizeAttribute = 12;
constexpr uint32_t kBufferSizeRemainingAttribute = 13;
constexpr size_t kOpenBitsField = sizeof(CipProbeConnectionManagerClass::byConnectionOpenBits);

using Record = CipProbeConnectionManagerClass;

// The u16 counters of attributes 1 to 9, in attribute order.
std::array<CipProbeValidU16*, 9> counterFields(Record& record)
{
    // Attribute n sits at index n - 1. Both decoders rely on this order, so moving an entry would
    // put values into the wrong fields without any error.
    return {&record.stOpenRequests,       &record.stOpenFormatRejects,  &record.stOpenResourceRejects,
            &record.stOpenOtherRejects,   &record.stCloseRequests,      &record.stCloseFormatRequests,
            &record.stCloseOtherRequests, &record.stConnectionTimeouts, &record.stConnectionEntries};
}

void setU16(CipProbeValidU16& field, uint16_t value)
{
    field.wValue = value;
    field.dwValid = 1;
}

void setU32(CipProbeValidU32& field, uint32_t value)
{
    field.dwValue = value;
    field.dwValid = 1;
}

// Copies the connection-open bits of `entries` connections from `offset`;
// refuses more bits than the record holds or than the reply carries.
bool copyOpenBits(const ReplyData& data, size_t offset, uint16_t entries, Record& record, size_t& bitBytes)
{
    // Rounds up to whole bytes: 8 entries need 1 byte, 9 entries need (9 + 7) / 8 = 2.
    bitBytes = (static_cast<size_t>(entries) + 7u) / 8u;
    // The count comes from the device, so it is held against both the record's array and the reply
    // before anything is copied.
    if (bitBytes > kOpenBitsField || !data.has(offset, bitBytes))
        return false;
    data.copy(offset, bitBytes, record.byConnectionOpenBits);
    record.dwConnectionOpenBitsValid = 1;
    return true;
}

uint32_t decodeAttributesAll(const ReplyData& data, Record& record, uint32_t& status)
{
    // At least the first counter must be there; a shorter reply is refused, whereas one that stops
    // after it counts as a success.
    if (!data.has(0, 2))
        return refuseReply(status);
    size_t offset = 0;
    for (CipProbeValidU16* field : counterFields(record)) {
        // A device with fewer attributes ends its reply early.
        if (!data.has(offset, 2)) {
            status = CIPPROBE_STATUS_OK;
            return 1;
        }
        setU16(*field, data.u16(offset));
        offset += 2;
    }

    // Nine counters of two bytes put the cursor at 18. The open bits vary in length, so the later
    // fields have no fixed offset: with 10 entries the bits take bytes 18 and 19, and the CPU
    // utilization follows at 20.
    size_t cursor = offset;
    const uint16_t entries = record.stConnectionEntries.wValue;
    if (cursor < data.size() && entries != 0) {
        size_t bitBytes = 0;
        if (!copyOpenBits(data, cursor, entries, record, bitBytes))
            return refuseReply(status);
        cursor += bitBytes;
    }
    // The three fields are tested separately at cursor, cursor + 2 and cursor + 6; one that the
    // reply does not reach keeps its valid flag unraised, and the call still succeeds.
    if (data.has(cursor, 2))
        setU16(record.stCpuUtilization, data.u16(cursor));
    if (data.has(cursor + 2, 4))
        setU32(record.stMaxBufferSize, data.u32(cursor + 2));
    if (data.has(cursor + 6, 4))
        setU32(record.stBufferSizeRemaining, data.u32(cursor + 6));
    status = CIPPROBE_STATUS_OK;
    return 1;
}

// Takes one attribute's Get_Attribute_Single answer into the record.
bool decodeAttribute(uint32_t attribute, const ReplyData& data, Record& record)
{
    if (attribute == kMaxBufferSizeAttribute || attribute == kBufferSizeRemainingAttribute) {
        if (!data.has(0, 4))
            return false;
        setU32(attribute == kMaxBufferSizeAttribute ? record.stMaxBufferSize : record.stBufferSizeRemaining,
               data.u32(0));
        return true;
    }
    if (!data.has(0, 2))
        return false;
    if (attribute == kCpuUtilizationAttribute) {
        setU16(record.stCpuUtilization, data.u16(0));
        return true;
    }
    // The single answer for attribute 9 carries the u16 count and then the bits, hence offset 2.
    // The bits are copied first, so a refused answer leaves the entries field untouched.
    if (attribute == kConnectionEntriesAttribute) {
        const uint16_t entries = data.u16(0);
        size_t bitBytes = 0;
        if (entries != 0 && !copyOpenBits(data, 2, entries, record, bitBytes))
            return false;
        setU16(record.stConnectionEntries, entries);
        record.dwConnectionOpenBitsValid = 1;
        return true;
    }
    // Only attributes 1 to 8 get here, the others having returned above, so the index stays within
    // 0 to 7.
    setU16(*counterFields(record)[attribute - 1], data.u16(0));
    return true;
}

uint32_t readAttributeByAttribute(RequestRoad& road, Record& record, uint32_t& status)
{
    for (uint32_t attribute = 1; attribute <= kBufferSizeRemainingAttribute; ++attribute) {
        // Skipping 10 also keeps decodeAttribute from indexing past the nine counter fields.
        if (attribute == 10)
            continue; // attribute 10 is not defined for the Connection Manager
        CipReply reply;
        const CipRequest request{korvo::cip::service::kGetAttributeSingle, kConnectionManagerClass, 1,
                                 attribute};
        // One failed request ends the whole read, with no status set here; values already stored
        // stay in the record.
        if (road.send(request, kReplyCapacity, reply) != Outcome::Success)
            return 0;
        if (!decodeAttribute(attribute, reply.data(), record))
            return refuseReply(status);
    }
    status = CIPPROBE_STATUS_OK;
    return 1;
}

} // namespace

extern "C" uint32_t CipProbe_GetClassConnectionManager(uint32_t ip, CipProbeConnectionManagerClass* record,
                                                       uint16_t size, uint8_t* cipStatus, uint32_t* status)
{
    return readClass(ip, kConnectionManagerClass, 1, record, size, cipStatus, status, RecordStart::Cleared,
                     &decodeAttributesAll, &readAttributeByAttribute);
}
