// The copies of nodes that are themselves one connection: a local slave, a
// class 1 target tag copied once under the next free tag name, and a class
// 1 target tag duplicated several times.
#include "UserCopyRules.h"

#include "UserCopySupport.h"

#include "UserConnectionIds.h"
#include "UserConnectionNodes.h"
#include "UserDeviceHelpers.h"
#include "UserDeviceNames.h"

#include "BaseCommandIds.h"
#include "BaseDeviceNumbers.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleCommandCopySlave, CBaseRuleCommandCopy, u"Rule Command Copy Slave",
                 GetCopySlaveRegistration)
USER_RULE_DEFINE(CUserRuleCommandCopyTargetClass1Tag, CBaseRuleCommandCopy,
                 u"Rule Command Copy Target Class1 Tag", GetCopyTargetClass1TagRegistration)
USER_RULE_DEFINE(CUserRuleCommandCopyLocalSlaveClass1Tag, CBaseRuleCommandCopy,
                 u"Rule Command Copy Local Slave Class1 Tag", GetCopyLocalSlaveClass1TagRegistration)
USER_RULE_DEFINE(CUserRuleCommandCopyXLocalSlaveClass1Tag, CBaseRuleCommandCopy,
                 u"Rule Command CopyX Local Slave Class1 Tag", GetCopyXLocalSlaveClass1TagRegistration)

namespace {

using namespace copyrules;

const QString kConnectionIdKey = QStringLiteral("GEN_CONN_ID");
const QString kTagNameKey = QStringLiteral("TAG_NAME");

// Raises for a null parameter as well as for one that is not a group, so callers use the result
// without a test.
CAppParamGroup* requireGroup(CAppParam* param)
{
    CAppParamGroup* group = param ? param->GetGroup() : nullptr;
    if (!group)
        RaiseBadPointer(kSource, __LINE__);
    return group;
}

void giveConnectionId(CAppParamGroup* node)
{
    // An id is drawn from the pool only when the node has the key, so a node without one uses none
    // up.
    if (CAppParam* id = ChildAt(node, kConnectionIdKey))
        SetValueOf(id, CAppVariant(CConnectionIdPool().AllocateId()));
}

void giveNextTagName(CAppParamGroup* node)
{
    CAppParam* tag = ChildAt(node, kTagNameKey);
    if (!tag)
        return;
    // The name the clone brought along is the starting point; MakeUniqueClass1TagName changes it
    // in place. A node without a tag name is left as it is.
    QString name = ValueOf(tag).ToString();
    MakeUniqueClass1TagName(name);
    SetValueOf(tag, CAppVariant(name));
}

// A copy of one connection goes into the configuration enabled, with its
// sheet.
int acceptConnectionCopy(CAppParam* clone)
{
    CAppParamGroup* node = requireGroup(clone);
    node->ModifyFlags(CAppParam::FLAG_NO_PROPERTIES, 0);
    node->SetRef(QStringLiteral("TCPIP"));
    if (CAppParam* state = ChildAt(node, QStringLiteral("EQUIPMENT STATE")))
        SetValueOf(state, CAppVariant(quint8(1)));
    return 1;
}

// The selection, the query and the device count before the base copy.
int checkBeforeCopy(CBaseLnkConfig* link, CAppParamGroup*& node)
{
    CAppParam* selected = copyrules::SelectedNode(link);
    node = selected ? selected->GetGroup() : nullptr;
    if (!node)
        return 0;
    // When the command is only queried, nothing is counted or copied: the answer is 0 in
    // diagnostic mode and 1 otherwise, and the callers hand it straight back.
    if (!IsCommandExecute())
        return IsDiagnosticMode() ? 0 : 1;
    return CanAddDevice(node);
}

// Enters the copy with a new connection id and shows its sheet: 1 when
// kept.
int pasteConnection(CAppParam*& clone, int chassis, bool tagName)
{
    copyrules::ConfigurationEntry entry(clone);
    if (!entry.IsIn())
        return 0;
    // Id and tag name are set after the entry but before the sheet, so the sheet opens on the
    // values the copy will keep.
    giveConnectionId(clone->GetGroup());
    if (tagName)
        giveNextTagName(clone->GetGroup());
    return copyrules::RunSheet(clone, entry, chassis);
}

} // namespace

int CUserRuleCommandCopySlave::OnCommand(CBaseLnkConfig* link)
{
    CAppParamGroup* node = nullptr;
    const int checked = checkBeforeCopy(link, node);
    // Ends both a refusal and a mere query; only an executed command that passed the checks
    // reaches the base copy.
    if (!checked || !IsCommandExecute())
        return checked;
    return CBaseRuleCommandCopy::OnCommand(link);
}

int CUserRuleCommandCopySlave::AcceptClone(CAppParam* clone)
{
    return acceptConnectionCopy(clone);
}

int CUserRuleCommandCopySlave::Paste(CAppParam* clone)
{
    requireGroup(clone);
    // Over the budget the copy is still made: the check only warns.
    ::CheckChannelBudget(0);
    if (!pasteConnection(clone, 1, false))
        return 0;
    copyrules::Tail tail;
    // The host is not told of a new node for a slave; the number and the rebuild of the connection
    // nodes still follow.
    tail.nodeAdded = false;
    return copyrules::PasteTail(*this, clone, tail);
}

int CUserRuleCommandCopyTargetClass1Tag::OnCommand(CBaseLnkConfig* link)
{
    CAppParamGroup* node = nullptr;
    const int checked = checkBeforeCopy(link, node);
    if (!checked || !IsCommandExecute())
        return checked;
    // Tested on execution only, so the query can still answer 1 while the budget is exceeded.
    if (!::CheckChannelBudget(0))
        return 0;
    return CBaseRuleCommandCopy::OnCommand(link);
}

int CUserRuleCommandCopyTargetClass1Tag::AcceptClone(CAppParam* clone)
{
    return acceptConnectionCopy(clone);
}

int CUserRuleCommandCopyTargetClass1Tag::Paste(CAppParam* clone)
{
    requireGroup(clone);
    if (!pasteConnection(clone, 1, false))
        return 0;
    copyrules::Tail tail;
    // Even after Duplicate the number of this copy is not remembered as the last one.
    tail.lastNumber = false;
    return copyrules::PasteTail(*this, clone, tail);
}

int CUserRuleCommandCopyLocalSlaveClass1Tag::AcceptClone(CAppParam*)
{
    // The budget's answer decides the acceptance. Unlike the two rules above, this one leaves the
    // clone's flags, reference and state untouched.
    return ::CheckChannelBudget(0);
}

int CUserRuleCommandCopyLocalSlaveClass1Tag::Paste(CAppParam* clone)
{
    requireGroup(clone);
    // The chassis flag is 0 here, and the copy gets its next free tag name along with the new id.
    if (!pasteConnection(clone, 0, true))
        return 0;
    return copyrules::PasteTail(*this, clone, copyrules::Tail{});
}

// PasteTail calls SaveExtended on every rule it is given; the empty override keeps the base's
// saving out of this copy.
void CUserRuleCommandCopyLocalSlaveClass1Tag::SaveExtended(CAppParam*) {}

// Does not go through the base copy: it asks for the count once, then clones and pastes in its own
// loop, which is why Paste below shows no sheet.
int CUserRuleCommandCopyXLocalSlaveClass1Tag::OnCommand(CBaseLnkConfig* link)
{
    CAppParam* selected = copyrules::SelectedNode(link);
    if (!selected || !selected->GetGroup())
        return 0;
    if (!IsCommandExecute())
        return IsDiagnosticMode() ? 0 : 1;
    // DeviceRoom has already told the user when it returns 0, so the command ends without another
    // message.
    const quint32 room = copyrules::DeviceRoom();
    if (room == 0)
        return 0;
    // The count handed to the dialog, which takes it together with the room left; any answer other
    // than 1 ends the command before a clone is made.
    quint32 count = 2;
    CDeviceDialogService* dialogs = GetDeviceDialogService();
    if (!dialogs || dialogs->RunDuplicateLocalSlave(count, room) != 1)
        return 0;
    // The selection is read again after the dialog, and the node to clone comes from this second
    // reading.
    selected = copyrules::SelectedNode(link);
    CAppParamGroup* node = selected ? selected->GetGroup() : nullptr;
    if (!node)
        return 0;
    for (quint32 round = 0; round < count; ++round) {
        // Asked again in each round, because every copy pasted takes up room of its own.
        if (!CanAddDevice(node))
            return 0;
        // Over the budget the copies made so far stay; no more are made.
        if (!::CheckChannelBudget(0))
            break;
        CAppParam* clone = CloneWithNewNumber(node);
        if (!clone || !Paste(clone))
            return 0;
    }
    // Also reached when the budget stops the loop early, so a smaller number of copies is still
    // marked as a change.
    SetModified(1);
    RebuildConnectionNodes();
    return 1;
}

int CUserRuleCommandCopyXLocalSlaveClass1Tag::AcceptClone(CAppParam*)
{
    // Nothing to decide here: the loop in OnCommand has tested room and budget before each clone.
    return 1;
}

int CUserRuleCommandCopyXLocalSlaveClass1Tag::Paste(CAppParam* clone)
{
    CAppParamGroup* node = requireGroup(clone);
    copyrules::ConfigurationEntry entry(clone);
    if (!entry.IsIn())
        return 0;
    giveNextTagName(node);
    giveConnectionId(node);
    // The default topic name is built from the copy's own device number, so the clone must have
    // its new number before Paste; CloneWithNewNumber sees to that.
    if (CAppParam* topic = ChildAt(node, QStringLiteral("TOPIC NAME"))) {
        QString name;
        MakeDefaultTopicName(name, GetNexilaneNumber(node));
        SetValueOf(topic, CAppVariant(name));
    }
    RebuildConnectionNodes();
    CBaseLnkConfig* config = GetUserConfigLink();
    // The link needs no null test: the entry could not have taken the copy in without one.
    config->SortChildren(config->ShowParam(clone));
    return 1;
}

void CUserRuleCommandCopyXLocalSlaveClass1Tag::SaveExtended(CAppParam*) {}
