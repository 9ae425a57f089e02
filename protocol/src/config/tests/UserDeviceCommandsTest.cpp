// The device enable command, the local adapter's address and the files
// that deleting a channel removes.
#include "UserConfigScene.h"

#include "BaseConfigModel.h"
#include "BaseConfigServices.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

#include "PrivateProfile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// Checks, against a scene configuration, which nodes the enable command accepts and what it
// changes, which files go with a channel, and how the adapter address is loaded from option.ini.
// The command functions take no node argument, so a test first puts a group into the configuration
// through the link, then selects its tree item and only then calls them. The file tests write into
// the scene's folders, call the model and compare what is left or loaded.
class UserDeviceCommandsTest : public ::testing::Test
{
protected:
    CAppParamGroup* addNode(const QString& key, const QString& alias)
    {
        // Added through the link, so that the node has its tree item.
        auto* node = new CAppParamGroup(key);
        node->SetKey(key);
        node->SetAlias(alias);
        node->SetRef(QStringLiteral("\\")); // shown below the root
        EXPECT_EQ(scene.config()->AddParam(node), 1) << key.toStdString();
        return node;
    }
    void select(CAppParam* node)
    {
        CAppCtrlTreeViewNode& tree = scene.config()->GetTreeViewNode();
        tree.SelectItem(tree.FindParamItem(node));
    }

    UserConfigScene scene;
};

TEST_F(UserDeviceCommandsTest, OnlyNodesOfTheThreeKindsToggleOutsideTheDiagnosticMode)
{
    // The alias alone varies between rows; the key is the same in all of them, so what decides the
    // answer is the kind of node.
    struct Case
    {
        const char* alias;
        int available;
    };
    const Case cases[] = {{"EQUIPMENT_PROFILE_EIP", 1},
                          {"SLAVE_EIP", 1},
                          {"TARGET_CLASS_1_TAG", 1},
                          {"ETHERNETIP GENERIC", 0},
                          {"USER_CHANNEL", 0}};
    for (const Case& check : cases) {
        CAppParamGroup* node = addNode(QStringLiteral("NODE"), QString::fromLatin1(check.alias));
        select(node);
        SetDiagnosticMode(0);
        EXPECT_EQ(CanToggleEquipmentState(), check.available) << check.alias;
        SetDiagnosticMode(1);
        EXPECT_EQ(CanToggleEquipmentState(), 0) << check.alias;
        SetDiagnosticMode(0);
        // The next row adds a node under the same key NODE, so this one has to leave the
        // configuration first.
        scene.config()->RemoveParam(node);
    }
    // With no node to find in the tree, the command must report itself unavailable and not act on
    // the node selected last.
    select(nullptr);
    EXPECT_EQ(CanToggleEquipmentState(), 0);
}

TEST_F(UserDeviceCommandsTest, TogglingTwiceRestoresTheStateAndAMissingStateStaysMissing)
{
    CAppParamGroup* device = addNode(QStringLiteral("DEVICE_1"), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    AddNumeric(device, QStringLiteral("EQUIPMENT STATE"), 1, 0, 1, 3);
    select(device);
    QList<qint32> states;
    for (int round = 0; round < 2; ++round) {
        ToggleEquipmentState();
        // 9 is neither state, so a read that stores nothing would show up in the list. The state
        // starts at 1, hence 0 after the first round and 1 after the second.
        qint32 state = 9;
        device->GetValue(QStringLiteral("EQUIPMENT STATE"), state);
        states.append(state);
    }
    EXPECT_EQ(states, (QList<qint32>{0, 1}));
    EXPECT_GE(scene.links.configTree.updates.size(), 2);

    CAppParamGroup* slave = addNode(QStringLiteral("SLAVE_1"), QStringLiteral("SLAVE_EIP"));
    select(slave);
    // Cleared so that the 1 read below can only come from the toggle, which marks the
    // configuration as modified even though it creates no state parameter.
    SetModified(0);
    ToggleEquipmentState();
    CAppParam* state = nullptr;
    EXPECT_FALSE(slave->GetAt<CAppParam>(QStringLiteral("EQUIPMENT STATE"), state));
    EXPECT_EQ(IsModified(), 1);
}

TEST_F(UserDeviceCommandsTest, DeletingAChannelRemovesItsFilesOnly)
{
    const QStringList channelFiles{
        "DisplayOption1_2.dat", "NxDbParam1_2.dat",  "C1C2.xml",
        "EipIOBin.12",          "EipIOBinV2.12",     "ExtendParamConf.12",
        "ExtendParamLib.12",    "ExtendParamNet.12", "EIP Connection board1 channel2.lst",
        "ExtendParamConfV2.12"};
    // Near misses: each numbered name differs from a channel file in board or channel only.
    // EipIOBinV2.13 is board 1 channel 3 and EipIOBinV2.22 is board 2 channel 2, while the deleted
    // one ends in 12.
    const QStringList otherFiles{
        "DisplayOption1_3.dat", "EipIOBinV2.13", "ExtendParamConfV2.13", "C1C3.xml",
        "DisplayOption2_2.dat", "EipIOBinV2.22", "ExtendParamConfV2.22", "EIP Connection board2 channel2.lst",
        "configuration.ini"};
    for (const QString& name : channelFiles + otherFiles)
        WriteFile(scene.file(name), name.toUtf8());
    GetConfigModel().DeleteChannelConfigFiles(1, 2);
    QStringList left = scene.folderBytes().keys();
    QStringList expected = otherFiles;
    // Both lists are sorted because only the set of remaining names matters, not the order in
    // which the folder is listed.
    std::sort(expected.begin(), expected.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
}

TEST_F(UserDeviceCommandsTest, TheLocalAdapterAddressIsReadInNetworkByteOrder)
{
    struct Case
    {
        const char* label;
        const char* content; // null: no file
        bool unicode;
        const char* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"no file", nullptr, false, "0.0.0.0", QByteArray(4, '\0')},
        {"empty file", "", false, "0.0.0.0", QByteArray(4, '\0')},
        {"an address", "192.168.1.20", false, "192.168.1.20", QByteArray("\xc0\xa8\x01\x14", 4)},
        {"UTF-16", "10.0.0.7", true, "10.0.0.7", QByteArray("\x0a\x00\x00\x07", 4)},
        // Bad text is no address: never 255.255.255.255.
        {"a part too large", "300.1.1.1", false, "0.0.0.0", QByteArray(4, '\0')},
        {"three parts", "1.2.3", false, "0.0.0.0", QByteArray(4, '\0')},
        {"a name", "adapter", false, "0.0.0.0", QByteArray(4, '\0')},
    };
    const QString path = GetEdsLibraryPath() + QStringLiteral("option.ini");
    QDir().mkpath(GetEdsLibraryPath());
    for (const Case& check : cases) {
        // Removes the file of the row before; otherwise its text or its UTF-16 mark would carry
        // over into this row.
        QFile::remove(path);
        if (check.unicode) {
            ASSERT_TRUE(korvo::profile::makeProfileUnicode(path));
        }
        // Null content leaves no file, empty content makes a file of zero bytes, and other text is
        // written as the IP_ADDRESS entry of the Option section.
        if (check.content && *check.content) {
            ASSERT_TRUE(korvo::profile::writeProfileString(path, QStringLiteral("Option"),
                                                           QStringLiteral("IP_ADDRESS"),
                                                           QString::fromLatin1(check.content)));
        } else if (check.content) {
            WriteFile(path, QByteArray());
        }
        if (check.unicode) {
            ASSERT_TRUE(ReadFile(path).startsWith("\xff\xfe"));
        }
        CUserConfigModel& model = GetConfigModel();
        model.LoadLocalAdapterIp();
        const quint32 address = model.GetLocalAdapterAddress();
        EXPECT_EQ(model.GetLocalAdapterIp().toStdString(), check.text) << check.label;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&address), 4), check.bytes) << check.label;
    }
}

} // namespace
