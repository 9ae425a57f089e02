// The constant tables: CIP status texts byte for byte, EDS keywords, the
// byte swap.
#include "BaseGlobalTables.h"

#include "ProtocolTestData.h"

#include <gtest/gtest.h>

namespace {

TEST(GlobalTables, CipStatusTextsMatchTheFixtureByteForByte)
{
    const std::vector<QStringList> rows = korvo::test::readFixtureRows("cip_status_texts.tsv");
    const QStringList& texts = GetCipGeneralStatusTexts();
    // Both sizes are asserted, not just expected, because the loop below indexes the rows and the
    // texts up to 42.
    ASSERT_EQ(rows.size(), 43u);
    ASSERT_EQ(texts.size(), 43);
    for (int code = 0; code < 43; ++code) {
        const QStringList& row = rows.at(static_cast<std::size_t>(code));
        // The first column holds the code in hexadecimal and must equal the row's position, so a
        // missing or misplaced row shows up here before its text is compared.
        EXPECT_EQ(row.at(0).toInt(nullptr, 16), code);
        QString expected = row.at(1);
        // The bar marks the end of the text in the fixture. Only that one character is removed, so
        // blanks in front of it take part in the comparison.
        ASSERT_TRUE(expected.endsWith(u'|'));
        expected.chop(1);
        EXPECT_EQ(texts.at(code).toUtf8(), expected.toUtf8()) << "status " << code;
    }
    // Codes 0x23 and 0x24, positions 35 and 36, share one text.
    EXPECT_EQ(texts.at(0x23), texts.at(0x24));
}

TEST(GlobalTables, EdsKeywordsAreKnownInAnyCase)
{
    EXPECT_EQ(GetEdsKeywords().size(), 31);
    EXPECT_EQ(GetEdsKeywords().first(), "FILE");
    EXPECT_EQ(GetEdsKeywords().last(), "CONN_ORI_TIME");
    struct Case
    {
        const char* key;
        bool known;
    };
    // Keywords match as a whole and without regard to case: "FILES" is unknown although "FILE" is
    // in the list, and the empty text is not a keyword.
    const Case cases[] = {
        {"createdate", true},  {"TCP/IPINTERFACECLASS", true},
        {"MyEnetQCO_1", true}, {"xEnetQCTx", true},
        {"TSpec4", true},      {"VENDCODE", false},
        {"", false},           {"FILES", false},
    };
    for (const Case& check : cases)
        EXPECT_EQ(IsEdsInformationKeyword(QString::fromUtf8(check.key)), check.known) << check.key;
}

TEST(GlobalTables, SwapBytes32ReversesTheFourBytes)
{
    EXPECT_EQ(SwapBytes32(0xC0A8010Au), 0x0A01A8C0u);
    EXPECT_EQ(SwapBytes32(0x000000FFu), 0xFF000000u);
    // Swapping twice gives the value back, so the same function serves both directions.
    EXPECT_EQ(SwapBytes32(SwapBytes32(0x12345678u)), 0x12345678u);
}

} // namespace
