// The connection configuration object's instances, edit area and change
// session.

#include "CcoObject.h"

#include "CcoRecordCopy.h"
#include "CcoServices.h"
#include "OriginatorRecords.h"

#include "../connections/CcoConnectionRecord.h"
#include "../network/StackCodes.h"
#include "../network/StackLayers.h"
#include "../objects/ObjectManager.h"
#include "../os/Trace.h"
#include "../os/buffers/Memory.h"
#include "wire/CipVocabulary.h"

#include <atomic>
#include <cstring>

namespace {

// Keeps connection configurations twice: the applied instances, held by the object manager, and an
// edit area of slots that a change session works on. CCO_ChangeStart copies the applied instances
// into the slots, the create, set and delete calls alter only the slots, and CCO_ChangeComplete
// carries them over and ends the session. A watchdog ends a session that goes quiet, leaving its
// edits unapplied. Everything is shared through gCco, whose state field decides which calls are
// accepted.
constexpr unsigned kWatchdogSlowTimer = 0;
// 60,000,000 microseconds are 60 seconds, counted from the session's start or the last
// COCO_KickTimer.
constexpr uint32_t kWatchdogUs = 60000000;
constexpr uint16_t kCcoRevision = 2;
constexpr uint16_t kHighestClassAttribute = 7;
constexpr uint16_t kHighestInstanceAttribute = 3;
constexpr uint16_t kNoMoreConnections = 1;

namespace status = korvo::cip::status;

// The record's variable parts live in block, which the slot owns; the two must be replaced or
// released together.
struct Slot
{
    CcoConnectionRecord record{};
    uint8_t* block = nullptr;
    uint8_t status = kSlotFree;
};

struct Applied
{
    uint8_t* block = nullptr; // the variable parts of the OM's instance data
};

struct CcoObject
{
    OmClassData classData{};
    bool registered = false;
    uint16_t state = kCcoStateComplete;
    // Sized one larger so that an instance number is its own index; entry 0 is not a valid
    // instance.
    Slot slots[kCcoInstanceLast + 1];
    Applied applied[kCcoInstanceLast + 1];
    uint32_t appliedSignature = 0;
    uint32_t editSignature = 0;
    // Stands apart from the session: no step of a change in this file consults it.
    std::atomic<bool> access{false};
};

CcoObject gCco;

// Returns false so that a caller can fill in the status and leave in a single return statement;
// Done is its counterpart for success.
bool Refuse(CcoStatus& out, uint8_t general, uint16_t extended = 0)
{
    out.general = general;
    out.extended = extended;
    return false;
}

bool Done(CcoStatus& out)
{
    out = CcoStatus{};
    return true;
}

// A time of 0 is passed on with a null callback, which is how the end of a session asks for the
// timer to stop. Without a setSlowTimer layer nothing is armed and a session has no time limit.
void ArmWatchdog(uint32_t microseconds)
{
    const StackLayers& layers = EIP_Layers();
    if (layers.setSlowTimer != nullptr)
        layers.setSlowTimer(kWatchdogSlowTimer, microseconds, microseconds != 0 ? COCO_Watchdog : nullptr);
}

void ClearSlot(Slot& slot)
{
    // The block goes first, because the assignment below overwrites the only pointer to it.
    CCO_FreeBlock(slot.block);
    slot = Slot{};
}

void ClearEditArea()
{
    for (Slot& slot : gCco.slots)
        ClearSlot(slot);
}

bool ValidInstance(uint16_t instance)
{
    return instance >= 1 && instance <= kCcoInstanceLast;
}

// Also false when the instance does not exist, so the apply functions check CCO_Instance first to
// tell that from a refusal by the object manager.
bool DeleteApplied(uint16_t instance)
{
    if (CCO_Instance(instance) == nullptr)
        return false;
    CCO_FreeBlock(gCco.applied[instance].block);
    return OM_DeleteObject(kCcoClassId, instance);
}

// The applied instance made from the slot (created when missing).
bool ApplySlot(uint16_t instance, const Slot& slot, CcoStatus& out)
{
    auto* record = CCO_Instance(instance);
    if (record == nullptr)
        record = static_cast<CcoConnectionRecord*>(OM_CreateObject(kCcoClassId, instance));
    if (record == nullptr) {
        TRACE_Error("CCO_AudtiChanges cannot create instance %d!", instance);
        return Refuse(out, status::kResourceUnavailable, 1);
    }
    // The old variable parts are released before the copy puts a new block in their place; the
    // record is emptied with them so that it keeps no pointers into freed memory.
    CCO_FreeBlock(gCco.applied[instance].block);
    *record = CcoConnectionRecord{};
    if (!CCO_DeepCopy(slot.record, *record, gCco.applied[instance].block)) {
        // A failed copy removes the instance altogether rather than leaving an empty one, so its
        // earlier applied values are gone too.
        OM_DeleteObject(kCcoClassId, instance);
        return Refuse(out, status::kResourceUnavailable, 1);
    }
    return true;
}

// Touches only slots marked created, modified or deleted; copied and free ones leave their
// instances alone. A slot both created and deleted within the session has no applied instance and
// is passed over. A refusal stops the loop, with lower-numbered changes already in force.
bool ApplyIncremental(CcoStatus& out)
{
    for (uint16_t instance = 1; instance <= kCcoInstanceLast; ++instance) {
        const Slot& slot = gCco.slots[instance];
        if (slot.status == kSlotCreated || slot.status == kSlotModified) {
            if (!ApplySlot(instance, slot, out))
                return false;
        } else if (slot.status == kSlotDeleted && CCO_Instance(instance) != nullptr &&
                   !DeleteApplied(instance)) {
            TRACE_Error("CCO_ApplyChanges cannot delete instance %d!", instance);
            return Refuse(out, status::kPathDestinationUnknown);
        }
    }
    return true;
}

// Rebuilds the whole set in two passes: first each applied instance is deleted, then the slots in
// use are made into new ones. Unchanged slots are therefore recreated as well.
bool ApplyFull(CcoStatus& out)
{
    for (uint16_t instance = 1; instance <= kCcoInstanceLast; ++instance) {
        if (CCO_Instance(instance) != nullptr && !DeleteApplied(instance)) {
            TRACE_Error("CCO_ApplyChanges cannot delete instance %d!", instance);
            return Refuse(out, status::kPathDestinationUnknown);
        }
    }
    for (uint16_t instance = 1; instance <= kCcoInstanceLast; ++instance) {
        Slot& slot = gCco.slots[instance];
        if (slot.status == kSlotFree || slot.status == kSlotDeleted)
            continue;
        if (!ApplySlot(instance, slot, out))
            return false;
        // The applied instance has its own deep copy by now, so the slot's memory can go. The slot
        // keeps its status but its record is empty, and needs a new CCO_ChangeStart to be filled
        // again.
        CCO_FreeBlock(slot.block);
        slot.record = CcoConnectionRecord{};
    }
    // Reached only when each slot was applied, so a refused full change keeps the previous applied
    // signature.
    gCco.appliedSignature = gCco.editSignature;
    return true;
}

} // namespace

bool COCO_Init()
{
    // Clears whatever an earlier initialization left, which lets this be called repeatedly.
    COCO_Exit();
    gCco.classData = OmClassData{};
    gCco.classData.wRevision = kCcoRevision;
    gCco.classData.wMaxClassAttribute = kHighestClassAttribute;
    gCco.classData.wMaxInstanceAttribute = kHighestInstanceAttribute;
    OmRegistration registration;
    registration.wClassId = kCcoClassId;
    registration.serviceEntry = CCO_ServiceEntry;
    registration.wMaxInstances = kCcoInstanceLast;
    registration.wInstanceSize = sizeof(CcoConnectionRecord);
    // The object manager gets a pointer, not a copy, so the class data sits in the global object.
    // CCO_GetMaxInstance and CCO_InstanceCount read their numbers back from it.
    registration.classData = &gCco.classData;
    if (!OM_RegisterObject(registration))
        return false;
    gCco.registered = true;
    gCco.state = kCcoStateComplete;
    gCco.appliedSignature = 0;
    gCco.editSignature = 0;
    ORI_ClearConnectionNumbers();
    TRACE_Detail(" - USER Object COCO Initialization OK");
    return true;
}

// The registered flag is cleared last: CCO_Instance returns null without it, and DeleteApplied
// would then delete nothing.
void COCO_Exit()
{
    ClearEditArea();
    for (uint16_t instance = 1; instance <= kCcoInstanceLast; ++instance) {
        if (gCco.registered)
            DeleteApplied(instance);
        CCO_FreeBlock(gCco.applied[instance].block);
    }
    if (gCco.registered)
        OM_UnRegisterObject(kCcoClassId);
    gCco.registered = false;
    gCco.state = kCcoStateComplete;
}

uint16_t COCO_State()
{
    return gCco.state;
}

bool CCO_ChangeStart(CcoStatus& out)
{
    TRACE_Detail("!!!!!!!!!!! CCO_ChangeStart !!!!!!!!!!!!!!!!!!");
    TRACE_Detail("gwCocoState = %d", gCco.state);
    if (gCco.state == kCcoStateChanging)
        return Refuse(out, status::kObjectStateConflict);
    ClearEditArea();
    for (uint16_t instance = 1; instance <= kCcoInstanceLast; ++instance) {
        const CcoConnectionRecord* applied = CCO_Instance(instance);
        if (applied == nullptr)
            continue;
        Slot& slot = gCco.slots[instance];
        if (!CCO_DeepCopy(*applied, slot.record, slot.block)) {
            ClearSlot(slot);
            return Refuse(out, status::kResourceUnavailable);
        }
        slot.status = kSlotCopied;
    }
    // The session starts from the applied signature, so a full apply without CCO_SetEditSignature
    // leaves it unchanged.
    gCco.editSignature = gCco.appliedSignature;
    // Set only after each copy succeeded; when memory runs out earlier, no session is open and the
    // next start clears the slots already filled.
    gCco.state = kCcoStateChanging;
    ArmWatchdog(kWatchdogUs);
    return Done(out);
}

bool CCO_ChangeComplete(uint8_t changeType, CcoStatus& out)
{
    TRACE_Detail("!!!!!!!!!!! CCO_ChangeComplete !!!!!!!!!!!!!!!!!!");
    if (gCco.state == kCcoStateComplete)
        return Refuse(out, status::kObjectStateConflict);
    // On refusal the session stays open with its watchdog still running, so the caller can correct
    // the edits and try again.
    if (!CCO_ApplyChanges(changeType, out))
        return false;
    gCco.state = kCcoStateComplete;
    ArmWatchdog(0);
    return Done(out);
}

bool CCO_CreateConnection(uint16_t& instance, CcoStatus& out)
{
    TRACE_Detail("!!!!!!!!!!! CCO_CreateConnection !!!!!!!!!!!!!!!!!!");
    instance = 0;
    if (gCco.state == kCcoStateComplete) {
        TRACE_Error("COO_CreateConnection error bad object state!");
        return Refuse(out, status::kObjectStateConflict);
    }
    for (uint16_t number = 1; number <= kCcoInstanceLast; ++number) {
        Slot& slot = gCco.slots[number];
        // Deleted slots are not reused, since their mark is still needed to remove the applied
        // instance. With 1 copied, 2 deleted and 3 free, the new instance is 3.
        if (slot.status != kSlotFree)
            continue;
        ClearSlot(slot);
        slot.status = kSlotCreated;
        slot.record.byGeneralStatus = 0xD0;
        slot.record.wExtendedStatus = 1;
        TRACE_Detail(" Instance created successfully %u", number);
        instance = number;
        return Done(out);
    }
    TRACE_Error("COO_CreateConnection no more connections available!");
    return Refuse(out, status::kResourceUnavailable, kNoMoreConnections);
}

bool CCO_SetConnection(uint16_t instance, const CcoConnectionRecord& record, CcoStatus& out)
{
    TRACE_Detail("!!!!!!!!!!! CCO_SetConnection !!!!!!!!!!!!!!!!!!");
    if (gCco.state == kCcoStateComplete)
        return Refuse(out, status::kObjectStateConflict);
    if (!ValidInstance(instance) || gCco.slots[instance].status == kSlotFree ||
        gCco.slots[instance].status == kSlotDeleted)
        return Refuse(out, status::kPathDestinationUnknown);
    // The status changes only after the replacement worked, so a refusal leaves the slot as it
    // was.
    if (!CCO_ReplaceSlot(instance, record))
        return Refuse(out, status::kResourceUnavailable);
    gCco.slots[instance].status = kSlotModified;
    CCO_TraceRecord(gCco.slots[instance].record);
    return Done(out);
}

bool CCO_DeleteInstance(uint16_t instance, CcoStatus& out)
{
    TRACE_Detail("!!!!!!!!!!! CCO_DeleteInstance %d !!!!!!!!!!!!!!!!!!", instance);
    if (gCco.state == kCcoStateComplete) {
        TRACE_Error("CCO_DeleteInstance bad object state!");
        return Refuse(out, status::kObjectStateConflict);
    }
    if (!ValidInstance(instance) || gCco.slots[instance].status == kSlotFree) {
        TRACE_Error("CCO_DeleteInstance cannot delete instance %d!", instance);
        return Refuse(out, status::kPathDestinationUnknown);
    }
    Slot& slot = gCco.slots[instance];
    CCO_FreeBlock(slot.block);
    slot.record = CcoConnectionRecord{};
    // Marked rather than freed, so that an incremental apply knows which instance to delete; until
    // then the applied one remains.
    slot.status = kSlotDeleted;
    return Done(out);
}

bool CCO_DeleteConnection(uint16_t instance, CcoStatus& out)
{
    // Instance 0 stands for the whole edit area; free and deleted slots are skipped there.
    if (instance != 0)
        return CCO_DeleteInstance(instance, out);
    for (uint16_t number = 1; number <= kCcoInstanceLast; ++number) {
        const uint8_t slotStatus = gCco.slots[number].status;
        if (slotStatus != kSlotFree && slotStatus != kSlotDeleted && !CCO_DeleteInstance(number, out))
            return false;
    }
    return Done(out);
}

// Instance 0 abandons the session: the applied instances stay as they are and the slots wait for
// the next start to clear them. Another number undoes the edits of that one slot, even a deletion,
// provided an applied instance exists.
bool CCO_Restore(uint16_t instance, CcoStatus& out)
{
    TRACE_Detail("!!!!!!!!!!! CCO_Restore Inst %d !!!!!!!!!!!!!!!!!!", instance);
    if (instance == 0) {
        gCco.state = kCcoStateComplete;
        ArmWatchdog(0);
        return Done(out);
    }
    const CcoConnectionRecord* applied = ValidInstance(instance) ? CCO_Instance(instance) : nullptr;
    if (applied == nullptr)
        return Refuse(out, status::kPathDestinationUnknown);
    if (!CCO_ReplaceSlot(instance, *applied))
        return Refuse(out, status::kResourceUnavailable);
    gCco.slots[instance].status = kSlotCopied;
    return Done(out);
}

// Checks without changing anything, and gives the same answer for either change type.
bool CCO_AuditChanges(uint8_t changeType, CcoStatus& out)
{
    (void)changeType;
    if (gCco.state == kCcoStateComplete)
        return Refuse(out, status::kObjectStateConflict);
    const StackLayers& layers = EIP_Layers();
    if (layers.stackState == nullptr || layers.stackState() != MODULE_READY)
        return Refuse(out, korvo::cip::status::kDeviceStateConflict);
    uint32_t total = 0;
    for (const Slot& slot : gCco.slots)
        total += CCO_VariableSize(slot.record);
    if (total != 0) {
        // A trial allocation for the variable parts of the whole edit area: slots needing 100 and
        // 40 bytes ask for one block of 140. It is freed at once, so nothing is reserved and a
        // later apply can still run out of memory.
        void* block = AS_AllocateMemory(total);
        if (block == nullptr)
            return Refuse(out, status::kResourceUnavailable);
        AS_FreeMemory(block);
    }
    return Done(out);
}

// Leaves the session state and the watchdog alone; CCO_ChangeComplete checks the state before
// calling and closes the session afterwards.
bool CCO_ApplyChanges(uint8_t changeType, CcoStatus& out)
{
    switch (changeType) {
    case kChangeIncremental:
        return ApplyIncremental(out) && Done(out);
    case kChangeFull:
        return ApplyFull(out) && Done(out);
    default:
        return Refuse(out, status::kInvalidAttributeValue);
    }
}

void COCO_KickTimer()
{
    TRACE_Detail("!!!!!!!!!!! COCO_KickTimer !!!!!!!!!!!!!!!!!!");
    ArmWatchdog(kWatchdogUs);
}

void COCO_Watchdog()
{
    TRACE_Detail("!!!!!!!!!!! COCO_lpWatchdogTimer !!!!!!!!!!!!!!!!!!");
    CcoStatus ignored;
    // Expiry takes the same road as an explicit restore of instance 0; there is no requester to
    // receive the status.
    CCO_Restore(0, ignored);
}

uint16_t CCO_GetMaxInstance()
{
    return gCco.classData.wMaxInstance;
}

uint16_t CCO_InstanceCount()
{
    return gCco.classData.wNumInstances;
}

// Gives the object manager's own data, not a copy, so writing through it changes the applied
// configuration directly. The pointer must not be kept across a delete or a full apply.
CcoConnectionRecord* CCO_Instance(uint16_t instance)
{
    if (!gCco.registered || !ValidInstance(instance))
        return nullptr;
    return static_cast<CcoConnectionRecord*>(OM_GetObject(kCcoClassId, instance));
}

// Returns the record of a free or deleted slot too, so a caller that cares must look at
// slotStatus, which stays untouched for an invalid instance.
CcoConnectionRecord* CCO_EditSlot(uint16_t instance, uint8_t* slotStatus)
{
    if (!ValidInstance(instance))
        return nullptr;
    if (slotStatus != nullptr)
        *slotStatus = gCco.slots[instance].status;
    return &gCco.slots[instance].record;
}

bool CCO_ReplaceSlot(uint16_t instance, const CcoConnectionRecord& record)
{
    if (!ValidInstance(instance))
        return false;
    Slot& slot = gCco.slots[instance];
    CcoConnectionRecord copy{};
    uint8_t* block = nullptr;
    // Copied before the old block is freed, so a failure keeps the slot intact and the source
    // record may even point into that block. The slot's status is left to the caller.
    if (!CCO_DeepCopy(record, copy, block))
        return false;
    CCO_FreeBlock(slot.block);
    slot.record = copy;
    slot.block = block;
    return true;
}

uint32_t CCO_AppliedSignature()
{
    return gCco.appliedSignature;
}

uint32_t CCO_EditSignature()
{
    return gCco.editSignature;
}

// Unlike CCO_DeleteInstance this leaves the slot free: an incremental apply ignores it, and
// CCO_CreateConnection may hand out the number again.
void CCO_DropSlot(uint16_t instance)
{
    if (ValidInstance(instance))
        ClearSlot(gCco.slots[instance]);
}

// Takes effect for the applied set only through a full apply; a new CCO_ChangeStart overwrites it.
void CCO_SetEditSignature(uint32_t signature)
{
    gCco.editSignature = signature;
}

void COCO_SetAccess(bool on)
{
    gCco.access.store(on);
}

bool COCO_Access()
{
    return gCco.access.load();
}
