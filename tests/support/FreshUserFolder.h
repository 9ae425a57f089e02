#pragma once
// A fresh user folder for one start of a program as a user starts it: home
// and the XDG folders (configuration, data, cache, state, runtime) in one
// temporary folder, so that the registry store, the stored data and the
// single-instance lock are this test's own and no other run's.

#include "TestSupport.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <map>
#include <optional>

namespace korvo::test {

class FreshUserFolder
{
public:
    FreshUserFolder();
    // The variables this process had before apply() are set back.
    ~FreshUserFolder();
    FreshUserFolder(const FreshUserFolder&) = delete;
    FreshUserFolder& operator=(const FreshUserFolder&) = delete;

    QString root() const;
    QString home() const;       // <root>/home
    QString configHome() const; // <home>/.config
    QString dataHome() const;   // <home>/.local/share
    QString runtime() const;    // <root>/run, mode 0700
    // Where the registry store lives when nothing else names it.
    QString registryFile() const; // <configHome>/korvo/registry.ini
    // The stored-data folder the installer's values name.
    QString storedData() const; // <dataHome>/korvo

    // The environment of a program started in this folder: `base` with the
    // folders' variables set and the test switches of the console (a named
    // registry store, scripted boxes) taken out.
    QProcessEnvironment
    environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    // The same variables for this process, for a program started in it.
    void apply();

private:
    ScopedTempDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_former;
};

} // namespace korvo::test
