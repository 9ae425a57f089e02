#pragma once
// One protocol library loaded by its file name from the program folder, and
// the lookup of its exports.

#include "CResourceModule.h"

#include <QLibrary>
#include <QString>

#include <optional>

class ProtocolBindingHost;

class CAccessDLLBase
{
public:
    CAccessDLLBase(ProtocolBindingHost& host, const QString& fileName);
    virtual ~CAccessDLLBase();
    CAccessDLLBase(const CAccessDLLBase&) = delete;
    CAccessDLLBase& operator=(const CAccessDLLBase&) = delete;

    // Loads <program folder>/lib<name less ".dll">.so by its absolute path:
    // 1 when loaded; else 0 and, when asked, "Can not load <path> !". The
    // string table and resource folder that the library chains into the
    // framework while it loads become its resources; unloading takes them
    // back out of the framework, should the library leave them chained.
    int Load(bool showMessages);
    // Looks the export up; a missing required one unloads the library and
    // shows message 32119: 0. Else 1, the slot null when it is missing.
    int Resolve(const char* name, void** slot, bool required);

    bool IsLoaded() const { return m_library.isLoaded(); }
    const QString& GetFileName() const { return m_strFileName; }
    // The loaded library's resources; null when it chained none.
    const CResourceModule* GetResources() const { return m_resources ? &*m_resources : nullptr; }
    // The loader's own reason of the last failed load.
    const QString& GetLoadError() const { return m_strLoadError; }
    // The file the name maps to, empty for a name that would leave the
    // program folder.
    static QString LibraryPath(const QString& programFolder, const QString& fileName);

protected:
    void Unload();
    ProtocolBindingHost& m_host;

private:
    void TakeChainedResources(const QList<const char* (*)(unsigned)>& before);

    QLibrary m_library;
    QString m_strFileName;
    QString m_strLoadError;
    std::optional<CResourceModule> m_resources;
};
