// The table of the stack's layers as this build has them. A layer that is
// built in puts its functions into its entries here.

#include "../network/StackLayers.h"

#include "AppMail.h"
#include "AppTask.h"
#include "EipStack.h"
#include "NetMail.h"
#include "StackState.h"

#include "../network/EpicLayer.h"
#include "../objects/ObjectLayers.h"

namespace {

void FillStackServices(StackLayers& layers)
{
    layers.netSendMail = NET_SendMail;
    layers.processNetMail = AM_ProcessNetMail;
    layers.localIp = EIP_LocalIp;
    layers.sendingSocket = EIP_SendingSocket;
    layers.adapterSideOn = EIP_AdapterSideOn;
    layers.optionFlag = EIP_OptionFlag;
    layers.stackState = AS_GetStackState;
    layers.stateTest = AS_StateTest;
    layers.postCommandBytes = EIP_PostCommandBytes;
    layers.syncCommand = EIP_SyncCommand;
}

StackLayers BuiltLayers()
{
    StackLayers layers;
    FillStackServices(layers);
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
