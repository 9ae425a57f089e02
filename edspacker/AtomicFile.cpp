/*
 * Writes a file so that its target changes in one step or not at all. open() creates a temporary
 * file beside the target and hands out its stream, the caller writes to it, and commit() flushes,
 * syncs, closes and renames it. The stream and the temporary name are the whole state: whichever
 * is still set is what discard() has to clean up. The stream belongs to this class, so callers
 * must not close it themselves.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace edspacker {

namespace {

// Short, so that the temporary name fits wherever the target's name fits.
constexpr char kTemporaryPattern[] = ".edspacker-XXXXXX";

// Keeps the slash, so "a/b.gz" gives "a/" and "b.gz" gives an empty folder, meaning the current
// one. Staying in the target's folder matters because rename() can't cross file systems.
std::string folderOf(const std::string& name)
{
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos)
        return {};
    return name.substr(0, slash + 1);
}

// The permissions a plain create would give: those of the file replaced, or
// the usual ones less the process's umask.
mode_t permissionsFor(const std::string& target)
{
    struct stat status
    {
    };
    if (::stat(target.c_str(), &status) == 0)
        return status.st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once. A umask of 022 gives
    // 0644 here.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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
    struct stat status
    {
    };
    if (::stat(m_targetName.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    std::string pattern = folderOf(m_targetName) + kTemporaryPattern;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = ::mkstemp(name.data());
    if (descriptor < 0)
        return nullptr;
    m_temporaryName = name.data();
    // mkstemp() creates the file as 0600, hence the fchmod().
    if (::fchmod(descriptor, permissionsFor(m_targetName)) != 0 || !(m_file = ::fdopen(descriptor, "wb"))) {
        // Saved because close() and unlink() may overwrite errno.
        int error = errno;
        ::close(descriptor);
        ::unlink(m_temporaryName.c_str());
        m_temporaryName.clear();
        errno = error;
        return nullptr;
    }
    return m_file;
}

bool AtomicFile::commit()
{
    if (!m_file) {
        errno = EBADF;
        return false;
    }
    bool written = std::fflush(m_file) == 0;
    int error = written ? 0 : errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (written && ::fsync(::fileno(m_file)) != 0) {
        written = false;
        error = errno;
    }
    if (std::fclose(m_file) != 0 && written) {
        written = false;
        error = errno;
    }
    // fclose() ends the stream even when it fails, so discard() must not see it again.
    m_file = nullptr;
    if (written && ::rename(m_temporaryName.c_str(), m_targetName.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (written) {
        // The temporary name no longer exists; clearing it leaves the destructor nothing to
        // unlink.
        m_temporaryName.clear();
        return true;
    }
    discard();
    errno = error;
    return false;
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

} // namespace edspacker
