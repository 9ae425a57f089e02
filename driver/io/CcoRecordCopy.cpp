// Deep copies of connection parameter records.

#include "CcoRecordCopy.h"

#include "../connections/CcoConnectionRecord.h"
#include "../os/Trace.h"
#include "../os/buffers/Memory.h"
#include "wire/ByteOrder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Gathers a connection record's variable parts into a single allocated block and writes a record
// to the detail trace. The small size helpers here are the common rule for both jobs: a part whose
// pointer is null counts as 0 bytes, whatever its size field says. CCO_DeepCopy sums them to size
// the block, then lays the parts one behind the other and points the new record at them. The
// record does not own that memory by itself; the caller keeps the block pointer and hands it to
// CCO_FreeBlock once the record is no longer used.
uint32_t PathBytes(const CcoConnectionRecord& record)
{
    return record.lpbyPath != nullptr ? record.byPathSizeWords * 2u : 0;
}

// The length counts 16-bit characters, so a name of 5 takes 10 bytes.
uint32_t NameBytes(const CcoConnectionRecord& record)
{
    return record.lpwName != nullptr ? record.byNameLength * 2u : 0;
}

uint32_t Config1Bytes(const CcoConnectionRecord& record)
{
    return record.lpbyConfig1 != nullptr ? record.wConfig1Size : 0;
}

uint32_t Config2Bytes(const CcoConnectionRecord& record)
{
    return record.lpbyConfig2 != nullptr ? record.wConfig2Size : 0;
}

uint32_t ImplementationBytes(const CcoConnectionRecord& record)
{
    return record.lpImplementationData != nullptr ? record.wImplementationSize : 0;
}

// Copies count bytes to the cursor and moves it on; the copy's place, or
// null for none.
const uint8_t* Put(uint8_t*& cursor, const void* from, uint32_t count)
{
    // An empty part gets a null pointer instead of the cursor's address, which would be the start
    // of the next part or the end of the block.
    if (count == 0)
        return nullptr;
    uint8_t* place = cursor;
    std::memcpy(place, from, count);
    cursor += count;
    return place;
}

void TraceBytes(const char* title, const uint8_t* bytes, uint32_t count)
{
    std::string text(title);
    // Room for a space, two hex digits and the terminating zero: 0x0A becomes " 0A".
    char hex[4];
    for (uint32_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        text += hex;
    }
    TRACE_Detail("%s", text.c_str());
}

} // namespace

// Must cover the same parts as the Put calls in CCO_DeepCopy: a part copied there but not counted
// here would be written past the block's end.
uint32_t CCO_VariableSize(const CcoConnectionRecord& record)
{
    return Config2Bytes(record) + PathBytes(record) + NameBytes(record) + ImplementationBytes(record) +
           Config1Bytes(record);
}

// The source is read completely before `to` is assigned, so both may be the same record. The old
// value of `block` is overwritten, not freed: a caller replacing a record must keep that pointer
// and free it after the copy, as the source may still point into it.
bool CCO_DeepCopy(const CcoConnectionRecord& from, CcoConnectionRecord& to, uint8_t*& block)
{
    const uint32_t size = CCO_VariableSize(from);
    uint8_t* made = nullptr;
    if (size != 0) {
        made = static_cast<uint8_t*>(AS_AllocateMemory(size));
        if (made == nullptr) {
            TRACE_Error("No more free memory !!");
            return false;
        }
    }
    CcoConnectionRecord copy = from;
    uint8_t* cursor = made;
    // The name's 16-bit characters first: the block's start is aligned.
    copy.lpwName = reinterpret_cast<const uint16_t*>(Put(cursor, from.lpwName, NameBytes(from)));
    // With a 10-byte name, a 6-byte path and 4 bytes of configuration 1, the path starts at offset
    // 10, configuration 1 at 16, and the block is 20 bytes.
    copy.lpbyPath = Put(cursor, from.lpbyPath, PathBytes(from));
    copy.lpbyConfig1 = Put(cursor, from.lpbyConfig1, Config1Bytes(from));
    copy.lpbyConfig2 = Put(cursor, from.lpbyConfig2, Config2Bytes(from));
    copy.lpImplementationData = Put(cursor, from.lpImplementationData, ImplementationBytes(from));
    // From here the sizes are brought in line with the pointers, so that in the copy a null part
    // also has size 0.
    copy.byPathSizeWords = copy.lpbyPath != nullptr ? from.byPathSizeWords : 0;
    copy.wConfig1Size = static_cast<uint16_t>(Config1Bytes(from));
    copy.wConfig2Size = static_cast<uint16_t>(Config2Bytes(from));
    copy.byNameLength = copy.lpwName != nullptr ? from.byNameLength : 0;
    copy.wImplementationSize = static_cast<uint16_t>(ImplementationBytes(from));
    to = copy;
    block = made;
    return true;
}

// Clearing the caller's pointer makes a second call harmless, but records that pointed into the
// block still hold their old addresses.
void CCO_FreeBlock(uint8_t*& block)
{
    if (block != nullptr)
        AS_FreeMemory(block);
    block = nullptr;
}

void CCO_TraceRecord(const CcoConnectionRecord& record)
{
    // Leaves before any text is built, so a disabled detail level costs only this test.
    if (!TRACE_Enabled(kTraceLevelDetail))
        return;
    TRACE_Detail("+----------------------- CCO -----------------------------+");
    TRACE_Detail(" - Connection Flags = %u", record.wConnectionFlags);
    TRACE_Detail("   VendorID = %u - ProductType = %u - ProductCode = %u - Rev = %u.%u", record.wVendorId,
                 record.wProductType, record.wProductCode, record.byMajorRevision, record.byMinorRevision);
    TRACE_Detail("   CS_Data_Index_Number = %u", static_cast<unsigned>(record.dwCsDataIndex));
    TRACE_Detail("   Connection : Timeout X = %u - Trans Class Trigg = 0x%X", record.byTimeoutMultiplier,
                 record.byTransportTrigger);
    TRACE_Detail("   OT : RPI = %lu - Net Par = 0x%X", static_cast<unsigned long>(record.dwRpiOT),
                 record.wNetParamOT);
    TRACE_Detail("   TO : RPI = %lu - Net Par = 0x%X", static_cast<unsigned long>(record.dwRpiTO),
                 record.wNetParamTO);
    TraceBytes("  Path :", record.lpbyPath, PathBytes(record));
    TraceBytes("  Config#1 :", record.lpbyConfig1, Config1Bytes(record));
    TraceBytes("  Config#2 :", record.lpbyConfig2, Config2Bytes(record));
    // The name's characters are little-endian pairs that may sit at any
    // address of the bytes they came in: read byte by byte.
    const auto* nameBytes = reinterpret_cast<const uint8_t*>(record.lpwName);
    std::string name;
    // A null name gives 0 rounds, so the null pointer is not read. Just the low byte of each
    // character is shown.
    for (uint32_t i = 0; i < NameBytes(record) / 2; ++i)
        name += static_cast<char>(korvo::wire::LoadU16Le(nameBytes + 2 * i) & 0xFF);
    TRACE_Detail("  Connection Name : %s", name.c_str());
    char title[64];
    std::snprintf(title, sizeof title,
                  "  Implementation_Defined_Attribute : (Type:%u) = ", record.wImplementationType);
    TraceBytes(title, static_cast<const uint8_t*>(record.lpImplementationData), ImplementationBytes(record));
    TRACE_Detail("   Proxy VendorID = %u - ProductType = %u - ProductCode = %u - Rev = %u.%u",
                 record.wProxyVendorId, record.wProxyProductType, record.wProxyProductCode,
                 record.byProxyMajorRevision, record.byProxyMinorRevision);
    TRACE_Detail("+-----------------------     -----------------------------+");
}
