#pragma once
// The file a fuzz target of a file reader hands to it: one per process in the
// temporary folder, rewritten with each input and removed at exit.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

class FuzzFile
{
public:
    explicit FuzzFile(const QString& suffix)
        : m_path(QDir::tempPath() + QStringLiteral("/korvo-fuzz-%1%2").arg(getpid()).arg(suffix))
    {
    }
    ~FuzzFile() { QFile::remove(m_path); }

    const QString& path() const { return m_path; }

    void write(const uint8_t* data, size_t size) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size))
            std::abort();
    }

private:
    QString m_path;
};
