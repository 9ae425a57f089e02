// An arbitrary registry store read as the programs read it: a value of the
// installer's keys and the keys themselves. A store that is not in its form
// is reported unreadable; anything else (a crash, a sanitizer report) is a
// finding.

#include "FuzzFile.h"
#include "Registry.h"
#include "RegistryDefaults.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzFile file = [] {
        FuzzFile store(QStringLiteral(".reg"));
        qputenv("KORVO_REGISTRY", store.path().toLocal8Bit());
        return store;
    }();
    file.write(data, size);
    using namespace korvo::registry;
    RegistryValue value;
    QString error;
    const QString systemKey = QString::fromUtf16(kSystemKey);
    queryRegistryValue(systemKey, QStringLiteral("Path"), value, &error);
    queryRegistryValue(systemKey, QStringLiteral("MAJOR VERSION"), value, &error);
    registryKeyExists(QStringLiteral("SOFTWARE"), &error);
    return 0;
}
