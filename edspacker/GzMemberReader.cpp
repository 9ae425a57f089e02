/*
 * Turns an input stream into blocks of data, one gzip member after another. open() sets up inflate
 * and parses the first header; the outcome of a header parse picks the state that read() then acts
 * on: inflate a member, copy plain bytes, or fail. When a member ends, its trailer is checked and
 * the next header is parsed within the same read(), so the caller learns the next name before it
 * asks for more data. Headers, deflate data and trailers come from one shared input buffer, and
 * each step must leave its read position at the first unused byte.
 */
#include "GzMemberReader.h"

#include "FileNames.h"
#include "GzFormat.h"

#include "wire/ByteReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace edspacker {

namespace {

constexpr std::size_t kInputBufferSize = kBlockSize;
// zlib's own text for input that ends inside a member.
constexpr char kUnexpectedEnd[] = "unexpected end of file";

} // namespace

GzMemberReader::GzMemberReader(std::FILE* input, std::string inputName)
    : m_input(input), m_inputName(std::move(inputName)), m_buffer(kInputBufferSize)
{
}

GzMemberReader::~GzMemberReader()
{
    // inflateEnd() may only follow a successful inflateInit2(), which m_streamReady records.
    if (m_streamReady)
        inflateEnd(&m_stream);
}

bool GzMemberReader::open()
{
    // Negative window bits select raw deflate, because the gzip header and trailer are read by
    // this class and not by zlib.
    int result = inflateInit2(&m_stream, kRawWindowBits);
    if (result != Z_OK) {
        fail(zError(result));
        return false;
    }
    m_streamReady = true;
    // Entering a member resets the inflate stream, so the stream has to be set up first. A header
    // that is cut off already leaves the reader in Failed here, yet open() still returns true.
    enterStateAfterHeader(readHeader(m_firstHeader));
    return true;
}

std::size_t GzMemberReader::read(unsigned char* buffer, std::size_t size)
{
    // zlib counts in uInt, so a larger request is cut down and the caller simply gets fewer bytes.
    size = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
    switch (m_state) {
    case State::Member:
        return readMember(buffer, size);
    case State::PassThrough:
        return readPassThrough(buffer, size);
    case State::BadHeader:
        fail(zError(Z_DATA_ERROR));
        return 0;
    case State::Finished:
    case State::Failed:
        break;
    }
    return 0;
}

std::size_t GzMemberReader::readMember(unsigned char* buffer, std::size_t size)
{
    std::size_t produced = 0;
    while (produced < size) {
        // Input that runs out here lies inside a member, since Z_STREAM_END has not been seen, so
        // it is an error and not a normal end.
        if (available() == 0 && !refill()) {
            if (m_inputError)
                failOnInput();
            else
                fail(kUnexpectedEnd);
            break;
        }
        m_stream.next_in = m_buffer.data() + m_position;
        m_stream.avail_in = static_cast<uInt>(available());
        m_stream.next_out = buffer + produced;
        m_stream.avail_out = static_cast<uInt>(size - produced);
        int result = inflate(&m_stream, Z_NO_FLUSH);
        // inflate() lowers avail_out by what it wrote: with room for 16384 bytes and 384 left
        // over, 16000 new bytes go into the checksum and the length.
        std::size_t got = (size - produced) - m_stream.avail_out;
        m_crc = static_cast<std::uint32_t>(crc32(m_crc, buffer + produced, static_cast<uInt>(got)));
        m_size += static_cast<std::uint32_t>(got);
        produced += got;
        // Input that inflate did not use stays in the buffer: with m_end at 16384 and 100 bytes
        // unused, m_position becomes 16284. After Z_STREAM_END that is where the trailer starts.
        m_position = m_end - m_stream.avail_in;
        if (result == Z_STREAM_END) {
            readMemberEnd();
            break;
        }
        if (result == Z_BUF_ERROR)
            continue; // needs more input; the loop refills or reports the end
        if (result != Z_OK) {
            fail(m_stream.msg ? m_stream.msg : zError(result));
            break;
        }
    }
    return produced;
}

// Compares the trailer with the running CRC and length, then parses the next header into
// m_pendingHeader. Earlier blocks of the member have been returned before this check runs, so a
// caller that wants only verified data must hold it back until the member has ended.
bool GzMemberReader::readMemberEnd()
{
    unsigned char bytes[8]; // CRC32, ISIZE
    if (!nextBytes(bytes, sizeof bytes)) {
        if (m_inputError)
            failOnInput();
        else
            fail(kUnexpectedEnd);
        return false;
    }
    korvo::wire::ByteReader trailer(bytes, sizeof bytes);
    const std::uint32_t crc = trailer.u32le();
    const std::uint32_t size = trailer.u32le();
    if (crc != m_crc || size != m_size) {
        fail(zError(Z_DATA_ERROR));
        return false;
    }
    // At the plain end of an archive no byte is left: the header parse gives NotGzip, the state
    // becomes PassThrough, and the next read() finds nothing and sets Finished.
    enterStateAfterHeader(readHeader(m_pendingHeader));
    return true;
}

std::size_t GzMemberReader::readPassThrough(unsigned char* buffer, std::size_t size)
{
    // The bytes that the header parse looked at but did not consume are still in the buffer and
    // come before anything read from the file.
    std::size_t produced = std::min(size, available());
    std::memcpy(buffer, m_buffer.data() + m_position, produced);
    m_position += produced;
    while (produced < size) {
        errno = 0;
        std::size_t got = std::fread(buffer + produced, 1, size - produced, m_input);
        produced += got;
        if (got == 0) {
            if (std::ferror(m_input)) {
                m_inputErrno = errno ? errno : EIO;
                m_inputError = true;
                failOnInput();
            } else {
                m_state = State::Finished;
            }
            break;
        }
    }
    return produced;
}

GzMemberReader::HeaderResult GzMemberReader::readHeader(GzMemberHeader& header)
{
    HeaderResult result = parseHeader(header);
    // Half a header names nothing: an output must not be created from it.
    if (result == HeaderResult::Truncated || result == HeaderResult::InputError)
        header.clear();
    return result;
}

GzMemberReader::HeaderResult GzMemberReader::parseHeader(GzMemberHeader& header)
{
    header.clear();
    // The two ID bytes are only looked at, because input that is not gzip is copied from its first
    // byte on. A single leftover byte counts as NotGzip too.
    std::size_t have = ensureAvailable(2);
    if (m_inputError)
        return HeaderResult::InputError;
    if (have < 2 || m_buffer[m_position] != kGzipId1 || m_buffer[m_position + 1] != kGzipId2)
        return HeaderResult::NotGzip; // nothing consumed: the bytes are passed through
    m_position += 2;
    header.id1 = kGzipId1;
    header.id2 = kGzipId2;

    const HeaderResult cutOff = HeaderResult::Truncated;
    int method = nextByte();
    int flags = method < 0 ? -1 : nextByte();
    // A flags value of -1 covers both missing bytes, as the flags are not read once the method is
    // missing.
    if (flags < 0)
        return m_inputError ? HeaderResult::InputError : cutOff;
    header.method = static_cast<unsigned char>(method);
    header.flags = static_cast<unsigned char>(flags);
    // A reserved flag may announce a field this parser does not know, and then the start of the
    // deflate data could not be found.
    if (header.method != kMethodDeflate || (header.flags & kFlagsReserved) != 0)
        return HeaderResult::Bad;

    unsigned char restBytes[kFixedHeaderSize - 4]; // MTIME (4), XFL, OS
    if (!nextBytes(restBytes, sizeof restBytes))
        return m_inputError ? HeaderResult::InputError : cutOff;
    korvo::wire::ByteReader rest(restBytes, sizeof restBytes);
    header.modificationTime = rest.u32le();
    header.extraFlags = rest.u8();
    header.operatingSystem = rest.u8();

    // The optional fields follow one another in this fixed order, and the first one cut off stops
    // the parsing of the rest.
    bool complete = true;
    if (header.flags & kFlagExtra)
        complete =
            nextU16le(header.extraLength) && skipBytes(header.extraLength, &header.extra, kKeptFieldLength);
    if (complete && (header.flags & kFlagName))
        complete = readText(header.name, &header.fullName, kMaxStoredNameLength, &header.fullNameTooLong);
    if (complete && (header.flags & kFlagComment))
        complete = readText(header.comment, nullptr, 0, nullptr);
    if (complete && (header.flags & kFlagHeaderCrc))
        complete = nextU16le(header.headerCrc);
    if (!complete)
        return m_inputError ? HeaderResult::InputError : cutOff;
    return HeaderResult::Member;
}

void GzMemberReader::enterStateAfterHeader(HeaderResult result)
{
    switch (result) {
    case HeaderResult::Member:
        // The stream, the CRC and the length start anew for each member, so a trailer is compared
        // with its own member only.
        if (inflateReset(&m_stream) != Z_OK) {
            fail(zError(Z_STREAM_ERROR));
            return;
        }
        m_crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
        m_size = 0;
        m_state = State::Member;
        return;
    case HeaderResult::NotGzip:
        m_state = State::PassThrough;
        return;
    case HeaderResult::Bad:
        m_state = State::BadHeader;
        return;
    case HeaderResult::Truncated:
        // A member cut off in its header is a truncated archive, not the end of one.
        fail(kUnexpectedEnd);
        return;
    case HeaderResult::InputError:
        failOnInput();
        return;
    }
}

// Moves the unread bytes to the front to make room, then refills. count must not exceed the buffer
// size: refill() returns true on a full buffer, so the loop would not end.
std::size_t GzMemberReader::ensureAvailable(std::size_t count)
{
    if (available() >= count)
        return available();
    std::memmove(m_buffer.data(), m_buffer.data() + m_position, available());
    m_end = available();
    m_position = 0;
    while (available() < count && refill()) {
    }
    return available();
}

bool GzMemberReader::refill()
{
    if (m_inputEnded)
        return false;
    // Only a drained buffer starts over at 0; otherwise new bytes are added behind the unread
    // ones.
    if (m_position == m_end)
        m_position = m_end = 0;
    if (m_end == m_buffer.size())
        return true; // already full
    // Cleared so that an errno left by an earlier call is not reported for this read; EIO stands
    // in when the system sets none.
    errno = 0;
    std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_input);
    if (got == 0) {
        if (std::ferror(m_input)) {
            m_inputErrno = errno ? errno : EIO;
            m_inputError = true;
        }
        m_inputEnded = true;
        return false;
    }
    m_end += got;
    return true;
}

int GzMemberReader::nextByte()
{
    if (available() == 0 && !refill())
        return -1;
    return m_buffer[m_position++];
}

bool GzMemberReader::nextBytes(unsigned char* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const int byte = nextByte();
        if (byte < 0)
            return false;
        out[i] = static_cast<unsigned char>(byte);
    }
    return true;
}

bool GzMemberReader::nextU16le(std::uint16_t& value)
{
    unsigned char bytes[2];
    if (!nextBytes(bytes, sizeof bytes))
        return false;
    value = korvo::wire::ByteReader(bytes, sizeof bytes).u16le();
    return true;
}

// Consumes count bytes even when fewer are kept: an extra field of 300 bytes leaves 255 in keep
// and moves the position by 300.
bool GzMemberReader::skipBytes(std::size_t count, std::string* keep, std::size_t keepLimit)
{
    while (count > 0) {
        if (available() == 0 && !refill())
            return false;
        std::size_t chunk = std::min(count, available());
        if (keep && keep->size() < keepLimit) {
            std::size_t kept = std::min(chunk, keepLimit - keep->size());
            auto first = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_position);
            keep->append(first, first + static_cast<std::ptrdiff_t>(kept));
        }
        m_position += chunk;
        count -= chunk;
    }
    return true;
}

// Reads on to the terminating zero even after both limits are reached, because the next header
// field starts right behind it.
bool GzMemberReader::readText(std::string& kept, std::string* whole, std::size_t wholeLimit,
                              bool* wholeTooLong)
{
    for (;;) {
        int byte = nextByte();
        if (byte < 0)
            return false;
        if (byte == 0)
            return true;
        char c = static_cast<char>(byte);
        if (kept.size() < kKeptFieldLength)
            kept.push_back(c);
        if (whole) {
            if (whole->size() < wholeLimit)
                whole->push_back(c);
            else
                *wholeTooLong = true;
        }
    }
}

// Failed is a final state: later read() calls return 0 without touching the error text.
void GzMemberReader::fail(const std::string& message)
{
    m_errorText = m_inputName + ": " + message;
    m_state = State::Failed;
}

void GzMemberReader::failOnInput()
{
    fail(std::strerror(m_inputErrno));
}

} // namespace edspacker
