#pragma once
// The scene of the tree-node tests: the configuration scene with the
// images the device-name and connection nodes show, display options of the
// test's choice, an item interface that reports device names, and builders
// of devices, connections, chassis and modules shown in the tree.

#include "UserConfigScene.h"

#include "KorvoProtocol.h"

#include <QMap>
#include <QString>

#include <optional>

class CAppParamGroup;

namespace korvo::test {

// The recording item interface, reporting a name for every device item.
struct NamingInterfaceTag : RecordingInterfaceTag
{
    QString reportedName = QStringLiteral("FROM-HOST");
    int GetDeviceName(HTREEITEM, QString* name) override
    {
        if (name)
            *name = reportedName;
        return 1;
    }
};

class TreeNodesScene
{
public:
    TreeNodesScene();
    ~TreeNodesScene();
    TreeNodesScene(const TreeNodesScene&) = delete;
    TreeNodesScene& operator=(const TreeNodesScene&) = delete;

    // A node below the root, shown in the tree; a number or name that is
    // not given is left out.
    CAppParamGroup* addNode(const QString& key, const QString& alias, std::optional<quint32> number,
                            std::optional<QString> topic);
    CAppParamGroup* addDevice(const QString& key, quint32 number, const QString& topic);
    // A displayed connection of the node with its name and id.
    CAppParamGroup* addConnection(CAppParamGroup* node, const QString& key, const QString& name, quint32 id);
    // The device's chassis group, with the slot list of the device.
    CAppParamGroup* addChassis(CAppParamGroup* device, int slotCount);
    CAppParamGroup* addModule(CAppParamGroup* chassis, const QString& key, const QString& name,
                              std::optional<quint32> slot);
    // Display options: each given key with its value (the group is new).
    void setOptions(const QMap<QString, quint32>& options);

    HTREEITEM itemOf(CAppParam* param) const;
    const FakeTreeCtrl::Item* item(HTREEITEM handle) const { return tree().Get(handle); }
    FakeTreeCtrl& tree() const { return const_cast<FakeTreeCtrl&>(scene.links.configTree); }
    // The labels of the item's children, one a line.
    QString childTexts(HTREEITEM parent) const;

    UserConfigScene scene;
    NamingInterfaceTag tags;
    // The images of the icon set's "Modules" and "Module" pictures, which
    // the device-name and connection nodes ask for by name (-1: none).
    int modulesImage = -1;
    int moduleImage = -1;
};

} // namespace korvo::test
