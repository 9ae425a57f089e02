/*
 * Checks how the static log hands errors and message boxes to an installed sink. The file name and
 * parent name are static state that DisplayErrorMessage puts in front of the text, so the fixture
 * clears them after each test. A test sets names, reports, then compares what the sink recorded,
 * in order.
 */
#include "CAppLog.h"
#include "CAppTools.h"
#include "KelTestSink.h"

#include <gtest/gtest.h>

namespace {

// Installs a sink for one test and clears the quoted names afterwards.
class KelLogTest : public ::testing::Test
{
protected:
    void SetUp() override { CAppLog::SetPtr(&sink); }
    void TearDown() override
    {
        // The log keeps a static pointer to a sink that is a member of the fixture, so it must let
        // go before the fixture is destroyed.
        CAppLog::SetPtr(nullptr);
        CAppLog::SetFileName(QString());
        CAppLog::SetParentName(QString());
    }
    KelTestSink sink;
};

TEST_F(KelLogTest, ErrorLineQuotesFileAndParentWhenSet)
{
    CAppLog::SetFileName(QStringLiteral("a.eds"));
    CAppLog::DisplayErrorMessage(QStringLiteral("x"));
    CAppLog::SetParentName(QStringLiteral("[Params]"));
    CAppLog::DisplayErrorMessage(QStringLiteral("y"));
    CAppLog::SetFileName(QString());
    CAppLog::DisplayErrorMessage(QStringLiteral("z"));
    ASSERT_EQ(sink.messages.size(), 3);
    EXPECT_EQ(sink.messages.at(0).toStdString(), "Error: File a.eds. x");
    EXPECT_EQ(sink.messages.at(1).toStdString(), "Error: File a.eds. [Params]. y");
    EXPECT_EQ(sink.messages.at(2).toStdString(), "Error: [Params]. z");
    EXPECT_EQ(sink.levels, (QList<int>{0, 0, 0}));
}

TEST_F(KelLogTest, WithoutSinkTheErrorIsLost)
{
    CAppLog::SetPtr(nullptr);
    CAppLog::DisplayErrorMessage(QStringLiteral("lost"));
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(KelLogTest, MessageBoxesGoToTheHostAndNeverWait)
{
    sink.answers = {6};
    EXPECT_EQ(CAppTools::MessageBoxW(QStringLiteral("Sure?"), 0x24), 6);
    EXPECT_EQ(sink.messages.last().toStdString(), "Sure?");
    CAppLog::SetPtr(nullptr);
    EXPECT_EQ(CAppTools::MessageBoxW(QStringLiteral("nobody"), 0), 0);
}

} // namespace
