// The locked read-and-replace of a small shared text file.

#include "OsLockedFile.h"

#include "OsWait.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ciplink {
namespace {

// Lets a caller's function rewrite one small file while an exclusive flock keeps cooperating
// processes out. The folders come first because the lock file lives in them; then the lock is
// taken, the text read and the new text renamed into place. The lock sits on a separate file
// because the rename gives the path a new inode, which a lock on the old one would not cover.
void MakeParentFolders(const std::string& filePath)
{
    for (size_t at = filePath.find('/', 1); at != std::string::npos; at = filePath.find('/', at + 1))
        ::mkdir(filePath.substr(0, at).c_str(), 0700);
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written beside the final name, then renamed over it: a torn write leaves
// the old file whole.
bool ReplaceWhole(const std::string& path, const std::string& text)
{
    // Beside the target, so that the rename stays within one file system, as it must.
    const std::string temporary = path + ".tmp" + std::to_string(OsProcessId());
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        out << text;
        // Pushes buffered text out now, so that a full disk shows in the check below.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

class LockFile
{
public:
    explicit LockFile(const std::string& path)
        : m_handle(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        // A handle without its lock is dropped, so Held needs only the one test.
        if (m_handle >= 0 && ::flock(m_handle, LOCK_EX) != 0) {
            ::close(m_handle);
            m_handle = -1;
        }
    }
    ~LockFile()
    {
        if (m_handle >= 0) {
            ::flock(m_handle, LOCK_UN);
            ::close(m_handle);
        }
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;
    bool Held() const { return m_handle >= 0; }

private:
    int m_handle;
};

} // namespace

bool OsUpdateLockedFile(const std::string& path, const std::function<std::string(const std::string&)>& update)
{
    if (path.empty())
        return false;
    MakeParentFolders(path);
    const LockFile lock(path + ".lock");
    if (!lock.Held())
        return false;
    // The lock is held while update runs, so update must not call this function for the same path:
    // it would wait for itself.
    const std::string next = update(ReadWhole(path));
    return next.empty() || ReplaceWhole(path, next);
}

} // namespace ciplink
