// Reading the scanner configuration image and the I/O image exchange.

#include "ScannerImage.h"

#include "CipLinkTypes.h"
#include "EipStack.h"
#include "EmBlocks.h"
#include "ScannerDevices.h"

#include "../connections/ConnectionManager.h"
#include "../io/CcoObject.h"
#include "../io/ConnectionImage.h"
#include "../io/IoControlData.h"
#include "../io/IoSocket.h"
#include "../io/RackOptimisation.h"
#include "../objects/AssemblyAdapter.h"
#include "../objects/ModuleDiag.h"
#include "wire/ByteReader.h"
#include "../os/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns a configuration image into devices, I/O connections and assemblies, and passes I/O data
// between the user's and the stack's images. SCN_LoadConfiguration first cleans up the previous
// load, then walks from the header to the configuration section and on to the sections whose
// offsets that one gives. The file-level state records what was made, and SCN_CleanConfiguration
// uses its counts to decide what to undo. If the caller supplied a usable exchange area,
// SCN_ExchangeStep moves data under a handshake of two flag bytes, and SCN_ReadInputs and
// SCN_WriteOutputs work on the stack's images.
constexpr uint32_t kConfigurationSectionSize = 26;
constexpr uint32_t kParameterSectionSize = 22;
// The fixed fields that ReadDevice reads, path length included, add up to 38 bytes. That leaves 46
// - 38 = 8 bytes for the path.
constexpr uint32_t kDevicePathOffset = 38;
constexpr uint32_t kDevicePathRoom = kImageDeviceRecordSize - kDevicePathOffset;
constexpr uint16_t kImageDeviceLast = 128;
// Each hand-over bit is present in both flag bytes and works as a toggle: only whether the two
// copies are equal or differ counts, not their value.
constexpr uint8_t kInputHandOver = 0x01;
constexpr uint8_t kOutputHandOver = 0x02;
constexpr uint16_t kControlFirstConnection = 1;
constexpr uint16_t kControlConnectionCount = 131;

ScnImageCounts gCounts{};
ScnImageParameters gParameters{};
ScnExchangeArea gExchange{};
bool gExchangeActive = false;
uint32_t gInputSize = 0;

// Moves the reader to the section of `length` bytes at `offset`; false when
// the image does not hold all of it.
bool SeekSection(korvo::wire::ByteReader& image, uint32_t offset, uint32_t length)
{
    // On success the reader stands at the start of the section, ready for its first field.
    return image.seek(offset) && image.remaining() >= length;
}

// One device record of kImageDeviceRecordSize bytes: number, IP address,
// the class 3 parameters, then the path with its length.
bool ReadDevice(const uint8_t* bytes)
{
    korvo::wire::ByteReader record(bytes, kImageDeviceRecordSize);
    const uint16_t number = record.u16();
    const uint32_t ip = record.u32be();
    // The upper limit matches the range that SCN_CleanConfiguration clears; a device above it
    // would outlive its image.
    if (ip == 0 || number == 0 || number > kImageDeviceLast)
        return false;
    // Zeroed, because the image has no large Forward Open fields: byLargeForwardOpen stays 0, so
    // these devices use the normal form.
    CipLinkConnectionParams parameters{};
    parameters.byPriorityTimeTick = record.u8();
    parameters.byTimeOutTicks = record.u8();
    parameters.wVendorId = record.u16();
    parameters.dwOriSerialNum = record.u32();
    parameters.dwRPIOT = record.u32();
    parameters.dwNetOTConnId = record.u32();
    parameters.wNetOTConnParam = record.u16();
    parameters.dwRPITO = record.u32();
    parameters.dwNetTOConnId = record.u32();
    parameters.wNetTOConnParam = record.u16();
    parameters.byConnTimeOutX = record.u8();
    parameters.byTransClass = record.u8();
    // The path follows the fixed fields inside the record.
    const uint16_t pathLength = record.u16();
    if (pathLength > kDevicePathRoom) {
        TRACE_Error("EIP_SetDevice, stAbCip.lpstConnPathPtr == EIP_NULL Failed !");
        return false;
    }
    // SCN_SetDeviceConfiguration expects a u16 count followed by the bytes. It copies the path
    // into the device, so this local buffer may end with the function.
    uint8_t pathRecord[2 + kDevicePathRoom] = {};
    korvo::wire::StoreU16Le(pathRecord, pathLength);
    record.bytes(pathRecord + 2, pathLength);
    parameters.lpConnectionPath = pathRecord;
    if (!SCN_SetDeviceConfiguration(number, ip, parameters)) {
        TRACE_Error("EIP_SetDevice, Fatal error: configure device %d failed!", number);
        return false;
    }
    return true;
}

// The exchange goes on only when both flag bytes are given; otherwise it stays off and the load
// carries on without it. Setting both bits on both sides makes them equal, so no outputs are
// pending and the stack may deliver the first inputs.
void TakeExchangeArea(const void* exchangeArea)
{
    gExchangeActive = false;
    if (exchangeArea == nullptr)
        return;
    std::memcpy(&gExchange, exchangeArea, sizeof gExchange);
    if (gExchange.userFlags == nullptr || gExchange.stackFlags == nullptr) {
        gExchange = {};
        return;
    }
    *gExchange.userFlags |= kInputHandOver | kOutputHandOver;
    *gExchange.stackFlags |= kInputHandOver | kOutputHandOver;
    gExchangeActive = true;
}

// Assembly records of seven u16: instance, role type, kind, data size,
// pairing, local slave, shared-image offset.
bool EIP_SetAssemblie(const uint8_t* bytes, uint32_t size, uint32_t offset, uint16_t count)
{
    korvo::wire::ByteReader image(bytes, size);
    // With no assemblies the offset is not looked at, so it may hold anything.
    if (count != 0 && !SeekSection(image, offset, static_cast<uint32_t>(count) * kImageAssemblyRecordSize)) {
        TRACE_Error("EIP_SetAssemblie, pstAsmCnf == EIP_NULL Failed !\n");
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        AdtAssemblyRecord record{};
        record.wInstance = image.u16();
        record.wRoleType = image.u16();
        record.wKind = image.u16();
        record.wDataSize = image.u16();
        record.wPairing = image.u16();
        record.wLocalSlave = image.u16();
        record.wOffset = image.u16();
        // The point is created first and then checked against the full record. After a failure the
        // points made so far stay until ADT_DeleteAll in the next clean-up.
        AsmConnectionPoint* point =
            ADT_CreatePoint(record.wInstance, record.wRoleType, record.wKind, record.wDataSize);
        if (point == nullptr) {
            TRACE_Error("EIP_SetAssemblie, Create Assemblies FAILED !");
            return false;
        }
        if (!ADT_ValidateAssembly(record, point, false)) {
            TRACE_Error("EIP_SetAssemblie, ADT_ValidateAssembly FAILED !");
            return false;
        }
    }
    return true;
}

void CopyIfBoth(uint8_t* to, const uint8_t* from, uint32_t length)
{
    if (to != nullptr && from != nullptr)
        std::memcpy(to, from, length);
}

} // namespace

// The old configuration is gone even when the new image is refused, and a null image does nothing
// but clean up. After a failure part-way, what was already set up stays until the next clean-up.
bool SCN_LoadConfiguration(const uint8_t* bytes, uint32_t size, const void* exchangeArea)
{
    SCN_CleanConfiguration();
    if (bytes == nullptr)
        return false;
    korvo::wire::ByteReader image(bytes, size);
    // The header fields used are the version at byte 0, the identifier at 8 and the offset of the
    // configuration section at 24, so an image needs at least 28 bytes to get past the check
    // below.
    const uint16_t version = image.u16();
    image.skip(6);
    const uint32_t identifier = image.u32();
    image.skip(12);
    const uint32_t configuration = image.u32();
    if (image.failed())
        return false;
    if (version != kImageFileVersion) {
        TRACE_Error("EIP_Configure() : wFileVersion %x is not good, CONFIGURATION_FILE_VERSION = %x", version,
                    kImageFileVersion);
        return false;
    }
    // A failure here is only traced; the load goes on.
    if (!MD_SetCnfParams(identifier, version))
        TRACE_Error(" Error MD_SetCnfParams Failed !");
    if (!SeekSection(image, configuration, kConfigurationSectionSize))
        return false;
    image.skip(2);
    const uint16_t devices = image.u16();
    const uint16_t connections = image.u16();
    const uint16_t assemblies = image.u16();
    image.skip(2);
    const uint32_t parameterOffset = image.u32();
    const uint32_t deviceOffset = image.u32();
    const uint32_t connectionOffset = image.u32();
    const uint32_t assemblyOffset = image.u32();
    if (!SeekSection(image, parameterOffset, kParameterSectionSize))
        return false;
    // Collected in a local and copied to gParameters only after the limits and the device section
    // have passed, so a set refused by those checks never shows in SCN_ImageParameters.
    ScnImageParameters parameters{};
    image.skip(4);
    parameters.wIoControl = image.u16();
    image.skip(2);
    parameters.wGeneralEmTimeoutSec = image.u16();
    parameters.dwDefaultExplicitRpi = image.u32();
    parameters.byEmTick = image.u8();
    parameters.byEmTicks = image.u8();
    parameters.byIoTick = image.u8();
    parameters.byIoTicks = image.u8();
    parameters.wInputLimit = image.u16();
    parameters.wOutputLimit = image.u16();
    if (parameters.wInputLimit > kImageMaxDataSize || parameters.wOutputLimit > kImageMaxDataSize) {
        TRACE_Error("EIP_Configure Max OUT_DATA_SIZE, IN_DATA_SIZE Failed !");
        return false;
    }
    // The product cannot overflow: 65535 records of 46 bytes are 3014610 bytes.
    if (!SeekSection(image, deviceOffset, static_cast<uint32_t>(devices) * kImageDeviceRecordSize)) {
        TRACE_Error("EIP_SetDevice FAILED !");
        return false;
    }
    // Seconds to microseconds. The 64-bit cast is needed because anything from 4295 seconds up
    // would overflow 32 bits.
    EIP_bStackConf(static_cast<uint64_t>(parameters.wGeneralEmTimeoutSec) * 1000000u);
    CM_SetEmTicks(parameters.byEmTick, parameters.byEmTicks);
    CM_SetIoTicks(parameters.byIoTick, parameters.byIoTicks);
    gParameters = parameters;
    TakeExchangeArea(exchangeArea);
    for (uint16_t i = 0; i < devices; ++i) {
        // Plain pointer arithmetic is enough here, because the section check above covered all the
        // records.
        if (!ReadDevice(bytes + deviceOffset + i * kImageDeviceRecordSize)) {
            TRACE_Error("EIP_SetDevice FAILED !");
            return false; // the next load or the exit cleans what was made
        }
        // Counted one at a time, so that after a failure at the third record the count is 2 and
        // the next clean-up knows there are devices to clear.
        ++gCounts.wDevices;
    }
    ImageIoTotals totals{};
    if (!EIP_SetConnection(bytes, size, connectionOffset, connections, totals)) {
        TRACE_Error("EIP_SetConnection FAILED !");
        return false;
    }
    gCounts.wConnections = connections;
    // Checked before the casts to 16 bits below, so the counts cannot be cut short.
    if (totals.input > kImageMaxDataSize || totals.output > kImageMaxDataSize) {
        TRACE_Error("EIP_Configure Max OUT_DATA_SIZE, IN_DATA_SIZE Failed !");
        return false;
    }
    gCounts.wInputSize = static_cast<uint16_t>(totals.input);
    gCounts.wOutputSize = static_cast<uint16_t>(totals.output);
    // Limits how much SCN_ExchangeStep copies to the user's input image.
    gInputSize = totals.input;
    IO_ControlDataConfigure(parameters.wIoControl, kControlFirstConnection, kControlConnectionCount);
    IO_SetImageHasIo(connections != 0);
    if (!EIP_SetAssemblie(bytes, size, assemblyOffset, assemblies)) {
        TRACE_Error("EIP_SetAssemblie FAILED !");
        return false;
    }
    gCounts.wAssemblies = assemblies;
    return true;
}

// Undoes a load, complete or not, and may also run when nothing was loaded. Failures in the
// connection steps are traced but do not stop the rest.
void SCN_CleanConfiguration()
{
    if (gCounts.wConnections != 0) {
        CcoStatus status;
        // Deletion runs as one change: start, delete, complete. Each step runs only if the one
        // before it succeeded, and status keeps the result of the last one tried.
        if (!CCO_ChangeStart(status))
            TRACE_Error("EIP_CleanConnection, CCO_ChangeStart, stCipStatus.byStatus = %x", status.general);
        else if (!CCO_DeleteConnection(0, status))
            TRACE_Error("EIP_CleanConnection, CCO_DeleteConnection, stCipStatus.byStatus = %x",
                        status.general);
        else if (!CCO_ChangeComplete(kChangeFull, status))
            TRACE_Error("EIP_CleanConnection, CCO_ChangeComplete, stCipStatus.byStatus = %x", status.general);
        // A step that left an error status ends the change through CCO_Restore, so it is not left
        // open.
        if (status.general != 0)
            CCO_Restore(0, status);
    }
    ROS_Clear();
    ADT_DeleteAll();
    MD_SetCnfParams(0, 0);
    IO_SetImageHasIo(false);
    // The loop covers numbers the image never used, since clearing those simply succeeds. Devices
    // 129 and up belong to the application task and are left alone.
    if (gCounts.wDevices != 0)
        for (uint16_t device = 0; device <= kImageDeviceLast; ++device)
            SCN_ClearDeviceConfiguration(device);
    // Reset last, because the counts decide above whether connections and devices need clearing.
    gCounts = {};
    gParameters = {};
    gExchange = {};
    gExchangeActive = false;
    gInputSize = 0;
}

// After a load that failed part-way these are partial: wDevices tells how many devices were made
// before the failure.
ScnImageCounts SCN_ImageCounts()
{
    return gCounts;
}

ScnImageParameters SCN_ImageParameters()
{
    return gParameters;
}

void SCN_GetStackVersion(uint8_t out4[4])
{
    out4[0] = 3;
    out4[1] = 0;
    out4[2] = 13;
    out4[3] = 0;
}

bool SCN_ExchangeActive()
{
    return gExchangeActive;
}

const ScnExchangeArea* SCN_ExchangeArea()
{
    return gExchangeActive ? &gExchange : nullptr;
}

// Runs one handshake step. Example: both flag bytes start at 3. The user writes outputs and flips
// bit 1, giving user 1 and stack 3; the bits differ, so the outputs are taken and stack becomes 1.
// If inputs are due, bit 0 is equal on both sides, so they are copied and stack becomes 0. The
// next inputs wait until the user flips its own bit 0.
void SCN_ExchangeStep(const uint8_t* stackInputs, uint8_t* stackOutputs, uint32_t outputSize, bool inputsDue)
{
    if (!gExchangeActive)
        return;
    uint8_t& user = *gExchange.userFlags;
    uint8_t& stack = *gExchange.stackFlags;
    if (((user ^ stack) & kOutputHandOver) != 0) {
        if (stackOutputs != nullptr && gExchange.outputImage != nullptr)
            std::memcpy(stackOutputs, gExchange.outputImage, std::min(outputSize, kImageMaxDataSize));
        // Flipped after the copy, because equal bits tell the user that its outputs were taken.
        stack ^= kOutputHandOver;
    }
    // While the user has not taken the last inputs, new ones are skipped, so its input image does
    // not change while it is reading.
    if (inputsDue && ((user ^ stack) & kInputHandOver) == 0) {
        // The copy is skipped when either image pointer is null, but the bit still flips.
        CopyIfBoth(gExchange.inputImage, stackInputs, std::min(gInputSize, kImageMaxDataSize));
        stack ^= kInputHandOver;
    }
}

// A range that runs past the image is cut without notice: offset 4990 with length 100 copies 10
// bytes and still returns 0. From offset 5001 on, out is left untouched, so callers must keep to
// the range themselves.
uint32_t SCN_ReadInputs(uint32_t offset, uint8_t* out, uint32_t length)
{
    if (!gExchangeActive || out == nullptr)
        return CIPLINK_STATUS_BAD_ARGUMENT;
    const uint8_t* image = EIP_InputImage(0);
    if (image == nullptr)
        return CIPLINK_STATUS_BAD_ARGUMENT;
    if (offset > kImageMaxDataSize)
        return 0;
    std::memcpy(out, image + offset, std::min(length, kImageMaxDataSize - offset));
    return 0;
}

// Writes straight into the stack's output image, not the user's exchange area, and takes no part
// in the flag handshake. The range is cut as in SCN_ReadInputs: 8 bytes at offset 4998 store only
// the first 2.
uint32_t SCN_WriteOutputs(uint32_t offset, const uint8_t* bytes, uint32_t length)
{
    if (!gExchangeActive || bytes == nullptr)
        return CIPLINK_STATUS_BAD_ARGUMENT;
    uint8_t* image = EIP_OutputImage(0);
    if (image == nullptr)
        return CIPLINK_STATUS_BAD_ARGUMENT;
    if (offset > kImageMaxDataSize)
        return 0;
    std::memcpy(image + offset, bytes, std::min(length, kImageMaxDataSize - offset));
    return 0;
}
