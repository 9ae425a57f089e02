// The installed stack, and the stand-in used while none is installed.

#include "CipLinkStack.h"

#include <atomic>

namespace ciplink {

namespace {

// No stack is built into the library yet: it cannot start, so the driver
// stays stopped.
class AbsentStack final : public CipLinkStack
{
public:
    bool Start(const StackParameters&) override { return false; }
    bool Stop() override { return true; }
    bool StartDetection(uint32_t) override { return false; }
    uint32_t PostEmRequest(const EmRequest&) override { return CIPLINK_STATUS_BAD_STACK_STATE; }
    bool AllocDeviceSlot(const CipLinkConnectionParams&, uint16_t&) override { return false; }
    bool RemoveDevice(uint16_t, uint32_t) override { return false; }
    void AbortPendingDevice(uint16_t) override {}
};

AbsentStack gAbsentStack;
std::atomic<CipLinkStack*> gInstalledStack{nullptr};

} // namespace

CipLinkStack& CipLinkCurrentStack()
{
    CipLinkStack* stack = gInstalledStack.load();
    return stack != nullptr ? *stack : gAbsentStack;
}

void CipLinkInstallStack(CipLinkStack* stack)
{
    gInstalledStack.store(stack);
}

} // namespace ciplink
