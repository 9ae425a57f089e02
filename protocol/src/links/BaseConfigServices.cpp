#include "BaseConfigServices.h"

#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <QRegularExpression>

namespace {

const QString kConfigStateKey = QStringLiteral("EQUIPMENT STATE");
constexpr quint8 kConfigRackOptimisedConnection = 64;
constexpr quint8 kConfigRackOptimisedModuleConnection = 63;

int& rackOptimisedFlag()
{
    static int flag = 0;
    return flag;
}

CAppParam* selectedNode()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link ? link->GetTreeViewNode().GetItemParam(nullptr) : nullptr;
}

bool isToggleable(const QString& alias)
{
    return alias == QLatin1String("EQUIPMENT_PROFILE_EIP") || alias == QLatin1String("SLAVE_EIP") ||
           alias == QLatin1String("TARGET_CLASS_1_TAG");
}

quint8 connectionType(CAppParamGroup* group)
{
    CAppParamGroup* connection = FirstDisplayedConnection(group);
    quint8 type = 0;
    if (connection)
        connection->GetValue(QStringLiteral("CONNTYPE"), type);
    return type;
}

CAppParamGroup* deviceNumbered(quint32 number)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* device = child ? child->GetGroup() : nullptr;
        quint32 value = 0;
        if (device && device->GetValue(QStringLiteral("NEXILANE NUMBER"), value) && value == number)
            return device;
    }
    return nullptr;
}

} // namespace

void ToggleEquipmentState()
{
    CAppParam* node = selectedNode();
    if (!node)
        return;
    // A node without the state gets none (the write finds nothing), but the
    // command still counts as an edit.
    CAppParamGroup* group = node->GetGroup();
    qint32 state = 0;
    if (group)
        group->GetValue(kConfigStateKey, state);
    if (group)
        group->SetValue(kConfigStateKey, qint32(state == 0 ? 1 : 0));
    RedrawConfigTree();
    SetModified(1);
}

int CanToggleEquipmentState()
{
    if (IsDiagnosticMode())
        return 0;
    CAppParam* node = selectedNode();
    return node && isToggleable(node->GetAlias()) ? 1 : 0;
}

void SetRackOptimisedFlag(int flag)
{
    rackOptimisedFlag() = flag;
}

int GetRackOptimisedFlag()
{
    return rackOptimisedFlag();
}

int GetRackOptimisedModules(const QString& deviceKey, QList<void*>* modules, int* isRackOptimised)
{
    static const QRegularExpression pattern(QStringLiteral("^hEquip (\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(deviceKey);
    CAppParamGroup* device = match.hasMatch() ? deviceNumbered(match.captured(1).toUInt()) : nullptr;
    if (!device)
        return 0;
    if (connectionType(device) != kConfigRackOptimisedConnection)
        return 1;
    if (isRackOptimised)
        *isRackOptimised = 1;
    CAppParamGroup* chassis = FirstChassisGroup(device);
    for (CAppKeyPosition position = chassis ? chassis->GetStartPosition() : nullptr; position && modules;) {
        CAppParam* child = chassis->GetNextPtr(position);
        CAppParamGroup* module = child ? child->GetGroup() : nullptr;
        if (!module || connectionType(module) == kConfigRackOptimisedModuleConnection)
            continue;
        auto* record = new ST_RO_MODULE;
        record->moduleKey = module->GetKey();
        CAppParamNumeric* width = nullptr;
        if (module->GetAt<CAppParamNumeric>(QStringLiteral("MULTIPLE_SLOT"), width) && width &&
            !width->GetMaxValue().IsEmpty())
            record->slotWidth = width->GetMaxValue().ToULong();
        module->GetValue(QStringLiteral("INDEX_SLOT"), record->slotIndex);
        modules->append(record);
    }
    return 1;
}
