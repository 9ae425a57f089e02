// The test store and folders of SettingsSandbox.

#include "SettingsSandbox.h"

#include "Registry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace korvo::test {

// The variable comes first, because setSystemValue goes through the registry functions and these
// must find the sandbox's own file. The folders are real ones below the temporary folder, and
// StoredDataDirectory points at them.
SettingsSandbox::SettingsSandbox()
{
    qputenv("KORVO_REGISTRY", (m_dir / "registry.ini").string().c_str());
    std::filesystem::create_directories(m_dir / "Data" / "Config");
    writeStore("[SOFTWARE\\ORVANTA\\KORVO for TZ46KMD27\\SYSTEM]\n");
    setSystemValue("StoredDataDirectory", registry::RegistryValue::string(storedData()));
}

// The variable is shared by the whole process, so two sandboxes must not overlap: the end of one
// would take the store from the other.
SettingsSandbox::~SettingsSandbox()
{
    qunsetenv("KORVO_REGISTRY");
}

QString SettingsSandbox::systemKey()
{
    return QStringLiteral("SOFTWARE\\ORVANTA\\KORVO for TZ46KMD27");
}

QString SettingsSandbox::systemValuesKey()
{
    return systemKey() + QStringLiteral("\\SYSTEM");
}

void SettingsSandbox::setSystemValue(const QString& name, const registry::RegistryValue& value)
{
    setValue(systemValuesKey(), name, value);
}

// A failed write is reported with the store's error text, but the test goes on.
void SettingsSandbox::setValue(const QString& key, const QString& name, const registry::RegistryValue& value)
{
    QString error;
    if (!registry::setRegistryValue(key, name, value, &error))
        ADD_FAILURE() << error.toStdString();
}

void SettingsSandbox::removeSystemValue(const QString& name)
{
    registry::deleteRegistryValue(systemValuesKey(), name);
}

// Writes the file's text directly, without the registry functions, so the caller supplies section
// headers and line ends.
void SettingsSandbox::writeStore(const std::string& text)
{
    writeFileText(m_dir / "registry.ini", text);
}

QString SettingsSandbox::root() const
{
    return QString::fromStdString(m_dir.path().string());
}

QString SettingsSandbox::storedData() const
{
    return root() + QStringLiteral("/Data");
}

QString SettingsSandbox::configFolder() const
{
    return storedData() + QStringLiteral("/Config");
}

QString SettingsSandbox::configPathIni() const
{
    return configFolder() + QStringLiteral("/configpath.ini");
}

void SettingsSandbox::writeConfigPathIni(const std::string& systemLines)
{
    // Each line passed in must bring its own \r\n; "ConfigPath=PLANT1\r\n" gives a file of two
    // lines.
    writeFileText(configPathIni().toStdString(), "[SYSTEM]\r\n" + systemLines);
}

} // namespace korvo::test
