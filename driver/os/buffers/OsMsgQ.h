#pragma once
// Message queues of the stack's tasks: 12-byte messages {code, data,
// length} in a FIFO. A queue of type 1 can also wake a thread that sleeps in
// poll() on the queue's descriptor, which is how the socket task learns of
// new mails while it watches its sockets.

#include <cstdint>

struct OsMsgQ;

constexpr uint32_t kMsgQInMemory = 0;
constexpr uint32_t kMsgQWakeable = 1;

// Wait argument of sends and receives: low 15 bits 0 wait without limit, 1
// do not wait, any other value is refused; bit 15 on a send puts the message
// before all others.
constexpr uint32_t kMsgQWaitForever = 0;
constexpr uint32_t kMsgQNoWait = 1;
constexpr uint32_t kMsgQUrgent = 0x8000;

using OsMsgQNotify = void (*)(OsMsgQ* queue);

struct OsMsgQInfo
{
    uint32_t usedCount;
    uint32_t largestUsedCount;
    uint32_t freeCount;
    uint32_t itemSize;
};

// Name required (at most 63 characters kept), maxMessages non-zero, type 0
// or 1; null otherwise or when something cannot be opened.
OsMsgQ* OS_MsgQCreate(const char* name, uint32_t type, uint32_t maxMessages, OsMsgQNotify notify);
// A message with data needs a non-zero length, one without data length 0.
bool OS_MsgQSend(OsMsgQ* queue, uint32_t code, void* data, uint32_t length, uint32_t wait);
// A wakeable queue that holds nothing consumes one pending wake-up and fails.
bool OS_MsgQReceive(OsMsgQ* queue, uint32_t* code, void** data, uint32_t* length, uint32_t wait);
// Waits at most timeoutMs for a message of an in-memory queue (a zero wait
// does not wait); false when none came.
bool OS_MsgQReceiveTimed(OsMsgQ* queue, uint32_t* code, void** data, uint32_t* length, uint32_t timeoutMs);
bool OS_MsgQInfo(OsMsgQ* queue, OsMsgQInfo& info);
// The number of messages stored, read without the queue's lock: a glance
// for a reader that spins (0 for a null queue).
uint32_t OS_MsgQPending(OsMsgQ* queue);
// The descriptor to poll for a wakeable queue; -1 for other or null queues.
int OS_MsgQSocket(OsMsgQ* queue);
// Returns the mail buffers of the messages still stored to the mail pool,
// then closes and frees the queue.
void OS_MsgQDelete(OsMsgQ* queue);
// A receive of an in-memory queue that would block first spins a little
// (HandOffSpin), so a sender that follows soon finds its receiver awake.
void OS_MsgQSpinBeforeBlocking(OsMsgQ* queue);
// Number of queues that exist.
uint32_t OS_MsgQCount();
