// Message queues over the FIFO, with an eventfd as the wake-up of type 1.
// Another platform's select() can wait on sockets only, so there a loopback
// datagram socket pair stood in for the wake-up; Linux polls the eventfd
// beside the sockets and needs no port for it.

#include "OsMsgQ.h"

#include "Fifo.h"
#include "../HandOffSpin.h"
#include "../WakeEvent.h"
#include "Pool.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr size_t kMaxQueueName = 63;
constexpr uint32_t kWaitValueMask = 0x7FFF;

struct Message
{
    uint32_t code;
    void* data;
    uint32_t length;
};

std::atomic<uint32_t> gQueueCount{0};

// FIFO wait of a queue wait argument, or false for a refused value.
bool FifoWait(uint32_t wait, int32_t& fifoWait)
{
    switch (wait & kWaitValueMask) {
    case kMsgQWaitForever:
        fifoWait = kFifoWaitForever;
        return true;
    case kMsgQNoWait:
        fifoWait = kFifoNoWait;
        return true;
    default:
        return false;
    }
}

} // namespace

struct OsMsgQ
{
    std::string name;
    uint32_t type = kMsgQInMemory;
    uint32_t maxMessages = 0;
    OsMsgQNotify notify = nullptr;
    Fifo* fifo = nullptr;
    ciplink::WakeEvent wake;
    ciplink::HandOffSpin spin;
};

OsMsgQ* OS_MsgQCreate(const char* name, uint32_t type, uint32_t maxMessages, OsMsgQNotify notify)
{
    if (name == nullptr || maxMessages == 0 || (type != kMsgQInMemory && type != kMsgQWakeable))
        return nullptr;
    auto* queue = new (std::nothrow) OsMsgQ;
    if (queue == nullptr)
        return nullptr;
    queue->name = std::string(name).substr(0, kMaxQueueName);
    queue->type = type;
    queue->maxMessages = maxMessages;
    queue->notify = notify;
    queue->fifo = FIFO_Create(queue->name.c_str(), maxMessages, sizeof(Message));
    if (queue->fifo == nullptr || (type == kMsgQWakeable && !queue->wake.Open())) {
        FIFO_Delete(queue->fifo);
        delete queue;
        return nullptr;
    }
    ++gQueueCount;
    return queue;
}

bool OS_MsgQSend(OsMsgQ* queue, uint32_t code, void* data, uint32_t length, uint32_t wait)
{
    int32_t fifoWait = 0;
    if (queue == nullptr || !FifoWait(wait, fifoWait) || (data != nullptr) != (length != 0))
        return false;
    const Message message{code, data, length};
    if (!FIFO_Put(queue->fifo, &message, sizeof message, fifoWait, (wait & kMsgQUrgent) ? 1 : 0))
        return false;
    if (queue->type == kMsgQWakeable)
        queue->wake.Signal();
    if (queue->notify != nullptr)
        queue->notify(queue);
    return true;
}

bool OS_MsgQReceive(OsMsgQ* queue, uint32_t* code, void** data, uint32_t* length, uint32_t wait)
{
    int32_t fifoWait = 0;
    if (queue == nullptr || !FifoWait(wait, fifoWait))
        return false;
    // A wakeable queue is read by a thread that has just been woken: it
    // takes what is stored and must not sleep here.
    if (queue->type == kMsgQWakeable)
        fifoWait = kFifoNoWait;
    Message message{};
    const bool taken =
        FIFO_Get(queue->fifo, &message, sizeof message, fifoWait) == static_cast<int32_t>(sizeof message);
    // Each send signalled once, so each message taken takes its own signal:
    // a thread that drains the queue in one wake-up is not woken again for
    // the messages it has already read. A stray signal is taken by the
    // receive that finds nothing.
    if (queue->type == kMsgQWakeable)
        queue->wake.Consume();
    if (!taken)
        return false;
    if (code != nullptr)
        *code = message.code;
    if (data != nullptr)
        *data = message.data;
    if (length != nullptr)
        *length = message.length;
    return true;
}

bool OS_MsgQReceiveTimed(OsMsgQ* queue, uint32_t* code, void** data, uint32_t* length, uint32_t timeoutMs)
{
    if (queue == nullptr || queue->type != kMsgQInMemory)
        return false;
    constexpr uint32_t kLongestFifoWait = 0x7FFFFFFF;
    const auto fifoWait = static_cast<int32_t>(timeoutMs > kLongestFifoWait ? kLongestFifoWait : timeoutMs);
    Message message{};
    if (FIFO_Get(queue->fifo, &message, sizeof message, fifoWait) != static_cast<int32_t>(sizeof message))
        return false;
    if (code != nullptr)
        *code = message.code;
    if (data != nullptr)
        *data = message.data;
    if (length != nullptr)
        *length = message.length;
    return true;
}

bool OS_MsgQInfo(OsMsgQ* queue, OsMsgQInfo& info)
{
    FifoInfo fifoInfo;
    if (queue == nullptr || !FIFO_Info(queue->fifo, fifoInfo))
        return false;
    info = OsMsgQInfo{fifoInfo.usedCount, fifoInfo.largestUsedCount, fifoInfo.freeCount, fifoInfo.itemSize};
    return true;
}

uint32_t OS_MsgQPending(OsMsgQ* queue)
{
    return queue == nullptr ? 0 : FIFO_StoredCount(queue->fifo);
}

int OS_MsgQSocket(OsMsgQ* queue)
{
    return queue != nullptr && queue->type == kMsgQWakeable ? queue->wake.Handle() : -1;
}

void OS_MsgQDelete(OsMsgQ* queue)
{
    if (queue == nullptr)
        return;
    Message message{};
    while (FIFO_Get(queue->fifo, &message, sizeof message, kFifoNoWait) ==
           static_cast<int32_t>(sizeof message)) {
        if (message.data != nullptr && POOL_Owns(MAIL_Pool(), message.data))
            MAIL_BufferFree(message.data);
    }
    FIFO_Delete(queue->fifo);
    queue->wake.Close();
    delete queue;
    --gQueueCount;
}

void OS_MsgQSpinBeforeBlocking(OsMsgQ* queue)
{
    if (queue != nullptr && queue->type == kMsgQInMemory)
        FIFO_SetHandOffSpin(queue->fifo, &queue->spin);
}

uint32_t OS_MsgQCount()
{
    return gQueueCount.load();
}
