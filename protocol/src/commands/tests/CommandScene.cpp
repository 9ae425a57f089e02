/*
 * Sets up a working module for the command tests: it registers the rule classes, constructs the
 * session and the transfer from their load rows, and opens the library, configuration and network
 * links on fake trees. The order matters, since classes and objects must be in place before the
 * links open, and the destructor empties the trees before it destroys those objects. Tests then
 * fill the trees with devices, slots and detected equipment, select an item, and go through ask()
 * or run(). Both reach the same rule and differ in the global execute flag they set first.
 */
#include "CommandScene.h"

#include "UserCommandRegistrations.h"

#include "CConfigTransfer.h"
#include "COnlineSession.h"
#include "UserConfigModel.h"
#include "UserRegistrations.h"

#include "EdsLibraryRegistrations.h"
#include "UserParamRegistrations.h"

#include "BaseCommandIds.h"
#include "BaseConfigModel.h"
#include "BaseGlobalEntry.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"
#include "CBaseLnkConfig.h"
#include "CAppCtrlTreeViewNode.h"

#include "CAppParamArray.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include <stdexcept>

namespace korvo::test {

namespace {

// The constructor and the destructor both walk this list, so what is constructed is also
// destroyed. The names must match those of the load rows exactly.
constexpr const char16_t* kObjectRows[] = {u"online session", u"configuration transfer"};

const ST_LOAD_ROW& objectRow(QStringView name)
{
    // The kind is compared as well as the name, so a registration row of the same name is passed
    // over. An unknown name throws instead of leaving a scene without its object.
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == name)
            return row;
    throw std::logic_error("no such load row");
}

// The device library's scene registers its own rules already.
bool alreadyRegistered(const ST_LOAD_ROW& row)
{
    // A row without an alias cannot be looked up and so counts as not registered. The row's name
    // is put in upper case before it is compared with the class found under the alias.
    const QString alias = row.m_lpszAlias ? QString::fromUtf16(row.m_lpszAlias) : QString();
    return !alias.isEmpty() && CAppDynamic::GetClassByAlias(alias, QStringLiteral("Rule ")) ==
                                   QString::fromUtf16(row.m_lpszName).toUpper();
}

void addUnsigned(CAppParamGroup* group, const QString& key, quint32 value)
{
    auto* param = new CAppParamValue(key);
    param->SetVariant(CAppVariant(value));
    group->SetAt(key, param);
}

CAppParamGroup* addGroup(CAppParamGroup* parent, const QString& key, const QString& alias)
{
    auto* group = new CAppParamGroup(key);
    group->SetKey(key);
    // The lower-case name is what the tree dumps are searched for: GRP_CHASSISMODULE_1 appears as
    // grp_chassismodule_1.
    group->SetName(key.toLower());
    group->SetAlias(alias);
    parent->SetAt(key, group);
    return group;
}

} // namespace

CommandScene::CommandScene(const char* libraryList)
{
    // The list has to be in the library folder before openLibrary() is called below. A null list
    // leaves the folder as the library scene made it.
    if (libraryList)
        libraryScene.writeLibraryFile(QStringLiteral("edslist.xml"), libraryList);
    // The library's classes, as its load registers them.
    AddRowRegistrationSource(&GetEdsParamRegistration);
    AddRowRegistrationSource(&GetDeviceLibraryRegistration);
    RegisterUserModelClasses();
    RegisterUserCommandClasses();
    // Runs after the sources and classes above have been added. A row is taken if it has a
    // registration, its name starts with CUser, and its alias does not already lead to that class,
    // which avoids registering it twice.
    for (const ST_LOAD_ROW& row : GetLoadRows()) {
        if (row.m_nKind == ST_LOAD_ROW::REGISTRATION && GetRowRegistration(row) &&
            QString::fromUtf16(row.m_lpszName).startsWith(u"CUser") && !alreadyRegistered(row))
            m_registrations.push_back(*GetRowRegistration(row));
    }
    // The call gets a pointer into m_registrations, so the vector must be complete by now. The
    // result is kept, because the destructor may end the module only if it was bound.
    m_bound = CAppDynamic::KelBindExtensionModule(m_module, &m_module, m_registrations.data(),
                                                  m_registrations.size()) != 0;
    if (m_bound)
        CAppDynamic::KelActiveExtensionModule(m_module);
    InstallUserConfigModel();
    InstallOnlineSession();
    InstallConfigTransfer();
    for (const char16_t* row : kObjectRows)
        GetRowObject(objectRow(row)).m_pfnConstruct();

    libraryScene.openLibrary();
    links().open(config(), links().configTree, 0, QStringLiteral("cfg_tcp"));
    links().open(network(), links().networkTree, 0, QStringLiteral("net_tcp"));
    // Drops whatever opening the links reported, so a test starts with empty lists of messages and
    // boxes.
    clearHost();
}

CommandScene::~CommandScene()
{
    // Goes first, while the session object still exists.
    GoOffline();
    SetSelectedAdapterIp(0);
    SetHardwareCustom(nullptr);
    SetHostStatusCallback(nullptr);
    for (CBaseLnkConfig* link : {config(), library(), network()})
        if (link)
            link->GetTreeViewNode().RemoveAll();
    for (const char16_t* row : kObjectRows)
        GetRowObject(objectRow(row)).m_pfnDestroy();
    // The flag is global, so the next scene has to find it in the run state.
    SetCommandExecute(1);
    if (m_bound)
        CAppDynamic::KelTermExtensionModule(m_module);
}

CBaseLnkConfig* CommandScene::config() const
{
    return libraryScene.link.config();
}

CBaseLnkConfig* CommandScene::library() const
{
    return libraryScene.link.library();
}

CBaseLnkConfig* CommandScene::network() const
{
    return libraryScene.link.network();
}

int CommandScene::ask(CBaseLnkConfig* link, unsigned id)
{
    // The flag is put back to 1 afterwards, so that code calling a rule directly after ask() runs
    // it.
    SetCommandExecute(0);
    const int offered = link->OnUserChange(id);
    SetCommandExecute(1);
    return offered;
}

int CommandScene::run(CBaseLnkConfig* link, unsigned id)
{
    SetCommandExecute(1);
    return link->OnUserChange(id);
}

void CommandScene::select(CBaseLnkConfig* link, CAppParam* param)
{
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    // A null parameter clears the selection.
    node.SelectItem(param ? node.FindParamItem(param) : nullptr);
}

CAppParamGroup* CommandScene::addDevice(const QString& key, const QString& alias, quint32 number)
{
    auto* device = new CAppParamGroup(key);
    device->SetKey(key);
    device->SetName(key.toLower());
    device->SetAlias(alias);
    device->SetRef(QStringLiteral("\\"));
    // The commands are tested on a device with these values present: its number, a state of 1, no
    // automatic link and an empty comment.
    addUnsigned(device, QStringLiteral("NEXILANE NUMBER"), number);
    addUnsigned(device, QStringLiteral("EQUIPMENT STATE"), 1);
    addUnsigned(device, QStringLiteral("AUTOLINK"), 0);
    auto* comment = new CAppParamValue(QStringLiteral("COMMENT"));
    comment->SetVariant(CAppVariant(QString()));
    device->SetAt(QStringLiteral("COMMENT"), comment);
    // The device now belongs to the configuration; the returned pointer is for use, not for
    // deletion.
    config()->AddParam(device);
    return device;
}

CAppParamGroup* CommandScene::addChassis(CAppParamGroup* device, int slotCount)
{
    auto* slotList = new CAppParamEnumSingle(QStringLiteral("DISPLAY_SLOT"));
    // With three slots the list gets the entries 0, 1 and 2, the same numbers as in the keys
    // GRP_MODULE_0 to GRP_MODULE_2 below.
    for (int slot = 0; slot < slotCount; ++slot)
        slotList->AddEntry(quint32(slot), QString::number(slot));
    device->SetAt(QStringLiteral("DISPLAY_SLOT"), slotList);
    CAppParamGroup* chassis =
        addGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"), QStringLiteral("CHASSIS_INFOS"));
    chassis->SetRef(device->GetKey());
    for (int slot = 0; slot < slotCount; ++slot) {
        CAppParamGroup* module =
            addGroup(chassis, QStringLiteral("GRP_MODULE_%1").arg(slot), QStringLiteral("GRP_MODULE"));
        // The reference is the path to the parent, for example RACK\GRP_CHASSISMODULE_1.
        module->SetRef(device->GetKey() + u'\\' + chassis->GetKey());
        addUnsigned(module, QStringLiteral("INDEX_SLOT"), quint32(slot));
        auto* file = new CAppParamValue(QStringLiteral("INF_FILE_NAME"));
        // The empty text marks a slot without a module; a test fills it to occupy the slot.
        file->SetVariant(CAppVariant(QString()));
        module->SetAt(QStringLiteral("INF_FILE_NAME"), file);
    }
    CAppCtrlTreeViewNode& node = config()->GetTreeViewNode();
    // The chassis is shown and expanded before its slots, which are to appear beneath it.
    if (const HTREEITEM item = config()->ShowParam(chassis))
        node.Expand(item, TVE_EXPAND);
    for (int slot = 0; slot < slotCount; ++slot) {
        CAppParam* module = nullptr;
        if (chassis->GetAt<CAppParam>(QStringLiteral("GRP_MODULE_%1").arg(slot), module))
            config()->ShowParam(module);
    }
    return chassis;
}

CAppParamGroup* CommandScene::addDetected(const QString& key)
{
    auto* device = new CAppParamGroup(key);
    device->SetKey(key);
    device->SetName(key.toLower());
    // This alias differs from that of a configured device, and the node goes into the network's
    // tree instead of the configuration's.
    device->SetAlias(QStringLiteral("NETEQUIP"));
    network()->AddParam(device);
    return device;
}

void CommandScene::clearHost()
{
    // Clears what was recorded, not the answers prepared for later boxes.
    RecordingSink& sink = links().sink;
    sink.messages.clear();
    sink.levels.clear();
    sink.boxes.clear();
    sink.boxStyles.clear();
}

std::vector<CAppParamGroup*> CommandScene::configNodes(const QString& alias) const
{
    std::vector<CAppParamGroup*> found;
    CAppParamGroup* root = config()->GetRootGroup();
    // Looks at the direct children of the root, so nodes deeper in the tree, such as chassis
    // slots, are not found.
    for (CAppKeyPosition position = root->GetStartPosition(); position;)
        if (CAppParam* child = root->GetNextPtr(position); child && child->GetAlias() == alias)
            found.push_back(child->GetGroup());
    return found;
}

QByteArray CommandScene::addressOf(CAppParamGroup* node)
{
    CAppParamArray* param = nullptr;
    QByteArray bytes;
    // Without an address parameter the result stays an empty array.
    if (node->GetAt<CAppParamArray>(QStringLiteral("NET_IPADDR"), param) && param)
        param->GetData(bytes);
    return bytes;
}

} // namespace korvo::test
