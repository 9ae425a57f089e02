// The frame sizes of connections: ordinary ones with their sequence count
// and run/idle headers, rack-optimized module connections by adapter
// family and the library's rack-optimization table, and the errors told
// to the host.
#include "UserRackOptSizes.h"

#include "UserEdsTestSupport.h"
#include "UserConnectionTestSupport.h"

#include "UserParamConnection.h"

#include <gtest/gtest.h>

namespace {

using namespace usereds::test;

// Trigger and transport words; the rack-optimized module connection is
// made one as the chassis page makes it.
constexpr char kRackModuleText[] = "rack module";
constexpr char kOwnerTransport[] = "0x01000002";

// One row of the table: key is matched against a module's file name, and name carries the sizes as
// text, such as "Size OT:10 Size TO:6".
struct TableEntry
{
    const char* key;
    const char* name;
};

// A library root whose rack-optimization table holds the entries, in order.
CAppParamGroup* libraryWith(std::initializer_list<TableEntry> entries)
{
    CAppParamGroup* root = FixtureLibraryRoot();
    CAppParamGroup* modules =
        AddGroup(AddGroup(root, QStringLiteral("RACK_OPTIMIZATION")), QStringLiteral("MODULES"));
    // Added in the order given, which matters when several keys share the same first twelve
    // characters.
    for (const TableEntry& entry : entries)
        AddGroup(modules, QString::fromLatin1(entry.key))->SetName(QString::fromLatin1(entry.name));
    return root;
}

// A device (or module) with one configured connection behind its first
// displayed one.
struct ConnectionNode
{
    // Builds the groups that the size functions walk: from the displayed connection through
    // KEY_CONN to the configured one, and upward to the node for its file name.
    explicit ConnectionNode(const QString& file, const char* triggerAndTransport, const char* parameters)
    {
        AddText(&node, QStringLiteral("INF_FILE_NAME"), file);
        // This name and the file name above reappear in the expected error messages, so changing
        // either breaks those texts.
        node.SetName(QStringLiteral("Module 1"));
        auto* configured = new CUserParamConnection(QStringLiteral("Connection1_1"));
        // kRackModuleText is a marker, not a transport text. It is compared by content, replaced
        // by kOwnerTransport for the mask and then acted on by the call further down.
        const bool rackModule = QByteArray(triggerAndTransport) == kRackModuleText;
        configured->SetTriggerAndTransportMaskText(
            QString::fromLatin1(rackModule ? kOwnerTransport : triggerAndTransport), 1);
        configured->SetConnectionParametersText(QString::fromLatin1(parameters), 1);
        if (rackModule)
            configured->MakeRackOptModuleConnection(nullptr);
        AddGroup(&node, QStringLiteral("CONFIGURED_CONN"))
            ->SetAt(QStringLiteral("Connection1_1"), configured);
        // Two levels below node, so that the grandparent of displayed is the node itself.
        displayed =
            AddGroup(AddGroup(&node, QStringLiteral("DISPLAYGRP_CONN")), QStringLiteral("DISPLAY_CONN_1"));
        displayed->SetName(QStringLiteral("Exclusive Owner"));
        AddText(displayed, QStringLiteral("KEY_CONN"), QStringLiteral("Connection1_1"));
    }
    CAppParamGroup node{QStringLiteral("MODULE")};
    CAppParamGroup* displayed = nullptr;
};

TEST(RackOptModuleSizes, TheFirstEntryOfTheModulesTwelveCharactersDecides)
{
    // A key may be longer than twelve characters: "0001000700AB_LONGER_KEY" still serves file
    // 0001000700AB0101.eds. The first CD entry has no number after OT, and the lookup fails there
    // without going on to the valid CD_B.
    LinkScope library{0, libraryWith({{"0001000700AB_LONGER_KEY", "Size OT:10 Size TO:6"},
                                      {"0001000700CD_A", "Size OT:x Size TO:6"},
                                      {"0001000700CD_B", "Size OT:1 Size TO:1"},
                                      {"0001000700EF", "Size OT:4 Size TO:2"}})};
    struct Case
    {
        const char* file;
        int result;
        quint16 output;
        quint16 input;
    };
    // OT gives the output and TO the input, so 10 and 6 for AB. The lower-case "ef" does not match
    // the key with "EF", and an empty file name matches nothing.
    for (const Case& c : {Case{"0001000700AB0101.eds", 1, 10, 6}, Case{"0001000700CD0101.eds", 0, 99, 99},
                          Case{"0001000700ef0101.eds", 0, 99, 99}, Case{"", 0, 99, 99}}) {
        CAppParamGroup module(QStringLiteral("MODULE"));
        AddText(&module, QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(c.file));
        // Presets that no table entry contains; finding 99 afterwards proves that a failed lookup
        // leaves both sizes alone.
        quint16 output = 99;
        quint16 input = 99;
        // The output comes before the input here, the reverse of GetConnectionFrameSizes; with
        // both of type quint16 the compiler won't catch a swap.
        EXPECT_EQ(GetRackOptModuleSizes(&module, output, input), c.result) << c.file;
        EXPECT_EQ(output, c.output) << c.file;
        EXPECT_EQ(input, c.input) << c.file;
    }
}

TEST(RackOptModuleSizes, WithoutTableOrFileNameNone)
{
    LinkScope library{0, FixtureLibraryRoot()};
    CAppParamGroup module(QStringLiteral("MODULE"));
    quint16 output = 0;
    quint16 input = 0;
    // At this point the module has neither a file name nor a table to look in.
    EXPECT_EQ(GetRackOptModuleSizes(&module, output, input), 0);
    // The same file name is found in the previous test's table, so the 0 now comes from the absent
    // table.
    AddText(&module, QStringLiteral("INF_FILE_NAME"), QStringLiteral("0001000700AB0101.eds"));
    EXPECT_EQ(GetRackOptModuleSizes(&module, output, input), 0);
    EXPECT_EQ(GetRackOptModuleSizes(nullptr, output, input), 0);
}

TEST(ConnectionFrameSizes, AnOrdinaryConnectionCountsItsSequenceAndRunIdleHeader)
{
    HostScope host;
    LinkScope library{0, FixtureLibraryRoot()};
    struct Case
    {
        const char* parameters;
        quint16 input;
        quint16 output;
    };
    // Input 8 and output 4 bytes; format 4 adds the 32-bit run/idle header.
    for (const Case& c : {Case{"0x0000", 10, 6}, Case{"0x0400", 10, 10}, Case{"0x4000", 14, 6},
                          Case{"0x4400", 14, 10}, Case{"0x3300", 10, 6}}) {
        // Each direction adds 2 bytes for the sequence count: 8 + 2 = 10 and 4 + 2 = 6. A 4 in the
        // parameters' second hex digit adds 4 to the output (0x0400: 10), in the first to the
        // input (0x4000: 14). Format 3 in both, 0x3300, adds nothing.
        ConnectionNode device(QStringLiteral("device.eds"), kOwnerTransport, c.parameters);
        AddNumber(device.displayed, QStringLiteral("GEN_INPUT_SIZE"), 8);
        AddNumber(device.displayed, QStringLiteral("GEN_OUTPUT_SIZE"), 0x10004); // the low word counts
        quint16 input = 0;
        quint16 output = 0;
        // Family 2 is an error for a rack-optimized module connection but has no effect on an
        // ordinary one.
        EXPECT_EQ(GetConnectionFrameSizes(device.displayed, 2, input, output), 1) << c.parameters;
        EXPECT_EQ(input, c.input) << c.parameters;
        EXPECT_EQ(output, c.output) << c.parameters;
    }
    EXPECT_TRUE(host.sink.messages.isEmpty());
}

TEST(ConnectionFrameSizes, ARackModuleConnectionByAdapterFamily)
{
    HostScope host;
    LinkScope library{0, libraryWith({{"0001000700AB", "Size OT:10 Size TO:6"}})};
    // The displayed connection's grandparent is the module.
    ConnectionNode known(QStringLiteral("0001000700AB0101.eds"), kRackModuleText, "0x0000");
    // No table key begins with 0001000700FF, so the lookup for this module fails.
    ConnectionNode unknown(QStringLiteral("0001000700FF0101.eds"), kRackModuleText, "0x0000");
    struct Case
    {
        ConnectionNode* module;
        int family;
        int result;
        quint16 input;
        quint16 output;
        const char* message;
    };
    // Family 0 takes the table's sizes as they are, 6 and 10, without the 2 bytes of a sequence
    // count. Family 1 succeeds with both sizes 0. The two failures leave the presets of 77.
    const Case cases[] = {
        {&known, 0, 1, 6, 10, nullptr},
        {&known, 1, 1, 0, 0, nullptr},
        {&unknown, 0, 0, 77, 77,
         "File 0001000700FF0101.eds. Module 1. The module Module 1 is not found in RackOpt.xml. Add this "
         "module in "
         "the XML file or use connection type different of rack optimization.\n"},
        {&known, 2, 0, 77, 77,
         "File 0001000700AB0101.eds. Module 1. Error. Rack Optimization on device 2. Please use other "
         "connection "
         "type\n"},
    };
    for (const Case& c : cases) {
        // The host is shared by all rows, so messages of the previous one must go before the lists
        // are compared.
        host.Clear();
        quint16 input = 77;
        quint16 output = 77;
        EXPECT_EQ(GetConnectionFrameSizes(c.module->displayed, c.family, input, output), c.result)
            << c.family;
        EXPECT_EQ(input, c.input) << c.family;
        EXPECT_EQ(output, c.output) << c.family;
        // A null message stands for an empty list: a successful row must report nothing.
        EXPECT_EQ(host.MessagesAt(0), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList())
            << c.family;
    }
}

TEST(ConnectionFrameSizes, ADisplayedConnectionWithoutItsConfiguredOneIsAnError)
{
    HostScope host;
    LinkScope library{0, FixtureLibraryRoot()};
    ConnectionNode device(QStringLiteral("device.eds"), kOwnerTransport, "0x0000");
    // Points the displayed connection at a key that CONFIGURED_CONN does not hold; the connection
    // under Connection1_1 is still there but no longer reached.
    device.displayed->SetValue(QStringLiteral("KEY_CONN"), QStringLiteral("Connection9_9"));
    quint16 input = 5;
    quint16 output = 5;
    EXPECT_EQ(GetConnectionFrameSizes(device.displayed, 0, input, output), 0);
    EXPECT_EQ(input, 5);
    // The message names the displayed connection, "Exclusive Owner", and not the key that could
    // not be found.
    EXPECT_EQ(
        host.MessagesAt(0),
        QStringList{QStringLiteral("Connection param group corresponding to Exclusive Owner not found.\n")});
}

} // namespace
