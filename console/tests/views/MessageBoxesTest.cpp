// The message boxes answered by script, as the tests and the scripted runs of
// the program answer them.

#include "MessageBoxes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::ScopedTempDir;

TEST(ScriptedMessageBoxes, AnswersInOrderThenTheFirstButton)
{
    ScopedTempDir dir;
    const QString record = QString::fromStdString((dir / "record").string());
    ScriptedMessageBoxes boxes({"no", "cancel"}, record);
    EXPECT_EQ(boxes.Show(QStringLiteral("a\nb"), mb::kYesNoCancel | mb::kIconQuestion), mb::kIdNo);
    EXPECT_EQ(boxes.Show(QStringLiteral("c"), mb::kYesNoCancel), mb::kIdCancel);
    EXPECT_EQ(boxes.Show(QStringLiteral("d"), mb::kYesNoCancel), mb::kIdYes);
    EXPECT_EQ(boxes.Show(QStringLiteral("e"), mb::kIconError), mb::kIdOk);
    EXPECT_EQ(korvo::test::readFileText(dir / "record"), "23\ta\\nb\n3\tc\n3\td\n10\te\n");
}

} // namespace
