/*
 * Keeps the configuration model that the entry layer talks to and, in the built-in model, the
 * local adapter's IP address. GetConfigModel hands out the model last given to SetConfigModel or,
 * while that is null, the single built-in one, and the selected adapter address is read and
 * written through it. The built-in model stores the address as dotted text, and a text that does
 * not parse is replaced by 0.0.0.0. GetLocalAdapterAddress turns the text into network byte order
 * and SetSelectedAdapterIp turns it back.
 */
#include "BaseConfigModel.h"

#include "BaseDeviceServices.h"
#include "BaseFolders.h"
#include "BaseTopicNames.h"

#include "PrivateProfile.h"
#include "TextCodec.h"

#include <arpa/inet.h>

#include <string>

namespace {

constexpr qsizetype kAddressBufferUnits = 50;
const QString kNoAddress = QStringLiteral("0.0.0.0");

// The address in network byte order; a text that is not a dotted IPv4
// address gives 0.0.0.0, as an empty file does (never the all-ones value
// that would send to the broadcast address).
quint32 networkAddress(const QString& text)
{
    in_addr address{};
    const std::string bytes = korvo::textcodec::encode(text.toStdU16String());
    return inet_pton(AF_INET, bytes.c_str(), &address) == 1 ? address.s_addr : 0;
}

class DefaultConfigModel : public CUserConfigModel
{
public:
    void LoadLocalAdapterIp() override
    {
        const QString text = korvo::profile::readProfileString(
            JoinFolder(GetEdsLibraryPath(), QStringLiteral("option.ini")), QStringLiteral("Option"),
            QStringLiteral("IP_ADDRESS"), kNoAddress, kAddressBufferUnits);
        m_localAdapterIp = networkAddress(text) ? text.trimmed() : kNoAddress;
    }

    QString GetLocalAdapterIp() override { return m_localAdapterIp; }
    void SetLocalAdapterIp(const QString& text) override
    {
        m_localAdapterIp = networkAddress(text) ? text.trimmed() : kNoAddress;
    }

    void DeleteChannelConfigFiles(quint32 board, quint32 channel) override
    {
        DeleteConfigFiles(board, channel, ChannelConfigFilePatterns());
    }

private:
    QString m_localAdapterIp = kNoAddress;
};

DefaultConfigModel& defaultModel()
{
    static DefaultConfigModel model;
    return model;
}

// Holds the replacement model without owning it. Nothing here deletes it, so it must outlive its
// use or be replaced with null first.
CUserConfigModel*& modelPointer()
{
    static CUserConfigModel* model = nullptr;
    return model;
}

} // namespace

quint32 CUserConfigModel::GetLocalAdapterAddress()
{
    // Goes through the virtual text getter, so a model that overrides only GetLocalAdapterIp still
    // gives a matching number.
    return networkAddress(GetLocalAdapterIp());
}

void CUserConfigModel::SetLocalAdapterIp(const QString&) {}

QString CUserConfigModel::MakeDefaultTopicName(quint32 number)
{
    return DefaultTopicName(number);
}

int CUserConfigModel::CheckTopicName(quint32 number, const QString& name)
{
    return CheckDeviceName(number, name);
}

void CUserConfigModel::RebuildConnectionNodes() {}

void CUserConfigModel::RefreshConnectionNodeTextsBelow(HTREEITEM) {}

CUserConfigModel& GetConfigModel()
{
    return modelPointer() ? *modelPointer() : defaultModel();
}

CUserConfigModel& GetDefaultConfigModel()
{
    return defaultModel();
}

void SetConfigModel(CUserConfigModel* model)
{
    modelPointer() = model;
}

quint32 GetSelectedAdapterIp()
{
    return GetConfigModel().GetLocalAdapterAddress();
}

void SetSelectedAdapterIp(quint32 address)
{
    in_addr bytes{};
    bytes.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &bytes, text, sizeof text);
    GetConfigModel().SetLocalAdapterIp(QString::fromLatin1(text));
}

const QStringList& ChannelConfigFilePatterns()
{
    // The current extended file goes with the others: left behind, it would
    // hand the deleted configuration's parameters to the channel's next one.
    static const QStringList patterns{
        QStringLiteral("DisplayOption%d_%d.dat"),
        QStringLiteral("NxDbParam%d_%d.dat"),
        QStringLiteral("C%dC%d.xml"),
        QStringLiteral("EipIOBin.%d%d"),
        QStringLiteral("EipIOBinV2.%d%d"),
        QStringLiteral("ExtendParamConf.%d%d"),
        QStringLiteral("ExtendParamLib.%d%d"),
        QStringLiteral("ExtendParamNet.%d%d"),
        QStringLiteral("EIP Connection board%d channel%d.lst"),
        QStringLiteral("ExtendParamConfV2.%d%d"),
    };
    return patterns;
}
