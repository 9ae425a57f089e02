/*
 * Builds addresses, finds detected nodes and filters recorded host lines for the detection tests.
 * DetectedNodes and SetScannerAddress reach the network list and the user configuration through
 * global accessors, so a test needs both set up before calling them.
 */
#include "NetworkScanScene.h"

#include "LinkTestSupport.h"

#include "BaseConfigModel.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppParamArray.h"
#include "CAppParamGroup.h"

#include <cstring>

namespace korvo::test {

quint32 StoredAddress(quint8 a, quint8 b, quint8 c, quint8 d)
{
    const quint8 bytes[4] = {a, b, c, d};
    quint32 value = 0;
    std::memcpy(&value, bytes, 4);
    return value;
}

QList<CAppParamGroup*> DetectedNodes(const QString& prefix)
{
    QList<CAppParamGroup*> found;
    CAppParamGroup* root = GetNetConfigLink()->GetRootGroup();
    CAppKeyPosition position = root->GetStartPosition();
    // With the prefix NET_EQUIP, NET_EQUIP_1 is taken and NET_EQUIP_TEMP is not.
    while (CAppParam* child = root->GetNextPtr(position))
        if (child->GetKey().startsWith(prefix + u'_') && !child->GetKey().endsWith(QLatin1String("_TEMP")) &&
            child->GetGroup())
            found.append(child->GetGroup());
    return found;
}

bool SetScannerAddress(quint32 stored)
{
    CAppParamArray* address = nullptr;
    if (!GetUserConfigRoot()->GetAt(QStringLiteral("TCPIP\\GEN_IPADDR"), address) || !address)
        return false;
    address->SetData(reinterpret_cast<const char*>(&stored), 4);
    return true;
}

QStringList LinesAtLevel(const RecordingSink& sink, int level)
{
    QStringList texts;
    for (int i = 0; i < sink.messages.size(); ++i)
        if (sink.levels.at(i) == level)
            texts.append(sink.messages.at(i));
    return texts;
}

} // namespace korvo::test
