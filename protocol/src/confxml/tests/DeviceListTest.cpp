// The DeviceList of config.xml over channels of devices analysed from the
// fixtures: the Device element and its explicit-messaging word, the
// connections of the device and of its chassis modules in slot order, the
// rack options of both adapter families, and what ends the list or only
// one connection; the EDS data is stored away again however a device ends.
#include "DeviceChannelScene.h"

#include "CWriteXML.h"

#include "UserDeviceTestSupport.h"
#include "UserParamConnection.h"

#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "CAppResources.h"
#include "CBaseLnkConfig.h"
#include "BaseDllRules.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace korvo::test;
using usereds::test::NodeAt;

// The first pair serves the general tests; the other two pairs are the adapter and module of the
// two rack families. Only the names are given here, and SetUp links each to its file.
const QString kListDevice = QStringLiteral("0001000C00220203.eds");
const QString kListModule = QStringLiteral("0001000700220101.eds");
const QString kPointAdapter = QStringLiteral("0001000C00550101.eds");
const QString kPointModule = QStringLiteral("0001000700630101.eds");
const QString kFlexAdapter = QStringLiteral("0001000C00450101.eds");
const QString kFlexModule = QStringLiteral("0001000700110101.eds");
const QByteArray kAddress("\xC0\xA8\x01\x0A", 4);

// The values of every attribute of the name, in document order.
QStringList Attributes(const QString& text, const QString& name)
{
    QStringList values;
    // The word boundary keeps a short name from matching the end of a longer one. The pattern
    // allows no blanks around the equals sign, so it finds fixedSize="1" but not attributes
    // written as name = "1". The name goes into the pattern unescaped.
    const QRegularExpression pattern(QStringLiteral("\\b") + name + QStringLiteral("=\"([^\"]*)\""));
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
        values.append(match.captured(1));
    return values;
}

QString FixtureText(const std::string& name)
{
    QFile file(ConfXmlFixture(name));
    // A file that cannot be opened gives an empty text, so the comparison fails instead of the
    // test stopping here.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Either of the two groups is enough to count as loaded, so a false result means that both are
// gone.
bool EdsDataLoaded(CAppParamGroup* node)
{
    return NodeAt<CAppParam>(node, QStringLiteral("CONNECTIONMANAGER")) ||
           NodeAt<CAppParam>(node, QStringLiteral("DEVICE"));
}

// Sets up the library files and holds the text of the last run. A test adds devices, configures
// their connections, stores them and calls Write(), then looks at the output, the messages and the
// tree, which the run may have changed.
class DeviceList : public ::testing::Test
{
protected:
    // The files must be linked before any device is added, because a device is built from its
    // library file. The point family comes from the fixtures of the device tests, the other files
    // from this folder's own.
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened());
        for (const QString& file : {kListDevice, kListModule, kFlexAdapter, kFlexModule})
            ASSERT_TRUE(scene.linkEds(ConfXmlFixture(file.toStdString())));
        for (const QString& file : {kPointAdapter, kPointModule})
            ASSERT_TRUE(scene.linkEds(usereds::test::DeviceFixture(file.toStdString())));
    }

    // Reports a failure but still returns null, since a fatal assertion is not possible in a
    // function with a result. Callers have to check the pointer before they use it. All devices
    // get the same address.
    CAppParamGroup* AddDevice(const QString& key, quint32 number, qint32 state = 1,
                              const QString& file = kListDevice)
    {
        CAppParamGroup* device = scene.addDevice(key, file, number, kAddress, state);
        EXPECT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
        return device;
    }

    CAppParamGroup* Configure(CAppParamGroup* node, const QString& entry)
    {
        CAppParamGroup* displayed = scene.configure(node, entry);
        EXPECT_NE(displayed, nullptr) << entry.toStdString();
        return displayed;
    }

    // WriteDeviceList alone over the scene's channel; the document's list.
    int Write()
    {
        // A new writer for each run, so the output holds one list even when a test writes several
        // times.
        CWriteXML writer;
        writer.SetRoot(scene.root());
        // The templates have to be loaded before anything is written. The result -1 keeps a
        // failure here apart from the 0 of a save that ended early.
        if (!writer.LoadAllHtml())
            return -1;
        const int result = writer.WriteDeviceList();
        // The text is taken over even when the list failed, so tests can check how far the writing
        // came.
        output = writer.Output();
        return result;
    }

    DeviceChannelScene scene;
    QString output;
};

// The device with number 7 is added before the one with number 3, so the expected file, which
// starts with number 3, proves sorting and not insertion order. State 0 makes that first device
// the disabled one. The comparison covers the whole text, so a change in blanks or line ends fails
// too.
TEST_F(DeviceList, DevicesComeByNumberWithTheirConnectionsAndDisabledWhenOff)
{
    CAppParamGroup* second = AddDevice(QStringLiteral("DEV_B"), 7);
    CAppParamGroup* first = AddDevice(QStringLiteral("DEV_A"), 3, 0);
    ASSERT_TRUE(first && second);
    Configure(second, QStringLiteral("Connection1"));
    Configure(second, QStringLiteral("Connection8"));
    CAppParamGroup* off = Configure(first, QStringLiteral("Connection1"));
    SetNumber(off, QStringLiteral("KEYING"), 4);
    // Both devices are stored before writing, as a saved configuration would have them; the writer
    // has to load the EDS data itself.
    scene.store(first);
    scene.store(second);
    ASSERT_EQ(Write(), 1) << scene.messages(0).join(u'\n').toStdString();
    EXPECT_EQ(output, FixtureText("device-list.xml"));
    EXPECT_TRUE(scene.messages(0).isEmpty()) << scene.messages(0).join(u'\n').toStdString();
}

// The word is built from bit fields: redundant owner in bit 15, type from bit 13, priority from
// bit 10, the fixed flag in bit 9 and the size in the low nine bits. The first case is 32768 +
// 1024 + 500 = 34292, the second 16384 + 512 + 500 = 17396. A size of 0x3FF is cut to 511 and does
// not spill into the flag.
TEST_F(DeviceList, TheMessagingWordIsTheForwardOpenConnectionParameters)
{
    struct Case
    {
        int redundant, type, priority, fixed, size;
        const char* word;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 500, "34292"}, {0, 2, 0, 1, 500, "17396"}, {0, 0, 0, 0, 0x3FF, "511"},
        {1, 3, 3, 1, 511, "61439"}, {0, 1, 2, 0, 0, "10240"},
    };
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    ASSERT_NE(device, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::pair<const char*, int> values[] = {
            {"EMESS_0\\EMESS_CIP_OT_NET_REDUNDANT_OWNER", c.redundant},
            {"EMESS_0\\EMESS_CIP_OT_NET_CNXN_TYPE", c.type},
            {"EMESS_0\\EMESS_CIP_OT_NET_PRIORITY", c.priority},
            {"EMESS_0\\EMESS_CIP_OT_NET_FIXED", c.fixed},
            {"EMESS_0\\EMESS_MAX_SIZE", c.size}};
        for (const auto& [key, value] : values)
            SetNumber(device, QString::fromLatin1(key), quint32(value));
        ASSERT_EQ(Write(), 1);
        // Both directions are expected to carry the same word, although only the OT values are
        // set.
        EXPECT_EQ(Attributes(output, QStringLiteral("wNetOTConnParam")),
                  QStringList{QString::fromLatin1(c.word)});
        EXPECT_EQ(Attributes(output, QStringLiteral("wNetTOConnParam")),
                  QStringList{QString::fromLatin1(c.word)});
    }
}

// Without the group or its path the run returns 0, writes no Device element and gives no message.
// The loaded EDS data must still be gone afterwards, so the early end passes through the clean-up
// as well.
TEST_F(DeviceList, ADeviceWithoutItsMessagingGroupOrPathEndsTheSaveSilently)
{
    for (const char* missing : {"EMESS_0", "EMESS_0\\EMESS_CIP_PATH_PTR"}) {
        SCOPED_TRACE(missing);
        CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
        ASSERT_NE(device, nullptr);
        Configure(device, QStringLiteral("Connection1"));
        const QStringList path = QString::fromLatin1(missing).split(u'\\');
        // A path of one part is a direct child of the device; with two parts the parameter sits in
        // the group named first.
        CAppParamGroup* holder = path.size() == 1 ? device : NodeAt<CAppParamGroup>(device, path.first());
        ASSERT_NE(holder, nullptr);
        holder->RemoveParam(path.last());
        scene.store(device);
        // Clears what the preparation may have written, so the check for silence covers the run
        // alone.
        scene.clearOutput();
        EXPECT_EQ(Write(), 0);
        EXPECT_FALSE(output.contains(QStringLiteral("<Device\r\n")));
        EXPECT_TRUE(scene.messages(0).isEmpty()) << scene.messages(0).join(u'\n').toStdString();
        EXPECT_FALSE(EdsDataLoaded(device));
        // The next round uses the same key, so this device has to leave the channel first.
        scene.root()->RemoveParam(QStringLiteral("DEV_1"));
    }
}

// Differs from the missing group or path in the test before: here the failure is reported, and the
// message names WriteDeviceList as the step. The result is 0 in both cases, and the data is stored
// away in both.
TEST_F(DeviceList, AMissingMessagingValueIsReportedWithTheStepAndTheDataStoredAway)
{
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    ASSERT_NE(device, nullptr);
    Configure(device, QStringLiteral("Connection1"));
    NodeAt<CAppParamGroup>(device, QStringLiteral("EMESS_0"))->RemoveParam(QStringLiteral("EMESS_MAX_SIZE"));
    scene.store(device);
    scene.clearOutput();
    EXPECT_EQ(Write(), 0);
    EXPECT_EQ(scene.messages(0), QStringList{QStringLiteral(
                                     "An unexpected error has occured in the function WriteDeviceList.\n")});
    EXPECT_FALSE(EdsDataLoaded(device));
}

// Writes the same tree twice, first with success and then with a failing connection. After each
// run neither the device nor its module may hold EDS data, which the writer loaded for both.
TEST_F(DeviceList, TheEdsDataIsStoredAwayAfterEachDevice)
{
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    ASSERT_NE(device, nullptr);
    CAppParamGroup* module = scene.addModule(device, 1, kListModule);
    ASSERT_NE(module, nullptr);
    CAppParamGroup* displayed = Configure(device, QStringLiteral("Connection1"));
    Configure(module, QStringLiteral("Connection1"));
    scene.store(device);
    // Makes sure the data is gone before the run; otherwise the checks below would say nothing
    // about what the writer does.
    ASSERT_FALSE(EdsDataLoaded(device));
    ASSERT_EQ(Write(), 1);
    EXPECT_FALSE(EdsDataLoaded(device));
    EXPECT_FALSE(EdsDataLoaded(module));
    // A connection that fails ends the save; the data goes all the same.
    displayed->RemoveParam(QStringLiteral("GEN_OUTPUT_RPI"));
    // An output RPI missing on the device's own connection gives 0 for the whole save, while the
    // same kind of fault on a module costs only that module.
    EXPECT_EQ(Write(), 0);
    EXPECT_FALSE(EdsDataLoaded(device));
    EXPECT_FALSE(EdsDataLoaded(module));
    EXPECT_EQ(Attributes(output, QStringLiteral("wLSCnxID")), QStringList());
}

// Slot 3 is added before slot 0, yet slot 0 has to come first in the output. In a module's path
// the second byte and the last byte are the slot, as in "01 03 ... 2C 03" for slot 3. The device's
// own path has no such start.
TEST_F(DeviceList, ChassisModulesFollowTheDeviceInSlotOrderInItsOneList)
{
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    ASSERT_NE(device, nullptr);
    CAppParamGroup* third = scene.addModule(device, 3, kListModule);
    CAppParamGroup* zeroth = scene.addModule(device, 0, kListModule);
    ASSERT_TRUE(third && zeroth);
    for (CAppParamGroup* node : {device, third, zeroth})
        SetNumber(Configure(node, QStringLiteral("Connection1")), QStringLiteral("KEYING"), 4);
    scene.store(device);
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(
        Attributes(output, QStringLiteral("ePath")),
        (QStringList{QStringLiteral("20 04 24 01 2C 64 2C 65"), QStringLiteral("01 00 20 04 24 00 2C 00"),
                     QStringLiteral("01 03 20 04 24 02 2C 03")}));
    // The modules share the ConnectionList of their device and do not open one of their own.
    EXPECT_EQ(output.count(QStringLiteral("<ConnectionList>")), 1);
    EXPECT_EQ(Attributes(output, QStringLiteral("wProductType")),
              (QStringList{QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7")}));
}

// The module in slot 1 loses its input RPI and thereby its connection. Three paths remain: the
// first device, its module in slot 2 and the second device. The middle one starting with "01 02"
// shows that the run went on past the broken module.
TEST_F(DeviceList, AModuleWhoseConnectionFailsIsLeftOutAndTheDeviceWritten)
{
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    CAppParamGroup* next = AddDevice(QStringLiteral("DEV_2"), 2);
    ASSERT_TRUE(device && next);
    CAppParamGroup* broken = scene.addModule(device, 1, kListModule);
    CAppParamGroup* whole = scene.addModule(device, 2, kListModule);
    ASSERT_TRUE(broken && whole);
    Configure(device, QStringLiteral("Connection1"));
    Configure(broken, QStringLiteral("Connection1"))->RemoveParam(QStringLiteral("GEN_INPUT_RPI"));
    SetNumber(Configure(whole, QStringLiteral("Connection1")), QStringLiteral("KEYING"), 4);
    Configure(next, QStringLiteral("Connection1"));
    scene.store(device);
    scene.store(next);
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Attributes(output, QStringLiteral("wDeviceNumber")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    const QStringList paths = Attributes(output, QStringLiteral("ePath"));
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths.at(1), QStringLiteral("01 02 20 04 24 01 2C 02"));
}

// The key of the first connection is turned to an entry that does not exist. Neither this
// connection nor the intact one after it is written, but the run still returns 1 and the Device
// element stays. A missing RPI on a device's connection, by contrast, ends the whole save.
TEST_F(DeviceList, AConnectionWithoutItsEdsConnectionEndsTheNodesList)
{
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    ASSERT_NE(device, nullptr);
    CAppParamGroup* lost = Configure(device, QStringLiteral("Connection1"));
    Configure(device, QStringLiteral("Connection8"));
    ASSERT_TRUE(lost);
    SetText(lost, QStringLiteral("KEY_CONN"), QStringLiteral("CONFIGURED_CONN\\NO_SUCH_CONNECTION"));
    scene.store(device);
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Attributes(output, QStringLiteral("wDeviceNumber")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Attributes(output, QStringLiteral("wLSCnxID")), QStringList());
}

// Saving changes the tree here: an input size of 2000 becomes 1444 in the output and also in the
// displayed connection, which is read again at the end. The output size of 1000 is below the limit
// and stays. In the text the output direction comes first.
TEST_F(DeviceList, SizesAboveTheFrameAreLoweredInTheConfiguration)
{
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    ASSERT_NE(device, nullptr);
    CAppParamGroup* displayed = Configure(device, QStringLiteral("Connection1"));
    ASSERT_NE(displayed, nullptr);
    for (const auto& [key, value] :
         {std::pair{"GEN_INPUT_SIZE", 2000u}, std::pair{"GEN_OUTPUT_SIZE", 1000u}}) {
        auto* size = NodeAt<CAppParamNumeric>(displayed, QString::fromLatin1(key));
        ASSERT_NE(size, nullptr) << key;
        // The maximum is raised first so that 2000 lies within the parameter's range when it is
        // set.
        size->SetMaxValue(CAppVariant(quint32(4000)));
        size->SetVariant(CAppVariant(value));
    }
    scene.store(device);
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Attributes(output, QStringLiteral("Constant")),
              (QStringList{QStringLiteral("1000"), QStringLiteral("1444")}));
    quint32 input = 0;
    ASSERT_TRUE(displayed->GetValue(QStringLiteral("GEN_INPUT_SIZE"), input));
    EXPECT_EQ(input, 1444u);
}

// Type 5 costs only the size attribute of the output direction. The single fixedSize left belongs
// to the input direction, and the connection keeps its place in the list with one message at level
// 0.
TEST_F(DeviceList, AnUnsupportedSizeTypeIsReportedAndTheConnectionStillWritten)
{
    CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 1);
    ASSERT_NE(device, nullptr);
    CAppParamGroup* displayed = Configure(device, QStringLiteral("Connection1"));
    ASSERT_NE(displayed, nullptr);
    SetNumber(displayed, QStringLiteral("GEN_OUTPUT_TYPE"), 5);
    scene.store(device);
    scene.clearOutput();
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Attributes(output, QStringLiteral("wLSCnxID")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Attributes(output, QStringLiteral("fixedSize")), QStringList{QStringLiteral("1")});
    ASSERT_EQ(scene.messages(0).size(), 1);
    EXPECT_TRUE(scene.messages(0).at(0).startsWith(QStringLiteral("The connection ")))
        << scene.messages(0).at(0).toStdString();
}

// The adapter of each family with one module, both on their rack
// connections.
class RackList : public DeviceList
{
protected:
    // Builds device number 5 with one module in slot 2 and stores it, so the tree is ready for
    // writing. The last argument decides whether the adapter gets its own rack connection, from
    // which a point module takes its RPIs. A module that fails is recorded as a test failure, but
    // the device is still returned.
    CAppParamGroup* Rack(const QString& adapter, const QString& moduleFile, bool adapterConnection)
    {
        CAppParamGroup* device = AddDevice(QStringLiteral("DEV_1"), 5, 1, adapter);
        if (!device)
            return nullptr;
        if (adapterConnection) {
            EXPECT_NE(scene.configureType(device, CUserParamConnection::kRackAdapterConnection), nullptr);
        }
        CAppParamGroup* module = scene.addModule(device, 2, moduleFile);
        EXPECT_NE(module, nullptr) << scene.boxes().join(u'\n').toStdString();
        if (module) {
            EXPECT_NE(scene.configureType(module, CUserParamConnection::kRackModuleConnection), nullptr);
        }
        scene.store(device);
        return device;
    }
};

// Four RPIs appear because adapter and module each have two directions. All are 10000
// microseconds, that is 10 ms.
TEST_F(RackList, APointModuleTakesTheAdaptersRpisAndItsFrameSizes)
{
    ASSERT_NE(Rack(kPointAdapter, kPointModule, true), nullptr);
    ASSERT_EQ(Write(), 1) << scene.messages(0).join(u'\n').toStdString();
    EXPECT_EQ(Attributes(output, QStringLiteral("szRackOpt")),
              (QStringList{QStringLiteral("Point_Device"), QStringLiteral("Point_Module")}));
    EXPECT_EQ(Attributes(output, QStringLiteral("rpi")),
              (QStringList{QStringLiteral("10000"), QStringLiteral("10000"), QStringLiteral("10000"),
                           QStringLiteral("10000")}));
    const QStringList paths = Attributes(output, QStringLiteral("ePath"));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_TRUE(paths.at(1).startsWith(QStringLiteral("01 02 "))) << paths.at(1).toStdString();
    // Counted as plain text, because this attribute is written with blanks around the equals sign
    // and Attributes() would not find it.
    EXPECT_EQ(output.count(QStringLiteral("networkSize = \"")), 2);
}

// Changes one constant of the library between runs and compares the complete module path each
// time, so the writer must read the constant anew for every save. The path is filled up to an even
// number of bytes: the fixed rest has 20, so two added bytes need no filling, while the three from
// "0a0B7" make 23 and get a final 00.
TEST_F(RackList, APointModulesPathStartsWithTheLibrarysAddedPath)
{
    ASSERT_NE(Rack(kPointAdapter, kPointModule, true), nullptr);
    CAppParamGroup* constants =
        NodeAt<CAppParamGroup>(GetEquipListLink()->GetResources(), QStringLiteral("SYS_CONST"));
    ASSERT_NE(constants, nullptr);
    // Starts with the port segment, 01 and the slot 2, which Rack() chose for the module.
    const QString rest = QStringLiteral("01 02 34 04 00 00 00 00 00 00 00 00 20 04 24 01 2C 66 2C 65");
    struct Case
    {
        const char* added;
        const char* start; // before the port segment
        const char* pad;
    };
    const Case cases[] = {
        {"", "", ""},
        {"01 05", "01 05 ", ""},
        // A pair that does not read repeats the byte before it, 0 at first.
        {"ZZ 0A", "00 0A ", ""},
        {"0A ZZ", "0A 0A ", ""},
        // Blanks are skipped, a single last character is one digit.
        {"10  2", "10 02 ", ""},
        {"0a0B7", "0A 0B 07 ", " 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        ASSERT_TRUE(
            constants->SetValue(QStringLiteral("POINT_MODULE_ADD_PATH"), QString::fromLatin1(c.added)));
        ASSERT_EQ(Write(), 1) << scene.messages(0).join(u'\n').toStdString();
        const QStringList paths = Attributes(output, QStringLiteral("ePath"));
        ASSERT_EQ(paths.size(), 2);
        EXPECT_EQ(paths.at(1), QString::fromLatin1(c.start) + rest + QString::fromLatin1(c.pad));
        EXPECT_TRUE(paths.at(0).startsWith(QStringLiteral("34 04 "))) << "the adapter's own path has none";
    }
    // Without the library's constants the module's connection cannot be
    // written; its device still is.
    GetEquipListLink()->GetResources()->RemoveParam(QStringLiteral("SYS_CONST"));
    // Drops the messages of the earlier runs, so the comparison below sees exactly the one from
    // the failing connection.
    scene.clearOutput();
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Attributes(output, QStringLiteral("szRackOpt")), QStringList{QStringLiteral("Point_Device")});
    EXPECT_EQ(scene.messages(0), QStringList{QStringLiteral(
                                     "An unexpected error has occured in the function WriteConnection.\n")});
}

// Neither connection appears in the output: the adapter's was never configured, and the module's
// cannot get its RPIs. The Device element is written all the same.
TEST_F(RackList, APointModuleWithoutTheAdaptersRackConnectionHasNoConnection)
{
    // Its RPIs are the adapter's: without them the module's connection
    // cannot be written, and a module does not stop its device.
    ASSERT_NE(Rack(kPointAdapter, kPointModule, false), nullptr);
    // Uses its own writer instead of Write(), because the same object is asked for the adapter's
    // RPI at the end.
    CWriteXML writer;
    writer.SetRoot(scene.root());
    ASSERT_EQ(writer.LoadAllHtml(), 1);
    ASSERT_EQ(writer.WriteDeviceList(), 1);
    EXPECT_EQ(Attributes(writer.Output(), QStringLiteral("wDeviceNumber")), QStringList{QStringLiteral("5")});
    EXPECT_EQ(Attributes(writer.Output(), QStringLiteral("wLSCnxID")), QStringList());
    CAppParamGroup* module =
        NodeAt<CAppParamGroup>(scene.root(), QStringLiteral("DEV_1\\GRP_CHASSISMODULE_1\\GRP_MODULE_2"));
    ASSERT_NE(module, nullptr);
    CAppParamGroup* displayed = nullptr;
    // Keeps the first child only. Finding one shows that the module does have a configured
    // connection, so its absence from the output is not due to a missing configuration.
    ForEachChildOf(NodeAt<CAppParamGroup>(module, QStringLiteral("DISPLAYGRP_CONN")),
                   [&](CAppParam* child) { displayed = displayed ? displayed : child->GetGroup(); });
    ASSERT_NE(displayed, nullptr);
    // The lookup of the adapter's RPI works on the current device, so the device is set again
    // before asking directly.
    writer.SetCurrentDevice(NodeAt<CAppParamGroup>(scene.root(), QStringLiteral("DEV_1")), 0);
    quint32 rpi = 7;
    EXPECT_EQ(writer.GetAdapterRpi(rpi, QStringLiteral("GEN_INPUT_RPI")), 0);
}

// Here the module's two RPIs are written as 0 instead of being taken from the adapter. The module
// sits in slot 2, yet its path starts with "01 01", so in this family the second byte is not
// simply the slot as it is for a point module.
TEST_F(RackList, AFlexModuleHasNoRpiAndItsRackImagePath)
{
    ASSERT_NE(Rack(kFlexAdapter, kFlexModule, true), nullptr);
    ASSERT_EQ(Write(), 1) << scene.messages(0).join(u'\n').toStdString();
    EXPECT_EQ(Attributes(output, QStringLiteral("szRackOpt")),
              (QStringList{QStringLiteral("Flex_Device"), QStringLiteral("Flex_Module")}));
    const QStringList rpis = Attributes(output, QStringLiteral("rpi"));
    ASSERT_EQ(rpis.size(), 4);
    // The first two values belong to the adapter, which is written before its module; only the
    // module's pair must be 0.
    EXPECT_EQ(rpis.mid(2), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    const QStringList paths = Attributes(output, QStringLiteral("ePath"));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_TRUE(paths.at(1).startsWith(QStringLiteral("01 01 "))) << paths.at(1).toStdString();
}

} // namespace
