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

#include <cstring>

#include "../connections/UserConnections.h"
#include "../io/IoControlData.h"
#include "../io/IoLayers.h"
#include "../network/EpicLayer.h"
#include "../network/NetMail.h"
#include "../objects/ModuleDiag.h"
#include "../objects/ObjectLayers.h"
#include "../io/CcoObject.h"
#include "../io/IoTables.h"

namespace {

// Builds the function table through which the layers call one another, and registers its builder
// while the library loads. BuiltLayers first hands the stack's readings to the module diagnostic
// object, then lets each group fill its own entries of one table and returns it. The order counts
// at the end, because the object layer fills the request receiver only if it is still empty. Small
// lambdas adapt functions whose signatures differ from the table's.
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
    // One entry serves for both setting and clearing, chosen by the flag.
    layers.setHealthBit = [](uint32_t connection, bool set) {
        if (set)
            EIP_SetHealthBit(connection);
        else
            EIP_ClearHealthBit(connection);
    };
}

// The configuration image and the I/O images it may hand over.
void FillConfiguration(StackLayers& layers)
{
    layers.cleanConnection = SCN_CleanConfiguration;
    // The table keeps the image untyped; the cast to bytes happens here, so callers need not know
    // the loader's type.
    layers.loadConfiguration = [](const void* image, uint32_t size, const void* exchangeArea) {
        return SCN_LoadConfiguration(static_cast<const uint8_t*>(image), size, exchangeArea);
    };
    layers.ioControlDefault = [] { IO_ControlDataConfigure(0, 0, 0); };
    // Gives null while no exchange is active, so callers must test the pointer before using it.
    layers.ioImageBuffer = [](bool input, uint32_t offset) -> uint8_t* {
        if (!SCN_ExchangeActive())
            return nullptr;
        return input ? EIP_InputImage(offset) : EIP_OutputImage(offset);
    };
}

// What the module diagnostic object reads of the stack.
void InstallModuleDiagnostics()
{
    MdSource source;
    // Puts the run state into the top bit of the stack state: 0x0003 becomes 0x8003 while the
    // run/idle word is 1. The tables are tested first, so the word is read only when they exist.
    source.moduleState = [] {
        return static_cast<uint16_t>(AS_GetStackState() |
                                     (IO_TablesExist() && IO_RunIdleWord() == 1 ? 0x8000 : 0));
    };
    source.image = [](bool input) { return input ? EIP_InputImage(0) : EIP_OutputImage(0); };
    // Selector 0 gives the update table, any other value the change table; null when there is no
    // exchange area. The two sources below follow the same pattern.
    source.table = [](unsigned which) -> uint8_t* {
        const ScnExchangeArea* area = SCN_ExchangeArea();
        return area == nullptr ? nullptr : (which == 0 ? area->update : area->change);
    };
    source.values = [](unsigned which) -> uint8_t* {
        const ScnExchangeArea* area = SCN_ExchangeArea();
        return area == nullptr ? nullptr : (which == 0 ? area->statusIn : area->statusOut);
    };
    source.flag = [](unsigned which) -> uint8_t* {
        const ScnExchangeArea* area = SCN_ExchangeArea();
        return area == nullptr ? nullptr : (which == 0 ? area->userFlags : area->stackFlags);
    };
    // Takes all five numbers from one SCN_ImageCounts result; their order in the array is what the
    // reader relies on.
    source.counts = [](uint16_t out5[5]) {
        const ScnImageCounts counts = SCN_ImageCounts();
        out5[0] = counts.wAssemblies;
        out5[1] = counts.wDevices;
        out5[2] = counts.wConnections;
        out5[3] = counts.wInputSize;
        out5[4] = counts.wOutputSize;
    };
    // Without an exchange area or control table the output stays untouched, so the caller should
    // fill its 17 bytes beforehand.
    source.controlTable = [](uint8_t out17[17]) {
        const ScnExchangeArea* area = SCN_ExchangeArea();
        if (area != nullptr && area->control != nullptr)
            std::memcpy(out17, area->control, 17);
    };
    source.controlStatus = IO_ControlDataStatus;
    source.setCcoAccess = COCO_SetAccess;
    source.deviceStates = SCN_DeviceStateReport;
    // Takes the cache lock, so this reading can wait while a request configures its device.
    source.deviceCache = EIP_DeviceCacheReport;
    // Comes last, when every callback above has been set.
    MD_SetSource(source);
}

// Returns a complete table by value, and also installs the diagnostic source on each call.
StackLayers BuiltLayers()
{
    InstallModuleDiagnostics();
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
    // Registers the function that builds the table, not a finished table. The returned true only
    // gives the constant a value, whose initialization is what makes this run at load time.
    EIP_RegisterLayers(BuiltLayers);
    return true;
}();

} // namespace
