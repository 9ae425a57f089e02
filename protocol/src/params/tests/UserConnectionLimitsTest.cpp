/*
 * Tests CUserParamConnection and the device query functions on small trees built by hand, without
 * the shared EDS files. HostScope collects the messages and boxes the code raises, so many tests
 * compare their exact text and order as well as the values. LinkScope puts the library or
 * configuration tree where the tested code looks it up, and it must stay alive during the calls.
 * The cases run from size limits and timeouts through rack paths, streaming and field references
 * to file names, display names and library files.
 */
#include "CAppParamEnumSingle.h"
#include "CAppParamNumeric.h"
#include "CAppStreamBin.h"
#include "UserConnectionTestSupport.h"
#include "UserEdsTestSupport.h"
#include "UserParamConnection.h"
#include "UserDeviceQueries.h"
#include "UserParamFromEds.h"
#include "UserParamProfile.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"

#include <gtest/gtest.h>

namespace {

using namespace usereds::test;

// The limit, value and default are narrowed to 16 bits, so arguments must stay below 65536; 65536
// itself would become 0. The size is put into the group, and the returned pointer only serves to
// inspect it later.
CAppParamNumeric* AddSize(CAppParamGroup* group, const QString& key, quint32 maximum, quint32 value,
                          quint32 defaultValue)
{
    auto* size = new CAppParamNumeric(key);
    size->SetType(CAppVariant::VT_UI2);
    size->SetMaxValue(CAppVariant(quint16(maximum)));
    size->SetVariant(CAppVariant(quint16(value)));
    size->SetDefaultValue(CAppVariant(quint16(defaultValue)));
    group->SetAt(key, size);
    return size;
}

// The fixture places one displayed connection in a device at DISPLAYGRP_CONN/DISPLAY_CONN_1. The
// connection object stands on its own and gets the displayed group as an argument.
class DisplayedConnection : public ::testing::Test
{
protected:
    DisplayedConnection()
    {
        CAppParamGroup* list = AddGroup(&device, QStringLiteral("DISPLAYGRP_CONN"));
        displayed = AddGroup(list, QStringLiteral("DISPLAY_CONN_1"));
        // The two names differ so that the expected messages show which one is quoted: limit
        // messages name the connection EO, while a missing size is reported for Exclusive Owner.
        displayed->SetName(QStringLiteral("Exclusive Owner"));
        connection.SetName(QStringLiteral("EO"));
    }

    // Members are destroyed in reverse order, so the connection and the device are gone before the
    // library link and the host they may rely on.
    HostScope host;
    LinkScope library{0, FixtureLibraryRoot()};
    CAppParamGroup device{QStringLiteral("Drive")};
    CAppParamGroup* displayed = nullptr;
    CUserParamConnection connection;
};

TEST_F(DisplayedConnection, CapsSizesAt1444)
{
    // Input and output exceed 1444 in different places. For the input, the maximum 2000 and the
    // value 1500 are cut while the default 500 stays; for the output, only the default 2000 is
    // cut, since a maximum of exactly 1444 is still allowed.
    CAppParamNumeric* input = AddSize(displayed, QStringLiteral("GEN_INPUT_SIZE"), 2000, 1500, 500);
    CAppParamNumeric* output = AddSize(displayed, QStringLiteral("GEN_OUTPUT_SIZE"), 1444, 100, 2000);
    // Building the tree may already have logged something, so the log is emptied to leave only the
    // messages of LimitSizes.
    host.Clear();
    connection.LimitSizes(displayed);
    EXPECT_EQ(input->GetMaxValue().RawUnsigned(), 1444u);
    EXPECT_EQ(input->GetVariant().RawUnsigned(), 1444u);
    EXPECT_EQ(input->GetDefaultValue().RawUnsigned(), 500u);
    // The capped maximum must keep the 16-bit type it had before.
    EXPECT_EQ(input->GetMaxValue().GetType(), CAppVariant::VT_UI2);
    EXPECT_EQ(output->GetDefaultValue().RawUnsigned(), 1444u);
    EXPECT_EQ(
        host.MessagesAt(1),
        (QStringList{"The maximum input size of the connection EO exceeds 1444. This maximum size will be "
                     "limited to 1444.",
                     "The input size of the connection EO exceeds 1444. This size will be limited to 1444.",
                     "The output default size of the connection EO exceeds 1444. This size will be limited "
                     "to 1444."}));
}

TEST_F(DisplayedConnection, EnumeratedSizeKeepsItsValue)
{
    // An enumeration is not capped: its value stays at 2000 and an error is logged instead. The
    // display has no output size, which accounts for the second message.
    auto* input = new CAppParamEnumSingle(QStringLiteral("size"));
    input->AddEntry(2000, QStringLiteral("2000"));
    input->SetVariant(CAppVariant(quint32(2000)));
    displayed->SetAt(QStringLiteral("GEN_INPUT_SIZE"), input);
    host.Clear();
    connection.LimitSizes(displayed);
    EXPECT_EQ(input->GetVariant().RawUnsigned(), 2000u);
    EXPECT_EQ(host.MessagesAt(0),
              (QStringList{"Error. The input size of the connection EO must not be superior to 1444.",
                           "Output size not found in EDS for connection Exclusive Owner.\n"}));
}

TEST_F(DisplayedConnection, ListenAndInputOnlyHaveNoOutput)
{
    // Types 1 and 2 set the output size to 0 and make it read-only. Type 4 is the counter-example,
    // where it stays at 32 and can still be edited.
    for (quint32 type : {1u, 2u, 4u}) {
        // Each round starts from an empty display, so the type and the read-only flag of the last
        // round cannot carry over. No input size is added, hence the same message every time.
        displayed->RemoveAll();
        AddNumber(displayed, QStringLiteral("CONNTYPE"), type);
        CAppParamNumeric* output = AddSize(displayed, QStringLiteral("GEN_OUTPUT_SIZE"), 500, 32, 32);
        host.Clear();
        connection.LimitSizes(displayed);
        EXPECT_EQ(host.MessagesAt(0),
                  QStringList{"Input size not found in EDS for connection Exclusive Owner.\n"});
        EXPECT_EQ(output->GetVariant().RawUnsigned(), type == 4 ? 32u : 0u);
        EXPECT_EQ(output->IsFlagsEnable(CAppParam::FLAG_READ_ONLY), type == 4 ? 0 : 1);
    }
}

TEST_F(DisplayedConnection, ClearsTheItemRequest)
{
    AddNumber(displayed, QStringLiteral("GENERATE_ITEM"), 1);
    connection.ClearGenerateItem(displayed);
    // The start value 9 makes sure that the 0 tested below was really read from the group.
    quint32 generate = 9;
    ASSERT_TRUE(displayed->GetValue(QStringLiteral("GENERATE_ITEM"), generate));
    EXPECT_EQ(generate, 0u);
    // The device has no GENERATE_ITEM of its own; the call only has to return without harm.
    connection.ClearGenerateItem(&device);
}

TEST_F(DisplayedConnection, TimeoutMultiplierCoversTheChannelTimeout)
{
    // The channel timeout is looked up in the tree linked at slot 2, under
    // CHANNEL/GEN_GROUP_GENERAL, not in the device or in the library at slot 0.
    auto* root = new CAppParamGroup(QStringLiteral("root"));
    CAppParamGroup* general =
        AddGroup(AddGroup(root, QStringLiteral("CHANNEL")), QStringLiteral("GEN_GROUP_GENERAL"));
    AddNumber(general, QStringLiteral("GEN_TIMEOUT"), 1000);
    LinkScope config{2, root};
    auto* multipliers = new CAppParamEnumSingle(QStringLiteral("mult"));
    // An entry's value is a shift count, not the multiplier: 0 stands for x4, 3 for x32, 5 for
    // x128 and 7 for x512. The numbers before and after in the cases below are these shift counts.
    for (quint32 v = 0; v < 8; ++v)
        multipliers->AddEntry(v, QStringLiteral("x%1").arg(4u << v));
    displayed->SetAt(QStringLiteral("GEN_TIMEOUT_MULT"), multipliers);
    auto* rpi = new CAppParamNumeric(QStringLiteral("rpi"));
    rpi->SetType(CAppVariant::VT_R4);
    displayed->SetAt(QStringLiteral("GEN_INPUT_RPI"), rpi);
    struct Case
    {
        float rpi;
        quint32 before;
        quint32 after;
    };
    // RPI 10 from x4: x8 to x128 are tried, 128 x 10 passes 1000. RPI 1
    // runs to x1024, which no entry has: x4 stays. RPI 300: x4 already
    // covers it. RPI 2 from x32: x512 is the first to pass.
    for (const Case c : {Case{10.0f, 0, 5}, Case{1.0f, 0, 0}, Case{300.0f, 0, 0}, Case{2.0f, 3, 7}}) {
        // Both inputs are set anew for each case, because the call changes the multiplier and the
        // next case would otherwise start from its result.
        rpi->SetVariant(CAppVariant(c.rpi));
        multipliers->SetVariant(CAppVariant(c.before));
        connection.AdjustTimeoutMultiplier(displayed);
        EXPECT_EQ(multipliers->GetVariant().RawUnsigned(), c.after) << c.rpi;
    }
}

TEST(RackConnection, ModuleConnectionByFamily)
{
    HostScope host;
    // The adapters are added to the fixture tree before it is linked. Their keys are the first
    // twelve characters of the device's EDS file name, so 0001000C000101.eds finds 0001000C0001.
    auto* root = FixtureLibraryRoot();
    CAppParamGroup* adapters =
        AddGroup(AddGroup(root, QStringLiteral("RACK_OPTIMIZATION")), QStringLiteral("ADAPTERS"));
    AddGroup(adapters, QStringLiteral("0001000C0001"))->SetName(QStringLiteral("1734"));
    AddGroup(adapters, QStringLiteral("0001000C0002"))->SetName(QStringLiteral("1794"));
    LinkScope library{0, root};
    struct Case
    {
        const char* file;
        const char* before;
        const char* after;
    };
    // The family decides what happens to the path. For 1734 the pairs after the last two 2C marks
    // become C2 and C1; for 1794 a fixed tail is appended. An adapter that the library does not
    // list, like 00FF000C0002, keeps its path.
    const Case cases[] = {
        {"0001000C000101.eds", "20 04 24 01 2C 01 2C 02", "20 04 24 01 2C C2 2C C1"},
        // Fewer than two characters after the last mark: only whole pairs change.
        {"0001000C000101.eds", "20 04 2C 1", "20 04 2C 1"},
        {"0001000C000101.eds", "20 04 24 01", "20 04 24 01"},
        {"0001000C000201.eds", "20 04", "20 04 24 03 2C 01 2C 02"},
        {"00FF000C000201.eds", "20 04 2C 01", "20 04 2C 01"},
    };
    for (const Case& c : cases) {
        CAppParamGroup device(QStringLiteral("Adapter"));
        AddText(&device, QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(c.file));
        CAppParamGroup* module = AddGroup(&device, QStringLiteral("GRP_CHASSISMODULE_1"));
        CAppParamGroup* connections = AddGroup(module, QStringLiteral("ConnectionManager"));
        CUserParamConnection connection;
        // Kind 4 is what ClassifyFieldKind returns for a text of several parts such as "01 02".
        connection.SetPathText(QString::fromLatin1(c.before), 4);
        // The family is the one of the group's grandparent: the adapter holds
        // the module whose connections these are.
        connection.MakeRackOptModuleConnection(connections);
        QString path;
        quint8 kind = 0;
        connection.GetPath(path, kind);
        EXPECT_EQ(path, QString::fromLatin1(c.after)) << c.file << " " << c.before;
        // The IO type 63 and the RPI text "0" of kind 1 are set in every case, even when the path
        // was left alone.
        EXPECT_EQ(connection.GetIOType(), 63);
        QString rpi;
        connection.GetOTRPIText(rpi, kind);
        EXPECT_EQ(rpi, QStringLiteral("0"));
        EXPECT_EQ(kind, 1);
    }
    // A null group is accepted and answered with 2.
    EXPECT_EQ(GetRackOptAdapterFamily(nullptr), 2);
}

TEST(RackConnection, DirectionTextsAreExact)
{
    HostScope host;
    CUserParamConnection connection;
    // The loop ends with "IO", so the connection holds type 2 when the wrong text is tried below.
    // Reordering the pairs would change the starting point of that check.
    for (const auto& [text, type] : {std::pair{"I", 0}, {"O", 1}, {"IO", 2}}) {
        connection.SetRackIOType(QString::fromLatin1(text));
        EXPECT_EQ(connection.GetRackIOType(), type);
    }
    host.Clear();
    connection.SetRackIOType(QStringLiteral("io"));
    // Lower case is refused with a message, and the type still reads 2 afterwards.
    EXPECT_EQ(connection.GetRackIOType(), 2);
    EXPECT_EQ(host.MessagesAt(1),
              QStringList{"A module of this device has not the right IO type in rackopt.xml\n"});
}

TEST(ConnectionStream, ReloadsUncheckedWithItsLimitGroups)
{
    HostScope host;
    LinkScope library{0, FixtureLibraryRoot()};
    // The stream stores objects by class, so CUserParamConnection has to be registered before a
    // file containing one can be loaded back as that class.
    static const CAppDynamic::ST_REGISTRATION rows[] = {KEL_REGISTRATION_ROW(CUserParamConnection)};
    KEL_EXTENSION_MODULE module;
    ASSERT_EQ(CAppDynamic::KelBindExtensionModule(module, &module, rows, 1), 1);
    {
        // The inner block destroys every connection, saved or loaded, before the module that
        // registers their class is terminated.
        CAppParamGroup group(QStringLiteral("connections"));
        auto* connection = new CUserParamConnection(QStringLiteral("EO"));
        group.SetAt(QStringLiteral("Connection1"), connection);
        QString error;
        ASSERT_EQ(connection->LoadFromEds(
                      EntryFields("Connection1 = 0x04010002, 0x44240405, 10, 8, , 10, 8, , , , , , "
                                  "\"EO\", \"\", \"20 04\";"),
                      error),
                  1);
        // A number is given after loading, so finding 7 again shows that it came through the file.
        connection->SetConnectionID(7);
        korvo::test::ScopedTempDir folder;
        const QString file = QString::fromStdString((folder / "c.bin").string());
        CAppStreamBin::Save(&group, file);
        // The loaded group belongs to the caller, while the connection found in it stays the
        // group's and must not be deleted separately.
        std::unique_ptr<CAppParamGroup> loaded(CAppStreamBin::Load(file));
        ASSERT_TRUE(loaded);
        CAppParam* found = nullptr;
        ASSERT_TRUE(loaded->GetAt(QStringLiteral("Connection1"), found));
        ASSERT_EQ(found->GetClassName(), QStringLiteral("CUserParamConnection"));
        auto* back = static_cast<CUserParamConnection*>(found);
        // The connection number and the path survive the round trip, but the reloaded object reads
        // as not valid and its rack optimisation is -1. Both limit groups must be available
        // without another call to LoadFromEds.
        EXPECT_EQ(back->IsValid(), 0);
        EXPECT_EQ(back->GetConnectionID(), 7u);
        EXPECT_EQ(back->GetRackOptimization(), -1);
        EXPECT_NE(back->GetTriggerAndTransportLimits(), nullptr);
        EXPECT_NE(back->GetConnectionParametersLimits(), nullptr);
        QString path;
        quint8 kind = 0;
        back->GetPath(path, kind);
        EXPECT_EQ(path, QStringLiteral("20 04"));
        EXPECT_EQ(kind, 4);
    }
    CAppDynamic::KelTermExtensionModule(module);
}

TEST(FieldReferences, FindAndRemoveNamedParams)
{
    HostScope host;
    LinkScope library{0, FixtureLibraryRoot()};
    DeviceParams device;
    for (const char* key : {"Param1", "ProxiedParam4", "579_Param2", "579_Param3"})
        AddNumber(device.params, QString::fromLatin1(key), 1);
    CAppParamGroup* connections = AddGroup(&device.device, QStringLiteral("ConnectionManager"));
    auto* connection = new CUserParamConnection(QStringLiteral("EO"));
    connections->SetAt(QStringLiteral("Connection1"), connection);
    // Spaces around the reference are ignored, so " Param1 " finds Param1.
    EXPECT_EQ(connection->FindFieldParam(2, QStringLiteral("Params"), QStringLiteral(" Param1 "), nullptr,
                                         &device.device),
              device.At<CAppParam>(QStringLiteral("Param1")));
    // The text says ProxyParam4 but the parameter is stored as ProxiedParam4; the lookup has to
    // translate the prefix.
    EXPECT_EQ(connection->FindFieldParam(2, QStringLiteral("Params"), QStringLiteral("ProxyParam4"), nullptr,
                                         &device.device),
              device.At<CAppParam>(QStringLiteral("ProxiedParam4")));
    host.Clear();
    // An unknown name gives null and one message that names the file, the device, the connection
    // and the parameter.
    EXPECT_EQ(connection->FindFieldParam(2, QStringLiteral("Params"), QStringLiteral("Param9"), nullptr,
                                         &device.device),
              nullptr);
    EXPECT_EQ(host.MessagesAt(0),
              QStringList{"File drive.eds. Drive. Connection EO: the param Param9 is not found the EDS.\n "});
    QList<CAppParam*> named;
    // The path mixes a bracketed reference with bare ones and includes one in proxy spelling. All
    // four must be collected, while the plain bytes 20 04 must not be.
    connection->SetPathText(QStringLiteral("20 04 [Param1] ProxyParam4 579_Param2 579_Param3"), 4);
    CollectPathParamRefs(connection, &device.device, &device.device, named);
    EXPECT_EQ(named.size(), 4);
    // Removal goes by the prefix: both 579_Param entries leave the device, while Param1 stays
    // although the same path names it.
    connection->RemovePathParams(QStringLiteral("579_Param"), &device.device, nullptr);
    EXPECT_EQ(device.At<CAppParam>(QStringLiteral("579_Param2")), nullptr);
    EXPECT_EQ(device.At<CAppParam>(QStringLiteral("579_Param3")), nullptr);
    EXPECT_NE(device.At<CAppParam>(QStringLiteral("Param1")), nullptr);
}

TEST(DeviceQueries, FieldKinds)
{
    // Case and surrounding blanks do not matter, and keywords are tested before the shape of the
    // text: "AssemParam" is 2 and not 3, so Param wins over Assem, and "\xe9 param" is 2 despite
    // its inner space. Without a keyword, an inner space gives 4 and a single word gives 1. The
    // no-break space in "a\xa0z" does not split the word.
    for (const auto& [text, kind] : {std::pair{"  param 3 ", 2},
                                     {"01 02", 4},
                                     {"", 0},
                                     {"12", 1},
                                     {"Assem5", 3},
                                     {"Variant1", 5},
                                     {"ExternalID", 6},
                                     {"SlotMask", 7},
                                     {"RackSize", 8},
                                     {"   ", 0},
                                     {"AssemParam", 2},
                                     {"\tslotmask\r\n", 7},
                                     {"x y", 4},
                                     // Texts outside ASCII, upper-cased as a whole.
                                     {"\xe9 param", 2},
                                     {"\xe9\xe9", 1},
                                     {"a\xa0z", 1},
                                     {" racksize\xff ", 8}})
        EXPECT_EQ(ClassifyFieldKind(QString::fromLatin1(text)), kind) << text;
}

TEST(DeviceQueries, RealTimeFormatsAndFlags)
{
    HostScope host;
    LinkScope library{0, FixtureLibraryRoot()};
    CAppParamGroup device(QStringLiteral("Drive"));
    CAppParamGroup* displayed =
        AddGroup(AddGroup(&device, QStringLiteral("DISPLAYGRP_CONN")), "DISPLAY_CONN_1");
    CUserParamConnection connection;
    // The formats are read from the hex digits of the text: in 0x4302, direction 1 yields the
    // second digit, 3, and direction 0 the first, 4.
    connection.SetConnectionParametersText(QStringLiteral("0x4302"), 1);
    quint8 format = 0;
    EXPECT_EQ(GetRealTimeFormat(&connection, displayed, 1, format), 1);
    EXPECT_EQ(format, 3);
    EXPECT_EQ(GetRealTimeFormat(&connection, displayed, 0, format), 1);
    EXPECT_EQ(format, 4);
    // From here on the device carries the generic flags and the display an output transfer entry.
    // Direction 1 now answers 1 instead of 3, matching that entry. Direction 0 has no such entry
    // and fails, leaving 255 as the format.
    CAppParamGroup* section = AddGroup(&device, QStringLiteral("DEVICE"));
    AddNumber(section, QStringLiteral("579_AdvanceGeneric"), 1);
    AddNumber(section, QStringLiteral("579_Generic"), 2);
    AddNumber(displayed, QStringLiteral("GEN_OUTPUT_TRANSFERT"), 1);
    EXPECT_EQ(GetRealTimeFormat(&connection, displayed, 1, format), 1);
    EXPECT_EQ(format, 1);
    EXPECT_EQ(GetRealTimeFormat(&connection, displayed, 0, format), 0);
    EXPECT_EQ(format, 255);
    EXPECT_EQ(IsAdvanceGenericDevice(&device), 1);
    // The flag 579_Generic is 2 here, so being non-zero is not enough to count as a generic
    // device.
    EXPECT_EQ(IsGenericDevice(&device), 0);
    EXPECT_EQ(IsGenericDisplayAll(&device), 0);
    QString text;
    // The numbers are written as upper-case hex, the first three with four digits and the last two
    // with two: 0x0C becomes 000C and 2 becomes 02.
    FormatEdsFileName(text, 0x4302, 0x0C, 0x1A, 2, 0x0B);
    EXPECT_EQ(text, QStringLiteral("4302000C001A020B.eds"));
    int others = 0;
    int status = 0;
    CAppParamGroup params(QStringLiteral("Params"));
    AddGroup(&params, QStringLiteral("Param1"))->SetName(QStringLiteral("Input Status"));
    AddGroup(&params, QStringLiteral("Param2"))->SetName(QStringLiteral("Gain"));
    ClassifyStatusParams(others, status, &params);
    // Only the sum is tested: each of the two parameters must be counted exactly once, in either
    // group.
    EXPECT_EQ(others + status, 2);
    GetEmptyText(text);
    EXPECT_EQ(text, QStringLiteral("[Empty]"));
    GetUnknownChassisText(text);
    EXPECT_EQ(text, QStringLiteral("Unknow chassis"));
    FormatUnknownModuleText(text, QStringLiteral("7"));
    EXPECT_EQ(text, QStringLiteral("Unknow module(ExternalID = 7)."));
}

TEST(DeviceQueries, DisplayNamesByTheCatalogOption)
{
    // The option group is used in place, not copied: the change made through this pointer further
    // down alters the next display name.
    auto* options = new CAppParamGroup(QStringLiteral("options"));
    AddNumber(options, QStringLiteral("DISPLAY_CATALOG_PRODUCT"), 1);
    SetDisplayOption(options);
    CAppParamGroup node(QStringLiteral("Drive 1"));
    AddText(&node, QStringLiteral("INF_CATALOG"), QString());
    CAppParamGroup* section = AddGroup(&node, QStringLiteral("DEVICE"));
    AddText(section, QStringLiteral("CATALOG"), QStringLiteral(" 2198-H003 "));
    QString text;
    GetNodeDisplayName(&node, text);
    // The option asks for the catalog text, but that is still empty, so the node's own name is
    // shown.
    EXPECT_EQ(text, QStringLiteral("Drive 1"));
    // This brings the catalog text of the DEVICE section to the node, where it reads back without
    // the surrounding spaces.
    FillCatalogFromDevice(&node);
    GetNodeDisplayName(&node, text);
    EXPECT_EQ(text, QStringLiteral("2198-H003"));
    options->SetValue(QStringLiteral("DISPLAY_CATALOG_PRODUCT"), quint32(0));
    GetNodeDisplayName(&node, text);
    EXPECT_EQ(text, QStringLiteral("Drive 1"));
    // The option sits in globals shared with other tests, so it is released at the end, after the
    // last lookup that depends on it.
    ReleaseGlobals();
}

TEST(DeviceQueries, LibraryFilesOnlyByPlainName)
{
    HostScope host;
    // The folder is asked for at run time, so the expected box texts hold wherever the library is
    // installed.
    const QString folder = GetEdsLibraryPath();
    EXPECT_EQ(LibraryFileExists(QStringLiteral("../x.eds")), 0);
    EXPECT_EQ(CheckRequiredLibraryFile(QStringLiteral("missing-template.qx")), 0);
    EXPECT_EQ(host.sink.boxes,
              (QStringList{"Impossible to open " + folder + "../x.eds.",
                           "Fatal error. Impossible to open " + folder +
                               "missing-template.qx. This file is necessary to use this KORVO."}));
    // Both failures open a box, but with different styles: 0x0 for the ordinary lookup and 0x10
    // for the file the program cannot do without.
    EXPECT_EQ(host.sink.boxStyles, (QList<unsigned>{0x0u, 0x10u}));
}

} // namespace
