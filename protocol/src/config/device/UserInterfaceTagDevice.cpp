/*
 * Declares the connections of an EtherNet/IP device to the console's item interface, followed by
 * those of the chassis modules whose EDS file differs from the device's. Every connection takes
 * the same path: its type decides where its sizes come from, the byte sizes are turned into bits
 * for the declaration, and a request for generated items is then met and cleared. Rack
 * connections, types 64 and 63, take no part in item generation. A rack module's request is
 * cleared in a separate pass once the declaration has succeeded. The rules work on m_pDevice,
 * which must be a group when DeclareModules runs.
 */
#include "UserInterfaceTagRules.h"

#include "UserParamConnection.h"
#include "UserConfigKeys.h"
#include "UserDeviceKeys.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"
#include "UserRuleFaults.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "BaseConfigServices.h"
#include "BaseDeviceNumbers.h"
#include "BaseDiagServices.h"
#include "BaseHostMessages.h"
#include "BaseInterfaceTag.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

USER_RULE_DEFINE(CUserRuleInterfaceTagEthernetIP, CBaseRuleInterfaceTagConsole,
                 u"Rule Interface Tag EthernetIP", GetInterfaceTagEthernetIPRegistration)

namespace {

using namespace userkeys;

// Type 64 is declared with the sizes of the whole rack and type 63 with sizes of zero, so the
// rack's data is not counted again at each module.
constexpr quint8 kRackAdapterConnection = 64;
constexpr quint8 kRackModuleConnection = 63;
constexpr unsigned kSizeMissingText = 11231;
const QString kInputSize = QStringLiteral("GEN_INPUT_SIZE");
const QString kOutputSize = QStringLiteral("GEN_OUTPUT_SIZE");
const QString kConnectionPattern = QStringLiteral("DISPLAY_CONN*");

// A missing type reads as 0, which matches neither rack type, so such a connection is handled as
// an ordinary one with sizes of its own.
quint8 connectionType(CAppParamGroup* connection)
{
    quint8 type = 0;
    if (!ParamAt<CAppParam>(connection, devicekeys::kConnectionType) ||
        !connection->GetValue(devicekeys::kConnectionType, type))
        type = 0;
    return type;
}

QString edsFile(CAppParamGroup* node)
{
    QString file;
    if (!ParamAt<CAppParam>(node, kEdsFile) || !node->GetValue(kEdsFile, file))
        file.clear();
    return file;
}

// The modules by slot that have an EDS file of their own.
QList<CAppParamGroup*> ownEdsModules(CAppParamGroup* device)
{
    QList<CAppParamGroup*> modules;
    QList<CAppParamGroup*> slotModules;
    BuildSlotModuleArray(slotModules, FirstChassisGroup(device));
    // Modules with the device's own EDS file are left out because the device node's connections
    // are declared separately; taking them in would handle the adapter twice.
    for (CAppParamGroup* module : slotModules)
        if (module && !edsFile(module).isEmpty() && !IsSameEdsFile(module, device))
            modules.append(module);
    return modules;
}

// The sizes of one connection; false after the message when one is missing.
bool connectionSizes(CAppParamGroup* device, CAppParamGroup* connection, quint8 type, qint32& input,
                     qint32& output)
{
    input = output = 0;
    if (type == kRackModuleConnection)
        return true;
    // The rack's sizes are worked out from the device and written back into the connection, so its
    // stored sizes agree with what is declared.
    if (type == kRackAdapterConnection) {
        quint32 rackInput = 0;
        quint32 rackOutput = 0;
        GetRackConnectionSizes(device, rackInput, rackOutput);
        input = qint32(rackInput);
        output = qint32(rackOutput);
        connection->SetValue(kInputSize, input);
        connection->SetValue(kOutputSize, output);
        return true;
    }
    // The pairs hold pointers, so although the list copies them, the values read land in the
    // caller's input and output. The first size that is missing ends the check.
    for (auto [key, size] : {std::pair{&kInputSize, &input}, std::pair{&kOutputSize, &output}}) {
        if (!ParamAt<CAppParam>(connection, *key) || !connection->GetValue(*key, *size)) {
            OutputParamMessage(KelFormat(ProtocolString(kSizeMissingText), *key, connection->GetKey()), 0,
                               connection);
            return false;
        }
    }
    return true;
}

// The name of a connection's generated items: "SLOT<slot text>-" on a
// module with a slot, then the connection's name, in the characters an item
// name accepts.
QString generatedItemName(const QString& slotText, CAppParamGroup* connection)
{
    constexpr int kItemNameMost = 50;
    QString name = slotText.isEmpty() ? QString() : QStringLiteral("SLOT") + slotText + u'-';
    // With slot text "03" and the connection name "Exclusive Owner" the result is
    // "SLOT03-EXCLUSIVE-OWNER". Trimming runs on the joined text, so blanks at the end of the name
    // are dropped, but a blank at its start becomes a further '-' when there is a slot prefix.
    // Letters outside A to Z also become '-'.
    name = (name + connection->GetName()).trimmed().toUpper();
    for (QChar& character : name) {
        const char16_t unit = character.unicode();
        if (!(unit >= u'A' && unit <= u'Z') && !(unit >= u'0' && unit <= u'9'))
            character = u'-';
    }
    return name.left(kItemNameMost);
}

// One byte array over each direction that has bytes, from the area's start.
void insertConnectionItems(const QString& name, const QString& moduleKey, qint32 inputBytes,
                           qint32 outputBytes)
{
    constexpr quint16 kByteInputArray = 10;
    constexpr quint16 kByteOutputArray = 11;
    for (auto [bytes, type] :
         {std::pair{inputBytes, kByteInputArray}, std::pair{outputBytes, kByteOutputArray}}) {
        // A direction without bytes gets no item, so an input-only connection of 8 bytes yields a
        // single input array with a count of 8.
        if (bytes <= 0)
            continue;
        ST_ITEM_DESC item{};
        item.dwKind = kItemKindArray;
        item.wType = type;
        item.dwPlace = 0;
        item.array.dwCount = quint32(bytes);
        InterfaceTagInsertItem(name, &item, moduleKey);
    }
}

// A connection without the GENERATE_ITEM value leaves the variable at 0 and counts as not asking.
bool asksForItems(CAppParamGroup* connection)
{
    qint32 generate = 0;
    return connection->GetValue(QStringLiteral("GENERATE_ITEM"), generate) && generate != 0;
}

} // namespace

int CUserRuleInterfaceTagEthernetIP::Declare(CAppParam* previous, CBaseLnkConfig* link)
{
    // The requests of the rack modules are reset only after a successful declaration; on failure
    // they stay as they were.
    if (!DeclareWithModules(previous, link))
        return 0;
    ResetModuleGenerateItems();
    return 1;
}

void CUserRuleInterfaceTagEthernetIP::DeclareModules()
{
    CAppParamGroup* device = m_pDevice ? m_pDevice->GetGroup() : nullptr;
    if (!device)
        RaiseRuleFault(__LINE__);
    DeclareNodeConnections(device);
    for (CAppParamGroup* module : ownEdsModules(device))
        DeclareNodeConnections(module);
}

// Declares the displayed connections of one node, which is either the device itself or one of its
// modules. A node without a displayed connections group is passed over silently.
void CUserRuleInterfaceTagEthernetIP::DeclareNodeConnections(CAppParamGroup* node)
{
    CAppParamGroup* device = m_pDevice ? m_pDevice->GetGroup() : nullptr;
    CAppParamGroup* connections = ParamAt<CAppParamGroup>(node, kDisplayedConnections);
    if (!device || !connections)
        return;
    const bool modular = FirstChassisGroup(device) != nullptr;
    QString slotText;
    int slot = -1;
    if (modular) {
        // The device node has its slot text looked up through the chassis module that shares its
        // EDS file, whereas a module gives its own. The slot number is read from the node itself
        // and stays -1 when there is none, which later skips the renaming.
        if (IsSameEdsFile(node, device))
            GetAdapterSlotText(slotText, device);
        else
            GetModuleSlotText(slotText, node);
        quint32 index = 0;
        if (ParamAt<CAppParam>(node, kSlotIndex) && node->GetValue(kSlotIndex, index))
            slot = int(index);
    }
    // GetNextPtr moves the position on, so the loop header has no step and the continue below
    // cannot stall it.
    for (CAppKeyPosition position = connections->GetStartPosition(); position;) {
        CAppParam* child = connections->GetNextPtr(kConnectionPattern, position);
        CAppParamGroup* connection = child ? child->GetGroup() : nullptr;
        if (!connection)
            continue;
        QString moduleText =
            modular && !slotText.isEmpty() ? QStringLiteral("Slot: ") + slotText + u' ' : QString();
        moduleText += connection->GetName();
        QString moduleKey;
        MakeModuleParamKey(moduleKey, node, connection);
        const quint8 type = connectionType(connection);
        qint32 input = 0;
        qint32 output = 0;
        // Leaves the whole node, not just this connection. Connections declared in earlier passes
        // stay declared, and DeclareModules goes on with the next module.
        if (!connectionSizes(device, connection, type, input, output))
            return;
        // Set before every declaration, to 0 as well as to 1, so that the flag of a rack adapter
        // connection does not carry over to the next connection.
        SetRackOptimisedFlag(type == kRackAdapterConnection ? 1 : 0);
        InterfaceTagDeclareModule(moduleText, int(m_nModuleImage), moduleKey, DeclaredBits(input),
                                  DeclaredBits(output));
        // The rename call takes a prefix but no module key, so it has to stay right behind the
        // declaration it belongs to.
        if (slot != -1) {
            QString prefix;
            MakeSlotPrefix(prefix, slot, device);
            InterfaceTagRenameModule(prefix, 1);
        }
        if (type != kRackAdapterConnection && type != kRackModuleConnection)
            if (CUserParamConnection* configured = FindConfiguredConnection(connection)) {
                // The request is read before ClearGenerateItem runs. It is cleared whether or not
                // items were inserted, so a later declaration does not generate them again.
                if (asksForItems(connection))
                    insertConnectionItems(generatedItemName(slotText, connection), moduleKey, input, output);
                configured->ClearGenerateItem(connection);
            }
    }
}

void CUserRuleInterfaceTagEthernetIP::ResetModuleGenerateItems()
{
    CAppParamGroup* device = m_pDevice ? m_pDevice->GetGroup() : nullptr;
    for (CAppParamGroup* module : ownEdsModules(device)) {
        CAppParamGroup* connection = FirstDisplayedConnection(module);
        // DeclareNodeConnections leaves out rack connections when it clears requests, so those of
        // type 63 are dealt with here. Only the first displayed connection of each module is
        // looked at.
        if (connection && connectionType(connection) == kRackModuleConnection)
            if (CUserParamConnection* configured = FindConfiguredConnection(connection))
                configured->ClearGenerateItem(connection);
    }
}
