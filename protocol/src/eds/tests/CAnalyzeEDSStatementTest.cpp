/*
 * Checks how CAnalyzeEDS cuts the bytes of a file into statements and tokens, before any keyword
 * is interpreted. Most tests pass a text to Read, which gives one token list per statement, and
 * compare what WithTokens leaves of it. The others take the steps themselves: ResetRunState,
 * OpenFile, then GetArg for each statement, with GetTokens and GetLine describing the one just
 * read. The analyser is shared by all reads of a test, so nothing from one text may show up in the
 * next.
 */
#include "EdsTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eds::test::Statements;

class StatementReader : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FULL), 1); }

    std::vector<QStringList> Read(const std::string& bytes) { return Statements(analyzer, folder, bytes); }

    eds::test::Host host;
    CAnalyzeEDS analyzer;
    korvo::test::ScopedTempDir folder;
};

struct StatementCase
{
    const char* name;
    std::string bytes;
    // The statements with tokens, in order (statements without any left out).
    std::vector<QStringList> statements;
};

// GetArg can succeed without giving a token, for instance on comments and blank lines. Dropping
// those lists lets the tests state only the statements that matter.
std::vector<QStringList> WithTokens(const std::vector<QStringList>& statements)
{
    std::vector<QStringList> kept;
    for (const QStringList& tokens : statements) {
        if (!tokens.isEmpty())
            kept.push_back(tokens);
    }
    return kept;
}

TEST_F(StatementReader, CutsStatementsIntoTokens)
{
    const std::vector<StatementCase> cases = {
        {"numbered keyword", "Param12 = 1, 2;\n", {{"Param", "12", "=", "1", "2"}}},
        {"plain keyword", "VendCode = 90;\n", {{"VendCode", "=", "90"}}},
        {"joined strings", "Key = \"abc\" \"def\";\n", {{"Key", "=", "abcdef"}}},
        {"strings joined across lines", "Key = \"abc\"\n   \"def\";\n", {{"Key", "=", "abcdef"}}},
        {"escaped quote", "Key = \"a\\\"b\";\n", {{"Key", "=", "a\"b"}}},
        {"empty fields", "Key = , 5, , ;\n", {{"Key", "=", " ", "5", " ", " "}}},
        {"empty value", "Key = ;\n", {{"Key", "="}}},
        {"empty string", "Key = \"\";\n", {{"Key", "=", " "}}},
        {"blanks inside a keyword", "Vendor Name = 1;\n", {{"VendorName", "=", "1"}}},
        {"digits of later tokens stay", "Assem100 = 1, Param2;\n", {{"Assem", "100", "=", "1", "Param2"}}},
        {"missing semicolon carries key and equals",
         "Key1 = 5\nKey2 = 3;\n",
         {{"Key", "1", "=", "5"}, {"Key2", "=", "3"}}},
        {"missing semicolon before a section",
         "Key1 = 5\n[Device]\nVendCode = 1;\n",
         {{"Key", "1", "=", "5"}, {"Device"}, {"VendCode", "=", "1"}}},
        {"comment inside a multi-line entry",
         "Param1 =\n   0,   $ first field, with = and ; and \"quotes\n   7;\n",
         {{"Param", "1", "=", "0", "7"}}},
        {"comment lines and blank lines", "$ heading\n\n  \t\nKey = 1; $ trailing\n", {{"Key", "=", "1"}}},
        {"string ending a line with no entry open is dropped",
         "\"dropped\"\nKey = 1;\n",
         {{"Key", "=", "1"}}},
        {"section header", "[Device Classification]\n", {{"DeviceClassification"}}},
        {"control characters dropped", "Ke\x01y = 1\x7f;\n", {{"Key", "=", "1\x7f"}}},
        {"a zero byte ends the file",
         std::string("A = 1;\nB = 2;\0\nC = 3;\n", 22),
         {{"A", "=", "1"}, {"B", "=", "2"}}},
        {"a zero byte inside a comment ends the file",
         std::string("A = 1; $ note\0\nB = 2;\n", 22),
         {{"A", "=", "1"}}},
        {"quoted text keeps its blanks and drops control characters",
         "Key = \"a b\x02 c\\d\", x\\y;\n",
         {{"Key", "=", "a b c\\d", "x\\y"}}},
        {"last statement without line feed", "A = 1;", {{"A", "=", "1"}}},
        {"escape sequences in order",
         "Key = \"a\\nb\\tc\\?d\\'e\\x41\\u2\\0z\";\n",
         {{"Key", "=", "abc?d'e0x410x2z"}}},
        {"a backslash before f is an escape of its own", "Key = \"\\\\f\";\n", {{"Key", "=", "\\"}}},
        {"bytes outside ASCII read as Latin-1, in plain, quoted and escaped text",
         "Key\xe9 = \"caf\xe9\", \xdf\xe4, \"\xe9\\n\xff\";\n",
         {{"Key\u00e9", "=", "caf\u00e9", "\u00df\u00e4", "\u00e9\u00ff"}}},
        {"long quoted text with a control character and a byte outside ASCII",
         "Key = \"" + std::string(20, 'a') + "\x01" + std::string(10, 'b') + "\xe9" + std::string(20, 'c') +
             "\", x;\n",
         {{"Key", "=", QString(20, u'a') + QString(10, u'b') + QChar(0xe9) + QString(20, u'c'), "x"}}},
        {"a long blank run after equals",
         "Key =" + std::string(20, ' ') + ", 5;\n",
         {{"Key", "=", " ", "5"}}},
        {"a tab after a long blank run", "Key =" + std::string(12, ' ') + "\t   , 5;\n", {{"Key", "=", "5"}}},
        {"a tab past the first sixteen blanks",
         "Key =" + std::string(20, ' ') + "\t , 5;\n",
         {{"Key", "=", "5"}}},
        {"a tab early in a long blank run",
         "Key =   \t" + std::string(30, ' ') + ", 5;\n",
         {{"Key", "=", "5"}}},
        {"exactly seventeen blanks", "Key =" + std::string(17, ' ') + ", 5;\n", {{"Key", "=", " ", "5"}}},
    };
    for (const StatementCase& c : cases)
        EXPECT_EQ(WithTokens(Read(c.bytes)), c.statements) << c.name;
}

TEST_F(StatementReader, RepeatedAndCollidingShortTokensKeepTheirTexts)
{
    // Far more distinct short tokens than statements keep, lengths on both
    // sides of the shared ones' limit, and tokens a statement kept that later
    // statements repeat.
    std::string bytes;
    std::vector<QStringList> expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string number = std::to_string(i);
        // Both texts are padded to a fixed length, 16 and 17 characters with their first letter.
        // For 42 the first is a t, thirteen underscores and 42.
        const std::string text16 = "t" + std::string(15 - number.size(), '_') + number;
        const std::string text17 = "u" + std::string(16 - number.size(), '_') + number;
        // The 0 to 18 leading blanks shift the tokens to different positions. The remainder by 7
        // and 0x00 recur throughout, while the number and the two padded texts are new in each
        // statement.
        bytes += std::string(static_cast<size_t>(i % 19), ' ') + "Key" + number + " = " + number + ", " +
                 std::to_string(i % 7) + ", 0x00, \"" + text16 + "\", " + text17 + ";\n";
        expected.push_back({"Key", QString::fromStdString(number), "=", QString::fromStdString(number),
                            QString::number(i % 7), "0x00", QString::fromStdString(text16),
                            QString::fromStdString(text17)});
    }
    std::vector<QStringList> statements = WithTokens(Read(bytes));
    ASSERT_EQ(statements.size(), expected.size());
    // A token changed by its holder changes no other statement's.
    statements[0][3].append(u'!');
    statements[7][4][0] = u'x';
    EXPECT_EQ(statements[0][3], QStringLiteral("0!"));
    EXPECT_EQ(statements[7][4], QStringLiteral("x"));
    expected[0][3] = QStringLiteral("0!");
    expected[7][4] = QStringLiteral("x");
    // Compares everything, so a "0" altered in any other statement would show.
    EXPECT_EQ(statements, expected);
    // Reads the same short text again with the same analyser: it must still come out as "0", not
    // as the "0!" or "x" written above.
    EXPECT_EQ(WithTokens(Read("Key0 = 0, 0;\n")), (std::vector<QStringList>{{"Key", "0", "=", "0", "0"}}));
}

TEST_F(StatementReader, ReadsCarriageReturnLineFeedAsLineFeed)
{
    // The line feeds fall at the delicate places: after a header, after an equals sign with an
    // empty first field, between two commas, and where a semicolon is missing. A carriage return
    // taken as text would show up as part of a token there.
    const std::string lines = "[File]\n  DescText = \"x\";\nKey =\n , 5;\nList = 1,\n ,2;\nA1 = 3\nB = 4;\n";
    std::string crlf;
    for (char c : lines) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    const std::vector<QStringList> expected = {{"File"},
                                               {"DescText", "=", "x"},
                                               {"Key", "=", " ", "5"},
                                               {"List", "=", "1", " ", "2"},
                                               {"A", "1", "=", "3"},
                                               {"B", "=", "4"}};
    EXPECT_EQ(WithTokens(Read(lines)), expected);
    EXPECT_EQ(WithTokens(Read(crlf)), expected);
}

TEST_F(StatementReader, StatementAcrossTheReadBufferBoundary)
{
    // Comment lines fill the first buffer up to a few bytes before its end,
    // so the entry's bytes lie on both sides of the boundary.
    for (int before : {1, 5, 9, 13}) {
        std::string bytes;
        int lines = 0;
        // Each filler line is 79 bytes long. Stopping while up to 80 bytes are open leaves at
        // least 2 after a filler line, enough for the dollar sign and line feed of the last
        // comment, so the count of y below does not go negative.
        while (bytes.size() + 80 < static_cast<size_t>(CAnalyzeEDS::kReadBufferSize - before)) {
            bytes += "$ " + std::string(76, 'x') + "\n";
            ++lines;
        }
        bytes += "$" + std::string(CAnalyzeEDS::kReadBufferSize - before - bytes.size() - 2, 'y') + "\n";
        ++lines;
        ASSERT_EQ(bytes.size(), static_cast<size_t>(CAnalyzeEDS::kReadBufferSize - before));
        bytes += "Param7 = \"across the boundary\", 0x1234;\nLast = 1;\n";
        const std::vector<QStringList> statements = WithTokens(Read(bytes));
        const std::vector<QStringList> expected = {{"Param", "7", "=", "across the boundary", "0x1234"},
                                                   {"Last", "=", "1"}};
        EXPECT_EQ(statements, expected) << before;
        // The two statements take one line each after the filler, so crossing the boundary must
        // neither lose nor repeat a line.
        EXPECT_EQ(analyzer.GetLine(), lines + 2) << before;
    }
}

TEST_F(StatementReader, CountsLinesOfTheStatement)
{
    analyzer.ResetRunState();
    ASSERT_EQ(analyzer.OpenFile(eds::test::WriteEds(folder, "$ one\n\nParam1 =\n 1,\n 2;\nB = 1;\n")), 1);
    // Steps over the results without tokens that come before the entry. It also ends when GetArg
    // returns 0, so a reader that finds nothing fails the check below instead of looping.
    while (analyzer.GetArg() && analyzer.GetTokens().isEmpty()) {
    }
    EXPECT_EQ(analyzer.GetTokens(), (QStringList{"Param", "1", "=", "1", "2"}));
    EXPECT_EQ(analyzer.GetLine(), 5);
}

TEST_F(StatementReader, EmptyAndMissingFiles)
{
    EXPECT_EQ(WithTokens(Read("")), std::vector<QStringList>{});
    analyzer.ResetRunState();
    EXPECT_EQ(analyzer.OpenFile(QString::fromStdString((folder / "absent.eds").string())), 0);
    // After a failed open, reading reports the end at once and leaves no tokens from an earlier
    // file.
    EXPECT_EQ(analyzer.GetArg(), 0);
    EXPECT_TRUE(analyzer.GetTokens().isEmpty());
}

} // namespace
