#pragma once
// Tasks and semaphores of the stack's kernel-style interface, over the host's
// threads: named tasks with priorities 0..255, binary semaphores and mutexes.

#include <cstdint>

struct OsTask;
struct OsSem;

using OsTaskEntry = void (*)(void* argument);

// Kinds of OS_SemCreate.
constexpr int kOsSemBinary = 0;
constexpr int kOsSemMutex = 1;

// Host thread priority asked for a task priority p (0 highest .. 255 lowest):
// trunc(15 - p x 0.1171875), so 0 gives 15 and 255 gives -14.
int OS_PlatformPriority(unsigned priority);

// Creates and starts a task; returns only after the new thread has taken its
// entry and argument. The priority is asked for but never required: a host
// that refuses it (no rights) leaves the default. The stack size is not
// applied. Null when the name or entry is missing or the thread cannot start.
OsTask* OS_TaskCreate(const char* name, unsigned priority, unsigned options, unsigned stackSize,
                      OsTaskEntry entry, void* argument);
// Waits at most timeoutMs for the task's entry to return; true when it has.
bool OS_TaskWaitEnd(OsTask* task, uint32_t timeoutMs);
// Frees the record; it does not stop the thread, which ends by leaving its
// loop (a thread that has not ended yet is left to finish on its own).
void OS_TaskDelete(OsTask* task);

// Kind 1 (mutex) with count 0, or kind 0 (binary semaphore) with count 0 or
// 1; null otherwise.
OsSem* OS_SemCreate(int kind, int initialCount);
// Waits without limit; a null object returns at once.
void OS_SemTake(OsSem* sem);
// Waits at most timeoutMs; true when obtained (or for a null object).
bool OS_SemTakeTimed(OsSem* sem, uint32_t timeoutMs);
// As OS_SemTake, a binary semaphore first spinning briefly on its own
// hand-off spin (a mutex waits at once).
void OS_SemTakeSpinning(OsSem* sem);
void OS_SemGive(OsSem* sem);
void OS_SemDelete(OsSem* sem);
