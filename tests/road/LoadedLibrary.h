#pragma once
// A function of a library the started console has loaded, reached in that
// very library (the same instance, with the state the console gave it) even
// though the library exports only its entry table: the library file's own
// symbol table says where the function lies, the loaded image's base where
// the image is. For the steps whose console command does not exist yet;
// each such step says which command replaces the call.

#include <QString>

namespace korvo::road {

class LoadedLibrary
{
public:
    // The library of that file name (libX.so) among those the process has
    // loaded; not found when the console has not loaded it.
    explicit LoadedLibrary(const QString& fileName);

    bool IsLoaded() const { return !m_path.isEmpty(); }
    // Why the last look-up found nothing.
    const QString& Error() const { return m_error; }

    // The function whose name the demangler gives exactly so
    // ("GetConfigTransfer()", "COnlineSession::GoOnline()"); null when the
    // library is not loaded or carries no such function.
    void* Function(const QString& signature);

    // The same, as a pointer of the function's type. A member function is
    // reached as a free function taking its object first, as the platform's
    // calling convention passes it.
    template <typename Pointer> Pointer FunctionAs(const QString& signature)
    {
        return reinterpret_cast<Pointer>(Function(signature));
    }

private:
    QString m_path;
    quintptr m_base = 0;
    QString m_error;
};

} // namespace korvo::road
