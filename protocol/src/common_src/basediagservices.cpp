/*
 * Reads and updates the parameter groups of the user configuration for the diagnostic tools, and
 * keeps no state of its own. The functions that need the link object fetch it on each call and do
 * nothing when there is none. The walks over groups share one pattern: GetNextPtr returns the
 * child and moves the position on, so a loop can skip a child with a plain continue.
 */
#include "basediagservices.h"

#include "basedllrules.h"
#include "baseedsservices.h"
#include "baseglobalentry.h"
#include "baseglobaltables.h"
#include "basehostmessages.h"
#include "baselnkconfig.h"

#include "CAppParamGroup.h"

namespace {

constexpr unsigned kUnknownStatusText = 11056;
const QString kStateKey = QStringLiteral("EQUIPMENT STATE");
const QString kDiagStateKey = QStringLiteral("STATE_FOR_DIAG");

void copyState(CAppParamGroup* group)
{
    quint8 state = 0;
    // A group without the state key keeps the diagnostic state it already has.
    if (group->GetValue(kStateKey, state))
        group->SetValue(kDiagStateKey, state);
}

} // namespace

void ResetDiagStates()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppParamGroup* root = link ? link->GetRootGroup() : nullptr;
    for (CAppKeyPosition position = root ? root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* device = child ? child->GetGroup() : nullptr;
        // Only a child group that holds this number counts as a device; any other child is passed
        // over together with its chassis.
        quint32 number = 0;
        if (!device || !device->GetValue(QStringLiteral("NEXILANE NUMBER"), number))
            continue;
        copyState(device);
        CAppParamGroup* chassis = FirstChassisGroup(device);
        for (CAppKeyPosition slot = chassis ? chassis->GetStartPosition() : nullptr; slot;) {
            CAppParam* module = chassis->GetNextPtr(slot);
            if (CAppParamGroup* moduleGroup = module ? module->GetGroup() : nullptr)
                copyState(moduleGroup);
        }
    }
}

void RedrawConfigTree()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    if (CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr)
        tree->UpdateWindow(true);
}

void GetCipStatusText(quint32 status, QString& text)
{
    const QStringList& texts = GetCipGeneralStatusTexts();
    text = status < quint32(texts.size()) ? texts.at(status) : ProtocolString(kUnknownStatusText);
}

quint8 GetDataAlignment()
{
    return GetDataAlignmentValue();
}

void BuildSlotModuleArray(QList<CAppParamGroup*>& slotModules, CAppParamGroup* chassis)
{
    slotModules.clear();
    for (CAppKeyPosition position = chassis ? chassis->GetStartPosition() : nullptr; position;) {
        CAppParam* child = chassis->GetNextPtr(position);
        CAppParamGroup* module = child ? child->GetGroup() : nullptr;
        quint32 slot = 0;
        if (!module || !module->GetValue(QStringLiteral("INDEX_SLOT"), slot) || slot >= kMaxChassisSlots)
            continue;
        // The list grows only as far as the highest slot found: modules in slots 0 and 3 give four
        // entries, with null at 1 and 2. When two modules name the same slot, the later one in the
        // chassis stays.
        if (qsizetype(slot) >= slotModules.size())
            slotModules.resize(qsizetype(slot) + 1, nullptr);
        slotModules[qsizetype(slot)] = module;
    }
}
