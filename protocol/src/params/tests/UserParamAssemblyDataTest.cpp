#include "CAppParamEnumSingle.h"
#include "UserAssemblyTestSupport.h"
#include "UserParamConnection.h"
#include "UserAssemblyBits.h"

#include <gtest/gtest.h>

namespace {

using namespace usereds::test;

// Parameters of every data case: two bytes, a selector, a length and the
// size word's parameter.
const std::string kParams =
    "Param1 = 0, , \"\", 0, 0xC6, 1, \"Byte\", \"\", \"\", 0, 255, 0xA5;\n"
    "Param5 = 0, , \"\", 0, 0xC6, 1, \"Nibbles\", \"\", \"\", 0, 255, 0x5A;\n"
    "Param6 = 0, , \"\", 0, 0xC7, 2, \"Length\", \"\", \"\", 0, 65535, 3;\n"
    "Param7 = 0, , \"\", 0, 0xC7, 2, \" Size of CONFIG data \", \"\", \"\", 0, 9, 0;\n";

TEST(AssemblyMemberBits, WindowsTakeTheBitsInsideThem)
{
    struct Case
    {
        quint32 start;
        quint32 length;
        quint64 cursor;
        quint32 size;
        quint32 offset;
        const char* member;
        const char* placed;
    };
    const Case cases[] = {
        // No window: the member whole, from its bit offset, filled with 0.
        {0, 0, 0, 4, 0, "1011", "1011"},
        {0, 0, 0, 4, 2, "1011", "1100"},
        {0, 0, 0, 6, 0, "11", "110000"},
        // A window from bit 2 on: the member's first two bits are dropped.
        {2, 0, 0, 4, 0, "1011", "11"},
        // A window of 3 bits from bit 1, over a member at 0.
        {1, 3, 0, 8, 0, "10110111", "011"},
        // A member after the window's end, or ending before its start.
        {0, 4, 4, 4, 0, "1111", ""},
        {8, 0, 0, 8, 0, "11111111", ""},
    };
    for (const Case& c : cases) {
        MemberWindow window;
        window.start = c.start;
        window.length = c.length;
        window.cursor = c.cursor;
        QByteArray member;
        for (const char* bit = c.member; *bit; ++bit)
            member.append(*bit == '1' ? 1 : 0);
        QByteArray bits;
        AppendMemberBits(window, c.size, member, c.offset, bits);
        EXPECT_EQ(BitText(bits), QString::fromLatin1(c.placed)) << c.member << " at " << c.start;
        EXPECT_EQ(window.written, quint64(bits.size()));
    }
}

TEST(AssemblyBuildData, MembersGiveTheirBitsAndTheSize)
{
    struct Case
    {
        const char* entry;
        QString bits;
        qint64 size;
    };
    const Case cases[] = {
        {"Assem1 = \"A\", \"\", , , , , 8, 0x01, 8, 0x02;", ByteBits({0x01, 0x02}), 16},
        // A declared size of 4 bytes: 12 data bits and 20 zero bits.
        {"Assem1 = \"A\", \"\", 4, , , , 4, 0x03, 8, 0x04;",
         ByteBits({0x03}).left(4) + ByteBits({0x04}) + QString(20, u'0'), 32},
        // Constants of undeclared size: 300 takes 32 bits, 1 takes one.
        {"Assem1 = \"A\", \"\", , , , , 0, 300, 0, 1;", ByteBits({0x2C, 0x01, 0, 0}) + u'1', 40},
        // Bits 4 to 7 of Param5 (0x5A).
        {"Assem1 = \"A\", \"\", , , , , 4, Param5:4;", QStringLiteral("1010"), 8},
        // A parameter of undeclared size takes all its bits.
        {"Assem1 = \"A\", \"\", , , , , 0, Param1, 8, Param5;", ByteBits({0xA5, 0x5A}), 16},
        // Bits 8 to 15 of Assem2.
        {"Assem1 = \"A\", \"\", , , , , 8, Assem2:8;", ByteBits({0x22}), 8},
        {"Assem1 = \"A\", \"\", , , , , 0, Assem2;", ByteBits({0x11, 0x22}), 16},
        // The window of a sub-assembly passes over its empty first member.
        {"Assem1 = \"A\", \"\", , , , , 8, Assem3:8;\nAssem3 = \"C\", \"\", , , , , 8, , 8, Param1;",
         ByteBits({0xA5}), 8},
        // A byte list cut to 12 bits, and whole without a size.
        {"Assem1 = \"A\", \"\", , , , , 12, \"01 FF\";", ByteBits({0x01}) + QStringLiteral("1111"), 16},
        {"Assem1 = \"A\", \"\", , , , , 0, \"01 FF\";", ByteBits({0x01, 0xFF}), 16},
        // Empty members are zero bits; the size text names a parameter
        // (Param6 holds 3: 24 bits).
        {"Assem1 = \"A\", \"\", Param6, , , , 8, , 8, 0x0F;", QString(8, u'0') + ByteBits({0x0F, 0}), 24},
        // A rack size is 16 bits of the slot count (none here).
        {"Assem1 = \"A\", \"\", , , , , 0, RackSize;", QString(16, u'0'), 16},
    };
    for (const Case& c : cases) {
        HostScope host;
        AssemblyDevice device(kParams + c.entry + "\nAssem2 = \"B\", \"\", , , , , 8, 0x11, 8, 0x22;\n");
        QByteArray bits;
        EXPECT_EQ(device.Build("Assem1", bits), c.size) << c.entry;
        EXPECT_EQ(BitText(bits), c.bits) << c.entry;
        QByteArray none;
        // Mode 0 measures alike and appends nothing.
        EXPECT_EQ(device.Build("Assem1", none, 0), c.size) << c.entry;
        EXPECT_TRUE(none.isEmpty());
        EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << host.MessagesAt(0).join(u'\n').toStdString();
    }
}

TEST(AssemblyBuildData, FailuresReportAndAppendNothing)
{
    struct Case
    {
        const char* entries;
        const char* message;
    };
    const Case cases[] = {
        {"Assem1 = \"A\", \"\", , , , , 8, 0x1G;", "Can not get numeric value in Assem1."},
        // A bit offset beyond the parameter's 8 bits.
        {"Assem1 = \"A\", \"\", , , , , 4, Param1:9;",
         "Invalid entry inside Assem1 assembly. Value of this entry will be truncated."},
        // A size parameter that is not there.
        {"Assem1 = \"A\", \"\", Param99, , , , 8, 0x01;", nullptr},
        // A parameter that is not there.
        {"Assem1 = \"A\", \"\", , , , , 8, Param42;", nullptr},
    };
    for (const Case& c : cases) {
        HostScope host;
        AssemblyDevice device(kParams + c.entries + "\n");
        QByteArray bits("x");
        EXPECT_EQ(device.Build("Assem1", bits), -1) << c.entries;
        EXPECT_EQ(bits, QByteArray("x"));
        if (c.message) {
            ASSERT_FALSE(host.MessagesAt(0).isEmpty()) << c.entries;
            EXPECT_TRUE(host.MessagesAt(0).front().contains(QString::fromLatin1(c.message)))
                << host.MessagesAt(0).front().toStdString();
        }
    }
}

TEST(AssemblyBuildData, MutualAssembliesStopAtTheExpansionLimit)
{
    HostScope host;
    // The counter, never decremented, ends the nesting after 100
    // expansions; the inner failures are not the outer build's, which keeps
    // the declared size.
    AssemblyDevice device(kParams + "Assem1 = \"A\", \"\", , , , , 8, Assem2;\n"
                                    "Assem2 = \"B\", \"\", , , , , 8, Assem1;\n");
    QByteArray bits;
    quint32 size = 0;
    int counter = 0;
    EXPECT_EQ(device.Assembly("Assem1")->BuildData(bits, 1, size, &device.base.device, &device.base.device,
                                                   nullptr, 0, 0, counter),
              1);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(counter, 101);
    ASSERT_EQ(host.sink.boxes.size(), 1);
    EXPECT_TRUE(host.sink.boxes.front().contains(QStringLiteral("has a member on itself")));
    ASSERT_EQ(host.MessagesAt(0).size(), 1);
    EXPECT_TRUE(host.MessagesAt(0).front().contains(QStringLiteral("Fatal Error. The assembly Assem")));
}

// A configured connection (its T->O format Assem30: a 32-bit header and an
// 8-bit first part) and its displayed connection with 6 output and 10
// input bytes.
struct UserParamAssemblyDataConnectionScene
{
    explicit UserParamAssemblyDataConnectionScene(const std::string& entries, int type = 4,
                                                  const char* format = "32, 0x00, 0, Param1, 0, Param5")
        : device(kParams + entries + "\nAssem30 = \"Format\", \"\", , , , , " + format + ";\n")
    {
        auto* configured = new CUserParamConnection(QStringLiteral("Exclusive"));
        AddGroup(&device.base.device, QStringLiteral("CONFIGURED_CONN"))
            ->SetAt(QStringLiteral("Connection1"), configured);
        configured->SetTOFormatText(QStringLiteral("Assem30"), CUserParamConnection::KIND_ASSEMBLY);
        configured->SetConfig2FormatText(QStringLiteral("Assem2"), CUserParamConnection::KIND_ASSEMBLY);
        displayed = AddGroup(AddGroup(&device.base.device, QStringLiteral("DISPLAYGRP_CONN")),
                             QStringLiteral("DISPLAY_CONN1"));
        AddText(displayed, QStringLiteral("KEY_CONN"), QStringLiteral("Connection1"));
        AddNumber(displayed, QStringLiteral("CONNTYPE"), type);
        AddNumber(displayed, QStringLiteral("GEN_OUTPUT_SIZE"), 6);
        AddNumber(displayed, QStringLiteral("GEN_INPUT_SIZE"), 10);
    }
    qint64 Build(QByteArray& bits, int configuration = 1)
    {
        return device.Build("Assem1", bits, 1, nullptr, displayed, configuration);
    }

    AssemblyDevice device;
    CAppParamGroup* displayed = nullptr;
};

TEST(AssemblyBuildData, MarksTakeTheConnectionSizes)
{
    HostScope host;
    // O = 48, I = 80, H = 32, A = 8: I - H = 48 >= A gives v = A = 8 and
    // w = 48 - 8 = 40. Each mark takes the place of the word before it.
    UserParamAssemblyDataConnectionScene scene(
        "Assem1 = \"A\", \"\", , , , , 16, 0x1234, 16, 0x0C7D, 16, 0x0a7d, 16, 0x0b7d;");
    QByteArray bits;
    ASSERT_EQ(scene.Build(bits), 64);
    EXPECT_EQ(BitText(bits), ByteBits({48, 0, 8, 0, 40, 0, 0x7D, 0x0B}));
    // A first part A = 64 beyond I - H = 48: v = 48, w = 0.
    UserParamAssemblyDataConnectionScene wide(
        "Assem1 = \"A\", \"\", , , , , 16, 0x1234, 16, 0x0a7d, 16, 0x0b7d;", 4,
        "32, 0x00, 0, Assem2, 8, Param5");
    wide.device.Add(EntryFields("Assem2 = \"B\", \"\", , , , , 64, 0x00;"));
    QByteArray wideBits;
    ASSERT_EQ(wide.Build(wideBits), 48);
    EXPECT_EQ(BitText(wideBits), ByteBits({48, 0, 0, 0, 0x7D, 0x0B}));
    // Without the configuration flag the marks are plain constants.
    bits.clear();
    ASSERT_EQ(scene.Build(bits, 0), 64);
    EXPECT_EQ(BitText(bits), ByteBits({0x34, 0x12, 0x7D, 0x0C, 0x7D, 0x0A, 0x7D, 0x0B}));
}

TEST(AssemblyBuildData, MarkCasesAndConnectionTypes)
{
    struct Case
    {
        const char* entry;
        int type;
        QString bits;
    };
    const Case cases[] = {
        // 0x0B7D is a mark only in lower case.
        {"Assem1 = \"A\", \"\", , , , , 16, 0x1234, 16, 0x0B7D;", 4, ByteBits({0x34, 0x12, 0x7D, 0x0B})},
        // Rack-optimised and adapter connections have no marks.
        {"Assem1 = \"A\", \"\", , , , , 16, 0x1234, 16, 0x0c7d;", 63, ByteBits({0x34, 0x12, 0x7D, 0x0C})},
        {"Assem1 = \"A\", \"\", , , , , 16, 0x1234, 16, 0x0c7d;", 64, ByteBits({0x34, 0x12, 0x7D, 0x0C})},
        // The configuration size word: Assem2's 16 bits / 16 + 6.
        {"Assem1 = \"A\", \"\", , , , , 16, Param7, 8, 0x01;", 4, ByteBits({7, 0, 1})},
    };
    for (const Case& c : cases) {
        HostScope host;
        UserParamAssemblyDataConnectionScene scene(
            std::string(c.entry) + "\nAssem2 = \"B\", \"\", , , , , 8, 0x11, 8, 0x22;", c.type);
        QByteArray bits;
        EXPECT_GT(scene.Build(bits), 0) << c.entry;
        EXPECT_EQ(BitText(bits), c.bits) << c.entry;
    }
}

TEST(AssemblyBuildData, AMarkWithoutAWordBeforeItFails)
{
    HostScope host;
    UserParamAssemblyDataConnectionScene scene("Assem1 = \"A\", \"\", , , , , 8, 0x01, 16, 0x0c7d;");
    QByteArray bits;
    EXPECT_EQ(scene.Build(bits), -1);
    ASSERT_EQ(host.MessagesAt(0).size(), 1);
    EXPECT_TRUE(host.MessagesAt(0).front().contains(QStringLiteral("Can not get numeric value in Assem1.")));
}

TEST(AssemblyBuildData, TheIdentifierFollowsTheKeying)
{
    struct Case
    {
        int keying;
        QString bits;
    };
    const Case cases[] = {
        {1, ByteBits({0xAB, 0xCD})}, {4, ByteBits({0xAB, 0xCD})}, {2, ByteBits({0x01, 0x02})}};
    for (const Case& c : cases) {
        HostScope host;
        UserParamAssemblyDataConnectionScene scene("Assem1 = \"A\", \"\", , , , , 0, ExternalID;");
        CAppParamGroup* modular = AddGroup(&scene.device.base.device, QStringLiteral("MODULAR"));
        AddText(modular, QStringLiteral("GENERICID"), QStringLiteral("0xAB 0xCD"));
        AddText(modular, QStringLiteral("EXTERNALID"), QStringLiteral("01 02"));
        AddNumber(scene.displayed, QStringLiteral("KEYING"), c.keying);
        QByteArray bits;
        EXPECT_EQ(scene.Build(bits, 0), 16) << c.keying;
        EXPECT_EQ(BitText(bits), c.bits) << c.keying;
    }
}

TEST(AssemblyBuildData, RackSizeAndSlotMaskOfTheChassis)
{
    HostScope host;
    AssemblyDevice device(kParams + "Assem1 = \"A\", \"\", , , , , 0, RackSize, 0, 0x00, 4, InputSlotMask, "
                                    "4, OutputSlotMask, 8, SlotMask1Output;\n");
    auto* slotList = new CAppParamEnumSingle(QStringLiteral("Slots"));
    for (quint32 slot = 0; slot < 4; ++slot)
        slotList->AddEntry(slot, QString::number(slot));
    device.base.device.SetAt(QStringLiteral("DISPLAY_SLOT"), slotList);
    CAppParamGroup* chassis = AddGroup(&device.base.device, QStringLiteral("GRP_CHASSISMODULE"));
    // Slot 1 takes inputs, slot 2 outputs, slot 3 both.
    const char* directions[] = {"I", "O", "IO"};
    for (int slot = 1; slot <= 3; ++slot) {
        CAppParamGroup* module = AddGroup(chassis, QStringLiteral("GRP_MODULE%1").arg(slot));
        AddNumber(module, QStringLiteral("INDEX_SLOT"), slot);
        AddText(module, QStringLiteral("INF_FILE_NAME"), QStringLiteral("module.eds"));
        auto* connection = new CUserParamConnection(QStringLiteral("Rack"));
        AddGroup(module, QStringLiteral("CONFIGURED_CONN"))->SetAt(QStringLiteral("Connection1"), connection);
        connection->MakeRackOptModuleConnection(nullptr);
        connection->SetRackIOType(QString::fromLatin1(directions[slot - 1]));
    }
    QByteArray bits;
    ASSERT_EQ(device.Build("Assem1", bits), 40);
    // 16 bits of the slot count, a constant 0 (one bit), the input mask of
    // slots 0 to 3, the output mask, the output mask of slots 1 to 3 in 8
    // bits: 33 bits.
    EXPECT_EQ(BitText(bits), ByteBits({4, 0}) + u'0' + QStringLiteral("0101") + QStringLiteral("0011") +
                                 QStringLiteral("011") + QString(5, u'0'));
}

TEST(AssemblyBuildData, ARackSizeWithoutProxyIsReported)
{
    HostScope host;
    AssemblyDevice device(kParams + "Assem1 = \"A\", \"\", , , , , 0, RackSize, 8, 0x01;\n");
    QByteArray bits;
    quint32 size = 0;
    int counter = 0;
    ASSERT_EQ(device.Assembly("Assem1")->BuildData(bits, 1, size, &device.base.device, nullptr, nullptr, 0, 0,
                                                   counter),
              1);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(BitText(bits), ByteBits({0x01, 0, 0}));
    ASSERT_EQ(host.MessagesAt(0).size(), 1);
    EXPECT_EQ(host.MessagesAt(0).front(), QStringLiteral("Rack size not found for device .\n"));
}

TEST(AssemblyBuildData, ASizeBeyondAnyAssemblyFailsInsteadOfFillingMemory)
{
    std::string members;
    for (int member = 0; member < 9; ++member)
        members += ", 0xFFFF, ";
    for (const std::string& entry : {std::string("Assem1 = \"A\", \"\", 4000000000, , , , 8, 0x01;"),
                                     "Assem1 = \"A\", \"\", , , , " + members + ";"}) {
        HostScope host;
        AssemblyDevice device(kParams + entry + "\n");
        QByteArray bits;
        EXPECT_EQ(device.Build("Assem1", bits), -1) << entry;
        EXPECT_TRUE(bits.isEmpty());
        ASSERT_EQ(host.MessagesAt(0).size(), 1) << entry;
        EXPECT_TRUE(
            host.MessagesAt(0).front().contains(QStringLiteral("Error to get the values of Assem1.")));
    }
}

TEST(AssemblyBuildData, ConfigurationDataNeedsTheConfiguredConnection)
{
    HostScope host;
    UserParamAssemblyDataConnectionScene scene("Assem1 = \"A\", \"\", , , , , 8, 0x01;");
    ASSERT_TRUE(scene.displayed->SetValue(QStringLiteral("KEY_CONN"), QStringLiteral("Connection7")));
    QByteArray bits;
    EXPECT_EQ(scene.Build(bits), -1);
    EXPECT_EQ(scene.Build(bits, 0), 8);
}

} // namespace
