// The API layer's synchronisation helpers.

#include "CipLinkSync.h"

#include "CipLink.h"

#include <new>

namespace ciplink {

namespace {

// Wraps creating, using and closing mutexes, events and semaphores in calls that return true on
// success and otherwise leave the reason in a status word. In each call a null status pointer
// returns false at once, as there is nowhere to write, and a null object or output pointer gives
// CIPLINK_STATUS_BAD_ARGUMENT. Later outcomes also go through Report, which returns true just for
// CIPLINK_STATUS_OK, so the word and the return value cannot disagree. Created objects live on the
// heap and belong to the caller until a close call deletes them.
bool Report(uint32_t* status, uint32_t code)
{
    *status = code;
    return code == CIPLINK_STATUS_OK;
}

} // namespace

bool SyncCreateNamedMutex(const char* baseName, NamedMutex** mutex, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (baseName == nullptr || mutex == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // Building the name or the mutex can throw, std::bad_alloc for one; the catch turns that into
    // a status, so no exception leaves the call.
    try {
        *mutex = new NamedMutex(NamedMutexName(baseName));
    } catch (...) {
        *mutex = nullptr;
        return Report(status, CIPLINK_STATUS_NO_RESOURCE);
    }
    return Report(status, CIPLINK_STATUS_OK);
}

bool SyncCloseNamedMutex(NamedMutex* mutex, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (mutex == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    delete mutex;
    return Report(status, CIPLINK_STATUS_OK);
}

bool SyncWait(OsWaitable* handle, uint32_t timeoutMs, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (handle == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    switch (handle->Wait(timeoutMs)) {
    case WaitResult::Obtained:
        return Report(status, CIPLINK_STATUS_OK);
    case WaitResult::TimedOut:
        return Report(status, CIPLINK_STATUS_TIMEOUT);
    // Failed leaves the switch for the final return, which would also report a value outside the
    // three cases as a system failure.
    case WaitResult::Failed:
        break;
    }
    return Report(status, CIPLINK_STATUS_SYSTEM_FAILURE);
}

bool SyncReleaseMutex(NamedMutex* mutex, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (mutex == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    return Report(status, mutex->Mutex().Release() ? CIPLINK_STATUS_OK : CIPLINK_STATUS_SYSTEM_FAILURE);
}

bool SyncCreateEvent(OsEvent** event, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (event == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    *event = new (std::nothrow) OsEvent;
    return Report(status, *event != nullptr ? CIPLINK_STATUS_OK : CIPLINK_STATUS_NO_RESOURCE);
}

bool SyncSetEvent(OsEvent* event, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (event == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    event->Set();
    return Report(status, CIPLINK_STATUS_OK);
}

// The semaphore starts at 0, so a wait on it blocks until SyncReleaseSemaphore has added a count.
bool SyncCreateSemaphore(uint32_t maximumCount, OsSemaphore** semaphore, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (semaphore == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    *semaphore = new (std::nothrow) OsSemaphore(0, maximumCount);
    return Report(status, *semaphore != nullptr ? CIPLINK_STATUS_OK : CIPLINK_STATUS_NO_RESOURCE);
}

bool SyncReleaseSemaphore(OsSemaphore* semaphore, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (semaphore == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    return Report(status, semaphore->Release() ? CIPLINK_STATUS_OK : CIPLINK_STATUS_SYSTEM_FAILURE);
}

bool SyncClose(OsWaitable* handle, uint32_t* status)
{
    if (status == nullptr)
        return false;
    if (handle == nullptr)
        return Report(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // Deletes through the base class; a NamedMutex is no OsWaitable and is closed by
    // SyncCloseNamedMutex instead.
    delete handle;
    return Report(status, CIPLINK_STATUS_OK);
}

} // namespace ciplink
