/*
 * Checks the text log, the exceptions and the time log by running them against temporary folders
 * and reading back what they wrote. A fixed clock and a scripted tick counter take the place of
 * real time, so whole files can be compared with stored ones. Files written on destruction are
 * read after the inner scope that holds the log has closed. Exceptions write to the developer log
 * instead, and those tests look for their own rows in it.
 */
#include "CAppDebugLogger.h"
#include "CAppDebugTime.h"
#include "CAppException.h"
#include "KelTestLog.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QDate>
#include <QDir>
#include <QTime>

namespace {

using korvo::test::readFileBytes;
using korvo::test::ScopedTempDir;

QDateTime fixedClock()
{
    // A log stamped with the real time could not match the stored file byte for byte.
    return QDateTime(QDate(2026, 12, 16), QTime(18, 5, 41));
}

QString folderOf(const ScopedTempDir& dir)
{
    // The slash at the end matters to callers that append to the result, such as the one adding
    // "missing/".
    return QString::fromStdString(dir.path().string()) + u'/';
}

std::vector<unsigned char> fixture(const char* name)
{
    return readFileBytes(korvo::test::sourceDir() / "framework" / "tests" / "data" / name);
}

TEST(KelLogger, WritesCountedRowsAtItsEndByteExact)
{
    // The logger lives in an inner scope because no Write() is called here: its destructor writes
    // the file, which must exist before the comparison.
    ScopedTempDir dir;
    {
        CAppDebug::Logger logger(fixedClock);
        logger.SetPath(folderOf(dir));
        logger.Info(QStringLiteral("C:\\work\\src\\AppParam.cpp"), 12);
        logger.Trace(QStringLiteral("Value %u"), 3u);
        logger.Info(QStringLiteral("C:\\work\\src\\AppParam.cpp"), 12);
        logger.Trace(QStringLiteral("Value %u"), 3u);
        logger.Info(QStringLiteral("C:\\work\\src\\AppParam.cpp"), 40);
        logger.Trace(QStringLiteral("Value %u"), 3u);
        logger.Trace(QStringLiteral("no place"));
        logger.Info(QStringLiteral("Plain.cpp"), 9999);
        logger.Warning(QStringLiteral("%s"), QString(65, u'x')); // 74 characters with the prefix
        logger.Info(QStringLiteral("Plain.cpp"), 1);
        logger.Trace(QStringLiteral("%s"), QString(75, u'y'));
    }
    EXPECT_EQ(readFileBytes(dir / "Log.txt"), fixture("Log.txt.expected"));
}

// Runs the logs in a folder as the current one, with XDG_STATE_HOME named
// (unset for an empty name), and puts both back.
class StartedIn
{
public:
    StartedIn(const ScopedTempDir& current, const QByteArray& stateHome)
        : m_current(QDir::currentPath()), m_stateHome(qgetenv("XDG_STATE_HOME")),
          m_hadStateHome(qEnvironmentVariableIsSet("XDG_STATE_HOME"))
    {
        // The old folder and variable are already saved, since the initialiser list runs before
        // this body.
        QDir::setCurrent(QString::fromStdString(current.path().string()));
        if (stateHome.isEmpty())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", stateHome);
    }
    // Running as a destructor, this puts the process-wide settings back even when a failed ASSERT
    // leaves the test early.
    ~StartedIn()
    {
        QDir::setCurrent(m_current);
        if (m_hadStateHome)
            qputenv("XDG_STATE_HOME", m_stateHome);
        else
            qunsetenv("XDG_STATE_HOME");
    }

private:
    QString m_current;
    QByteArray m_stateHome;
    // qgetenv() gives an empty value both for an unset variable and for one set to nothing; this
    // flag tells the two apart.
    bool m_hadStateHome;
};

// Without a folder (none set, or an empty one) the logs go to the program's
// log folder, korvo/ in the user's state folder, and never into the folder
// the program was started from.
TEST(KelLogger, WithoutAFolderTheLogsGoToTheStateFolderNotTheCurrentOne)
{
    ScopedTempDir current;
    ScopedTempDir state;
    {
        // Declared before the logs, so it is destroyed after them: their destructors write while
        // the changed folder and variable still hold.
        StartedIn started(current, QByteArray::fromStdString(state.path().string()));
        CAppDebug::Logger logger(fixedClock);
        logger.Trace(QStringLiteral("unset"));
        CAppDebugTime timing;
        timing.SetPath(QString());
        // Begin() returns the index that End() takes. One entry is needed here, as a time log
        // without entries writes no file.
        timing.End(timing.Begin(QStringLiteral("step"), 1));
    }
    EXPECT_TRUE(std::filesystem::is_empty(current.path()));
    EXPECT_TRUE(kelLogLines(readFileBytes(state / "korvo" / "Log.txt"))
                    .join(QString())
                    .contains(QStringLiteral("unset")));
    EXPECT_TRUE(std::filesystem::exists(state / "korvo" / "Time.txt"));
}

// A state folder that XDG_STATE_HOME names but that does not exist is not
// made: the log is dropped, and nothing lands in the current folder.
TEST(KelLogger, AStateFolderThatIsNotThereDropsTheLog)
{
    ScopedTempDir current;
    ScopedTempDir state;
    // Only the path is formed; the folder is never created.
    const std::filesystem::path missing = state / "gone";
    {
        StartedIn started(current, QByteArray::fromStdString(missing.string()));
        CAppDebug::Logger logger(fixedClock);
        logger.SetPath(QString());
    }
    EXPECT_TRUE(std::filesystem::is_empty(current.path()));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Info() gives its place to the next trace only, so a second trace without its own Info() must
// show none.
TEST(KelLogger, SecondTraceAfterOneInfoHasNoLocation)
{
    ScopedTempDir dir;
    CAppDebug::Logger logger(fixedClock);
    logger.SetPath(folderOf(dir));
    logger.Info(QStringLiteral("/src/framework/AppParam.cpp"), 3);
    logger.Trace(QStringLiteral("first"));
    logger.Trace(QStringLiteral("second"));
    logger.Write();
    const QStringList lines = kelLogLines(readFileBytes(dir / "Log.txt"));
    // One line comes before the two rows, which is why the rows are at 1 and 2.
    ASSERT_EQ(lines.size(), 3);
    // The folders are cut from the path, here with forward slashes, and the lines keep their
    // "\r\n".
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("count:0001  @ line:0003 file:AppParam.cpp \r\n")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral("count:0001  \r\n")));
}

TEST(KelLogger, UnwritableFolderDropsTheLogSilently)
{
    ScopedTempDir dir;
    CAppDebug::Logger logger(fixedClock);
    // Nothing creates this subfolder, so the file cannot be opened; the log must be lost without
    // an exception reaching the program.
    logger.SetPath(folderOf(dir) + QStringLiteral("missing/"));
    EXPECT_NO_THROW(logger.Write());
}

TEST(KelException, SameRaiseCountsOnceTwoPlacesMakeTwoRows)
{
    // The variable's own address makes the text differ from those of other tests, whose rows share
    // the developer log and could change the counts.
    const QString text = QStringLiteral("Counted %1").arg(reinterpret_cast<quintptr>(&text));
    for (int i = 0; i < 3; ++i) {
        try {
            throw CAppException(QStringLiteral("C:\\src\\Raiser.cpp"), 77, text);
        } catch (const CAppException&) {
        }
    }
    CAppException other(QStringLiteral("C:\\src\\Raiser.cpp"), 78, text);
    const QStringList lines = kelDeveloperLogLines();
    // Rows pad the message to 75 characters before the count, so the expected text is padded the
    // same way.
    const QString row = (QStringLiteral("Exception >") + text).leftJustified(75);
    EXPECT_TRUE(lines.contains(row + QStringLiteral(" ** count:0003  @ line:0077 file:Raiser.cpp \r\n")));
    EXPECT_TRUE(lines.contains(row + QStringLiteral(" ** count:0001  @ line:0078 file:Raiser.cpp \r\n")));
}

TEST(KelException, MessageFileAndLine)
{
    // "%20" must become a space before the arguments are filled in; the formatter would take the
    // 20 as a width.
    CAppException error(QStringLiteral("AppParam"), 42, QStringLiteral("Value%20%d"), 5);
    EXPECT_EQ(error.GetMessageW().toStdString(), "Exception >Value 5");
    EXPECT_EQ(error.GetPrgLine(), 42u);
    EXPECT_EQ(error.GetPrgFile().toStdString(), "AppParam");

    // A number in place of the text selects a stored message, which may hold placeholders of its
    // own, as 57810 does below.
    CAppException byId(QStringLiteral("AppParam"), 7, 57811);
    EXPECT_EQ(byId.GetMessageW().toStdString(), "Exception >Bad pointer");

    CAppException withArguments(QStringLiteral("x"), 1, 57810, QStringLiteral("Q4"));
    EXPECT_EQ(withArguments.GetMessageW().toStdString(), "Exception >Bad Type :Q4");
}

TEST(KelException, DefaultAndCopies)
{
    CAppException error;
    // The default message carries no "Exception >" prefix, and SetMessage() below adds none
    // either.
    EXPECT_EQ(error.GetMessageW().toStdString(), "Internal Error!");
    EXPECT_EQ(error.GetPrgLine(), 0u);
    EXPECT_TRUE(error.GetPrgFile().isEmpty());
    error.SetMessage(QStringLiteral("m"));
    error.SetPrgFile(QStringLiteral("f"));
    error.SetPrgLine(9);
    const CAppException copy = error;
    EXPECT_EQ(copy.GetMessageW().toStdString(), "m");
    EXPECT_EQ(copy.GetPrgFile().toStdString(), "f");
    EXPECT_EQ(copy.GetPrgLine(), 9u);
}

TEST(KelException, MessageIsNotUsedAsAFormatTwice)
{
    // The formatted text holds a placeholder of its own; it must reach the
    // log as it stands.
    CAppException error(QStringLiteral("Twice.cpp"), 5, QStringLiteral("%s"),
                        QStringLiteral("literal %s here"));
    const QStringList lines = kelDeveloperLogLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Exception >literal %s here").leftJustified(75) +
                               QStringLiteral(" ** count:0001  @ line:0005 file:Twice.cpp \r\n")));
}

// Ticks handed out in order by the fake counter (10 MHz).
const quint64 kTicks[] = {1000, 2000, 5000, 5025};
// Shared by every call of scriptedTicks(), so a test that relies on particular ticks sets it back
// to 0 first.
size_t g_nextTick = 0;

quint64 scriptedTicks()
{
    return kTicks[g_nextTick++ % std::size(kTicks)];
}

TEST(KelDebugTime, WritesTimeFileByteExact)
{
    ScopedTempDir dir;
    g_nextTick = 0;
    // At 10 MHz a tick is 0.1 microseconds: "Load" runs from 1000 to 2000, or 100 microseconds,
    // and "Save configuration" from 5000 to 5025, or 2.5.
    CAppDebugTime log(scriptedTicks, 10'000'000);
    log.SetPath(folderOf(dir));
    const unsigned load = log.Begin(QStringLiteral("Load"), 42);
    log.End(load);
    const unsigned save = log.Begin(QStringLiteral("Save configuration"), 7);
    log.End(save);
    EXPECT_EQ(load, 0u);
    EXPECT_EQ(save, 1u);
    log.DisplayResult();
    EXPECT_EQ(readFileBytes(dir / "Time.txt"), fixture("Time.txt.expected"));
}

TEST(KelDebugTime, FullLogKeepsTheLastIndexAndWrites3000Lines)
{
    ScopedTempDir dir;
    CAppDebugTime log;
    log.SetPath(folderOf(dir));
    for (unsigned i = 0; i < 3000; ++i)
        ASSERT_EQ(log.Begin(QStringLiteral("entry"), i), i);
    // The log holds 3000 entries. A further Begin() still returns a usable index, the last one,
    // 2999, instead of one past the end.
    EXPECT_EQ(log.Begin(QStringLiteral("one too many"), 1), 2999u);
    log.DisplayResult();
    const QStringList lines = kelLogLines(readFileBytes(dir / "Time.txt"));
    EXPECT_EQ(lines.size(), 3000);
    // The last line still belongs to the loop, so the surplus entry did not overwrite it.
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("entry")));
}

TEST(KelDebugTime, LongNamesAreCutAndNoEntryWritesNoFile)
{
    ScopedTempDir dir;
    {
        CAppDebugTime empty;
        empty.SetPath(folderOf(dir));
    }
    // Checked before the second log writes to the same folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "Time.txt"));
    CAppDebugTime log;
    log.SetPath(folderOf(dir));
    log.Begin(QString(80, u'n'), 1);
    log.DisplayResult();
    const QStringList lines = kelLogLines(readFileBytes(dir / "Time.txt"));
    ASSERT_EQ(lines.size(), 1);
    // Of the 80 characters 49 are kept. The entry was never ended and still gets its line.
    EXPECT_TRUE(lines.at(0).startsWith(QString(49, u'n') + QStringLiteral("  L   1 D:")));
}

TEST(KelDebugTime, TickToMicroUsesTheFrequency)
{
    CAppDebugTime log(scriptedTicks, 4'000'000);
    EXPECT_EQ(log.TickToMicro(4'000'000), 1'000'000u);
    // 3 ticks at 4 MHz are 0.75 microseconds, and the fraction is cut, not rounded.
    EXPECT_EQ(log.TickToMicro(3), 0u);
}

} // namespace
