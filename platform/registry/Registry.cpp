// The registry store read whole on every access (it is small and other
// programs may have changed it), created with the installer's values.

#include "Registry.h"

#include "RegistryDefaults.h"
#include "RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace korvo::registry {
namespace {

constexpr qint64 kMaximumStoreBytes = 4 * 1024 * 1024;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool saveStore(const RegistryFile& file, QString* error)
{
    QString path = registryStorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    QByteArray bytes = file.toText().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(path, out.errorString()));
        return false;
    }
    return true;
}

// The store as it is on disk; the installer's values (also written to disk
// when possible) when there is no store yet.
std::optional<RegistryFile> loadStore(QString* error)
{
    QString path = registryStorePath();
    QFile in(path);
    if (!in.exists()) {
        RegistryFile defaults = installerDefaults();
        saveStore(defaults, nullptr);
        return defaults;
    }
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
    std::optional<RegistryFile> store = loadStore(error);
    if (!store)
        return false;
    store->setValue(keyPath, valueName, value);
    return saveStore(*store, error);
}

bool deleteRegistryValue(const QString& keyPath, const QString& valueName, QString* error)
{
    std::optional<RegistryFile> store = loadStore(error);
    if (!store)
        return false;
    if (!store->removeValue(keyPath, valueName)) {
        setError(error, QStringLiteral("value not found: %1 in %2").arg(valueName, keyPath));
        return false;
    }
    return saveStore(*store, error);
}

} // namespace korvo::registry
