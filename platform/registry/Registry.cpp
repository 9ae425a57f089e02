// The registry store read whole on every access (it is small and other
// programs may have changed it), created with the installer's values, and
// changed under its lock so that programs changing it at once keep each
// other's values.

#include "Registry.h"

#include "RegistryDefaults.h"
#include "RegistryFile.h"

#include "LockedFileChange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace korvo::registry {
namespace {

constexpr qint64 kMaximumStoreBytes = 4 * 1024 * 1024;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QByteArray storeBytes(const RegistryFile& file)
{
    return file.toText().toUtf8();
}

// The store as it is on disk, or nothing (with the reason) when it cannot be
// read or is not in its form. Only called for a store that exists.
std::optional<RegistryFile> readStore(const QString& path, QString* error)
{
    QFile in(path);
    if (in.size() > kMaximumStoreBytes) {
        setError(error, QStringLiteral("%1: too large for the settings store").arg(path));
        return std::nullopt;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(path, in.errorString()));
        return std::nullopt;
    }
    QString parseError;
    std::optional<RegistryFile> file = RegistryFile::parse(QString::fromUtf8(in.readAll()), &parseError);
    if (!file)
        setError(error, QStringLiteral("%1: %2").arg(path, parseError));
    return file;
}

// Changes the store under its lock: change gets the store as it is on disk
// (the installer's values when there is none yet) and says whether it changed.
template <typename Change> bool changeStore(QString* error, Change change)
{
    using platform::FileChange;
    QString path = registryStorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return platform::changeFileLocked(
        path,
        [&](bool exists) {
            std::optional<RegistryFile> store = exists ? readStore(path, error) : installerDefaults();
            if (!store)
                return FileChange::refuse();
            const std::optional<bool> changed = change(*store);
            if (!changed)
                return FileChange::refuse();
            return *changed || !exists ? FileChange::replace(storeBytes(*store)) : FileChange::keep();
        },
        error);
}

// The store as it is on disk; the installer's values (also written to disk,
// unless another program made the store meanwhile) when there is none yet.
std::optional<RegistryFile> loadStore(QString* error)
{
    QString path = registryStorePath();
    if (!QFileInfo::exists(path)) {
        std::optional<RegistryFile> made;
        changeStore(nullptr, [&](RegistryFile& store) -> std::optional<bool> {
            made = store;
            return false;
        });
        if (made)
            return made;
        if (!QFileInfo::exists(path))
            return installerDefaults();
    }
    return readStore(path, error);
}

} // namespace

QString registryStorePath()
{
    QString configured = qEnvironmentVariable("KORVO_REGISTRY");
    if (!configured.isEmpty())
        return configured;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/korvo/registry.ini");
}

RegistryStatus queryRegistryValue(const QString& keyPath, const QString& valueName, RegistryValue& value,
                                  QString* error)
{
    std::optional<RegistryFile> store = loadStore(error);
    if (!store)
        return RegistryStatus::StoreUnreadable;
    if (!store->hasKey(keyPath)) {
        setError(error, QStringLiteral("key not found: %1").arg(keyPath));
        return RegistryStatus::KeyMissing;
    }
    const RegistryValue* found = store->value(keyPath, valueName);
    if (!found) {
        setError(error, QStringLiteral("value not found: %1 in %2").arg(valueName, keyPath));
        return RegistryStatus::ValueMissing;
    }
    value = *found;
    return RegistryStatus::Ok;
}

bool registryKeyExists(const QString& keyPath, QString* error)
{
    std::optional<RegistryFile> store = loadStore(error);
    return store && store->hasKey(keyPath);
}

bool setRegistryValue(const QString& keyPath, const QString& valueName, const RegistryValue& value,
                      QString* error)
{
    return changeStore(error, [&](RegistryFile& store) -> std::optional<bool> {
        store.setValue(keyPath, valueName, value);
        return true;
    });
}

bool deleteRegistryValue(const QString& keyPath, const QString& valueName, QString* error)
{
    return changeStore(error, [&](RegistryFile& store) -> std::optional<bool> {
        if (store.removeValue(keyPath, valueName))
            return true;
        setError(error, QStringLiteral("value not found: %1 in %2").arg(valueName, keyPath));
        return std::nullopt;
    });
}

} // namespace korvo::registry
