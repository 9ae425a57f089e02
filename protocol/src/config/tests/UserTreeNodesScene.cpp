/*
 * Builds small configuration trees for tests and reads back what the tree control shows for them.
 * Construction looks up the two expected image indexes, installs the scene's item interface and
 * sets an empty options group; destruction uninstalls the interface. The builders work top down: a
 * node goes into the scene's configuration first, then connections, a chassis and modules are hung
 * below it. itemOf turns a parameter into its tree handle, which childTexts takes to list the
 * labels beneath.
 */
#include "UserTreeNodesScene.h"

#include "BaseGlobalEntry.h"
#include "BaseInterfaceTag.h"
#include "CBaseLnkConfig.h"

#include "CAppImageList.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

namespace korvo::test {

namespace {

// The icon set's pictures of a modular device and of a module.
constexpr quint32 kModulesIcon = 13620;
constexpr quint32 kModuleIcon = 13621;

// The index of the link's image that shows the icon, or -1.
int ImageOfIcon(CAppResources* resources, quint32 icon)
{
    // Without resources or an image list the loop never runs and the answer is -1, the same as for
    // an icon that is not in the list.
    CAppImageList* images = resources ? resources->GetImageList() : nullptr;
    for (int index = 0; images && index < images->GetImageCount(); ++index) {
        if (images->GetIcon(index).m_nResource == icon)
            return index;
    }
    return -1;
}

} // namespace

// The nodes' images are those the link's resources give their names, as
// loaded: no picture is registered here.
TreeNodesScene::TreeNodesScene()
{
    CAppResources* resources = scene.config()->GetResources();
    modulesImage = ImageOfIcon(resources, kModulesIcon);
    moduleImage = ImageOfIcon(resources, kModuleIcon);
    SetInterfaceTag(&tags);
    setOptions({});
}

TreeNodesScene::~TreeNodesScene()
{
    // The registered pointer refers to a member, which is destroyed right after this body, so it
    // has to be withdrawn here.
    SetInterfaceTag(nullptr);
}

CAppParamGroup* TreeNodesScene::addNode(const QString& key, const QString& alias,
                                        std::optional<quint32> number, std::optional<QString> topic)
{
    auto* node = new CAppParamGroup(key);
    node->SetKey(key);
    node->SetName(key.toLower());
    node->SetAlias(alias);
    node->SetRef(QStringLiteral("\\"));
    if (number)
        AddUnsigned(node, QStringLiteral("NEXILANE NUMBER"), *number);
    if (topic)
        AddText(node, QStringLiteral("TOPIC NAME"), *topic);
    // Handed over last, when alias, name and the optional values are already in place for whatever
    // reads the node on insertion.
    scene.config()->AddParam(node);
    return node;
}

CAppParamGroup* TreeNodesScene::addDevice(const QString& key, quint32 number, const QString& topic)
{
    return addNode(key, QStringLiteral("EQUIPMENT_PROFILE_EIP"), number, topic);
}

CAppParamGroup* TreeNodesScene::addConnection(CAppParamGroup* node, const QString& key, const QString& name,
                                              quint32 id)
{
    CAppParamGroup* connections = nullptr;
    // The first connection of a node creates the group; later ones find it and join it.
    if (!node->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), connections))
        connections = AddGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
    CAppParamGroup* connection = AddGroup(connections, key);
    connection->SetName(name);
    AddUnsigned(connection, QStringLiteral("GEN_CONN_ID"), id);
    return connection;
}

CAppParamGroup* TreeNodesScene::addChassis(CAppParamGroup* device, int slotCount)
{
    auto* slotList = new CAppParamEnumSingle(QStringLiteral("DISPLAY_SLOT"));
    // A count of 3 gives the entries 0, 1 and 2 with the texts "0", "1" and "2"; a count of 0
    // leaves the list empty.
    for (int slot = 0; slot < slotCount; ++slot)
        slotList->AddEntry(quint32(slot), QString::number(slot));
    device->SetAt(QStringLiteral("DISPLAY_SLOT"), slotList);
    CAppParamGroup* chassis =
        AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"), QStringLiteral("CHASSIS_INFOS"));
    chassis->SetName(QStringLiteral("Chassis"));
    chassis->SetRef(device->GetKey());
    return chassis;
}

CAppParamGroup* TreeNodesScene::addModule(CAppParamGroup* chassis, const QString& key, const QString& name,
                                          std::optional<quint32> slot)
{
    CAppParamGroup* module = AddGroup(chassis, key, QStringLiteral("MODULE_EIP"));
    module->SetName(name);
    // The chassis must already hang below its device, as its parent is used unchecked. For a
    // device "DEV1" the reference becomes DEV1\GRP_CHASSISMODULE_1.
    module->SetRef(chassis->GetParent()->GetKey() + u'\\' + chassis->GetKey());
    // Slot 0 is written like any other; only an absent value leaves the entry out.
    if (slot)
        AddUnsigned(module, QStringLiteral("INDEX_SLOT"), *slot);
    return module;
}

void TreeNodesScene::setOptions(const QMap<QString, quint32>& options)
{
    auto* group = new CAppParamGroup(QStringLiteral("options"));
    for (auto option = options.begin(); option != options.end(); ++option)
        AddUnsigned(group, option.key(), option.value());
    SetDisplayOption(group);
}

HTREEITEM TreeNodesScene::itemOf(CAppParam* param) const
{
    return scene.config()->GetTreeViewNode().FindParamItem(param);
}

// Direct children only, each label followed by a line break, the last one too: A and B give
// "A\nB\n". An unknown handle gives an empty text.
QString TreeNodesScene::childTexts(HTREEITEM parent) const
{
    QString texts;
    const FakeTreeCtrl::Item* owner = item(parent);
    for (const FakeTreeCtrl::Item* child : owner ? owner->Children() : std::vector<FakeTreeCtrl::Item*>{})
        texts += child->data.text + u'\n';
    return texts;
}

} // namespace korvo::test
