// Loading of a protocol library.

#include "CAccessDLLBase.h"

#include "ConsoleStrings.h"
#include "ProtocolBindingHost.h"

#include "CAppFormat.h"
#include "CAppTools.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr unsigned kCannotLoadId = 33033;
constexpr unsigned kFunctionNotFoundId = 32119;
} // namespace

CAccessDLLBase::CAccessDLLBase(ProtocolBindingHost& host, const QString& fileName)
    : m_host(host), m_strFileName(fileName)
{
}

CAccessDLLBase::~CAccessDLLBase()
{
    // QLibrary's own destructor leaves a loaded library in the process, so the unload has to be
    // made here. It does nothing more when Resolve has already unloaded.
    Unload();
}

QString CAccessDLLBase::LibraryPath(const QString& programFolder, const QString& fileName)
{
    QString base = fileName;
    // The suffix is matched in any case: "Abc.DLL" and "abc.dll" lose four characters and give
    // libAbc.so and libabc.so, while a name without the suffix is used whole.
    if (base.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    // The name has to be a bare file name. A separator, "..", a name that is empty once the suffix
    // is gone (".dll"), or an unknown program folder gives an empty path, which Load treats as a
    // failed load.
    if (base.isEmpty() || base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\')) ||
        base.contains(QStringLiteral("..")) || programFolder.isEmpty())
        return QString();
    return QDir(QFileInfo(programFolder).absoluteFilePath())
        .filePath(QStringLiteral("lib") + base + QStringLiteral(".so"));
}

int CAccessDLLBase::Load(bool showMessages)
{
    if (IsLoaded())
        return 1;
    const QString path = LibraryPath(m_host.programFolder(), m_strFileName);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        m_library.setFileName(path);
        // The tables chained so far are noted before loading, because the library chains its own
        // from code that runs inside load(). Taken afterwards, the list could not tell the new
        // table from the old ones.
        const auto before = CAppTools::ChainedStringTables();
        if (m_library.load()) {
            TakeChainedResources(before);
            return 1;
        }
        m_strLoadError = m_library.errorString();
    } else {
        m_strLoadError = QStringLiteral("No library file at the program folder.");
    }
    if (showMessages)
        m_host.showMessage(ConsoleString(kCannotLoadId) + (path.isEmpty() ? m_strFileName : path) +
                               QStringLiteral(" !"),
                           ConsoleMessageIcon::Error);
    return 0;
}

int CAccessDLLBase::Resolve(const char* name, void** slot, bool required)
{
    *slot = IsLoaded() ? reinterpret_cast<void*>(m_library.resolve(name)) : nullptr;
    if (*slot || !required)
        return 1;
    // After this the addresses resolved earlier from the same library may no longer be called, so
    // a caller that collects them has to drop them when it gets 0.
    Unload();
    m_host.showMessage(CAppFormat::Format(ConsoleString(kFunctionNotFoundId), {name, m_strFileName}),
                       ConsoleMessageIcon::Error);
    return 0;
}

void CAccessDLLBase::TakeChainedResources(const QList<const char* (*)(unsigned)>& before)
{
    // The first table that was not in the earlier list is taken as the library's. If there is
    // none, m_resources stays empty and GetResources answers null.
    for (const auto table : CAppTools::ChainedStringTables()) {
        if (!before.contains(table)) {
            m_resources.emplace(
                table, CResourceModule::RootOfChainedFolder(CAppTools::ChainedResourceFolder(table)));
            return;
        }
    }
}

void CAccessDLLBase::Unload()
{
    // Unloading comes first so that the library can unchain its table itself; what is still
    // chained afterwards is removed below by the pointer kept in m_resources, which is therefore
    // reset last.
    if (m_library.isLoaded())
        m_library.unload();
    // A table left chained would point into the unloaded library.
    if (m_resources && CAppTools::ChainedStringTables().contains(m_resources->GetStringTable()))
        CAppTools::UnchainModuleResources(m_resources->GetStringTable());
    m_resources.reset();
}
