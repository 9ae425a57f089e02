// The loaded file of an address, from the dynamic loader.

#include "ModuleFile.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace korvo::module {

QString FileContaining(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

QString FolderContaining(const void* address)
{
    const QString file = FileContaining(address);
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace korvo::module
