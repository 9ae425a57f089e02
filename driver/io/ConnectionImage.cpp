// Reading the connection records of a configuration image.

#include "ConnectionImage.h"

#include "CcoObject.h"
#include "OriginatorBuild.h"
#include "RackOptimisation.h"

#include "../connections/CcoConnectionRecord.h"
#include "../os/Trace.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <algorithm>
#include <vector>

namespace {

// Turns consecutive records of a configuration image into connection configuration instances
// within one change session. A single reader runs through all records, so each must be consumed to
// its last byte for the next to start in the right place. A record is read, size-checked,
// registered for rack optimisation, then created and filled as an instance; the first failure ends
// the loop and restores the session. The parameter record holds pointers into the image and into a
// local ImageConnection, so both must stay alive until CCO_SetConnection has returned.
constexpr uint16_t kHeadShift = 8;
constexpr uint16_t kSlotMask = 0x00FF;

// A record as read: the parameter record points into the image and into
// the name copied out (its characters stored big-endian in the image).
struct ImageConnection
{
    CcoConnectionRecord record{};
    std::vector<uint16_t> name;
    // The same values as in fields, but as little-endian bytes; the record points at this array.
    uint8_t implementation[kImplementationDataSize] = {};
    uint16_t fields[kImplFieldCount] = {};
};

// The order of the reads is the image layout. With the pad byte at the end they add up to 30
// bytes, kImageConnectionFixedSize. A cut record is not noticed here: ReadRecord tests the reader
// after the path.
void ReadFixed(korvo::wire::ByteReader& in, CcoConnectionRecord& record)
{
    record.wConnectionFlags = in.u16();
    record.wVendorId = in.u16();
    record.wProductType = in.u16();
    record.wProductCode = in.u16();
    record.byMajorRevision = in.u8();
    record.byMinorRevision = in.u8();
    record.dwCsDataIndex = in.u32();
    record.byTimeoutMultiplier = in.u8();
    record.byTransportTrigger = in.u8();
    record.dwRpiOT = in.u32();
    record.wNetParamOT = in.u16();
    record.dwRpiTO = in.u32();
    record.wNetParamTO = in.u16();
    record.byPathSizeWords = in.u8();
    in.skip(1);
}

// Gives a pointer into the image, not a copy, and moves the reader past the bytes. Null stands for
// an empty part as well as a cut one, so the caller has to ask in.failed() to tell them apart.
const uint8_t* Part(korvo::wire::ByteReader& in, uint32_t count)
{
    const uint8_t* place = in.current();
    return in.skip(count) && count != 0 ? place : nullptr;
}

bool ReadRecord(korvo::wire::ByteReader& in, ImageConnection& connection)
{
    CcoConnectionRecord& record = connection.record;
    ReadFixed(in, record);
    // The path length counts 16-bit words: 3 words are 6 bytes.
    record.lpbyPath = Part(in, record.byPathSizeWords * 2u);
    if (in.failed()) {
        TRACE_Error("EIP_SetConnection, pbyOpenConnectionPath == EIP_NULL Failed !");
        return false;
    }
    record.wConfig1Size = in.u16();
    record.lpbyConfig1 = Part(in, record.wConfig1Size);
    if (in.failed()) {
        TRACE_Error("EIP_SetConnection, pbyConfig1 == EIP_NULL Failed !");
        return false;
    }
    record.byNameLength = in.u8();
    in.skip(1);
    // The length counts characters of two bytes each, so 5 takes 10 bytes from the image. Being
    // one byte itself, it limits the allocation to 255 characters even though the reader is tested
    // only afterwards.
    connection.name.resize(record.byNameLength);
    for (uint16_t& character : connection.name)
        character = in.u16be();
    record.wImplementationType = in.u16();
    in.skip(2);
    if (in.failed()) {
        TRACE_Error("EIP_SetConnection, pwConnectionName == EIP_NULL Failed !");
        return false;
    }
    // Taken after the resize, since resizing could move the characters and leave the pointer
    // dangling.
    record.lpwName = connection.name.empty() ? nullptr : connection.name.data();
    // Each field is kept twice: as a number for the size and rack checks, and as bytes for the
    // record.
    korvo::wire::ByteWriter implementation(connection.implementation, sizeof connection.implementation);
    for (uint16_t& field : connection.fields) {
        field = in.u16();
        implementation.u16le(field);
    }
    record.lpImplementationData = connection.implementation;
    record.wImplementationSize = kImplementationDataSize;
    record.wConfig2Size = in.u16();
    record.lpbyConfig2 = Part(in, record.wConfig2Size);
    // The trailer's content is not used, but skipping it places the reader on the next record. A
    // last record without its full trailer is refused too.
    in.skip(kImageConnectionTrailerSize);
    if (in.failed()) {
        TRACE_Error("EIP_SetConnection, pbyConfig2 == EIP_NULL Failed !");
        return false;
    }
    return true;
}

bool CheckSizes(const ImageConnection& connection, ImageIoTotals& totals)
{
    // Added in 32 bits, so the sum cannot wrap. Offset 4990 with size 10 ends at 5000 and passes;
    // with size 11 it ends at 5001 and is refused.
    const uint32_t inputEnd =
        connection.fields[kImplInputOffset] + uint32_t{connection.fields[kImplInputSize]};
    const uint32_t outputEnd =
        connection.fields[kImplOutputOffset] + uint32_t{connection.fields[kImplOutputSize]};
    if (inputEnd > kImageIoLimit) {
        TRACE_Error("EIP_SetConnection, > IN_DATA_SIZE !");
        return false;
    }
    if (outputEnd > kImageIoLimit) {
        TRACE_Error("EIP_SetConnection, > OUT_DATA_SIZE !");
        return false;
    }
    // Added only once both directions have passed, so a record refused for its size changes
    // neither total.
    totals.input += connection.fields[kImplInputSize];
    totals.output += connection.fields[kImplOutputSize];
    return true;
}

// A head, and likewise a type that is neither head nor module, is entered under its own connection
// number. A module is entered under its head's number, with its own number second and its slot.
bool RegisterRack(const ImageConnection& connection)
{
    const uint8_t type = static_cast<uint8_t>(connection.fields[kImplRackType]);
    const uint16_t number = connection.fields[kImplConnectionNumber];
    // The larger interval, that is the slower direction, stands for the connection.
    const uint32_t rpi = std::max(connection.record.dwRpiOT, connection.record.dwRpiTO);
    if (type == kRosHead || type == kRosHeadOther) {
        if (!ROS_Add(number, 0, type, 0, rpi)) {
            TRACE_Error("EIP_SetConnection(), ROS_Add() Failed when adding a head !");
            return false;
        }
    } else if (type == kRosModule || type == kRosModuleOther) {
        // The high byte is the head's number and the low byte the slot: 0x0203 means head 2, slot
        // 3.
        const uint16_t headAndSlot = connection.fields[kImplHeadAndSlot];
        if (!ROS_Add(static_cast<uint16_t>(headAndSlot >> kHeadShift), number, type,
                     static_cast<uint16_t>(headAndSlot & kSlotMask), rpi)) {
            TRACE_Error("EIP_SetConnection(), ROS_Add() Failed when adding a module !");
            return false;
        }
    } else if (!ROS_Add(number, 0, type, 0, rpi)) {
        return false;
    }
    return true;
}

bool AddConnection(korvo::wire::ByteReader& in, ImageIoTotals& totals)
{
    ImageConnection connection;
    if (!ReadRecord(in, connection) || !CheckSizes(connection, totals) || !RegisterRack(connection))
        return false;
    uint16_t instance = 0;
    CcoStatus status;
    // Creating yields the instance number that CCO_SetConnection then fills.
    if (!CCO_CreateConnection(instance, status)) {
        TRACE_Error("EIP_SetConnection, Error CCO_CreateConnection - Status: %d", status.general);
        return false;
    }
    if (!CCO_SetConnection(instance, connection.record, status)) {
        TRACE_Error("EIP_SetConnection, Error CCO_SetConnection - Status: %d", status.general);
        return false;
    }
    return true;
}

} // namespace

bool EIP_SetConnection(const uint8_t* image, uint32_t size, uint32_t offset, uint16_t count,
                       ImageIoTotals& totals)
{
    // Decided before the image is looked at: with no records even a null image succeeds, and no
    // change session is opened.
    if (count == 0)
        return true;
    korvo::wire::ByteReader in(image, size);
    if (image == nullptr || !in.seek(offset))
        return false;
    CcoStatus status;
    // From here on the session is open, so each way out must pass through CCO_ChangeComplete or
    // CCO_Restore.
    if (!CCO_ChangeStart(status)) {
        TRACE_Error("EIP_SetConnection, CCO_ChangeStart, stCipStatus.byStatus = %x", status.general);
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        if (!AddConnection(in, totals)) {
            CCO_Restore(0, status);
            return false;
        }
    }
    // The records take effect together here, after the last one was accepted.
    if (!CCO_ChangeComplete(kChangeFull, status)) {
        TRACE_Error("EIP_SetConnection, CCO_ChangeComplete, stCipStatus.byStatus = %x", status.general);
        CCO_Restore(0, status);
        return false;
    }
    return true;
}
