// The buffered file of the item store.

#include "CAppFile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

// Defaulted here, where QFile and QSaveFile are complete types, because the header only declares
// them and a unique_ptr needs the full type to delete its object.
CAppFile::CAppFile() = default;
CAppFile::~CAppFile() = default;

// The new file object moves into its member only once it has opened, so a failed Open leaves the
// object closed and ready for another try.
bool CAppFile::Open(const QString& fileName, bool forWriting)
{
    if (m_bOpen)
        return false;
    m_nValid = m_nOffset = 0;
    if (forWriting) {
        auto writer = std::make_unique<QSaveFile>(fileName);
        if (!writer->open(QIODevice::WriteOnly))
            return false;
        m_pWriter = std::move(writer);
    } else {
        auto reader = std::make_unique<QFile>(fileName);
        if (!reader->open(QIODevice::ReadOnly))
            return false;
        m_pReader = std::move(reader);
    }
    m_bOpen = 1;
    return true;
}

// Overwrites the whole buffer, so Read calls it only when offset and valid count are equal.
// QFile's -1 on error is clamped to 0 and ends reading as the end of the file does.
bool CAppFile::Fill()
{
    m_nOffset = 0;
    m_nValid = std::max<int64_t>(0, m_pReader->read(reinterpret_cast<char*>(m_abyBuffer), kBufferSize));
    return m_nValid > 0;
}

// Reading 20000 bytes from an empty buffer copies 16384, refills, then copies 3616 and keeps the
// rest for the next call.
int64_t CAppFile::Read(void* buffer, int64_t count)
{
    if (!buffer || !m_bOpen || !m_pReader || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t copied = 0;
    while (copied < count) {
        if (m_nOffset == m_nValid && !Fill())
            break;
        const int64_t part = std::min(count - copied, m_nValid - m_nOffset);
        std::memcpy(out + copied, m_abyBuffer + m_nOffset, size_t(part));
        m_nOffset += part;
        copied += part;
    }
    return copied;
}

uint8_t CAppFile::ReadByte()
{
    uint8_t byte = 0;
    return Read(&byte, 1) == 1 ? byte : 0;
}

void CAppFile::Rewind()
{
    if (m_bOpen && m_pReader)
        m_pReader->seek(0);
    // Equal offsets force a refill; otherwise the next Read would still serve bytes from the old
    // position.
    m_nValid = m_nOffset = 0;
}

bool CAppFile::Write(const void* bytes, int64_t count)
{
    if (!m_bOpen || !m_pWriter)
        return false;
    return count <= 0 || m_pWriter->write(static_cast<const char*>(bytes), count) == count;
}

int64_t CAppFile::Remaining() const
{
    if (!m_bOpen || !m_pReader)
        return 0;
    // The system position runs ahead of the caller by what is still buffered. After 4 bytes of a
    // 20000-byte file, that is 20000 - 16384 + (16384 - 4) = 19996.
    return m_pReader->size() - m_pReader->pos() + (m_nValid - m_nOffset);
}

bool CAppFile::Close()
{
    if (!m_bOpen)
        return true;
    m_bOpen = 0;
    m_nValid = m_nOffset = 0;
    bool closed = true;
    if (m_pWriter)
        closed = m_pWriter->commit();
    m_pWriter.reset();
    m_pReader.reset();
    return closed;
}

void CAppFile::Discard()
{
    if (m_pWriter)
        m_pWriter->cancelWriting();
    m_pWriter.reset();
    m_pReader.reset();
    m_bOpen = 0;
    m_nValid = m_nOffset = 0;
}
