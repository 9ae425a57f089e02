/*
 * Builds a small channel in memory on top of the device library scene and leaves it in the state
 * the XML writer starts from. The constructor opens the configuration link on the library's link,
 * and what follows works on that configuration's root group. The order of calls matters: an EDS
 * file is linked first, then the device on it is added, then its modules, then connections are
 * configured, and only then is the device stored. Configuring looks up entries under
 * CONNECTIONMANAGER, which are there only while the EDS data is loaded. Messages and boxes of all
 * steps collect in one shared sink until it is cleared.
 */
#include "DeviceChannelScene.h"

#include "UserDeviceModel.h"
#include "UserDeviceOffered.h"
#include "UserParamConnection.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <QFile>

#include <memory>

namespace korvo::test {

namespace {

const QString kDeviceAlias = QStringLiteral("EQUIPMENT_PROFILE_EIP");

// Drops an existing parameter of the key first, so type and value are those given here whatever
// the node already carried. The type is set before the value.
void SetNumberOf(CAppParamGroup* group, const QString& key, const CAppVariant& value, quint16 type)
{
    group->RemoveParam(key);
    auto number = std::make_unique<CAppParamNumeric>(key);
    number->SetType(type);
    number->SetVariant(value);
    AdoptChild(group, key, std::move(number));
}

} // namespace

std::filesystem::path ConfXmlFixture(const std::string& name)
{
    return sourceDir() / "protocol/src/confxml/tests/data" / name;
}

DeviceChannelScene::DeviceChannelScene()
{
    korvo::test::LinkScene& links = model.library.link;
    // The configuration link is opened only if the model opened; otherwise the scene reports
    // itself as not opened.
    m_opened = model.opened && links.open(links.config(), links.configTree, 0, QStringLiteral("cfg_tcp"));
    // Discards what opening the links has written, so a test sees only the output of its own
    // steps.
    clearOutput();
}

DeviceChannelScene::~DeviceChannelScene() = default;

CAppParamGroup* DeviceChannelScene::root() const
{
    return model.library.link.config()->GetRootGroup();
}

bool DeviceChannelScene::linkEds(const std::filesystem::path& file, const QString& name)
{
    // Without a name the file keeps its own: a fixture path ending in 0001000C00220203.eds is
    // linked under exactly that name, which addDevice then takes.
    return model.LinkLibraryFile(name.isEmpty() ? QString::fromStdString(file.filename().string()) : name,
                                 file);
}

// The node joins the root group before its values are set, and the EDS analysis comes last, when
// number, state and address are in place. Null means either that no node was made or that the
// analysis failed; in the second case the node remains in the tree.
CAppParamGroup* DeviceChannelScene::addDevice(const QString& key, const QString& edsFile, quint32 number,
                                              const QByteArray& address, qint32 state)
{
    std::unique_ptr<CAppParamGroup> made = model.NewNode(key, edsFile);
    CAppParamGroup* device = made ? AdoptChild(root(), key, std::move(made)) : nullptr;
    if (!device)
        return nullptr;
    device->SetAlias(kDeviceAlias);
    device->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    SetNumberOf(device, QStringLiteral("NEXILANE NUMBER"), CAppVariant(number), CAppVariant::VT_UI4);
    SetNumberOf(device, QStringLiteral("EQUIPMENT STATE"), CAppVariant(state), CAppVariant::VT_I4);
    auto ip = std::make_unique<CAppParamAddress>(QStringLiteral("IP address"));
    ip->SetData(address);
    AdoptChild(device, QStringLiteral("NET_IPADDR"), std::move(ip));
    return LoadDeviceEdsData(device) ? device : nullptr;
}

CAppParamGroup* DeviceChannelScene::addModule(CAppParamGroup* device, quint32 slot, const QString& edsFile)
{
    CAppParamGroup* chassis = FirstChassisGroup(device);
    if (!chassis)
        chassis =
            AdoptChild(device, QStringLiteral("GRP_CHASSISMODULE_1"), std::make_unique<CAppParamGroup>());
    // Slot 3 gives the key GRP_MODULE_3 and the name "Module 3". The slot number is also stored in
    // the node before the analysis runs.
    const QString key = QStringLiteral("GRP_MODULE_%1").arg(slot);
    std::unique_ptr<CAppParamGroup> made = model.NewNode(QStringLiteral("Module %1").arg(slot), edsFile);
    CAppParamGroup* module = made ? AdoptChild(chassis, key, std::move(made)) : nullptr;
    if (!module)
        return nullptr;
    SetNumberOf(module, QStringLiteral("INDEX_SLOT"), CAppVariant(slot), CAppVariant::VT_UI4);
    return BuildNodeFromEds(module, device, 0) ? module : nullptr;
}

CAppParamGroup* DeviceChannelScene::configure(CAppParamGroup* node, const QString& entryKey)
{
    auto* entry =
        usereds::test::NodeAt<CUserParamConnection>(node, QStringLiteral("CONNECTIONMANAGER\\") + entryKey);
    // The target group is requested before the entry is checked, so an unknown entry key still
    // leads to null.
    CAppParamGroup* configured = userdevice::EnsureChildGroup(node, QStringLiteral("CONFIGURED_CONN"));
    // A module's entries are completed from the device holding its chassis.
    CAppParamGroup* parent = node ? node->GetParent() : nullptr;
    // Going up from a module passes its chassis and reaches the device. A device has the root as
    // its parent and therefore gets no owner.
    CAppParamGroup* owner = parent && parent != root() ? parent->GetParent() : nullptr;
    return entry && configured ? ConfigureConnection(entry, node, configured, owner) : nullptr;
}

CAppParamGroup* DeviceChannelScene::configureType(CAppParamGroup* node, int ioType)
{
    QString key;
    ForEachChildOf(usereds::test::NodeAt<CAppParamGroup>(node, QStringLiteral("CONNECTIONMANAGER")),
                   [&](CAppParam* child) {
                       auto* connection = static_cast<CUserParamConnection*>(
                           CAppDynamic::GetPtrClass(CUserParamConnection::GetThisClass(), child));
                       // The walk cannot be stopped early, so the empty key serves as the "not
                       // found yet" test and keeps the first match. Children of another class come
                       // out of the cast as null and are skipped.
                       if (key.isEmpty() && connection && connection->GetIOType() == ioType)
                           key = child->GetKey();
                   });
    // Configuring waits until the walk is over, so the tree is not changed while its children are
    // visited.
    return key.isEmpty() ? nullptr : configure(node, key);
}

void DeviceChannelScene::store(CAppParamGroup* device)
{
    UnloadDeviceEdsData(device, 1);
}

QStringList DeviceChannelScene::messages(int level) const
{
    const RecordingSink& sink = model.library.link.sink;
    QStringList found;
    // The sink keeps texts and levels in two lists that belong together by index.
    for (qsizetype i = 0; i < sink.messages.size(); ++i) {
        if (sink.levels.at(i) == level)
            found.append(sink.messages.at(i));
    }
    return found;
}

QStringList DeviceChannelScene::boxes() const
{
    return model.library.link.sink.boxes;
}

void DeviceChannelScene::clearOutput()
{
    model.ClearOutput();
}

CUserParamConnection* EdsConnectionOf(CAppParamGroup* displayed)
{
    return FindConfiguredConnection(displayed);
}

QByteArray BytesOfHex(const QString& text)
{
    // Works on a copy, since remove() changes the string it is called on.
    return QByteArray::fromHex(QString(text).remove(u' ').toLatin1());
}

} // namespace korvo::test
