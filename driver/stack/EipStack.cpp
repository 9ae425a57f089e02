// EIP_Init, EIP_Exit and what they create: buffers, locks, pool, queues,
// modules, the network layer and socket task, the stack task.

#include "EipStack.h"

#include "NetworkSwitch.h"
#include "../network/StackLayers.h"
#include "StackState.h"
#include "Timer.h"

#include "../network/Ntw.h"
#include "../network/SocketTask.h"
#include "../os/ErrorCounters.h"
#include "../os/buffers/Memory.h"
#include "../os/buffers/OsMsgQ.h"
#include "../os/OsTask.h"
#include "../os/OsWait.h"
#include "../os/buffers/Pool.h"
#include "../os/Trace.h"

#include <atomic>

namespace {

// Builds the protocol stack in a fixed order and takes it down again, with one global record
// holding the resources and how far start-up came. EIP_Init allocates the buffers, runs the common
// layers, creates the stack task asleep, fills the stack modules, then releases the task and
// starts the application and object layers. A failing stage undoes its own work or leaves counters
// and flags that tell the exit routines what to undo. Once running, the stack task sleeps on the
// tick semaphore and handles ticks and queued commands under the stack lock, which other threads
// take through EipStackLockHolder. Shutdown stops that task before the modules and locks it uses
// are removed.
constexpr uint32_t kImageSize = 5000;
constexpr uint32_t kIoConnectionCount = 131;
constexpr uint32_t kStatusEntries = 133;
constexpr uint32_t kHealthConnections = 128;
// Sizes both queues and also caps how many mails EIP_StackStep handles in one wake-up.
constexpr uint32_t kStackQueueSlots = 256;
constexpr unsigned kStackTaskPriority = 49;
constexpr unsigned kStackTaskStackSize = 20000;
constexpr uint32_t kTickPeriodUs = 1000;
constexpr uint32_t kRackCheckUs = 10000;
constexpr unsigned kRackCheckSlowTimer = 1;
constexpr uint32_t kDefaultCommandTimeoutMs = 10000;
// A handle of 0 from USER_NetworkInit is taken as failure, so a working network layer has to
// return something else.
constexpr uint32_t kNetworkHandleNone = 0;

// Step numbers are computed as first step plus loop index, so a module added without its own step
// would make two stages share a number and EIP_SetFailingStep would hit both.
static_assert(kStepIo == kStepAsModuleFirst + int{kAsInitModuleCount}, "one start step per AS_bInit module");
static_assert(kStepApplication == kStepStackModuleFirst + int{kStackInitModuleCount},
              "one step per stack module");
static_assert(kStepCount == kStepObjectFirst + int{kObjectInitModuleCount}, "one step per object");

struct StackBuffers
{
    uint8_t* inImage = nullptr;
    uint8_t* outImage = nullptr;
    uint8_t* ctrlTable = nullptr;
    uint8_t* healthTable = nullptr;
    uint16_t* statusIn = nullptr;
    uint16_t* statusOut = nullptr;
    uint8_t* updateIn = nullptr;
};

// The members have different lifetimes: the queues and both locks belong to the common
// initialisation, while the two semaphores and the task are made by EIP_TaskInit and removed by
// EIP_TaskStop.
struct StackTaskBlock
{
    OsMsgQ* stackQueue = nullptr;
    OsMsgQ* responseQueue = nullptr;
    OsSem* commandLock = nullptr;
    OsSem* stackLock = nullptr;
    OsSem* startSemaphore = nullptr;
    OsSem* deletionSemaphore = nullptr;
    // Atomic because the stopping thread clears it while the stack task reads it between steps.
    std::atomic<bool> loop{false};
    OsTask* task = nullptr;
};

struct StackGlobals
{
    // A copy taken by EIP_Init; the address, mask and time-out getters read it, and it keeps its
    // last values after a shutdown.
    EipInitParameters parameters{};
    bool optionFlag = false;
    std::atomic<bool> adapterSide{false};
    uint32_t networkHandle = kNetworkHandleNone;
    StackBuffers buffers;
    StackTaskBlock block;
    std::atomic<uint32_t> commandTimeoutMs{kDefaultCommandTimeoutMs};
    std::atomic<int> failingStep{kStepNone};
    // How far the common initialisation came, so that its exit (also the
    // unwinding of a failed start) undoes exactly what was made.
    int asModulesDone = 0;
    // The flags and counters are set after their step has succeeded and cleared by the exit, so
    // running an exit twice undoes nothing twice.
    bool ioDone = false;
    bool networkDone = false;
    bool socketTaskDone = false;
    bool encapsulationDone = false;
    bool frameHelpersDone = false;
    int stackModulesDone = 0;
    bool deviceTableDone = false;
};

StackGlobals g;

// The forced failure is tested first, so a step made to fail does not run its init at all. A null
// init counts as success, which lets a layer leave a stage empty.
bool RunStep(int step, bool (*init)())
{
    if (EIP_StepFails(step))
        return false;
    return init == nullptr || init();
}

void RunExit(void (*exitFunction)())
{
    if (exitFunction != nullptr)
        exitFunction();
}

// Stack-wide buffers -------------------------------------------------------

template <typename T> bool AllocateBuffer(T*& buffer, uint32_t count, const char* failureText)
{
    // The count is in elements, not bytes: 133 entries of uint16_t ask for 266 bytes.
    buffer = static_cast<T*>(AS_AllocateMemory(count * sizeof(T)));
    if (buffer == nullptr)
        TRACE_Error("%s", failureText);
    return buffer != nullptr;
}

// Takes the pointer by reference and nulls it, so a second free is harmless and the image and
// health accessors see that the buffer is gone.
template <typename T> void FreeBuffer(T*& buffer)
{
    if (buffer != nullptr)
        AS_FreeMemory(buffer);
    buffer = nullptr;
}

void EIP_Buffer_FreeMemory()
{
    StackBuffers& b = g.buffers;
    FreeBuffer(b.inImage);
    FreeBuffer(b.outImage);
    FreeBuffer(b.ctrlTable);
    FreeBuffer(b.healthTable);
    FreeBuffer(b.statusIn);
    FreeBuffer(b.statusOut);
    FreeBuffer(b.updateIn);
}

// All or nothing: the && chain stops at the first failed allocation, the later pointers are still
// null, and EIP_Buffer_FreeMemory releases those that were obtained.
bool EIP_Buffer_AllocateMemory(uint32_t inSize, uint32_t outSize, uint32_t connections)
{
    StackBuffers& b = g.buffers;
    // One bit per connection, with a spare byte for the remainder: 131 / 8 + 1 = 17 bytes. Health
    // bits are numbered from 1 to 128, and number 128 falls in byte 16, the last one.
    const uint32_t tableSize = connections / 8 + 1;
    const bool allocated =
        AllocateBuffer(b.inImage, inSize, "EIP_Buffer_AllocateMemory glpstInBuffer FAILED !") &&
        AllocateBuffer(b.outImage, outSize, "EIP_Buffer_AllocateMemory gpbyOutBuffer FAILED !") &&
        AllocateBuffer(b.ctrlTable, tableSize, "EIP_Buffer_AllocateMemory gpbyCtrlTable FAILED !") &&
        AllocateBuffer(b.healthTable, tableSize, "EIP_Buffer_AllocateMemory gpbyHealthTable FAILED !") &&
        AllocateBuffer(b.statusIn, kStatusEntries, "EIP_Buffer_AllocateMemory gpwStatusIn FAILED !") &&
        AllocateBuffer(b.statusOut, kStatusEntries, "EIP_Buffer_AllocateMemory gpwStatusOut FAILED !") &&
        AllocateBuffer(b.updateIn, kStatusEntries, "EIP_Buffer_AllocateMemory gpbyUpdateIn FAILED !");
    if (!allocated)
        EIP_Buffer_FreeMemory();
    return allocated;
}

// Queues -------------------------------------------------------------------

// Every mail to the stack task also wakes it, as a tick does.
void WakeStackTask(OsMsgQ*)
{
    TIMER_Wake();
}

// Also runs on a half-built set, and again from EIP_CommonExit after EIP_QueueInit has cleaned up,
// so the delete calls can receive null.
void EIP_QueueExit()
{
    StackTaskBlock& block = g.block;
    OS_MsgQDelete(block.responseQueue);
    block.responseQueue = nullptr;
    OS_MsgQDelete(block.stackQueue);
    block.stackQueue = nullptr;
    OS_SemDelete(block.commandLock);
    block.commandLock = nullptr;
}

bool EIP_QueueInit()
{
    StackTaskBlock& block = g.block;
    block.commandLock = EIP_StepFails(kStepCommandLock) ? nullptr : OS_SemCreate(kOsSemMutex, 0);
    if (block.commandLock == nullptr) {
        TRACE_Error("EIP_QueueInit() : Error, unable to create mutex !");
        return false;
    }
    // The callback makes a post wake the stack task at once; without it a command would lie in the
    // queue until the next tick.
    block.stackQueue = EIP_StepFails(kStepStackQueue)
                           ? nullptr
                           : OS_MsgQCreate("Stack", kMsgQInMemory, kStackQueueSlots, WakeStackTask);
    if (block.stackQueue == nullptr) {
        TRACE_Error("EIP_QueueInit() : Error, unable to create stack queue !");
        EIP_QueueExit();
        return false;
    }
    // No callback here: a response is not meant for the stack task, so posting one does not wake
    // it.
    block.responseQueue = EIP_StepFails(kStepStackResponseQueue)
                              ? nullptr
                              : OS_MsgQCreate("StackResponse", kMsgQInMemory, kStackQueueSlots, nullptr);
    if (block.responseQueue == nullptr) {
        TRACE_Error("EIP_QueueInit() : Error, unable to create stack response queue !");
        EIP_QueueExit();
        return false;
    }
    return true;
}

// AS_bInit -----------------------------------------------------------------

const char* const kAsInitFailureTexts[kAsInitModuleCount] = {
    "AS_bInit() : Error init PF_Init module",
    "*** DIAG_Init : Error init DIAG_Init module",
    "CM_TargetInit() : Error",
    "AS_bInit() : Error init OBJ_MANA module",
    "AS_bInit() : Error init LINK module",
    "AS_bInit() : Error initialization TIMERS module",
    "AS_bInit() : Error init. CONNECTION OBJECT module",
    "AS_bInit() : Error init CONNECTION MANAGER OBJECT module",
    "AS_bInit() : Error init MESSAGE_ROUTER OBJECT module",
    "AS_bInit() : Error init APPLICATION OBJECT module",
    "*** EM_DIAG_bInit : Error init EM DIAG",
    "*** EM_DIAG_LIST_bInit : Error init EM DIAG LIST",
};

StackModule AsModule(unsigned index)
{
    // The timer module is supplied here and not by the layer table; whatever the table holds at
    // this index is not looked at.
    if (index == kAsTimers)
        return StackModule{TIMER_Init, TIMER_Exit};
    return EIP_Layers().asInit[index];
}

// Undoes the modules in reverse order and leaves the count at 0. If module 3 failed to start, the
// count is 3 and the exits of 2, 1 and 0 run; the later call from EIP_CommonExit then finds
// nothing to do.
void AS_Exit()
{
    while (g.asModulesDone > 0) {
        --g.asModulesDone;
        RunExit(AsModule(static_cast<unsigned>(g.asModulesDone)).exit);
    }
}

bool AS_bInit(const EipInitParameters& parameters)
{
    TRACE_Detail("AS_bInit");
    // Bit 0 alone decides: options 3 set the flag, options 2 leave it off.
    g.optionFlag = (parameters.dwOptions & 1u) != 0;
    for (unsigned index = 0; index < kAsInitModuleCount; ++index) {
        if (!RunStep(kStepAsModuleFirst + static_cast<int>(index), AsModule(index).init)) {
            TRACE_Error("%s", kAsInitFailureTexts[index]);
            AS_Exit();
            return false;
        }
        // Counted after success, so a module whose init failed does not get its exit called.
        g.asModulesDone = static_cast<int>(index) + 1;
    }
    TRACE_Detail("### Interface Scanner -> Initialization OK ###");
    return true;
}

// EIP_CommonInit and the common exit ----------------------------------------

void EIP_CommonExit()
{
    // The socket task goes first: while it runs it may still close a session
    // and free that session's mails, which the layers' exits free as well.
    if (g.socketTaskDone)
        SOCKET_TaskStop();
    g.socketTaskDone = false;
    // From here the order is the reverse of CommonInitSteps, so a layer goes before those it was
    // built on. The queues, mail pool and stack lock carry no flag; their exits are called however
    // far the start came.
    if (g.frameHelpersDone)
        RunExit(EIP_Layers().frameHelpers.exit);
    g.frameHelpersDone = false;
    if (g.encapsulationDone)
        RunExit(EIP_Layers().encapsulationExit);
    g.encapsulationDone = false;
    if (g.networkDone)
        NTW_Exit();
    g.networkDone = false;
    g.networkHandle = kNetworkHandleNone;
    if (g.ioDone)
        RunExit(EIP_Layers().io.exit);
    g.ioDone = false;
    AS_Exit();
    EIP_QueueExit();
    MAIL_PoolDelete();
    OS_SemDelete(g.block.stackLock);
    g.block.stackLock = nullptr;
}

// Starts the tick timer before configuring the stack layer, and stops it again if that
// configuration fails. A layer without a stackConf function passes.
bool EIP_bConf(uint64_t emTimeoutUs)
{
    TRACE_Detail("EIP_bConf");
    if (EIP_StepFails(kStepTimerStart) || !TIMER_Start(kTickPeriodUs)) {
        TRACE_Error("*** EIP_bConf : Error configuration Timers module");
        return false;
    }
    const StackLayers& layers = EIP_Layers();
    if (EIP_StepFails(kStepStackConf) || (layers.stackConf != nullptr && !layers.stackConf(emTimeoutUs))) {
        TRACE_Error("*** EIP_bStackConf : Error configuration EM module");
        TRACE_Error("*** EIP_bConf : Error configuration stack module");
        TIMER_Stop();
        return false;
    }
    TRACE_Detail("* Interface Scanner -> Configuration OK");
    return true;
}

// Returns at the first failure without cleaning up; EIP_CommonInit then calls EIP_CommonExit,
// which relies on the done flags. A new step therefore needs its flag set right after it succeeds
// and an undo in EIP_CommonExit.
bool CommonInitSteps(const EipInitParameters& parameters)
{
    g.block.stackLock = EIP_StepFails(kStepStackLock) ? nullptr : OS_SemCreate(kOsSemMutex, 0);
    if (g.block.stackLock == nullptr)
        return false;
    if (EIP_StepFails(kStepMailPool) || !MAIL_PoolCreate())
        return false;
    if (!EIP_QueueInit())
        return false;
    if (!AS_bInit(parameters))
        return false;
    TRACE_Detail("IO_bInit");
    if (!RunStep(kStepIo, EIP_Layers().io.init))
        return false;
    g.ioDone = true;
    TRACE_Detail("USER_NetworkInit");
    uint32_t udpBindFlag = 0;
    g.networkHandle = EIP_StepFails(kStepNetwork)
                          ? kNetworkHandleNone
                          : USER_NetworkInit(parameters.dwIpAddress, parameters.dwSubnetMask, &udpBindFlag);
    // Tested before networkDone is set, so NTW_Exit does not run for a network layer that did not
    // come up.
    if (g.networkHandle == kNetworkHandleNone)
        return false;
    g.networkDone = true;
    // The bind flag filled in by USER_NetworkInit is passed on here, so the network step has to
    // come first.
    if (EIP_StepFails(kStepSocketTask) || !SOCKET_TaskStartUp(udpBindFlag))
        return false;
    g.socketTaskDone = true;
    TRACE_Detail("EPIC_bInit");
    const StackLayers& layers = EIP_Layers();
    if (EIP_StepFails(kStepEncapsulation) ||
        (layers.encapsulationInit != nullptr && !layers.encapsulationInit(g.networkHandle)))
        return false;
    g.encapsulationDone = true;
    if (!RunStep(kStepFrameHelpers, layers.frameHelpers.init))
        return false;
    g.frameHelpersDone = true;
    AS_SetStackState(kEventReady);
    if (!EIP_bConf(parameters.qwEmTimeoutUs))
        return false;
    AS_SetStackState(kEventStackConfigured);
    return true;
}

bool EIP_CommonInit(const EipInitParameters& parameters)
{
    TRACE_Detail("EIP_CommonInit");
    if (!CommonInitSteps(parameters)) {
        // Sets the state directly instead of through an event, whatever stage was reached;
        // EIP_Init refuses to start from any state but MODULE_NONEXISTENT, so a retry depends on
        // this.
        AS_SetStackStateValue(MODULE_NONEXISTENT);
        EIP_CommonExit();
        return false;
    }
    TRACE_Detail("(---end---)EIP_CommonInit");
    return true;
}

// The stack task -------------------------------------------------------------

// Mails handled in one wake-up; after one that handled mails, the wait for
// the next spins briefly, as a request's reply or the next request
// usually follows within microseconds. A wake-up for ticks alone does not.
uint32_t EIP_StackStep(uint32_t mailsBefore)
{
    StackTaskBlock& block = g.block;
    // The caller holds the stack lock on entry and has it again on return. It is given up just for
    // the wait, which is when other threads can get at the stack's data.
    OS_SemGive(block.stackLock);
    if (mailsBefore != 0)
        OS_SemTakeSpinning(TIMER_TickSemaphore());
    else
        OS_SemTake(TIMER_TickSemaphore());
    OS_SemTake(block.stackLock);
    const StackLayers& layers = EIP_Layers();
    if (layers.ioImageExchangeCheck != nullptr)
        layers.ioImageExchangeCheck();
    // Ticks are processed before the mails, so timers that are due run ahead of commands that
    // arrived in the same wake-up.
    TIMER_ProcessTicks();
    // Every mail stored goes in this wake-up: the semaphore counts no more
    // than one wake, so a second mail would otherwise wait for the next
    // tick. Bounded, so that commands that post commands cannot keep the
    // ticks from running.
    uint32_t handled = 0;
    for (; handled < kStackQueueSlots; ++handled) {
        uint32_t code = 0;
        void* data = nullptr;
        uint32_t length = 0;
        if (!OS_MsgQReceive(block.stackQueue, &code, &data, &length, kMsgQNoWait))
            break;
        // Commands run with the stack lock held, so a handler works on stack data without
        // interference from threads that take the lock.
        EIP_HandleCommand(code, data, length);
    }
    // The count comes back as mailsBefore of the next step and picks the spinning or the plain
    // wait.
    return handled;
}

void EIP_Stack(void*)
{
    TRACE_Detail("EIP_Stack()");
    StackTaskBlock& block = g.block;
    // Holds the task until EIP_Init has set up the stack modules. When start-up fails earlier,
    // EIP_TaskStop gives the same semaphore with loop already false, and the task leaves without
    // running a step.
    OS_SemTake(block.startSemaphore);
    OS_SemTake(block.stackLock);
    uint32_t mails = 0;
    while (block.loop.load())
        mails = EIP_StackStep(mails);
    // The lock is given back before the end is signalled, because the stopping thread goes on to
    // delete it.
    OS_SemGive(block.stackLock);
    OS_SemGive(block.deletionSemaphore);
}

void DeleteTaskSemaphores()
{
    OS_SemDelete(g.block.startSemaphore);
    g.block.startSemaphore = nullptr;
    OS_SemDelete(g.block.deletionSemaphore);
    g.block.deletionSemaphore = nullptr;
}

// Creates the task but does not let it run: it waits for the start semaphore. On failure both
// semaphores are gone again and loop is false, so the caller has just the earlier stages to undo.
bool EIP_TaskInit()
{
    TRACE_Detail("EIP_TaskInit()");
    StackTaskBlock& block = g.block;
    if (!EIP_StepFails(kStepTaskSemaphores)) {
        block.deletionSemaphore = OS_SemCreate(kOsSemBinary, 0);
        block.startSemaphore = OS_SemCreate(kOsSemBinary, 0);
    }
    if (block.deletionSemaphore == nullptr || block.startSemaphore == nullptr) {
        TRACE_Error("EIP_TaskInit() : Error, unable to create the semaphore used for deletion !");
        DeleteTaskSemaphores();
        return false;
    }
    // Set before the task exists, so that it cannot find the false left by an earlier stop and end
    // at once.
    block.loop.store(true);
    block.task = EIP_StepFails(kStepTask) ? nullptr
                                          : OS_TaskCreate("tEipStack", kStackTaskPriority, 0,
                                                          kStackTaskStackSize, EIP_Stack, nullptr);
    if (block.task == nullptr) {
        TRACE_Error("EIP_TaskInit() : Error, unable to create EIP_Stack task !");
        block.loop.store(false);
        DeleteTaskSemaphores();
        return false;
    }
    return true;
}

// Must not be called with the stack lock held: the task has to take it back after its wait before
// it can see that loop is false, and this thread would wait for it forever. Without a task it does
// nothing.
void EIP_TaskStop()
{
    StackTaskBlock& block = g.block;
    if (block.task == nullptr)
        return;
    block.loop.store(false);
    // Needed when the task was never released; a task already in its loop does not look at this
    // semaphore again.
    OS_SemGive(block.startSemaphore);
    // The task may sleep on its tick semaphore with no timer running.
    TIMER_Wake();
    OS_SemTake(block.deletionSemaphore);
    // The deletion semaphore tells that the loop has ended, not that the thread has. Waiting for
    // the thread as well ensures it has finished with the semaphores before they are deleted.
    OS_TaskWaitEnd(block.task, ciplink::kWaitForever);
    OS_TaskDelete(block.task);
    block.task = nullptr;
    DeleteTaskSemaphores();
}

// EIP_StackInit ----------------------------------------------------------------

const char* const kStackInitFailureTexts[kStackInitModuleCount] = {
    "EIP_StackInit() - Unable to allocate Connection list  -> Dynamic List Created ERROR !",
    "EIP_StackInit() : Error init EXP_MSG module",
    "EIP_StackInit() : Error init COCO module",
    "EIP_StackInit() : Error init UCMM module",
    "EIP_ScnListCreate() : failed !",
    "EIP_StackInit() : Error init ASSEMBLY OBJECT module",
    "EIP_StackInit() : Error init ExpMsg Serveur module",
    "*** MD_bInit : Error init MODULE DIAG",
    "*** SD_bInit : Error init SCANNER DIAG",
    "*** AD_bInit : Error init ADAPTER DIAG",
};

// Reverse order, with the device table last because it was made first. EIP_StackInit calls it
// after its own failure, and the cleared counter and flag make further calls do nothing.
void EIP_StackModulesExit()
{
    const StackLayers& layers = EIP_Layers();
    while (g.stackModulesDone > 0) {
        --g.stackModulesDone;
        RunExit(layers.stackInit[g.stackModulesDone].exit);
    }
    if (g.deviceTableDone)
        RunExit(layers.deviceTable.exit);
    g.deviceTableDone = false;
}

// Runs while the stack task still waits for its start, so the modules are filled in before any
// command reaches them. If index 3 fails, the exits of 2, 1 and 0 run and then that of the device
// table.
bool EIP_StackInit()
{
    TRACE_Detail("Alloc Device EM Table : ");
    const StackLayers& layers = EIP_Layers();
    if (!RunStep(kStepDeviceTable, layers.deviceTable.init))
        return false;
    g.deviceTableDone = true;
    for (unsigned index = 0; index < kStackInitModuleCount; ++index) {
        if (!RunStep(kStepStackModuleFirst + static_cast<int>(index), layers.stackInit[index].init)) {
            TRACE_Error("%s", kStackInitFailureTexts[index]);
            EIP_StackModulesExit();
            return false;
        }
        g.stackModulesDone = static_cast<int>(index) + 1;
    }
    return true;
}

// EIP_ObjectInit ---------------------------------------------------------------

const char* const kObjectInitFailureTexts[kObjectInitModuleCount] = {
    "EIP_ObjectInit() : TCP_bInit Failed !",
    "EIP_ObjectInit() : ETH_bInit Failed !",
    "EIP_ObjectInit() : ID_bInit Failed !",
};
const char* const kObjectExitFailureTexts[kObjectInitModuleCount] = {
    "EIP_ObjectExit() : TCP_Exit Failed !",
    "EIP_ObjectExit() : ETH_Exit Failed !",
    "EIP_ObjectExit() : ID_Exit Failed !",
};

// Takes the number of objects to undo, not an index, and works down from count - 1.
void ObjectsExit(unsigned count)
{
    const StackLayers& layers = EIP_Layers();
    while (count > 0) {
        --count;
        RunExit(layers.objectInit[count].exit);
    }
}

bool EIP_ObjectInit()
{
    const StackLayers& layers = EIP_Layers();
    for (unsigned index = 0; index < kObjectInitModuleCount; ++index) {
        if (!RunStep(kStepObjectFirst + static_cast<int>(index), layers.objectInit[index].init)) {
            TRACE_Error("%s", kObjectInitFailureTexts[index]);
            // The index of the failed object equals the number that succeeded: a failure at 2
            // exits 1 and 0, and not 2 itself.
            ObjectsExit(index);
            return false;
        }
    }
    return true;
}

// The object exits give no result, so success depends on deleteAllObjects alone; without that
// function the call succeeds.
bool EIP_ObjectExit()
{
    ObjectsExit(kObjectInitModuleCount);
    const StackLayers& layers = EIP_Layers();
    if (layers.deleteAllObjects != nullptr && !layers.deleteAllObjects()) {
        TRACE_Error("EIP_ObjectExit() : OBJ_DeleteAllObject Failed !");
        return false;
    }
    return true;
}

void StopApplicationAndRos()
{
    RunExit(EIP_Layers().applicationTask.exit);
    RunExit(EIP_Layers().rackOptimisationTables.exit);
}

// Runs beside the live stack task. On failure it has undone the application, table and object
// steps it completed, and EIP_Init removes what came before.
bool InitAfterStackTask()
{
    const StackLayers& layers = EIP_Layers();
    if (!RunStep(kStepApplication, layers.applicationTask.init)) {
        TRACE_Error("EIP_Init() : EIP_Create() error");
        return false;
    }
    if (!RunStep(kStepRosTables, layers.rackOptimisationTables.init)) {
        TRACE_Error("EIP_Init() : EIP_Create() error");
        RunExit(layers.applicationTask.exit);
        return false;
    }
    if (layers.rackOptimisationCheck != nullptr) {
        // The stack task already runs its timers.
        EipStackLockHolder lock;
        // Set after the tables' init because the check belongs to them; its 10000 us span ten tick
        // periods of 1000 us.
        TIMER_SetSlow(kRackCheckSlowTimer, kRackCheckUs, layers.rackOptimisationCheck);
    }
    if (!EIP_ObjectInit()) {
        TRACE_Error("EIP_Init() : EIP_ObjectInit() Failed");
        StopApplicationAndRos();
        return false;
    }
    return true;
}

} // namespace

// Neither EIP_Init nor EIP_Shutdown touches this flag, so a value set before the start stays in
// force across restarts until it is set again.
void EIP_SetAdapterSide(bool on)
{
    g.adapterSide.store(on);
}

bool EIP_AdapterSideOn()
{
    return g.adapterSide.load();
}

// Start-up is all or nothing: a failing branch releases what the earlier stages made, so a new
// stage has to be added to the clean-up of all branches after it. A stack that already exists or
// null parameters are refused before anything is changed.
bool EIP_Init(const EipInitParameters* parameters)
{
    if (AS_GetStackState() != MODULE_NONEXISTENT) {
        TRACE_Error(" - EIP_Init, State Machine != MODULE_NONEXISTENT => 0x%x !", AS_GetStackState());
        return false;
    }
    if (parameters == nullptr)
        return false;
    g.parameters = *parameters;
    if (EIP_StepFails(kStepTraceOpen) || !TRACE_Open("0.0.0.0")) {
        TRACE_Error("EIP_CommonInit() : USER_DBG_Init() failed !");
        return false;
    }
    if (EIP_StepFails(kStepBuffers) ||
        !EIP_Buffer_AllocateMemory(kImageSize, kImageSize, kIoConnectionCount)) {
        TRACE_Close();
        TRACE_Error("EIP_Buffer_AllocateMemory() : Error");
        return false;
    }
    // The user initialisation hook has nothing to do here.
    if (EIP_StepFails(kStepUserInit)) {
        TRACE_Error("EIP_Init() : USER_Init Failed");
        EIP_Buffer_FreeMemory();
        TRACE_Close();
        return false;
    }
    if (!EIP_CommonInit(*parameters)) {
        TRACE_Error("EIP_CommonInit() : Error");
        EIP_Buffer_FreeMemory();
        TRACE_Close();
        return false;
    }
    if (!EIP_TaskInit()) {
        TRACE_Error("EIP_Init() : Error EIP_TaskInit()");
        AS_SetStackStateValue(MODULE_NONEXISTENT);
        EIP_CommonExit();
        EIP_Buffer_FreeMemory();
        TRACE_Close();
        return false;
    }
    // EIP_StackInit has already undone its own modules on failure, so this branch starts with
    // stopping the task.
    if (!EIP_StackInit()) {
        TRACE_Error("EIP_Init() : EIP_StackInit() error");
        EIP_TaskStop();
        AS_SetStackStateValue(MODULE_NONEXISTENT);
        EIP_CommonExit();
        EIP_Buffer_FreeMemory();
        TRACE_Close();
        return false;
    }
    SOCKET_TaskSignalStart();
    // From this point the stack task runs, and stack data may be touched from here only under the
    // stack lock.
    OS_SemGive(g.block.startSemaphore);
    if (!InitAfterStackTask()) {
        // The task goes first, since it could still be handling commands that use the modules
        // removed next.
        EIP_TaskStop();
        EIP_StackModulesExit();
        AS_SetStackStateValue(MODULE_NONEXISTENT);
        EIP_CommonExit();
        EIP_Buffer_FreeMemory();
        TRACE_Close();
        return false;
    }
    return true;
}

// Accepts only a ready stack and otherwise changes nothing; EIP_Shutdown also takes down one in
// any other existing state.
bool EIP_Exit()
{
    if (AS_GetStackState() != MODULE_READY)
        return false;
    return EIP_Shutdown();
}

// Runs every step whatever the object exit gave, and returns that result at the end. With no stack
// present it returns true at once.
bool EIP_Shutdown()
{
    if (AS_GetStackState() == MODULE_NONEXISTENT)
        return true;
    // A failing object exit is reported, but the shutdown goes on: a stack
    // left half up with its tasks running could never be started again.
    bool succeeded = EIP_ObjectExit();
    if (!succeeded)
        TRACE_Error("EIP_Exit() : EIP_ObjectExit Failed");
    const StackLayers& layers = EIP_Layers();
    if (layers.cleanConnection != nullptr) {
        // The stack task is still running, so the connections are cleaned under its lock. The
        // block ends the hold before EIP_TaskStop, which would otherwise wait forever for a task
        // that cannot get the lock.
        EipStackLockHolder hold;
        layers.cleanConnection();
    }
    EIP_TaskStop();
    RunExit(layers.applicationTask.exit);
    EIP_SetHandlerOnline(false);
    AS_SetStackState(kEventStopScanner);
    AS_SetStackState(kEventNonexistent);
    EIP_StackModulesExit();
    EIP_CommonExit();
    EIP_Buffer_FreeMemory();
    RunExit(layers.rackOptimisationTables.exit);
    EIP_SetConfigurationLoaded(false);
    TRACE_Close();
    return succeeded;
}

uint32_t EIP_LocalIp()
{
    return g.parameters.dwIpAddress;
}

uint32_t EIP_SubnetMask()
{
    return g.parameters.dwSubnetMask;
}

bool EIP_OptionFlag()
{
    return g.optionFlag;
}

uint64_t EIP_GeneralEmTimeoutUs()
{
    return g.parameters.qwEmTimeoutUs;
}

// Null before the queues are created and after they are deleted, so callers have to allow for it.
OsMsgQ* EIP_StackQueue()
{
    return g.block.stackQueue;
}

OsMsgQ* EIP_StackResponseQueue()
{
    return g.block.responseQueue;
}

OsSem* EIP_StackLock()
{
    return g.block.stackLock;
}

// Remembers the lock it took, so the destructor gives back that same one. With no stack present
// the lock is null and the holder does nothing. A holder must end before EIP_CommonExit deletes
// the lock.
EipStackLockHolder::EipStackLockHolder() : m_lock(g.block.stackLock)
{
    if (m_lock != nullptr)
        OS_SemTake(m_lock);
}

EipStackLockHolder::~EipStackLockHolder()
{
    if (m_lock != nullptr)
        OS_SemGive(m_lock);
}

// For callers that hold the stack lock. Others may change the stack's data between the two calls,
// so anything read earlier has to be read again afterwards.
void EIP_YieldStackLock()
{
    OsSem* lock = g.block.stackLock;
    if (lock == nullptr)
        return;
    OS_SemGive(lock);
    OS_SemTake(lock);
}

OsSem* EIP_CommandLock()
{
    return g.block.commandLock;
}

// Kept apart from the start parameters: it starts at 10000 ms and a restart does not reset it.
void EIP_SetCommandTimeoutMs(uint32_t timeoutMs)
{
    g.commandTimeoutMs.store(timeoutMs);
}

uint32_t EIP_CommandTimeoutMs()
{
    return g.commandTimeoutMs.load();
}

// Offsets 0 to 4999 give a pointer, 5000 and above null. The length of the access is not checked:
// from offset 4990 the caller may use ten bytes.
uint8_t* EIP_InputImage(uint32_t offset)
{
    return g.buffers.inImage != nullptr && offset < kImageSize ? g.buffers.inImage + offset : nullptr;
}

uint8_t* EIP_OutputImage(uint32_t offset)
{
    return g.buffers.outImage != nullptr && offset < kImageSize ? g.buffers.outImage + offset : nullptr;
}

// Connections count from 1, so bit 0 of byte 0 stays unused. Connection 10 lands in byte 10 / 8 =
// 1 at bit 10 % 8 = 2, mask 0x04. Returns false without a table or outside 1 to 128.
bool EIP_SetHealthBit(uint32_t connection)
{
    if (g.buffers.healthTable == nullptr || connection < 1 || connection > kHealthConnections)
        return false;
    g.buffers.healthTable[connection / 8] |= static_cast<uint8_t>(1u << (connection % 8));
    return true;
}

bool EIP_ClearHealthBit(uint32_t connection)
{
    if (g.buffers.healthTable == nullptr || connection < 1 || connection > kHealthConnections)
        return false;
    // For connection 10 the mask is 0xFB, which clears bit 2 and keeps the seven neighbours in the
    // byte.
    g.buffers.healthTable[connection / 8] &= static_cast<uint8_t>(~(1u << (connection % 8)));
    return true;
}

// False means either a cleared bit or a number out of range or no table; the result does not tell
// them apart.
bool EIP_HealthBit(uint32_t connection)
{
    if (g.buffers.healthTable == nullptr || connection < 1 || connection > kHealthConnections)
        return false;
    return (g.buffers.healthTable[connection / 8] & (1u << (connection % 8))) != 0;
}

// One step at a time can be made to fail, as a new number replaces the old. It stays set across
// starts until kStepNone or another step is given.
void EIP_SetFailingStep(int step)
{
    g.failingStep.store(step);
}

bool EIP_StepFails(int step)
{
    return g.failingStep.load() == step;
}
