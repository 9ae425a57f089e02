/*
 * Checks the flat list of items that BuildMemberList makes from an assembly's size and reference
 * pairs. Each case builds a MemberDevice from a fixed set of parameters plus its own assembly
 * lines, then calls List, which turns the result into one text to compare. List also leaves the
 * items and the final bit offset in the device, so those are read after it. The later tests cover
 * the start offset, the slot of a module, failures, assemblies that name each other and the header
 * of a rack connection.
 */
#include "UserAssemblyTestSupport.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamPath.h"

#include <gtest/gtest.h>

namespace {

using namespace usereds::test;

// The defaults matter as well as the widths. Variant1 selects by Param4:2:3, three bits from bit
// 2: 0x1C shifted right by 2 is 7, the selector value that stands for Param5. Changing this
// default changes which entry the variant case lists.
const std::string kUserParamAssemblyMembersParams =
    "Param1 = 0, , \"\", 0, 0xC6, 1, \"Byte\", \"\", \"\", 0, 255, 0xA5;\n"
    "Param4 = 0, , \"\", 0, 0xC6, 1, \"Selector\", \"\", \"\", 0, 255, 0x1C;\n"
    "Param5 = 0, , \"\", 0, 0xC7, 2, \"Word\", \"\", \"\", 0, 65535, 0x1234;\n"
    "Param3 = 0, , \"\", 0, 0xC6, 1, \"A name of fifty characters, longer than forty "
    "ones\", \"\", \"\", 0, 255, "
    "0;\n";

// A device with the parameters above, a 6-byte path (Param9) and a bit
// string with names for bits 0 and 2 (Param20).
struct MemberDevice : AssemblyDevice
{
    // The entries reach the base before Param9 and Param20 exist, so an assembly that names them
    // can find them only when the list is built.
    explicit MemberDevice(const std::string& entries)
        : AssemblyDevice(kUserParamAssemblyMembersParams + entries +
                         "\nVariant1 = \"V\", \"\", , , , Param4:2:3, 7, Param5, 1, Param1;\n")
    {
        auto* path = new CUserParamPath(QStringLiteral("Path"));
        // Six bytes make 48 bits, the room a path takes when its member size is 0.
        path->SetData(QByteArray::fromHex("200424013003"));
        base.params->SetAt(QStringLiteral("Param9"), path);
        auto* flags = new CUserParamEnumSingleEIP(QStringLiteral("Flags"));
        flags->SetEdsAttributes(1, 0, QString(), 0, CAppVariant::VT_UI1, 0xD1);
        // Bit 1 has no name on purpose: a three-bit listing then has to leave a gap at offset 1
        // instead of moving Fault down.
        flags->AddEntry(0, QStringLiteral("Run"));
        flags->AddEntry(2, QStringLiteral("Fault"));
        base.params->SetAt(QStringLiteral("Param20"), flags);
    }
    // The items as name@offset/size*count, or "failed".
    QString List(const char* key, quint32 start = 0, CUserParamConnection* connection = nullptr,
                 int keepHeader = 0, CAppParam* node = nullptr)
    {
        // Items and offset start afresh on each call, so one device can be listed several times in
        // a test.
        items = CAssemblyItemList();
        int counter = 0;
        offset = start;
        // The offset goes in as the start and comes back moved past the members. On failure the
        // text is only "failed", but the items collected so far stay in the device for the test to
        // look at.
        if (!Assembly(key)->BuildMemberList(offset, 0, items, node ? node : &base.device, &base.device,
                                            connection, keepHeader, counter))
            return QStringLiteral("failed");
        QStringList texts;
        // The size is cast to quint8 and then int so that it is printed as a number from 0 to 255
        // and not as a character or a negative value.
        for (qsizetype index = 0; index < items.Count(); ++index)
            texts.append(QStringLiteral("%1@%2/%3*%4")
                             .arg(items.names.at(index))
                             .arg(items.bitOffsets.at(index))
                             .arg(int(quint8(items.sizes.at(index))))
                             .arg(items.counts.at(index)));
        return texts.join(u'|');
    }

    CAssemblyItemList items;
    // After List this is the first bit behind the last member, counted from the same base as the
    // start.
    quint32 offset = 0;
};

TEST(AssemblyMemberList, RulesInOrder)
{
    struct Case
    {
        const char* members;
        const char* items;
        // Bits covered by all members, listed or not, which equals the final offset because these
        // cases start at 0.
        quint32 spanned;
    };
    // A size of 0 means the member's own size: Param1 and Param5 give 8 + 16 = 24. Otherwise the
    // given size is the room taken, even when nothing is listed: after 4 constant bits Param1
    // would start at bit 4, so it yields no item, yet the offset ends at 4 + 8 = 12. In the same
    // way the 16-bit Word of Assem2 does not fit a window of 8 and is dropped, while the offset
    // still reaches 16. Assem88 is not defined; it takes no room and does not fail the list.
    const Case cases[] = {
        // An 8-bit parameter that does not start on a byte.
        {"4, 0x00, 8, Param1", "", 12},
        {"3, Param1", "Byte-BIT-0@0/1*1|Byte-BIT-1@1/1*1|Byte-BIT-2@2/1*1", 3},
        {"3, Param1:2", "Byte-BIT-2@0/1*1|Byte-BIT-3@1/1*1|Byte-BIT-4@2/1*1", 3},
        {"16, 0x00, 16, Param5", "Word@16/16*1", 32},
        {"0, Param1, 0, Param5", "Byte@0/8*1|Word@8/16*1", 24},
        // A bit offset with the parameter's size: the bits from there on.
        {"0, Param1:6", "Byte-BIT-6@0/1*1|Byte-BIT-7@1/1*1", 2},
        // A path: one byte-string item of its bytes.
        {"0, Param9", "Path@0/8*6", 48},
        {"16, Param9", "Path@0/8*2", 16},
        // A bit string: its named bits keep their places.
        {"3, Param20", "Run@0/1*1|Fault@2/1*1", 3},
        {"2, Param3",
         "A name of fifty characters, longer than -BIT-0@0/1*1|A name of fifty characters, longer than "
         "-BIT-1@1/1*1",
         2},
        // Constants, byte lists and keywords only take their room.
        {"0, 300, 0, \"01 02\", 8, Param1", "Byte@48/8*1", 56},
        {"8, SlotMask, 8, , 8, Param1", "Byte@16/8*1", 24},
        // A sub-assembly lists from its place, inside its window.
        {"8, Param1, 0, Assem2", "Byte@0/8*1|Word@8/16*1", 24},
        {"8, Param1, 8, Assem2", "Byte@0/8*1", 16},
        {"8, Param1, 0, Assem88", "Byte@0/8*1", 8},
        // A variant stands for its selected entry.
        {"0, Variant1, 8, Param1", "Word@0/16*1|Byte@16/8*1", 24},
    };
    for (const Case& c : cases) {
        HostScope host;
        // Assem2 is added to each case so that the sub-assembly members have something to resolve
        // to.
        MemberDevice device(std::string("Assem1 = \"A\", \"\", , , , , ") + c.members +
                            ";\nAssem2 = \"B\", \"\", , , , , 16, Param5;");
        const QStringList references = device.Assembly("Assem1")->GetMemberReferences();
        // This call has to come before the check of the offset, which it fills.
        EXPECT_EQ(device.List("Assem1"), QString::fromLatin1(c.items)) << c.members;
        EXPECT_EQ(device.offset, c.spanned) << c.members;
        EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << c.members;
        // The listing leaves the members as it found them.
        EXPECT_EQ(device.Assembly("Assem1")->GetMemberReferences(), references) << c.members;
    }
}

TEST(AssemblyMemberList, OffsetsCountFromTheBaseAndItemsCarryTheSlot)
{
    HostScope host;
    MemberDevice device("Assem1 = \"A\", \"\", , , , , 8, Param1, 2, Param5;");
    // Byte fills bits 40 to 47, then two bits of Param5 follow at 48 and 49, which leaves the
    // offset at 50.
    EXPECT_EQ(device.List("Assem1", 40), QStringLiteral("Byte@40/8*1|Word-BIT-0@48/1*1|Word-BIT-1@49/1*1"));
    EXPECT_EQ(device.offset, 50u);
    // Single bits are listed as VT_UI1 even when, as here, they come from a 16-bit parameter.
    EXPECT_EQ(device.items.varTypes,
              (QList<quint32>{CAppVariant::VT_UI1, CAppVariant::VT_UI1, CAppVariant::VT_UI1}));
    EXPECT_EQ(device.items.slotIndexes, (QList<qint32>{-1, -1, -1}));
    // A module of a modular device: its slot.
    AddNumber(&device.base.device, QStringLiteral("IS_MODULAR"), 1);
    // The module is passed as the node while the root device stays the drive, so the slot 2 is
    // read from the node and the modular mark from the device.
    CAppParamGroup module(QStringLiteral("Module"));
    AddNumber(&module, QStringLiteral("INDEX_SLOT"), 2);
    device.List("Assem1", 0, nullptr, 0, &module);
    EXPECT_EQ(device.items.slotIndexes, (QList<qint32>{2, 2, 2}));
}

TEST(AssemblyMemberList, FailuresStopTheListWithTheirMessage)
{
    struct Case
    {
        const char* members;
        // Null where the list fails without sending a message.
        const char* message;
        const char* before;
    };
    // The first two cases differ only in the size: with 0 the bits left would be 8 - 9, which
    // wraps to 4294967295 as an unsigned number, while an explicit size of 4 gets the message
    // about truncation instead.
    const Case cases[] = {
        // An offset beyond the parameter with no size of its own: no item
        // at all (not four billion of them).
        {"8, Param1, 0, Param1:9",
         "Error. The assembly Assem1 contains a bit offset (9) bigger than the parameter "
         "size (8).",
         "Byte@0/8*1"},
        {"4, Param1:9", "Invalid entry inside Assem1 assembly. Value of this entry will be truncated.", ""},
        {"8, 0x1Z", "Can not get numeric value in Assem1.", ""},
        {"8, Param42", nullptr, ""},
    };
    for (const Case& c : cases) {
        HostScope host;
        MemberDevice device(std::string("Assem1 = \"A\", \"\", , , , , ") + c.members + ";");
        // Only the part before the first "@" of the expected text is compared, so this works for
        // at most one item listed before the failure.
        EXPECT_EQ(device.List("Assem1"), QStringLiteral("failed")) << c.members;
        // What was listed before the failure stays.
        EXPECT_EQ(device.items.names.join(u'|'), QString::fromLatin1(c.before).section(u'@', 0, 0))
            << c.members;
        // An ASSERT, because front() below needs a message to be there.
        ASSERT_EQ(host.MessagesAt(0).size(), c.message ? 1 : 0) << c.members;
        if (c.message) {
            EXPECT_TRUE(host.MessagesAt(0).front().contains(QString::fromLatin1(c.message)))
                << host.MessagesAt(0).front().toStdString();
        }
    }
}

TEST(AssemblyMemberList, MutualAssembliesFailAtTheLimit)
{
    HostScope host;
    MemberDevice device("Assem1 = \"A\", \"\", , , , , 8, Param1, 0, Assem2;\n"
                        "Assem2 = \"B\", \"\", , , , , 8, Param5, 0, Assem1;");
    EXPECT_EQ(device.List("Assem1"), QStringLiteral("failed"));
    // Each level of nesting adds one item, Byte and Word in turn, before it enters the other
    // assembly, so 101 items mean 101 levels. The single box and the single message below show
    // that the error is not repeated as the levels return.
    EXPECT_EQ(device.items.Count(), 101);
    EXPECT_EQ(host.sink.boxes.size(), 1);
    EXPECT_EQ(host.MessagesAt(0).size(), 1);
    EXPECT_EQ(device.Assembly("Assem1")->GetMemberReferences(), (QStringList{"Param1", "Assem2"}));
}

TEST(AssemblyMemberList, TheRackHeaderOfAFamilyAdapterIsLeftOut)
{
    struct Case
    {
        const char* family;
        int keepHeader;
        const char* items;
    };
    // The byte stands behind a 32-bit header: at offset 0 the header was left out, at 32 it was
    // kept. Only the first two families drop it, and a keepHeader of 1 overrides that.
    const Case cases[] = {
        {"1734", 0, "Byte@0/8*1"},
        {"1794", 0, "Byte@0/8*1"},
        {"1734", 1, "Byte@32/8*1"},
        {"1756", 0, "Byte@32/8*1"},
    };
    for (const Case& c : cases) {
        HostScope host;
        auto* root = new CAppParamGroup(QStringLiteral("library"));
        CAppParamGroup* adapters =
            AddGroup(AddGroup(root, QStringLiteral("RACK_OPTIMIZATION")), QStringLiteral("ADAPTERS"));
        // The adapter is stored under the EDS file name and carries the family as its own name, so
        // the lookup goes from the file to the family.
        auto* adapter = new CAppParamGroup(QString::fromLatin1(c.family));
        adapters->SetAt(QStringLiteral("drive.eds"), adapter);
        LinkScope library{0, root};
        MemberDevice device("Assem1 = \"A\", \"\", , , , , 32, 0x00, 8, Param1;");
        CUserParamConnection connection(QStringLiteral("Rack"));
        connection.MakeRackOptModuleConnection(nullptr);
        EXPECT_EQ(device.List("Assem1", 0, &connection, c.keepHeader), QString::fromLatin1(c.items))
            << c.family;
        // A connection of another type keeps the header.
        CUserParamConnection owner(QStringLiteral("Owner"));
        EXPECT_EQ(device.List("Assem1", 0, &owner, 0), QStringLiteral("Byte@32/8*1")) << c.family;
    }
}

} // namespace
