// The load of the channel configuration: the file it reads, the fix-ups of
// every load, the migration of an older file and the failures around it.
#include "UserConfigScene.h"

#include "KelTestStreamBin.h"

#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppIconTable.h"
#include "CAppImageList.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CAppStreamBin.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;

// gtest prints a std::string readably when a comparison fails, and toStdString() gives UTF-8,
// which is what the literals with accents and the euro sign are compared in.
std::string text(const QString& value)
{
    return value.toStdString();
}

// A missing node gives 0xDEAD instead of a null dereference, so the comparison fails and the test
// goes on. Bit 0 of 0xDEAD is set: a check that masks with 1 and expects 0 also fails on a missing
// node.
quint32 flagsAt(UserConfigScene& scene, const QString& path)
{
    CAppParam* param = scene.at(path);
    return param ? param->GetFlags() : 0xDEADu;
}

QString valueAt(UserConfigScene& scene, const QString& path)
{
    QString value;
    return scene.root()->GetValue(path, value) ? value : QStringLiteral("<none>");
}

class UserConfigLoadTest : public ::testing::Test
{
protected:
    // The rule lives only for this call. What a test sees afterwards, or what a second load starts
    // from, is held by the link's tree, the folder and the process-wide settings, not by the rule.
    void load()
    {
        std::unique_ptr<CUserRuleLoadSave> rule = scene.makeRule();
        rule->Load();
    }
    // The name must match board 2 and channel 3 of the scene's constructor. With other numbers the
    // load would look for another suffix and build the default tree instead of this one.
    void saveCurrent(CAppParamGroup* tree) { CAppStreamBin::Save(tree, scene.file("EipIOBinV2.23")); }

    UserConfigScene scene;
};

// The group stays null if the path is absent. Callers pass the result straight on to AddNumeric,
// which needs a tree from MakeChannelRoot, where this path exists.
CAppParamGroup* general(CAppParamGroup* root)
{
    CAppParamGroup* group = nullptr;
    root->GetAt<CAppParamGroup>(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL"), group);
    return group;
}

TEST_F(UserConfigLoadTest, BoardAndChannelMakeTheSuffix)
{
    // The scene sets board 2 and channel 3, and the suffix is the two digits in that order: ".23".
    // The current name carries "V2" before it, the older one does not.
    EXPECT_EQ(text(CUserRuleLoadSave::ChannelFileName()), text(scene.file("EipIOBinV2.23")));
    EXPECT_EQ(text(CUserRuleLoadSave::OlderChannelFileName()), text(scene.file("EipIOBin.23")));
}

// The saved tree holds nodes that the load must drop, correct, complete or leave alone. After the
// load, one table checks the values; the flags, aliases, names and enum entries that a value
// cannot show are checked after it.
TEST_F(UserConfigLoadTest, EveryLoadFixesTheNodesOfACurrentFile)
{
    std::unique_ptr<CAppParamGroup> tree = MakeChannelRoot(true);
    AddNumeric(general(tree.get()), QStringLiteral("GEN_ACTIVATION"), 1);
    AddNumeric(general(tree.get()), QStringLiteral("GEN_ACTIVATION_TITLE"), 1);
    // Here the key itself is SLAVE_EIP. SLAVE_1 and SLAVE_2 below share only the alias, and they
    // must survive the load and be completed.
    AddGroup(tree.get(), QStringLiteral("SLAVE_EIP"), QStringLiteral("SLAVE_EIP"));
    CAppParamGroup* generic =
        AddGroup(tree.get(), QStringLiteral("DEVICE_1"), QStringLiteral("ETHERNETIP GENERIC"));
    for (const char* key : {"NET_TEXT_DHCP", "NET_ENABLE_DHCP", "NET_DHCP_TYPE"})
        AddNumeric(generic, QString::fromLatin1(key), 0);
    // The first argument clears flags and the second sets them. NET_HOST starts with 1 | 2 = 3 and
    // NET_MAC_ADDRESS with 1; the load must clear bit 0 alone, which leaves 2 and 0.
    AddText(generic, QStringLiteral("NET_HOST"), QStringLiteral("host"))->ModifyFlags(0, 1 | 2);
    AddText(generic, QStringLiteral("NET_MAC_ADDRESS"), QStringLiteral("00"))->ModifyFlags(0, 1);
    // SLAVE_1 is left empty so that the load has to create its three nodes. SLAVE_2 brings its own
    // heartbeat and output variable, which the load must not replace.
    AddGroup(tree.get(), QStringLiteral("SLAVE_1"), QStringLiteral("SLAVE_EIP"));
    CAppParamGroup* keeps = AddGroup(tree.get(), QStringLiteral("SLAVE_2"), QStringLiteral("SLAVE_EIP"));
    auto* heartbeat = new CAppParamEnumSingle(QStringLiteral("Heartbeat"));
    heartbeat->AddEntry(0, QStringLiteral("No"));
    heartbeat->AddEntry(1, QStringLiteral("Yes"));
    // The value 0 is the opposite of the 1 that the load gives a heartbeat it creates, so an
    // overwritten node would show up in the table.
    heartbeat->SetVariant(CAppVariant(quint32(0)));
    keeps->SetAt(QStringLiteral("CONFIGURE_HEARTBEAT"), heartbeat);
    AddText(keeps, QStringLiteral("OUTPUT_VARIABLE"), QStringLiteral("mine"));
    CAppParamGroup* tcpIp = AddGroup(tree.get(), QStringLiteral("TCPIP"), QStringLiteral("TCPIP"));
    auto* mode = new CAppParamEnumSingle(QStringLiteral("Mode"));
    mode->AddEntry(0, QStringLiteral("Static"));
    mode->AddEntry(1, QStringLiteral("Other"));
    // Saved as 1 and expected as 0 after the load: the address mode is forced back, whatever the
    // file says.
    mode->SetVariant(CAppVariant(quint32(1)));
    tcpIp->SetAt(QStringLiteral("ADDR_MODE"), mode);
    saveCurrent(tree.get());

    load();
    const struct
    {
        const char* path;
        const char* value;
    } expected[] = {
        {"SLAVE_EIP", "<none>"},
        {"CHANNEL\\GEN_GROUP_GENERAL\\GEN_ACTIVATION", "<none>"},
        {"CHANNEL\\GEN_GROUP_GENERAL\\GEN_ACTIVATION_TITLE", "<none>"},
        {"DEVICE_1\\NET_TEXT_DHCP", "<none>"},
        {"DEVICE_1\\NET_ENABLE_DHCP", "<none>"},
        {"DEVICE_1\\NET_DHCP_TYPE", "<none>"},
        {"DEVICE_1\\NET_HOST", "host"},
        {"SLAVE_1\\CONFIGURE_HEARTBEAT", "1"},
        {"SLAVE_1\\OUTPUT_VARIABLE", "0"},
        {"SLAVE_1\\INPUT_VARIABLE", "0"},
        {"SLAVE_2\\CONFIGURE_HEARTBEAT", "0"},
        {"SLAVE_2\\OUTPUT_VARIABLE", "mine"},
        {"TCPIP\\ADDR_MODE", "0"},
    };
    for (const auto& check : expected)
        EXPECT_EQ(text(valueAt(scene, QString::fromLatin1(check.path))), check.value) << check.path;
    EXPECT_EQ(flagsAt(scene, QStringLiteral("DEVICE_1\\NET_HOST")), 2u);
    EXPECT_EQ(flagsAt(scene, QStringLiteral("DEVICE_1\\NET_MAC_ADDRESS")), 0u);
    EXPECT_EQ(text(scene.at(QStringLiteral("TCPIP"))->GetAlias()), "TCPIP_ORVANTA");
    EXPECT_EQ(text(scene.at(QStringLiteral("SLAVE_1\\OUTPUT_VARIABLE"))->GetName()), "Output Variable");
    EXPECT_EQ(text(scene.at(QStringLiteral("SLAVE_1\\INPUT_VARIABLE"))->GetName()), "Input Variable");
    // The cast relies on the load having built this node as a single enum. The table above read
    // only its value, as text; the name, the default and the entries need the real type.
    auto* created =
        static_cast<CAppParamEnumSingle*>(scene.at(QStringLiteral("SLAVE_1\\CONFIGURE_HEARTBEAT")));
    EXPECT_EQ(text(created->GetName()), "Configure heartbeat instances");
    EXPECT_EQ(created->GetDefaultValue(), 1u);
    // This one is an ASSERT because the two GetEntry calls below need entries 0 and 1 to exist.
    ASSERT_EQ(created->GetCount(), 2u);
    quint32 value = 0;
    QString label;
    created->GetEntry(0, value, label);
    EXPECT_EQ(text(label), "No");
    created->GetEntry(1, value, label);
    EXPECT_EQ(text(label), "Yes");
    // Nothing was written: the file is the one the test saved.
    EXPECT_TRUE(scene.links.sink.messages.isEmpty()) << text(scene.links.sink.messages.join(u'|'));
}

// The tree is compared as serialized bytes, so a fix-up that adds, moves or changes something
// again on its second run is caught even where no single check looks for it.
TEST_F(UserConfigLoadTest, ASecondLoadChangesNothing)
{
    // This tree lacks the GEN_CONFIG_WITH_2RPI mark although it is saved under the current name,
    // and its connection has only GEN_RPI. Whatever the first load makes of that must already be
    // final.
    std::unique_ptr<CAppParamGroup> tree = MakeChannelRoot(false);
    CAppParamGroup* device =
        AddGroup(tree.get(), QStringLiteral("DEVICE_1"), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    CAppParamGroup* connections = AddGroup(device, QStringLiteral("DISPLAYGRP_CONN"));
    AddNumeric(AddGroup(connections, QStringLiteral("DISPLAY_CONN_1")), QStringLiteral("GEN_RPI"), 20, 1,
               100);
    AddGroup(tree.get(), QStringLiteral("SLAVE_1"), QStringLiteral("SLAVE_EIP"));
    saveCurrent(tree.get());
    load();
    const QByteArray first = kelTreeBytes(scene.root());
    // The loaded tree is written back before the second load. Without this step the second load
    // would start again from the file the test saved and would prove nothing about its own result.
    scene.makeRule()->WriteChannelFile();
    load();
    EXPECT_EQ(kelTreeBytes(scene.root()), first);
}

TEST_F(UserConfigLoadTest, BaudRateIsHiddenOnBoardTypeThreeOnly)
{
    // Both board types run over the same scene, 1 first, so the second load has to set the bit on
    // a tree whose earlier load left it clear. The type must be set before the load that depends
    // on it.
    for (quint32 boardType : {1u, 3u}) {
        SetBoardType(boardType);
        load(); // no file: the default tree
        EXPECT_EQ(flagsAt(scene, QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET\\ETH_BAUD_RATE")) & 1u,
                  boardType == 3 ? 1u : 0u)
            << boardType;
    }
}

// With an empty folder the load builds the default tree, which already carries the mark of a
// two-RPI configuration, and it must not create a file while doing so.
TEST_F(UserConfigLoadTest, ANewConfigurationIsMarkedAndNothingIsWritten)
{
    load();
    EXPECT_NE(scene.at(QStringLiteral("CHANNEL\\GEN_CONFIG_WITH_2RPI")), nullptr);
    EXPECT_TRUE(scene.folderBytes().isEmpty());
    EXPECT_EQ(GetMaxTargetsAndDevices(), 128u);
    EXPECT_EQ(GetProtocolNumber(), 156u);
    EXPECT_EQ(GetLastNexilaneNumber(), 1);
    // The scene's destructor empties this process-wide holder again, so a pointer found here comes
    // from this load and not from an earlier test.
    EXPECT_NE(GetDisplayOption(), nullptr);
}

TEST_F(UserConfigLoadTest, TheIconsAreRegisteredWithTheLinksResources)
{
    load();
    CAppResources* resources = scene.config()->GetResources();
    QList<int> indexes;
    for (const char* name : {"Chassis", "EDSModule", "ModuleOK", "ModuleKO", "ModuleRO", "DeviceOK",
                             "DeviceKO", "DeviceDisableOK", "DeviceDisableKO", "ModuleDisableOK",
                             "ModuleDisableKO", "ModuleDisable", "IconKO", "IconOK"}) {
        const int index = resources->GetImageIndex(QString::fromLatin1(name), QString());
        EXPECT_GE(index, 0) << name;
        // A valid index alone proves little, since unknown names share one fallback index. Two
        // names that both fell back would repeat it and fail here.
        EXPECT_FALSE(indexes.contains(index)) << name;
        indexes.append(index);
    }
}

// Every image the configuration tree can show is drawn: the library's own,
// the framework's, and "Modules" and "Module", which the item declarations of
// devices and connections ask for by name.
TEST_F(UserConfigLoadTest, EveryImageOfTheTreeIsDrawn)
{
    load();
    CAppResources* resources = scene.config()->GetResources();
    CAppImageList* images = resources->GetImageList();
    ASSERT_NE(images, nullptr);
    for (int index = 0; index < images->GetImageCount(); ++index) {
        // The library's icons are numbers; the tree looks each up as the
        // icon of that number (a program without a display has no QIcon).
        const CAppIcon icon = images->GetIcon(index);
        // An empty file name means that the icon is known by its number, which the resource path
        // below is built from.
        ASSERT_TRUE(icon.m_strFile.isEmpty()) << "image " << index;
        // The conversion to ARGB32 gives the pixels an alpha channel to count. An image that could
        // not be loaded stays null through it and has size 0 x 0, so the size check below reports
        // it.
        const QImage drawn =
            kel::widgets::LoadEmbeddedImage(QStringLiteral(":/icons/%1").arg(icon.m_nResource))
                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), QSize(16, 16)) << "image " << index << ", icon " << icon.m_nResource;
        // Counts the pixels that are at least partly opaque. A picture of the right size that is
        // wholly transparent gives 0 and fails, although it did load.
        int visible = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                visible += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(visible, 0) << "image " << index << ", icon " << icon.m_nResource;
    }
    // The index that stands for "not found" is asked for with a name nobody registers rather than
    // written down as a number, so the check holds when icons are added.
    const int fallback = resources->GetImageIndex(QStringLiteral("no icon of this name"), QString());
    for (const char* name : {"Modules", "Module"})
        EXPECT_NE(resources->GetImageIndex(QString::fromLatin1(name), QString()), fallback) << name;
}

// An older channel file of board 2, channel 3: one device with an 8-bit
// comment, connections with one RPI, a chassis with a numbered and an
// unnumbered module, and a second chassis group.
std::unique_ptr<CAppParamGroup> OlderTree()
{
    // The root is unmarked, as a file from before the two RPIs would be. The parents hold the
    // groups added below, so the returned root carries the whole tree.
    std::unique_ptr<CAppParamGroup> tree = MakeChannelRoot(false);
    CAppParamGroup* device =
        AddGroup(tree.get(), QStringLiteral("DEVICE_1"), QStringLiteral("EQUIPMENT_PROFILE_EIP"));
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1. It shows
    // which code page the load uses: the expected text is U+20AC, a space and 5.
    AddText(device, QStringLiteral("COMMENT"), QString(QChar(0x80)) + QStringLiteral(" 5"));
    CAppParamGroup* connections = AddGroup(device, QStringLiteral("DISPLAYGRP_CONN"));
    // The three intervals lie inside, below and above the output range of 2 to 500 ms, while the
    // connection's own range of 0.5 to 3000 admits them all.
    const struct
    {
        const char* key;
        double rpi;
    } rpis[] = {{"DISPLAY_CONN_1", 20}, {"DISPLAY_CONN_2", 1}, {"DISPLAY_CONN_3", 900}};
    for (const auto& row : rpis)
        AddNumeric(AddGroup(connections, QString::fromLatin1(row.key)), QStringLiteral("GEN_RPI"), row.rpi,
                   0.5, 3000);
    CAppParamGroup* online = AddGroup(device, QStringLiteral("ONLINE_ADDRESS"));
    AddText(online, QStringLiteral("NET_HOST"), QStringLiteral("h"));
    AddText(online, QStringLiteral("GEN_DOMAIN"), QStringLiteral("d"));
    CAppParamGroup* chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"));
    for (const char* key : {"MODULE_1", "MODULE_2"}) {
        CAppParamGroup* module = AddGroup(chassis, QString::fromLatin1(key));
        // Only MODULE_1 gets a slot. MODULE_2 is otherwise built alike, so a difference after the
        // migration comes from the missing INDEX_SLOT.
        if (QLatin1String(key) == QLatin1String("MODULE_1"))
            AddUnsigned(module, QStringLiteral("INDEX_SLOT"), 1);
        AddText(module, QStringLiteral("COMMENT"), QStringLiteral("caf") + QChar(0xE9));
        AddNumeric(
            AddGroup(AddGroup(module, QStringLiteral("DISPLAYGRP_CONN")), QStringLiteral("DISPLAY_CONN_1")),
            QStringLiteral("GEN_RPI"), 30, 1, 100);
    }
    // MODULE_3 does have a slot, so its group, the second chassis, is the one reason left for its
    // connection to stay unchanged.
    CAppParamGroup* second = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_2"));
    CAppParamGroup* other = AddGroup(second, QStringLiteral("MODULE_3"));
    AddUnsigned(other, QStringLiteral("INDEX_SLOT"), 2);
    AddNumeric(AddGroup(AddGroup(other, QStringLiteral("DISPLAYGRP_CONN")), QStringLiteral("DISPLAY_CONN_1")),
               QStringLiteral("GEN_RPI"), 30, 1, 100);
    return tree;
}

// Puts both older files of the channel in the folder before each test and keeps their exact bytes,
// so that a test can tell whether a load touched them.
class OlderFileTest : public UserConfigLoadTest
{
protected:
    void SetUp() override
    {
        tree = OlderTree();
        older = OlderFileBytes(tree.get());
        // The temporary tree lives until the end of this statement, long enough for its bytes to
        // be taken.
        olderExtend = OlderFileBytes(MakeChannelRoot(false).get());
        WriteFile(scene.file("EipIOBin.23"), older);
        WriteFile(scene.file("ExtendParamConf.23"), olderExtend);
    }

    std::unique_ptr<CAppParamGroup> tree;
    QByteArray older;
    QByteArray olderExtend;
};

TEST_F(OlderFileTest, IsReadOnceAndReplacedByTheCurrentFiles)
{
    // The current file holds no DEVICE_1, so the device comment found after the load can only come
    // from the older file.
    saveCurrent(MakeChannelRoot(true).get()); // the older file wins over it
    load();
    // The map's keys are sorted and the comparison is exact: both older files must be gone, both
    // current ones present, and no temporary file left behind.
    EXPECT_EQ(scene.folderBytes().keys(), (QStringList{"EipIOBinV2.23", "ExtendParamConfV2.23"}));
    EXPECT_EQ(text(valueAt(scene, QStringLiteral("DEVICE_1\\COMMENT"))), "\u20ac 5");
    EXPECT_EQ(text(valueAt(scene, QStringLiteral("DEVICE_1\\GRP_CHASSISMODULE_1\\MODULE_2\\COMMENT"))),
              "caf\u00e9");
    EXPECT_EQ(text(scene.at(QStringLiteral("DEVICE_1\\ONLINE_ADDRESS\\NET_HOST"))->GetAlias()),
              "HOST_PROFILE");
    EXPECT_EQ(text(scene.at(QStringLiteral("DEVICE_1\\ONLINE_ADDRESS\\GEN_DOMAIN"))->GetAlias()),
              "DOMAIN_PROFILE");
    // The whole flag word is compared, so the migration must set 0x8000 on the connection group
    // and no other flag.
    EXPECT_EQ(flagsAt(scene, QStringLiteral("DEVICE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_1")), 0x8000u);
    EXPECT_EQ(flagsAt(scene, QStringLiteral(
                                 "DEVICE_1\\GRP_CHASSISMODULE_1\\MODULE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_1")),
              0x8000u);
    // The written file holds the migrated tree, in UTF-16.
    std::unique_ptr<CAppParamGroup> written(CAppStreamBin::Load(scene.file("EipIOBinV2.23")));
    ASSERT_TRUE(written);
    QString comment;
    EXPECT_TRUE(written->GetValue(QStringLiteral("DEVICE_1\\COMMENT"), comment));
    EXPECT_EQ(text(comment), "\u20ac 5");
    CAppParam* input = nullptr;
    // The text alone would not show when the file was written. Finding the new input RPI in it
    // proves that the write came after the connections were migrated.
    EXPECT_TRUE(written->GetAt<CAppParam>(
        QStringLiteral("DEVICE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_1\\GEN_INPUT_RPI"), input));
    EXPECT_TRUE(scene.links.sink.messages.isEmpty()) << text(scene.links.sink.messages.join(u'|'));
}

TEST_F(OlderFileTest, EveryConnectionGetsTwoRpis)
{
    load();
    // The input takes the old interval as it is, while the output is held in its range: 1 becomes
    // input 1 and output 2, 900 becomes input 900 and output 500.
    const struct
    {
        const char* connection;
        const char* input;
        const char* output;
    } rows[] = {
        // The output keeps the connection's interval, held in the template's 2 to 500 ms.
        {"DEVICE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_1", "20", "20"},
        {"DEVICE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_2", "1", "2"},
        {"DEVICE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_3", "900", "500"},
        {"DEVICE_1\\GRP_CHASSISMODULE_1\\MODULE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_1", "30", "30"},
        // Without a slot, and outside the first chassis group, nothing changes.
        {"DEVICE_1\\GRP_CHASSISMODULE_1\\MODULE_2\\DISPLAYGRP_CONN\\DISPLAY_CONN_1", "<none>", "<none>"},
        {"DEVICE_1\\GRP_CHASSISMODULE_2\\MODULE_3\\DISPLAYGRP_CONN\\DISPLAY_CONN_1", "<none>", "<none>"},
    };
    for (const auto& row : rows) {
        const QString connection = QString::fromLatin1(row.connection);
        EXPECT_EQ(text(valueAt(scene, connection + QStringLiteral("\\GEN_INPUT_RPI"))), row.input)
            << row.connection;
        EXPECT_EQ(text(valueAt(scene, connection + QStringLiteral("\\GEN_OUTPUT_RPI"))), row.output)
            << row.connection;
        // The old GEN_RPI node stays in the tree. Bit 0 is expected on it exactly where the two
        // new nodes replace it, and must stay clear on the rows without them.
        const bool migrated = QLatin1String(row.input) != QLatin1String("<none>");
        EXPECT_EQ(flagsAt(scene, connection + QStringLiteral("\\GEN_RPI")) & 1u, migrated ? 1u : 0u)
            << row.connection;
    }
    auto* input = static_cast<CAppParamNumeric*>(
        scene.at(QStringLiteral("DEVICE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_1\\GEN_INPUT_RPI")));
    // The input inherits the range of the old GEN_RPI, 0.5 to 3000, and its default of 20. The
    // output brings the template's own 2 to 500 instead.
    EXPECT_EQ(input->GetMinValue().ToDouble(), 0.5);
    EXPECT_EQ(input->GetMaxValue().ToDouble(), 3000);
    EXPECT_EQ(input->GetDefaultValue().ToDouble(), 20);
    auto* output = static_cast<CAppParamNumeric*>(
        scene.at(QStringLiteral("DEVICE_1\\DISPLAYGRP_CONN\\DISPLAY_CONN_1\\GEN_OUTPUT_RPI")));
    EXPECT_EQ(output->GetMinValue().ToDouble(), 2);
    EXPECT_EQ(output->GetMaxValue().ToDouble(), 500);
    EXPECT_EQ(text(output->GetName()), "Output RPI");
    // OlderTree() does not contain this mark, so the load has added it.
    EXPECT_NE(scene.at(QStringLiteral("CHANNEL\\GEN_CONFIG_WITH_2RPI")), nullptr);
}

TEST_F(OlderFileTest, AFailedWriteLeavesBothOlderFilesAsTheyWere)
{
    // A folder under the name of the current file makes the write fail, while both older files can
    // still be read. The load thus gets as far as the write before it throws.
    ASSERT_TRUE(QDir().mkdir(scene.file("EipIOBinV2.23")));
    EXPECT_THROW(load(), CAppException);
    // The older files may go only after the new one is written. If they went earlier, a failed
    // write would lose the configuration.
    EXPECT_EQ(ReadFile(scene.file("EipIOBin.23")), older);
    EXPECT_EQ(ReadFile(scene.file("ExtendParamConf.23")), olderExtend);
    // This setting is static and outlives the exception. Left on, it would apply to the streams
    // read after this load.
    EXPECT_FALSE(CAppStreamBin::IsNonUnicode());
}

TEST_F(OlderFileTest, AnOlderFileThatCannotBeOpenedIsReportedAndTheCurrentOneRead)
{
    QFile::remove(scene.file("EipIOBin.23"));
    // The inner folder keeps "EipIOBin.23" from being empty, so a plain removal of the folder
    // cannot clear it out of the way.
    ASSERT_TRUE(QDir().mkpath(scene.file("EipIOBin.23/inside")));
    saveCurrent(MakeChannelRoot(true).get());
    const QByteArray current = ReadFile(scene.file("EipIOBinV2.23"));
    load();
    // The folder cannot be opened as a file: the current file is loaded and
    // stays as it was, and the user is told.
    EXPECT_EQ(ReadFile(scene.file("EipIOBinV2.23")), current);
    EXPECT_NE(scene.at(QStringLiteral("CHANNEL\\GEN_CONFIG_WITH_2RPI")), nullptr);
    // The count is asserted first because front() needs a message to be there.
    ASSERT_EQ(scene.links.sink.messages.size(), 1);
    EXPECT_TRUE(scene.links.sink.messages.front().contains(QStringLiteral("EipIOBin.23 cannot be opened")));
    EXPECT_EQ(scene.links.sink.levels, QList<int>{0});
}

} // namespace
