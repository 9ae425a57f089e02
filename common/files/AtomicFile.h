#pragma once
// A file written under a temporary name of its own in its target's folder and
// renamed over the target only when complete and synced, so a failed write
// leaves an old file whole and no temporary file behind.

#include <cstdio>
#include <string>

namespace korvo::files {

class AtomicFile
{
public:
    explicit AtomicFile(std::string targetName);
    ~AtomicFile(); // discards an uncommitted file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (the target's permissions, or those a plain
    // create gives); nullptr on failure (errno tells why).
    std::FILE* open();
    // Flushes, syncs, closes and renames the file over the target; false on
    // failure, which removes the temporary file (errno tells why).
    bool commit();
    // The same, but only where no file of the target's name exists: false
    // with EEXIST when one does (made by another process meanwhile).
    bool commitNew();
    void discard();

    const std::string& targetName() const { return m_targetName; }

private:
    bool finishWriting();
    bool failWith(int error);

    std::string m_targetName;
    std::string m_temporaryName;
    std::FILE* m_file = nullptr;
};

} // namespace korvo::files
