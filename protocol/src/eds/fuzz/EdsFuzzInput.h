#pragma once
// The fuzz targets' input file: the bytes of one input, written where the
// analyser reads them (one name per process) and removed again when the
// input has been read, so that no run leaves a file behind.

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace eds::fuzz {

class InputFile
{
public:
    InputFile(const uint8_t* data, size_t size)
        : m_path(QDir::tempPath() + QStringLiteral("/eds-analysis-fuzz-%1.eds").arg(getpid()))
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
            std::abort();
    }
    ~InputFile() { QFile::remove(m_path); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace eds::fuzz
