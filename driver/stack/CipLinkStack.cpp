// The installed stack; without one, the stack built into the library.

#include "CipLinkStack.h"

#include "StackDriver.h"

#include <atomic>

namespace ciplink {

namespace {

std::atomic<CipLinkStack*> gInstalledStack{nullptr};

} // namespace

CipLinkStack& CipLinkCurrentStack()
{
    CipLinkStack* stack = gInstalledStack.load();
    return stack != nullptr ? *stack : EipStackDriver();
}

void CipLinkInstallStack(CipLinkStack* stack)
{
    gInstalledStack.store(stack);
}

} // namespace ciplink
