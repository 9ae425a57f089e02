// The data sizes of rack-optimised connections: a module's entry in the
// library's rack-optimisation table, and the frame sizes of a displayed
// connection for each kind of connection and adapter family.

#include "UserRackOptSizes.h"

#include "UserConfigScene.h"
#include "UserEdsTestSupport.h"

#include "UserParamConnection.h"

#include "CAppParamGroup.h"
#include "CBaseLnkConfig.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;
using usereds::test::EntryFields;

// Gives each test a fresh library and channel. Table fills the library side and Displayed builds
// the channel side; the size functions under test then bring the two together.
class RackOptSizes : public ::testing::Test
{
protected:
    CAppParamGroup* libraryRoot() const { return scene.links.library()->GetRootGroup(); }

    // The table of the library, entries in order {key, name}.
    void Table(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        // A test may call Table more than once, so the old table goes first; otherwise entries of
        // an earlier call could still match.
        libraryRoot()->RemoveParam(QStringLiteral("RACK_OPTIMIZATION"));
        // Entries sit two levels below the library root, in MODULES under RACK_OPTIMIZATION.
        CAppParamGroup* modules =
            AddGroup(AddGroup(libraryRoot(), QStringLiteral("RACK_OPTIMIZATION")), QStringLiteral("MODULES"));
        // The sizes are carried by the entry's name, not by its value, which stays empty. Entries
        // go in as listed, and that order matters because the first match decides.
        for (const auto& [key, name] : entries)
            AddText(modules, QString::fromLatin1(key), QString())->SetName(QString::fromLatin1(name));
    }

    // A node of the channel holding one configured connection of the EDS
    // entry and the displayed connection on it with the sizes given.
    CAppParamGroup* Displayed(const QString& nodeKey, const QString& moduleFile, const std::string& entry,
                              bool rackModule, quint32 input, quint32 output)
    {
        CAppParamGroup* node = AddGroup(scene.root(), nodeKey);
        node->SetName(QStringLiteral("Module ") + nodeKey);
        // The file name identifies the module: its first 12 characters are what the table's keys
        // are matched against.
        AddText(node, QStringLiteral("INF_FILE_NAME"), moduleFile);
        CAppParamGroup* configured = AddGroup(node, QStringLiteral("CONFIGURED_CONN"));
        auto* connection = new CUserParamConnection(QStringLiteral("Exclusive owner"));
        // This key has to equal the KEY_CONN text set below, which is the link from the displayed
        // connection to its configured one.
        configured->SetAt(QStringLiteral("Connection1_1"), connection);
        QString error;
        // EXPECT rather than ASSERT, because an ASSERT needs a function returning void and this
        // one returns the group.
        EXPECT_EQ(connection->LoadFromEds(EntryFields(entry), error), 1) << error.toStdString();
        // Turns the loaded connection into a rack module's one, so its sizes come from the library
        // table instead of the GEN sizes.
        if (rackModule)
            connection->MakeRackOptModuleConnection(configured);
        CAppParamGroup* displayed =
            AddGroup(AddGroup(node, QStringLiteral("DISPLAYGRP_CONN")), QStringLiteral("DISPLAY_CONN_1"));
        displayed->SetName(QStringLiteral("Shown connection"));
        AddText(displayed, QStringLiteral("KEY_CONN"), QStringLiteral("Connection1_1"));
        AddUnsigned(displayed, QStringLiteral("GEN_INPUT_SIZE"), input);
        AddUnsigned(displayed, QStringLiteral("GEN_OUTPUT_SIZE"), output);
        // The checks of the entry against the library's limits are not
        // these tests' matter.
        clearOutput();
        return displayed;
    }

    // Messages and levels are emptied together, so that an index into one still fits the other.
    void clearOutput()
    {
        scene.links.sink.messages.clear();
        scene.links.sink.levels.clear();
    }

    korvo::test::UserConfigScene scene;
};

// Output with the run/idle header, input without (the real-time formats of
// the word 0x44640405).
const std::string kEntry =
    "Connection1 = 0x04010002, 0x44640405, 10000, 4, , 10000, 8, , , , , , \"EO\", \"\", "
    "\"20 04 24 01 2C 64 2C 65\";";

// Runs the lookup alone, on groups that hold nothing but a file name. It checks how a product is
// matched, how the two numbers are read and what is left behind on failure.
TEST_F(RackOptSizes, TheFirstEntryOfTheModulesProductDecides)
{
    struct Case
    {
        const char* file;
        int result;
        quint16 output, input;
    };
    // 000100070013 stands here twice on purpose: the file 0001000700130101.eds meets the longer
    // key first, whose name holds no sizes, so the readable second entry has no effect.
    Table({{"000100070011", "Size OT:10 Size TO:6"},
           {"00010007001200AB", "Size OT: 2  Size TO:  4 (two channels)"},
           {"000100070013AA", "Eight inputs"},
           {"000100070013", "Size OT:1 Size TO:1"},
           {"000100070014", "Size OT:70000 Size TO:1"}});
    // Worked through: 0001000700110101.eds is cut to 000100070011, whose name gives output 10 (OT)
    // and input 6 (TO). In the fourth case 70000 is kept as 70000 - 65536 = 4464.
    const Case cases[] = {
        {"0001000700110101.eds", 1, 10, 6},
        // A key longer than the product matches on its first 12 characters.
        {"0001000700120204.eds", 1, 2, 4},
        // The first match does not read: a later one is not tried.
        {"0001000700130101.eds", 0, 0xEEEE, 0xEEEE},
        // 16 bits of each number.
        {"0001000700140101.eds", 1, 70000 & 0xFFFF, 1},
        // Keys compare with their case.
        {"0001000700150101.eds", 0, 0xEEEE, 0xEEEE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CAppParamGroup module(QStringLiteral("Module"));
        AddText(&module, QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(c.file));
        // A marker no table entry yields: finding 0xEEEE afterwards shows that a failed lookup
        // leaves both arguments as they were.
        quint16 output = 0xEEEE, input = 0xEEEE;
        EXPECT_EQ(GetRackOptModuleSizes(&module, output, input), c.result);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(input, c.input);
    }
    // The key ends in a capital A and the file name below has a small a at the same place, so the
    // two do not match.
    Table({{"00010007000A", "Size OT:1 Size TO:1"}});
    CAppParamGroup lower(QStringLiteral("Lower"));
    AddText(&lower, QStringLiteral("INF_FILE_NAME"), QStringLiteral("00010007000a0101.eds"));
    quint16 output = 0, input = 0;
    EXPECT_EQ(GetRackOptModuleSizes(&lower, output, input), 0);
    // A module without a file name, a null module and a library without the table are ordinary
    // failures with result 0.
    CAppParamGroup withoutFile(QStringLiteral("Without file"));
    EXPECT_EQ(GetRackOptModuleSizes(&withoutFile, output, input), 0);
    EXPECT_EQ(GetRackOptModuleSizes(nullptr, output, input), 0);
    libraryRoot()->RemoveParam(QStringLiteral("RACK_OPTIMIZATION"));
    EXPECT_EQ(GetRackOptModuleSizes(&lower, output, input), 0);
}

// The GEN sizes are 8 in and 4 out. Input becomes 8 + 2 for the sequence count = 10; output
// becomes 4 + 2 + 4 for the run/idle header = 10.
TEST_F(RackOptSizes, AConnectionTakesItsSizesTheSequenceCountAndItsRunIdleHeader)
{
    CAppParamGroup* displayed =
        Displayed(QStringLiteral("DEV_1"), QStringLiteral("0001000C00220101.eds"), kEntry, false, 8, 4);
    // The adapter family makes no difference to a connection that is not a rack module's.
    for (int family : {0, 1, 2}) {
        quint16 input = 0, output = 0;
        EXPECT_EQ(GetConnectionFrameSizes(displayed, family, input, output), 1);
        EXPECT_EQ(input, 10);
        EXPECT_EQ(output, 10);
    }
    // The low 16 bits of a size.
    displayed->SetValue(QStringLiteral("GEN_INPUT_SIZE"), quint32(0x10008));
    // 0x10008 cut to 16 bits is 8, so the input is 8 + 2 = 10 as before.
    quint16 input = 0, output = 0;
    EXPECT_EQ(GetConnectionFrameSizes(displayed, 2, input, output), 1);
    EXPECT_EQ(input, 10);
    EXPECT_TRUE(scene.links.sink.messages.isEmpty()) << scene.links.sink.messages.join(u'\n').toStdString();
}

// The table's numbers are taken as they are: output 1 and input 2, with no sequence count or
// header added and the GEN sizes 8 and 4 ignored.
TEST_F(RackOptSizes, ARackModuleConnectionTakesItsShareOfTheAdaptersImage)
{
    Table({{"000100070063", "Size OT:1 Size TO:2"}});
    CAppParamGroup* point =
        Displayed(QStringLiteral("MOD_1"), QStringLiteral("0001000700630101.eds"), kEntry, true, 8, 4);
    quint16 input = 0xEEEE, output = 0xEEEE;
    EXPECT_EQ(GetConnectionFrameSizes(point, 0, input, output), 1);
    EXPECT_EQ(output, 1);
    EXPECT_EQ(input, 2);
    // Behind a flex adapter it takes nothing of its own.
    EXPECT_EQ(GetConnectionFrameSizes(point, 1, input, output), 1);
    // Zero sizes with result 1 are a valid answer, to be told apart from result 0, which means
    // failure. The variables still held 2 and 1 from the call before, so the zeros were really
    // written.
    EXPECT_EQ(input, 0);
    EXPECT_EQ(output, 0);
    EXPECT_TRUE(scene.links.sink.messages.isEmpty()) << scene.links.sink.messages.join(u'\n').toStdString();
}

TEST_F(RackOptSizes, WhatHasNoFrameSizesIsReported)
{
    Table({{"000100070063", "Size OT:1 Size TO:2"}});
    // Product 0064 is not in the table, which knows 0063 only.
    CAppParamGroup* unknown =
        Displayed(QStringLiteral("MOD_2"), QStringLiteral("0001000700640101.eds"), kEntry, true, 8, 4);
    struct Case
    {
        CAppParamGroup* displayed;
        int family;
        const char* message;
    };
    // It names a connection but stands alone, with no node above it in which a configured
    // connection could be looked up.
    CAppParamGroup lost(QStringLiteral("Lost connection"));
    AddText(&lost, QStringLiteral("KEY_CONN"), QStringLiteral("Connection1_1"));
    // The same rack connection fails differently by family: with 0 the table has no entry for it,
    // with 2 rack optimisation itself is refused. "Module MOD_2" in the text is the node name
    // given by Displayed.
    const Case cases[] = {
        {unknown, 0,
         "The module Module MOD_2 is not found in RackOpt.xml. Add this module in the XML file or use "
         "connection "
         "type different of rack optimization.\n"},
        {unknown, 2, "Error. Rack Optimization on device 2. Please use other connection type\n"},
        {&lost, 0, "Connection param group corresponding to Lost connection not found.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        clearOutput();
        quint16 input = 0, output = 0;
        EXPECT_EQ(GetConnectionFrameSizes(c.displayed, c.family, input, output), 0);
        // Has to stop the test on failure, since the next lines read element 0.
        ASSERT_EQ(scene.links.sink.messages.size(), 1);
        EXPECT_EQ(scene.links.sink.levels.at(0), 0);
        // Compares the end of the text only, so anything put before the message does not matter.
        EXPECT_TRUE(scene.links.sink.messages.at(0).endsWith(QString::fromLatin1(c.message)))
            << scene.links.sink.messages.at(0).toStdString();
    }
}

} // namespace
