// The device table: making and unmaking the stack's devices.

#include "ScannerDevices.h"

#include "../objects/DiagExplicit.h"

#include "CipLinkTypes.h"

#include "../connections/CcoConnectionRecord.h"
#include "../connections/ConnectionManager.h"
#include "../connections/ForwardOpenCodec.h"
#include "../connections/OriginatorSerial.h"
#include "../connections/UserConnections.h"
#include "wire/ByteOrder.h"
#include "../os/ErrorCounters.h"
#include "../os/buffers/Memory.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

// Holds the stack's devices in one allocated array indexed by device number, so a device's address
// and link ids stay the same from SCN_TableCreate to SCN_TableDestroy. SCN_SetDeviceConfiguration
// fills the records inside an entry and registers it through UM_SetDevice;
// SCN_ClearDeviceConfiguration undoes this in reverse. The lookups find an entry by number,
// address, record or pointer and give null or 0xFFFF when there is no table. An entry exists
// whether or not it is configured; wConfigured tells the two apart.
ScnDevice* gDevices = nullptr;

// The records are members of ScnDevice itself, so nothing is deallocated here. Dropping the two
// pointers is what makes SCN_Encap return null for the device.
void FreeDeviceRecords(ScnDevice& device)
{
    device.lpStd = nullptr;
    device.lpCcoEM = nullptr;
}

// Wipes the device's links and rebuilds the fields that never change. Ids run on through the table
// without gaps: with three links per device, device 2 gets kDeviceLinkIdFirst + 6 to + 8. A reset
// therefore gives a link the same id it had before.
void ResetLinks(ScnDevice& device, uint16_t number)
{
    for (uint32_t i = 0; i < kDeviceLinkCount; ++i) {
        LinkRecord& link = device.links[i];
        std::memset(&link, 0, sizeof link);
        link.dwLinkId = kDeviceLinkIdFirst + number * kDeviceLinkCount + i;
        link.lpOwner = &device;
        link.wOwnerKind = kLinkOwnerDevice;
    }
}

// A caller's serial stands; "none" (0) and "any" (all ones) become this
// installation's own.
uint32_t OriginatorSerialOf(uint32_t given)
{
    return given != 0 && given != 0xFFFFFFFFu ? given : ciplink::OriginatorSerialNumber();
}

} // namespace

// Returns false without a table when memory runs out. Links get their ids and owners here, before
// any device is configured.
bool SCN_TableCreate()
{
    gDevices = static_cast<ScnDevice*>(AS_AllocateMemory(sizeof(ScnDevice) * kDeviceCount));
    if (gDevices == nullptr)
        return false;
    for (uint16_t number = 0; number < kDeviceCount; ++number) {
        gDevices[number].dwOne = 1;
        ResetLinks(gDevices[number], number);
    }
    return true;
}

// Does nothing without a table, so a repeated call is harmless. It makes no UM_ calls; devices
// that are still configured are not aborted here.
void SCN_TableDestroy()
{
    if (gDevices == nullptr)
        return;
    for (uint16_t number = 0; number < kDeviceCount; ++number)
        FreeDeviceRecords(gDevices[number]);
    AS_FreeMemory(gDevices);
    gDevices = nullptr;
}

ScnEncapParameters* SCN_Encap(const ScnDevice* device)
{
    if (device == nullptr || device->lpStd == nullptr)
        return nullptr;
    return static_cast<ScnEncapParameters*>(device->lpStd->lpEncapsulationParameters);
}

// Compares addresses, not contents: only a pointer to the stStd member of a table entry matches.
// wConfigured is not looked at, so the record of a cleared device is still found.
ScnDevice* SCN_DeviceOfRecord(const void* standardRecord)
{
    if (gDevices == nullptr || standardRecord == nullptr)
        return nullptr;
    for (uint16_t number = 0; number < kDeviceCount; ++number)
        if (&gDevices[number].stStd == standardRecord)
            return &gDevices[number];
    return nullptr;
}

bool SCN_TableExists()
{
    return gDevices != nullptr;
}

// A non-null result only means that the number is in range and the table exists. Callers that need
// a configured device must test wConfigured themselves.
ScnDevice* SCN_Device(uint16_t deviceNumber)
{
    return gDevices != nullptr && deviceNumber <= kLastDeviceNumber ? &gDevices[deviceNumber] : nullptr;
}

bool SCN_DeviceStateReport(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Set first, so a refused call reports a length of 0.
    length = 0;
    if (buffer == nullptr || capacity < kDeviceStateReportSize)
        return false;
    korvo::wire::StoreU16Le(buffer, kLastDeviceNumber + 1);
    for (uint16_t device = 0; device <= kLastDeviceNumber; ++device) {
        const ScnDevice* entry = SCN_Device(device);
        buffer[2 + device] = entry != nullptr && entry->wConfigured != 0 ? 1 : 0;
    }
    length = kDeviceStateReportSize;
    return true;
}

// Links are numbered from 1 for callers but stored from 0: link 3 is links[2], while 0 and 4 give
// null.
LinkRecord* SCN_DeviceLink(uint16_t deviceNumber, uint32_t link)
{
    ScnDevice* device = SCN_Device(deviceNumber);
    if (device == nullptr || link < 1 || link > kDeviceLinkCount)
        return nullptr;
    return &device->links[link - 1];
}

// The pointer difference is the device number, because entries lie in number order. 0xFFFF stands
// for a pointer outside the table or no table at all.
uint16_t SCN_DeviceNumberOf(const ScnDevice* device)
{
    if (gDevices == nullptr || device < gDevices || device > gDevices + kLastDeviceNumber)
        return 0xFFFF;
    return static_cast<uint16_t>(device - gDevices);
}

// Returns the lowest matching number at or after fromDevice. To look for a further device with the
// same address, call again with the found number plus 1; a start beyond the last number finds
// nothing.
ScnDevice* SCN_FindDeviceByIp(uint32_t ipAddress, uint16_t fromDevice)
{
    if (gDevices == nullptr)
        return nullptr;
    for (uint32_t number = fromDevice; number <= kLastDeviceNumber; ++number) {
        ScnDevice& device = gDevices[number];
        if (device.wConfigured && device.lpStd != nullptr && device.lpStd->dwIpAddress == ipAddress)
            return &device;
    }
    return nullptr;
}

// Fills the normal and the large Forward Open fields side by side; byAttributeSelection is 1 only
// when byLargeForwardOpen is exactly 1. The record keeps the path pointer, so the bytes must live
// as long as the record does. pathLength is in bytes and is halved to words, so an odd length
// would lose its last byte: 7 would give 3 words.
void SCN_FillExplicitRecord(CcoConnectionRecord& record, const CipLinkConnectionParams& parameters,
                            const uint8_t* pathBytes, uint16_t pathLength)
{
    std::memset(&record, 0, sizeof record);
    record.wConnectionFlags = kCcoExplicitConnectionFlags;
    record.wVendorId = parameters.wVendorId;
    record.dwCsDataIndex = OriginatorSerialOf(parameters.dwOriSerialNum);
    record.byTimeoutMultiplier = parameters.byConnTimeOutX;
    record.byTransportTrigger = parameters.byTransClass;
    record.dwRpiOT = parameters.dwRPIOT;
    record.wNetParamOT = parameters.wNetOTConnParam;
    record.dwRpiTO = parameters.dwRPITO;
    record.wNetParamTO = parameters.wNetTOConnParam;
    record.byPathSizeWords = static_cast<uint8_t>(pathLength / 2);
    record.lpbyPath = pathBytes;
    record.wImplementationType = kCcoExplicitImplementationType;
    record.byAttributeSelection = parameters.byLargeForwardOpen == 1 ? 1 : 0;
    record.byLargeTimeoutMultiplier = parameters.byConnTimeOutX;
    record.byLargeTransportTrigger = parameters.byTransClass;
    record.dwLargeRpiOT = parameters.dwRPIOT;
    record.dwLargeNetParamOT = parameters.dwLargeNetOTConnParam;
    record.dwLargeRpiTO = parameters.dwRPITO;
    record.dwLargeNetParamTO = parameters.dwLargeNetTOConnParam;
}

bool SCN_SetDeviceConfiguration(uint16_t deviceNumber, uint32_t ipAddress,
                                const CipLinkConnectionParams& parameters)
{
    ScnDevice* device = SCN_Device(deviceNumber);
    if (device == nullptr)
        return false;
    // An existing configuration goes first, so a refusal further down leaves the number
    // unconfigured rather than with its former peer.
    if (device->wConfigured && !SCN_ClearDeviceConfiguration(deviceNumber))
        return false;
    // The low 16 bits of the large connection parameters hold the size; the bits above are flags
    // and must not take part in the comparison.
    if (parameters.byLargeForwardOpen == 1 &&
        (parameters.dwLargeNetOTConnParam & 0xFFFF) > kMaxExplicitSize) {
        TRACE_Error(" ===> SCN_SetDeviceConfiguration : EM size too large !!!");
        return false;
    }
    // The path record: u16 byte count, then the bytes; a count the one-byte
    // word size cannot carry is refused.
    uint16_t pathLength = 0;
    const uint8_t* pathSource = nullptr;
    if (parameters.lpConnectionPath != nullptr) {
        pathLength = korvo::wire::LoadU16Le(parameters.lpConnectionPath);
        pathSource = parameters.lpConnectionPath + 2;
    }
    if (pathLength > kMaxDevicePathBytes) {
        TRACE_Error(" ===> SCN_SetDeviceConfiguration : lpCcoEM EIP_NULL");
        return false;
    }

    // Padded to whole words.
    const uint16_t paddedLength = static_cast<uint16_t>((pathLength + 1) & ~1u);
    // Clearing the whole buffer supplies the pad byte: a path of 7 bytes is stored as 8 with a
    // zero at the end, and the record then says 4 words.
    std::memset(device->abyPath, 0, sizeof device->abyPath);
    if (pathLength > 0)
        std::memcpy(device->abyPath, pathSource, pathLength);
    // The encapsulation parameters hold the address in network order, while stStd below keeps it
    // in host order, which is what SCN_FindDeviceByIp compares.
    device->stEncap = {ciplink::HostToNetwork32(ipAddress), kDefaultTimeOutByte, 1, nullptr};
    device->stStd = {};
    // The records point at each other inside the same entry, so a ScnDevice must not be copied or
    // moved once it is configured.
    device->stStd.lpEncapsulationParameters = &device->stEncap;
    device->stStd.wDeviceNumber = deviceNumber;
    device->stStd.dwIpAddress = ipAddress;
    device->stStd.wTcpPort = kEncapsulationPort;
    SCN_FillExplicitRecord(device->stCco, parameters, device->abyPath, paddedLength);
    device->stCco.lpImplementationData = &device->stStd;
    device->lpStd = &device->stStd;
    device->lpCcoEM = &device->stCco;
    ResetLinks(*device, deviceNumber);
    device->dwErrorCount = 0;
    device->wConfigured = 1;
    if (!UM_SetDevice(device)) {
        TRACE_Error(" ==> SCN_SetDeviceConfiguration : UM_SetDevice() failed");
        // Rolls back the flag and the pointers, so the number counts as free again and address
        // searches pass over it.
        device->wConfigured = 0;
        FreeDeviceRecords(*device);
        return false;
    }
    DIAG_EmInvalidateSnapshots();
    return true;
}

// A number that is not configured counts as success, which lets SCN_CleanConfiguration run over
// its whole range without asking first.
bool SCN_ClearDeviceConfiguration(uint16_t deviceNumber)
{
    ScnDevice* device = SCN_Device(deviceNumber);
    if (device == nullptr)
        return false;
    if (!device->wConfigured)
        return true;
    // A failed abort stops here with the device still configured and its records in place.
    if (!UM_AbortDevice(device)) {
        TRACE_Error(" ==> SCN_ClearDeviceConfiguration : UM_AbortDevice() failed");
        return false;
    }
    device->wConfigured = 0;
    if (!UM_ClearDevice(device)) {
        TRACE_Error(" ==> SCN_ClearDeviceConfiguration : UM_ClearDevice() failed");
        return false;
    }
    TRACE_Detail("SCN_ClearDeviceConfiguration wDeviceNumber = %d, lpStdSPtr = %lx\n", deviceNumber,
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(device->lpStd)));
    // Only after both UM_ calls and the trace, which still reads lpStd.
    FreeDeviceRecords(*device);
    ResetLinks(*device, deviceNumber);
    DIAG_EmInvalidateSnapshots();
    return true;
}
