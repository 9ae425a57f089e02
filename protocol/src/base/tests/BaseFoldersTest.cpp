// The folders set at load from the installation settings.
#include "BaseFolders.h"

#include "SettingsSandbox.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppToolsXML.h"

#include <gtest/gtest.h>

namespace {

using korvo::registry::RegistryValue;
using korvo::test::SettingsSandbox;

TEST(Folders, ComeFromTheInstallationSettings)
{
    SettingsSandbox sandbox;
    // The folder is kept without a closing separator, and only the stored value gets one. An
    // expected install + '/' therefore also shows that the separator is not doubled.
    const QString install = sandbox.root() + QStringLiteral("/Program");
    sandbox.setSystemValue(QStringLiteral("Path"), RegistryValue::string(install + u'/'));
    // A configuration folder whose path is longer than the platform's old limit.
    const QString name = QString(240, u'C');
    sandbox.writeConfigPathIni("ConfigPath=" + name.toStdString() + "\r\n");
    // InitFolders takes the folders from the settings when it is called, so the system value and
    // the path file have to be written before it.
    InitFolders();

    const QString config = sandbox.configFolder() + u'/' + name + u'/';
    // The name gives 240 characters and the two separators 2, so the sandbox's configuration
    // folder must add at least 19 to pass 260. With a shorter root the comparisons below would no
    // longer cover a long path, and the test stops here.
    ASSERT_GT(config.size(), 260);
    EXPECT_EQ(GetConfigPath(), config);
    EXPECT_EQ(CAppDebug::GetLogger()->GetPath(), config);
    EXPECT_EQ(GetInstallPath(), install + u'/');
    EXPECT_EQ(CAppToolsXML::GetSchemaPath(), install + u'/');
    EXPECT_EQ(GetXmlPath(), install + QStringLiteral("/xml/KORVO_Protocol.dll/"));
    // Unlike its neighbours, the ini path is expected without a closing separator.
    EXPECT_EQ(GetIniPath(), install + QStringLiteral("/ini"));
    EXPECT_EQ(GetStoredDataPath(), sandbox.storedData() + u'/');
    EXPECT_EQ(GetEdsLibraryPath(), sandbox.storedData() + QStringLiteral("/Device Library/ETHERNET_IP_EDS/"));
}

// The installer's own value has no closing separator: the schema still lies
// inside the installation folder.
TEST(Folders, TheSchemaLiesInTheInstallationFolderWrittenWithoutItsSeparator)
{
    SettingsSandbox sandbox;
    const QString install = sandbox.root() + QStringLiteral("/Program");
    sandbox.setSystemValue(QStringLiteral("Path"), RegistryValue::string(install));
    InitFolders();
    EXPECT_EQ(CAppToolsXML::GetSchemaPath(), install + u'/');
    EXPECT_EQ(GetXmlPath(), install + QStringLiteral("/xml/KORVO_Protocol.dll/"));
}

TEST(Folders, UnreadableSettingsGiveFoldersFromEmptyTexts)
{
    SettingsSandbox sandbox;
    // No installation path or configuration path is written in this test either, so each folder is
    // built on an empty text. Fixed parts are still appended, which gives relative paths such as
    // "ini", while folders without a fixed part stay empty and do not become "/".
    sandbox.removeSystemValue(QStringLiteral("StoredDataDirectory"));
    InitFolders();
    EXPECT_EQ(GetConfigPath(), QString());
    EXPECT_EQ(GetInstallPath(), QString());
    EXPECT_EQ(GetXmlPath(), "xml/KORVO_Protocol.dll/");
    EXPECT_EQ(GetIniPath(), "ini");
    EXPECT_EQ(GetStoredDataPath(), QString());
    EXPECT_EQ(GetEdsLibraryPath(), "Device Library/ETHERNET_IP_EDS/");
}

} // namespace
