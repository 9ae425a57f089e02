/*
 * Builds gzip members one at a time: begin() writes the header, write() compresses data while it
 * keeps the CRC and the length, and finish() ends the deflate data and adds the trailer. One
 * deflate stream is set up in the constructor and reset for each member. A failed setup shows at
 * the first begin(), with the reason in errorText().
 */
#include "GzMemberWriter.h"

#include "GzFormat.h"

#include "wire/ByteWriter.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <limits>

namespace edspacker {

namespace {

// Deflate output is gathered in blocks this large before it goes to the file.
constexpr std::size_t kOutBufferSize = 256 * 1024;

} // namespace

GzMemberWriter::GzMemberWriter(std::FILE* archive, std::string archiveName, int level, int zlibStrategy)
    : m_archive(archive), m_archiveName(std::move(archiveName)), m_outBuffer(kOutBufferSize)
{
    int result = deflateInit2(&m_stream, level, Z_DEFLATED, kRawWindowBits, kMemoryLevel, zlibStrategy);
    m_streamReady = result == Z_OK;
    if (!m_streamReady)
        fail(zError(result));
}

GzMemberWriter::~GzMemberWriter()
{
    if (m_streamReady)
        deflateEnd(&m_stream);
}

// The name and the comment each end with a zero byte. For "a.eds" that makes 10 fixed bytes, 6 for
// the name and 24 for the comment, 40 in all.
std::vector<unsigned char> GzMemberWriter::headerBytes(const std::string& storedName)
{
    std::vector<unsigned char> bytes = {kGzipId1, kGzipId2, kMethodDeflate,
                                        static_cast<unsigned char>(kFlagName | kFlagComment)};
    korvo::wire::ByteWriter(bytes).u32le(0); // MTIME: none
    bytes.push_back(0);                      // XFL
    bytes.push_back(kOperatingSystemNtfs);
    bytes.insert(bytes.end(), storedName.begin(), storedName.end());
    bytes.push_back(0);
    // sizeof counts the terminating zero of the array, so the comment gets its end mark here.
    bytes.insert(bytes.end(), kEncodingComment, kEncodingComment + sizeof(kEncodingComment));
    return bytes;
}

bool GzMemberWriter::begin(const std::string& storedName)
{
    if (!m_streamReady)
        return false;
    if (deflateReset(&m_stream) != Z_OK)
        return fail(zError(Z_STREAM_ERROR));
    m_crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    m_size = 0;
    std::vector<unsigned char> header = headerBytes(storedName);
    if (!writeOut(header.data(), header.size()))
        return false;
    // Set only after the header is out, so write() and finish() refuse to work on a member whose
    // header failed.
    m_inMember = true;
    return true;
}

bool GzMemberWriter::write(const unsigned char* data, std::size_t size)
{
    if (!m_inMember)
        return fail(zError(Z_STREAM_ERROR));
    while (size > 0) {
        // avail_in is a uInt, so larger data is fed in several chunks.
        uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
        m_crc = static_cast<std::uint32_t>(crc32(m_crc, data, chunk));
        m_size += static_cast<std::uint32_t>(chunk);
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = chunk;
        if (!deflateAvailable(Z_NO_FLUSH))
            return false;
        data += chunk;
        size -= chunk;
    }
    return true;
}

bool GzMemberWriter::finish()
{
    if (!m_inMember)
        return fail(zError(Z_STREAM_ERROR));
    // Cleared before the flush, so a second finish() fails instead of adding another trailer.
    m_inMember = false;
    m_stream.next_in = Z_NULL;
    m_stream.avail_in = 0;
    if (!deflateAvailable(Z_FINISH))
        return false;
    std::vector<unsigned char> trailer;
    korvo::wire::ByteWriter writer(trailer);
    writer.u32le(m_crc);
    writer.u32le(m_size);
    return writeOut(trailer.data(), trailer.size());
}

// Runs deflate until it has no more output to give, emptying the buffer to the file after each
// round.
bool GzMemberWriter::deflateAvailable(int flush)
{
    for (;;) {
        m_stream.next_out = m_outBuffer.data();
        m_stream.avail_out = static_cast<uInt>(m_outBuffer.size());
        int result = deflate(&m_stream, flush);
        if (result == Z_STREAM_ERROR)
            return fail(zError(result));
        std::size_t produced = m_outBuffer.size() - m_stream.avail_out;
        if (produced > 0 && !writeOut(m_outBuffer.data(), produced))
            return false;
        // When finishing, only Z_STREAM_END means done. Otherwise, room left in the output buffer
        // shows that all input was taken. Z_BUF_ERROR is harmless here: it only means that the
        // round had nothing to do.
        if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_out != 0)
            return true;
    }
}

bool GzMemberWriter::writeOut(const unsigned char* data, std::size_t size)
{
    errno = 0;
    // fwrite() may only fill the stdio buffer, so a full disk can still show up when the owner of
    // the file flushes or closes it.
    if (std::fwrite(data, 1, size, m_archive) != size)
        return fail(std::strerror(errno ? errno : EIO));
    return true;
}

bool GzMemberWriter::fail(const std::string& message)
{
    m_errorText = m_archiveName + ": " + message;
    return false;
}

} // namespace edspacker
