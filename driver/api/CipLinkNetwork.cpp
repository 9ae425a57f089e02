// Exported network calls: interface list, detection and detected devices.

#include "CipLink.h"
#include "CipLinkApi.h"
#include "CipLinkInterfaces.h"
#include "CipLinkStatus.h"
#include "ReadyApiLock.h"

#include "../os/buffers/Memory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ciplink {

// Lists the host's adapter addresses and searches the network for devices. The list needs no
// started driver; *count is the room on entry and the number of records on success, so 3 addresses
// with room for 2 give two records, a failure and *count still 2. Detection takes two calls on a
// started driver: one passes the search to the stack, the other fetches a single found device from
// a queue without waiting.
uint32_t FillInterfaceRecords(const std::vector<InterfaceAddress>& addresses, uint16_t* count,
                              CipLinkInterface* out, uint32_t* status)
{
    uint16_t written = 0;
    for (const InterfaceAddress& address : addresses) {
        if (written == *count)
            return Fail(status, CIPLINK_STATUS_BUFFER_TOO_SMALL);
        CipLinkInterface& record = out[written++];
        std::memset(&record, 0, sizeof record);
        record.dwIpAddress = HostToNetwork32(address.address);
        record.dwSubnetMask = HostToNetwork32(address.netmask);
        // Leaves room for the terminating zero, which the memset above has already written; a
        // longer name is cut.
        const size_t nameLength = std::min(address.name.size(), sizeof record.szDescription - 1);
        std::memcpy(record.szDescription, address.name.data(), nameLength);
    }
    *count = written;
    return Succeed(status);
}

} // namespace ciplink

extern "C" {

uint32_t CipLink_GetInterfaces(uint16_t* count, CipLinkInterface* out, uint32_t* status)
{
    using namespace ciplink;
    if (status == nullptr)
        return 0;
    if (count == nullptr || out == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    std::vector<InterfaceAddress> addresses;
    // Building the list allocates memory, and a failed allocation is turned into a status so that
    // no exception crosses the C interface.
    try {
        if (!ListInterfaceAddresses(addresses))
            return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    } catch (const std::bad_alloc&) {
        return Fail(status, CIPLINK_STATUS_NO_RESOURCE);
    }
    return FillInterfaceRecords(addresses, count, out, status);
}

uint32_t CipLink_StartDetection(uint32_t ip, uint32_t* status)
{
    using namespace ciplink;
    if (status == nullptr)
        return 0;
    const ReadyApiLock lock(status);
    if (!lock.Ok())
        return 0;
    if (!CipLinkCurrentStack().StartDetection(ip))
        return Fail(status, CIPLINK_STATUS_NOT_HANDED_ON);
    return Succeed(status);
}

uint32_t CipLink_GetDeviceDetected(CipLinkDetectedDevice* out, uint32_t* status)
{
    using namespace ciplink;
    if (status == nullptr)
        return 0;
    if (out == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    if (!CipLinkCheckReady(status))
        return 0;
    // Takes the device out of the queue, so a queued record is handed out once; callers repeat the
    // call until it reports CIPLINK_STATUS_NO_DEVICE_DETECTED.
    if (MsgQueueReceive(CipLinkApi().detectedQueue, out, sizeof *out, 0) == 0)
        return Fail(status, CIPLINK_STATUS_NO_DEVICE_DETECTED);
    return Succeed(status);
}

} // extern "C"
