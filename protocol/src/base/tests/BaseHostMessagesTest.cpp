// Messages to the host: texts and levels through a recording sink, and the
// developer log when there is no sink.
#include "BaseHostMessages.h"

#include "BaseGlobalEntry.h"

#include "ProtocolTestDoubles.h"

#include "CAppDebug.h"

#include <gtest/gtest.h>

namespace {

using korvo::test::RecordingSink;

// Puts a recording sink in place of the host for each test. The sink is a member of the fixture,
// so TearDown takes it out of the global state before it is destroyed. The reset in SetUp also
// clears developer and expert mode, from which the tests start.
class HostMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGlobals();
        SetOutputInfo(&sink);
    }
    void TearDown() override
    {
        SetOutputInfo(nullptr);
        ResetGlobals();
    }
    RecordingSink sink;
};

TEST_F(HostMessagesTest, LibraryTextsComeFromItsOwnTableFirst)
{
    EXPECT_EQ(ProtocolString(kBadPointerText), "Bad pointer");
    EXPECT_EQ(ProtocolString(kInternalErrorText), "FATAL : Internal Error.\n");
    EXPECT_EQ(ProtocolString(kDeviceNameNodeText), "Item Configuration  Device Name: %s");
    // An id of the framework only.
    EXPECT_EQ(ProtocolString(13511), "Name");
    // An id found in neither table gives an empty text and raises nothing.
    EXPECT_EQ(ProtocolString(1), QString());
}

TEST_F(HostMessagesTest, EveryFatalFailureIsReported)
{
    // Id 0 selects the internal error text. The repeated call at the end shows that a failure
    // already reported is sent again and not suppressed as a duplicate.
    ReportFatalError(0);
    ReportFatalError(kBadPointerText);
    ReportFatalError(0);
    EXPECT_EQ(sink.messages,
              (QStringList{"FATAL : Internal Error.\n", "Bad pointer", "FATAL : Internal Error.\n"}));
    EXPECT_EQ(sink.levels, (QList<int>{0, 0, 0}));
}

TEST_F(HostMessagesTest, TraceReachesTheHostOnlyInDeveloperAndExpertMode)
{
    struct Case
    {
        int developer;
        int expert;
        bool sent;
    };
    // One mode alone is not enough; only the last row, with both set, lets the trace through to
    // the host.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}};
    int index = 0;
    for (const Case& check : cases) {
        sink.messages.clear();
        sink.levels.clear();
        SetDevMode(check.developer);
        SetExpertMode(check.expert);
        // The log is observed only through its memory use: a figure that grows across the call
        // means that something was written, whether or not the host received the text.
        const unsigned logged = CAppDebug::GetMemoryUsed();
        // The index is raised inside the call, so the expected text below uses the same number;
        // the first row gives "option list A fault 1".
        TraceMessage(QStringLiteral("option list %s fault %d"), QStringLiteral("A"), ++index);
        const QString text = QStringLiteral("option list A fault %1").arg(index);
        // The host's copy ends with a line feed that the caller did not write. When the trace is
        // held back, both the message list and the level list must stay empty.
        EXPECT_EQ(sink.messages, check.sent ? QStringList{text + u'\n'} : QStringList{}) << index;
        EXPECT_EQ(sink.levels, check.sent ? QList<int>{1} : QList<int>{}) << index;
        EXPECT_GT(CAppDebug::GetMemoryUsed(), logged) << "not in the developer log: " << index;
    }
}

TEST_F(HostMessagesTest, WarningsAlwaysReachTheHostAndTheLog)
{
    const unsigned logged = CAppDebug::GetMemoryUsed();
    // Neither mode is switched on here, which is what separates a warning from a trace; both
    // arrive with level 1 and an added line feed.
    WarnMessage(QStringLiteral("profile %s not loaded"), QStringLiteral("CONFIG"));
    EXPECT_EQ(sink.messages, QStringList{"profile CONFIG not loaded\n"});
    EXPECT_EQ(sink.levels, QList<int>{1});
    EXPECT_GT(CAppDebug::GetMemoryUsed(), logged);
}

TEST_F(HostMessagesTest, MessagesWithoutSinkGoToTheDeveloperLog)
{
    SetOutputInfo(nullptr);
    const unsigned logged = CAppDebug::GetMemoryUsed();
    ReportFatalError(kBadPointerText);
    SendHostMessage(QStringLiteral("said before the console was ready"), 2);
    EXPECT_GT(CAppDebug::GetMemoryUsed(), logged);
    // The fixture's sink still exists but is no longer connected, so it must have received
    // nothing.
    EXPECT_TRUE(sink.messages.isEmpty());
}

} // namespace
