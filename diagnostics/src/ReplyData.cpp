// Bounded little-endian reads of reply data, through the wire reader.

#include "ReplyData.h"

#include "wire/ByteReader.h"

namespace cipprobe {

namespace {

// A reader standing at `offset`; failed when the offset lies past the end.
korvo::wire::ByteReader readerAt(const uint8_t* bytes, size_t size, size_t offset)
{
    korvo::wire::ByteReader reader(bytes, size);
    reader.seek(offset);
    return reader;
}

} // namespace

uint8_t ReplyData::u8(size_t offset) const
{
    return readerAt(m_bytes, m_size, offset).u8();
}

uint16_t ReplyData::u16(size_t offset) const
{
    return readerAt(m_bytes, m_size, offset).u16le();
}

uint32_t ReplyData::u32(size_t offset) const
{
    return readerAt(m_bytes, m_size, offset).u32le();
}

bool ReplyData::copy(size_t offset, size_t width, void* out) const
{
    return readerAt(m_bytes, m_size, offset).bytes(out, width);
}

} // namespace cipprobe
