#pragma once
// Start-up and shutdown of the CIP stack: the start parameters, the ordered
// chain of module initialisations with its unwinding on failure, the stack
// task "tEipStack" with its queues and locks, the synchronous commands and
// the order of the shutdown.

#include <cstdint>

struct OsMsgQ;
struct OsSem;

struct EipInitParameters
{
    uint32_t dwIpAddress;  // host order
    uint32_t dwSubnetMask; // host order
    uint32_t dwGateway;
    // General explicit-message time-out.
    uint64_t qwEmTimeoutUs;
    // Bit 0 becomes the stack's option flag.
    uint32_t dwOptions;
};

// The adapter side: switched on when an identity was given before start.
void EIP_SetAdapterSide(bool on);
bool EIP_AdapterSideOn();

// 1 or 0; the stack must be in MODULE_NONEXISTENT. A failed start leaves no
// task, queue, socket or buffer behind.
bool EIP_Init(const EipInitParameters* parameters);
// The stack must be offline (state 1). Every step runs even when one fails:
// a failure is reported (0) but the stack is down and can start again.
bool EIP_Exit();
// The shutdown without the state check, for a stack that could not be
// taken offline; the socket task's stop closes every socket.
bool EIP_Shutdown();

uint32_t EIP_LocalIp();
uint32_t EIP_SubnetMask();
bool EIP_OptionFlag();
uint64_t EIP_GeneralEmTimeoutUs();

// The queues and locks of the stack task.
OsMsgQ* EIP_StackQueue();
OsMsgQ* EIP_StackResponseQueue();
OsSem* EIP_StackLock();
OsSem* EIP_CommandLock();
// Holds the stack lock for a scope: a thread other than the stack task that
// changes what the stack task reads. Nothing is held without a lock.
class EipStackLockHolder
{
public:
    EipStackLockHolder();
    ~EipStackLockHolder();
    EipStackLockHolder(const EipStackLockHolder&) = delete;
    EipStackLockHolder& operator=(const EipStackLockHolder&) = delete;

private:
    OsSem* m_lock;
};
// Stack task: lets its lock go once, so that a thread waiting for it runs.
void EIP_YieldStackLock();

// Posts a command to the "Stack" queue without waiting: the data (a mail
// buffer, or the caller's for commands 10 and 11) goes with it. False
// (error 340) when the queue is full or missing.
bool EIP_PostCommand(uint32_t code, void* data, uint32_t length);
// Posts a command whose payload bytes are copied into a fresh mail.
bool EIP_PostCommandBytes(uint32_t code, const void* bytes, uint32_t length);
// Stack task: answers a synchronous command with a 32-bit (or 16-bit)
// result.
void EIP_Answer(uint32_t code, uint32_t result);
void EIP_Answer16(uint32_t code, uint16_t result);
// Sends a command and waits for the answer with the expected code; the
// answer's first word is the result. False when the command could not be
// sent or no answer came within the bound (EIP_SetCommandTimeoutMs).
bool EIP_SyncCommand(uint32_t code, void* data, uint32_t length, uint32_t answerCode, uint32_t& result);
// How long a synchronous command waits for its answer.
void EIP_SetCommandTimeoutMs(uint32_t timeoutMs);
uint32_t EIP_CommandTimeoutMs();

// Stack-wide buffers: the input and output images and the tables of the
// 131 I/O connections.
uint8_t* EIP_InputImage(uint32_t offset);
uint8_t* EIP_OutputImage(uint32_t offset);
// Connections 1..128; false for any other number.
bool EIP_SetHealthBit(uint32_t connection);
bool EIP_ClearHealthBit(uint32_t connection);
bool EIP_HealthBit(uint32_t connection);

// Steps of the start, in order, for tests that make one fail.
enum EipStartStep : int {
    kStepNone = -1,
    kStepTraceOpen = 0,
    kStepBuffers,
    kStepUserInit,
    kStepStackLock,
    kStepMailPool,
    kStepCommandLock,
    kStepStackQueue,
    kStepStackResponseQueue,
    kStepAsModuleFirst, // + AsInitModule
    kStepIo = kStepAsModuleFirst + 12,
    kStepNetwork,
    kStepSocketTask,
    kStepEncapsulation,
    kStepFrameHelpers,
    kStepTimerStart,
    kStepStackConf,
    kStepTaskSemaphores,
    kStepTask,
    kStepDeviceTable,
    kStepStackModuleFirst, // + StackInitModule
    kStepApplication = kStepStackModuleFirst + 10,
    kStepRosTables,
    kStepObjectFirst, // + ObjectInitModule
    kStepCount = kStepObjectFirst + 3
};
// The step that shall fail (kStepNone: none).
void EIP_SetFailingStep(int step);
// True when the step shall fail (checked by each step).
bool EIP_StepFails(int step);
