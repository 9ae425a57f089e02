/*
 * Switches the enabled state of the node selected in the configuration tree and keeps the
 * rack-optimised flag. Both state functions find the node through the configuration link, and
 * without a link or a node nothing is changed. The tests of mode and alias are made only in
 * CanToggleEquipmentState; ToggleEquipmentState itself needs just a node. The flag is one value
 * for the whole library, 0 until set.
 */
#include "BaseConfigServices.h"

#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

namespace {

const QString kConfigStateKey = QStringLiteral("EQUIPMENT STATE");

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
    // State 0 becomes 1, and every other value becomes 0.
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
