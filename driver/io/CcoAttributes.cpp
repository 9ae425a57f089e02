// Reading and writing connection configuration attributes.

#include "CcoAttributes.h"

#include "../connections/CcoConnectionRecord.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

#include <initializer_list>

namespace {

namespace status = korvo::cip::status;

// Turns the attributes of a CcoConnectionRecord into little blocks of bytes and back, one
// attribute at a time, with the "all" calls looping over the single ones in a fixed order. A
// variable part travels as its size followed by its data, and reading copies none of it: the
// record then points into the reader's input, so that input must outlive the record or be
// deep-copied. Truncated input is noticed once, through in.ok(), after an attribute's fields have
// been assigned.
constexpr uint16_t kSetAllMinimum = 67;

// Writes zeros when the size is set but the pointer is null, so the data still has the length
// announced before it and later attributes keep their place. With padding, 5 bytes take 6.
void Bytes(korvo::wire::ByteWriter& out, const void* bytes, uint32_t count, bool padded)
{
    if (bytes != nullptr && count != 0)
        out.bytes(bytes, count);
    else
        out.zeros(count);
    if (padded && count % 2 != 0)
        out.u8(0);
}

void Device(korvo::wire::ByteWriter& out, uint16_t vendor, uint16_t type, uint16_t code, uint8_t major,
            uint8_t minor)
{
    out.u16(vendor);
    out.u16(type);
    out.u16(code);
    out.u8(major);
    out.u8(minor);
}

// Reads count bytes of a variable part: their place in the input, or null
// for none; the pad byte of an odd count skipped when padded.
const uint8_t* Part(korvo::wire::ByteReader& in, uint32_t count, bool padded)
{
    // The place is taken before the skip and returned even if the skip runs past the end, so it
    // may be used only after the caller has found in.ok() true.
    const uint8_t* place = in.current();
    in.skip(count);
    if (padded && count % 2 != 0)
        in.skip(1);
    return count != 0 ? place : nullptr;
}

// Handles the attributes whose length comes from the input, and refuses the ids that neither
// switch knows.
uint8_t TakeVariable(uint16_t id, korvo::wire::ByteReader& in, bool padded, CcoConnectionRecord& record)
{
    switch (id) {
    case 6:
        record.byPathSizeWords = in.u8();
        in.skip(1);
        // Counted in 16-bit words, so the length is always even and padding is turned off: 3 words
        // are 6 bytes.
        record.lpbyPath = Part(in, record.byPathSizeWords * 2u, false);
        break;
    case 7:
        record.wConfig1Size = in.u16();
        record.lpbyConfig1 = Part(in, record.wConfig1Size, padded);
        break;
    case 8:
        record.byNameLength = in.u8();
        in.skip(1);
        record.lpwName = reinterpret_cast<const uint16_t*>(Part(in, record.byNameLength * 2u, false));
        break;
    case 9:
        record.wImplementationType = in.u16();
        record.wImplementationSize = in.u16();
        record.lpImplementationData = Part(in, record.wImplementationSize, padded);
        break;
    case 10:
        record.wConfig2Size = in.u16();
        record.lpbyConfig2 = Part(in, record.wConfig2Size, padded);
        break;
    default:
        return status::kInvalidParameterValue;
    }
    return in.ok() ? status::kSuccess : status::kMissingAttributeData;
}

} // namespace

// The layouts here must stay in step with CCO_TakeAttribute, which reads the same fields in the
// same order. An unknown id appends nothing.
bool CCO_PutAttribute(const CcoConnectionRecord& record, uint16_t id, bool padded,
                      std::vector<uint8_t>& bytes)
{
    korvo::wire::ByteWriter out(bytes);
    switch (id) {
    case 1:
        out.u8(record.byGeneralStatus);
        out.u8(0);
        out.u16(record.wExtendedStatus);
        return true;
    case 2:
        out.u16(record.wConnectionFlags);
        return true;
    case 3:
        Device(out, record.wVendorId, record.wProductType, record.wProductCode, record.byMajorRevision,
               record.byMinorRevision);
        return true;
    case 4:
        out.u32(record.dwCsDataIndex);
        return true;
    case 5:
        out.u8(record.byTimeoutMultiplier);
        out.u8(record.byTransportTrigger);
        out.u32(record.dwRpiOT);
        out.u16(record.wNetParamOT);
        out.u32(record.dwRpiTO);
        out.u16(record.wNetParamTO);
        return true;
    case 6:
        out.u8(record.byPathSizeWords);
        out.u8(0);
        Bytes(out, record.lpbyPath, record.byPathSizeWords * 2u, false);
        return true;
    case 7:
        out.u16(record.wConfig1Size);
        Bytes(out, record.lpbyConfig1, record.wConfig1Size, padded);
        return true;
    case 8:
        out.u8(record.byNameLength);
        out.u8(0);
        Bytes(out, record.lpwName, record.byNameLength * 2u, false);
        return true;
    case 9:
        out.u16(record.wImplementationType);
        out.u16(record.wImplementationSize);
        Bytes(out, record.lpImplementationData, record.wImplementationSize, padded);
        return true;
    case 10:
        out.u16(record.wConfig2Size);
        Bytes(out, record.lpbyConfig2, record.wConfig2Size, padded);
        return true;
    case 11:
        Device(out, record.wProxyVendorId, record.wProxyProductType, record.wProxyProductCode,
               record.byProxyMajorRevision, record.byProxyMinorRevision);
        return true;
    case 18:
        out.u8(record.byAttributeSelection);
        return true;
    case 19:
        out.u8(record.byLargeTimeoutMultiplier);
        out.u8(record.byLargeTransportTrigger);
        out.u32(record.dwLargeRpiOT);
        out.u32(record.dwLargeNetParamOT);
        out.u32(record.dwLargeRpiTO);
        out.u32(record.dwLargeNetParamTO);
        return true;
    default:
        return false;
    }
}

void CCO_PutAllAttributes(const CcoConnectionRecord& record, std::vector<uint8_t>& out)
{
    // Attribute 10 comes straight after 7, before 8, and CCO_TakeAllAttributes expects that same
    // order. The results can be ignored because the switch knows each id in the list.
    for (uint16_t id : {1, 2, 3, 4, 5, 6, 7, 10, 8, 9, 11, 18, 19})
        CCO_PutAttribute(record, id, true, out);
}

// Fields are assigned before the length check, so a refusal for missing data can leave the record
// partly overwritten; a caller should hand in a scratch record and drop it on failure.
uint8_t CCO_TakeAttribute(uint16_t id, korvo::wire::ByteReader& in, bool padded, CcoConnectionRecord& record)
{
    switch (id) {
    case 1:
        return status::kAttributeNotSettable;
    case 2:
        record.wConnectionFlags = in.u16();
        break;
    case 3:
        record.wVendorId = in.u16();
        record.wProductType = in.u16();
        record.wProductCode = in.u16();
        record.byMajorRevision = in.u8();
        record.byMinorRevision = in.u8();
        break;
    case 4:
        record.dwCsDataIndex = in.u32();
        break;
    case 5:
        record.byTimeoutMultiplier = in.u8();
        record.byTransportTrigger = in.u8();
        record.dwRpiOT = in.u32();
        record.wNetParamOT = in.u16();
        record.dwRpiTO = in.u32();
        record.wNetParamTO = in.u16();
        break;
    case 11:
        record.wProxyVendorId = in.u16();
        record.wProxyProductType = in.u16();
        record.wProxyProductCode = in.u16();
        record.byProxyMajorRevision = in.u8();
        record.byProxyMinorRevision = in.u8();
        break;
    case 18:
        record.byAttributeSelection = in.u8();
        break;
    case 19:
        record.byLargeTimeoutMultiplier = in.u8();
        record.byLargeTransportTrigger = in.u8();
        record.dwLargeRpiOT = in.u32();
        record.dwLargeNetParamOT = in.u32();
        record.dwLargeRpiTO = in.u32();
        record.dwLargeNetParamTO = in.u32();
        break;
    default:
        return TakeVariable(id, in, padded, record);
    }
    return in.ok() ? status::kSuccess : status::kMissingAttributeData;
}

uint8_t CCO_TakeAllAttributes(const uint8_t* data, uint16_t length, CcoConnectionRecord& record)
{
    // 67 is the size with empty variable parts: attributes 2 to 11 take 2+8+4+14+2+2+2+2+4+8 = 48
    // bytes, and attributes 18 and 19 add 1 and 18. Longer variable parts are checked as they are
    // read.
    if (data == nullptr || length < kSetAllMinimum)
        return status::kNotEnoughData;
    korvo::wire::ByteReader in(data, length);
    for (uint16_t id : {2, 3, 4, 5, 6, 7, 10, 8, 9, 11}) {
        // The single call's status is replaced, so a value cut short in the middle gives the same
        // answer as input below the minimum.
        if (CCO_TakeAttribute(id, in, true, record) != status::kSuccess)
            return status::kNotEnoughData;
    }
    // The loop stops at attribute 11, so the selection is set to 0 here, while the large
    // connection fields keep what the record held on entry.
    record.byAttributeSelection = 0;
    return status::kSuccess;
}
