/*
 * Holds one configuration's settings in memory between its file and the workspace. ReadVersion
 * comes first, then Read; the getters and setters touch the members alone, and a changed view,
 * expert or run flag reaches the file only through Write. Write and Reload return 0 on failure,
 * and the two Fill methods return 0 when no target is defined.
 */
#pragma once
// The console's settings of one configuration (configuration.ini in the
// configuration folder), the upkeep of its description file DescCnf.ini, and
// the general listing "protocol configuration.lst".

#include <QString>

class ConfigSettingsHost;
class QSaveFile;
struct st_workspace_node;

class CConfigSettings
{
public:
    explicit CConfigSettings(ConfigSettingsHost& host);

    void SetDefaults();
    void ReadVersion();
    int Read();
    int Write();
    int Reload();
    QString GetConfigName() const;
    void UpdateDescription(const QString& configName);
    void WriteGeneralListing();
    int FillBoardNode(st_workspace_node& node) const;
    int FillChannelNode(st_workspace_node& node, quint32 board, quint32 channel) const;
    int IsTargetDefined() const;

    int GetShowWorkspace() const { return m_bShowWorkspace; }
    void SetShowWorkspace(int show) { m_bShowWorkspace = show; }
    int GetShowMessageView() const { return m_bShowMessageView; }
    void SetShowMessageView(int show) { m_bShowMessageView = show; }
    int GetExpertMode() const { return m_bExpertMode; }
    void SetExpertMode(int expert) { m_bExpertMode = expert; }
    int GetRun() const { return m_bRun; }
    void SetRun(int run) { m_bRun = run; }
    int IsModified() const { return m_bModified; }
    void SetModified(int modified) { m_bModified = modified; }
    int IsNoTarget() const { return m_bNoTarget; }
    void SetNoTarget(int noTarget) { m_bNoTarget = noTarget; }
    const QString& GetSoftVersion() const { return m_strSoftVersion; }
    quint16 GetSoftServicePack() const { return m_wSoftServicePack; }
    const QString& GetFileVersion() const { return m_strFileVersion; }
    quint16 GetFileServicePack() const { return m_wFileServicePack; }
    quint16 GetModuleType() const { return m_wModuleType; }
    quint16 GetProtocol() const { return m_wProtocol; }
    // Points at the four bytes inside this object, so a later Read changes what the caller sees.
    const quint8* GetIpAddress() const { return m_byIpAddress; }

private:
    bool WriteChannelListing(int board, int channel, QSaveFile& file, bool& opened);
    QString SettingsFile() const;
    QString DescriptionFile() const;
    // Writes one key of DescCnf.ini; false after message 33064 naming the key.
    bool WriteDescriptionKey(const QString& key, const QString& value);

    // Not owned: the host has to outlive this object.
    ConfigSettingsHost& m_host;

    qint32 m_bShowWorkspace;
    qint32 m_bShowMessageView;
    QString m_strSoftVersion;
    // Service pack and revision * 16, joined in the low byte.
    quint16 m_wSoftServicePack;
    QString m_strFileVersion;
    quint16 m_wFileServicePack;
    quint16 m_wModuleType;
    quint16 m_wProtocol;
    quint8 m_byIpAddress[4];
    qint32 m_bExpertMode;
    // Set to 1 by Read when no usable module type was found.
    qint32 m_bNoTarget;
    // Set by Read when the file is older than the software, cleared by Write once everything is
    // stored.
    qint32 m_bModified;
    qint32 m_bRun;
};
