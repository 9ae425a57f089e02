#pragma once
// The fuzz targets' input file: the bytes of one input, written where the
// analyser reads them (one file per process).

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace eds::fuzz {

inline QString WriteInput(const uint8_t* data, size_t size)
{
    static const QString name = QDir::tempPath() + QStringLiteral("/eds-analysis-fuzz-%1.eds").arg(getpid());
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return name;
}

} // namespace eds::fuzz
