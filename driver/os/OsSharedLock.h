#pragma once
// A lock that many holders may share, or one may hold alone: calls into a
// running component share it, its start and stop hold it alone.

#include <mutex>
#include <shared_mutex>

namespace ciplink {

class OsSharedLock
{
public:
    OsSharedLock() = default;
    OsSharedLock(const OsSharedLock&) = delete;
    OsSharedLock& operator=(const OsSharedLock&) = delete;

private:
    friend class OsSharedLockHolder;
    friend class OsExclusiveLockHolder;
    std::shared_mutex m_mutex;
};

// Shares the lock for its life time.
class OsSharedLockHolder
{
public:
    explicit OsSharedLockHolder(OsSharedLock& lock) : m_lock(lock.m_mutex) {}

private:
    std::shared_lock<std::shared_mutex> m_lock;
};

// Holds the lock alone for its life time.
class OsExclusiveLockHolder
{
public:
    explicit OsExclusiveLockHolder(OsSharedLock& lock) : m_lock(lock.m_mutex) {}

private:
    std::unique_lock<std::shared_mutex> m_lock;
};

} // namespace ciplink
