// CipLinkStack over EIP_Init, EIP_Configure, EIP_Online, EIP_Start and their
// counterparts.

#include "StackDriver.h"

#include "EipStack.h"
#include "../network/StackLayers.h"
#include "StackState.h"

#include "../os/OsSharedLock.h"
#include "../os/OsWait.h"
#include "../os/Trace.h"

namespace ciplink {

namespace {

class StackDriver final : public CipLinkStack
{
public:
    bool Start(const StackParameters& parameters) override;
    bool Stop() override;
    bool StartDetection(uint32_t ipAddress) override;
    uint32_t PostEmRequest(const EmRequest& request) override;
    bool AllocDeviceSlot(const CipLinkConnectionParams& parameters, uint16_t& slot) override;
    bool RemoveDevice(uint16_t slot, uint32_t timeoutMs) override;
    void AbortPendingDevice(uint16_t transaction) override;

private:
    // Takes the stack down from whatever state it reached; false when a
    // step failed (the stack is down all the same).
    bool TakeDown();

    // Start and stop hold it alone; requests share it, so none reaches a
    // queue that a stop is deleting.
    OsSharedLock m_lifeLock;
    bool m_running = false; // under m_lifeLock
};

bool StackDriver::Start(const StackParameters& parameters)
{
    OsExclusiveLockHolder hold(m_lifeLock);
    if (m_running)
        return false;
    EIP_SetAdapterSide(parameters.identity != nullptr);
    EipInitParameters init{};
    init.dwIpAddress = parameters.ipAddress;
    init.dwSubnetMask = parameters.subnetMask;
    init.dwGateway = parameters.gateway;
    init.qwEmTimeoutUs = parameters.generalEmTimeoutUs;
    init.dwOptions = 0;
    if (!EIP_Init(&init))
        return false;
    if (!EIP_Configure(nullptr, 0, nullptr) || !EIP_Online() || !EIP_Start()) {
        TakeDown();
        return false;
    }
    m_running = true;
    return true;
}

bool StackDriver::TakeDown()
{
    bool succeeded = true;
    if (AS_GetStackState() == MODULE_STATE_IO_RUNNING)
        succeeded = EIP_Stop() && succeeded;
    if (AS_GetStackState() == MODULE_STATE_STANDBY)
        succeeded = EIP_Offline() && succeeded;
    if (AS_GetStackState() == MODULE_READY)
        return EIP_Exit() && succeeded;
    // The network never reported the sockets closed: the stack is still
    // online. Stopping its tasks closes every socket, so it is taken down
    // regardless, and the failure reported.
    TRACE_Error("EIP_Exit() : stack not offline (state %u), shut down anyway", AS_GetStackState());
    EIP_Shutdown();
    return false;
}

bool StackDriver::Stop()
{
    OsExclusiveLockHolder hold(m_lifeLock);
    if (!m_running && AS_GetStackState() == MODULE_NONEXISTENT)
        return true;
    m_running = false;
    return TakeDown();
}

bool StackDriver::StartDetection(uint32_t ipAddress)
{
    OsSharedLockHolder hold(m_lifeLock);
    const StackLayers& layers = EIP_Layers();
    if (!m_running || !AS_StateTest(kStateMaskOnline) || layers.sendListIdentity == nullptr)
        return false;
    return layers.sendListIdentity(ipAddress);
}

uint32_t StackDriver::PostEmRequest(const EmRequest& request)
{
    OsSharedLockHolder hold(m_lifeLock);
    // The request's arguments are checked here once; the tasks after trust them.
    if (request.ipAddress == 0 || request.bytes == nullptr || request.length == 0 ||
        request.length > CIPLINK_MAX_EM_BYTES)
        return CIPLINK_STATUS_BAD_ARGUMENT;
    if (!m_running || !AS_StateTest(kStateMaskOnline))
        return CIPLINK_STATUS_BAD_STACK_STATE;
    const StackLayers& layers = EIP_Layers();
    if (layers.postEmRequest == nullptr)
        return CIPLINK_STATUS_NO_RESOURCE;
    return layers.postEmRequest(request.ipAddress, request.deviceSlot, request.transaction,
                                request.timeoutSec, request.bytes, request.length);
}

bool StackDriver::AllocDeviceSlot(const CipLinkConnectionParams& parameters, uint16_t& slot)
{
    OsSharedLockHolder hold(m_lifeLock);
    const StackLayers& layers = EIP_Layers();
    return m_running && layers.allocDeviceSlot != nullptr && layers.allocDeviceSlot(&parameters, slot);
}

bool StackDriver::RemoveDevice(uint16_t slot, uint32_t timeoutMs)
{
    OsSharedLockHolder hold(m_lifeLock);
    const StackLayers& layers = EIP_Layers();
    return m_running && layers.removeDevice != nullptr && layers.removeDevice(slot, timeoutMs);
}

void StackDriver::AbortPendingDevice(uint16_t transaction)
{
    OsSharedLockHolder hold(m_lifeLock);
    const StackLayers& layers = EIP_Layers();
    if (m_running && layers.abortPendingDevice != nullptr)
        layers.abortPendingDevice(transaction);
}

} // namespace

CipLinkStack& EipStackDriver()
{
    static StackDriver driver;
    return driver;
}

} // namespace ciplink
