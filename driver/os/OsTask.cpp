// Tasks over std::thread with a requested nice value, and the kernel-style
// semaphores over the driver's own synchronisation objects.

#include "OsTask.h"

#include "HandOffSpin.h"
#include "OsEvent.h"
#include "OsMutex.h"
#include "OsSemaphore.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using ciplink::OsEvent;
using ciplink::OsMutex;
using ciplink::OsSemaphore;
using ciplink::WaitResult;

struct OsTask
{
    OsTaskEntry entry = nullptr;
    void* argument = nullptr;
    std::string name;
    std::thread thread;
    // Present only while the task starts: released once the thread has
    // taken its entry and argument.
    std::shared_ptr<OsSemaphore> startSemaphore;
    std::shared_ptr<OsEvent> ended = std::make_shared<OsEvent>();
    std::shared_ptr<std::atomic<bool>> hasEnded = std::make_shared<std::atomic<bool>>(false);
};

struct OsSem
{
    int kind = kOsSemBinary;
    std::unique_ptr<OsMutex> mutex;
    std::unique_ptr<OsSemaphore> semaphore;
    ciplink::HandOffSpin spin;
};

namespace {

constexpr int kPriorityTableSize = 256;
constexpr int kHighestPlatformPriority = 15;
constexpr double kPlatformStepsPerPriority = 0.1171875;
constexpr int kNiceMinimum = -20;
constexpr int kNiceMaximum = 19;

// The kernel's thread priorities run from 15 (highest) to about -15; Linux
// expresses a thread's share as a nice value, lower meaning more. Raising a
// thread above the default needs rights we do not ask for, so only the
// request is made and a refusal is ignored.
void RequestPriority(unsigned priority)
{
    int nice = -OS_PlatformPriority(priority);
    if (nice < kNiceMinimum)
        nice = kNiceMinimum;
    if (nice > kNiceMaximum)
        nice = kNiceMaximum;
    const auto threadId = static_cast<id_t>(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, threadId, nice);
}

// The task's name as the thread's, cut to what the kernel keeps, so that
// ps, top and a debugger tell the tasks apart.
void NameThread(const std::string& name)
{
    constexpr size_t kKernelNameBytes = 15;
    (void)pthread_setname_np(pthread_self(), name.substr(0, kKernelNameBytes).c_str());
}

void TaskMain(OsTask* task, unsigned priority)
{
    const OsTaskEntry entry = task->entry;
    void* const argument = task->argument;
    const std::shared_ptr<OsEvent> ended = task->ended;
    const std::shared_ptr<std::atomic<bool>> hasEnded = task->hasEnded;
    const std::shared_ptr<OsSemaphore> started = task->startSemaphore;
    NameThread(task->name);
    RequestPriority(priority);
    started->Release();
    // From here on the record may be deleted by its creator.
    entry(argument);
    hasEnded->store(true);
    ended->Set();
}

} // namespace

int OS_PlatformPriority(unsigned priority)
{
    if (priority >= kPriorityTableSize)
        priority = kPriorityTableSize - 1;
    return static_cast<int>(kHighestPlatformPriority - priority * kPlatformStepsPerPriority);
}

OsTask* OS_TaskCreate(const char* name, unsigned priority, unsigned /*options*/, unsigned /*stackSize*/,
                      OsTaskEntry entry, void* argument)
{
    if (name == nullptr || entry == nullptr)
        return nullptr;
    auto task = std::unique_ptr<OsTask>(new (std::nothrow) OsTask);
    if (!task)
        return nullptr;
    task->entry = entry;
    task->argument = argument;
    task->name = name;
    task->startSemaphore = std::make_shared<OsSemaphore>(0, 1);
    try {
        task->thread = std::thread(TaskMain, task.get(), priority);
    } catch (...) {
        return nullptr;
    }
    // The new thread only copies its arguments and releases the semaphore,
    // so this wait ends.
    task->startSemaphore->Wait(ciplink::kWaitForever);
    task->startSemaphore.reset();
    return task.release();
}

bool OS_TaskWaitEnd(OsTask* task, uint32_t timeoutMs)
{
    if (task == nullptr)
        return true;
    if (!task->hasEnded->load() && task->ended->Wait(timeoutMs) != WaitResult::Obtained)
        return false;
    task->ended->Set();
    if (task->thread.joinable())
        task->thread.join();
    return true;
}

void OS_TaskDelete(OsTask* task)
{
    if (task == nullptr)
        return;
    if (task->thread.joinable()) {
        if (task->hasEnded->load())
            task->thread.join();
        else
            task->thread.detach();
    }
    delete task;
}

OsSem* OS_SemCreate(int kind, int initialCount)
{
    const bool mutex = kind == kOsSemMutex && initialCount == 0;
    const bool binary = kind == kOsSemBinary && (initialCount == 0 || initialCount == 1);
    if (!mutex && !binary)
        return nullptr;
    auto* sem = new (std::nothrow) OsSem;
    if (sem == nullptr)
        return nullptr;
    sem->kind = kind;
    if (mutex)
        sem->mutex = std::make_unique<OsMutex>();
    else
        sem->semaphore = std::make_unique<OsSemaphore>(static_cast<uint32_t>(initialCount), 1);
    return sem;
}

void OS_SemTake(OsSem* sem)
{
    OS_SemTakeTimed(sem, ciplink::kWaitForever);
}

bool OS_SemTakeTimed(OsSem* sem, uint32_t timeoutMs)
{
    if (sem == nullptr)
        return true;
    if (sem->mutex)
        return sem->mutex->Wait(timeoutMs) == WaitResult::Obtained;
    return sem->semaphore->Wait(timeoutMs) == WaitResult::Obtained;
}

void OS_SemTakeSpinning(OsSem* sem)
{
    if (sem == nullptr)
        return;
    if (sem->mutex)
        sem->mutex->Wait(ciplink::kWaitForever);
    else
        sem->semaphore->WaitSpinning(ciplink::kWaitForever, sem->spin);
}

void OS_SemGive(OsSem* sem)
{
    if (sem == nullptr)
        return;
    if (sem->mutex)
        sem->mutex->Release();
    else
        sem->semaphore->Release();
}

void OS_SemDelete(OsSem* sem)
{
    delete sem;
}
