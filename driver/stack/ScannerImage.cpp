// Reading the scanner configuration image and the I/O image exchange.

#include "ScannerImage.h"

#include "CipLinkTypes.h"
#include "EipStack.h"
#include "EmBlocks.h"
#include "ScannerDevices.h"

#include "../connections/ConnectionManager.h"
#include "wire/ByteOrder.h"
#include "../os/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kHeaderSize = 28;
constexpr uint32_t kConfigurationSectionSize = 26;
constexpr uint32_t kParameterSectionSize = 22;
constexpr uint32_t kDevicePathOffset = 38;
constexpr uint32_t kDevicePathRoom = kImageDeviceRecordSize - kDevicePathOffset;
constexpr uint16_t kImageDeviceLast = 128;
constexpr uint8_t kInputHandOver = 0x01;
constexpr uint8_t kOutputHandOver = 0x02;

ScnImageCounts gCounts{};
ScnImageParameters gParameters{};
ScnExchangeArea gExchange{};
bool gExchangeActive = false;
uint32_t gInputSize = 0;

// A view of the image that refuses every read past its end.
class ImageReader
{
public:
    ImageReader(const uint8_t* image, uint32_t size) : m_image(image), m_size(size) {}
    bool Has(uint32_t offset, uint32_t length) const { return offset <= m_size && length <= m_size - offset; }
    uint16_t U16(uint32_t offset) const { return korvo::wire::LoadU16Le(m_image + offset); }
    uint32_t U32(uint32_t offset) const { return korvo::wire::LoadU32Le(m_image + offset); }
    uint32_t U32Be(uint32_t offset) const { return korvo::wire::LoadU32Be(m_image + offset); }
    const uint8_t* At(uint32_t offset) const { return m_image + offset; }

private:
    const uint8_t* m_image;
    uint32_t m_size;
};

bool ReadDevice(const ImageReader& image, uint32_t at)
{
    const uint16_t number = image.U16(at);
    const uint32_t ip = image.U32Be(at + 2);
    if (ip == 0 || number == 0 || number > kImageDeviceLast)
        return false;
    CipLinkConnectionParams parameters{};
    const uint8_t* p = image.At(at + 6);
    parameters.byPriorityTimeTick = p[0];
    parameters.byTimeOutTicks = p[1];
    parameters.wVendorId = korvo::wire::LoadU16Le(p + 2);
    parameters.dwOriSerialNum = korvo::wire::LoadU32Le(p + 4);
    parameters.dwRPIOT = korvo::wire::LoadU32Le(p + 8);
    parameters.dwNetOTConnId = korvo::wire::LoadU32Le(p + 12);
    parameters.wNetOTConnParam = korvo::wire::LoadU16Le(p + 16);
    parameters.dwRPITO = korvo::wire::LoadU32Le(p + 18);
    parameters.dwNetTOConnId = korvo::wire::LoadU32Le(p + 22);
    parameters.wNetTOConnParam = korvo::wire::LoadU16Le(p + 26);
    parameters.byConnTimeOutX = p[28];
    parameters.byTransClass = p[29];
    // The path follows the fixed fields inside the record.
    const uint16_t pathLength = image.U16(at + 36);
    if (pathLength > kDevicePathRoom) {
        TRACE_Error("EIP_SetDevice, stAbCip.lpstConnPathPtr == EIP_NULL Failed !");
        return false;
    }
    uint8_t pathRecord[2 + kDevicePathRoom] = {};
    korvo::wire::StoreU16Le(pathRecord, pathLength);
    std::memcpy(pathRecord + 2, image.At(at + kDevicePathOffset), pathLength);
    parameters.lpConnectionPath = pathRecord;
    if (!SCN_SetDeviceConfiguration(number, ip, parameters)) {
        TRACE_Error("EIP_SetDevice, Fatal error: configure device %d failed!", number);
        return false;
    }
    return true;
}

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

void CopyIfBoth(uint8_t* to, const uint8_t* from, uint32_t length)
{
    if (to != nullptr && from != nullptr)
        std::memcpy(to, from, length);
}

} // namespace

bool SCN_LoadConfiguration(const uint8_t* bytes, uint32_t size, const void* exchangeArea)
{
    SCN_CleanConfiguration();
    if (bytes == nullptr)
        return false;
    const ImageReader image(bytes, size);
    if (!image.Has(0, kHeaderSize))
        return false;
    const uint16_t version = image.U16(0);
    if (version != kImageFileVersion) {
        TRACE_Error("EIP_Configure() : wFileVersion %x is not good, CONFIGURATION_FILE_VERSION = %x", version,
                    kImageFileVersion);
        return false;
    }
    const uint32_t configuration = image.U32(24);
    if (!image.Has(configuration, kConfigurationSectionSize))
        return false;
    const uint16_t devices = image.U16(configuration + 2);
    const uint16_t connections = image.U16(configuration + 4);
    const uint16_t assemblies = image.U16(configuration + 6);
    const uint32_t parameterOffset = image.U32(configuration + 10);
    const uint32_t deviceOffset = image.U32(configuration + 14);
    if (!image.Has(parameterOffset, kParameterSectionSize))
        return false;
    ScnImageParameters parameters{};
    parameters.wIoControl = image.U16(parameterOffset + 4);
    parameters.wGeneralEmTimeoutSec = image.U16(parameterOffset + 8);
    parameters.dwDefaultExplicitRpi = image.U32(parameterOffset + 10);
    parameters.byEmTick = *image.At(parameterOffset + 14);
    parameters.byEmTicks = *image.At(parameterOffset + 15);
    parameters.byIoTick = *image.At(parameterOffset + 16);
    parameters.byIoTicks = *image.At(parameterOffset + 17);
    parameters.wInputLimit = image.U16(parameterOffset + 18);
    parameters.wOutputLimit = image.U16(parameterOffset + 20);
    if (parameters.wInputLimit > kImageMaxDataSize || parameters.wOutputLimit > kImageMaxDataSize) {
        TRACE_Error("EIP_Configure Max OUT_DATA_SIZE, IN_DATA_SIZE Failed !");
        return false;
    }
    if (connections != 0 || assemblies != 0) {
        TRACE_Error("EIP_SetConnection FAILED !");
        return false;
    }
    if (!image.Has(deviceOffset, static_cast<uint32_t>(devices) * kImageDeviceRecordSize)) {
        TRACE_Error("EIP_SetDevice FAILED !");
        return false;
    }
    EIP_bStackConf(static_cast<uint64_t>(parameters.wGeneralEmTimeoutSec) * 1000000u);
    CM_SetEmTicks(parameters.byEmTick, parameters.byEmTicks);
    CM_SetIoTicks(parameters.byIoTick, parameters.byIoTicks);
    gParameters = parameters;
    TakeExchangeArea(exchangeArea);
    for (uint16_t i = 0; i < devices; ++i) {
        if (!ReadDevice(image, deviceOffset + i * kImageDeviceRecordSize)) {
            TRACE_Error("EIP_SetDevice FAILED !");
            return false; // the next load or the exit cleans what was made
        }
        ++gCounts.wDevices;
    }
    return true;
}

void SCN_CleanConfiguration()
{
    if (gCounts.wDevices != 0)
        for (uint16_t device = 0; device <= kImageDeviceLast; ++device)
            SCN_ClearDeviceConfiguration(device);
    gCounts = {};
    gParameters = {};
    gExchange = {};
    gExchangeActive = false;
    gInputSize = 0;
}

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

void SCN_ExchangeStep(const uint8_t* stackInputs, uint8_t* stackOutputs, uint32_t outputSize, bool inputsDue)
{
    if (!gExchangeActive)
        return;
    uint8_t& user = *gExchange.userFlags;
    uint8_t& stack = *gExchange.stackFlags;
    if (((user ^ stack) & kOutputHandOver) != 0) {
        if (stackOutputs != nullptr && gExchange.outputImage != nullptr)
            std::memcpy(stackOutputs, gExchange.outputImage, std::min(outputSize, kImageMaxDataSize));
        stack ^= kOutputHandOver;
    }
    if (inputsDue && ((user ^ stack) & kInputHandOver) == 0) {
        CopyIfBoth(gExchange.inputImage, stackInputs, std::min(gInputSize, kImageMaxDataSize));
        stack ^= kInputHandOver;
    }
}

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
