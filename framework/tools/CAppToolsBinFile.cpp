#include "CAppToolsBinFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

CAppToolsBin::File::File(quint32 readBufferBytes)
    : m_readBuffer(static_cast<qsizetype>(qMax<quint32>(readBufferBytes, 1)), '\0')
{
}

CAppToolsBin::File::~File()
{
    // An unfinished write is dropped (the save file is discarded unchanged).
    if (m_file && m_bOpen) {
        if (auto* save = qobject_cast<QSaveFile*>(m_file.get()))
            save->cancelWriting();
        else
            m_file->close();
    }
}

bool CAppToolsBin::File::Open(const QString& fileName, bool write)
{
    if (m_bOpen)
        KEL_THROW(57822);
    m_nBuffered = 0;
    m_nBufferIndex = 0;
    m_nFilePos = 0;
    std::unique_ptr<QFileDevice> file;
    if (write)
        file = std::make_unique<QSaveFile>(fileName);
    else
        file = std::make_unique<QFile>(fileName);
    // Reads go through this stream's own buffer: the device's would only
    // copy the bytes once more.
    if (!file->open(write ? QIODevice::WriteOnly : QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_file = std::move(file);
    m_bOpen = true;
    // Nobody else may write the file while it is read, and this stream
    // tracks its own writes, so the length is not asked of the system
    // at every character of a string read.
    m_nLength = write ? 0 : static_cast<quint32>(qMin<qint64>(m_file->size(), 0xFFFFFFFF));
    return true;
}

void CAppToolsBin::File::Close()
{
    if (!m_bOpen)
        return;
    m_bOpen = false;
    m_nBuffered = 0;
    m_nBufferIndex = 0;
    std::unique_ptr<QFileDevice> file = std::move(m_file);
    if (auto* save = qobject_cast<QSaveFile*>(file.get())) {
        if (!save->commit())
            KEL_THROW(QStringLiteral("%s"), save->errorString());
        return;
    }
    file->close();
}

void CAppToolsBin::File::RaiseNotOpen()
{
    KEL_THROW(57821);
}

void CAppToolsBin::File::RemoveAll()
{
    if (!m_bOpen)
        return;
    if (!m_file->resize(0))
        KEL_THROW(QStringLiteral("%s"), m_file->errorString());
    m_file->seek(0);
    m_nBuffered = 0;
    m_nBufferIndex = 0;
    m_nFilePos = 0;
    m_nLength = 0;
}

quint32 CAppToolsBin::File::GetPosition()
{
    RequireOpen();
    return static_cast<quint32>(m_nFilePos - (m_nBuffered - m_nBufferIndex));
}

quint32 CAppToolsBin::File::GetLength()
{
    RequireOpen();
    return m_nLength;
}

void CAppToolsBin::File::Seek(quint32 offset)
{
    RequireOpen();
    // A place inside the bytes already fetched is served from them: the
    // reader of the binary stream seeks to every field it reads.
    const qint64 bufferStart = m_nFilePos - m_nBuffered;
    if (m_nBuffered > 0 && offset >= bufferStart && offset < bufferStart + m_nBuffered) {
        m_nBufferIndex = static_cast<quint32>(offset - bufferStart);
        return;
    }
    if (!m_file->seek(offset))
        KEL_THROW(QStringLiteral("%s"), m_file->errorString());
    m_nFilePos = offset;
    m_nBuffered = 0;
    m_nBufferIndex = 0;
}

quint32 CAppToolsBin::File::_Read(void* destination, quint32 count)
{
    if (!destination)
        KEL_THROW(57811);
    RequireOpen();
    auto* out = static_cast<unsigned char*>(destination);
    quint32 copied = 0;
    while (copied < count) {
        if (m_nBufferIndex >= m_nBuffered) {
            m_nBufferIndex = 0;
            const qint64 got = m_file->read(m_readBuffer.data(), m_readBuffer.size());
            if (got < 0)
                KEL_THROW(QStringLiteral("%s"), m_file->errorString());
            m_nFilePos += got;
            m_nBuffered = static_cast<quint32>(got);
            if (m_nBuffered == 0)
                break;
        }
        const quint32 step = qMin(count - copied, m_nBuffered - m_nBufferIndex);
        std::memcpy(out + copied, m_readBuffer.constData() + m_nBufferIndex, step);
        m_nBufferIndex += step;
        copied += step;
    }
    return copied;
}

void CAppToolsBin::File::_Write(const void* source, quint32 count)
{
    if (count == 0)
        return;
    if (!source)
        KEL_THROW(57811);
    RequireOpen();
    if (m_file->write(static_cast<const char*>(source), count) != static_cast<qint64>(count))
        KEL_THROW(QStringLiteral("%s"), m_file->errorString());
    m_nFilePos += count;
    m_nLength = static_cast<quint32>(qMax<qint64>(m_nLength, m_nFilePos));
}
