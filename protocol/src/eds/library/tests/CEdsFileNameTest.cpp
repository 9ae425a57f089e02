// Library file names by device identity, and the lookups of an identity in
// the library list.
#include "CEdsFileName.h"
#include "EdsListXml.h"

#include "BaseHostMessages.h"

#include "ProtocolTestDoubles.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using korvo::test::RecordingSink;

// Installs a list and a sink for the test's life.
class ListLookup : public ::testing::Test
{
protected:
    void SetUp() override { SetOutputInfo(&sink); }
    // Frees the list and clears the global pointer, so the next test starts without a list. The
    // sink is a member of the fixture and has to be unhooked before it goes away.
    void TearDown() override
    {
        QRNXML_FreeElement(g_pEdsList, "");
        g_pEdsList = nullptr;
        SetOutputInfo(nullptr);
    }
    void UseList(const char* text)
    {
        // Overwrites the global pointer without freeing a former list, so a test calls this once.
        wchar_t error[200];
        g_pEdsList = QRNXML_LoadString(text, error, 200);
        ASSERT_NE(g_pEdsList, nullptr);
    }
    RecordingSink sink;
};

TEST(EdsFileName, IdentityAndNameGoBothWays)
{
    // In hexadecimal the parts are vendor 0001, type 000C, code 00C8, major 03 and minor 01,
    // joined in this order.
    const CEdsFileName made(1, 12, 200, 3, 1);
    EXPECT_EQ(made.GetFileName(), "0001000C00C80301.eds");
    EXPECT_EQ(made.GetProductName(), "[Empty]");
    // Lower-case digits are read as well.
    const CEdsFileName parsed(QByteArray("0001000c00c80301.eds"));
    EXPECT_EQ(parsed.GetVendor(), 1);
    EXPECT_EQ(parsed.GetProductType(), 12);
    EXPECT_EQ(parsed.GetProductCode(), 200);
    EXPECT_EQ(parsed.GetMajorRevision(), 3);
    EXPECT_EQ(parsed.GetMinorRevision(), 1);
    // A piece that is not hexadecimal leaves its field.
    CEdsFileName partly(7, 8, 9, 1, 2);
    // Four digits each for vendor, type and code: FFFF is taken, zzzz leaves the former type 8,
    // and 0010 gives 16.
    partly.SetFileName(QByteArray("FFFFzzzz00100102"));
    EXPECT_EQ(partly.GetVendor(), 0xFFFF);
    EXPECT_EQ(partly.GetProductType(), 8);
    EXPECT_EQ(partly.GetProductCode(), 0x10);
    // The vendor is still 0xFFFF after a name made of zeros, so this call does not carry the name
    // over into that field.
    partly.SetFileNameOnly(QByteArray("00000000000000000.eds"));
    EXPECT_EQ(partly.GetVendor(), 0xFFFF);
    const CEdsFileName copy = parsed;
    EXPECT_EQ(copy.GetFileName(), parsed.GetFileName());
    EXPECT_EQ(copy.GetProductCode(), 200);
}

TEST(EdsFileName, PackedWordsAndIdentityRecord)
{
    // The first word holds the vendor in its upper half, the second the code above the type, the
    // third the minor revision above the major: 0103 gives 3.1.
    const CEdsFileName words(0x00010000u, 0x00C8000Cu, 0x00000103u);
    EXPECT_EQ(words.GetFileName(), "0001000C00C80301.eds");
    EXPECT_TRUE(words.GetProductName().isEmpty());
    CEdsFileName packed;
    // Here the lower half comes first: 000C0001 is vendor 1 and type 12, and 010300C8 is code 200
    // with major 3 and minor 1 above it.
    ASSERT_TRUE(packed.SetFromPackedIdentity(0x000C0001u, 0x010300C8u));
    EXPECT_EQ(packed.GetFileName(), "0001000C00C80301.eds");

    std::array<quint8, CEdsFileName::kIdentityRecordSize> record{};
    // Two-byte numbers with the low byte first: vendor 1, type 12, code 200, then major 3 and
    // minor 1. Byte 14 is the length of the name and the name starts at byte 15.
    const quint8 head[] = {1, 0, 12, 0, 200, 0, 3, 1, 0, 0, 1, 2, 3, 4, 4, 'P', 'u', 'm', 'p'};
    std::copy(std::begin(head), std::end(head), record.begin());
    CEdsFileName identity;
    ASSERT_TRUE(identity.SetFromIdentity(record.data()));
    EXPECT_EQ(identity.GetFileName(), "0001000C00C80301.eds");
    EXPECT_EQ(identity.GetProductName(), "Pump");
    // A stated length past 32 takes 32 bytes; a short record stops at its end.
    record[14] = 200;
    std::fill(record.begin() + 15, record.end(), 'x');
    ASSERT_TRUE(identity.SetFromIdentity(record.data()));
    EXPECT_EQ(identity.GetProductName(), QByteArray(32, 'x'));
    // Of 20 bytes, 5 remain after the 15 before the name, so the name stops there although the
    // stated length is 200.
    ASSERT_TRUE(identity.SetFromIdentity(record.data(), 20));
    EXPECT_EQ(identity.GetProductName(), QByteArray(5, 'x'));
    // Ten bytes end before the length byte, and the record is refused.
    EXPECT_FALSE(identity.SetFromIdentity(record.data(), 10));
    EXPECT_FALSE(identity.SetFromIdentity(nullptr));
}

TEST(EdsFileName, SameProductLooksAtTheFirstFourteenCharacters)
{
    // Vendor, type and code take twelve characters and the major revision two more, so minor
    // revisions 1 and 9 are the same product while major 4 is another.
    const CEdsFileName mine(1, 12, 200, 3, 1);
    EXPECT_TRUE(mine.IsSameProduct(CEdsFileName(1, 12, 200, 3, 9)));
    EXPECT_FALSE(mine.IsSameProduct(CEdsFileName(1, 12, 200, 4, 1)));
    EXPECT_FALSE(mine.IsSameProduct(CEdsFileName(2, 12, 200, 3, 1)));
    EXPECT_FALSE(mine.LibraryFileExists());
}

TEST_F(ListLookup, NearestMinorRevisionAndEarlierOnATie)
{
    // Three minor revisions of major 3 leave a gap at 5 for the tie. The last entry has no
    // EDS_Type, which the table uses to show that it fits more than one type.
    UseList("<List_EDS><Chassis/><Module>"
            "<File FileName=\"0001000C00C80301.eds\" ProdName=\"rev 1\" EDS_Type=\"2\"/>"
            "<File FileName=\"0001000C00C80304.eds\" ProdName=\"rev 4\" EDS_Type=\"2\"/>"
            "<File FileName=\"0001000C00C80306.eds\" ProdName=\"rev 6\" EDS_Type=\"2\"/>"
            "<File FileName=\"0001000C00C80405.eds\" ProdName=\"major 4\" EDS_Type=\"2\"/>"
            "<File FileName=\"0001000C00C80505.eds\" ProdName=\"no type\"/>"
            "</Module></List_EDS>");
    // Revision 3.5 lies one step from both 3.4 and 3.6, and the entry listed first wins. Revision
    // 4.1 takes 4.5, however far, since the major matches. Revision 3.1 asked for as type 1 finds
    // nothing, because those entries are of type 2.
    const struct
    {
        quint8 major;
        quint8 minor;
        int type;
        bool found;
        const char* library;
        const char* product;
    } cases[] = {
        {3, 5, 2, true, "0001000C00C80304.eds", "rev 4"},
        {3, 4, 2, true, "0001000C00C80304.eds", "rev 4"},
        {3, 9, 2, true, "0001000C00C80306.eds", "rev 6"},
        {4, 1, 2, true, "0001000C00C80405.eds", "major 4"},
        {5, 5, 1, true, "0001000C00C80505.eds", "no type"},
        {5, 5, 2, true, "0001000C00C80505.eds", "no type"},
        {6, 0, 2, false, "", "[Empty]"},
        {3, 1, 1, false, "", "[Empty]"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.product);
        CEdsFileName name(1, 12, 200, row.major, row.minor);
        EXPECT_EQ(name.FindInLibrary(row.type), row.found);
        EXPECT_EQ(name.GetLibraryFileName(), row.library);
        EXPECT_EQ(name.GetProductName(), row.product);
    }
    // A device that is simply not listed is no error: the misses in the table left no message.
    EXPECT_TRUE(sink.messages.isEmpty());
    CEdsFileName listed(1, 12, 200, 3, 4);
    ASSERT_TRUE(listed.FindInLibrary(2));
    EXPECT_TRUE(listed.GetLibraryFilePath().endsWith("0001000C00C80304.eds"));
    CEdsFileName other(1, 12, 200, 3, 1);
    // Type 7, unlike the misses above, is reported.
    EXPECT_FALSE(other.FindInLibrary(7));
    EXPECT_EQ(sink.messages.value(0),
              "Error. The EDS base is empty or access to the EDS base returns an error.\n");
}

TEST_F(ListLookup, ChassisAndModulesByExternalId)
{
    UseList("<List_EDS><Chassis>"
            "<File FileName=\"0001000C00640101.eds\" ProdName=\"Rack\" EDS_Type=\"0\"/>"
            "</Chassis><Module>"
            "<File FileName=\"0001000700010101.eds\" ProdName=\"Card\" ExternalID=\"ID7\" EDS_Type=\"1\">"
            "<Chassis Width=\"2\" ConnectionSlot=\"0\"><Chassis_Supported EDS_Name=\"0001000c00640101.EDS\" "
            "LegalSlot=\"1 2 \"/></Chassis>"
            "</File></Module></List_EDS>");
    // Product code 100 is 0064 in the listed name.
    CEdsFileName chassis(1, 12, 100, 1, 1);
    ASSERT_TRUE(chassis.FindInLibrary(CEdsFileName::TYPE_CHASSIS));
    EXPECT_EQ(chassis.GetProductName(), "Rack");
    CEdsFileName module;
    module.SetExternalID("ID7");
    // The module is found by its ExternalID together with the chassis it supports. The list spells
    // the chassis name in another case, so that comparison has to ignore case.
    ASSERT_TRUE(module.FindModuleByExternalID(chassis));
    EXPECT_EQ(module.GetFileName(), "0001000700010101.eds");
    // The identity is filled in from the listed name: 0001, 0007, 0001 give product code 1.
    EXPECT_EQ(module.GetProductCode(), 1);
    EXPECT_EQ(module.GetProductName(), "Card");
    EXPECT_TRUE(sink.messages.isEmpty());

    CEdsFileName otherChassis(1, 12, 101, 1, 1);
    // An unknown chassis changes the product name but sends no message, whereas the unknown module
    // below does both.
    EXPECT_FALSE(otherChassis.FindInLibrary(CEdsFileName::TYPE_CHASSIS));
    EXPECT_EQ(otherChassis.GetProductName(), "Unknow chassis");
    EXPECT_TRUE(otherChassis.GetLibraryFileName().isEmpty());
    EXPECT_TRUE(sink.messages.isEmpty());
    CEdsFileName unknown;
    unknown.SetExternalID("ID9");
    EXPECT_FALSE(unknown.FindModuleByExternalID(chassis));
    EXPECT_EQ(unknown.GetProductName(), "Unknow module(ExternalID = ID9).");
    EXPECT_EQ(sink.messages.value(0), "No EDS file in base of module with ExternalID= ID9\n");
}

TEST_F(ListLookup, WithoutAListEveryLookupIsAnError)
{
    // The fixture loads no list here, so g_pEdsList is null. Each of the two lookups reports once.
    CEdsFileName name(1, 2, 3, 4, 5);
    EXPECT_FALSE(name.FindInLibrary(2));
    EXPECT_FALSE(name.FindModuleByExternalID(CEdsFileName()));
    EXPECT_EQ(sink.messages.size(), 2);
    EXPECT_EQ(sink.levels.value(0), 0);
}

TEST_F(ListLookup, ListedNamesWithFoldersNeverJoinTheLibraryFolder)
{
    // The first fourteen characters match the identity, so the entry is found, but its name holds
    // a separator. The path stays empty, and the file counts as not existing.
    UseList(
        "<List_EDS><Module><File FileName=\"0001000C00C803../x.eds\" ProdName=\"odd\"/></Module></List_EDS>");
    CEdsFileName name(QByteArray("0001000C00C80301.eds"));
    ASSERT_TRUE(name.FindInLibrary(2));
    EXPECT_EQ(name.GetLibraryFileName(), "0001000C00C803../x.eds");
    EXPECT_TRUE(name.GetLibraryFilePath().isEmpty());
    EXPECT_FALSE(name.LibraryFileExists());
}

TEST_F(ListLookup, DamagedEntryIsReported)
{
    // An entry without FileName cannot be matched; the lookup fails and tells the host once.
    UseList("<List_EDS><Module><File ProdName=\"no name\"/></Module></List_EDS>");
    CEdsFileName name(1, 2, 3, 4, 5);
    EXPECT_FALSE(name.FindInLibrary(2));
    EXPECT_EQ(sink.messages.size(), 1);
}

} // namespace
