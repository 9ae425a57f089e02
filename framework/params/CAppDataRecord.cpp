/*
 * Packs values into a byte block and takes them out again at a running bit offset. SetModeLoad
 * picks the direction and rewinds; each Do then moves one value and advances the offset, so
 * loading must ask for the same bit counts in the same order as saving did. Saving grows the block
 * as needed, while loading raises if it is too short. Both Do methods rest on CopyData for the
 * bits.
 */
#include "CAppDataRecord.h"

#include "CAppEmptyProfile.h"
#include "CAppException.h"
#include "CAppVariant.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <algorithm>

KEL_IMPLEMENT_ROOT_DYNCREATE(CAppDataRecord)

KEL_IMPLEMENT_EMPTY_PROFILE(CAppDataRecord)

CAppDataRecord::CAppDataRecord(int load) : m_bLoad(load != 0) {}

CAppDataRecord::~CAppDataRecord() = default;

void CAppDataRecord::SetModeLoad(int load)
{
    m_bLoad = load != 0;
    // The block is kept, so what was just saved can be loaded again from its first bit.
    m_dwBitOffset = 0;
}

namespace {
constexpr unsigned kSizeErrorText = 57870;
constexpr unsigned kMaxValueBits = 32;

unsigned bytesFor(quint64 bitCount)
{
    // Rounds up to whole bytes: 8 bits give 1, 9 bits give 2.
    return static_cast<unsigned>((bitCount + 7) / 8);
}

// The value read into a variant: integer types keep their type (a 64-bit
// one takes the 32 bits zero-extended); any other (text, empty, real)
// becomes an unsigned 32-bit value.
CAppVariant withType(quint16 type, quint32 number)
{
    switch (type) {
    case CAppVariant::VT_I1:
        return CAppVariant(static_cast<qint8>(number));
    case CAppVariant::VT_UI1:
        return CAppVariant(static_cast<quint8>(number));
    case CAppVariant::VT_I2:
        return CAppVariant(static_cast<qint16>(number));
    case CAppVariant::VT_UI2:
        return CAppVariant(static_cast<quint16>(number));
    case CAppVariant::VT_I4:
    case CAppVariant::VT_INT:
        return CAppVariant(static_cast<qint32>(number));
    case CAppVariant::VT_I8:
        return CAppVariant(static_cast<qint64>(number));
    case CAppVariant::VT_UI8:
        return CAppVariant(static_cast<quint64>(number));
    default:
        return CAppVariant(number);
    }
}
} // namespace

void CAppDataRecord::SetData(const QByteArray& bytes)
{
    m_data = bytes;
}

void CAppDataRecord::SetData(const char* bytes, int length)
{
    // A null pointer or a length of 0 or less empties the block.
    m_data = bytes && length > 0 ? QByteArray(bytes, length) : QByteArray();
}

void CAppDataRecord::GetData(QByteArray& bytes) const
{
    bytes = m_data;
}

void CAppDataRecord::GetData(char* bytes, int length) const
{
    if (!bytes || length < m_data.size())
        KEL_THROW(QStringLiteral("GetData Error"));
    std::copy(m_data.cbegin(), m_data.cend(), bytes);
}

void CAppDataRecord::CopyData(char* destination, const char* source, unsigned destinationBit,
                              unsigned sourceBit, unsigned bitCount)
{
    for (unsigned i = 0; i < bitCount; ++i) {
        const unsigned from = sourceBit + i;
        const unsigned to = destinationBit + i;
        // Bit 10 is bit 2 of byte 1: 10 / 8 is 1 and 10 % 8 is 2.
        const bool set = (static_cast<quint8>(source[from / 8]) >> (from % 8)) & 1;
        const quint8 mask = static_cast<quint8>(1u << (to % 8));
        quint8 byte = static_cast<quint8>(destination[to / 8]);
        byte = set ? (byte | mask) : (byte & ~mask);
        destination[to / 8] = static_cast<char>(byte);
    }
}

quint32 CAppDataRecord::SwabData(quint32 value, unsigned bitCount)
{
    if (bitCount != 16 && bitCount != 24 && bitCount != 32)
        return value;
    quint32 result = 0;
    // Takes bytes from the low end and pushes them in from the right: 0x1234 with 16 bits gives
    // 0x34, then 0x3412.
    for (unsigned i = 0; i < bitCount / 8; ++i)
        result = (result << 8) | ((value >> (8 * i)) & 0xFF);
    return result;
}

void CAppDataRecord::Do(CAppVariant& value, unsigned bitCount, int swap)
{
    if (bitCount == 0)
        return;
    const unsigned start = m_dwBitOffset;
    // The offset moves before the checks, so it has advanced even when the call raises.
    m_dwBitOffset += bitCount;
    // The count is rounded up to bytes first: 25 to 32 bits give 32 and pass, 33 bits give 40 and
    // raise.
    if (bytesFor(bitCount) * 8 > kMaxValueBits)
        KEL_THROW(kSizeErrorText);
    // Six bits from bit 5 end at bit 11 and need 2 bytes. The sum is made in 64 bits so that it
    // cannot wrap.
    const unsigned endByte = bytesFor(quint64(start) + bitCount);
    // Zeroed because loading fills just bitCount bits and the rest must read as 0.
    char word[4] = {};
    if (!m_bLoad) {
        // Grows but never shrinks; new bytes are zero, so bits passed over by Shift read as 0
        // there.
        if (static_cast<unsigned>(m_data.size()) < endByte)
            m_data.resize(endByte, '\0');
        quint32 number = value.ToULong();
        if (swap)
            number = SwabData(number, bitCount);
        // Little-endian order puts bit 0 of the number at bit 0 of the word, as CopyData counts,
        // on any host.
        korvo::wire::ByteWriter(word, sizeof word).u32le(number);
        CopyData(m_data.data(), word, start, 0, bitCount);
        return;
    }
    if (static_cast<unsigned>(m_data.size()) < endByte)
        KEL_THROW(kSizeErrorText);
    CopyData(word, m_data.constData(), 0, start, bitCount);
    quint32 number = korvo::wire::ByteReader(word, sizeof word).u32le();
    if (swap)
        number = SwabData(number, bitCount);
    // There is no sign extension: 4 bits holding 0xF load into a VT_I1 value as 15, not -1.
    value = withType(value.GetType(), number);
}

void CAppDataRecord::Do(QByteArray& bytes, unsigned bitCount, int swap)
{
    (void)swap;
    if (bitCount == 0)
        return;
    const unsigned start = m_dwBitOffset;
    m_dwBitOffset += bitCount;
    const unsigned valueBytes = bytesFor(bitCount);
    const unsigned endByte = bytesFor(quint64(start) + bitCount);
    if (m_bLoad) {
        if (static_cast<unsigned>(m_data.size()) < endByte)
            KEL_THROW(kSizeErrorText);
        // Starts zeroed, so spare bits stay 0: 12 bits give 2 bytes, the upper half of the second
        // being 0.
        bytes = QByteArray(valueBytes, '\0');
        CopyData(bytes.data(), m_data.constData(), 0, start, bitCount);
        return;
    }
    // Checked before the block grows, so a source that is too short leaves the block as it was.
    if (static_cast<unsigned>(bytes.size()) < valueBytes)
        KEL_THROW(kSizeErrorText);
    if (static_cast<unsigned>(m_data.size()) < endByte)
        m_data.resize(endByte, '\0');
    CopyData(m_data.data(), bytes.constData(), start, 0, bitCount);
}
