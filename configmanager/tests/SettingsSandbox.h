#pragma once
// A private registry store and stored-data folder for one test, holding the
// installation settings the parameter access module reads.

#include "RegistryValue.h"

#include "TestSupport.h"

#include <QString>

namespace korvo::test {

class SettingsSandbox
{
public:
    // A store with the SYSTEM values of an installation whose stored data
    // lie in <sandbox>/Data (folder created, with its Config folder), and no
    // configpath.ini yet.
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    static QString systemKey();
    static QString systemValuesKey(); // systemKey() + "\SYSTEM"

    void setSystemValue(const QString& name, const registry::RegistryValue& value);
    void setValue(const QString& key, const QString& name, const registry::RegistryValue& value);
    void removeSystemValue(const QString& name);
    // Replaces the whole store with this text.
    void writeStore(const std::string& text);

    QString root() const;
    QString storedData() const;    // <sandbox>/Data
    QString configFolder() const;  // <sandbox>/Data/Config
    QString configPathIni() const; // <sandbox>/Data/Config/configpath.ini
    // Writes configpath.ini as an 8-bit file with these lines under [SYSTEM].
    void writeConfigPathIni(const std::string& systemLines);

private:
    ScopedTempDir m_dir;
};

} // namespace korvo::test
