#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo::files {

namespace {

constexpr int kNameAttempts = 100;

std::string folderOf(const std::string& name)
{
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos)
        return {};
    return name.substr(0, slash + 1);
}

// A name no other writer of the folder picks: short, so that it fits
// wherever the target's name fits, and starting with a dot, so that folder
// listings pass over it. The kernel's random bytes, or (without them) the
// process, the clock and a count, which no other writer shares either.
std::string temporaryNameIn(const std::string& folder)
{
    static std::atomic<std::uint64_t> count{0};
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
        bits = (static_cast<std::uint64_t>(::getpid()) << 40) ^
               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (count.fetch_add(1) << 20);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder + ".korvo-";
    for (int i = 0; i < 12; ++i, bits /= 36)
        name.push_back(kLetters[bits % 36]);
    return name + ".tmp";
}

// Made with the mode 0666, which the process's umask narrows as in a plain
// create; a file that replaces another takes that one's permissions after.
int createTemporary(const std::string& target, std::string& name)
{
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = temporaryNameIn(folder);
        int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

} // namespace

AtomicFile::AtomicFile(std::string targetName) : m_targetName(std::move(targetName)) {}

AtomicFile::~AtomicFile()
{
    discard();
}

std::FILE* AtomicFile::open()
{
    discard();
    struct stat target
    {
    };
    const bool replaces = ::stat(m_targetName.c_str(), &target) == 0;
    if (replaces && S_ISDIR(target.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    std::string name;
    int descriptor = createTemporary(m_targetName, name);
    if (descriptor < 0)
        return nullptr;
    m_temporaryName = name;
    if ((replaces && ::fchmod(descriptor, target.st_mode & 07777) != 0) ||
        !(m_file = ::fdopen(descriptor, "wb"))) {
        int error = errno;
        ::close(descriptor);
        failWith(error);
        return nullptr;
    }
    return m_file;
}

bool AtomicFile::finishWriting()
{
    if (!m_file)
        return failWith(EBADF);
    bool written = std::fflush(m_file) == 0;
    int error = written ? 0 : errno;
    if (written && ::fsync(::fileno(m_file)) != 0) {
        written = false;
        error = errno;
    }
    if (std::fclose(m_file) != 0 && written) {
        written = false;
        error = errno;
    }
    m_file = nullptr;
    return written || failWith(error);
}

bool AtomicFile::commit()
{
    if (!finishWriting())
        return false;
    if (::rename(m_temporaryName.c_str(), m_targetName.c_str()) != 0)
        return failWith(errno);
    m_temporaryName.clear();
    return true;
}

bool AtomicFile::commitNew()
{
    if (!finishWriting())
        return false;
    // A link is made only where the name is free, and the temporary name
    // then goes; a file system without links refuses a rename that would
    // replace a file just the same.
    if (::link(m_temporaryName.c_str(), m_targetName.c_str()) == 0) {
        discard();
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return failWith(errno);
    if (::renameat2(AT_FDCWD, m_temporaryName.c_str(), AT_FDCWD, m_targetName.c_str(), RENAME_NOREPLACE) != 0)
        return failWith(errno);
    m_temporaryName.clear();
    return true;
}

void AtomicFile::discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporaryName.empty()) {
        ::unlink(m_temporaryName.c_str());
        m_temporaryName.clear();
    }
}

bool AtomicFile::failWith(int error)
{
    discard();
    errno = error;
    return false;
}

} // namespace korvo::files
