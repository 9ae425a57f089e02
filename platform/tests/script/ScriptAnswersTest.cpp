// The answers of a test script: taken in order by the kind of request,
// left in place for a request of another kind, and every request recorded.

#include "ScriptAnswers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptAnswers, LinesAnswerRequestsOfTheirKindInOrder)
{
    korvo::test::ScopedTempDir dir;
    // The blank line is skipped, while the last line, a kind with nothing after it, is an answer
    // with empty text.
    korvo::test::writeFileText(dir / "script.txt", "box yes\n\n  open /tmp/a b.xml  \nbox\n");
    const QString record = QString::fromStdString((dir / "record.txt").string());
    ScriptAnswers answers(ScriptAnswers::ReadLines(QString::fromStdString((dir / "script.txt").string())),
                          record);

    // A request of the wrong kind does not use up the line, so the box request that follows still
    // gets "yes".
    EXPECT_EQ(answers.Take("open"), std::nullopt) << "the next line answers a box";
    EXPECT_EQ(answers.Take("box"), QStringLiteral("yes"));
    // Peek shows the line as written; Take drops the outer blanks but keeps the one inside the
    // path.
    EXPECT_EQ(answers.Peek(), QStringLiteral("  open /tmp/a b.xml  "));
    EXPECT_EQ(answers.Take("open"), QStringLiteral("/tmp/a b.xml"));
    // An empty answer and no answer differ: a bare "box" gives an empty string, a used-up script
    // gives nullopt.
    EXPECT_EQ(answers.Take("box"), QString());
    EXPECT_EQ(answers.Take("box"), std::nullopt) << "the script is used up";
    EXPECT_EQ(answers.Peek(), std::nullopt);

    // The line break is recorded as a backslash and an n, so each request stays on one line of the
    // record.
    answers.Record("box Title: two\nlines");
    answers.Record("open filter");
    EXPECT_EQ(answers.Recorded(), (QStringList{"box Title: two\\nlines", "open filter"}));
    EXPECT_EQ(korvo::test::readFileText(record.toStdString()), "box Title: two\\nlines\nopen filter\n");
}

TEST(ScriptAnswers, AMissingScriptAnswersNothing)
{
    EXPECT_TRUE(ScriptAnswers::ReadLines(QStringLiteral("/nonexistent/script.txt")).isEmpty());
    // Without a record path, answers are still taken in the same way.
    ScriptAnswers answers({});
    EXPECT_EQ(answers.Take("box"), std::nullopt);
}

} // namespace
