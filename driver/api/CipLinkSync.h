#pragma once
// Synchronisation helpers of the API layer: the per-process named mutexes
// and the events and semaphores of pending requests, each reporting through
// a driver status word (0, 32 null argument, 33 time-out, 52 failure, 66 no
// resource).

#include "ApiLock.h"
#include "NamedMutex.h"

#include "../os/OsEvent.h"
#include "../os/OsSemaphore.h"

#include <cstdint>

namespace ciplink {

bool SyncCreateNamedMutex(const char* baseName, NamedMutex** mutex, uint32_t* status);
bool SyncCloseNamedMutex(NamedMutex* mutex, uint32_t* status);
bool SyncWait(OsWaitable* handle, uint32_t timeoutMs, uint32_t* status);
bool SyncReleaseMutex(NamedMutex* mutex, uint32_t* status);
bool SyncCreateEvent(OsEvent** event, uint32_t* status);
bool SyncSetEvent(OsEvent* event, uint32_t* status);
bool SyncCreateSemaphore(uint32_t maximumCount, OsSemaphore** semaphore, uint32_t* status);
bool SyncReleaseSemaphore(OsSemaphore* semaphore, uint32_t* status);
bool SyncClose(OsWaitable* handle, uint32_t* status);

} // namespace ciplink
