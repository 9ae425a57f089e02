// The device library files of a link object: whether a node's EDS file is
// in the library folder, the device loaded from it, and the copy rule of a
// device kind.
#include "baselnkconfig.h"

#include "basedllrules.h"
#include "basefolders.h"
#include "basehostmessages.h"

#include "CAppResources.h"

#include <QFileInfo>

namespace {

const QString kFileKey = QStringLiteral("INF_FILE_NAME");

// A name that would leave the library folder is no file of it.
bool isPlainFileName(const QString& name)
{
    return !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

} // namespace

int CBaseLnkConfig::EdsFileExists(CAppParam* device, QString& name)
{
    name.clear();
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    if (!group)
        return 1;
    group->GetValue(kFileKey, name);
    if (name.isEmpty())
        return 1;
    if (!isPlainFileName(name))
        return 0;
    return QFileInfo(JoinFolder(GetEdsLibraryPath(), name)).isFile() ? 1 : 0;
}

int CBaseLnkConfig::EdsFileExists(CAppParam* device)
{
    QString name;
    return EdsFileExists(device, name);
}

CAppParam* CBaseLnkConfig::GetEquipmentParam(CAppParam* node, int* loaded)
{
    if (loaded)
        *loaded = 0;
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    QString file;
    if (!group || !group->GetValue(kFileKey, file))
        return group;
    if (loaded)
        *loaded = 1;
    CAppParam* device = m_loadSave ? m_loadSave->LoadDevice(file, 0) : nullptr;
    if (!device)
        return nullptr;
    if (!device->GetGroup()) {
        delete device;
        return nullptr;
    }
    return device->GetGroup();
}

CAppParam* CBaseLnkConfig::GetSelectedForCopy(int* loaded)
{
    if (loaded)
        *loaded = 0;
    CAppParam* selected = m_node.GetItemParam(nullptr);
    CAppParamGroup* group = selected ? selected->GetGroup() : nullptr;
    QString file;
    if (!IsLibraryLink() || !group || !group->GetValue(kFileKey, file))
        return selected;
    if (loaded)
        *loaded = 1;
    return m_loadSave ? m_loadSave->LoadDevice(file, 0) : nullptr;
}

CBaseRuleCommandCopy* CBaseLnkConfig::GetCopyRule(CAppParam* device)
{
    if (!device || !m_resources)
        return nullptr;
    CAppParamGroup* profile = nullptr;
    try {
        profile = m_resources->FindProfile(device);
    } catch (const CAppException&) {
        return nullptr; // a device without a profile has no copy rule
    }
    CBaseRuleCommandCopy* rule = nullptr;
    if (profile)
        m_resources->CreateRule<CBaseRuleCommandCopy>(rule, QStringLiteral("SYS_CMD_COPY"), profile);
    return rule;
}
