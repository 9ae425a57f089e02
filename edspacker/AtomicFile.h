#pragma once
// A file written under a temporary name in its target's folder and renamed over
// the target only when complete, so a failed write leaves an old file whole.

#include <cstdio>
#include <string>

namespace edspacker {

class AtomicFile
{
public:
    explicit AtomicFile(std::string targetName);
    ~AtomicFile(); // discards an uncommitted file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; nullptr on failure (errno tells why).
    std::FILE* open();
    // Flushes, closes and renames the file over the target; false on failure,
    // which removes the temporary file (errno tells why).
    bool commit();
    void discard();

    const std::string& targetName() const { return m_targetName; }

private:
    std::string m_targetName;
    std::string m_temporaryName;
    std::FILE* m_file = nullptr;
};

} // namespace edspacker
