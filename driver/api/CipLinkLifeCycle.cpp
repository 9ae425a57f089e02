// Exported life-cycle calls: identity, start and stop of the driver.

#include "CipLink.h"
#include "CipLinkApi.h"
#include "CipLinkStatus.h"

#include "../objects/IdentityObject.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace ciplink;

// Starts and stops the driver under initExitMutex, and keeps the identity the host gives it across
// restarts. An identity is accepted only while the driver is stopped; it is copied into the API
// state, passed to the Identity object, and stored there again at each start. Start opens the API
// resources, then the stack, then, in shared receive mode, the reply semaphore, and undoes these
// steps when a later one fails. Stop is refused while a receive is under way. The flag started,
// read here under the same mutex, decides which of these calls may go ahead.
constexpr uint32_t kStackSubnetMask = 0xFFFF0000u;
constexpr uint8_t kMaxIdentityName = 32;

IdentityValues IdentityFromRecord(const CipLinkIdentity& record)
{
    IdentityValues identity{};
    identity.vendorId = record.wVendorId;
    identity.deviceType = record.wDeviceType;
    identity.productCode = record.wProductCode;
    identity.majorRevision = record.byMajorRevision;
    identity.minorRevision = record.byMinorRevision;
    identity.status = record.wStatus;
    identity.serialNumber = record.dwSerialNumber;
    // A longer name is cut, not refused: a length of 40 is stored as 32, which also bounds the
    // copy below and the one in StoreIdentity.
    identity.productNameLength = std::min(record.byProductNameLength, kMaxIdentityName);
    std::memcpy(identity.productName, record.szProductName, identity.productNameLength);
    return identity;
}

// The local Identity object answers with these values (and the stack's
// ListIdentity answer and originator identity take them from there).
void StoreIdentity(const IdentityValues& identity)
{
    IdentityFields fields;
    fields.wVendorId = identity.vendorId;
    fields.wDeviceType = identity.deviceType;
    fields.wProductCode = identity.productCode;
    fields.byMajorRevision = identity.majorRevision;
    fields.byMinorRevision = identity.minorRevision;
    fields.wStatus = identity.status;
    fields.dwSerialNumber = identity.serialNumber;
    fields.byNameLength = identity.productNameLength;
    std::memcpy(fields.abyName, identity.productName, identity.productNameLength);
    ID_SetIdentityFields(fields);
}

// The semaphore is created once and kept over stop and start. Reset clears what an earlier run
// left in it, and this must come before the pointer is published, as ReceiveShared may wait on it
// from then on.
bool OpenSharedSemaphore(CipLinkApiState& api)
{
    uint32_t status = 0;
    if (api.keptSharedSemaphore == nullptr &&
        !SyncCreateSemaphore(kSharedReplySemaphoreMaximum, &api.keptSharedSemaphore, &status))
        return false;
    api.keptSharedSemaphore->Reset();
    api.sharedReplySemaphore.store(api.keptSharedSemaphore);
    return true;
}

// Only withdraws the pointer. The object stays in keptSharedSemaphore, so a receive that has
// already loaded it does not wait on a destroyed semaphore.
void CloseSharedSemaphore(CipLinkApiState& api)
{
    api.sharedReplySemaphore.store(nullptr);
}

} // namespace

extern "C" {

uint32_t CipLink_SetIdentity(const CipLinkIdentity* identity, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    if (identity == nullptr)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    CipLinkApiState& api = CipLinkApi();
    ApiLock lock(api.initExitMutex);
    if (!lock.Obtained())
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    // While the driver runs, the stack may hold the pointer to api.identity that CipLink_Init
    // handed over, so the record must not change.
    if (api.started)
        return Fail(status, CIPLINK_STATUS_NOT_STARTED);
    api.identity = IdentityFromRecord(*identity);
    api.identitySet = true;
    StoreIdentity(api.identity);
    return Succeed(status);
}

uint32_t CipLink_Init(uint32_t localIp, uint32_t emTimeout, uint32_t receiveMode, uint32_t* status)
{
    if (status == nullptr)
        return 0;
    CipLinkApiState& api = CipLinkApi();
    ApiLock lock(api.initExitMutex);
    if (!lock.Obtained())
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    if (receiveMode != CIPLINK_RECEIVE_MODE_SHARED && receiveMode != CIPLINK_RECEIVE_MODE_PER_REQUEST)
        return Fail(status, CIPLINK_STATUS_BAD_ARGUMENT);
    if (api.started) {
        *status = CIPLINK_STATUS_NOT_STARTED;
        return 1;
    }
    if (!CipLinkApiOpen())
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    {
        ApiLock apiLock(api.apiMutex);
        api.connections.ResetTransactions();
    }
    api.started = true;
    api.receiveMode.store(receiveMode);
    api.generalEmTimeoutMs.store(emTimeout);

    StackParameters parameters{};
    parameters.ipAddress = localIp;
    parameters.subnetMask = kStackSubnetMask;
    parameters.gateway = 0;
    parameters.generalEmTimeoutUs = CipLinkGeneralEmTimeoutUs(emTimeout);
    parameters.identity = api.identitySet ? &api.identity : nullptr;
    // The stop before cleared the Identity object; a node that keeps its
    // adapter side keeps its identity too.
    if (api.identitySet)
        StoreIdentity(api.identity);
    bool stackStarted = CipLinkCurrentStack().Start(parameters);
    if (stackStarted && receiveMode == CIPLINK_RECEIVE_MODE_SHARED) {
        if (!OpenSharedSemaphore(api)) {
            CipLinkCurrentStack().Stop();
            stackStarted = false;
        }
    }
    if (!stackStarted) {
        CloseSharedSemaphore(api);
        api.started = false;
        api.receiveMode.store(CIPLINK_RECEIVE_MODE_SHARED);
        CipLinkApiClose();
        return Fail(status, CIPLINK_STATUS_NO_RESOURCE);
    }
    {
        ApiLock apiLock(api.apiMutex);
        api.connections.ClearTable();
    }
    return Succeed(status);
}

uint32_t CipLink_Exit(uint32_t* status)
{
    if (status == nullptr)
        return 0;
    CipLinkApiState& api = CipLinkApi();
    ApiLock lock(api.initExitMutex);
    if (!lock.Obtained())
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    if (!api.started)
        return Fail(status, CIPLINK_STATUS_NOT_STARTED);
    uint16_t receiving = 0;
    // CipLink_ReceiveEmRes counts itself in before it waits and out afterwards, so a nonzero count
    // means a caller is still inside, and the stop is refused with nothing changed.
    if (!CipLinkCounter(CounterKind::Receive, CounterOperation::Read, &receiving))
        return Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    if (receiving != 0)
        return Fail(status, CIPLINK_STATUS_NOT_STARTED);
    api.started = false;
    // A failed stop does not cut the teardown short: the rest is closed, the driver counts as
    // stopped, and only the result reports the failure.
    const bool stopped = CipLinkCurrentStack().Stop();
    CloseSharedSemaphore(api);
    api.receiveMode.store(CIPLINK_RECEIVE_MODE_SHARED);
    CipLinkApiClose();
    return stopped ? Succeed(status) : Fail(status, CIPLINK_STATUS_SYSTEM_FAILURE);
}

} // extern "C"
