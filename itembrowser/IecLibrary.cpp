// Loading the IEC syntax library.

#include "IecLibrary.h"

#include <QDir>
#include <QFileInfo>

namespace itembrowser {

IecLibrary::~IecLibrary()
{
    Unload();
}

// Releases whatever an earlier call loaded, so each call starts from nothing. A relative folder is
// refused, because it would make the result depend on the current directory.
IecLibrary::LoadResult IecLibrary::Load(const QString& folder)
{
    Unload();
    if (folder.isEmpty() || !QFileInfo(folder).isAbsolute())
        return LoadResult::LibraryMissing;
    const QString path = QDir(folder).absoluteFilePath(QString::fromUtf16(kIecLibraryFile));
    if (!QFileInfo(path).isFile())
        return LoadResult::LibraryMissing;
    m_library.setFileName(path);
    if (!m_library.load())
        return LoadResult::LibraryMissing;
    m_pfnValidate = reinterpret_cast<PFN_nValidateItem>(m_library.resolve("nValidateItem"));
    if (!m_pfnValidate) {
        // Without this a library lacking the function would stay loaded after the failure was
        // reported.
        Unload();
        return LoadResult::SymbolMissing;
    }
    return LoadResult::Loaded;
}

void IecLibrary::Unload()
{
    // Cleared first, because the address is no longer valid once the library is gone.
    m_pfnValidate = nullptr;
    if (m_library.isLoaded())
        m_library.unload();
}

} // namespace itembrowser
