// The wildcard matcher shared by the IEC library and the item browser.

#include "MatchWildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MatchWildcard, PatternsMatchTheWholeTextWithoutRegardToCase)
{
    // A range without a start is open downwards: [-C] takes 0, which sorts before C, but not D. A
    // range without an end, or a set without its closing bracket, matches nothing, even behind a
    // star. [!] excludes nothing and so takes A. Stars in the text are ordinary characters.
    struct Case
    {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*", "", true},          {"*", "ABC", true},       {"", "", true},         {"", "A", false},
        {"A*C", "abbc", true},    {"A*C", "ABBD", false},   {"*x", "abc", false},   {"in_*", "IN_1", true},
        {"in_*", "MIN_1", false}, {"abc", "ABC", true},     {"ab", "abc", false},   {"?", "", false},
        {"?", "A", true},         {"??", "A", false},       {"#", "5", true},       {"#", "A", false},
        {"M#?", "M7x", true},     {"[ABC]", "b", true},     {"[ABC]", "D", false},  {"[!ABC]", "B", false},
        {"[!ABC]", "D", true},    {"[!ABC]", "", false},    {"[A-C]", "b", true},   {"[A-C]", "D", false},
        {"[A-CX-Z]", "y", true},  {"[-C]", "0", true},      {"[-C]", "D", false},   {"[!-C]", "D", true},
        {"[*]", "*", true},       {"[*]", "A", false},      {"[]", "A", false},     {"[!]", "A", true},
        {"[A-]", "A", false},     {"[A-", "A", false},      {"[ABC", "A", false},   {"*[ABC", "A", false},
        {"x*[A-]", "xA", false},  {"%IW*", "%IW*:*", true}, {"%IW?", "%IW*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        EXPECT_EQ(iec::MatchWildcard(c.pattern, c.text), c.matches);
    }
}

TEST(MatchWildcard, ManyStarsOverALongTextStayQuick)
{
    // No b ends the first text, so a matcher that tried every way of sharing the letters among the
    // stars would take extremely long before answering false.
    const std::string pattern = "*A*A*A*A*A*A*A*A*A*A*A*A*A*A*B";
    const std::string text(31, 'a');
    ASSERT_TRUE(iec::FitsWildcardCopy(pattern));
    EXPECT_FALSE(iec::MatchWildcard(pattern, text));
    // Dropping one a and adding b keeps the text at 31 characters, the most a working copy holds.
    EXPECT_TRUE(iec::MatchWildcard(pattern, text.substr(1) + "b"));
}

TEST(MatchWildcard, WorkingCopiesHoldThirtyOneCharacters)
{
    // A copy has 32 bytes, and one of them is for the terminating zero.
    EXPECT_TRUE(iec::FitsWildcardCopy(std::string(31, 'x')));
    EXPECT_FALSE(iec::FitsWildcardCopy(std::string(32, 'x')));
}

} // namespace
