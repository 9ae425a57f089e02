// The API layer's synchronisation helpers and their status words.

#include "CipLink.h"
#include "CipLinkSync.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace ciplink;

// Checks the API layer's wait, release and lock helpers by their return value together with the
// status word they fill in. Events, semaphores and the mutex inside a NamedMutex go through the
// same SyncWait, so a time-out reads alike for each. Ownership of the mutex is tested from a
// second thread, since its holder may take it again at will.
TEST(CipLinkSync, MutexNamesEndWithTheProcessId)
{
    EXPECT_EQ(NamedMutexName("ghMutexCipLink"), "ghMutexCipLink" + std::to_string(getpid()));
    // A name of 80 characters is cut to 63 before the process id is appended, so the digits that
    // tell processes apart are not lost.
    EXPECT_EQ(NamedMutexName(std::string(80, 'm').c_str()).size(), 63 + std::to_string(getpid()).size());
}

TEST(CipLinkSync, WaitsReportObtainedTimedOutAndBadArguments)
{
    uint32_t status = 99;
    OsEvent* event = nullptr;
    ASSERT_TRUE(SyncCreateEvent(&event, &status));
    EXPECT_FALSE(SyncWait(event, 10, &status));
    EXPECT_EQ(status, CIPLINK_STATUS_TIMEOUT);
    ASSERT_TRUE(SyncSetEvent(event, &status));
    EXPECT_TRUE(SyncWait(event, 0, &status));
    EXPECT_EQ(status, CIPLINK_STATUS_OK);
    EXPECT_FALSE(SyncWait(event, 0, &status)); // auto-reset
    EXPECT_TRUE(SyncClose(event, &status));
    EXPECT_FALSE(SyncWait(nullptr, 0, &status));
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    EXPECT_FALSE(SyncSetEvent(nullptr, &status));
    EXPECT_EQ(status, CIPLINK_STATUS_BAD_ARGUMENT);
    // A null status pointer must be tolerated even on the failure path.
    EXPECT_FALSE(SyncWait(nullptr, 0, nullptr));
}

TEST(CipLinkSync, SemaphoreStopsAtItsMaximum)
{
    uint32_t status = 0;
    OsSemaphore* semaphore = nullptr;
    ASSERT_TRUE(SyncCreateSemaphore(2, &semaphore, &status));
    // The count starts at 0, so two releases reach the maximum of 2 and the third is refused
    // without adding to it; just two waits then succeed.
    EXPECT_TRUE(SyncReleaseSemaphore(semaphore, &status));
    EXPECT_TRUE(SyncReleaseSemaphore(semaphore, &status));
    EXPECT_FALSE(SyncReleaseSemaphore(semaphore, &status));
    EXPECT_EQ(status, CIPLINK_STATUS_SYSTEM_FAILURE);
    EXPECT_TRUE(SyncWait(semaphore, 0, &status));
    EXPECT_TRUE(SyncWait(semaphore, 0, &status));
    EXPECT_FALSE(SyncWait(semaphore, 0, &status));
    EXPECT_EQ(status, CIPLINK_STATUS_TIMEOUT);
    SyncClose(semaphore, &status);
}

TEST(CipLinkSync, NamedMutexIsRecursiveAndReleasedOnlyByItsOwner)
{
    uint32_t status = 0;
    NamedMutex* mutex = nullptr;
    ASSERT_TRUE(SyncCreateNamedMutex("MutexCptReceivePending", &mutex, &status));
    EXPECT_TRUE(SyncWait(&mutex->Mutex(), 0, &status));
    EXPECT_TRUE(SyncWait(&mutex->Mutex(), 0, &status));
    std::thread other([mutex] {
        uint32_t otherStatus = 0;
        EXPECT_FALSE(SyncWait(&mutex->Mutex(), 20, &otherStatus));
        EXPECT_EQ(otherStatus, CIPLINK_STATUS_TIMEOUT);
        EXPECT_FALSE(SyncReleaseMutex(mutex, &otherStatus));
        EXPECT_EQ(otherStatus, CIPLINK_STATUS_SYSTEM_FAILURE);
    });
    other.join();
    EXPECT_TRUE(SyncReleaseMutex(mutex, &status));
    {
        // Two holds less one release leaves one; the lock makes it two and gives its own back at
        // the end of the block. The next release drops the last hold, so the one after it fails.
        ApiLock stillHeld(mutex); // taken again by its owner
        EXPECT_TRUE(stillHeld.Obtained());
    }
    EXPECT_TRUE(SyncReleaseMutex(mutex, &status));
    EXPECT_FALSE(SyncReleaseMutex(mutex, &status));
    ApiLock none(nullptr);
    EXPECT_FALSE(none.Obtained());
    EXPECT_TRUE(SyncCloseNamedMutex(mutex, &status));
}

} // namespace
