#pragma once
// A file of the item store: read through a 16384-byte buffer, so that the
// records of a store are never read byte by byte from the system; written
// into a temporary file that only replaces the named file when it is
// committed, so that a failed save leaves the previous file whole.

#include <QString>

#include <cstdint>
#include <memory>

class QFile;
class QSaveFile;

class CAppFile
{
public:
    static constexpr int64_t kBufferSize = 0x4000;

    CAppFile();
    virtual ~CAppFile();
    CAppFile(const CAppFile&) = delete;
    CAppFile& operator=(const CAppFile&) = delete;

    // Opens the file for reading, or a temporary beside it for writing;
    // fails when a file is already open.
    bool Open(const QString& fileName, bool forWriting);
    // Copies up to `count` bytes; fewer at the end of the file, 0 for a null
    // buffer or with no file open.
    int64_t Read(void* buffer, int64_t count);
    // The next byte; 0 at the end or with no file open.
    uint8_t ReadByte();
    // Back to the start of an open file; the read buffer is emptied always.
    void Rewind();
    bool Write(const void* bytes, int64_t count);
    // Bytes of the open file not read yet (read mode).
    int64_t Remaining() const;
    // Closes an open file: a file being written replaces the named file now;
    // false when that fails (the named file is then as it was).
    virtual bool Close();
    // Closes without replacing the named file by what was written.
    void Discard();
    bool IsOpen() const { return m_bOpen != 0; }

private:
    bool Fill();

    uint8_t m_abyBuffer[kBufferSize];
    int64_t m_nValid = 0;
    int64_t m_nOffset = 0;
    int32_t m_bOpen = 0;
    std::unique_ptr<QFile> m_pReader;
    std::unique_ptr<QSaveFile> m_pWriter;
};
