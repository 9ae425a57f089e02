#pragma once
// What the member reader keeps of the header of the gzip member being read.

#include <cstdint>
#include <string>

namespace edspacker {

struct GzMemberHeader
{
    unsigned char id1 = 0;
    unsigned char id2 = 0;
    unsigned char method = 0;
    unsigned char flags = 0;
    std::uint32_t modificationTime = 0;
    unsigned char extraFlags = 0;
    unsigned char operatingSystem = 0;
    std::uint16_t extraLength = 0; // XLEN
    std::string extra;             // first 255 bytes of the extra field
    std::string name;              // first 255 characters of the stored name
    std::string comment;           // first 255 characters of the comment
    std::uint16_t headerCrc = 0;

    // The stored name read whole, up to kMaxStoredNameLength bytes, so that the
    // file name at its end is found even behind a long folder path.
    std::string fullName;
    bool fullNameTooLong = false;

    // A zeroed record: no new header has been read.
    void clear() { *this = GzMemberHeader(); }
    bool hasGzipId() const;
    // A gzip header with FNAME and a name that is not empty.
    bool carriesName() const;
};

} // namespace edspacker
