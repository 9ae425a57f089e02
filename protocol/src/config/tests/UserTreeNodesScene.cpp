#include "UserTreeNodesScene.h"

#include "BaseGlobalEntry.h"
#include "BaseInterfaceTag.h"
#include "CBaseLnkConfig.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

namespace korvo::test {

namespace {

// Icons of the library's own resource table.
constexpr quint32 kModulesIcon = 13228;
constexpr quint32 kModuleIcon = 13229;

} // namespace

TreeNodesScene::TreeNodesScene()
{
    CAppResources* resources = scene.config()->GetResources();
    resources->AddIcon(QStringLiteral("Modules"), QString(), kModulesIcon, 0);
    resources->AddIcon(QStringLiteral("Module"), QString(), kModuleIcon, 0);
    modulesImage = resources->GetImageIndex(QStringLiteral("Modules"), QString());
    moduleImage = resources->GetImageIndex(QStringLiteral("Module"), QString());
    SetInterfaceTag(&tags);
    setOptions({});
}

TreeNodesScene::~TreeNodesScene()
{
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
    module->SetRef(chassis->GetParent()->GetKey() + u'\\' + chassis->GetKey());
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

QString TreeNodesScene::childTexts(HTREEITEM parent) const
{
    QString texts;
    const FakeTreeCtrl::Item* owner = item(parent);
    for (const FakeTreeCtrl::Item* child : owner ? owner->children : std::vector<FakeTreeCtrl::Item*>{})
        texts += child->data.text + u'\n';
    return texts;
}

} // namespace korvo::test
