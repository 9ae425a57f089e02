// Tasks, their priorities and the kernel-style semaphores.

#include "../../os/OsTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Checks how kernel priorities 0 to 255 map to platform values, how a task runs and ends, and how
// binary and mutex semaphores differ. The task test uses a binary semaphore as a gate: the entry
// writes 1, blocks, and writes 2 only after the test gives the semaphore. The argument and the
// semaphore are used by the running task, so the test waits for its end before it deletes either
// the task or the semaphore.
TEST(CipLinkOsTask, PriorityTableMapsTheKernelRange)
{
    EXPECT_EQ(OS_PlatformPriority(0), 15);
    EXPECT_EQ(OS_PlatformPriority(255), -14);
    EXPECT_EQ(OS_PlatformPriority(49), 9);
    EXPECT_EQ(OS_PlatformPriority(100), 3);
}

struct TaskArgument
{
    std::atomic<int> value{0};
    OsSem* release = nullptr;
};

void TaskEntry(void* argument)
{
    auto* task = static_cast<TaskArgument*>(argument);
    task->value = 1;
    OS_SemTake(task->release);
    task->value = 2;
}

TEST(CipLinkOsTask, TaskRunsItsEntryAndEndsByItself)
{
    TaskArgument argument;
    argument.release = OS_SemCreate(kOsSemBinary, 0);
    ASSERT_NE(argument.release, nullptr);
    // A high priority is only asked for; without rights the task still runs.
    OsTask* task = OS_TaskCreate("tEipStack", 49, 0, 20000, TaskEntry, &argument);
    ASSERT_NE(task, nullptr);
    // The entry is still held at its semaphore, so this wait has to run out after 20 ms.
    EXPECT_FALSE(OS_TaskWaitEnd(task, 20));
    OS_SemGive(argument.release);
    EXPECT_TRUE(OS_TaskWaitEnd(task, 2000));
    EXPECT_EQ(argument.value, 2);
    OS_TaskDelete(task);
    OS_SemDelete(argument.release);
}

TEST(CipLinkOsTask, RefusesMissingNameOrEntry)
{
    EXPECT_EQ(OS_TaskCreate(nullptr, 100, 0, 0, TaskEntry, nullptr), nullptr);
    EXPECT_EQ(OS_TaskCreate("t", 100, 0, 0, nullptr, nullptr), nullptr);
}

TEST(CipLinkOsSem, KindsAndCounts)
{
    // A mutex is created with count 0 and refuses 1, a binary semaphore takes 0 or 1 but not 2,
    // and kind 3 is refused.
    EXPECT_EQ(OS_SemCreate(kOsSemMutex, 1), nullptr);
    EXPECT_EQ(OS_SemCreate(kOsSemBinary, 2), nullptr);
    EXPECT_EQ(OS_SemCreate(3, 0), nullptr);
    OsSem* binary = OS_SemCreate(kOsSemBinary, 1);
    EXPECT_TRUE(OS_SemTakeTimed(binary, 0));
    EXPECT_FALSE(OS_SemTakeTimed(binary, 10));
    OS_SemGive(binary);
    OS_SemGive(binary); // a binary semaphore stays at 1
    EXPECT_TRUE(OS_SemTakeTimed(binary, 0));
    EXPECT_FALSE(OS_SemTakeTimed(binary, 0));
    OS_SemDelete(binary);
    OsSem* mutex = OS_SemCreate(kOsSemMutex, 0);
    EXPECT_TRUE(OS_SemTakeTimed(mutex, 0));
    EXPECT_TRUE(OS_SemTakeTimed(mutex, 0)); // the owner may take it again
    // The refused take has to come from another thread, since the owner would simply succeed
    // again.
    std::thread other([mutex] { EXPECT_FALSE(OS_SemTakeTimed(mutex, 10)); });
    other.join();
    // The owner took the mutex twice, so it gives it twice before another thread can have it.
    OS_SemGive(mutex);
    OS_SemGive(mutex);
    std::thread later([mutex] {
        EXPECT_TRUE(OS_SemTakeTimed(mutex, 1000));
        OS_SemGive(mutex);
    });
    later.join();
    OS_SemDelete(mutex);
    // Taking a null semaphore has to return at once; if it blocked, the test would hang here.
    OS_SemTake(nullptr);
}

} // namespace
