// The table of the stack's layers. Every entry is empty until the stack
// registers how the table is built, which it does as the library loads.

#include "StackLayers.h"

namespace {

constinit StackLayers gLayers{};
StackLayers (*gBuildLayers)() = nullptr;

} // namespace

StackLayers& EIP_Layers()
{
    return gLayers;
}

void EIP_ResetLayers()
{
    gLayers = gBuildLayers != nullptr ? gBuildLayers() : StackLayers{};
}

void EIP_RegisterLayers(StackLayers (*build)())
{
    gBuildLayers = build;
    EIP_ResetLayers();
}
