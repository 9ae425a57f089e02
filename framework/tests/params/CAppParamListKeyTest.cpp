/*
 * Checks the string list used as a set of wildcard keys: how a text is matched against it, how it
 * is walked and edited, and how it is loaded and stored. The matching tests fill a fresh list
 * through InsertAfter and ask Find for a yes or no. The editing test keeps position handles across
 * inserts and a removal, then walks the list in both directions. The last test feeds the list from
 * a prepared record and lists what it writes back.
 */
#include "CAppParamListKey.h"
#include "KelTestKinds.h"
#include "KelTestParams.h"

#include <gtest/gtest.h>

namespace {

struct FindCase
{
    const char* pattern;
    const char* text;
    int found;
};

class KelListKeyFind : public ::testing::TestWithParam<FindCase>
{
};

// Find upper-cases the text but not the pattern, so "A*" finds "abc" while "a*" does not. The
// whole text must match: "AB" misses "abc", and "?" needs exactly one character, so "AB?" misses
// "ab".
TEST_P(KelListKeyFind, MatchesTheUpperCasedText)
{
    CAppParamListKey list;
    list.InsertAfter(QString::fromUtf8(GetParam().pattern), nullptr);
    EXPECT_EQ(list.Find(QString::fromUtf8(GetParam().text)), GetParam().found)
        << GetParam().pattern << " / " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Kel, KelListKeyFind,
                         ::testing::Values(FindCase{"A*", "abc", 1}, FindCase{"a*", "abc", 0},
                                           FindCase{"ABC", "abc", 1}, FindCase{"AB", "abc", 0},
                                           FindCase{"A?C", "abc", 1}, FindCase{"AB?", "ab", 0},
                                           FindCase{"*", "", 1}, FindCase{"", "", 1},
                                           FindCase{"ETH*", "Ethernet", 1}));

TEST(KelListKey, FirstMatchingStringOfTheList)
{
    CAppParamListKey list;
    EXPECT_EQ(list.Find(QStringLiteral("x")), 0);
    list.InsertAfter(QStringLiteral("DEV"), nullptr);
    list.InsertAfter(QStringLiteral("X*"), nullptr);
    // The result is a flag, not a place: the match is the second string, yet Find gives 1 as it
    // does for a list of one.
    EXPECT_EQ(list.Find(QStringLiteral("xyz")), 1);
}

TEST(KelListKey, PositionsStayValidWhileTheListChanges)
{
    CAppParamListKey list;
    // A null position means the end of the list for InsertAfter and the start for InsertBefore, so
    // the five inserts end up as A to E.
    CAppStringPosition b = list.InsertAfter(QStringLiteral("B"), nullptr);
    list.InsertBefore(QStringLiteral("A"), nullptr);
    CAppStringPosition d = list.InsertAfter(QStringLiteral("D"), b);
    list.InsertBefore(QStringLiteral("C"), d);
    list.InsertAfter(QStringLiteral("E"), nullptr);
    EXPECT_EQ(list.GetAt(b).toStdString(), "B");
    QStringList forward;
    // GetNext returns the string at the position and then moves it on, leaving null after the last
    // one, which ends the loop.
    for (CAppStringPosition at = list.GetStartPosition(); at;)
        forward.append(list.GetNext(at));
    EXPECT_EQ(forward.join(u','), QStringLiteral("A,B,C,D,E"));
    QStringList backward;
    for (CAppStringPosition at = list.GetEndPosition(); at;)
        backward.append(list.GetPrevious(at));
    EXPECT_EQ(backward.join(u','), QStringLiteral("E,D,C,B,A"));

    EXPECT_EQ(list.RemoveAt(b), 1);
    EXPECT_EQ(list.GetAt(1u).toStdString(), "C");
    EXPECT_EQ(list.GetAt(d).toStdString(), "D");
    EXPECT_EQ(list.GetCount(), 4u);
    // Four strings are left, so 3 is the last valid index.
    EXPECT_THROW(list.GetAt(4u), CAppException);
    CAppStringPosition none = nullptr;
    EXPECT_THROW(list.GetNext(none), CAppException);
    EXPECT_THROW(list.GetAt(none), CAppException);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetStartPosition(), nullptr);
}

TEST(KelListKey, LoadedListReplacesTheStrings)
{
    CAppParamListKey list;
    list.InsertAfter(QStringLiteral("OLD"), nullptr);
    KelLoadRecord record;
    record.textLists.insert(QStringLiteral("List"), {QStringLiteral("%d"), QStringLiteral("0x%X")});
    list.Serialize(&record);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetAt(0u).toStdString(), "%d");
    EXPECT_EQ(list.GetAt(1u).toStdString(), "0x%X");

    KelListingRecord listing;
    list.Serialize(&listing);
    // The first five entries are skipped so that just the list's own part is compared.
    EXPECT_EQ(listing.seen.mid(5), QStringList({QStringLiteral("List:2800"), QStringLiteral("List:2800")}));
}

} // namespace
