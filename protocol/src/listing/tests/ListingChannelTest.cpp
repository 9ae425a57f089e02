// The channel listing over a channel built from EDS fixtures in the shipped
// descriptions: the whole listing pinned as UTF-16LE bytes, read from
// outside with iconv, the placement's alignment, rack-optimised rows and
// packet rates, and the connection file of expert mode.
#include "CUserRuleEIPSlaveLst.h"
#include "CUserRuleEtherNetIPLst.h"
#include "CUserRuleMasterLst.h"
#include "ListingScene.h"

#include "DeviceChannelScene.h"

#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceTestSupport.h"

#include "CAppDynamic.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"

#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "UserParamListingLine.h"
#include "UserServices.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

// Connections are configured on devices made from the first file. The second describes the chassis
// module that tests plug into slot 1 of such a device.
const QString kChannelDevice = QStringLiteral("0001000C00220203.eds");
const QString kChannelModule = QStringLiteral("0001000700220101.eds");
const QByteArray kChannelAddress("\xC0\xA8\x01\x0A", 4);

// KORVO_LISTING_DATA has to expand to a plain string literal, because it is joined to the slash at
// compile time.
QString FixturePath(const QString& name)
{
    return QStringLiteral(KORVO_LISTING_DATA "/") + name;
}

// The listing classes join the scene's register, as the library's load
// table adds them.
void RegisterListingClasses()
{
    // One alias stands for the whole set: the classes below are added together, so if this one
    // already resolves, a later test must not add them again.
    if (CAppDynamic::GetClassByAlias(QStringLiteral("Master Lst"), QStringLiteral("Rule ")) ==
        QStringLiteral("CUSERRULEMASTERLST"))
        return;
    for (const CAppDynamic::ST_REGISTER_CLASS* record :
         {&CBaseRuleListing::m_stRegisterClass, &CUserRuleLstTls::m_stRegisterClass,
          &CUserRuleMasterLst::m_stRegisterClass, &CUserRuleEtherNetIPLst::m_stRegisterClass,
          &CUserRuleEIPSlaveLst::m_stRegisterClass, &CUserRuleClass1Tag::m_stRegisterClass})
        CAppDynamic::SetRegisterClass(record);
}

// Gives null for a null group, a missing key or an empty entry, so lookups can be chained; callers
// test the result before using it.
CAppParamGroup* NodeAt(CAppParamGroup* group, const QString& key)
{
    CAppParam* child = nullptr;
    if (!group || !group->GetAt<CAppParam>(key, child) || !child)
        return nullptr;
    return child->GetGroup();
}

// Does nothing when the key is missing, so it has to follow the call that creates the parameter.
// The name matters because AppendParamListingLine writes no line for a parameter without one.
void Name(CAppParamGroup* group, const QString& key, const QString& name)
{
    CAppParam* param = nullptr;
    if (group->GetAt<CAppParam>(key, param) && param)
        param->SetName(name);
}

// Builds a channel in the scene, lists it into memory and compares the text. The usual order in a
// test is add a device, configure its connection, change the connection's values, store the
// device, then call Listing. GoogleTest makes a new fixture object for each test, so no channel is
// carried over to the next one.
class ListingChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.opened());
        // Both descriptions are linked before a test adds a device or module that refers to them
        // by file name.
        for (const QString& file : {kChannelDevice, kChannelModule})
            ASSERT_TRUE(scene.linkEds(ConfXmlFixture(file.toStdString())));
        RegisterListingClasses();
        // The two modes are set through free functions and not through the scene, so they outlive
        // a test; they are cleared here and again in TearDown, which also runs after a failed
        // assertion.
        SetExpertMode(0);
        SetDevMode(0);
    }
    void TearDown() override
    {
        SetExpertMode(0);
        SetDevMode(0);
    }

    // A failed add is reported together with the scene's message boxes and still returns null,
    // since EXPECT does not stop the test; callers have to check the pointer. Devices share one
    // address and differ by key and number.
    CAppParamGroup* Device(const QString& key, quint32 number, const QString& file = kChannelDevice)
    {
        CAppParamGroup* device = scene.addDevice(key, file, number, kChannelAddress, 1);
        EXPECT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
        return device;
    }

    // A device with its first connection configured (its EDS data still
    // loaded): the displayed connection, or null.
    CAppParamGroup* Connected(const QString& key, quint32 number, CAppParamGroup*& device)
    {
        // The device is handed out before the connection is configured, so the caller can change
        // the connection first and pass the device to scene.store afterwards.
        device = Device(key, number);
        return device ? scene.configure(device, QStringLiteral("Connection1")) : nullptr;
    }

    // The state is always 1 here, while the caller picks the heartbeat; a test that needs a
    // disabled slave sets the state back to 0 afterwards.
    CAppParamGroup* LocalSlave(const QString& key, quint32 number, qint32 heartbeat)
    {
        CAppParamGroup* slave = AddGroup(scene.root(), key, QStringLiteral("SLAVE_EIP"));
        slave->SetName(QStringLiteral("Local slave"));
        SetNumber(slave, QStringLiteral("NEXILANE NUMBER"), number);
        Name(slave, QStringLiteral("NEXILANE NUMBER"), QStringLiteral("Number"));
        SetNumber(slave, QStringLiteral("EQUIPMENT STATE"), 1);
        Name(slave, QStringLiteral("EQUIPMENT STATE"), QStringLiteral("State"));
        SetNumber(slave, QStringLiteral("GEN_CONN_ID"), 40);
        Name(slave, QStringLiteral("GEN_CONN_ID"), QStringLiteral("Connection ID"));
        SetNumber(slave, QStringLiteral("CONFIGURE_HEARTBEAT"), static_cast<quint32>(heartbeat));
        // Each row holds type, instance and size in the order of the keys below: the first makes
        // ASSY_0 with type 1, instance 102 and 10 bytes. The last two rows have size 0.
        const quint32 kinds[][3] = {{1, 102, 10}, {2, 100, 2}, {3, 101, 4}, {4, 199, 0}, {5, 198, 0}};
        for (int index = 0; index < 5; ++index) {
            CAppParamGroup* assembly = AddGroup(slave, QStringLiteral("ASSY_%1").arg(index));
            const char* keys[] = {"LINK_IO_ASSY_TYPE", "LINK_IO_ASSY_INSTANCE", "LINK_IO_ASSY_SIZE"};
            const char* names[] = {"Type", "Instance", "Size"};
            for (int field = 0; field < 3; ++field) {
                // The number is set first because Name only renames a parameter that already
                // exists.
                SetNumber(assembly, QString::fromLatin1(keys[field]), kinds[index][field]);
                Name(assembly, QString::fromLatin1(keys[field]), QString::fromLatin1(names[field]));
            }
        }
        return slave;
    }

    // Connection ID 41 differs from the 40 of the local slave, so the two can be told apart when
    // both are in one channel.
    CAppParamGroup* Tag(const QString& key, quint32 number)
    {
        CAppParamGroup* tag = AddTagTarget(scene.root(), key, number, 41, QStringLiteral("TAG_A"), 16);
        tag->SetName(QStringLiteral("Target tag"));
        Name(tag, QStringLiteral("NEXILANE NUMBER"), QStringLiteral("Number"));
        Name(tag, QStringLiteral("GEN_CONN_ID"), QStringLiteral("Connection ID"));
        return tag;
    }

    // The listing of the scene's channel, as the export writes it.
    QByteArray Listing()
    {
        // The buffer is declared before the file that writes to it and is therefore destroyed
        // after it. A call also changes the scene: it empties the saved texts of the connections,
        // so two listings in a row can differ.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        CBaseLstFile file(&buffer, scene.model.library.link.config()->GetResources(), 65, 51);
        file.WriteListing(scene.root());
        return buffer.data();
    }

    // Two devices with one connection each, a module in the second one's
    // chassis, a local slave and a tag target.
    void SmallChannel()
    {
        // Numbers 1 to 4 go to the two devices, the slave and the tag, so no equipment number
        // occurs twice. The devices are stored only after the module in the second one is
        // configured.
        CAppParamGroup* first = Device(QStringLiteral("DEV_A"), 1);
        CAppParamGroup* second = Device(QStringLiteral("DEV_B"), 2);
        ASSERT_TRUE(first && second);
        ASSERT_NE(scene.configure(first, QStringLiteral("Connection1")), nullptr);
        ASSERT_NE(scene.configure(second, QStringLiteral("Connection1")), nullptr);
        CAppParamGroup* module = scene.addModule(second, 1, kChannelModule);
        ASSERT_NE(module, nullptr);
        ASSERT_NE(scene.configure(module, QStringLiteral("Connection1")), nullptr);
        scene.store(first);
        scene.store(second);
        LocalSlave(QStringLiteral("SLAVE_1"), 3, 0);
        Tag(QStringLiteral("TAG_1"), 4);
    }

    DeviceChannelScene scene;
};

TEST_F(ListingChannel, ASmallChannelIsListedByteForByte)
{
    SmallChannel();
    const QByteArray bytes = Listing();
    EXPECT_TRUE(scene.messages(0).isEmpty()) << scene.messages(0).join(u'\n').toStdString();
    QFile fixture(FixturePath(QStringLiteral("small-channel.lst")));
    // With the variable set, the fixture is replaced by this run's output and the comparison below
    // then passes by construction, so the new file has to be read by a person. Without it, the
    // fixture is only read.
    if (qEnvironmentVariableIsSet("KORVO_LISTING_REWRITE") && fixture.open(QIODevice::WriteOnly)) {
        fixture.write(bytes);
        fixture.close();
    }
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // Both sides are decoded before they are compared, so a failure prints readable lines instead
    // of raw UTF-16.
    EXPECT_EQ(ListingText(bytes).toStdString(), ListingText(fixture.readAll()).toStdString());
}

// The lines of the placement block.
QStringList Placement(const QStringList& lines)
{
    // The slice keeps the first heading and stops before the second. A missing second heading
    // gives -1, which is below any valid start, so the one comparison covers both a missing and a
    // misplaced end.
    const qsizetype start = lines.indexOf(QStringLiteral("I/O Data Placement in Memory"));
    const qsizetype end = lines.indexOf(QStringLiteral("Module Communication"));
    return start < 0 || end < start ? QStringList() : lines.mid(start, end - start);
}

// The name is padded to 43 characters after nine blanks, and the size is filled with zeros to
// three digits: offset 004 and size 2 end the row as "004    002". The offset is passed as text so
// that a rack row can give three blanks.
QString PlacementRow(const QString& name, const QString& offset, int size)
{
    return QString(9, u' ') + name.leftJustified(43) + offset + QStringLiteral("    ") +
           QStringLiteral("%1").arg(size, 3, 10, QChar(u'0'));
}

// Returns null when the node has no connection group or fewer connections than the index asks for.
// The node itself must not be null.
CAppParamGroup* Displayed(CAppParamGroup* node, int index = 0)
{
    CAppParamGroup* group = nullptr;
    if (!node->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), group) || !group)
        return nullptr;
    int seen = 0;
    for (CAppKeyPosition position = group->GetStartPosition(); position;) {
        CAppParam* child = group->GetNextPtr(QStringLiteral("DISPLAY_CONN*"), position);
        // The counter moves only for a child that was found, so a null from the search does not
        // use up an index.
        if (child && seen++ == index)
            return child->GetGroup();
    }
    return nullptr;
}

// The bytes are decoded by a separate program, so an error shared by the writer and the project's
// own codec cannot cancel itself out.
TEST_F(ListingChannel, TheBytesReadFromOutsideAreUtf16LeLinesWithCrLfAndNoByteOrderMark)
{
    SmallChannel();
    const QByteArray bytes = Listing();
    ASSERT_GE(bytes.size(), 2);
    EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString iconv = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    if (iconv.isEmpty())
        GTEST_SKIP() << "iconv is not installed (package libc-bin): the listing is not read from outside";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("listing.lst"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the data to disk; iconv opens the path on its own and would otherwise
    // possibly read a short file.
    file.close();
    QProcess process;
    process.start(iconv, {QStringLiteral("-f"), QStringLiteral("UTF-16LE"), QStringLiteral("-t"),
                          QStringLiteral("UTF-8"), path});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray text = process.readAllStandardOutput();
    ASSERT_TRUE(text.endsWith("\r\n"));
    // Only the final CR LF is cut off before splitting at LF, so each line but the last must still
    // end in CR. A bare LF anywhere in the listing shows up as a line without it.
    const QList<QByteArray> lines = text.left(text.size() - 2).split('\n');
    // The last line is recognised by its address, which works because the loop variable is a
    // reference into the list and not a copy.
    for (const QByteArray& line : lines)
        ASSERT_TRUE(line.endsWith('\r') || &line == &lines.constLast()) << line.toStdString();
    // Collects the rule widths that occur. The equals and dash rules of 65 share one entry, so the
    // final check proves that each width appears at least once, not how often or in which
    // character.
    QSet<int> dashRules;
    for (QByteArray line : lines) {
        line.chop(line.endsWith('\r') ? 1 : 0);
        if (line == QByteArray(65, '=') || line == QByteArray(65, '-'))
            dashRules.insert(65);
        if (line == QByteArray(64, '-'))
            dashRules.insert(64);
        if (line == QByteArray(29, '-'))
            dashRules.insert(29);
    }
    EXPECT_EQ(dashRules, (QSet<int>{65, 64, 29}));
}

// The first device has 3 input bytes. Its block is raised to 4, so the second device starts at
// offset 004, while the row of the connection itself still shows 3.
TEST_F(ListingChannel, PlacementAlignsEachDeviceAndRaisesOddCounts)
{
    CAppParamGroup* first = nullptr;
    CAppParamGroup* second = nullptr;
    CAppParamGroup* one = Connected(QStringLiteral("DEV_A"), 1, first);
    CAppParamGroup* two = Connected(QStringLiteral("DEV_B"), 2, second);
    ASSERT_TRUE(one && two);
    one->SetValue(QStringLiteral("GEN_INPUT_SIZE"), quint32(3));
    two->SetValue(QStringLiteral("GEN_INPUT_SIZE"), quint32(2));
    scene.store(first);
    scene.store(second);
    const QStringList lines = ListingLines(Listing());
    const QStringList placement = Placement(lines);
    // One name serves for both rows, because both devices use Connection1 of the same description;
    // offset and size tell them apart.
    const QString name = one->GetName();
    EXPECT_TRUE(placement.contains(PlacementRow(name, QStringLiteral("000"), 3)));
    EXPECT_TRUE(placement.contains(PlacementRow(name, QStringLiteral("004"), 2)));
    EXPECT_TRUE(
        placement.contains(QStringLiteral("         Input  =  4 byte(s)                      Offset  Size")));
    EXPECT_TRUE(
        placement.contains(QStringLiteral("         Input  =  2 byte(s)                      Offset  Size")));
}

// The rack connection is expected with three blanks as offset and size 000. Since it takes no
// room, the module's own connection still starts at 000 with its 2 bytes. Each row has to occur
// exactly twice in the block.
TEST_F(ListingChannel, ARackModuleConnectionHasABlankOffsetAndDoesNotMoveTheOffsets)
{
    CAppParamGroup* device = nullptr;
    CAppParamGroup* rack = Connected(QStringLiteral("DEV_A"), 1, device);
    ASSERT_NE(rack, nullptr);
    // Connection type 63 is what makes the listing treat this connection as a rack one.
    SetNumber(rack, QStringLiteral("CONNTYPE"), 63);
    CAppParamGroup* module = scene.addModule(device, 1, kChannelModule);
    ASSERT_NE(module, nullptr);
    CAppParamGroup* slot = scene.configure(module, QStringLiteral("Connection1"));
    ASSERT_NE(slot, nullptr);
    scene.store(device);
    const QStringList placement = Placement(ListingLines(Listing()));
    EXPECT_EQ(placement.count(PlacementRow(rack->GetName(), QString(3, u' '), 0)), 2);
    EXPECT_EQ(placement.count(PlacementRow(slot->GetName(), QStringLiteral("000"), 2)), 2);
}

// An interval of 4 ms is 1000 / 4 = 250 packets a second in each direction, 500 for both. With one
// connection on one device, the connection, device and configuration totals are all the same.
TEST_F(ListingChannel, AnRpiOfFourMillisecondsGivesFiveHundredPackets)
{
    CAppParamGroup* device = nullptr;
    CAppParamGroup* connection = Connected(QStringLiteral("DEV_A"), 1, device);
    ASSERT_NE(connection, nullptr);
    connection->SetValue(QStringLiteral("GEN_INPUT_RPI"), quint32(4));
    connection->SetValue(QStringLiteral("GEN_OUTPUT_RPI"), quint32(4));
    scene.store(device);
    const QStringList lines = ListingLines(Listing());
    EXPECT_TRUE(lines.contains(QStringLiteral("        Packet/seconds = 500")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Packet/Seconds for the Device = 500")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Packet/Seconds for all the Configuration = 500")));
}

// 128 frames of 1444 bytes make 184832, which does not fit in 16 bits; a total kept in that width
// would show 53760.
TEST_F(ListingChannel, NetworkByteTotalsOfAFullChannelDoNotWrap)
{
    CAppParamGroup* device = nullptr;
    CAppParamGroup* connection = Connected(QStringLiteral("DEV_A"), 1, device);
    ASSERT_NE(connection, nullptr);
    connection->SetValue(QStringLiteral("GEN_OUTPUT_SIZE"), quint32(1438));
    scene.store(device);
    CAppParamGroup* displayed = connection->GetParent();
    // Starts at 1 because the configured connection is the first of the 128. The automatic key
    // lets the copies stand side by side under one base key, and they are added after the store,
    // directly to the group that is listed.
    for (int copy = 1; copy < 128; ++copy)
        displayed->SetAt(QStringLiteral("DISPLAY_CONN"), CloneParam(connection),
                         CAppParamGroup::ADD_AUTO_KEY);
    const QStringList lines = ListingLines(Listing());
    // 1438 bytes, the sequence count and the run/idle header: 1444 a frame.
    ASSERT_TRUE(lines.contains(QStringLiteral("        Network Output Size = 1444 Bytes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Network Output Size = 184832 Bytes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Number of Connections for all the Configuration = 128")));
}

// Runs the same channel first in normal and then in expert mode. The connection file may exist
// only after the second pass, so the order of the modes matters for the check that it is absent.
TEST_F(ListingChannel, ExpertModeAppendsTheSavedTextsAndEveryListingEmptiesThem)
{
    SmallChannel();
    CAppParamGroup* first = NodeAt(scene.root(), QStringLiteral("DEV_A"));
    CAppParamGroup* second = NodeAt(scene.root(), QStringLiteral("DEV_B"));
    ASSERT_TRUE(first && second);
    QList<CAppParamGroup*> modules;
    BuildSlotModuleArray(modules, ListingFirstGroup(second, QStringLiteral("GRP_CHASSISMODULE*")));
    // Null entries have to go before the loop below, since Displayed uses its node without a
    // check.
    modules.removeAll(nullptr);
    // The position in this list becomes the number in the saved texts: 0 for DEV_A, 1 for DEV_B
    // and 2 for the module, which is what the expected file relies on.
    QList<CAppParamGroup*> connections{Displayed(first), Displayed(second)};
    for (CAppParamGroup* module : modules)
        connections.append(Displayed(module));
    ASSERT_EQ(connections.size(), 3);
    const QString path = GetConnectionListingPath();
    for (const bool expert : {false, true}) {
        SCOPED_TRACE(expert);
        // The texts are written again on each pass because the listing of the pass before has
        // emptied them.
        for (int index = 0; index < connections.size(); ++index) {
            ASSERT_NE(connections[index], nullptr);
            SetText(connections[index], QStringLiteral("SAVE_LST"),
                    QStringLiteral("saved %1\r\n").arg(index));
            SetText(connections[index], QStringLiteral("LST_PARAM"),
                    QStringLiteral("setting %1\r\n").arg(index));
        }
        SetExpertMode(expert ? 1 : 0);
        const QString text = ListingText(Listing());
        EXPECT_TRUE(text.contains(QStringLiteral("     Configuration Setting\r\nsetting 2\r\n")));
        // Both texts have to be gone in either mode, even when no connection file was written to
        // receive the saved one.
        for (CAppParamGroup* connection : connections) {
            EXPECT_TRUE(ListingText(connection, QStringLiteral("SAVE_LST")).isEmpty());
            EXPECT_TRUE(ListingText(connection, QStringLiteral("LST_PARAM")).isEmpty());
        }
        if (!expert) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString dashes(34, u'-');
        QString slot;
        // Two steps up from the displayed connection, past its connection group, is the module
        // whose name heads the third part.
        FormatModuleDisplayName(slot, connections[2]->GetParent()->GetParent());
        // A device part starts with two dash lines, a module part with one and an indented title.
        // The saved texts bring their own line end, so the CR LF that follows them leaves a blank
        // line between parts.
        EXPECT_EQ(ListingText(file.readAll()),
                  QStringLiteral("\r\n") + dashes + QStringLiteral("\r\n") + dashes +
                      QStringLiteral("\r\nEquipment number 1 DEV_A\r\nsaved 0\r\n\r\n") + dashes +
                      QStringLiteral("\r\n") + dashes +
                      QStringLiteral("\r\nEquipment number 2 DEV_B\r\nsaved 1\r\n\r\n") + dashes +
                      QStringLiteral("\r\n  Module ") + slot + QStringLiteral("\r\nsaved 2\r\n"));
        // Printed once: the next listing has no setting block.
        EXPECT_FALSE(ListingText(Listing()).contains(QStringLiteral("Configuration Setting")));
    }
}

// An enabled slave with heartbeat 1 has a numbered slave line and lists all five assemblies. With
// state and heartbeat at 0 the slave line is gone, but the slave still appears as Device 3, with
// three assemblies.
TEST_F(ListingChannel, LocalSlavesAreCountedOnlyWhenEnabledAndListWithTheirAssemblies)
{
    CAppParamGroup* slave = LocalSlave(QStringLiteral("SLAVE_1"), 3, 1);
    QStringList lines = ListingLines(Listing());
    EXPECT_TRUE(lines.contains(QStringLiteral("Local Slave: 003")));
    EXPECT_EQ(lines.count(QStringLiteral("  >> Assembly :")), 5);
    SetNumber(slave, QStringLiteral("EQUIPMENT STATE"), 0);
    SetNumber(slave, QStringLiteral("CONFIGURE_HEARTBEAT"), 0);
    lines = ListingLines(Listing());
    EXPECT_FALSE(lines.contains(QStringLiteral("Local Slave: 003")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Device 3")));
    EXPECT_EQ(lines.count(QStringLiteral("  >> Assembly :")), 3);
}

TEST_F(ListingChannel, DevelopmentSectionsOnlyInDevelopmentMode)
{
    CAppParamGroup* channel = NodeAt(scene.root(), QStringLiteral("CHANNEL"));
    ASSERT_NE(channel, nullptr);
    CAppParamGroup* target = AddGroup(channel, QStringLiteral("TARGET_1"));
    SetNumber(target, QStringLiteral("TARGET_VERSION"), 2);
    // The target is already in the channel for this first listing, so the mode is the only
    // difference between the two.
    EXPECT_FALSE(ListingLines(Listing()).contains(QStringLiteral("  >> Target :")));
    SetDevMode(1);
    const QStringList lines = ListingLines(Listing());
    EXPECT_TRUE(lines.contains(QStringLiteral("  >> Target :")));
    // Lines are compared whole, so the blank after the value is part of what is checked.
    EXPECT_TRUE(lines.contains(QStringLiteral("     TARGET_VERSION = 2 ")));
}

TEST_F(ListingChannel, AGenericDeviceInCapitalsIsListedInTheGenericForm)
{
    CAppParamGroup* device = nullptr;
    CAppParamGroup* connection = Connected(QStringLiteral("DEV_A"), 1, device);
    ASSERT_NE(connection, nullptr);
    scene.store(device);
    // The file name is changed only after configuring and storing, which still need the real
    // description. The capitals check that the generic form is chosen whatever the case of the
    // name.
    device->SetValue(QStringLiteral("INF_FILE_NAME"), QStringLiteral("QXGENERIC.EDS"));
    // The group is reused if configuring has already made it, and created otherwise.
    CAppParamGroup* saved = NodeAt(device, QStringLiteral("ParamsSaved"));
    if (!saved)
        saved = AddGroup(device, QStringLiteral("ParamsSaved"));
    SetText(saved, QStringLiteral("Param3"), QStringLiteral("kept"));
    const QStringList lines = ListingLines(Listing());
    // The two forms differ in the " :" at the end of the title. As contains compares whole lines,
    // the generic title does not also match the full one, and the last check can rule the full
    // form out.
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  >> Connection ") + connection->GetName() + QStringLiteral(" :")));
    EXPECT_TRUE(lines.contains(QStringLiteral("     Param3 = kept")));
    EXPECT_FALSE(lines.contains(QStringLiteral("  >> Connection ") + connection->GetName()));
}

TEST_F(ListingChannel, ARackModuleConnectionInTheFullFormShowsItsIdentifierAndKeying)
{
    CAppParamGroup* device = nullptr;
    CAppParamGroup* connection = Connected(QStringLiteral("DEV_A"), 1, device);
    ASSERT_NE(connection, nullptr);
    SetNumber(connection, QStringLiteral("CONNTYPE"), 63);
    scene.store(device);
    QStringList lines = ListingLines(Listing());
    const qsizetype title = lines.indexOf(QStringLiteral("  >> Connection ") + connection->GetName());
    ASSERT_GE(title, 0);
    // Makes sure that the two lines read after the title exist before they are indexed.
    ASSERT_GT(lines.size(), title + 2);
    EXPECT_TRUE(lines[title + 1].startsWith(QStringLiteral("     Connection identifier = ")));
    EXPECT_TRUE(lines[title + 2].startsWith(QStringLiteral("     Electronic keying = ")));
}

// Without the parameter the size line must stay, ending in the blank after the equals sign, and
// the tag name must still be listed.
TEST_F(ListingChannel, ATagTargetWithoutSizeHasAnEmptySize)
{
    CAppParamGroup* tag = Tag(QStringLiteral("TAG_1"), 4);
    tag->RemoveParam(QStringLiteral("TAG_SIZE"));
    const QStringList lines = ListingLines(Listing());
    EXPECT_TRUE(lines.contains(QStringLiteral("     Size (Bytes) = ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("     Tag Name = TAG_A")));
}

// The return value counts the lines added. Level 1 indents by two blanks and level 0 by none; a
// parameter without a name and a null pointer both add nothing and return 0. The leading ">" shows
// that the text is appended to, not replaced.
TEST(ParamListingLine, NameValueAndUnitWithTheIndent)
{
    CAppParamGroup group(QStringLiteral("G"));
    auto* named = new CAppParamValue(QStringLiteral("Name"));
    group.SetAt(QStringLiteral("A"), named);
    group.SetValue(QStringLiteral("A"), QStringLiteral("7"));
    auto* anonymous = new CAppParamValue();
    group.SetAt(QStringLiteral("B"), anonymous);
    QString text = QStringLiteral(">");
    EXPECT_EQ(AppendParamListingLine(named, text, 1, nullptr), 1);
    EXPECT_EQ(AppendParamListingLine(named, text, 0, nullptr), 1);
    EXPECT_EQ(AppendParamListingLine(anonymous, text, 1, nullptr), 0);
    EXPECT_EQ(AppendParamListingLine(nullptr, text, 1, nullptr), 0);
    EXPECT_EQ(text, QStringLiteral(">  Name = 7\r\nName = 7\r\n"));
}

} // namespace
} // namespace korvo::test
