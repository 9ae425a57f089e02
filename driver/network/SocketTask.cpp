// The socket task's loop and its mail queue.

#include "SocketTask.h"

#include "Ntw.h"

#include "../os/buffers/OsMsgQ.h"
#include "../os/OsWait.h"
#include "../os/OsTask.h"
#include "../os/buffers/Mail.h"
#include "NetMail.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <utility>

namespace {

constexpr uint32_t kPipeSlots = 256;
constexpr unsigned kSocketTaskPriority = 101;
constexpr unsigned kSocketTaskStackSize = 20000;

struct SocketTask
{
    std::atomic<OsMsgQ*> pipe{nullptr};
    OsTask* task = nullptr;
    OsSem* startSignal = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> started{false}; // past its start signal: it works through its queue
    uint32_t udpBindFlag = 0;
};

SocketTask gSocket;

// A call handed to the task through its queue; never a mail, so a queue
// deleted with one still in it leaves it alone.
constexpr uint32_t kPipeEventCall = 0xFFFFu;

struct TaskCall
{
    std::function<void()> call;
    std::promise<void> done;
};

void RunCall(void* data)
{
    std::unique_ptr<TaskCall> call(static_cast<TaskCall*>(data));
    call->call();
    call->done.set_value();
}

// Every mail of the queue, by its event, until the queue is empty. Called
// when the queue's descriptor is readable, so the first receive always runs
// and takes the wake-up that made it readable; the next ones run only while
// mails are stored, since each of those carries its own wake-up.
void DrainPipe()
{
    OsMsgQ* pipe = gSocket.pipe.load();
    uint32_t event = 0;
    void* data = nullptr;
    uint32_t length = 0;
    do {
        if (!OS_MsgQReceive(pipe, &event, &data, &length, kMsgQNoWait))
            return;
        if (event == kPipeEventCall)
            RunCall(data);
        else
            AM_ProcessNetMail(static_cast<uint16_t>(event), static_cast<StackMail*>(data));
    } while (OS_MsgQPending(pipe) != 0);
}

// The task sleeps in poll() until a socket or the pipe's descriptor is
// ready: what it waits for next (a reply a network round trip away, or the
// next mail of a stack thread) never comes within a spin.
void SocketTaskMain(void*)
{
    OS_SemTake(gSocket.startSignal);
    gSocket.started.store(true);
    while (gSocket.running.load())
        NTW_Round(ciplink::kWaitForever);
}

void DeletePipe()
{
    NTW_ClearPipe();
    OS_MsgQDelete(gSocket.pipe.exchange(nullptr));
}

} // namespace

bool SOCKET_TaskStartUp(uint32_t udpBindFlag)
{
    gSocket.udpBindFlag = udpBindFlag;
    OsMsgQ* pipe = OS_MsgQCreate("UdpPipe", kMsgQWakeable, kPipeSlots, nullptr);
    if (pipe == nullptr)
        return false;
    gSocket.pipe.store(pipe);
    if (!NTW_SetPipe(OS_MsgQSocket(pipe), DrainPipe)) {
        DeletePipe();
        return false;
    }
    gSocket.startSignal = OS_SemCreate(kOsSemBinary, 0);
    if (gSocket.startSignal == nullptr) {
        DeletePipe();
        return false;
    }
    gSocket.running.store(true);
    gSocket.task =
        OS_TaskCreate("tEipSo", kSocketTaskPriority, 0, kSocketTaskStackSize, SocketTaskMain, nullptr);
    if (gSocket.task == nullptr) {
        gSocket.running.store(false);
        OS_SemDelete(gSocket.startSignal);
        gSocket.startSignal = nullptr;
        DeletePipe();
        return false;
    }
    return true;
}

void SOCKET_TaskSignalStart()
{
    OS_SemGive(gSocket.startSignal);
}

void SOCKET_TaskStop()
{
    if (gSocket.task == nullptr)
        return;
    gSocket.running.store(false);
    OS_SemGive(gSocket.startSignal);
    NTW_Wake();
    OS_TaskWaitEnd(gSocket.task, ciplink::kWaitForever);
    gSocket.started.store(false); // a task never let start passes its signal on the way out
    OS_TaskDelete(gSocket.task);
    gSocket.task = nullptr;
    OS_SemDelete(gSocket.startSignal);
    gSocket.startSignal = nullptr;
    DeletePipe();
}

OsMsgQ* SOCKET_PipeQueue()
{
    return gSocket.pipe.load();
}

bool SOCKET_RunOnTask(std::function<void()> call, uint32_t timeoutMs)
{
    OsMsgQ* pipe = gSocket.pipe.load();
    // A task not yet let start would hold the call until it stops.
    if (pipe == nullptr || !gSocket.running.load() || !gSocket.started.load())
        return false;
    auto taskCall = std::make_unique<TaskCall>();
    taskCall->call = std::move(call);
    std::future<void> done = taskCall->done.get_future();
    if (!OS_MsgQSend(pipe, kPipeEventCall, taskCall.get(), sizeof(TaskCall), kMsgQNoWait))
        return false;
    taskCall.release(); // the task owns it now
    return done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

uint32_t SOCKET_UdpBindFlag()
{
    return gSocket.udpBindFlag;
}
