#pragma once
// A byte stream over a disk file, reading through a buffer of fixed size and
// writing straight to the file. A file opened for writing is written beside
// the old one and takes its place only when it is closed, so a save that
// fails half-way leaves the old file whole.

#include "CAppToolsBinStream.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>
#include <QFileDevice>

#include <memory>

class KORVO_KEL_EXPORT CAppToolsBin::File : public CAppToolsBin::Stream
{
public:
    explicit File(quint32 readBufferBytes = 4096);
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Write: creates the file anew; read: opens an existing one. Answers
    // false when the system refuses; an open stream raises "File already open".
    bool Open(const QString& fileName, bool write);
    // Closes; a written file then replaces the old one, and a failure to do
    // so raises. A stream destroyed while open for writing drops what it
    // wrote and leaves the old file as it was.
    void Close();
    bool IsOpen() const { return m_bOpen; }

    void RemoveAll() override;
    quint32 GetPosition() override;
    quint32 GetLength() override;
    void Seek(quint32 offset) override;
    quint32 _Read(void* destination, quint32 count) override;
    void _Write(const void* source, quint32 count) override;

private:
    // Checked at every field the binary stream reads: the test stays inline.
    void RequireOpen() const
    {
        if (!m_bOpen)
            RaiseNotOpen();
    }
    [[noreturn]] static void RaiseNotOpen();

    std::unique_ptr<QFileDevice> m_file;
    bool m_bOpen = false;
    QByteArray m_readBuffer;
    quint32 m_nBuffered = 0;
    quint32 m_nBufferIndex = 0;
    quint32 m_nLength = 0;
    // The device's place, kept here: asking the device costs a call through
    // its layers at every field the binary stream reads.
    qint64 m_nFilePos = 0;
};
