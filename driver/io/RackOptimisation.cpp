// Heads and modules of rack-optimised connections.

#include "RackOptimisation.h"

#include "IoControlData.h"
#include "OriginatorConnections.h"
#include "OriginatorRecords.h"
#include "TargetIo.h"

#include "../connections/TargetConnections.h"
#include "../network/StackCodes.h"
#include "../network/StackLayers.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "../os/buffers/Memory.h"
#include "wire/ByteWriter.h"

#include <cstring>

namespace {

// Watches the modules behind rack-optimised heads and takes a module's connection down and up
// again when its head reports the module's slot in error. The calls go in order: ROS_Init, ROS_Add
// for a head before its modules, then ROS_Configured; until that last one ROS_Check only re-arms
// its timer. A pass picks one head from gRos and, unless the head itself is in error, moves its
// modules one step through their state machine. Those steps act through the enable and disable
// functions by connection number, which also choose between originator and target connections.
constexpr uint32_t kErrorBadType = 300;
constexpr uint32_t kErrorQueryFailed = 301;
constexpr uint32_t kErrorModuleNotInError = 302;
constexpr uint32_t kErrorAlreadyKnown = 303;
constexpr uint32_t kErrorModuleKnown = 304;
constexpr uint32_t kErrorHeadType = 305;
constexpr uint32_t kErrorModuleType = 306;
constexpr uint32_t kErrorModuleState = 307;
constexpr uint32_t kErrorTargetConnection = 336;
constexpr unsigned kCheckSlowTimer = 1;
constexpr uint32_t kCheckRearmUs = 10000;
constexpr uint32_t kPassMs = 100;
constexpr uint32_t kDisabledWaitMs = 1000;
constexpr uint32_t kReopenBaseMs = 1000;
constexpr uint16_t kStateConnected = 5;
constexpr uint8_t kFlagHeadOrConnected = 0x80;
constexpr uint8_t kFlagInError = 0x40;
constexpr uint8_t kFlagModuleEnabled = 0x20;
constexpr uint16_t kTargetConnectionFlag = 0x0001;

const char* const kStateNames[] = {"Non Existant", "Disabled",     "To connect",
                                   "Connecting",   "Unused state", "Connected"};

struct RosRecord
{
    uint16_t number;
    uint8_t type; // 0 = unused
    bool enabled;
    // Answer of the last query that succeeded. A module that is no longer connected keeps the old
    // value, so the report still shows bit 6 while the module is disabled and reopened.
    bool inError;
    bool connected;
    uint32_t rpiMs;
    uint32_t reopenWaitMs;
    uint16_t head; // modules: the head's number
    uint16_t slot;
    uint32_t waitMs;
    uint8_t state;
};

struct RackTables
{
    RosRecord* records = nullptr; // by connection number 1..128 (index 0 unused)
    uint16_t heads[kRosConnectionCount] = {};
    uint16_t headCount = 0;
    uint16_t modules[kRosConnectionCount] = {};
    uint16_t moduleCount = 0;
    bool configured = false;
    uint16_t current = 0; // index into heads + 1; 0 none
};

RackTables gRos;

// Null for number 0, for numbers above 128 and before ROS_Init, so callers pass unchecked numbers
// and test the pointer. A number in range gives a record even when nothing is registered under it;
// its type is then kRosNone.
RosRecord* Record(uint16_t number)
{
    if (gRos.records == nullptr || number == 0 || number > kRosConnectionCount)
        return nullptr;
    return &gRos.records[number];
}

bool IsHead(const RosRecord* record)
{
    return record != nullptr && (record->type == kRosHead || record->type == kRosHeadOther);
}

bool IsModule(const RosRecord* record)
{
    return record != nullptr && (record->type == kRosModule || record->type == kRosModuleOther);
}

// Goes through the whole module list and compares head numbers. The action may change the module
// but must not register or clear any, since the loop runs on the live list.
template <typename Action> void EachModule(uint16_t head, Action action)
{
    for (uint16_t i = 0; i < gRos.moduleCount; ++i) {
        RosRecord* module = Record(gRos.modules[i]);
        if (module != nullptr && module->head == head)
            action(*module);
    }
}

bool Running()
{
    const StackLayers& layers = EIP_Layers();
    return layers.stackState != nullptr && layers.stackState() == MODULE_STATE_IO_RUNNING;
}

// Asks first whether the module's own connection is up and, if it is, whether the head reports an
// error for the slot. Only an error there moves the state on, to kModuleDisable; otherwise, also
// after a failed query, the check is repeated at the next step.
void ModuleCheckStatus(RosRecord& module)
{
    uint16_t state = 0;
    if (!EIP_ConnectionStateGet(module.number, &state)) {
        AS_CountError(kErrorQueryFailed);
        return;
    }
    TRACE_Detail("ModuleCheckStatus() : Module %d:%d have the state %s (%d)", module.head, module.number,
                 state <= kStateConnected ? kStateNames[state] : "Unknown", state);
    if (state != kStateConnected) {
        module.connected = false;
        return;
    }
    module.connected = true;
    bool inError = false;
    if (!EIP_ConnectionIsInErrorForRackOptimization(module.head, module.slot, &inError)) {
        AS_CountError(kErrorQueryFailed);
        return;
    }
    module.inError = inError;
    if (inError) {
        TRACE_Detail("ModuleCheckStatus() : Module %d:%d head status is in error", module.head,
                     module.number);
        module.state = kModuleDisable;
    } else {
        TRACE_Detail("ModuleCheckStatus() : Module %d:%d head status is valid", module.head, module.number);
    }
}

// Goes on to the wait even when the disabling is refused, for instance because the stack is not
// running, so an enabling is tried after the wait in either case.
void ModuleDisable(RosRecord& module)
{
    if (EIP_DisableConnectionFromCnxnId(module.number)) {
        module.connected = false;
        TRACE_Detail("ModuleDisable() : Module %d:%d is disabled", module.head, module.number);
    } else {
        TRACE_Error("ModuleDisable() : Module %d:%d failed", module.head, module.number);
    }
    module.waitMs = kDisabledWaitMs;
    module.state = kModuleWaitReopen;
}

// The wait and the next state are set before the permission is tested, so a module held back by
// the control data also goes on to the status check. The result of the enabling is not used here;
// that later check finds out whether the connection came up.
void ModuleEnable(RosRecord& module)
{
    const RosRecord* head = Record(module.head);
    module.waitMs = head != nullptr ? head->reopenWaitMs : kReopenBaseMs;
    module.state = kModuleWaitCheck;
    const bool allowed = !IO_ControlDataIsConfigured() || IO_ControlDataTest(module.number);
    if (allowed) {
        module.enabled = true;
        TRACE_Detail("ModuleEnable() : Module %d:%d enabled", module.head, module.number);
        EIP_EnableConnectionFromCnxnId(module.number);
    } else {
        module.enabled = false;
        TRACE_Detail("ModuleEnable() : Module %d:%d cannot be enabled", module.head, module.number);
    }
}

// Counts steps of the module, not clock time. From 1000, nine calls bring waitMs down to 100 and
// the tenth sets the next state, which runs at the step after that.
void Wait(RosRecord& module, uint8_t then)
{
    if (module.waitMs > kPassMs)
        module.waitMs -= kPassMs;
    else
        module.state = then;
}

void ModuleStep(RosRecord& module)
{
    switch (module.state) {
    case kModuleCheckStatus:
        ModuleCheckStatus(module);
        break;
    case kModuleWaitCheck:
        Wait(module, kModuleCheckStatus);
        break;
    case kModuleDisable:
        ModuleDisable(module);
        break;
    case kModuleWaitReopen:
        Wait(module, kModuleEnable);
        break;
    case kModuleEnable:
        ModuleEnable(module);
        break;
    default:
        module.state = kModuleCheckStatus;
        AS_CountError(kErrorModuleState);
        break;
    }
}

// While the head is in error its modules are not stepped, so their waits stand still and go on
// from the same value afterwards. Its modules are then expected to be in error too; one that is
// not, or cannot be queried, is counted.
void CheckHead(RosRecord& head)
{
    bool inError = false;
    if (!EIP_ConnectionIsInError(head.number, &inError)) {
        AS_CountError(kErrorQueryFailed);
        return;
    }
    head.inError = inError;
    if (inError) {
        EachModule(head.number, [](RosRecord& module) {
            bool moduleInError = false;
            if (!EIP_ConnectionIsInError(module.number, &moduleInError) || !moduleInError)
                AS_CountError(kErrorModuleNotInError);
        });
        return;
    }
    EachModule(head.number, ModuleStep);
}

// The RPI is cut to whole milliseconds before the wait is derived: 10500 us gives 10 ms and a
// reopen wait of 2 * 10 + 1000 = 1020 ms.
bool AddHead(uint16_t number, uint8_t type, uint32_t rpiUs)
{
    RosRecord* record = Record(number);
    if (record == nullptr || gRos.headCount >= kRosConnectionCount)
        return false;
    if (record->type != kRosNone) {
        AS_CountError(kErrorAlreadyKnown);
        return false;
    }
    *record = RosRecord{};
    record->number = number;
    record->type = type;
    record->rpiMs = rpiUs / 1000;
    record->reopenWaitMs = 2 * record->rpiMs + kReopenBaseMs;
    gRos.heads[gRos.headCount++] = number;
    return true;
}

// The head must be registered first, because the module copies its reopen wait. An unregistered
// head is refused without being counted; a number already taken, a head that is really a module
// and a type of the wrong pair are counted.
bool AddModule(uint16_t headNumber, uint16_t number, uint8_t type, uint16_t slot)
{
    RosRecord* record = Record(number);
    const RosRecord* head = Record(headNumber);
    if (record == nullptr || gRos.moduleCount >= kRosConnectionCount)
        return false;
    if (record->type != kRosNone) {
        AS_CountError(kErrorModuleKnown);
        return false;
    }
    if (head == nullptr || head->type == kRosNone)
        return false;
    if (!IsHead(head)) {
        AS_CountError(kErrorHeadType);
        return false;
    }
    const uint8_t expected = head->type == kRosHead ? kRosModule : kRosModuleOther;
    if (type != expected) {
        AS_CountError(kErrorModuleType);
        return false;
    }
    *record = RosRecord{};
    record->number = number;
    record->type = type;
    record->head = headNumber;
    record->slot = slot;
    // Waiting first gives the connection time to come up before its first check: a 20 ms RPI means
    // 1040 ms, used up in eleven steps.
    record->state = kModuleWaitCheck;
    record->waitMs = head->reopenWaitMs;
    gRos.modules[gRos.moduleCount++] = number;
    return true;
}

} // namespace

// An earlier table is released first, so a repeated call does not leak it. One extra record is
// allocated because numbers index the table directly and 0 is unused.
bool ROS_Init()
{
    ROS_Exit();
    gRos.records = static_cast<RosRecord*>(AS_AllocateMemory(sizeof(RosRecord) * (kRosConnectionCount + 1)));
    if (gRos.records == nullptr)
        return false;
    ROS_Clear();
    return true;
}

void ROS_Exit()
{
    if (gRos.records != nullptr)
        AS_FreeMemory(gRos.records);
    gRos = RackTables{};
}

void ROS_Clear()
{
    if (gRos.records != nullptr)
        std::memset(static_cast<void*>(gRos.records), 0, sizeof(RosRecord) * (kRosConnectionCount + 1));
    gRos.headCount = 0;
    gRos.moduleCount = 0;
    gRos.configured = false;
    gRos.current = 0;
}

bool ROS_Add(uint16_t first, uint16_t second, uint8_t type, uint16_t slot, uint32_t rpiUs)
{
    switch (type) {
    case kRosNone:
        return true;
    case kRosHead:
    case kRosHeadOther:
        return AddHead(first, type, rpiUs);
    case kRosModule:
    case kRosModuleOther:
        return AddModule(first, second, type, slot);
    default:
        AS_CountError(kErrorBadType);
        return false;
    }
}

// Belongs after the heads are added: with none registered current becomes 0, and heads added later
// are not checked until this runs again.
void ROS_Configured()
{
    TRACE_Detail("ROS_Configured()");
    gRos.current = gRos.headCount != 0 ? 1 : 0;
    gRos.configured = true;
}

void ROS_Unconfigured()
{
    TRACE_Detail("ROS_Unconfigured()");
    gRos.configured = false;
    gRos.current = 0;
}

void ROS_Check()
{
    const StackLayers& layers = EIP_Layers();
    if (layers.setSlowTimer != nullptr)
        layers.setSlowTimer(kCheckSlowTimer, kCheckRearmUs, ROS_Check);
    if (!gRos.configured || gRos.current == 0 || gRos.headCount == 0)
        return;
    // Moves on before checking and wraps at the end. With three heads current goes 1, 2, 3, 1, so
    // the first pass after ROS_Configured takes the second head; a single head stays at 1.
    gRos.current = static_cast<uint16_t>(gRos.current % gRos.headCount + 1);
    RosRecord* head = Record(gRos.heads[gRos.current - 1]);
    if (head != nullptr)
        CheckHead(*head);
}

void ROS_EnableHead(uint16_t number)
{
    RosRecord* head = Record(number);
    if (!gRos.configured || !IsHead(head))
        return;
    head->enabled = true;
    EachModule(number, ModuleEnable);
}

void ROS_DisableHead(uint16_t number)
{
    RosRecord* head = Record(number);
    if (!gRos.configured || !IsHead(head))
        return;
    head->enabled = false;
    EachModule(number, ModuleDisable);
}

// A module is held back here by its head's bit in the control data. Originator connections are
// searched before target ones, and a number found in neither counts as success.
bool EIP_EnableConnectionFromCnxnId(uint16_t connection)
{
    if (!Running()) {
        TRACE_Error(
            "EIP_EnableConnectionFromCnxnId(%u) : the state of the stack must be 'MODULE_STATE_IO_RUNNING'",
            connection);
        return false;
    }
    const RosRecord* module = Record(connection);
    if (IsModule(module) && IO_ControlDataIsConfigured() && !IO_ControlDataTest(module->head)) {
        TRACE_Error("EIP_EnableConnectionFromCnxnId(%u) module cannot be enabled due to a head disabled",
                    connection);
        return false;
    }
    OriginatorRecord* record = ORI_GetConnection(connection);
    if (record == nullptr) {
        TargetRecord* target = EIP_GetTargetIOConnection(connection);
        return target == nullptr || EIP_TargetEnableConnection(target);
    }
    if ((record->flags & kTargetConnectionFlag) != 0) {
        AS_CountError(kErrorTargetConnection);
        return true;
    }
    return EIP_OriginatorEnableConnection(record);
}

// Unlike the enabling, this does not look at the control data, so a module can be disabled
// whatever its head's bit says.
bool EIP_DisableConnectionFromCnxnId(uint16_t connection)
{
    if (!Running()) {
        TRACE_Error(
            "EIP_DisableConnectionFromCnxnId(%u) : the state of the stack must be 'MODULE_STATE_IO_RUNNING'",
            connection);
        return false;
    }
    OriginatorRecord* record = ORI_GetConnection(connection);
    if (record == nullptr) {
        TargetRecord* target = EIP_GetTargetIOConnection(connection);
        return target == nullptr || EIP_TargetDisableConnection(target);
    }
    return EIP_OriginatorDisableConnection(record);
}

// Connection n has its two bytes at offset 2 * n, so connection 5 starts at byte 10. Unregistered
// numbers are reported as two zero bytes.
bool ROS_GetStatus(uint8_t* out, uint32_t* size)
{
    if (out == nullptr || size == nullptr || *size < kRosReportSize)
        return false;
    korvo::wire::ByteWriter report(out, kRosReportSize);
    report.u16le(kRosConnectionCount);
    for (uint16_t number = 1; number <= kRosConnectionCount; ++number) {
        const RosRecord* record = Record(number);
        uint8_t flags = 0;
        uint8_t type = 0;
        if (record != nullptr && record->type != kRosNone) {
            type = record->type;
            // Bit 7 means enabled for a head but connected for a module. A module that is enabled,
            // connected and in error gives 0x80 + 0x40 + 0x20 = 0xE0.
            const bool first = IsHead(record) ? record->enabled : record->connected;
            flags = static_cast<uint8_t>((first ? kFlagHeadOrConnected : 0) |
                                         (record->inError ? kFlagInError : 0) |
                                         (IsModule(record) && record->enabled ? kFlagModuleEnabled : 0));
        }
        report.u8(type);
        report.u8(flags);
    }
    *size = kRosReportSize;
    return true;
}

bool ROS_ModuleState(uint16_t number, uint8_t* state, uint32_t* waitMs)
{
    const RosRecord* module = Record(number);
    if (!IsModule(module))
        return false;
    if (state != nullptr)
        *state = module->state;
    if (waitMs != nullptr)
        *waitMs = module->waitMs;
    return true;
}

uint32_t ROS_HeadReopenWait(uint16_t number)
{
    const RosRecord* head = Record(number);
    return IsHead(head) ? head->reopenWaitMs : 0;
}

uint16_t ROS_CurrentHead()
{
    return gRos.current != 0 ? gRos.heads[gRos.current - 1] : 0;
}
