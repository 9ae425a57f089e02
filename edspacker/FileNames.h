#pragma once
// Naming rules of the compressor: the archive, output and C header names derived
// from the command line, the file name kept of a stored member name, and the
// bounds on both.

#include <climits>
#include <cstddef>
#include <string>

namespace edspacker {

// Longest file name accepted on the command line. The program appends at most
// ".gz" or "_gz.h" to it, and writes through a temporary file beside the target,
// so the bound keeps every derived path well inside PATH_MAX (4096 with its NUL).
inline constexpr std::size_t kMaxCommandLineNameLength = 4000;
// Longest stored member name read whole (a path the platform could still name).
inline constexpr std::size_t kMaxStoredNameLength = PATH_MAX - 1;
// Longest single file name the platform allows.
inline constexpr std::size_t kMaxFileNameLength = NAME_MAX;

// True when the name ends in ".gz" and is longer than the suffix itself.
bool hasGzSuffix(const std::string& name);

// The archive a compression writes to: the name with ".gz" appended, unless it
// already ends in ".gz" or is three characters or shorter.
std::string archiveNameFor(const std::string& name);

struct DecompressNames
{
    std::string input;
    std::string output;
};
// "x.gz" reads x.gz into x; any other name reads name.gz into name.
DecompressNames decompressNamesFor(const std::string& name);

// The C header of an archive: its name cut at the first ".gz", then "_gz.h".
std::string cHeaderNameFor(const std::string& archiveName);

// What is left of a stored name once every folder and a leading drive ("C:")
// is dropped; separators are '/' and '\\'.
std::string finalComponent(const std::string& storedName);

enum class FileNameCheck {
    Accepted,
    Empty,    // nothing left after the folders
    NotAFile, // "." or "..": names a folder
    TooLong,  // longer than the platform allows
};
// Whether a final component may be created in the current folder.
FileNameCheck checkFileName(const std::string& component);

} // namespace edspacker
