/*
 * Gives the program its configuration model: the one installed with SetConfigModel, or else a
 * built-in default. The default keeps the local adapter's address in memory, so LoadLocalAdapterIp
 * has to run before GetLocalAdapterIp returns what option.ini holds. Its file deletion works from
 * the pattern list at the end.
 */
#include "baseconfigmodel.h"

#include "basedeviceservices.h"
#include "basefolders.h"
#include "basetopicnames.h"

#include "PrivateProfile.h"

namespace {

class DefaultConfigModel : public CUserConfigModel
{
public:
    void LoadLocalAdapterIp() override
    {
        m_localAdapterIp = korvo::profile::readProfileString(
            JoinFolder(GetEdsLibraryPath(), QStringLiteral("option.ini")), QStringLiteral("Option"),
            QStringLiteral("IP_ADDRESS"), QStringLiteral("0.0.0.0"));
    }

    QString GetLocalAdapterIp() override { return m_localAdapterIp; }

    void DeleteChannelConfigFiles(quint32 board, quint32 channel) override
    {
        DeleteConfigFiles(board, channel, ChannelConfigFilePatterns());
    }

private:
    // Stands until the first load, and equals the fallback used when the ini file has no entry.
    QString m_localAdapterIp = QStringLiteral("0.0.0.0");
};

DefaultConfigModel& defaultModel()
{
    static DefaultConfigModel model;
    return model;
}

CUserConfigModel*& modelPointer()
{
    static CUserConfigModel* model = nullptr;
    return model;
}

} // namespace

QString CUserConfigModel::MakeDefaultTopicName(quint32 number)
{
    return DefaultTopicName(number);
}

int CUserConfigModel::CheckTopicName(quint32 number, const QString& name)
{
    return CheckDeviceName(number, name);
}

// Does nothing here, and the default model doesn't override it.
void CUserConfigModel::RebuildConnectionNodes() {}

void CUserConfigModel::RefreshConnectionNodeTextsBelow(HTREEITEM) {}

CUserConfigModel& GetConfigModel()
{
    return modelPointer() ? *modelPointer() : defaultModel();
}

void SetConfigModel(CUserConfigModel* model)
{
    // Only the pointer is kept: the caller owns the model and must reset this before destroying
    // it. Passing nullptr brings the default back.
    modelPointer() = model;
}

const QStringList& ChannelConfigFilePatterns()
{
    // Each pattern takes two numbers, board before channel as the last one spells out: board 1,
    // channel 2 gives C1C2.xml.
    static const QStringList patterns{
        QStringLiteral("DisplayOption%d_%d.dat"),
        QStringLiteral("NxDbParam%d_%d.dat"),
        QStringLiteral("ExtendParamConf.%d%d"),
        QStringLiteral("C%dC%d.xml"),
        QStringLiteral("ExtendParamLib.%d%d"),
        QStringLiteral("EipIOBin.%d%d"),
        QStringLiteral("ExtendParamNet.%d%d"),
        QStringLiteral("EipIOBinV2.%d%d"),
        QStringLiteral("EIP Connection board%d channel%d.lst"),
    };
    return patterns;
}
