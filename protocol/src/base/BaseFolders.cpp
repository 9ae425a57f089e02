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

bool isSeparator(QChar character)
{
    return character == u'/' || character == u'\\';
}

QString withoutLeadingSeparators(const QString& name)
{
    qsizetype start = 0;
    while (start < name.size() && isSeparator(name.at(start)))
        ++start;
    return name.mid(start);
}

QString withoutTrailingSeparators(const QString& folder)
{
    qsizetype end = folder.size();
    while (end > 1 && isSeparator(folder.at(end - 1)))
        --end;
    return folder.left(end);
}

} // namespace

QString ReadSettingsValue(int id)
{
    std::array<char16_t, NxSrcWinValueUnits> value{};
    std::array<char16_t, NxSrcWinErrorUnits> error{};
    if (!NxSrcWin_GetParam<char16_t>(id, value.data(), error.data()))
        return QString();
    return QString::fromUtf16(value.data());
}

QString JoinFolder(const QString& folder, const QString& name)
{
    const QString tail = withoutLeadingSeparators(name);
    if (folder.isEmpty())
        return tail;
    const QString head = withoutTrailingSeparators(folder);
    if (head.size() == 1 && isSeparator(head.at(0)))
        return QStringLiteral("/") + tail;
    return head + u'/' + tail;
}

QString FolderWithSeparator(const QString& folder)
{
    return folder.isEmpty() ? QString() : JoinFolder(folder, QString());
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
    all.install = ReadSettingsValue(kSettingInstallPath);
    // The schema's file name is appended to this folder as it stands.
    CAppToolsXML::SetSchemaPath(FolderWithSeparator(all.install));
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
