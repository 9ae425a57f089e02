// The state variable, its events, the two command handlers and the calls
// that take the stack online and offline.

#include "StackState.h"

#include "AppMail.h"
#include "EipStack.h"
#include "../os/buffers/Mail.h"
#include "NetworkSwitch.h"
#include "../network/StackLayers.h"

#include "../network/Ntw.h"
#include "wire/ByteReader.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"

#include <atomic>

namespace {

// Holds the stack's state and moves it by events, while calls such as EIP_Online check the state,
// post a synchronous command and wait for its answer. A command goes to one of two handlers,
// chosen by handlerOnline, so one code can be served online and refused offline. The way up is
// ready, configured, standby, I/O running, and the way down goes back through standby to ready.
// The other layers are reached through the function table, where an empty entry is skipped or
// replaced by a default result.
constexpr uint32_t kErrorInvalidConfiguration = 26;
constexpr uint32_t kErrorOfflineCommand = 334;
constexpr uint32_t kErrorOnlineCommand = 335;
constexpr uint32_t kErrorNoMailToGoOffline = 339;
constexpr uint16_t kConnectionConfigurationReady = 2;
constexpr uint32_t kNetworkDataSize = 8;
constexpr uint32_t kIoSocketPartner = 255;
constexpr uint16_t kOnlineStepsDone = kEventSocketsOpen | kEventStackConfigured;

// state is what callers see, while handlerOnline picks the command handler. They change at
// different moments: when going online the state reaches standby first and handlerOnline follows.
struct StateGlobals
{
    std::atomic<uint16_t> state{MODULE_NONEXISTENT};
    bool goingOnline = false;
    uint16_t onlineSteps = 0;
    std::atomic<bool> configurationLoaded{false};
    std::atomic<bool> handlerOnline{false};
    std::atomic<int32_t> sendingSocket{-1};
};

StateGlobals gState;

void Call(void (*function)())
{
    if (function != nullptr)
        function();
}

// Moves standby to I/O running if the configuration is valid. With an invalid one the error is
// counted and the state stays standby, but the two configure entries at the end are still called.
void StartScanner()
{
    const StackLayers& layers = EIP_Layers();
    const uint16_t ccoState = layers.connectionConfigurationState != nullptr
                                  ? layers.connectionConfigurationState()
                                  : kConnectionConfigurationReady;
    if (gState.state.load() != MODULE_STATE_STANDBY || ccoState != kConnectionConfigurationReady)
        return;
    TRACE_Detail("<<< Start Scanner >>>");
    if (layers.configurationValid == nullptr || layers.configurationValid()) {
        TRACE_Detail("############# MODULE_STATE_IO_RUNNING #############");
        gState.state.store(MODULE_STATE_IO_RUNNING);
    } else {
        TRACE_Error("Cannot set to MODULE_OPERATIONAL_STATE - Configuration is not valid");
        AS_CountError(kErrorInvalidConfiguration);
    }
    Call(layers.rosConfigured);
    Call(layers.ioControlConfigure);
}

// The unconfigure entries run before the state is looked at, and the target connections are closed
// at the end in any state; only the step back to standby needs a running scanner.
void StopScanner()
{
    const StackLayers& layers = EIP_Layers();
    Call(layers.rosUnconfigured);
    Call(layers.ioControlUnconfigure);
    if (gState.state.load() == MODULE_STATE_IO_RUNNING) {
        TRACE_Detail("<<< Stop Scanner >>>");
        if (layers.deleteAllConnections == nullptr || layers.deleteAllConnections()) {
            TRACE_Detail("############# MODULE_STATE_STANDBY #############");
            gState.state.store(MODULE_STATE_STANDBY);
        }
    }
    Call(layers.closeTargetIoConnections);
}

// Collects the steps in either order: 2 alone is not yet 6, then 4 makes it 6 and the state
// becomes standby. Steps count only while goingOnline is set, which kEventReady does; at other
// times they are ignored.
void OnlineStep(uint16_t event)
{
    if (!gState.goingOnline)
        return;
    Call(EIP_Layers().identityNoIoConnection);
    gState.onlineSteps = static_cast<uint16_t>(gState.onlineSteps | event);
    if ((gState.onlineSteps & kOnlineStepsDone) == kOnlineStepsDone) {
        TRACE_Detail("==========> AS_SetStackState : MODULE_STATE_STANDBY");
        gState.state.store(MODULE_STATE_STANDBY);
        gState.goingOnline = false;
    }
}

// The posted pointer is a StackMail and the bytes are behind its m_lpbyData, while length counts
// those bytes. Null means no mail or too few bytes.
const uint8_t* CommandBytes(void* data, uint32_t length, uint32_t needed)
{
    if (data == nullptr || length < needed)
        return nullptr;
    return static_cast<StackMail*>(data)->m_lpbyData;
}

// Finishes going online from 12 bytes, 4 of result and 8 of network data. Result 1 is not enough:
// if the two steps do not bring the state to standby, for instance because goingOnline was not
// set, PF_Offline is called and the caller gets 0.
void HandleOnlineReport(void* data, uint32_t length)
{
    // The result, then the network data.
    korvo::wire::ByteReader report(CommandBytes(data, length, 4 + kNetworkDataSize), 4 + kNetworkDataSize);
    uint32_t result = report.u32();
    if (result == 1) {
        const StackLayers& layers = EIP_Layers();
        if (layers.storeNetworkData != nullptr)
            layers.storeNetworkData(report.current());
        AS_SetStackState(kEventSocketsOpen);
        AS_SetStackState(kEventStackConfigured);
        if (gState.state.load() != MODULE_STATE_STANDBY) {
            result = 0;
            PF_Offline();
        }
    }
    if (result == 1)
        gState.handlerOnline.store(true);
    // Answered last, so that the caller waiting in EIP_Online goes on only when handlerOnline is
    // already set and its next command reaches the online handler.
    EIP_Answer(kCmdOnlineReport, result);
}

// Only result 1 leaves online mode; with another value the handler and the state stay as they were
// and the caller gets that value.
void HandleOfflineReport(void* data, uint32_t length)
{
    const uint32_t result = korvo::wire::ByteReader(CommandBytes(data, length, 4), 4).u32();
    if (result == 1) {
        gState.handlerOnline.store(false);
        // Back to ready also clears the online steps and sets goingOnline, without which the next
        // online report could not reach standby.
        AS_SetStackState(kEventReady);
    }
    EIP_Answer(kCmdOfflineReport, result);
}

void IoMode(uint32_t code)
{
    Call(code == kCmdIoRun ? EIP_Layers().ioModeRun : EIP_Layers().ioModeIdle);
    EIP_Answer(code, 1);
}

// The device number for the trace is read straight from data, not through a StackMail as in
// CommandBytes. An empty handler counts as a failure with result 0. The failure text must hold
// exactly one %d.
uint32_t DeviceCommand(uint32_t (*handler)(const void*, uint32_t), const void* data, uint32_t length,
                       const char* failureText)
{
    const uint32_t result = handler != nullptr ? handler(data, length) : 0;
    if (result == 0)
        TRACE_Error(failureText, korvo::wire::ByteReader(data, length).u16());
    return result;
}

// Returns true when the handler keeps the data (it is not freed).
bool HandleOffline(uint32_t code, void* data, uint32_t length)
{
    switch (code) {
    case kCmdNetMail:
        // A network mail that arrives while offline has nowhere to go.
        return false;
    case kCmdOfflineReport:
    case kCmdStartScanner:
    case kCmdStopScanner:
        return false;
    case kCmdGoOnline:
        PF_Online();
        return false;
    case kCmdOnlineReport:
        HandleOnlineReport(data, length);
        return false;
    case kCmdGoOffline:
        // Answered under the report's code, because that is the one EIP_Offline waits for; 0 makes
        // it return false.
        EIP_Answer(kCmdOfflineReport, 0);
        return false;
    case kCmdIoRun:
    case kCmdIoIdle:
        IoMode(code);
        return false;
    case kCmdSetDevice:
    case kCmdRemoveDevice:
        // Refused with 0, and true keeps the data from MAIL_Free, just as the online handler does
        // for these codes.
        EIP_Answer(code, 0);
        return true;
    case kCmdAbortDevice:
        // Offline no link is pending.
        return false;
    default:
        AS_CountError(kErrorOfflineCommand);
        return false;
    }
}

bool HandleOnline(uint32_t code, void* data, uint32_t length)
{
    const StackLayers& layers = EIP_Layers();
    switch (code) {
    case kCmdNetMail:
        if (data != nullptr) {
            auto* mail = static_cast<StackMail*>(data);
            AS_ProcessNetMail(mail->m_wCmd, mail);
        }
        return true;
    case kCmdGoOffline:
        if (!PF_Offline())
            AS_CountError(kErrorNoMailToGoOffline);
        return false;
    case kCmdOfflineReport:
        HandleOfflineReport(data, length);
        return false;
    case kCmdStartScanner:
        AS_SetStackState(kEventStartScanner);
        // The answer is 1 even if StartScanner left the state alone, so the state must be read to
        // learn whether the scanner runs.
        EIP_Answer(code, 1);
        return false;
    case kCmdStopScanner:
        AS_SetStackState(kEventStopScanner);
        EIP_Answer(code, 1);
        return false;
    case kCmdIoRun:
    case kCmdIoIdle:
        IoMode(code);
        return false;
    case kCmdSetDevice:
        EIP_Answer(code, DeviceCommand(layers.setDeviceConfiguration, data, length,
                                       "SCN_SetDeviceConfiguration device %d failed!"));
        return true;
    case kCmdRemoveDevice:
        EIP_Answer(code, DeviceCommand(layers.clearDeviceConfiguration, data, length,
                                       "SCN_ClearDeviceConfiguration device %d failed!"));
        return true;
    case kCmdExplicitRequest:
        if (layers.sendExplicitRequest != nullptr) {
            layers.sendExplicitRequest(data, length);
            return true;
        }
        return false;
    case kCmdUserReply: {
        const uint32_t result = layers.userReply != nullptr ? layers.userReply(data, length) : 0;
        EIP_Answer(code, result);
        return false;
    }
    case kCmdAdapterSummary:
        EIP_Answer16(code,
                     layers.adapterConnectionSummary != nullptr ? layers.adapterConnectionSummary() : 0);
        return false;
    case kCmdAbortDevice:
        // The mail is freed after this call, so the entry must not hold on to the pointer.
        if (layers.abortDeviceLinks != nullptr && data != nullptr)
            layers.abortDeviceLinks(static_cast<StackMail*>(data)->m_lpbyData, length);
        return false;
    default:
        AS_CountError(kErrorOnlineCommand);
        return false;
    }
}

bool SyncCommand(uint32_t code, uint32_t answerCode)
{
    uint32_t result = 0;
    return EIP_SyncCommand(code, nullptr, 0, answerCode, result) && result != 0;
}

// A synchronous command allowed in one state only; with resultCounts the
// answer's result must be non-zero, else any answer will do.
bool CommandInState(uint16_t requiredState, const char* refusalText, uint32_t code, uint32_t answerCode,
                    bool resultCounts)
{
    if (gState.state.load() != requiredState) {
        TRACE_Error("%s", refusalText);
        return false;
    }
    if (resultCounts)
        return SyncCommand(code, answerCode);
    uint32_t result = 0;
    return EIP_SyncCommand(code, nullptr, 0, answerCode, result);
}

} // namespace

uint16_t AS_GetStackState()
{
    return gState.state.load();
}

// Sets the number without calling any layer. Nonexistent also puts the command handler back to
// offline mode; the loaded configuration flag is left alone.
void AS_SetStackStateValue(uint16_t state)
{
    gState.state.store(state);
    if (state == MODULE_NONEXISTENT) {
        gState.goingOnline = false;
        gState.onlineSteps = 0;
        gState.handlerOnline.store(false);
    }
}

void AS_SetStackState(uint16_t event)
{
    TRACE_Detail("==========> AS_SetStackState : 0x%X", event);
    switch (event) {
    case kEventNonexistent:
        gState.onlineSteps = 0;
        Call(EIP_Layers().stopTargetExplicitConnections);
        gState.state.store(MODULE_NONEXISTENT);
        break;
    case kEventReady:
        gState.onlineSteps = 0;
        gState.goingOnline = true;
        gState.state.store(MODULE_READY);
        break;
    case kEventSocketsOpen:
    case kEventStackConfigured:
        OnlineStep(event);
        break;
    case kEventStartScanner:
        StartScanner();
        break;
    case kEventStopScanner:
        StopScanner();
        break;
    default:
        break;
    }
}

// The bit of state n is 2 << n, so state 1 has the value 4 and passes a mask of 12 but not one of
// 2. The range check comes first, as a shift by a large state would be undefined.
bool AS_StateTest(uint16_t mask)
{
    const uint16_t state = gState.state.load();
    return state <= MODULE_STATE_IO_RUNNING && (mask & (2u << state)) != 0;
}

uint16_t AS_OnlineSteps()
{
    return gState.onlineSteps;
}

bool AS_GoingOnline()
{
    return gState.goingOnline;
}

bool EIP_ConfigurationLoaded()
{
    return gState.configurationLoaded.load();
}

void EIP_SetConfigurationLoaded(bool loaded)
{
    gState.configurationLoaded.store(loaded);
}

bool EIP_HandlerOnline()
{
    return gState.handlerOnline.load();
}

void EIP_SetHandlerOnline(bool online)
{
    gState.handlerOnline.store(online);
}

void EIP_HandleCommand(uint32_t code, void* data, uint32_t length)
{
    const bool kept =
        gState.handlerOnline.load() ? HandleOnline(code, data, length) : HandleOffline(code, data, length);
    // What is not kept is freed as a StackMail, so a handler that gets data of another kind must
    // return true.
    if (!kept && data != nullptr)
        MAIL_Free(static_cast<StackMail*>(data));
}

bool EIP_Configure(const void* image, uint32_t imageSize, const void* ioImage)
{
    if (gState.state.load() != MODULE_READY) {
        TRACE_Error("EIP_Configure() : Stack is not OFFLINE");
        return false;
    }
    // The stack task runs: what it reads of the configuration changes
    // only while it waits.
    EipStackLockHolder hold;
    const StackLayers& layers = EIP_Layers();
    Call(layers.cleanConnection);
    if (image != nullptr) {
        if (imageSize == 0 || layers.loadConfiguration == nullptr ||
            !layers.loadConfiguration(image, imageSize, ioImage))
            return false;
    } else {
        Call(layers.ioImageExchangeOff);
        Call(layers.ioControlDefault);
    }
    gState.configurationLoaded.store(true);
    return true;
}

bool EIP_Online()
{
    if (gState.state.load() != MODULE_READY) {
        TRACE_Error("EIP_Online() Stack is not OFFLINE !");
        return false;
    }
    if (!gState.configurationLoaded.load()) {
        TRACE_Error("EIP_Online() Configuration is not loaded !");
        return false;
    }
    // Command and answer differ: the task takes kCmdGoOnline, and the wait ends with the answer to
    // the later report.
    return SyncCommand(kCmdGoOnline, kCmdOnlineReport);
}

bool EIP_Offline()
{
    return CommandInState(MODULE_STATE_STANDBY, "EIP_Offline() : Stack is not OFFLINE !", kCmdGoOffline,
                          kCmdOfflineReport, true);
}

bool EIP_Start()
{
    return CommandInState(MODULE_STATE_STANDBY, "EIP_Start() Stack is not OFFLINE !", kCmdStartScanner,
                          kCmdStartScanner, false);
}

bool EIP_Stop()
{
    return CommandInState(MODULE_STATE_IO_RUNNING, "EIP_Stop() Stack is not OPERATIONAL !", kCmdStopScanner,
                          kCmdStopScanner, false);
}

// Opens the server sockets first and closes them again if the sending socket cannot be had. The
// I/O socket may be missing: its -1 is stored as FF FF FF FF and is no failure. networkData needs
// room for 8 bytes.
bool EIP_CommonOnline(uint8_t* networkData)
{
    TRACE_Detail("EIP_CommonOnline()");
    const StackLayers& layers = EIP_Layers();
    const bool serverSockets = EIP_AdapterSideOn() && layers.openServerSockets != nullptr;
    if (serverSockets && !layers.openServerSockets(EIP_LocalIp()))
        return false;
    const int32_t sending = NTW_UdpOpenForSending(EIP_LocalIp(), UdpOwner::Encapsulation);
    if (sending < 0) {
        if (serverSockets && layers.closeServerSockets != nullptr)
            layers.closeServerSockets();
        return false;
    }
    gState.sendingSocket.store(sending);
    const int32_t ioSocket = layers.ioSocket != nullptr ? layers.ioSocket() : -1;
    korvo::wire::StoreU32Le(networkData, static_cast<uint32_t>(ioSocket));
    korvo::wire::StoreU32Le(networkData + 4, kIoSocketPartner);
    return true;
}

bool EIP_CommonOffline()
{
    // Taking the value and leaving -1 in one step means a second call does not close the socket
    // again, and EIP_SendingSocket stops giving it out before it is closed.
    const int32_t sending = gState.sendingSocket.exchange(-1);
    if (sending >= 0)
        NTW_UdpClose(sending);
    NTW_CloseAllTcp();
    const StackLayers& layers = EIP_Layers();
    Call(layers.closeServerSockets);
    Call(layers.closeIoSocket);
    return true;
}

int32_t EIP_SendingSocket()
{
    return gState.sendingSocket.load();
}
