// Browsing the address forms: the sequences a caller sees and the cursor
// codes.

#include "IecBrowse.h"
#include "IecSyntaxExports.h"
#include "IecSyntaxTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// Exercises iec::BrowseItem over the real table, then checks the byte layout of one entry. Walk
// feeds the cursor from each call into the next until a call returns something other than 1; the
// default fields of Browse filter nothing out. Expected cursors are row indexes, so inserting or
// reordering table rows changes these results.
struct Browse
{
    uint32_t kindMask = 3;
    std::string filter;
    uint32_t dataType = 0;
    uint32_t accessMask = 0;
};

// Every hit from cursor -3 on, with the cursor after it, and the cursor
// after the miss that ends the walk.
std::vector<std::pair<std::string, int32_t>> Walk(const Browse& browse, int32_t& cursor)
{
    std::vector<std::pair<std::string, int32_t>> hits;
    cursor = iec::kCursorFirst;
    std::array<char, kIecPatternBytes> text{};
    while (iec::BrowseItem(browse.kindMask, browse.filter.c_str(), browse.dataType, browse.accessMask,
                           text.data(), &cursor) == 1)
        hits.emplace_back(text.data(), cursor);
    return hits;
}

TEST(IecBrowse, TheInputRowsComeInTableOrderThenTheEnd)
{
    int32_t cursor = 0;
    // Kind mask 1 meets outputs too; it is the access mask that drops them, since 0x0203 lacks bit
    // 0x0100.
    const auto hits = Walk({1, "", 0, 0x0101}, cursor);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"%I*", 0},   {"%IX*", 1},   {"%IB*", 2},   {"%IW*", 3},   {"%ID*", 4},    {"%IF*", 5},
        {"%I*:*", 6}, {"%IX*:*", 7}, {"%IB*:*", 8}, {"%IW*:*", 9}, {"%ID*:*", 10}, {"%IF*:*", 11}};
    EXPECT_EQ(hits, expected);
    // The last hit leaves 11, so the next call still searches rows 12 to 23 before it misses with
    // -2.
    EXPECT_EQ(cursor, iec::kCursorEnd);

    // A call with the end code stands beyond the last form.
    std::array<char, kIecPatternBytes> text{};
    EXPECT_EQ(iec::BrowseItem(1, "", 0, 0x0101, text.data(), &cursor), 0);
    EXPECT_EQ(cursor, iec::kCursorBeyond);
}

TEST(IecBrowse, TheLastFormOfTheTableEndsTheWalkWithItsHit)
{
    int32_t cursor = 0;
    // 0x1008 is the floating-point type, found among the outputs in rows 17 and 23. Row 23 is the
    // last, so its hit already gives -2, and the call that ends the walk starts beyond the table
    // and gives -1.
    const auto hits = Walk({3, "", 0x1008, 0x0203}, cursor);
    const std::vector<std::pair<std::string, int32_t>> expected = {{"%QF*", 17}, {"%QF*:*", -2}};
    EXPECT_EQ(hits, expected);
    EXPECT_EQ(cursor, iec::kCursorBeyond);
}

TEST(IecBrowse, FiltersMatchWithoutRegardToCase)
{
    int32_t cursor = 0;
    // The filter's '*' is a wildcard, so it covers both the literal '*' of "%IW*" and the "*:*" of
    // the counted form.
    const auto hits = Walk({3, "%iw*", 0, 0}, cursor);
    const std::vector<std::pair<std::string, int32_t>> expected = {{"%IW*", 3}, {"%IW*:*", 9}};
    EXPECT_EQ(hits, expected);
    EXPECT_EQ(cursor, iec::kCursorEnd);
}

TEST(IecBrowse, CursorsAndRefusedCalls)
{
    std::array<char, kIecPatternBytes> text{};
    // The search goes on after the cursor: 22 yields row 23, while 23 leaves no row to try.
    int32_t cursor = 22;
    EXPECT_EQ(iec::BrowseItem(3, "", 0, 0, text.data(), &cursor), 1);
    EXPECT_STREQ(text.data(), "%QF*:*");
    EXPECT_EQ(cursor, iec::kCursorEnd);
    cursor = 23;
    EXPECT_EQ(iec::BrowseItem(3, "", 0, 0, text.data(), &cursor), 0);
    EXPECT_EQ(cursor, iec::kCursorBeyond);

    // No form for kind mask 4.
    cursor = iec::kCursorFirst;
    EXPECT_EQ(iec::BrowseItem(4, "", 0, 0, text.data(), &cursor), 0);
    EXPECT_EQ(cursor, iec::kCursorEnd);

    // Missing arguments and a filter longer than its working copy leave
    // the cursor as it was.
    cursor = iec::kCursorFirst;
    EXPECT_EQ(iec::BrowseItem(3, nullptr, 0, 0, text.data(), &cursor), 0);
    EXPECT_EQ(iec::BrowseItem(3, "", 0, 0, nullptr, &cursor), 0);
    EXPECT_EQ(iec::BrowseItem(3, "", 0, 0, text.data(), nullptr), 0);
    // 3 + 29 = 32 characters leave no room for the NUL in a 32-byte copy; the filter of 31 below
    // just fits.
    const std::string filter32 = "%QF" + std::string(29, '*');
    EXPECT_EQ(iec::BrowseItem(3, filter32.c_str(), 0, 0, text.data(), &cursor), 0);
    EXPECT_EQ(cursor, iec::kCursorFirst);
    const std::string filter31 = "%QF" + std::string(28, '*');
    EXPECT_EQ(iec::BrowseItem(3, filter31.c_str(), 0, 0, text.data(), &cursor), 1);
    EXPECT_STREQ(text.data(), "%QF*");
}

TEST(IecBrowse, TheTableKeepsItsEntryLayout)
{
    const auto entries = iec::ActiveEntries();
    ASSERT_EQ(entries.size(), 24u);
    // Row 21 is "%QW*:*", whose two-byte and four-byte fields differ enough to show their order.
    const std::vector<uint8_t> bytes = iec::EntryBytes(entries[21]);
    std::vector<uint8_t> expected = {'%', 'Q', 'W', '*', ':', '*'};
    expected.resize(30, 0);
    // Little-endian: kind code 0x000D, type 0x1005, count 2, rights 3, access 0x0203, kind mask 3.
    // These 20 bytes follow the 30 of the pattern.
    for (uint8_t byte : {0x0D, 0x00, 0x05, 0x10, 2, 0, 0, 0, 3, 0, 0, 0, 0x03, 0x02, 0, 0, 3, 0, 0, 0})
        expected.push_back(byte);
    EXPECT_EQ(bytes, expected);
}

} // namespace
