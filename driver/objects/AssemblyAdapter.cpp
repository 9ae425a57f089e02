// The adapter layer over the Assembly object.

#include "AssemblyAdapter.h"

#include "AssemblyObject.h"

#include "../network/StackCodes.h"
#include "../network/StackLayers.h"
#include "../os/Trace.h"

#include <cstring>
#include <new>

namespace {

// Builds connection points, gives them data memory and tracks which assemblies each local slave
// uses. A caller first gets a point from ADT_CreatePoint and then passes it with its record to
// ADT_ValidateAssembly, which settles the buffer, the slave entry and the list entry. Deletion and
// the connection summary work from that list, so they see only instances that got through
// validation. All of this state sits in gAdapter, which ADT_Init resets apart from the two hooks.
constexpr uint16_t kAdtKindFive = 5;
constexpr uint32_t kAdtImageSize = 5000;
constexpr uint16_t kAdtFaulted = 0x20;
constexpr uint16_t kAdtRunning = 0x60;
constexpr uint16_t kAdtIdle = 0x70;
constexpr uint16_t kAdtStatusTimedOut = 33;
constexpr uint16_t kAdtStatusIdle = 53;
constexpr uint16_t kAdtStatusConnected = 54;
constexpr uint16_t kAdtStatusFault = 65;

struct AdapterState
{
    uint16_t list[kAdtListSize] = {};
    uint16_t count = 0;
    uint32_t outputTotal = 0;
    uint32_t inputTotal = 0;
    AdtLocalSlave slaves[kAdtLastLocalSlave + 1] = {};
    bool slaveUsed[kAdtLastLocalSlave + 1] = {};
    AdtLocalSlaveHook added = nullptr;
    AdtLocalSlaveHook removed = nullptr;
};

AdapterState gAdapter;

uint16_t PlainAdtRole(uint16_t roleType)
{
    // Drops the application flag, so that the result can be compared directly with the plain role
    // constants.
    return static_cast<uint16_t>(roleType & ~kAsmApplicationRole);
}

// A zero-filled buffer of size + (size & 1) bytes, or null.
uint8_t* NewDataBuffer(uint16_t size)
{
    // A size of 7 gives 8 bytes and a size of 0 still gives one, so a null result means only that
    // memory ran out.
    const uint32_t length = size + (size & 1u);
    auto* data = new (std::nothrow) uint8_t[length == 0 ? 1 : length];
    if (data != nullptr)
        std::memset(data, 0, length == 0 ? 1 : length);
    return data;
}

bool GiveOwnBuffer(AsmConnectionPoint& point, uint16_t size, uint32_t& total)
{
    // A point that already has memory is left alone, so validating it again neither leaks a buffer
    // nor counts its size twice.
    if (point.lpbyData != nullptr)
        return true;
    point.lpbyData = NewDataBuffer(size);
    if (point.lpbyData == nullptr)
        return false;
    point.bOwnsData = true;
    // Counts the configured size, not the rounded one: 7 adds 7 although 8 bytes are held.
    total += size;
    return true;
}

bool PrivateBuffer(AsmConnectionPoint& point, uint16_t role, uint16_t size)
{
    const bool option = EIP_Layers().optionFlag != nullptr && EIP_Layers().optionFlag();
    switch (role) {
    case kAsmRoleConfiguration:
        // ADT_CreatePoint has already given a configuration point its buffer.
        return true;
    case kAsmRoleOutput:
        return GiveOwnBuffer(point, size, gAdapter.outputTotal);
    case kAsmRoleInputOnly:
        // An input-only point gets memory, and counts towards the input total, only while the
        // option flag is on.
        if (!option)
            return true;
        [[fallthrough]];
    case kAsmRoleInput:
        return GiveOwnBuffer(point, size, gAdapter.inputTotal);
    case kAsmRoleListenOnly:
        return true;
    default:
        TRACE_Error("ADT_ValidateAssembly, wAssemblyType FAILED !");
        return false;
    }
}

// Output and input roles point into the exchanged images at the offset.
bool SharedBuffer(AsmConnectionPoint& point, uint16_t role, const AdtAssemblyRecord& record)
{
    if (role != kAsmRoleOutput && role != kAsmRoleInput)
        return role == kAsmRoleConfiguration || role == kAsmRoleInputOnly || role == kAsmRoleListenOnly;
    // The block must end within the image: offset 4990 with 10 bytes just fits, with 11 it is
    // refused.
    if (static_cast<uint32_t>(record.wOffset) + record.wDataSize > kAdtImageSize)
        return false;
    const StackLayers& layers = EIP_Layers();
    uint8_t* image = layers.ioImageBuffer != nullptr
                         ? layers.ioImageBuffer(role == kAsmRoleInput, record.wOffset)
                         : nullptr;
    if (image == nullptr)
        return false;
    point.lpbyData = image;
    // The memory belongs to the image, so the point must not be marked as its owner.
    point.bOwnsData = false;
    return true;
}

bool SharedImagesOn()
{
    const StackLayers& layers = EIP_Layers();
    // Probes the input image at offset 0; a null answer makes ADT_ValidateAssembly fall back to
    // private buffers.
    return layers.ioImageBuffer != nullptr && layers.ioImageBuffer(true, 0) != nullptr;
}

// Enters the assembly in the record of its local slave.
bool ValidateConnection(uint16_t localSlave, uint16_t instance, uint16_t role)
{
    // The index is not checked here; ADT_ValidateAssembly has to reject slaves above 131 first.
    // The input, input-only and listen-only roles share wInput, so the last one validated stays.
    AdtLocalSlave& slave = gAdapter.slaves[localSlave];
    switch (role) {
    case kAsmRoleConfiguration:
        slave.wConfiguration = instance;
        break;
    case kAsmRoleOutput:
        slave.wOutput = instance;
        break;
    case kAsmRoleInput:
    case kAsmRoleInputOnly:
    case kAsmRoleListenOnly:
        slave.wInput = instance;
        break;
    default:
        return false;
    }
    gAdapter.slaveUsed[localSlave] = true;
    // Runs for each validated point, so a slave with three assemblies is reported three times.
    if (gAdapter.added != nullptr)
        gAdapter.added(localSlave);
    return true;
}

bool Listed(uint16_t instance)
{
    for (uint16_t i = 0; i < gAdapter.count; ++i)
        if (gAdapter.list[i] == instance)
            return true;
    return false;
}

void ForgetLocalSlave(uint16_t instance)
{
    // Goes through all slaves, because one instance may be entered for several of them.
    for (uint16_t slave = 0; slave <= kAdtLastLocalSlave; ++slave) {
        AdtLocalSlave& record = gAdapter.slaves[slave];
        if (!gAdapter.slaveUsed[slave] ||
            (record.wConfiguration != instance && record.wInput != instance && record.wOutput != instance))
            continue;
        if (record.wConfiguration == instance)
            record.wConfiguration = 0;
        if (record.wInput == instance)
            record.wInput = 0;
        if (record.wOutput == instance)
            record.wOutput = 0;
        // The slave is given up, and the hook told, only when its last assembly goes: with 100,
        // 101 and 102 entered, deleting 101 leaves it in use.
        if (record.wConfiguration == 0 && record.wInput == 0 && record.wOutput == 0) {
            gAdapter.slaveUsed[slave] = false;
            if (gAdapter.removed != nullptr)
                gAdapter.removed(slave);
        }
    }
}

} // namespace

bool ADT_Init()
{
    // Carries the hooks across the reset, so they may be set before ADT_Init runs.
    const AdtLocalSlaveHook added = gAdapter.added;
    const AdtLocalSlaveHook removed = gAdapter.removed;
    gAdapter = AdapterState{};
    gAdapter.added = added;
    gAdapter.removed = removed;
    return ASS_Init();
}

void ADT_Exit()
{
    // Must come before ASS_Exit, since each deletion still calls into the Assembly object.
    ADT_DeleteAll();
    ASS_Exit();
    gAdapter.outputTotal = 0;
    gAdapter.inputTotal = 0;
}

AsmConnectionPoint* ADT_CreatePoint(uint16_t instance, uint16_t roleType, uint16_t kind, uint16_t size)
{
    const StackLayers& layers = EIP_Layers();
    // A missing state callback counts as not ready, just as a missing option flag below counts as
    // off.
    if (layers.stackState == nullptr || layers.stackState() != MODULE_READY)
        return nullptr;
    if (kind == kAdtKindFive && (layers.optionFlag == nullptr || !layers.optionFlag()))
        return nullptr;
    auto* point = new (std::nothrow) AsmConnectionPoint;
    if (point == nullptr)
        return nullptr;
    point->bAllocated = true;
    point->wDataSize = size;
    // Only configuration data is allocated here; the other roles wait for ADT_ValidateAssembly,
    // which knows whether the images are shared.
    if (PlainAdtRole(roleType) == kAsmRoleConfiguration) {
        point->lpbyData = NewDataBuffer(size);
        point->bOwnsData = true;
        if (point->lpbyData == nullptr) {
            delete point;
            return nullptr;
        }
    }
    const bool done = ASS_GetAssembly(instance) != nullptr
                          ? ASS_AttachPoint(instance, point, roleType, kind)
                          : ASS_CreateAssembly(instance, roleType, kind, size, point, 0);
    if (!done) {
        // The buffer has to go first, as the point holds its only address.
        if (point->bOwnsData)
            delete[] point->lpbyData;
        delete point;
        return nullptr;
    }
    return point;
}

bool ADT_ValidateAssembly(const AdtAssemblyRecord& record, AsmConnectionPoint* point, bool privateBuffers)
{
    AsmInstance* assembly = ASS_GetAssembly(record.wInstance);
    if (point == nullptr || assembly == nullptr)
        return false;
    const uint16_t role = PlainAdtRole(record.wRoleType);
    const bool buffered = (privateBuffers || !SharedImagesOn())
                              ? PrivateBuffer(*point, role, record.wDataSize)
                              : SharedBuffer(*point, role, record);
    if (!buffered)
        return false;
    if (record.wLocalSlave > kAdtLastLocalSlave)
        return false;
    assembly->wPairing = record.wPairing;
    assembly->wLocalSlave = record.wLocalSlave;
    // Stores the role without the application flag; the connection checks compare wRoleType
    // directly with the plain roles.
    point->wRoleType = role;
    if (!ValidateConnection(record.wLocalSlave, record.wInstance, role))
        return false;
    // An instance with both an output and an input point is validated twice but takes one list
    // entry.
    if (Listed(record.wInstance))
        return true;
    if (gAdapter.count >= kAdtListSize)
        return false;
    gAdapter.list[gAdapter.count++] = record.wInstance;
    return true;
}

bool ADT_DeletePoint(uint16_t index)
{
    if (index >= gAdapter.count)
        return false;
    const uint16_t instance = gAdapter.list[index];
    // Closes the gap, so the indexes of all later entries drop by one.
    for (uint16_t i = index; i + 1 < gAdapter.count; ++i)
        gAdapter.list[i] = gAdapter.list[i + 1];
    --gAdapter.count;
    ForgetLocalSlave(instance);
    return ASS_DeleteAssembly(instance);
}

bool ADT_DeleteAll()
{
    bool all = true;
    while (gAdapter.count > 0)
        all = ADT_DeletePoint(0) && all;
    return all;
}

uint16_t ADT_AssemblyCount()
{
    return gAdapter.count;
}

uint16_t ADT_AssemblyAt(uint16_t index)
{
    // Returns 0 for an index past the end.
    return index < gAdapter.count ? gAdapter.list[index] : 0;
}

uint32_t ADT_OutputTotal()
{
    return gAdapter.outputTotal;
}

uint32_t ADT_InputTotal()
{
    return gAdapter.inputTotal;
}

const AdtLocalSlave* ADT_GetLocalSlave(uint16_t localSlave)
{
    if (localSlave > kAdtLastLocalSlave || !gAdapter.slaveUsed[localSlave])
        return nullptr;
    // Points into the live table, so later validations and deletions show through it.
    return &gAdapter.slaves[localSlave];
}

uint16_t ADT_GetConnectionSummary()
{
    // Only points of the plain input role count, and the worst state wins: statuses 0, 53 and 33
    // give 0x20, while 0 and 53 give 0x60.
    unsigned faulted = 0;
    unsigned running = 0;
    unsigned idle = 0;
    unsigned modeZero = 0;
    for (uint16_t i = 0; i < gAdapter.count; ++i) {
        const AsmInstance* assembly = ASS_GetAssembly(gAdapter.list[i]);
        const AsmConnectionPoint* point = assembly != nullptr ? assembly->lpInput : nullptr;
        if (point == nullptr || PlainAdtRole(point->wRoleType) != kAsmRoleInput)
            continue;
        const uint16_t status = point->wStatus;
        faulted += status == kAdtStatusTimedOut || status == kAdtStatusConnected || status == kAdtStatusFault;
        running += status == 0;
        idle += status == kAdtStatusIdle;
        modeZero += point->wMode == 0;
    }
    if (faulted != 0)
        return kAdtFaulted;
    if (running != 0)
        return kAdtRunning;
    // Idle needs as many points with status 53 as points in mode 0. Two idle points in mode 0 give
    // 0x70, but a third in mode 0 with some other unlisted status gives 0.
    if (idle != 0 && idle == modeZero)
        return kAdtIdle;
    return 0;
}

uint16_t ADT_NewIoConnection(uint16_t)
{
    // Accepts whatever the instance is.
    return 0;
}

void ADT_SetLocalSlaveHooks(AdtLocalSlaveHook added, AdtLocalSlaveHook removed)
{
    // Replaces both hooks together; null switches a notification off.
    gAdapter.added = added;
    gAdapter.removed = removed;
}
