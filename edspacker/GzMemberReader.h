#pragma once
// Reads an archive of the EDS file encoding member by member: each member's
// header is parsed with every length checked, its raw deflate data inflated and
// checked against the member trailer; input that does not start with a gzip
// header is passed through unchanged.

#include "GzMemberHeader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

namespace edspacker {

class GzMemberReader
{
public:
    // input stays owned by the caller; inputName only names it in error texts.
    GzMemberReader(std::FILE* input, std::string inputName);
    ~GzMemberReader();
    GzMemberReader(const GzMemberReader&) = delete;
    GzMemberReader& operator=(const GzMemberReader&) = delete;

    // Prepares inflate and reads the first member header. False only when zlib
    // cannot be set up; a damaged header shows at the first read.
    bool open();
    const GzMemberHeader& firstHeader() const { return m_firstHeader; }

    // Reads up to size bytes of data. Stops early at the end of a member: the
    // data up to that end is returned and the next member's header waits in
    // pendingHeader(). After a failure, the data read before it is returned
    // and failed() is true.
    std::size_t read(unsigned char* buffer, std::size_t size);

    // The header of the member that follows the data just returned; zeroed when
    // no new header was read since the last markHeaderUsed().
    const GzMemberHeader& pendingHeader() const { return m_pendingHeader; }
    void markHeaderUsed() { m_pendingHeader.clear(); }

    bool failed() const { return m_state == State::Failed; }
    // True once all data has been returned (or after a failure).
    bool finished() const { return m_state == State::Finished || m_state == State::Failed; }
    // "<input>: <zlib's or the system's error text>" of the failure.
    const std::string& errorText() const { return m_errorText; }

private:
    enum class State {
        Member,      // inflating a member
        PassThrough, // copying the rest of the input unchanged
        BadHeader,   // a header that cannot start a member: the next read fails
        Finished,
        Failed,
    };
    enum class HeaderResult { Member, NotGzip, Bad, Truncated, InputError };

    HeaderResult readHeader(GzMemberHeader& header);
    HeaderResult parseHeader(GzMemberHeader& header);
    void enterStateAfterHeader(HeaderResult result);
    bool readMemberEnd();

    std::size_t readMember(unsigned char* buffer, std::size_t size);
    std::size_t readPassThrough(unsigned char* buffer, std::size_t size);

    // Byte access over the input buffer; every read checks what is left.
    std::size_t available() const { return m_end - m_position; }
    std::size_t ensureAvailable(std::size_t count);
    bool refill();
    int nextByte();
    // The next `count` bytes of the input; false when it ends first.
    bool nextBytes(unsigned char* out, std::size_t count);
    // The next two bytes as a little-endian value; false when the input ends first.
    bool nextU16le(std::uint16_t& value);
    bool skipBytes(std::size_t count, std::string* keep, std::size_t keepLimit);
    bool readText(std::string& kept, std::string* whole, std::size_t wholeLimit, bool* wholeTooLong);

    void fail(const std::string& message);
    void failOnInput();

    std::FILE* m_input;
    std::string m_inputName;
    std::vector<unsigned char> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    bool m_inputEnded = false;
    bool m_inputError = false;
    int m_inputErrno = 0;

    z_stream m_stream{};
    bool m_streamReady = false;
    std::uint32_t m_crc = 0;
    std::uint32_t m_size = 0;

    State m_state = State::Finished;
    GzMemberHeader m_firstHeader;
    GzMemberHeader m_pendingHeader;
    std::string m_errorText;
};

} // namespace edspacker
