#pragma once
// Where the stack's later layers plug in: the encapsulation layer, the frame
// layer, the CIP objects, the connection manager and link table, the
// explicit-message client, I/O and the application task. Start-up, states,
// timers, mails and the socket task call them through this one table; an
// empty entry means the layer is not built in and the step does what an
// empty layer would (succeeds, or refuses where work is asked of it).
// The layers below the stack reach the stack's own services through it too:
// the table is kept here, below every layer that calls through it, and
// filled by the stack (stack/BuiltLayers.cpp).

#include <cstdint>

struct CipReplyFrame;
struct LinkRecord;
struct ScnDevice;
struct StackMail;

// One module of the start-up chain: its initialisation (true when done) and
// its exit (undoes the initialisation).
struct StackModule
{
    bool (*init)() = nullptr;
    void (*exit)() = nullptr;
};

// Modules of AS_bInit, in start order.
enum AsInitModule : unsigned {
    kAsFrameLayer,
    kAsDiagnosticCounters,
    kAsTargetConnections,
    kAsObjectManager,
    kAsLinkTable,
    kAsTimers, // the timer module, always present
    kAsConnectionObject,
    kAsConnectionManagerObject,
    kAsMessageRouter,
    kAsApplicationObjects,
    kAsEmDiagnostic,
    kAsEmDiagnosticList,
    kAsInitModuleCount
};

// Modules of EIP_StackInit, in start order.
enum StackInitModule : unsigned {
    kStackConnectionList,
    kStackExplicitMessageBlocks,
    kStackConnectionConfiguration,
    kStackUcmm,
    kStackScannerList,
    kStackAssemblyObject,
    kStackExplicitMessageServer,
    kStackModuleDiagnostic,
    kStackScannerDiagnostic,
    kStackAdapterDiagnostic,
    kStackInitModuleCount
};

// Objects of EIP_ObjectInit, in start order.
enum ObjectInitModule : unsigned {
    kObjectTcpIp,
    kObjectEthernetLink,
    kObjectIdentity,
    kObjectInitModuleCount
};

struct StackLayers
{
    StackModule asInit[kAsInitModuleCount];
    StackModule stackInit[kStackInitModuleCount];
    StackModule objectInit[kObjectInitModuleCount];
    // Every created object; false when one could not be deleted.
    bool (*deleteAllObjects)() = nullptr;

    StackModule io;                                              // IO_bInit and its exit
    bool (*encapsulationInit)(uint32_t networkHandle) = nullptr; // EPIC_bInit
    void (*encapsulationExit)() = nullptr;
    StackModule frameHelpers; // frame and session helpers
    // EIP_bStackConf: the general explicit-message time-out.
    bool (*stackConf)(uint64_t generalEmTimeoutUs) = nullptr;
    // The device table of the application layer (257 entries).
    StackModule deviceTable;
    StackModule applicationTask; // EIP_Create and the task's stop
    StackModule rackOptimisationTables;
    void (*rackOptimisationCheck)() = nullptr; // slow timer 1

    // Configuration (without an image): clean the configured connections,
    // switch the I/O image exchange off, set up the I/O control data.
    void (*cleanConnection)() = nullptr;
    // A configuration image of `size` bytes; false when refused (no
    // loader: refused).
    bool (*loadConfiguration)(const void* image, uint32_t size, const void* ioImage) = nullptr;
    // The user's I/O image at the offset while the I/O image exchange is
    // on (input or output image), else null.
    uint8_t* (*ioImageBuffer)(bool input, uint32_t offset) = nullptr;
    void (*ioImageExchangeOff)() = nullptr;
    void (*ioControlDefault)() = nullptr;
    // Timer work of each stack step: the I/O image exchange check.
    void (*ioImageExchangeCheck)() = nullptr;

    // Countdown work of the timer module.
    void (*linkTimers)() = nullptr;
    void (*productionTimers)() = nullptr;
    void (*consumptionCheck)() = nullptr;
    void (*connectionPass)() = nullptr;

    // State events.
    void (*stopTargetExplicitConnections)() = nullptr;    // event 0
    void (*identityNoIoConnection)() = nullptr;           // events 2 and 4
    uint16_t (*connectionConfigurationState)() = nullptr; // 2 when none
    bool (*configurationValid)() = nullptr;               // true when none
    void (*rosConfigured)() = nullptr;
    void (*rosUnconfigured)() = nullptr;
    void (*ioControlConfigure)() = nullptr;
    void (*ioControlUnconfigure)() = nullptr;
    bool (*deleteAllConnections)() = nullptr; // true when none
    void (*closeTargetIoConnections)() = nullptr;
    void (*storeNetworkData)(const uint8_t* networkData) = nullptr;
    void (*ioModeRun)() = nullptr;
    void (*ioModeIdle)() = nullptr;

    // Online commands that need later layers; each answers its result.
    uint32_t (*setDeviceConfiguration)(const void* data, uint32_t length) = nullptr;   // 10
    uint32_t (*clearDeviceConfiguration)(const void* data, uint32_t length) = nullptr; // 11
    void (*sendExplicitRequest)(void* data, uint32_t length) = nullptr;                // 12
    uint32_t (*userReply)(const void* data, uint32_t length) = nullptr;                // 13
    uint16_t (*adapterConnectionSummary)() = nullptr;                                  // 14
    void (*abortDeviceLinks)(const uint8_t* bytes, uint32_t length) = nullptr;         // 15

    // Going online and offline on the socket task: the encapsulation server
    // sockets (when the adapter side is on) and the I/O socket.
    bool (*openServerSockets)(uint32_t localIp) = nullptr;
    void (*closeServerSockets)() = nullptr;
    int32_t (*ioSocket)() = nullptr; // -1 when none
    void (*closeIoSocket)() = nullptr;

    // Network mail events and socket events handed to the encapsulation
    // and connection layers (the mail is theirs for event 1; freed by the
    // dispatch for the others).
    void (*netProcessTcpCommand)(StackMail* mail) = nullptr;
    void (*netEvent)(uint16_t event, StackMail* mail) = nullptr;
    void (*tcpAccepted)(int32_t handle) = nullptr;     // EPIC_PoolServerNew
    void (*tcpReadable)(int32_t handle) = nullptr;     // EPIC_GetPacket
    void (*tcpConnected)(int32_t handle) = nullptr;    // NTW_TCPConnectIndication
    void (*tcpDisconnected)(int32_t handle) = nullptr; // NTW_TCPDisconnectIndication
    void (*udpReadable)(int32_t handle) = nullptr;     // EPIC_ReceiveUdp
    // Stack side of network mails: the frame layer's receivers and the
    // target-side helpers. True when the mail went on (not to be freed).
    bool (*receiveResponseFrame)(StackMail* mail) = nullptr;
    bool (*receiveIoFrame)(StackMail* mail) = nullptr;
    bool (*receiveRequestFrame)(StackMail* mail) = nullptr;
    void (*removeSessionLinks)(void* session) = nullptr;
    bool (*identityValues)(uint8_t* values52) = nullptr;

    // The I/O layer's side of an originator I/O link, for the connection
    // layer: the socket address items of its Forward Open (item bytes and
    // their count written; false when the link cannot be addressed), the
    // Forward Open reply's addressing (false: the link's status tells why),
    // the link opened, failed or timed out while connecting, and a device's
    // network failure.
    bool (*ioClientRequestItems)(LinkRecord* link, uint8_t* items40, uint16_t& length,
                                 uint16_t& count) = nullptr;
    bool (*ioClientReply)(LinkRecord* link, const CipReplyFrame& reply) = nullptr;
    bool (*ioConnectionOpened)(LinkRecord* link) = nullptr;
    void (*ioConnectionFailed)(LinkRecord* link) = nullptr;
    void (*ioConnectingTimeOut)(LinkRecord* link) = nullptr;
    void (*ioDeviceOnError)(ScnDevice* device, uint16_t status, uint16_t extendedStatus) = nullptr;
    // Socket task: network mails 18 and 19 (the I/O groups); true when the
    // mail went back to the stack. Stack task: network mail command 17, a
    // group that could not be joined.
    bool (*ioGroupEvent)(uint16_t event, StackMail* mail) = nullptr;
    void (*ioJoinFailed)(StackMail* mail) = nullptr;

    // Detection and explicit requests reaching the stack from the API.
    bool (*sendListIdentity)(uint32_t ipAddress) = nullptr;
    // 0, or the status of a refused request.
    uint32_t (*postEmRequest)(uint32_t ipAddress, uint16_t deviceSlot, uint16_t transaction,
                              uint32_t timeoutSec, const uint8_t* bytes, uint16_t length) = nullptr;
    bool (*allocDeviceSlot)(const void* parameters, uint16_t& slot) = nullptr;
    bool (*removeDevice)(uint16_t slot, uint32_t timeoutMs) = nullptr;
    void (*abortPendingDevice)(uint16_t transaction) = nullptr;
    // The application task's queue, for finished explicit requests.
    bool (*postToApplication)(uint32_t event, StackMail* mail) = nullptr;

    // The stack's own services for the layers below it, which reach the
    // stack only through this table. The stack always fills them.
    bool (*netSendMail)(StackMail* mail, uint32_t status) = nullptr; // NET_SendMail
    uint32_t (*localIp)() = nullptr;                                 // EIP_LocalIp
    int32_t (*sendingSocket)() = nullptr;                            // EIP_SendingSocket
    bool (*adapterSideOn)() = nullptr;                               // EIP_AdapterSideOn
    bool (*optionFlag)() = nullptr;                                  // EIP_OptionFlag
    uint16_t (*stackState)() = nullptr;                              // AS_GetStackState
    bool (*stateTest)(uint16_t mask) = nullptr;                      // AS_StateTest
    // Posts a stack command with its data (a mail the command takes over).
    bool (*postCommand)(uint32_t code, void* data, uint32_t length) = nullptr; // EIP_PostCommand
    bool (*postCommandBytes)(uint32_t code, const void* bytes, uint32_t length) = nullptr;
    bool (*syncCommand)(uint32_t code, void* data, uint32_t length, uint32_t answerCode,
                        uint32_t& result) = nullptr;
    uint32_t (*timerSeed)() = nullptr; // TIMER_Seed
    // Slow timers 0 and 1 (100 ms steps): false for another index.
    bool (*setSlowTimer)(unsigned index, uint32_t microseconds, void (*callback)()) = nullptr;
    // Consumed data handed over: the stack task lets its lock go once, so
    // that a thread waiting for the data can run.
    void (*yieldStackLock)() = nullptr;
    // The stack's health table: bit of connection 1..128 set or cleared.
    void (*setHealthBit)(uint32_t connection, bool set) = nullptr;
    void (*networkOnline)() = nullptr;  // EIP_NetworkOnline (network mail 15)
    void (*networkOffline)() = nullptr; // EIP_NetworkOffline (network mail 16)
    // The device table and the explicit-message blocks, for the connection
    // layer.
    ScnDevice* (*scnDevice)(uint16_t deviceNumber) = nullptr;                       // SCN_Device
    LinkRecord* (*scnDeviceLink)(uint16_t deviceNumber, uint32_t link) = nullptr;   // SCN_DeviceLink
    ScnDevice* (*scnDeviceOfRecord)(const void* standardRecord) = nullptr;          // SCN_DeviceOfRecord
    uint16_t (*scnDeviceNumberOf)(const ScnDevice* device) = nullptr;               // SCN_DeviceNumberOf
    bool (*emBlockCnxnDone)(LinkRecord* link) = nullptr;                            // EM_EMBlockCnxnDone
    bool (*emBlockCnxnError)(LinkRecord* link) = nullptr;                           // EM_EMBlockCnxnError
    bool (*emBlockCnxnTimeOut)(LinkRecord* link) = nullptr;                         // EM_EMBlockCnxnTimeOut
    bool (*emBlockTxError)(LinkRecord* link, const CipReplyFrame* reply) = nullptr; // EM_EMBlockTxError
    bool (*emBlockTimeOut)(LinkRecord* link) = nullptr;                             // EM_EMBlockTimeOut
    bool (*emReceiveReply)(const CipReplyFrame& reply, LinkRecord* link) = nullptr; // EM_ReceiveReply
};

// The table the stack uses. A layer that is built in sets its entries in
// BuiltLayers() of stack/BuiltLayers.cpp (one call of its own registration
// function there); tests replace entries and call EIP_ResetLayers after.
StackLayers& EIP_Layers();
// Restores the table as built (tests that replaced entries call it); with
// no builder registered every entry is empty.
void EIP_ResetLayers();
// Registers how the table is built and builds it: the stack, once, as the
// library loads.
void EIP_RegisterLayers(StackLayers (*build)());
