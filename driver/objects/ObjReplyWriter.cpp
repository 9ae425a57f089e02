// Message Router replies written field by field into a bounded buffer.

#include "ObjReplyWriter.h"

#include "wire/CipVocabulary.h"

#include "wire/ByteOrder.h"

#include <cstring>

namespace {

// Builds a reply front to back in the caller's buffer, starting with a success header that an
// error can later overwrite. The descriptor's length is read once as the capacity and is set to
// the written size only at the end. A field that does not fit sets a sticky overflow flag, so
// callers can put all fields unchecked and let Finish decide.
constexpr uint32_t kReplyHeaderSize = 4;

void WriteHeader(uint8_t* out, uint8_t service, uint8_t generalStatus)
{
    out[0] = static_cast<uint8_t>(service | korvo::cip::kReplyBit);
    out[1] = 0;
    out[2] = generalStatus;
    out[3] = 0;
}

} // namespace

ObjReplyWriter::ObjReplyWriter(ObjReplyDescriptor& reply, uint8_t service)
    : m_reply(reply), m_service(service), m_capacity(reply.lpbyBuffer == nullptr ? 0 : reply.wLength)
{
    if (m_capacity < kReplyHeaderSize) {
        m_overflow = true;
        return;
    }
    WriteHeader(m_reply.lpbyBuffer, service, korvo::cip::status::kSuccess);
    m_length = kReplyHeaderSize;
}

void ObjReplyWriter::PutBytes(const uint8_t* bytes, uint32_t count)
{
    // The subtraction cannot wrap, because m_length stays within m_capacity while m_overflow is
    // clear. With capacity 10 and length 8, a count of 3 fails and nothing of it is written.
    if (m_overflow || count > m_capacity - m_length) {
        m_overflow = true;
        return;
    }
    if (count != 0)
        std::memcpy(m_reply.lpbyBuffer + m_length, bytes, count);
    m_length += count;
}

void ObjReplyWriter::PutZeros(uint32_t count)
{
    if (m_overflow || count > m_capacity - m_length) {
        m_overflow = true;
        return;
    }
    std::memset(m_reply.lpbyBuffer + m_length, 0, count);
    m_length += count;
}

void ObjReplyWriter::PutU8(uint8_t value)
{
    PutBytes(&value, 1);
}

void ObjReplyWriter::PutU16(uint16_t value)
{
    uint8_t bytes[2];
    korvo::wire::StoreU16Le(bytes, value);
    PutBytes(bytes, sizeof bytes);
}

void ObjReplyWriter::PutU32(uint32_t value)
{
    uint8_t bytes[4];
    korvo::wire::StoreU32Le(bytes, value);
    PutBytes(bytes, sizeof bytes);
}

int ObjReplyWriter::Finish()
{
    if (m_overflow)
        return FinishError(korvo::cip::status::kReplyDataTooLarge);
    m_reply.wLength = static_cast<uint16_t>(m_length);
    return 1;
}

int ObjReplyWriter::FinishError(uint8_t generalStatus)
{
    // m_reply.wLength still holds the capacity here, which the status reply needs for its own size
    // check.
    return OBJ_WriteStatusReply(m_reply, m_service, generalStatus);
}

int OBJ_WriteStatusReply(ObjReplyDescriptor& reply, uint8_t service, uint8_t generalStatus)
{
    if (reply.lpbyBuffer == nullptr || reply.wLength < kReplyHeaderSize) {
        // Without room for a header the reply is empty, yet the result is still 1.
        reply.wLength = 0;
        return 1;
    }
    WriteHeader(reply.lpbyBuffer, service, generalStatus);
    reply.wLength = kReplyHeaderSize;
    return 1;
}
