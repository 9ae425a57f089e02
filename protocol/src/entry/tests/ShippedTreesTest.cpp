// The shipped descriptions as the console opens them: the module loaded from
// the build's program folder with the description files the build installs
// there, each tree opened through the exports, and every top group of each
// description found at the top of its tree, with no error said.
#include "KorvoProtocolExports.h"

#include "ModuleExports.h"
#include "ProtocolTestDoubles.h"
#include "SettingsSandbox.h"

#include "CAppLog.h"
#include "CAppParam.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibrary>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using korvo::registry::RegistryValue;
using korvo::test::FakeTreeCtrl;
using korvo::test::RecordingSink;
using korvo::test::SettingsSandbox;

constexpr qint32 kEtherNetIp = 156;

const QString kProgramFolder = QStringLiteral(KORVO_BIN_DIR);
const QString kDescriptionFolder = QStringLiteral(KORVO_BIN_DIR "/xml/KORVO_Protocol.dll/");

// Nodes the links take out of their trees once a description is loaded.
const QStringList kDroppedAtLoad = {QStringLiteral("SLAVE_EIP"), QStringLiteral("GENERIC_EM_ONLY_EDS")};

// Attributes of each direct child of the root definition (SYS_ROOT) of an
// installed description.
QList<QXmlStreamAttributes> rootChildren(const QString& name)
{
    QList<QXmlStreamAttributes> children;
    QFile file(kDescriptionFolder + name + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << file.fileName().toStdString() << ": " << file.errorString().toStdString();
        return children;
    }
    QXmlStreamReader xml(&file);
    int rootDepth = -1;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (rootDepth < 0 && depth == 2 && xml.attributes().value(QStringLiteral("Key")) == u"SYS_ROOT")
                rootDepth = depth;
            else if (rootDepth > 0 && depth == rootDepth + 1)
                children.append(xml.attributes());
        } else if (xml.isEndElement()) {
            if (depth == rootDepth)
                rootDepth = 0;
            --depth;
        }
    }
    EXPECT_FALSE(xml.hasError()) << name.toStdString() << ": " << xml.errorString().toStdString();
    return children;
}

// The keys of the root's children that belong at the top of the tree: not
// hidden, not taken out at load, and not placed below another node.
QStringList topGroups(const QString& name)
{
    QStringList keys;
    for (const QXmlStreamAttributes& node : rootChildren(name)) {
        const QString key = node.value(QStringLiteral("Key")).toString().toUpper();
        const QString parent = node.value(QStringLiteral("Parent")).toString();
        const bool hidden = node.value(QStringLiteral("Flags")).toUInt() & CAppParam::FLAG_HIDDEN;
        if (!key.isEmpty() && !hidden && !kDroppedAtLoad.contains(key) &&
            (parent.isEmpty() || parent == u"\\"))
            keys.append(key);
    }
    return keys;
}

// The description each link loads, as the shipped protocol description
// names it for EtherNet/IP.
std::map<QString, QString> descriptionsOfTheProtocol()
{
    std::map<QString, QString> names;
    QFile file(kDescriptionFolder + QStringLiteral("Protocol.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    bool inProtocol = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString key = xml.attributes().value(QStringLiteral("Key")).toString();
        if (xml.name() == u"Group")
            inProtocol = key == QStringLiteral("PROT_%1").arg(kEtherNetIp);
        else if (inProtocol && key.startsWith(QStringLiteral("SYS_")))
            names[key] = xml.attributes().value(QStringLiteral("Name")).toString();
    }
    return names;
}

QString keyOf(FakeTreeCtrl& tree, HTREEITEM item)
{
    const auto* node = reinterpret_cast<const CTreeNode*>(tree.GetItemData(item));
    return node && node->GetParam() ? node->GetParam()->GetKey().toUpper() : QStringLiteral("?");
}

QStringList topKeys(FakeTreeCtrl& tree)
{
    QStringList keys;
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        keys.append(keyOf(tree, item));
    return keys;
}

// The installation of the build's program folder, with a stored-data
// folder seeded as the console's first start seeds it.
class ShippedTrees : public ::testing::Test
{
public:
    void SetUp() override
    {
        sandbox.setSystemValue(QStringLiteral("Path"), RegistryValue::string(kProgramFolder));
        sandbox.writeConfigPathIni("ConfigPath=CONFIG01\r\n");
        ASSERT_TRUE(QDir().mkpath(sandbox.configFolder() + QStringLiteral("/CONFIG01")));
        const QString seed = kProgramFolder + QStringLiteral("/stored-data/");
        for (QDirIterator files(seed, QDir::Files, QDirIterator::Subdirectories); files.hasNext();) {
            const QString source = files.next();
            const QString target = sandbox.storedData() + u'/' + source.mid(seed.size());
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
            ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
        }
        library.setFileName(kProgramFolder + QStringLiteral("/libKORVO_Protocol.so"));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        ASSERT_EQ(call<decltype(&::InitDLL)>("InitDLL")(&sink, 0), 1);
        ST_CONFIG_INFO info{};
        info.dwSize = kConfigInfoSize;
        info.dwBoard = 1;
        info.dwProtocol = kEtherNetIp;
        info.wVersion = kConfigInfoVersion;
        info.pHardwareCustom = &hardware;
        call<decltype(&::UserConfigSetInfo)>("UserConfigSetInfo")(&info);
    }
    void TearDown() override { korvo::test::closeModule(library); }

    template <typename Function> Function call(const char* name)
    {
        return korvo::test::moduleExport<Function>(library, name);
    }
    void OpenDamagedChannel(const QByteArray& damaged);
    QStringList errors() const { return korvo::test::moduleErrors(sink); }

    SettingsSandbox sandbox;
    RecordingSink sink;
    korvo::test::RecordingInterfaceTag items;
    st_hardware_custom hardware;
    FakeTreeCtrl configTree;
    FakeTreeCtrl libraryTree;
    FakeTreeCtrl networkTree;
    QLibrary library;
};

TEST_F(ShippedTrees, EveryTopGroupOfEachDescriptionIsAtTheTopOfItsTree)
{
    struct Case
    {
        const char* link; // the protocol description's key naming it
        FakeTreeCtrl ShippedTrees::*tree;
        std::function<void(ShippedTrees&)> open;
    };
    const Case cases[] = {
        {"SYS_CONFIG", &ShippedTrees::configTree,
         [](ShippedTrees& t) {
             ASSERT_EQ(
                 t.call<decltype(&::UserConfigOpen)>("UserConfigOpen")(1, 0, 0, &t.configTree, &t.items), 1);
         }},
        {"SYS_LIBRARY", &ShippedTrees::libraryTree,
         [](ShippedTrees& t) {
             t.call<decltype(&::EquipListInit)>("EquipListInit")(&t.libraryTree);
             t.call<decltype(&::EquipListRefresh)>("EquipListRefresh")();
         }},
        {"SYS_NETWORK", &ShippedTrees::networkTree,
         [](ShippedTrees& t) {
             t.call<decltype(&::NetConfigInit)>("NetConfigInit")(&t.networkTree);
             t.call<decltype(&::NetConfigRefresh)>("NetConfigRefresh")();
         }},
    };
    const std::map<QString, QString> descriptions = descriptionsOfTheProtocol();
    ASSERT_EQ(descriptions.size(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QString name = descriptions.at(QString::fromLatin1(c.link));
        ASSERT_FALSE(name.isEmpty());
        sink.messages.clear();
        sink.levels.clear();
        c.open(*this);
        const QStringList shown = topKeys(this->*c.tree);
        for (const QString& key : topGroups(name))
            EXPECT_TRUE(shown.contains(key))
                << name.toStdString() << ": " << key.toStdString() << " is not at the top of the tree ("
                << shown.join(u' ').toStdString() << ")";
        EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    }
}

// The TCP/IP node's properties open its pages, the module's TCP/IP and QoS
// link pages, instead of the box naming pages this version lacks.
TEST_F(ShippedTrees, TheTcpIpNodesPropertiesOpenItsPages)
{
    ASSERT_EQ(call<decltype(&::UserConfigOpen)>("UserConfigOpen")(1, 0, 0, &configTree, &items), 1);
    HTREEITEM tcpip = configTree.GetRootItem();
    while (tcpip && keyOf(configTree, tcpip) != u"TCPIP")
        tcpip = configTree.GetNextSiblingItem(tcpip);
    ASSERT_NE(tcpip, nullptr);
    configTree.SelectItem(tcpip);
    call<decltype(&::UserConfigOnCommand)>("UserConfigOnCommand")(20005);
    EXPECT_TRUE(sink.boxes.isEmpty()) << sink.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

// A channel file that cannot be read is named with the reason, the channel
// shows the error node, and a save leaves the file byte for byte.
void ShippedTrees::OpenDamagedChannel(const QByteArray& damaged)
{
    const QString file = sandbox.configFolder() + QStringLiteral("/CONFIG01/EipIOBinV2.10");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(damaged), damaged.size());
    out.close();
    EXPECT_EQ(call<decltype(&::UserConfigOpen)>("UserConfigOpen")(1, 0, 0, &configTree, &items), 0);
    ASSERT_FALSE(errors().isEmpty());
    EXPECT_TRUE(errors().constFirst().startsWith(QStringLiteral(
        "FATAL : Error opening configuration. The files in the configuration may be corrupt. ")))
        << errors().constFirst().toStdString();
    EXPECT_TRUE(errors().constFirst().contains(file)) << errors().constFirst().toStdString();
    EXPECT_EQ(topKeys(configTree), QStringList{QStringLiteral("ERREUR")});
    EXPECT_EQ(call<decltype(&::UserConfigSave)>("UserConfigSave")(), 1);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), damaged);
}

TEST_F(ShippedTrees, AnEmptyChannelFileIsNamedAndKeptByteForByte)
{
    OpenDamagedChannel(QByteArray());
}

TEST_F(ShippedTrees, ARandomChannelFileIsNamedAndKeptByteForByte)
{
    QByteArray random(512, '\0');
    QRandomGenerator bytes(7);
    for (char& byte : random)
        byte = static_cast<char>(bytes.bounded(256));
    OpenDamagedChannel(random);
}

// The test's own reading of a description finds what a user sees on top.
TEST_F(ShippedTrees, TopGroupsAreReadFromTheInstalledFiles)
{
    EXPECT_EQ(topGroups(QStringLiteral("cfg_tcp")), (QStringList{"CHANNEL", "TCPIP"}));
    EXPECT_EQ(topGroups(QStringLiteral("lib_tcp")), QStringList{"LIBRARY"});
    EXPECT_TRUE(topGroups(QStringLiteral("net_tcp")).isEmpty());
}

} // namespace
