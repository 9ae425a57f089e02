// The replaceable table of driver calls.

#include "CipLinkCalls.h"

#include "CipLink.h"

#include <atomic>

namespace cipprobe {

namespace {

// Keeps the driver's own call table and an atomic pointer to the table in use, which requests look
// up on every call and setCipLinkCalls() can swap at run time.
const CipLinkCalls kDriverCalls = {
    &CipLink_SetLogicalSegmentPath,
    &CipLink_SetEmReq,
    &CipLink_SendReceiveEm_UnConnected,
};

std::atomic<const CipLinkCalls*> g_calls{&kDriverCalls};

} // namespace

const CipLinkCalls& cipLinkCalls()
{
    return *g_calls.load(std::memory_order_acquire);
}

const CipLinkCalls& driverCipLinkCalls()
{
    return kDriverCalls;
}

void setCipLinkCalls(const CipLinkCalls* calls)
{
    // A null argument selects the driver table, so cipLinkCalls() can dereference the pointer
    // unchecked.
    g_calls.store(calls != nullptr ? calls : &kDriverCalls, std::memory_order_release);
}

} // namespace cipprobe
