#pragma once
// The registry store's file form: one [key path] section per key, values as
//   "name"="text"   or   "name"=dword:0000002a
// Key paths and value names compare without regard to case, as in the registry.

#include "RegistryValue.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace korvo::registry {

class RegistryFile
{
public:
    // Nothing, with the line and the reason in error, when the text is not in this form.
    static std::optional<RegistryFile> parse(const QString& text, QString* error);
    QString toText() const;

    // A key exists when it has a section or a key below it has one.
    bool hasKey(const QString& keyPath) const;
    const RegistryValue* value(const QString& keyPath, const QString& name) const;
    void setValue(const QString& keyPath, const QString& name, const RegistryValue& value);
    bool removeValue(const QString& keyPath, const QString& name);
    void addKey(const QString& keyPath);

private:
    struct Key
    {
        QString path;
        std::vector<std::pair<QString, RegistryValue>> values;
    };
    Key* findKey(const QString& keyPath);
    const Key* findKey(const QString& keyPath) const;

    std::vector<Key> m_keys;
};

} // namespace korvo::registry
