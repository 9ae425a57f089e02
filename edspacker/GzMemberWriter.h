#pragma once
// Writes gzip members of the EDS file encoding to an open archive: the member
// header with the stored name and the encoding comment, the raw deflate data,
// and the CRC-32 / ISIZE trailer.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

namespace edspacker {

class GzMemberWriter
{
public:
    // archive stays owned by the caller; archiveName only names it in error texts.
    GzMemberWriter(std::FILE* archive, std::string archiveName, int level, int zlibStrategy);
    ~GzMemberWriter();
    GzMemberWriter(const GzMemberWriter&) = delete;
    GzMemberWriter& operator=(const GzMemberWriter&) = delete;

    // Starts a member whose FNAME is storedName (exactly as given).
    bool begin(const std::string& storedName);
    bool write(const unsigned char* data, std::size_t size);
    // Flushes the deflate data and writes the trailer.
    bool finish();

    // "<archive>: <zlib's or the system's error text>" of the last failure.
    const std::string& errorText() const { return m_errorText; }

    // The member header bytes written for a stored name.
    static std::vector<unsigned char> headerBytes(const std::string& storedName);

private:
    bool deflateAvailable(int flush);
    bool writeOut(const unsigned char* data, std::size_t size);
    bool fail(const std::string& message);

    std::FILE* m_archive;
    std::string m_archiveName;
    z_stream m_stream{};
    bool m_streamReady = false;
    bool m_inMember = false;
    std::uint32_t m_crc = 0;
    std::uint32_t m_size = 0; // ISIZE: length modulo 2^32
    std::vector<unsigned char> m_outBuffer;
    std::string m_errorText;
};

} // namespace edspacker
