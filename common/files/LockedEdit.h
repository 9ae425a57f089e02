#pragma once
// The read-change-write of a small file that several processes edit, such as
// a settings store: each edit runs under an exclusive advisory lock (flock) on
// the file as it is named at that moment, so that two processes editing at
// once each see the other's change instead of writing over it. The file is
// always replaced whole (AtomicFile), so readers take no lock: they see the
// old or the new file. A missing file is created only where no other process
// made it meanwhile; otherwise the edit runs again over what that one wrote.

#include <chrono>
#include <functional>
#include <string>

namespace korvo::files {

// What an edit makes of the file it has read.
struct EditDecision
{
    enum class Kind {
        Keep,    // the file stays as it is
        Replace, // the file becomes bytes
        Refuse,  // the edit cannot be made (the edit says why)
    };
    Kind kind = Kind::Keep;
    std::string bytes;
};

// Called with the lock held (or, for a missing file, before it is created):
// reads the file by its name, which no other editor replaces meanwhile.
using FileEdit = std::function<EditDecision(bool exists)>;

enum class EditResult {
    Done,    // kept or replaced
    Refused, // the edit refused
    Failed,  // the lock, the read of the name or the write failed: see reason
};

// How long an edit waits for another process's edit of the same file.
inline constexpr std::chrono::milliseconds kDefaultLockWait{10000};

EditResult editLocked(const std::string& path, const FileEdit& edit, std::string* reason,
                      std::chrono::milliseconds wait = kDefaultLockWait);

} // namespace korvo::files
