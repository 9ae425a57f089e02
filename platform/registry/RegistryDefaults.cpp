// The installer's registry values, from this build's version and folders.

#include "RegistryDefaults.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace korvo::registry {
namespace {

// Builds in memory the values a new store starts with; saving them is left to the caller.
// installerDefaults puts the key paths together and has addSystemValues fill two SYSTEM keys
// alike, with folders taken from the running process and its environment.
QString systemKey()
{
    return QString::fromUtf16(kSystemKey);
}

void addSystemValues(RegistryFile& file, const QString& keyPath)
{
    // This is the folder of whichever process makes the store, and a saved store keeps it as an
    // ordinary value.
    QString programs = installedProgramFolder();
    file.setValue(keyPath, QStringLiteral("Path"), RegistryValue::string(programs));
    file.setValue(keyPath, QStringLiteral("HelpPath"),
                  RegistryValue::string(programs + QStringLiteral("/help/")));
    file.setValue(keyPath, QStringLiteral("StoredDataDirectory"),
                  RegistryValue::string(defaultStoredDataFolder()));
    file.setValue(keyPath, QStringLiteral("sLanguage"), RegistryValue::string(QStringLiteral("ENG")));
    file.setValue(keyPath, QStringLiteral("Service Pack"), RegistryValue::dword(0));
    file.setValue(keyPath, QStringLiteral("MAJOR VERSION"), RegistryValue::dword(KORVO_VERSION_MAJOR));
    file.setValue(keyPath, QStringLiteral("MINOR VERSION"), RegistryValue::dword(KORVO_VERSION_MINOR));
    file.setValue(keyPath, QStringLiteral("REVISION"), RegistryValue::dword(KORVO_VERSION_PATCH));
    file.setValue(keyPath, QStringLiteral("BUILD NUMBER"), RegistryValue::dword(0));
    file.setValue(keyPath, QStringLiteral("VERSION"),
                  RegistryValue::string(QStringLiteral("%1.%2.%3")
                                            .arg(KORVO_VERSION_MAJOR)
                                            .arg(KORVO_VERSION_MINOR)
                                            .arg(KORVO_VERSION_PATCH)));
    file.setValue(keyPath, QStringLiteral("INCREMENTAL BUILD"), RegistryValue::dword(0));
}

} // namespace

QString installedProgramFolder()
{
    std::error_code failure;
    // On Linux this link names the running executable. The error_code form reports failure without
    // throwing, and the current folder then stands in.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure)
        return QDir::currentPath();
    return QString::fromStdString(program.parent_path().string());
}

QString defaultStoredDataFolder()
{
    // An unset variable and an empty one both lead to the default below the home folder.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/korvo");
}

RegistryFile installerDefaults()
{
    RegistryFile file;
    // The patch number is left out: 2.1.4 gives "2.1". The same text must serve as
    // LastInstalledVersion and in the key path, since the one names the other.
    QString version = QStringLiteral("%1.%2").arg(KORVO_VERSION_MAJOR).arg(KORVO_VERSION_MINOR);
    file.setValue(systemKey(), QStringLiteral("LastInstalledVersion"), RegistryValue::string(version));
    addSystemValues(file, systemKey() + QStringLiteral("\\SYSTEM"));
    addSystemValues(file, systemKey() + QLatin1Char('\\') + version + QStringLiteral("\\SYSTEM"));
    file.setValue(QString::fromUtf16(kTraceKey), QStringLiteral("Log"), RegistryValue::dword(0));
    return file;
}

} // namespace korvo::registry
