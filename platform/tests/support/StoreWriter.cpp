// A program that writes keys into a profile file or values into the registry
// store, as another program sharing the store would; the tests start two at
// once. It waits for a line on its standard input before the first write, so
// that both start writing together, and stops with exit code 1 at the first
// write that reports a failure.
//
//   KorvoStoreWriter profile <file> <prefix> <count>
//   KorvoStoreWriter registry <prefix> <count>     (the store of KORVO_REGISTRY)

#include "PrivateProfile.h"
#include "Registry.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool writeOne(int argc, char** argv, int index, QString& error)
{
    const QString name = QString::fromLocal8Bit(argv[argc - 2]) + QString::number(index);
    const QString value = QString::number(index);
    if (std::strcmp(argv[1], "profile") == 0)
        return korvo::profile::writeProfileString(QString::fromLocal8Bit(argv[2]), QStringLiteral("Written"),
                                                  name, value, &error);
    return korvo::registry::setRegistryValue(QStringLiteral("SOFTWARE\\Written"), name,
                                             korvo::registry::RegistryValue::string(value), &error);
}

} // namespace

int main(int argc, char** argv)
{
    const bool profile = argc == 5 && std::strcmp(argv[1], "profile") == 0;
    const bool registry = argc == 4 && std::strcmp(argv[1], "registry") == 0;
    if (!profile && !registry) {
        std::fprintf(stderr, "usage: %s profile <file> <prefix> <count> | registry <prefix> <count>\n",
                     argv[0]);
        return 2;
    }
    std::string go;
    std::getline(std::cin, go);
    const int count = std::atoi(argv[argc - 1]);
    for (int index = 0; index < count; ++index) {
        QString error;
        if (!writeOne(argc, argv, index, error)) {
            std::fprintf(stderr, "write %d failed: %s\n", index, qPrintable(error));
            return 1;
        }
    }
    return 0;
}
