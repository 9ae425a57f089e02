#include "LockedEdit.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo::files {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kInUseText[] = "is in use by another program";

class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor); // also releases the lock
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Network file systems lock only files open for writing, so writing is asked
// first; a read-only file (whose edit then refuses) or a folder is locked as
// opened for reading. Never blocks on a pipe.
int openForLock(const std::string& path)
{
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int descriptor = ::open(path.c_str(), O_RDWR | kFlags);
    if (descriptor < 0 && errno != ENOENT)
        descriptor = ::open(path.c_str(), O_RDONLY | kFlags);
    return descriptor;
}

bool lockBefore(int descriptor, Clock::time_point deadline)
{
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{16});
    }
}

// The lock counts only while the name still leads to the file locked: an
// editor that held it before may have renamed a new file over the name.
bool stillNamed(int descriptor, const std::string& path)
{
    struct stat locked
    {
    };
    struct stat named
    {
    };
    return ::fstat(descriptor, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

EditResult fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return EditResult::Failed;
}

// 0 when the file holds bytes, else the errno of the failure.
int write(const std::string& path, const std::string& bytes, bool replaces)
{
    AtomicFile file(path);
    std::FILE* out = file.open();
    if (!out)
        return errno;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        const int error = errno ? errno : EIO;
        file.discard();
        return error;
    }
    if (replaces ? file.commit() : file.commitNew())
        return 0;
    return errno;
}

} // namespace

EditResult editLocked(const std::string& path, const FileEdit& edit, std::string* reason,
                      std::chrono::milliseconds wait)
{
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        Descriptor lock(openForLock(path));
        const bool exists = lock.get() >= 0;
        if (!exists && errno != ENOENT)
            return fail(reason, std::strerror(errno));
        if (exists && !lockBefore(lock.get(), deadline))
            return fail(reason, errno == EWOULDBLOCK ? kInUseText : std::strerror(errno));
        if (exists && !stillNamed(lock.get(), path)) {
            if (Clock::now() >= deadline)
                return fail(reason, kInUseText);
            continue;
        }
        EditDecision decision = edit(exists);
        if (decision.kind == EditDecision::Kind::Refuse)
            return EditResult::Refused;
        if (decision.kind == EditDecision::Kind::Keep)
            return EditResult::Done;
        const int error = write(path, decision.bytes, exists);
        if (error == 0)
            return EditResult::Done;
        // Another process made the file since it was found missing: the
        // edit runs again over what that one wrote.
        if (error == EEXIST && !exists && Clock::now() < deadline)
            continue;
        return fail(reason, std::strerror(error));
    }
}

} // namespace korvo::files
