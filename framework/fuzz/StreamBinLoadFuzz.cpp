// Feeds arbitrary bytes to the binary stream reader: a load either gives a
// tree or raises CAppException; anything else (a crash, a sanitizer report,
// another exception) is a finding.

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppStreamBin.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

QString inputFile()
{
    static const QString name = QDir::tempPath() + QStringLiteral("/kel-streambin-fuzz-%1.bin").arg(getpid());
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(inputFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    // Every other run reads the names as 8-bit characters, as older files.
    CAppStreamBin::NonUnicode(size % 2 == 1);
    try {
        std::unique_ptr<CAppParamGroup> root(CAppStreamBin::Load(inputFile()));
    } catch (const CAppException&) {
    }
    CAppStreamBin::NonUnicode(0);
    return 0;
}
