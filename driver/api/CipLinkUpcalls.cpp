// The upcalls: one heap record per result, posted to the receive thread.

#include "CipLinkUpcalls.h"

#include "CipLinkApi.h"
#include "CipLinkRecords.h"

#include "../os/buffers/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ciplink::CipLinkApi;
using ciplink::UpcallItem;
using ciplink::UpcallType;

// Copies each result the stack reports into a zeroed heap record and queues a pointer to it.
// MsgQueueSend copies the small UpcallItem, so that may be a local variable, while the record
// itself stays where it is. Once Post returns true the record belongs to whoever takes the item;
// when it returns false the caller still owns the record and has to free it. Lost results are
// counted apart, in one counter for failed allocations and one for refused sends.
bool Post(void* record, UpcallType type)
{
    const UpcallItem item{record, type};
    return ciplink::MsgQueueSend(CipLinkApi().upcallQueue, 0, &item, sizeof item);
}

} // namespace

void USER_EM_ReceiveRes(uint16_t transaction, const uint8_t* reply, uint32_t length, uint32_t status,
                        uint32_t extStatus)
{
    auto* response = static_cast<ciplink::CipLinkResponse*>(std::calloc(1, sizeof(ciplink::CipLinkResponse)));
    if (response == nullptr) {
        std::printf("USER_EM_ReceiveRes malloc Failed !\n");
        CipLinkApi().dropUpcallsNoMemory.fetch_add(1);
        return;
    }
    // A null reply counts as empty whatever the length says, and a long one is cut: with the limit
    // of 1414, a length of 2000 keeps 1414 bytes. The result therefore fits the 16-bit
    // replyLength.
    const uint32_t kept =
        reply == nullptr ? 0 : (length > CIPLINK_MAX_EM_BYTES ? CIPLINK_MAX_EM_BYTES : length);
    response->transaction = transaction;
    if (kept != 0)
        std::memcpy(response->reply, reply, kept);
    response->replyLength = static_cast<uint16_t>(kept);
    response->status = status;
    response->extStatus = extStatus;
    if (!Post(response, UpcallType::Reply)) {
        std::printf("USER_EM_ReceiveRes OS_MsgQSend gQMsgRcvUser Failed !\n");
        CipLinkApi().dropUpcallsQueueFull.fetch_add(1);
        std::free(response);
    }
}

void USER_SCN_ReceiveListIdentityRes(const EpicIdentityItem* item, uint16_t /*itemLength*/)
{
    // Tested before the allocation, so an ignored item costs no record and touches no drop
    // counter.
    if (item == nullptr || item->dwSocketIpAddress == 0)
        return;
    auto* device = static_cast<CipLinkDetectedDevice*>(std::calloc(1, sizeof(CipLinkDetectedDevice)));
    if (device == nullptr) {
        std::printf("USER_SCN_ReceiveListIdentityRes malloc Failed !\n");
        CipLinkApi().dropUpcallsNoMemory.fetch_add(1);
        return;
    }
    device->wEncapsulationVersion = item->wEncapsulationVersion;
    // Only the address changes byte order, from host to network; the other numbers are copied as
    // they are.
    device->dwIpAddress = ciplink::HostToNetwork32(item->dwSocketIpAddress);
    device->wVendorId = item->wVendorId;
    device->wDeviceType = item->wDeviceType;
    device->wProductCode = item->wProductCode;
    device->byMajorRevision = item->byMajorRevision;
    device->byMinorRevision = item->byMinorRevision;
    device->wStatus = item->wStatus;
    device->dwSerialNumber = item->dwSerialNumber;
    device->byState = item->byState;
    if (item->pbyProductName != nullptr)
        std::memcpy(device->szProductName, item->pbyProductName, item->byProductNameLength);
    if (!Post(device, UpcallType::DetectedDevice)) {
        std::printf("USER_SCN_ReceiveListIdentityRes OS_MsgQSend gQMsgRcvUser Failed !\n");
        CipLinkApi().dropUpcallsQueueFull.fetch_add(1);
        std::free(device);
    }
}

namespace {

// The stack's threads reach the two calls above through the table of
// entry points, registered as the library loads.
const bool gRegistered = [] {
    USER_RegisterUpcalls(UserUpcalls{USER_EM_ReceiveRes, USER_SCN_ReceiveListIdentityRes});
    return true;
}();

} // namespace
