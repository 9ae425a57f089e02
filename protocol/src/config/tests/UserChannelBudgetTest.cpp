// The channel's totals over hand-built trees, the scan times from the
// module's table of free CPU, and the budget check against the module's
// limits with its messages.
#include "UserConfigScene.h"

#include "UserChannelTotals.h"
#include "UserDeviceTools.h"
#include "UserFieldAccess.h"
#include "UserScanTimes.h"

#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "BaseFolders.h"

#include "Utf16Files.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

using namespace korvo::test;
using korvo::registry::RegistryValue;

// SetUp writes this value into the current totals and the two scan times. A field that still reads
// 77 after a call was therefore not written, which the hidden scan time cases rely on.
constexpr quint32 kBudgetUnchanged = 77;
constexpr quint32 kBudgetMostPackets = std::numeric_limits<quint32>::max();

const QString kBudgetGeneral = QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\");

// With a margin of 20 the first band leaves 80 - 20 = 60 percent and the second 70 - 20 = 50.
// Packet counts from 4001 upwards fall in no band.
const char kBudgetTable[] = "[Values]\r\n"
                            "Margin=20\r\n"
                            "PPS_0=0-2000\r\nCPU_Free_0=80\r\n"
                            "PPS_1=2001-4000\r\nCPU_Free_1=70\r\n";

// The defaults describe a connection without data that exchanges every 10 ms both ways. It adds
// 1000 / 10 = 100 packets/s per direction, so 200 in total, and no bytes.
struct BudgetConnection
{
    quint32 inputSize = 0;
    quint32 outputSize = 0;
    double inputRpi = 10;
    double outputRpi = 10;
    // A direction in mode 4 counts its packets, while a direction in mode 1 counts none. Setting
    // one input to mode 1 therefore halves the default 200 to 100.
    quint32 inputMode = 4;
    quint32 outputMode = 4;
    int type = 1;
    // When false, connect() leaves both mode parameters out of the group instead of writing them
    // as 0. Such a connection is still counted but adds no packets.
    bool modes = true;
};

class UserChannelBudgetTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // With an alignment of 2 each direction of a connection is rounded up to an even size, so
        // 3 bytes count as 4. Tests that expect unrounded sizes set 1 themselves.
        SetDataAlignment(2);
        install = scene.links.sandbox.root() + QStringLiteral("/Program");
        // The ini folder has to exist before writeTable() can create the table in it, and the
        // folders have to be initialised first because the table's path follows the install
        // folder.
        QDir().mkpath(install + QStringLiteral("/ini"));
        useInstall(install);
        writeTable(kBudgetTable);
        EnsureScanTimeParams(scene.root());
        general = scene.at(QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL"))->GetGroup();
        for (const char* key : {"GEN_CURRENT_PACKETS", "GEN_CURRENT_CONNECTIONS", "GEN_CURRENT_NUMBER_DEVICE",
                                "GEN_INPUT_CURRENT_SIZE", "GEN_OUTPUT_CURRENT_SIZE"})
            AddNumeric(general, QString::fromLatin1(key), kBudgetUnchanged, 0, 0, 19);
        for (const char* key : {"GEN_MINI_SCAN_TIME", "GEN_MODULE_EXC_TIME"})
            general->SetValue(QString::fromLatin1(key), kBudgetUnchanged);
        // The limits start far above what the small trees generate, so a budget test lowers just
        // the limit it is about and the other checks stay quiet.
        setValue("GEN_MAX_PACKETS", 100000);
        setValue("GEN_MAX_CONNECTIONS", 1000);
        setValue("GEN_INPUT_MAX_SIZE", 100000);
        setValue("GEN_OUTPUT_MAX_SIZE", 100000);
        clearSink();
    }
    void TearDown() override
    {
        // The alignment and the device limit outlive the fixture object, so a test that changed
        // them would otherwise alter the results of the tests that run after it.
        SetDataAlignment(0);
        SetMaxTargetsAndDevices(kDefaultMaxTargetsAndDevices);
    }

    // Changing the Path value alone is not enough: InitFolders() has to run again before the new
    // folder is used. The table that is read or written afterwards is the one below that folder.
    void useInstall(const QString& folder)
    {
        scene.links.sandbox.setSystemValue(QStringLiteral("Path"), RegistryValue::string(folder));
        InitFolders();
    }
    void writeTable(const std::string& text) const { writeFileText(ScanTimeIniPath().toStdString(), text); }
    quint32 value(const char* key) const
    {
        quint32 read = 0;
        general->GetValue(QString::fromLatin1(key), read);
        return read;
    }
    void setValue(const char* key, quint32 number) const
    {
        general->SetValue(QString::fromLatin1(key), number);
    }
    // Bit 0 of the parameter's flags is the hidden state. One field is read here; the test of
    // missing bands also looks at GEN_PLC_SCAN_TIME.
    bool scanTimesHidden() const
    {
        return (scene.at(kBudgetGeneral + QStringLiteral("GEN_MINI_SCAN_TIME"))->GetFlags() & 1u) != 0;
    }

    CAppParamGroup* device(const QString& key, const QString& eds = QString()) const
    {
        CAppParamGroup* node = AddGroup(scene.root(), key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        // A null string, the default, leaves the file name parameter out, whereas an empty but
        // non-null string still creates it. isEmpty() would merge these two cases.
        if (!eds.isNull())
            AddText(node, QStringLiteral("INF_FILE_NAME"), eds);
        return node;
    }
    // Static, so that the case builders that capture nothing can call it as well as those that
    // capture the fixture's locals.
    static void connect(CAppParamGroup* node, const QString& key, const BudgetConnection& connection)
    {
        CAppParam* existing = nullptr;
        // The second connection of a device must go into the group that the first one created.
        // Adding the group unconditionally would try to give the node two children with the same
        // key.
        node->GetAt<CAppParam>(QStringLiteral("DISPLAYGRP_CONN"), existing);
        CAppParamGroup* displayed =
            existing ? existing->GetGroup() : AddGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
        CAppParamGroup* group = AddGroup(displayed, key);
        AddUnsigned(group, QStringLiteral("GEN_INPUT_SIZE"), connection.inputSize);
        AddUnsigned(group, QStringLiteral("GEN_OUTPUT_SIZE"), connection.outputSize);
        AddNumeric(group, QStringLiteral("GEN_INPUT_RPI"), connection.inputRpi, 0, 1000, 4);
        AddNumeric(group, QStringLiteral("GEN_OUTPUT_RPI"), connection.outputRpi, 0, 1000, 4);
        if (connection.modes) {
            AddUnsigned(group, QStringLiteral("GEN_INPUT_MODE"), connection.inputMode);
            AddUnsigned(group, QStringLiteral("GEN_OUTPUT_MODE"), connection.outputMode);
        }
        AddUnsigned(group, QStringLiteral("CONNTYPE"), quint32(connection.type));
    }
    void tag(const QString& key, quint32 size) const
    {
        AddUnsigned(AddGroup(scene.root(), key, QStringLiteral("TARGET_CLASS_1_TAG")),
                    QStringLiteral("TAG_SIZE"), size);
    }
    // A case in the table of totals has to use one of these keys for its top node. A node under
    // another key would survive into the following cases and be added to their totals.
    void removeNodes() const
    {
        for (const char* key : {"A", "B", "S", "T", "U", "V"})
            scene.root()->RemoveParam(QString::fromLatin1(key));
    }
    QStringList boxes() const { return scene.links.sink.boxes; }
    void clearSink()
    {
        scene.links.sink.boxes.clear();
        scene.links.sink.boxStyles.clear();
        scene.links.sink.messages.clear();
        scene.links.sink.levels.clear();
    }

    UserConfigScene scene;
    QString install;
    CAppParamGroup* general = nullptr;
};

TEST_F(UserChannelBudgetTest, TotalsAddUpDevicesLocalSlavesAndTags)
{
    struct Case
    {
        const char* name;
        quint8 alignment;
        std::function<void(UserChannelBudgetTest&)> build;
        quint32 packets;
        quint32 connections;
        quint32 devices;
        quint32 input;
        quint32 output;
    };
    // Both directions are in mode 1, so this connection contributes bytes but no packets. Its 3
    // input bytes are odd on purpose, to make the alignment visible.
    BudgetConnection threeIn;
    threeIn.inputSize = 3;
    threeIn.inputMode = 1;
    threeIn.outputMode = 1;
    // Type 63 keeps the 3 input bytes of its template, yet the expected byte totals are 0. With
    // both modes at 4 its packets still count, giving 200.
    BudgetConnection rack = threeIn;
    rack.type = 63;
    rack.inputMode = rack.outputMode = 4;
    BudgetConnection nullInput;
    nullInput.inputMode = 1;
    BudgetConnection modeless;
    modeless.modes = false;
    BudgetConnection noRpi;
    noRpi.inputRpi = 0;
    // Two connections of 3 bytes give 4 + 4 = 8 with an alignment of 2, and 3 + 3 = 6 with 1.
    // Rounding the sum instead would give 6 in both cases, so the pair shows that each connection
    // is rounded by itself.
    const auto twoOfThreeBytes = [&](UserChannelBudgetTest& t) {
        CAppParamGroup* a = t.device(QStringLiteral("A"));
        connect(a, QStringLiteral("DISPLAY_CONN_1"), threeIn);
        connect(a, QStringLiteral("DISPLAY_CONN_2"), threeIn);
    };
    BudgetConnection wide;
    // 0x10005 is 65536 + 5. Just the low 16 bits count, so 5 input bytes are expected, and the
    // alignment of 1 keeps the odd sizes 5 and 7 as they are.
    wide.inputSize = 0x10005;
    wide.outputSize = 7;
    const Case cases[] = {
        {"empty channel", 2, [](UserChannelBudgetTest&) {}, 0, 0, 0, 0, 0},
        {"two connections of 3 input bytes, alignment 2", 2, twoOfThreeBytes, 0, 2, 1, 8, 0},
        {"the same, alignment 1", 1, twoOfThreeBytes, 0, 2, 1, 6, 0},
        {"an alignment of 0 counts as 1", 0, twoOfThreeBytes, 0, 2, 1, 6, 0},
        {"sizes use their low 16 bits", 1,
         [&](UserChannelBudgetTest& t) {
             connect(t.device(QStringLiteral("A")), QStringLiteral("DISPLAY_CONN_1"), wide);
         },
         200, 1, 1, 5, 7},
        {"a class 1 tag", 2, [](UserChannelBudgetTest& t) { t.tag(QStringLiteral("T"), 12); }, 0, 1, 1, 0,
         12},
        {"byte totals stop at the largest count instead of wrapping round", 2,
         [](UserChannelBudgetTest& t) {
             // The first tag alone fills the 32-bit output total, so adding the second would wrap
             // to a small number and pass the size limit. The tag's size is not cut to 16 bits as
             // a connection's is.
             t.tag(QStringLiteral("T"), 0xFFFFFFFFu);
             t.tag(QStringLiteral("U"), 5);
         },
         0, 2, 2, 0, 0xFFFFFFFFu},
        {"a rack-optimized module connection", 2,
         [&](UserChannelBudgetTest& t) {
             connect(t.device(QStringLiteral("A")), QStringLiteral("DISPLAY_CONN_1"), rack);
         },
         200, 1, 1, 0, 0},
        {"RPI 10 both ways", 2,
         [](UserChannelBudgetTest& t) {
             connect(t.device(QStringLiteral("A")), QStringLiteral("DISPLAY_CONN_1"), BudgetConnection());
         },
         200, 1, 1, 0, 0},
        {"a NULL direction", 2,
         [&](UserChannelBudgetTest& t) {
             connect(t.device(QStringLiteral("A")), QStringLiteral("DISPLAY_CONN_1"), nullInput);
         },
         100, 1, 1, 0, 0},
        {"no modes: no packets", 2,
         [&](UserChannelBudgetTest& t) {
             connect(t.device(QStringLiteral("A")), QStringLiteral("DISPLAY_CONN_1"), modeless);
         },
         0, 1, 1, 0, 0},
        {"an RPI of 0 is more than any module carries", 2,
         [&](UserChannelBudgetTest& t) {
             // An interval of 0 gives an infinite rate, which is held at the largest count. The
             // connection then fails the packet limit instead of looking free.
             connect(t.device(QStringLiteral("A")), QStringLiteral("DISPLAY_CONN_1"), noRpi);
         },
         kBudgetMostPackets, 1, 1, 0, 0},
        {"a local slave's assemblies", 2,
         [](UserChannelBudgetTest& t) {
             CAppParamGroup* slave =
                 AddGroup(t.scene.root(), QStringLiteral("S"), QStringLiteral("SLAVE_EIP"));
             // Types 1 and 2 add to the input and type 3 to the output, while type 9 adds nothing.
             // The sizes use their low 16 bits and are not rounded one by one: 5 + 7 = 12, where
             // rounding each to 2 would give 6 + 8 = 14.
             const quint32 assemblies[][2] = {{1, 5}, {2, 0x10007}, {3, 4}, {9, 100}};
             int index = 0;
             for (const auto& assembly : assemblies) {
                 CAppParamGroup* group = AddGroup(slave, QStringLiteral("ASSY_%1").arg(++index));
                 AddUnsigned(group, QStringLiteral("LINK_IO_ASSY_TYPE"), assembly[0]);
                 AddUnsigned(group, QStringLiteral("LINK_IO_ASSY_SIZE"), assembly[1]);
             }
             // An assembly without a size and a child whose key is not an assembly's are both
             // passed over without a fault, and the slave still counts as one connection and one
             // device.
             AddUnsigned(AddGroup(slave, QStringLiteral("ASSY_NO_SIZE")), QStringLiteral("LINK_IO_ASSY_TYPE"),
                         1);
             AddUnsigned(slave, QStringLiteral("OTHER"), 3);
         },
         0, 1, 1, 12, 4},
        {"nodes of other aliases count nothing", 2,
         [&](UserChannelBudgetTest& t) {
             // The connection below this node would count 200 packets under a device, so the zeros
             // show that the node's alias decides whether its children are looked at.
             connect(AddGroup(t.scene.root(), QStringLiteral("U"), QStringLiteral("NETEQUIP")),
                     QStringLiteral("DISPLAY_CONN_1"), BudgetConnection());
         },
         0, 0, 0, 0, 0},
    };
    for (const Case& check : cases) {
        // Cleaning up before each case, not after it, means that the totals of one case cannot
        // include the tree of the previous one. The channel is emptied once more after the loop
        // for the final check.
        removeNodes();
        SetDataAlignment(check.alignment);
        check.build(*this);
        ComputeChannelTotals();
        EXPECT_EQ(value("GEN_CURRENT_PACKETS"), check.packets) << check.name;
        EXPECT_EQ(value("GEN_CURRENT_CONNECTIONS"), check.connections) << check.name;
        EXPECT_EQ(value("GEN_CURRENT_NUMBER_DEVICE"), check.devices) << check.name;
        EXPECT_EQ(value("GEN_INPUT_CURRENT_SIZE"), check.input) << check.name;
        EXPECT_EQ(value("GEN_OUTPUT_CURRENT_SIZE"), check.output) << check.name;
    }
    removeNodes();
    ComputeChannelTotals();
    EXPECT_EQ(value("GEN_MODULE_EXC_TIME"), 1u) << "an empty channel exchanges in one unit";
}

TEST_F(UserChannelBudgetTest, ChassisModulesSharingTheDevicesEdsCountThroughTheDeviceOnly)
{
    SetDataAlignment(1);
    BudgetConnection one;
    one.inputSize = 10;
    one.outputSize = 1;
    CAppParamGroup* a = device(QStringLiteral("A"), QStringLiteral("adapter.eds"));
    connect(a, QStringLiteral("DISPLAY_CONN_1"), one);
    CAppParamGroup* chassis = AddGroup(a, QStringLiteral("GRP_CHASSISMODULE_1"));
    // M0 names the device's own file, M2 has an empty name and M3 has none. That leaves M1 beside
    // the device's own connection: 2 connections, 10 + 10 input bytes, 1 + 1 output bytes and 200
    // + 200 packets. Modules do not raise the device count.
    const char* modules[][2] = {{"M0", "adapter.eds"}, {"M1", "in.eds"}, {"M2", ""}, {"M3", nullptr}};
    for (const auto& module : modules) {
        CAppParamGroup* group = AddGroup(chassis, QString::fromLatin1(module[0]));
        if (module[1])
            AddText(group, QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(module[1]));
        connect(group, QStringLiteral("DISPLAY_CONN_1"), one);
    }
    ComputeChannelTotals();
    EXPECT_EQ(value("GEN_CURRENT_CONNECTIONS"), 2u);
    EXPECT_EQ(value("GEN_INPUT_CURRENT_SIZE"), 20u);
    EXPECT_EQ(value("GEN_OUTPUT_CURRENT_SIZE"), 2u);
    EXPECT_EQ(value("GEN_CURRENT_PACKETS"), 400u);
    EXPECT_EQ(value("GEN_CURRENT_NUMBER_DEVICE"), 1u);
}

TEST_F(UserChannelBudgetTest, AnAssemblyThatIsNoGroupIsAFault)
{
    CAppParamGroup* slave = AddGroup(scene.root(), QStringLiteral("S"), QStringLiteral("SLAVE_EIP"));
    // The key marks the child as an assembly but the child is a plain number, so there is no group
    // to read a type or size from. Under a key such as OTHER the same number is ignored.
    AddUnsigned(slave, QStringLiteral("ASSY_1"), 5);
    try {
        ComputeChannelTotals();
        // ADD_FAILURE records the failure without throwing, so it does not land in the handler
        // below. An exception of an unrelated type leaves the test and fails it.
        ADD_FAILURE() << "no fault";
    } catch (const CAppException& fault) {
        EXPECT_EQ(fault.GetMessageW(), QStringLiteral("Exception >Error Group Connection"));
    }
}

TEST_F(UserChannelBudgetTest, PacketRatesSaturateInsteadOfWrapping)
{
    struct Case
    {
        double packets;
        quint32 count;
    };
    // Converting a double outside the range of the unsigned type is undefined in C++, so the
    // limits have to be tested before the cast. Fractions are cut off, negative rates become 0,
    // and infinity and NaN give the largest count, which errs towards refusing the configuration.
    const Case cases[] = {
        {0.0, 0},
        {199.9, 199},
        {-5.0, 0},
        {4294967294.5, 4294967294u},
        {4294967295.0, kBudgetMostPackets},
        {1e300, kBudgetMostPackets},
        {std::numeric_limits<double>::infinity(), kBudgetMostPackets},
        {std::numeric_limits<double>::quiet_NaN(), kBudgetMostPackets},
    };
    for (const Case& check : cases)
        EXPECT_EQ(CountPackets(check.packets), check.count) << check.packets;
}

TEST_F(UserChannelBudgetTest, ScanTimesFollowTheBytesAndTheTable)
{
    struct Case
    {
        const char* table;
        quint32 bytes;
        quint32 exchange;
        quint32 scan;
    };
    // The exchange time is one unit per started 1000 bytes and at least 1. The scan time is that
    // times 100 / (free CPU - margin): 1001 bytes give 2 units and 2 * 100 / 60 = 3.33, so 3,
    // while 2500 bytes give 3 units and 5. Above 51000 bytes both become 0 but the fields stay
    // visible.
    const Case cases[] = {
        {kBudgetTable, 0, 1, 2},
        {kBudgetTable, 1000, 1, 2},
        {kBudgetTable, 1001, 2, 3},
        {kBudgetTable, 2500, 3, 5},
        {kBudgetTable, 51000, 51, 85},
        {kBudgetTable, 51001, 0, 0},
        // A share of 2: exactly .5 stays down, above it goes up.
        {"[Values]\nMargin=0\nPPS_0=0-10\nCPU_Free_0=200\n", 1000, 1, 0},
        {"[Values]\nMargin=0\nPPS_0=0-10\nCPU_Free_0=200\n", 3000, 3, 1},
        {"[Values]\nMargin=0\nPPS_0=0-10\nCPU_Free_0=200\n", 5000, 5, 2},
        // Less free CPU than the margin wraps round to a scan time of 0.
        {"[Values]\nMargin=50\nPPS_0=0-10\nCPU_Free_0=40\n", 3000, 3, 0},
    };
    for (const Case& check : cases) {
        writeTable(check.table);
        UpdateScanTimeFieldsAccess(scene.root(), 1);
        UpdateScanTimes(check.bytes, 0);
        EXPECT_EQ(value("GEN_MODULE_EXC_TIME"), check.exchange) << check.bytes << check.table;
        EXPECT_EQ(value("GEN_MINI_SCAN_TIME"), check.scan) << check.bytes << check.table;
        EXPECT_FALSE(scanTimesHidden()) << check.bytes;
    }
}

TEST_F(UserChannelBudgetTest, WithoutABandTheScanTimesAreHiddenAndKeepTheirValues)
{
    struct Case
    {
        const char* name;
        const char* table;
        quint32 packets;
    };
    // A gap in the numbering ends the table: PPS_1 is missing, so PPS_2 is not reached although it
    // holds 20. A free CPU equal to the margin leaves a share of 0, by which the scan time cannot
    // be divided.
    const Case cases[] = {
        {"above every band", kBudgetTable, 4001},
        {"a table that ends early", "[Values]\nMargin=20\nPPS_0=0-10\nPPS_2=11-5000\nCPU_Free_2=50\n", 20},
        {"no margin", "[Values]\nPPS_0=0-10\nCPU_Free_0=50\n", 5},
        {"a band that is no range", "[Values]\nMargin=20\nPPS_0=ten\nCPU_Free_0=50\n", 5},
        {"a free CPU equal to the margin", "[Values]\nMargin=20\nPPS_0=0-10\nCPU_Free_0=20\n", 5},
        {"no table", nullptr, 5},
    };
    for (const Case& check : cases) {
        if (check.table)
            writeTable(check.table);
        else
            QFile::remove(ScanTimeIniPath());
        UpdateScanTimeFieldsAccess(scene.root(), 1);
        // The marker is written after the access call and right before the update, so a value of
        // 77 afterwards can be credited to UpdateScanTimes(). Its 1000 bytes would otherwise give
        // an exchange time of 1.
        general->SetValue(QStringLiteral("GEN_MODULE_EXC_TIME"), kBudgetUnchanged);
        general->SetValue(QStringLiteral("GEN_MINI_SCAN_TIME"), kBudgetUnchanged);
        UpdateScanTimes(1000, check.packets);
        EXPECT_TRUE(scanTimesHidden()) << check.name;
        EXPECT_TRUE(scene.at(kBudgetGeneral + QStringLiteral("GEN_PLC_SCAN_TIME"))->GetFlags() & 1u)
            << check.name;
        EXPECT_EQ(value("GEN_MODULE_EXC_TIME"), kBudgetUnchanged) << check.name;
        EXPECT_EQ(value("GEN_MINI_SCAN_TIME"), kBudgetUnchanged) << check.name;
    }
}

TEST_F(UserChannelBudgetTest, TheFirstBandThatHoldsThePacketsWins)
{
    // The bands overlap from 50 to 100, so 75 fits two of them and the lower number supplies 80. A
    // leading blank, a plus sign and trailing words are accepted in PPS_2. PPS_3 has no upper end
    // and stops the search, so 650 is not found although PPS_4 holds it.
    const std::string table = "[Values]\nMargin=10\n"
                              "PPS_0=0-100\nCPU_Free_0=80\n"
                              "PPS_1=50-200\nCPU_Free_1=60\n"
                              "PPS_2= +300-400 and more\nCPU_Free_2=55\n"
                              "PPS_3=500-\nCPU_Free_3=50\n"
                              "PPS_4=600-700\nCPU_Free_4=45\n";
    struct Case
    {
        quint32 packets;
        int found;
        int cpuFree;
    };
    const Case cases[] = {{75, 1, 80}, {100, 1, 80}, {150, 1, 60}, {201, 0, -7}, {300, 1, 55}, {650, 0, -7}};
    writeTable(table);
    for (const Case& check : cases) {
        // The table contains no -7, so an output that still holds it was not written. The margin
        // is delivered even when no band matches, while the free CPU then stays untouched.
        int margin = -7;
        int cpuFree = -7;
        EXPECT_EQ(ReadScanTimeIni(margin, cpuFree, check.packets), check.found) << check.packets;
        EXPECT_EQ(margin, 10) << check.packets;
        EXPECT_EQ(cpuFree, check.cpuFree) << check.packets;
    }
    // Twenty bands at most: a twenty-first is never read.
    std::string bands = "[Values]\nMargin=10\n";
    // The loop writes 21 bands of ten. Band 19 covers 190-199 with 90 - 19 = 71, so 195 is found,
    // whereas 205 lies in band 20 and is not.
    for (int band = 0; band <= 20; ++band)
        bands += "PPS_" + std::to_string(band) + "=" + std::to_string(band * 10) + "-" +
                 std::to_string(band * 10 + 9) + "\nCPU_Free_" + std::to_string(band) + "=" +
                 std::to_string(90 - band) + "\n";
    writeTable(bands);
    int margin = 0;
    int cpuFree = 0;
    EXPECT_EQ(ReadScanTimeIni(margin, cpuFree, 195), 1);
    EXPECT_EQ(cpuFree, 71);
    EXPECT_EQ(ReadScanTimeIni(margin, cpuFree, 205), 0);
}

TEST_F(UserChannelBudgetTest, TheTableReadsTheSameIn8BitAndUtf16)
{
    const std::u16string text = u"[Values]\r\nMargin=15\r\nPPS_0=0-99\r\nCPU_Free_0=65\r\n";
    const std::vector<unsigned char> utf16 = utf16FileBytes(text);
    // Narrowing unit by unit is correct here because the text is pure ASCII. A character outside
    // it would be cut to one byte.
    const std::string eightBit(text.begin(), text.end());
    for (const std::string& bytes : {eightBit, std::string(utf16.begin(), utf16.end())}) {
        writeTable(bytes);
        int margin = 0;
        int cpuFree = 0;
        EXPECT_EQ(ReadScanTimeIni(margin, cpuFree, 42), 1);
        EXPECT_EQ(margin, 15);
        EXPECT_EQ(cpuFree, 65);
    }
}

TEST_F(UserChannelBudgetTest, TheShippedTableReadsItsFiveBands)
{
    // The folders now point into the source tree, so writeTable() must not be called in this test:
    // it would overwrite the shipped table.
    useInstall(QStringLiteral(KORVO_SOURCE_DIR "/resources/KORVO_Protocol"));
    struct Case
    {
        quint32 packets;
        int found;
        int cpuFree;
    };
    const Case cases[] = {{0, 1, 80},    {2000, 1, 80},  {2001, 1, 70}, {5000, 1, 60},
                          {8000, 1, 50}, {10000, 1, 40}, {10001, 0, -7}};
    for (const Case& check : cases) {
        int margin = -7;
        int cpuFree = -7;
        EXPECT_EQ(ReadScanTimeIni(margin, cpuFree, check.packets), check.found) << check.packets;
        EXPECT_EQ(margin, 20);
        EXPECT_EQ(cpuFree, check.cpuFree) << check.packets;
    }
}

TEST_F(UserChannelBudgetTest, TheCheckReportsTheFirstLimitPassedOnly)
{
    // Two default connections generate 2 * 200 = 400 packets/s, so both limits are exceeded at
    // once. The packet message comes first, and the connection message appears only after the
    // packet limit is raised.
    setValue("GEN_MAX_PACKETS", 150);
    setValue("GEN_MAX_CONNECTIONS", 1);
    CAppParamGroup* a = device(QStringLiteral("A"));
    connect(a, QStringLiteral("DISPLAY_CONN_1"), BudgetConnection());
    connect(a, QStringLiteral("DISPLAY_CONN_2"), BudgetConnection());
    clearSink();
    CUserDeviceTools tools;
    EXPECT_EQ(tools.CheckChannelBudget(0), 0);
    const QString packets = QStringLiteral(
        "Your configuration generates 400 packet/s and the module handles only 150 packet/s. So remove "
        "connection or change RPI value of connection to decrease the number of packet/s generated to be "
        "allowed to save.");
    EXPECT_EQ(boxes(), QStringList{packets});
    EXPECT_EQ(scene.links.sink.messages, QStringList{packets});
    EXPECT_EQ(scene.links.sink.levels, QList<int>{0});
    EXPECT_EQ(value("GEN_CURRENT_PACKETS"), 400u) << "the totals stay";

    clearSink();
    setValue("GEN_MAX_PACKETS", 1000);
    // The argument 1 asks on behalf of a save and puts the sentence about not being able to save
    // in front of the message. The check with 0 above has no such opening.
    EXPECT_EQ(tools.CheckChannelBudget(1), 0);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral(
                           "This configuration can not be saved. Your configuration contains currently 2 "
                           "EtherNet/IP connections. You can not have more than 1 connections in a "
                           "configuration. So remove connection to be allowed to save.")});
}

TEST_F(UserChannelBudgetTest, SizesAreCheckedWhenAllFourValuesExist)
{
    BudgetConnection large;
    // The 21 output bytes count as 22 with the alignment of 2, and that rounded number is what the
    // message shows and the limit is compared with. The input of 30 stays within its 40.
    large.inputSize = 30;
    large.outputSize = 21;
    connect(device(QStringLiteral("A")), QStringLiteral("DISPLAY_CONN_1"), large);
    setValue("GEN_INPUT_MAX_SIZE", 40);
    setValue("GEN_OUTPUT_MAX_SIZE", 20);
    CUserDeviceTools tools;
    EXPECT_EQ(tools.CheckChannelBudget(0), 0);
    EXPECT_EQ(boxes(),
              QStringList{QStringLiteral(
                  "Your configuration has 30 bytes of Input and 22 bytes of Output and the module is "
                  "configured to export a maximum of 40 bytes of Input and 20 bytes of Output. So "
                  "remove connection or change the limit to be allowed to save.")});
    clearSink();
    // A total equal to its limit passes. Once the input maximum is removed, even an output limit
    // of 1 against 22 bytes raises nothing, because the size test needs both maxima.
    setValue("GEN_OUTPUT_MAX_SIZE", 22);
    EXPECT_EQ(tools.CheckChannelBudget(1), 1);
    general->RemoveParam(QStringLiteral("GEN_INPUT_MAX_SIZE"));
    setValue("GEN_OUTPUT_MAX_SIZE", 1);
    EXPECT_EQ(tools.CheckChannelBudget(1), 1) << "a test without its maximum is skipped";
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(UserChannelBudgetTest, TheDeviceCountGoesThroughTheSaveLimit)
{
    SetMaxTargetsAndDevices(2);
    // Tags of size 0 add devices and connections but neither bytes nor packets, so the device
    // limit is the one that is exceeded, by 3 against 2. Removing one tag brings the count to the
    // limit, which is accepted.
    for (const char* key : {"T", "U", "V"})
        tag(QString::fromLatin1(key), 0);
    CUserDeviceTools tools;
    for (int forSave : {0, 1}) {
        clearSink();
        EXPECT_EQ(tools.CheckChannelBudget(forSave), 0);
        const QString text = KelFormat(ProtocolString(11602), 3u, 2u);
        EXPECT_EQ(boxes(), QStringList{forSave ? ProtocolString(11551) + text : text}) << forSave;
    }
    scene.root()->RemoveParam(QStringLiteral("V"));
    clearSink();
    EXPECT_EQ(tools.CheckChannelBudget(1), 1);
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(value("GEN_CURRENT_NUMBER_DEVICE"), 2u);
}

TEST_F(UserChannelBudgetTest, TheEntryLayersCheckIsTheDeviceToolsOnceInstalled)
{
    // One tag is one connection, which already exceeds a limit of 0. The same tree therefore
    // passes or fails depending on whether the service is installed.
    setValue("GEN_MAX_CONNECTIONS", 0);
    tag(QStringLiteral("T"), 1);
    SetDeviceToolsService(nullptr);
    EXPECT_EQ(CheckChannelBudget(1), 1) << "without the device tools every budget passes";
    InstallUserDeviceTools();
    EXPECT_EQ(CheckChannelBudget(1), 0);
    // The service is taken out before the ASSERT, which leaves the test on failure and would
    // otherwise keep the device tools installed for the tests that follow.
    SetDeviceToolsService(nullptr);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().front().startsWith(ProtocolString(11551)));
}

} // namespace
