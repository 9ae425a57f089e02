#pragma once
// Access to the registry store that stands in for the machine's registry
// (HKEY_LOCAL_MACHINE): keys by full path, text and 32-bit values. The store
// is one file, found through KORVO_REGISTRY when set, else
// $XDG_CONFIG_HOME/korvo/registry.ini (~/.config by default); it is created
// with the installer's values when missing, and replaced atomically on writes.

#include "RegistryValue.h"

#include <QString>

namespace korvo::registry {

enum class RegistryStatus {
    Ok,
    KeyMissing,
    ValueMissing,
    StoreUnreadable, // the store exists but cannot be read or is not in its form
};

QString registryStorePath();

// Reads a value of a key; value is left as it was unless the result is Ok.
RegistryStatus queryRegistryValue(const QString& keyPath, const QString& valueName, RegistryValue& value,
                                  QString* error = nullptr);
bool registryKeyExists(const QString& keyPath, QString* error = nullptr);

// Sets a value, creating the key when missing.
bool setRegistryValue(const QString& keyPath, const QString& valueName, const RegistryValue& value,
                      QString* error = nullptr);
bool deleteRegistryValue(const QString& keyPath, const QString& valueName, QString* error = nullptr);

} // namespace korvo::registry
