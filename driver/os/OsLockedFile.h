#pragma once
// A small text file that several processes update in turn: each update
// reads it and writes its new text while holding an exclusive lock on a
// lock file beside it, and the new text replaces the file whole.

#include <functional>
#include <string>

namespace ciplink {

// Runs update on the file's text ("" when it does not exist yet) under the
// lock of path + ".lock" (folders and lock file made when missing); a
// non-empty result replaces the file through a temporary file and a
// rename. False when the lock could not be had or the file not written.
bool OsUpdateLockedFile(const std::string& path,
                        const std::function<std::string(const std::string&)>& update);

} // namespace ciplink
