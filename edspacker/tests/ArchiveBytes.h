#pragma once
// Test helpers: archives built in memory with the member writer, read back with
// the member reader, and decoded independently with zlib's own gzip parser.

#include <string>
#include <vector>

namespace edspacker::test {

using Bytes = std::vector<unsigned char>;

struct MemberSource
{
    std::string storedName;
    std::string content;
};

Bytes toBytes(const std::string& text);
std::string toText(const Bytes& bytes);

// An archive of the given members, written by GzMemberWriter.
Bytes packMembers(const std::vector<MemberSource>& members, int level = 6, int zlibStrategy = 0);

struct ReadOutcome
{
    std::string firstName;              // stored name of the first header
    std::vector<std::string> outputs;   // data, split where a named member starts
    std::vector<std::string> nextNames; // stored names of the later named members
    bool failed = false;
    std::string errorText;
};

// Reads an archive with GzMemberReader in blocks of blockSize bytes.
ReadOutcome readArchive(const Bytes& archive, std::size_t blockSize = 16384);

// Decodes every gzip member with zlib's gzip wrapper (not our reader); false
// when zlib refuses the data.
bool zlibGunzip(const Bytes& archive, std::string& content, int& members);

} // namespace edspacker::test
