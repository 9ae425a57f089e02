#pragma once
// One protocol library loaded by its file name from the program folder, and
// the lookup of its exports.

#include <QLibrary>
#include <QString>

class ProtocolBindingHost;

class CAccessDLLBase
{
public:
    CAccessDLLBase(ProtocolBindingHost& host, const QString& fileName);
    virtual ~CAccessDLLBase();
    CAccessDLLBase(const CAccessDLLBase&) = delete;
    CAccessDLLBase& operator=(const CAccessDLLBase&) = delete;

    // Loads <program folder>/lib<name less ".dll">.so by its absolute path:
    // 1 when loaded; else 0 and, when asked, "Can not load <path> !".
    int Load(bool showMessages);
    // Looks the export up; a missing required one unloads the library and
    // shows message 32119: 0. Else 1, the slot null when it is missing.
    int Resolve(const char* name, void** slot, bool required);

    bool IsLoaded() const { return m_library.isLoaded(); }
    const QString& GetFileName() const { return m_strFileName; }
    // The loader's own reason of the last failed load.
    const QString& GetLoadError() const { return m_strLoadError; }
    // The file the name maps to, empty for a name that would leave the
    // program folder.
    static QString LibraryPath(const QString& programFolder, const QString& fileName);

protected:
    void Unload();
    ProtocolBindingHost& m_host;

private:
    QLibrary m_library;
    QString m_strFileName;
    QString m_strLoadError;
};
