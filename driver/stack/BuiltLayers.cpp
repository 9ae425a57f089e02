// The table of the stack's layers as this build has them. A layer that is
// built in puts its functions into its entries here; the table itself is
// kept below every layer that calls through it (network/StackLayers.cpp).

#include "../network/StackLayers.h"

#include "AppMail.h"
#include "AppTask.h"
#include "EipStack.h"
#include "EmBlocks.h"
#include "NetworkSwitch.h"
#include "ScannerDevices.h"
#include "ScannerImage.h"
#include "StackState.h"
#include "Timer.h"

#include "../connections/UserConnections.h"
#include "../io/IoControlData.h"
#include "../io/IoLayers.h"
#include "../network/EpicLayer.h"
#include "../network/NetMail.h"
#include "../objects/ObjectLayers.h"

namespace {

void FillStackServices(StackLayers& layers)
{
    layers.netSendMail = NET_SendMail;
    layers.networkOnline = EIP_NetworkOnline;
    layers.networkOffline = EIP_NetworkOffline;
    layers.localIp = EIP_LocalIp;
    layers.sendingSocket = EIP_SendingSocket;
    layers.adapterSideOn = EIP_AdapterSideOn;
    layers.optionFlag = EIP_OptionFlag;
    layers.stackState = AS_GetStackState;
    layers.stateTest = AS_StateTest;
    layers.postCommand = EIP_PostCommand;
    layers.postCommandBytes = EIP_PostCommandBytes;
    layers.syncCommand = EIP_SyncCommand;
    layers.timerSeed = TIMER_Seed;
    layers.scnDevice = SCN_Device;
    layers.scnDeviceLink = SCN_DeviceLink;
    layers.scnDeviceOfRecord = SCN_DeviceOfRecord;
    layers.scnDeviceNumberOf = SCN_DeviceNumberOf;
    layers.emBlockCnxnDone = EM_EMBlockCnxnDone;
    layers.emBlockCnxnError = EM_EMBlockCnxnError;
    layers.emBlockCnxnTimeOut = EM_EMBlockCnxnTimeOut;
    layers.emBlockTxError = EM_EMBlockTxError;
    layers.emBlockTimeOut = EM_EMBlockTimeOut;
    layers.emReceiveReply = EM_ReceiveReply;
    layers.setSlowTimer = TIMER_SetSlow;
    layers.yieldStackLock = EIP_YieldStackLock;
    layers.storeNetworkData = UM_SetNetworkData;
}

// The configuration image and the I/O images it may hand over.
void FillConfiguration(StackLayers& layers)
{
    layers.cleanConnection = SCN_CleanConfiguration;
    layers.loadConfiguration = [](const void* image, uint32_t size, const void* exchangeArea) {
        return SCN_LoadConfiguration(static_cast<const uint8_t*>(image), size, exchangeArea);
    };
    layers.ioControlDefault = [] { IO_ControlDataConfigure(0, 0, 0); };
    layers.ioImageBuffer = [](bool input, uint32_t offset) -> uint8_t* {
        if (!SCN_ExchangeActive())
            return nullptr;
        return input ? EIP_InputImage(offset) : EIP_OutputImage(offset);
    };
}

StackLayers BuiltLayers()
{
    StackLayers layers;
    FillStackServices(layers);
    FillConfiguration(layers);
    EPIC_FillLayers(layers);
    MSG_FillLayers(layers);
    IO_FillLayers(layers);
    // Last: the objects only fill the request receiver where the layers
    // before left it empty.
    OBJ_InstallStackLayers(layers);
    return layers;
}

// The stack registers its table as the library loads, before any layer
// calls through it.
const bool gLayersRegistered = [] {
    EIP_RegisterLayers(BuiltLayers);
    return true;
}();

} // namespace
