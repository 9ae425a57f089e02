// The table of the stack's layers as this build has them. A layer that is
// built in puts its functions into its entries here.

#include "../network/StackLayers.h"

#include "AppTask.h"

#include "../network/EpicLayer.h"
#include "../objects/ObjectLayers.h"

namespace {

StackLayers BuiltLayers()
{
    StackLayers layers;
    EPIC_FillLayers(layers);
    MSG_FillLayers(layers);
    // Last: the objects only fill the request receiver where the layers
    // before left it empty.
    OBJ_InstallStackLayers(layers);
    return layers;
}

StackLayers gLayers = BuiltLayers();

} // namespace

StackLayers& EIP_Layers()
{
    return gLayers;
}

void EIP_ResetLayers()
{
    gLayers = BuiltLayers();
}
