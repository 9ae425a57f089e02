// The device list over the shared EDS files: connection paths checked
// against bytes worked out by hand from the EDS text (parameter tokens, and
// the slots of the chassis fixtures), the same paths decoded by tshark from
// Forward_Open requests, and a whole channel of the shared devices and a
// chassis saved: config.xml through xmllint, counted by XPath, and
// EipConfData.BIN through the reader of its layout and the diagnostic
// page's connection index.
#include "DeviceChannelScene.h"

#include "CWriteXML.h"

#include "ConfDataIndex.h"

#include "UserDeviceTestSupport.h"
#include "UserParamConnection.h"

#include "TestSupport.h"

#include "CAppParamGroup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;
using usereds::test::NodeAt;

// The length is given so that the array holds exactly these four bytes. Every device built here
// gets the same ones, and the devices differ by name and number.
const QByteArray kSharedAddress("\xC0\xA8\x02\x01", 4);

std::filesystem::path DeviceModelFixture(const char* name)
{
    return usereds::test::DeviceFixture(name);
}

// Collects the ePath attributes by a text search, in document order. The tests match them to the
// table by position, so this order matters as much as the contents.
QStringList PathsOf(const QString& document)
{
    QStringList paths;
    // The word boundary rejects a longer attribute name that merely ends in ePath, and the capture
    // stops at the next quote.
    static const QRegularExpression pattern(QStringLiteral("\\bePath=\"([^\"]*)\""));
    for (const QRegularExpressionMatch& match : pattern.globalMatch(document))
        paths.append(match.captured(1));
    return paths;
}

// One connection of the table: where it is, its keying, and what its path
// holds, worked out by hand from the EDS text.
struct HandPath
{
    const char* file;  // shared file, or a chassis fixture of the device model
    const char* entry; // the connection's entry
    // Slot n puts the two bytes 01 n ahead of the key, so slot 3 starts the path with "01 03". A
    // device's path starts directly with 34.
    int slot;          // the chassis slot of a module, -1 for a device
    // With 1 the key stays in the path but all its fields are zero. That is why Connection4 of the
    // 55142 file has zeros below although the device is the same.
    int keying;        // 0 exact, 1 no check
    // The key: vendor, device type, product code, major and minor revision.
    int vendor, type, code, major, minor;
    // Follows 24 in the path, after the class 20 04: 0xAA gives "20 04 24 AA".
    int assemblyInstance;
    // In path order, each one after its own 2C: {0x8C, 0x64} gives "2C 8C 2C 64". The list may
    // hold a single point, as for the module in slot 3.
    std::vector<int> points;
    // Compared as text, so upper case and single spaces count. Two-byte numbers have the low byte
    // first: vendor 640 is 0x0280 and reads "80 02", code 55142 is 0xD766 and reads "66 D7".
    const char* path;
};

// 55142_IMPACT67_E_DIO16_4P.eds: vendor 640, type 7, code 55142, 1.4; its
// connection points from Param7 (193), Param8 (192), Param9 (193) and
// Param310 (140). netx90.eds: vendor 283, type 12, code 297, 1.1; Param5
// 101, Param6 100, Param7 193, Param8 192. The chassis: the "1734" adapter
// (vendor 1, type 12, code 85, 1.1) with modules of code 99 in slot 1 and
// code 100 in slot 3.
const std::vector<HandPath> kHandPaths = {
    {"55142_IMPACT67_E_DIO16_4P.eds",
     "Connection1",
     -1,
     0,
     640,
     7,
     55142,
     1,
     4,
     0xAA,
     {0x8C, 0x64},
     "34 04 80 02 07 00 66 D7 01 04 20 04 24 AA 2C 8C 2C 64"},
    {"55142_IMPACT67_E_DIO16_4P.eds",
     "Connection2",
     -1,
     0,
     640,
     7,
     55142,
     1,
     4,
     0xAA,
     {0xC1, 0x64},
     "34 04 80 02 07 00 66 D7 01 04 20 04 24 AA 2C C1 2C 64"},
    {"55142_IMPACT67_E_DIO16_4P.eds",
     "Connection3",
     -1,
     0,
     640,
     7,
     55142,
     1,
     4,
     0xAF,
     {0x8C, 0x64},
     "34 04 80 02 07 00 66 D7 01 04 20 04 24 AF 2C 8C 2C 64"},
    {"55142_IMPACT67_E_DIO16_4P.eds",
     "Connection4",
     -1,
     1,
     0,
     0,
     0,
     0,
     0,
     0xAF,
     {0xC1, 0x64},
     "34 04 00 00 00 00 00 00 00 00 20 04 24 AF 2C C1 2C 64"},
    {"55142_IMPACT67_E_DIO16_4P.eds",
     "Connection5",
     -1,
     0,
     640,
     7,
     55142,
     1,
     4,
     0xAA,
     {0xC0, 0x64},
     "34 04 80 02 07 00 66 D7 01 04 20 04 24 AA 2C C0 2C 64"},
    {"netx90.eds",
     "Connection1",
     -1,
     0,
     283,
     12,
     297,
     1,
     1,
     0x01,
     {0x64, 0x65},
     "34 04 1B 01 0C 00 29 01 01 01 20 04 24 01 2C 64 2C 65"},
    {"netx90.eds",
     "Connection2",
     -1,
     0,
     283,
     12,
     297,
     1,
     1,
     0x01,
     {0xC0, 0x65},
     "34 04 1B 01 0C 00 29 01 01 01 20 04 24 01 2C C0 2C 65"},
    {"netx90.eds",
     "Connection3",
     -1,
     0,
     283,
     12,
     297,
     1,
     1,
     0x01,
     {0xC1, 0x65},
     "34 04 1B 01 0C 00 29 01 01 01 20 04 24 01 2C C1 2C 65"},
    {"0001000C00550101.eds",
     "Connection1",
     -1,
     0,
     1,
     12,
     85,
     1,
     1,
     0x01,
     {0x64, 0x64},
     "34 04 01 00 0C 00 55 00 01 01 20 04 24 01 2C 64 2C 64"},
    {"0001000700630101.eds",
     "Connection2",
     1,
     0,
     1,
     7,
     99,
     1,
     1,
     0x01,
     {0x66, 0x65},
     "01 01 34 04 01 00 07 00 63 00 01 01 20 04 24 01 2C 66 2C 65"},
    {"0001000700640101.eds",
     "Connection1",
     3,
     0,
     1,
     7,
     100,
     1,
     1,
     0x03,
     {0x65},
     "01 03 34 04 01 00 07 00 64 00 01 01 20 04 24 03 2C 65"},
};

// Tells the two sources of EDS files apart by name alone. A shared file whose name began with this
// prefix would be looked up among the fixtures and taken for the adapter.
bool IsChassisFixture(const char* file)
{
    return QString::fromLatin1(file).startsWith(QStringLiteral("0001000"));
}

// GoogleTest creates a new fixture object for each test, so every test builds its channel in a
// scene of its own.
class SharedDevices : public ::testing::Test
{
protected:
    // The table's devices in one channel, their connections configured, in
    // the table's order; false when a step failed.
    bool BuildHandPathChannel()
    {
        // One node per EDS file: the five rows of the 55142 file become one device with five
        // connections. Rows of one file have to stay together in the table, because the paths are
        // compared by position.
        QMap<QString, CAppParamGroup*> devices;
        CAppParamGroup* adapter = nullptr;
        // Used for the name and as the number of a device. Modules take none, so the table yields
        // DEV_1 to DEV_3.
        quint32 number = 1;
        for (const HandPath& hand : kHandPaths) {
            const QString file = QString::fromLatin1(hand.file);
            CAppParamGroup* node = devices.value(file);
            if (!node) {
                if (!scene.linkEds(IsChassisFixture(hand.file) ? DeviceModelFixture(hand.file)
                                                               : sharedEdsDir() / hand.file))
                    return false;
                if (hand.slot < 0) {
                    node =
                        scene.addDevice(QStringLiteral("DEV_%1").arg(number), file, number, kSharedAddress);
                    ++number;
                    // Only a chassis fixture becomes the adapter; a shared device leaves the
                    // pointer alone. The adapter's row has to come before those of its modules,
                    // which are added to this node.
                    adapter = IsChassisFixture(hand.file) ? node : adapter;
                } else {
                    node = scene.addModule(adapter, quint32(hand.slot), file);
                }
                if (!node)
                    return false;
                devices.insert(file, node);
            }
            CAppParamGroup* displayed = scene.configure(node, QString::fromLatin1(hand.entry));
            if (!displayed)
                return false;
            // The keying is set on the group that configure() returned, and before the store
            // below, so that the stored connection carries the choice of the row.
            SetNumber(displayed, QStringLiteral("KEYING"), quint32(hand.keying));
        }
        // Storing waits until all rows are configured, so the adapter already has its modules. The
        // modules are in the map too but hang below the adapter, and the parent test passes over
        // them. The map runs by file name, so 0001000C00550101.eds is stored before the 55142
        // file, yet the paths are expected in table order.
        for (CAppParamGroup* node : devices) {
            if (node->GetParent() == scene.root())
                scene.store(node);
        }
        return true;
    }

    DeviceChannelScene scene;
};

TEST_F(SharedDevices, PathsAreTheBytesWorkedOutFromTheEdsText)
{
    KORVO_REQUIRE_SHARED_EDS();
    ASSERT_TRUE(scene.opened());
    ASSERT_TRUE(BuildHandPathChannel()) << scene.boxes().join(u'\n').toStdString();
    CWriteXML writer;
    writer.SetRoot(scene.root());
    ASSERT_EQ(writer.LoadAllHtml(), 1);
    ASSERT_EQ(writer.WriteDeviceList(), 1) << scene.messages(0).join(u'\n').toStdString();
    const QStringList paths = PathsOf(writer.Output());
    // A wrong count has to end the test here, as the loop below indexes the list by table row.
    ASSERT_EQ(paths.size(), qsizetype(kHandPaths.size())) << writer.Output().toStdString();
    for (size_t i = 0; i < kHandPaths.size(); ++i)
        EXPECT_EQ(paths.at(qsizetype(i)), QString::fromLatin1(kHandPaths[i].path))
            << kHandPaths[i].file << ' ' << kHandPaths[i].entry;
}

// Checks the same paths against the numeric columns of the table instead of its byte strings, so a
// slip made alike in the writer and in a hand-written path still shows.
TEST_F(SharedDevices, TsharkReadsThePathsAsTheDevicesIdentityAndEdsPath)
{
    KORVO_REQUIRE_SHARED_EDS();
    // Asked for before anything is built; one missing program skips the whole test, because
    // GTEST_SKIP returns from its body.
    for (const char* tool : {"python3", "text2pcap", "tshark"}) {
        if (!haveProgram(tool))
            GTEST_SKIP() << tool << " not found; the paths are not decoded independently";
    }
    ASSERT_TRUE(scene.opened());
    ASSERT_TRUE(BuildHandPathChannel()) << scene.boxes().join(u'\n').toStdString();
    CWriteXML writer;
    writer.SetRoot(scene.root());
    ASSERT_EQ(writer.LoadAllHtml(), 1);
    ASSERT_EQ(writer.WriteDeviceList(), 1);
    const QStringList paths = PathsOf(writer.Output());
    ASSERT_EQ(paths.size(), qsizetype(kHandPaths.size()));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // One line per row: file and entry as the label, a tab, then the path. The label comes back in
    // the decoder's answer and names the row in a failure.
    QFile list(folder.filePath(QStringLiteral("paths.tsv")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (size_t i = 0; i < kHandPaths.size(); ++i)
        list.write(QByteArray(kHandPaths[i].file) + ' ' + kHandPaths[i].entry + '\t' +
                   paths.at(qsizetype(i)).toLatin1() + '\n');
    // Closing flushes the lines to disk before the other process opens the file.
    list.close();
    QProcess decoder;
    // The -B option keeps Python from leaving bytecode files in the source tree. The script gets
    // the list and the temporary folder as its arguments.
    decoder.start(QStringLiteral("python3"),
                  {QStringLiteral("-B"),
                   QStringLiteral(KORVO_SOURCE_DIR "/protocol/src/confxml/tests/forward_open_decode.py"),
                   list.fileName(), folder.path()});
    // Gives up after two minutes. The result is also false when the process could not be started.
    ASSERT_TRUE(decoder.waitForFinished(120000));
    ASSERT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
    // Output that is no JSON array turns into an empty one, which the size check then reports.
    const QJsonArray decoded = QJsonDocument::fromJson(decoder.readAllStandardOutput()).array();
    ASSERT_EQ(decoded.size(), qsizetype(kHandPaths.size()));
    for (size_t i = 0; i < kHandPaths.size(); ++i) {
        const HandPath& hand = kHandPaths[i];
        const QJsonObject read = decoded.at(qsizetype(i)).toObject();
        SCOPED_TRACE(read[QStringLiteral("label")].toString().toStdString());
        // A field that is missing or no integer reads as -1. A default of 0 would let a missing
        // vendor pass for the zero key of Connection4.
        const auto field = [&](const char* name) { return read[QString::fromLatin1(name)].toInt(-1); };
        EXPECT_TRUE(read[QStringLiteral("warnings")].toArray().isEmpty())
            << QJsonDocument(read[QStringLiteral("warnings")].toArray()).toJson().toStdString();
        // A device's path has no port segment, so both fields are expected as -1. A module is
        // reached through port 1 with its slot as the link address, which lets the slot column
        // serve directly as the expected link.
        EXPECT_EQ(field("port"), hand.slot < 0 ? -1 : 1);
        EXPECT_EQ(field("link"), hand.slot);
        EXPECT_EQ(field("vendor"), hand.vendor);
        EXPECT_EQ(field("device_type"), hand.type);
        EXPECT_EQ(field("product_code"), hand.code);
        // The compatibility flag shares a byte with the major revision, as its top bit. A major
        // byte of 01 therefore reads as flag 0 and major 1.
        EXPECT_EQ(field("compatibility"), 0);
        EXPECT_EQ(field("major"), hand.major);
        EXPECT_EQ(field("minor"), hand.minor);
        EXPECT_EQ(field("class"), 4);
        EXPECT_EQ(field("instance"), hand.assemblyInstance);
        QJsonArray points;
        for (int point : hand.points)
            points.append(point);
        EXPECT_EQ(read[QStringLiteral("points")].toArray(), points);
    }
}

// Every shared device with a connection, each on its first connection that
// configures, and the chassis of the device model with two modules.
TEST_F(SharedDevices, ASavedChannelListsEveryDeviceAndConnectionInBothFiles)
{
    KORVO_REQUIRE_SHARED_EDS();
    ASSERT_TRUE(scene.opened());
    // Both totals are counted while the channel is built and are later the expected values for
    // config.xml and for EipConfData.BIN.
    int devices = 0;
    int connections = 0;
    // Starting at 10 leaves number 5 free for the chassis adapter added below.
    quint32 number = 10;
    for (const std::filesystem::path& file : sharedEdsFiles()) {
        const QString name = QString::fromStdString(file.filename().string());
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(scene.linkEds(file));
        CAppParamGroup* device =
            scene.addDevice(QStringLiteral("DEV_%1").arg(number), name, number, kSharedAddress);
        ASSERT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
        ++number;
        ++devices;
        // The keys are gathered first and configured afterwards, so the children are not being
        // walked while configure() works on the device.
        QStringList entries;
        ForEachChildOf(NodeAt<CAppParamGroup>(device, QStringLiteral("CONNECTIONMANAGER")),
                       [&](CAppParam* child) { entries.append(child->GetKey()); });
        for (const QString& entry : entries) {
            // An entry that does not configure is passed over for the next one. A device where
            // none does still counts as a device but adds no connection.
            if (scene.configure(device, entry)) {
                ++connections;
                break;
            }
        }
        scene.store(device);
    }
    for (const char* file : {"0001000C00550101.eds", "0001000700630101.eds", "0001000700640101.eds"})
        ASSERT_TRUE(scene.linkEds(DeviceModelFixture(file)));
    CAppParamGroup* adapter = scene.addDevice(QStringLiteral("DEV_CHASSIS"),
                                              QStringLiteral("0001000C00550101.eds"), 5, kSharedAddress);
    ASSERT_NE(adapter, nullptr);
    ++devices;
    ASSERT_NE(scene.configure(adapter, QStringLiteral("Connection1")), nullptr);
    CAppParamGroup* first = scene.addModule(adapter, 1, QStringLiteral("0001000700630101.eds"));
    // Slot 2 stays empty, so a module's slot cannot be mistaken for its position among the
    // modules.
    CAppParamGroup* third = scene.addModule(adapter, 3, QStringLiteral("0001000700640101.eds"));
    ASSERT_TRUE(first && third);
    ASSERT_NE(scene.configure(first, QStringLiteral("Connection2")), nullptr);
    ASSERT_NE(scene.configure(third, QStringLiteral("Connection1")), nullptr);
    // One connection of the adapter and one of each module. The device total grew by one only, as
    // modules are not expected as Device elements of their own.
    connections += 3;
    scene.store(adapter);
    // Equal totals would prove little if hardly anything had configured. Three connections come
    // from the chassis, so at least 18 shared devices must have supplied one.
    ASSERT_GT(connections, 20);

    scene.clearOutput();
    CWriteXML writer;
    // Unlike the tests above, this one calls neither SetRoot() nor LoadAllHtml() first, and reads
    // the results from the config folder instead of Output().
    ASSERT_EQ(writer.WriteXML(), 1) << scene.messages(0).join(u'\n').toStdString()
                                    << scene.boxes().join(u'\n').toStdString();
    const QString folder = scene.model.library.link.configFolder();
    QFile xml(folder + QStringLiteral("config.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray document = xml.readAll();
    // An empty verdict means a valid document, "skipped" means that a tool is absent, and any
    // other text fails the comparison below. A skip ends the test here, so the binary file is not
    // checked either.
    const QString verdict = XmlLintVerdict(document);
    if (verdict == QStringLiteral("skipped"))
        GTEST_SKIP() << "xmllint or iconv not found";
    EXPECT_EQ(verdict, QString());
    EXPECT_EQ(XPathCount(document, QStringLiteral("/EtherNetIP/DeviceList/Device")), devices);
    EXPECT_EQ(XPathCount(document, QStringLiteral("/EtherNetIP/DeviceList/Device/ConnectionList/Connection")),
              connections);
    // The diagnostic page's index reads the writer's file whole.
    ConfDataIndex index;
    QString failure;
    EXPECT_TRUE(ReadConfDataIndex(folder + QStringLiteral("EipConfData.BIN"), index, failure))
        << failure.toStdString();
    EXPECT_FALSE(index.isEmpty());

    // The checks above have already run, and a failure among them still fails the test.
    if (!haveProgram("python3"))
        GTEST_SKIP() << "python3 not found; EipConfData.BIN is not read back";
    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-B"),
                  QStringLiteral(KORVO_SOURCE_DIR "/platform/tests/confwriter/read_confdata.py"),
                  folder + QStringLiteral("EipConfData.BIN")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    // A field missing from the reader's answer reads as false, or as 0 for the totals below, so it
    // fails rather than passes.
    EXPECT_TRUE(read[QStringLiteral("size_ok")].toBool());
    EXPECT_TRUE(read[QStringLiteral("crc_ok")].toBool());
    EXPECT_EQ(read[QStringLiteral("devices")].toInt(), devices);
    EXPECT_EQ(read[QStringLiteral("connections")].toInt(), connections);
    // Counts the entries tagged "connection" one by one, as a second check beside the total the
    // reader reports. Entries with another tag add nothing.
    int entries = 0;
    for (const QJsonValue& entry : read[QStringLiteral("entries")].toArray())
        entries += entry.toArray().at(0).toString() == QStringLiteral("connection") ? 1 : 0;
    EXPECT_EQ(entries, connections);
}

} // namespace
