/*
 * Loads single assembly entries from EDS text and checks what the object keeps of them. An
 * AssemblyEntry routes messages to its own sink, places the assembly in a small device tree and
 * loads it, after which the tests read the texts and the lists of references, sizes and kinds.
 * Those three lists run in parallel, one element per member. The last test changes the origins on
 * a loaded assembly and watches the effect on the kinds.
 */
#include "ProtocolTestDoubles.h"
#include "UserEdsTestSupport.h"
#include "UserParamAssembly.h"
#include "BaseHostMessages.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::RecordingSink;
using usereds::test::EntryFields;

// An assembly filled in a device's "Assembly" group under its keyword, as
// the analyser adds it, with the warnings it sent.
struct AssemblyEntry
{
    AssemblyEntry(const char* key, const char* entry)
    {
        // The sink has to be in place before LoadFromEds, or the warnings sent while loading would
        // not be recorded.
        SetOutputInfo(&sink);
        auto* group =
            static_cast<CAppParamGroup*>(device.SetAt(QStringLiteral("Assembly"), new CAppParamGroup));
        assembly =
            static_cast<CUserParamAssembly*>(group->SetAt(QString::fromLatin1(key), new CUserParamAssembly));
        assembly->LoadFromEds(EntryFields(entry));
    }
    // The sink is a member, so the output is detached before it is destroyed.
    ~AssemblyEntry() { SetOutputInfo(nullptr); }
    // A copy would have its own sink while the output still pointed to the first one, and its
    // destructor would detach the output early.
    AssemblyEntry(const AssemblyEntry&) = delete;
    AssemblyEntry& operator=(const AssemblyEntry&) = delete;

    RecordingSink sink;
    CAppParamGroup device{QStringLiteral("Drive")};
    CUserParamAssembly* assembly = nullptr;
};

TEST(EdsAssemblyEntry, ReadsTextsAndClassifiesEveryMember)
{
    // Members start after six fields, here name, path, size, descriptor and two empty ones, and
    // come as size and reference pairs. The final 0x1FFFF has no reference, so it makes a tenth,
    // empty member.
    AssemblyEntry entry("Assem1",
                        "Assem1 = \"Output data\", \"20 04 24 64\", \" 4 \", 0x0001, , , 8, 0x01, 0, "
                        "Param7:4, 16, Assem2, , Variant3, 16, \"01 FF\", 32, ExternalID, 8, SlotMask, "
                        "16, RackSize, 16, 0x0C7D, 0x1FFFF;");
    CUserParamAssembly& a = *entry.assembly;
    EXPECT_EQ(a.GetName(), QStringLiteral("Output data"));
    EXPECT_EQ(a.GetPath(), QStringLiteral("20 04 24 64"));
    EXPECT_EQ(a.GetSize(), QStringLiteral("4"));
    EXPECT_EQ(a.GetDescriptor(), QStringLiteral("0x0001"));
    EXPECT_EQ(a.GetMemberReferences(), (QStringList{"0x01", "Param7:4", "Assem2", "Variant3", "01 FF",
                                                    "ExternalID", "SlotMask", "RackSize", "0x0C7D", ""}));
    // One byte per member in list order: 01 number, 02 parameter, 03 assembly, 04 variant, 05 byte
    // list, 06 to 08 the three keywords, 00 empty. Param7:4 still counts as a parameter.
    EXPECT_EQ(a.GetMemberKinds(), QByteArray::fromHex("01020305040607080100"));
    // Sizes are cut to 16 bits; an empty size reads as 0.
    EXPECT_EQ(a.GetMemberSizes(), (QList<quint32>{8, 0, 16, 0, 16, 32, 8, 16, 16, 0xFFFF}));
    EXPECT_TRUE(entry.sink.messages.isEmpty());
}

TEST(EdsAssemblyEntry, EdgeCasesOfTheMemberList)
{
    struct Case
    {
        const char* entry;
        QStringList references;
        QList<quint32> sizes;
        int warnings;
    };
    const Case cases[] = {
        // Fields 1 to 4 only: no members.
        {"Assem3 = \"A\", \"20 04\", 2, 0;", {}, {}, 0},
        // A reference to itself stays as an empty member of its size.
        {"Assem3 = \"A\", , , , , , 8, Assem3, 8, Param1;", {"", "Param1"}, {8, 8}, 1},
        // A lone last size is an empty member.
        {"Assem3 = \"A\", , , , , , 8, Param1, 4;", {"Param1", ""}, {8, 4}, 0},
        // A size that does not read keeps what the parser read.
        {"Assem3 = \"A\", , , , , , 1x, Param1;", {"Param1"}, {1}, 0},
    };
    for (const Case& c : cases) {
        AssemblyEntry entry("Assem3", c.entry);
        EXPECT_EQ(entry.assembly->GetMemberReferences(), c.references) << c.entry;
        EXPECT_EQ(entry.assembly->GetMemberSizes(), c.sizes) << c.entry;
        // The kinds must stay as long as the references, also for members left empty.
        EXPECT_EQ(entry.assembly->GetMemberKinds().size(), c.references.size()) << c.entry;
        ASSERT_EQ(entry.sink.messages.size(), c.warnings) << c.entry;
        if (c.warnings) {
            EXPECT_EQ(entry.sink.levels.front(), 1);
            EXPECT_TRUE(entry.sink.messages.front().contains(
                QStringLiteral("Warning: the assembly Assem3 contains reference on itself.")))
                << entry.sink.messages.front().toStdString();
        }
    }
}

TEST(EdsAssemblyEntry, OriginsMarkMembersTakenFromTheProxy)
{
    AssemblyEntry entry("Assem1", "Assem1 = \"A\", , , , , , 8, Param1, 8, Assem2;");
    // A true last argument leaves the kinds as loaded.
    entry.assembly->SetOrigins(128, 0, 128, true);
    EXPECT_EQ(entry.assembly->GetMemberKinds(), QByteArray::fromHex("0203"));
    EXPECT_EQ(entry.assembly->GetPathOrigin(), 128);
    EXPECT_EQ(entry.assembly->GetSizeOrigin(), 0);
    EXPECT_EQ(entry.assembly->GetDescOrigin(), 128);
    // With false, 0x80 is added to each kind: 02 becomes 82 and 03 becomes 83. Code that compares
    // kinds has to allow for that bit.
    entry.assembly->SetOrigins(0, 128, 0, false);
    EXPECT_EQ(entry.assembly->GetMemberKinds(), QByteArray::fromHex("8283"));
    EXPECT_EQ(entry.assembly->GetSizeOrigin(), 128);
}

} // namespace
