/*
 * Keeps the library's folders in one process-wide record that is filled from the installation
 * settings and read through the getters, which return empty texts until then. InitFolders fills
 * the whole record, while ReadConfigFolder renews only the configuration folder. Both reach
 * SetConfigFolder, which keeps the debug logger's path in step.
 */
#include "BaseFolders.h"

#include "NxSrcWin.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppToolsXML.h"

#include <array>

namespace {

constexpr int kSettingInstallPath = 2;
constexpr int kSettingConfigPath = 4;
constexpr int kSettingStoredData = 5;

struct Folders
{
    QString config;
    QString install;
    QString xml;
    QString ini;
    QString storedData;
    QString edsLibrary;
};

Folders& folders()
{
    static Folders all;
    return all;
}

} // namespace

QString ReadSettingsValue(int id)
{
    std::array<char16_t, NxSrcWinValueUnits> value{};
    std::array<char16_t, NxSrcWinErrorUnits> error{};
    // The error text is dropped, so a caller cannot tell a failed read from an empty setting.
    if (!NxSrcWin_GetParam<char16_t>(id, value.data(), error.data()))
        return QString();
    return QString::fromUtf16(value.data());
}

void ReadConfigFolder()
{
    SetConfigFolder(ReadSettingsValue(kSettingConfigPath));
}

void SetConfigFolder(const QString& folder)
{
    folders().config = FolderWithSeparator(folder);
    CAppDebug::GetLogger()->SetPath(folders().config);
}

void InitFolders()
{
    Folders& all = folders();
    ReadConfigFolder();
    // Read before the lines below because the schema, XML and ini folders derive from it; the
    // stored data folder likewise precedes the EDS library.
    all.install = ReadSettingsValue(kSettingInstallPath);
    // The schema's file name is appended to this folder as it stands.
    CAppToolsXML::SetSchemaPath(FolderWithSeparator(all.install));
    // The final slash belongs to the joined name, as JoinFolder only sees to the separator in
    // between: "C:/K" gives "C:/K/xml/KORVO_Protocol.dll/".
    all.xml = JoinFolder(all.install, QStringLiteral("xml/KORVO_Protocol.dll/"));
    all.ini = JoinFolder(all.install, QStringLiteral("ini"));
    all.storedData = FolderWithSeparator(ReadSettingsValue(kSettingStoredData));
    all.edsLibrary = JoinFolder(all.storedData, QStringLiteral("Device Library/ETHERNET_IP_EDS/"));
}

QString GetConfigPath()
{
    return folders().config;
}
QString GetInstallPath()
{
    return folders().install;
}
QString GetXmlPath()
{
    return folders().xml;
}
QString GetIniPath()
{
    return folders().ini;
}
QString GetStoredDataPath()
{
    return folders().storedData;
}
QString GetEdsLibraryPath()
{
    return folders().edsLibrary;
}
