#include "CAppTools.h"

#include "COutputInfoInterface.h"
#include "CAppLog.h"
#include "KelStrings.h"

#include <QFile>
#include <QLibrary>
#include <QList>
#include <array>
#include <cstddef>

namespace {

// Character classes that start a new token of a key path.
enum class TokenClass { Dot, Backslash, Name };

TokenClass classOf(QChar c)
{
    if (c == u'.')
        return TokenClass::Dot;
    if (c == u'\\')
        return TokenClass::Backslash;
    return TokenClass::Name;
}

// The string tables and resource folders of the client libraries, in the
// order they were chained behind the framework's own.
struct ModuleResources
{
    const char* (*stringTable)(unsigned);
    QString resourceFolder;
};

QList<ModuleResources>& chainedModules()
{
    static QList<ModuleResources> modules;
    return modules;
}

// The framework's own embedded files.
const QString kFrameworkResourceFolder = QStringLiteral(":/KORVO_Kel/html");

// The list and tree controls here are Qt's, which offer everything that the
// common controls of version 6.0 do; that is the version callers test for.
constexpr quint32 kCommonControlsVersion = 0x60000;

// The version record that a library's "DllGetVersion" fills: five 32-bit
// words, its size in bytes first, then major, minor, build and platform.
// Passed as the words themselves, the type the library's function takes, so
// that the call goes through a pointer of the function's own type.
using DllVersionInfo = std::array<quint32, 5>;
constexpr std::size_t kVersionMajor = 1;
constexpr std::size_t kVersionMinor = 2;

} // namespace

void CAppTools::KeyToPaths(QStringList& paths, QString& key)
{
    const qsizetype last = key.lastIndexOf(u'\\');
    if (last < 0)
        return;
    const QString path = key.left(last);
    qsizetype start = 0;
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i == path.size() || classOf(path.at(i)) != classOf(path.at(i - 1))) {
            paths.append(path.mid(start, i - start));
            start = i;
        }
    }
    key = key.mid(last + 1);
}

QString CAppTools::GetRootKey(const QString& key)
{
    qsizetype i = key.size() - 1;
    while (i >= 0 && key.at(i).isDigit() && key.at(i).unicode() < 0x80)
        --i;
    if (i > 0 && key.at(i) == u'_')
        return key.left(i);
    return key;
}

QString CAppTools::LoadStringW(unsigned id)
{
    const QString own = KelString(id);
    if (!own.isEmpty())
        return own;
    for (const ModuleResources& module : chainedModules()) {
        if (!module.stringTable)
            continue;
        if (const char* text = module.stringTable(id))
            return QString::fromUtf8(text);
    }
    return QString();
}

void CAppTools::LoadXML(unsigned resourceNumber, QString& text)
{
    QStringList folders{kFrameworkResourceFolder};
    for (const ModuleResources& module : chainedModules())
        folders.append(module.resourceFolder);
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        QFile resource(folder + u'/' + QString::number(resourceNumber));
        if (resource.open(QIODevice::ReadOnly)) {
            text = QString::fromLocal8Bit(resource.readAll());
            return;
        }
    }
}

void CAppTools::ChainModuleResources(const char* (*stringTable)(unsigned), const QString& resourceFolder)
{
    chainedModules().append(ModuleResources{stringTable, resourceFolder});
}

void CAppTools::UnchainModuleResources(const char* (*stringTable)(unsigned))
{
    chainedModules().removeIf(
        [stringTable](const ModuleResources& module) { return module.stringTable == stringTable; });
}

QList<const char* (*)(unsigned)> CAppTools::ChainedStringTables()
{
    QList<const char* (*)(unsigned)> tables;
    for (const ModuleResources& module : chainedModules())
        tables.append(module.stringTable);
    return tables;
}

QString CAppTools::ChainedResourceFolder(const char* (*stringTable)(unsigned))
{
    for (const ModuleResources& module : chainedModules()) {
        if (module.stringTable == stringTable)
            return module.resourceFolder;
    }
    return QString();
}

int CAppTools::MessageBoxW(const QString& text, unsigned style)
{
    COutputInfoInterface* host = CAppLog::GetPtr();
    return host ? host->ShowMessageBox(text, style) : 0;
}

quint32 CAppTools::GetDllVersion(const QString& libraryName)
{
    QLibrary library(libraryName);
    if (!library.load())
        return 0;
    using DllGetVersionFunction = qint32 (*)(quint32*);
    auto getVersion = reinterpret_cast<DllGetVersionFunction>(library.resolve("DllGetVersion"));
    quint32 version = 0;
    if (getVersion) {
        DllVersionInfo info{sizeof(DllVersionInfo)};
        if (getVersion(info.data()) >= 0)
            version = (info[kVersionMajor] << 16) + (info[kVersionMinor] & 0xFFFF);
    }
    library.unload();
    return version;
}

quint32 CAppTools::GetCtrlDllVersion()
{
    return kCommonControlsVersion;
}
