#pragma once
// The IEC syntax library as the item browser uses it: loaded by its
// absolute path from a given folder (the browser's own), never by a bare
// name, with its "nValidateItem" resolved by name.

#include "IecSyntaxExports.h"

#include <QLibrary>
#include <QString>

namespace itembrowser {

inline constexpr char16_t kIecLibraryFile[] = u"libKORVO_IecSyntax.so";

class IecLibrary
{
public:
    enum class LoadResult { Loaded, LibraryMissing, SymbolMissing };

    IecLibrary() = default;
    ~IecLibrary();
    IecLibrary(const IecLibrary&) = delete;
    IecLibrary& operator=(const IecLibrary&) = delete;

    LoadResult Load(const QString& folder);
    void Unload();
    // Null until loaded.
    PFN_nValidateItem Validate() const { return m_pfnValidate; }

private:
    QLibrary m_library;
    PFN_nValidateItem m_pfnValidate = nullptr;
};

} // namespace itembrowser
