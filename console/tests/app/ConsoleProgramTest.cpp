// The console program started as a user starts it, offscreen, with its
// registry store, stored data and runtime folder in a sandbox and its
// message boxes answered from a script.

#include "RegistryDefaults.h"
#include "SettingsSandbox.h"

#include "FreshUserFolder.h"
#include "QtTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>

#include <filesystem>

namespace {

// Upper limit in milliseconds for a console to log an expected text, show a box or exit. The waits
// end as soon as their condition holds, so the full 20 seconds pass only when something does not
// happen.
constexpr int kStartTimeoutMs = 20000;

// Each test fills the sandbox first and then calls Start. After that it watches a separate
// process, so apart from the process state and exit code it learns the outcome from files: the log
// in the configuration folder and the record of message boxes. Consoles started by one test get
// the same paths, so they share that log and that record, and a test that starts several in turn
// has to remove the old log between them.
class ConsoleProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points the console at the build's program folder, the one Start launches from. The test
        // without a protocol library overwrites this value with its own folder before it starts
        // anything.
        m_sandbox.setSystemValue(QStringLiteral("Path"),
                                 korvo::registry::RegistryValue::string(QStringLiteral(KORVO_BIN_DIR)));
    }
    void TearDown() override
    {
        // Tests of a successful start end with their console still up, so it is stopped here,
        // before the members with the sandbox and the user's folders are destroyed.
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                // kill returns before the process has ended; the wait lets it finish so that it no
                // longer uses the sandbox's files.
                process->waitForFinished(5000);
            }
        }
    }

    QString Record() const { return m_sandbox.root() + QStringLiteral("/boxes"); }
    // The name is fixed: a test either lets the console make config01 by itself or names it in
    // ConfigPath, so the log path below fits both.
    QString ConfigFolder() const { return m_sandbox.configFolder() + QStringLiteral("/config01"); }
    QString LogFile() const { return ConfigFolder() + QStringLiteral("/KORVO.log"); }

    // The returned reference stays valid when further consoles are started, because the vector
    // holds pointers and growing it moves those, not the processes. The fixture keeps ownership,
    // so a caller may ignore the result.
    QProcess& Start(const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        // The user's folders are fresh; the store is the sandbox's, with
        // the folders the tests give it.
        QProcessEnvironment environment = m_user.environment();
        // Inserted after the user's environment was taken, so this value replaces one that may
        // already be in it.
        environment.insert(QStringLiteral("KORVO_REGISTRY"), qEnvironmentVariable("KORVO_REGISTRY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KORVO_CONSOLE_BOX_SCRIPT"),
                           m_sandbox.root() + QStringLiteral("/script"));
        environment.insert(QStringLiteral("KORVO_CONSOLE_BOX_RECORD"), Record());
        process->setProcessEnvironment(environment);
        // The console's error output goes straight to the test's own, where it can be read next to
        // a failed expectation.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(KORVO_BIN_DIR "/KORVO_Console"), arguments);
        // An EXPECT, since ASSERT returns without a value and this function must return a
        // reference.
        EXPECT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }

    // The console's log once it holds the text, or what it holds at the
    // time-out.
    QString WaitForLog(const QString& text, int timeoutMs = kStartTimeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        QString log;
        // Another process writes the log, so it is polled and read whole on each pass. A file that
        // does not exist yet reads as empty text and simply leads to another pass. Callers check
        // the returned text again, because a time-out returns too.
        while (clock.elapsed() < timeoutMs) {
            log = ReadLog();
            if (log.contains(text))
                break;
            QThread::msleep(50);
        }
        return log;
    }
    // Gives an empty string when the file cannot be opened, so a check that a text is absent also
    // passes when there is no log.
    QString ReadLog() const
    {
        QFile file(LogFile());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // A new decoder for each read: it keeps state between calls, and a read that catches the
        // console halfway through a character must not affect the next one.
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return utf16(file.readAll());
    }
    // One entry for each recorded box, in the order of the record; an empty list also when no
    // record file exists, which is how a start without boxes may look.
    QStringList Boxes() const
    {
        QFile file(Record());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Keeps what follows the first tab: for "x", tab, "Text" the tab is at 1 and mid(2)
            // gives "Text". Without a tab indexOf gives -1 and the whole line stays. The empty
            // piece after the last line feed is skipped.
            if (!line.isEmpty())
                texts.append(QString::fromUtf8(line.mid(line.indexOf('\t') + 1)));
        }
        return texts;
    }
    // The exit code means something only once the process has finished, hence the wait first; a
    // time-out fails the expectation but still returns a number.
    static int ExitCode(QProcess& process)
    {
        EXPECT_TRUE(process.waitForFinished(kStartTimeoutMs));
        return process.exitCode();
    }

    korvo::test::SettingsSandbox m_sandbox;
    korvo::test::FreshUserFolder m_user;
    // Declared last and so destroyed first, while the sandbox and user folders still exist.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The log text the tests take as the sign that a start got through; its absence shows that a start
// was refused earlier.
const QString kLoaded = QStringLiteral("Configuration loaded");

TEST_F(ConsoleProgram, FirstStartMakesTheConfigurationFolderAndWritesItBack)
{
    // No ConfigPath is given here, so the console has to choose and create the folder itself.
    m_sandbox.writeConfigPathIni("NoSplashscreen=1\r\n");
    QProcess& console = Start();
    EXPECT_TRUE(WaitForLog(kLoaded).contains(kLoaded));
    EXPECT_TRUE(QFileInfo(ConfigFolder()).isDir());
    // configpath.ini became UTF-16 and names the new folder.
    QFile ini(m_sandbox.configPathIni());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Without a fixed byte order the decoder takes it from the byte order mark at the start of the
    // file.
    QStringDecoder utf16(QStringDecoder::Utf16);
    const QString text = utf16(ini.readAll());
    EXPECT_TRUE(text.toLower().contains(QStringLiteral("config01"))) << text.toStdString();
    // The seed files were installed.
    EXPECT_TRUE(
        QFileInfo(m_sandbox.storedData() + QStringLiteral("/xml/KORVO_HARDWARECUSTOM2.XML")).isFile());
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Normal mode")));
    EXPECT_EQ(console.state(), QProcess::Running);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'|').toStdString();
}

TEST_F(ConsoleProgram, SecondStartIsRefusedAndLeavesTheFirstRunning)
{
    m_sandbox.writeConfigPathIni("NoSplashscreen=1\r\n");
    QProcess& first = Start();
    // The second console may start only after the first has loaded; otherwise the two would race
    // and either could be the one refused.
    ASSERT_TRUE(WaitForLog(kLoaded).contains(kLoaded));
    QProcess& second = Start();
    EXPECT_EQ(ExitCode(second), 1);
    EXPECT_EQ(Boxes(),
              QStringList{QStringLiteral("Only one instance of this KORVO can be launched. This current "
                                         "instance will be closed immediately.")});
    EXPECT_EQ(first.state(), QProcess::Running);

    // Once the first is gone (killed, its lock left behind) a start works.
    first.kill();
    first.waitForFinished(5000);
    // The old log already holds the awaited text; left in place, it would end the wait for the
    // third console at once.
    QFile::remove(LogFile());
    QProcess& third = Start();
    EXPECT_TRUE(WaitForLog(kLoaded).contains(kLoaded));
    EXPECT_EQ(third.state(), QProcess::Running);
}

TEST_F(ConsoleProgram, UserInNeitherGroupGetsNoWindow)
{
    m_sandbox.setSystemValue(QStringLiteral("AdministratorGroups"),
                             korvo::registry::RegistryValue::string(QStringLiteral("korvo-no-such-admins")));
    m_sandbox.setSystemValue(QStringLiteral("PowerUserGroups"),
                             korvo::registry::RegistryValue::string(QStringLiteral("korvo-no-such-power")));
    QProcess& console = Start();
    EXPECT_EQ(ExitCode(console), 1);
    EXPECT_EQ(Boxes(),
              QStringList{QStringLiteral("This KORVO can not access to registry. Please connect you as "
                                         "administrator on your PC.")});
    EXPECT_FALSE(ReadLog().contains(kLoaded));
}

TEST_F(ConsoleProgram, ReadOnlyDescriptionFileStopsTheStart)
{
    QDir().mkpath(ConfigFolder());
    m_sandbox.writeConfigPathIni("ConfigPath=config01\r\nNoSplashscreen=1\r\n");
    const QString description = ConfigFolder() + QStringLiteral("/DescCnf.ini");
    korvo::test::writeFileText(description.toStdString(), "[desccnf]\r\n");
    // Done after the text is written, since the test itself could not write the file afterwards.
    QFile::setPermissions(description,
                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QProcess& console = Start();
    EXPECT_EQ(ExitCode(console), 1);
    const QStringList boxes = Boxes();
    // The checks below index the list, so a wrong count has to end the test here.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The file ")));
    EXPECT_TRUE(boxes[0].toUpper().contains(QStringLiteral("/CONFIG01/DESCCNF.INI")))
        << boxes[0].toStdString();
    // The doubled backslash stands for the two characters backslash and n: the record keeps a line
    // break in that form, so a box of two lines remains one line for Boxes.
    EXPECT_TRUE(boxes[0].endsWith(
        QStringLiteral(" is inaccessible.\\nCheck if the read only attribute is not set.")));
}

// The splash pauses the start for its two seconds unless switched off: the
// console's trace journal (switched on here) tells whether the splash was
// shown for its whole pause, as the console measured it.
TEST_F(ConsoleProgram, SplashPausesUnlessSwitchedOff)
{
    m_sandbox.setValue(QString::fromUtf16(korvo::registry::kTraceKey), QStringLiteral("Log"),
                       korvo::registry::RegistryValue::dword(1));
    const QString shown = QStringLiteral("splash screen shown for its pause of 2000 ms");
    for (const bool splash : {false, true}) {
        SCOPED_TRACE(splash ? "with the splash" : "without the splash");
        // Without this the second round would find the text left by the first and not wait for its
        // own console.
        QFile::remove(LogFile());
        m_sandbox.writeConfigPathIni(splash ? "NoSplashscreen=0\r\n" : "NoSplashscreen=1\r\n");
        QProcess& console = Start();
        const QString log = WaitForLog(kLoaded);
        EXPECT_TRUE(log.contains(kLoaded));
        EXPECT_EQ(log.contains(shown), splash) << log.toStdString();
        // Stricter than the line above: with the splash switched off the journal must not mention
        // it at all, not even with another duration.
        EXPECT_EQ(log.contains(QStringLiteral("splash screen")), splash) << log.toStdString();
        // The next round needs this console gone, because a second one running beside it would be
        // refused.
        console.kill();
        console.waitForFinished(5000);
    }
}

TEST_F(ConsoleProgram, DeviceSwitchTurnsTheAdvancedModeOn)
{
    m_sandbox.writeConfigPathIni("NoSplashscreen=1\r\n");
    Start({QStringLiteral("/device")});
    const QString log = WaitForLog(kLoaded);
    EXPECT_TRUE(log.contains(QStringLiteral("Advanced Mode"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Normal mode")));
}

// A program folder with the console's files but no protocol library: the
// first channel of board 2 on protocol 156 cannot open.
TEST_F(ConsoleProgram, WithoutTheProtocolLibraryTheFirstChannelReportsItAndOpensNoWindow)
{
    const std::filesystem::path programs = std::filesystem::path(m_sandbox.root().toStdString()) / "programs";
    std::filesystem::create_directories(programs);
    // The protocol library is left out of the copy. The program itself still runs from the build
    // folder; only the Path value leads it to this one.
    for (const char* name : {"xml", "stored-data"})
        std::filesystem::copy(std::filesystem::path(KORVO_BIN_DIR) / name, programs / name,
                              std::filesystem::copy_options::recursive);
    const QString folder = QString::fromStdString(programs.string());
    m_sandbox.setSystemValue(QStringLiteral("Path"), korvo::registry::RegistryValue::string(folder));
    m_sandbox.writeConfigPathIni("ConfigPath=config01\r\nNoSplashscreen=1\r\n");
    QDir().mkpath(ConfigFolder());
    korvo::test::writeFileText((ConfigFolder() + QStringLiteral("/configuration.ini")).toStdString(),
                               "[Configuration]\r\nModule_type=2\r\nProtocol=156\r\nIP_address=10.0.0.1\r\n");
    QProcess& console = Start();
    WaitForLog(kLoaded);
    const QString expected =
        QStringLiteral("Can not load ") + folder + QStringLiteral("/libKORVO_Protocol.so !");
    QElapsedTimer clock;
    clock.start();
    // The box may be recorded after the log line awaited above, so it gets a wait of its own.
    while (!Boxes().contains(expected) && clock.elapsed() < kStartTimeoutMs)
        QThread::msleep(50);
    // Compares the whole list, so a second box, for instance from another channel, fails the test
    // too.
    EXPECT_EQ(Boxes(), QStringList{expected});
    EXPECT_EQ(console.state(), QProcess::Running);
}

} // namespace
