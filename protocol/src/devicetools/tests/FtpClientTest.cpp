// The FTP client against a real FTP server (pyftpdlib) on a loopback
// address of the test's own and a port the server picks: files both ways
// byte for byte, the one change of directory, every failure code, a cut
// transfer that leaves the older local file whole, and the password in no
// output and no file.

#include "FtpClient.h"

#include "LinkTestSupport.h"

#include "BaseFolders.h"

#include "FtpTestServer.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const QString kConfigFile = QStringLiteral("EipConfData.BIN");
const QString kArchive = QStringLiteral("configuration.apa");
// The local name a fetch gives to the server's EipConfData.BIN. As it differs from the name that
// is sent, a fetch never overwrites the file a put reads.
const QString kUploaded = QStringLiteral("EipConfDataUploaded.BIN");
const std::string kUser = "module";

// Bytes that a text-mode transfer would change: every value, line ends of
// both kinds, a zero byte run, across more than one socket buffer.
Bytes binaryContent(size_t size, unsigned seed)
{
    Bytes bytes(size);
    // 7 and 256 have no common factor, so 256 bytes in a row take every value once before the
    // fixed bytes below go in. The seed shifts the pattern, which makes contents with different
    // seeds differ.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + seed) % 256);
    // The writes reach index 4, so content of 8 bytes or fewer keeps the plain pattern and is not
    // written past its end.
    if (size > 8) {
        bytes[1] = '\r';
        bytes[2] = '\n';
        bytes[3] = '\n';
        bytes[4] = 0;
    }
    return bytes;
}

fs::path pathOf(const QString& text)
{
    return fs::path(text.toStdString());
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits are counted as well.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Where the files of a case lie: the configuration folder, the stored
// data and the folder the server serves.
struct Places
{
    fs::path config;
    fs::path stored;
    fs::path served;
};

// Gives each test its own folder, loopback address and random password. A test lays out its files,
// calls start() to serve the folder and aim the client at the server's port, and then transfers
// with put() and get(). The server's command log, read by commands(), shows what the client really
// sent.
class FtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown still runs, so TearDown has
        // to work without a server.
        if (!korvo::test::HaveFtpServer())
            GTEST_SKIP() << "python3 with pyftpdlib not found; the FTP client is not tested here";
        moduleIp = korvo::test::OwnLoopback(0x7F003C01); // 127.B.60.1
        fs::create_directories(root());
    }
    void TearDown() override
    {
        // The client closes before the server goes away. The port setting lives outside the
        // fixture, so it is put back for the tests that follow.
        FtpClose();
        server.reset();
        SetFtpServerPort(0);
    }

    ::testing::AssertionResult start(const std::string& arguments = "")
    {
        server = std::make_unique<korvo::test::FtpTestServer>(
            korvo::test::Ipv4Text(moduleIp), root().string(), logFile().string(), kUser, password, arguments);
        // Port 0 is how the server object tells that it did not start; the reason goes into the
        // failure text.
        if (server->Port() == 0)
            return ::testing::AssertionFailure() << "the FTP server did not start: " << server->StartError();
        // The server picks its port anew at each start, so the client has to be told before any
        // transfer.
        SetFtpServerPort(server->Port());
        return ::testing::AssertionSuccess();
    }

    fs::path root() const { return folder / "served"; }
    fs::path logFile() const { return folder / "commands.log"; }
    std::string commands() const
    {
        // Without a log the text is empty: a check for an expected command then fails, while one
        // for a forbidden command passes.
        return fs::exists(logFile()) ? korvo::test::readFileText(logFile()) : std::string();
    }
    fs::path configFolder() const { return pathOf(GetConfigPath()); }
    fs::path storedData() const { return pathOf(GetStoredDataPath()); }

    int put(const QString& second, const QString& directory, int& code, const std::string& withPassword = "")
    {
        // An empty argument stands for the fixture's password, so put() cannot be used to try an
        // empty password.
        const std::string given = withPassword.empty() ? password : withPassword;
        return FtpPutFiles(moduleIp, kConfigFile, second, directory, QString::fromStdString(kUser),
                           QString::fromStdString(given), &code);
    }
    int get(const QString& second, const QString& directory, int& code)
    {
        // The remote name comes first and the local name second; GetConfigPath() is the folder the
        // first file is stored in.
        return FtpGetFile(moduleIp, kConfigFile, kUploaded, GetConfigPath(), second, directory,
                          QString::fromStdString(kUser), QString::fromStdString(password), &code);
    }

    // The password stands in no message, box and file the transfers left.
    void expectPasswordNowhere(const std::string& output)
    {
        EXPECT_EQ(output.find(password), std::string::npos) << "in the program's output";
        const QString secret = QString::fromStdString(password);
        for (const QString& text : links.sink.messages + links.sink.boxes)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        // Both the test's folder and the scene's sandbox are searched. The first holds the
        // server's command log, so the log must show PASS without its argument.
        for (const fs::path& place : {folder.path(), pathOf(links.sandbox.root())})
            for (const auto& entry : fs::recursive_directory_iterator(place)) {
                if (!entry.is_regular_file())
                    continue;
                EXPECT_EQ(korvo::test::readFileText(entry.path()).find(password), std::string::npos)
                    << entry.path();
            }
    }

    korvo::test::LinkScene links;
    korvo::test::ScopedTempDir folder;
    // Declared after folder and so destroyed before it: the server never outlives the directory it
    // serves.
    std::unique_ptr<korvo::test::FtpTestServer> server;
    std::string password = korvo::test::RandomPassword();
    quint32 moduleIp = 0;
};

// Each case sends its files, puts short marker contents in place of local copies, fetches the
// files again and compares all bytes. The command log then shows which mode and transfer type were
// used.
TEST_F(FtpClientTest, FilesGoBothWaysByteForByteInActiveBinaryMode)
{
    struct Case
    {
        const char* label;
        QString second;
    };
    const Case cases[] = {{"one file", QString()}, {"with the archive", kArchive}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root());
        fs::create_directories(root());
        // Removed so that the command counts below cover this case alone.
        fs::remove(logFile());
        ASSERT_TRUE(start());
        const Bytes configuration = binaryContent(150000, 3);
        // 70001 is odd, so a transfer in blocks of an even size has to handle a partial last one.
        const Bytes archive = binaryContent(70001, 11);
        korvo::test::writeFileBytes(configFolder() / kConfigFile.toStdString(), configuration);
        korvo::test::writeFileBytes(storedData() / kArchive.toStdString(), archive);

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // A marker value: if it is still there after both calls, neither of them wrote a code.
        int code = -7;
        const int sent = put(c.second, QString(), code);
        // The module's files come back into the configuration folder; an
        // older archive there is replaced.
        korvo::test::writeFileBytes(storedData() / kArchive.toStdString(), binaryContent(10, 99));
        korvo::test::writeFileBytes(configFolder() / kUploaded.toStdString(), binaryContent(20, 98));
        const int fetched = get(c.second, QString(), code);
        // The capture ends before the first check, so that failure messages reach the console and
        // not the captured text.
        const std::string output =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

        EXPECT_EQ(sent, 1);
        EXPECT_EQ(fetched, 1);
        EXPECT_EQ(code, -7) << "a transfer that went through sets no code";
        EXPECT_EQ(korvo::test::readFileBytes(root() / kConfigFile.toStdString()), configuration);
        EXPECT_EQ(korvo::test::readFileBytes(configFolder() / kUploaded.toStdString()), configuration);
        // Without a second name the archive must neither reach the server nor be fetched, so the
        // 10 marker bytes stay in place.
        if (c.second.isEmpty()) {
            EXPECT_FALSE(fs::exists(root() / kArchive.toStdString()));
            EXPECT_EQ(korvo::test::readFileBytes(storedData() / kArchive.toStdString()),
                      binaryContent(10, 99));
        } else {
            EXPECT_EQ(korvo::test::readFileBytes(root() / kArchive.toStdString()), archive);
            EXPECT_EQ(korvo::test::readFileBytes(storedData() / kArchive.toStdString()), archive);
        }
        const std::string log = commands();
        EXPECT_NE(log.find("USER module\nPASS\n"), std::string::npos) << log;
        // In active mode the client announces a data connection for each file with PORT. One file
        // sent and fetched makes 2, two files make 4.
        EXPECT_EQ(countOf(log, "PORT "), c.second.isEmpty() ? 2u : 4u) << log;
        EXPECT_NE(log.find("TYPE I\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("TYPE A"), std::string::npos) << log;
        EXPECT_EQ(log.find("CWD"), std::string::npos) << "an empty directory is no change: " << log;
        // EPRT and PASV are the other ways to set up a data connection; their absence, with the
        // PORT count, pins plain active mode.
        EXPECT_EQ(log.find("EPRT"), std::string::npos) << log;
        EXPECT_EQ(log.find("PASV"), std::string::npos) << log;
        EXPECT_NE(log.find("STOR EipConfData.BIN\n"), std::string::npos) << log;
        EXPECT_NE(log.find("RETR EipConfData.BIN\n"), std::string::npos) << log;
        EXPECT_TRUE(links.sink.boxes.isEmpty());
        expectPasswordNowhere(output);
        // The server has to be gone before the next case deletes and rebuilds the folder it
        // serves.
        server.reset();
    }
}

TEST_F(FtpClientTest, TheDirectoryIsMadeCurrentByOneCommandAsGiven)
{
    // The blank and the slash show that the directory travels as one argument: it is not cut at
    // the blank and not entered level by level.
    const std::string directory = "Config Files/eip";
    fs::create_directories(root() / directory);
    ASSERT_TRUE(start());
    const Bytes configuration = binaryContent(4000, 5);
    const Bytes archive = binaryContent(3001, 6);
    korvo::test::writeFileBytes(configFolder() / kConfigFile.toStdString(), configuration);
    korvo::test::writeFileBytes(storedData() / kArchive.toStdString(), archive);
    int code = 0;
    ASSERT_EQ(put(kArchive, QString::fromStdString(directory), code), 1) << code;
    EXPECT_EQ(korvo::test::readFileBytes(root() / directory / kConfigFile.toStdString()), configuration);
    EXPECT_EQ(korvo::test::readFileBytes(root() / directory / kArchive.toStdString()), archive);
    // A file in the served root would mean that the change of directory had no effect on the
    // transfer.
    EXPECT_FALSE(fs::exists(root() / kConfigFile.toStdString()));
    const std::string sending = commands();
    // Two files but one CWD: the directory is set once and holds for both transfers.
    EXPECT_EQ(countOf(sending, "CWD"), 1u) << sending;
    EXPECT_NE(sending.find("CWD Config Files/eip\n"), std::string::npos) << sending;

    // Clearing the log between the transfers makes the next count cover the fetch alone.
    fs::remove(logFile());
    ASSERT_EQ(get(kArchive, QString::fromStdString(directory), code), 1) << code;
    EXPECT_EQ(korvo::test::readFileBytes(configFolder() / kUploaded.toStdString()), configuration);
    const std::string fetching = commands();
    EXPECT_EQ(countOf(fetching, "CWD"), 1u) << fetching;
    EXPECT_NE(fetching.find("RETR configuration.apa\n"), std::string::npos) << fetching;
}

// Each row prepares files, starts a server with its own arguments, runs one put or get and names
// the code it expects. The checks after it are shared: older local files stay whole, no stray file
// is left, no box is shown and the password appears nowhere.
TEST_F(FtpClientTest, EachFailureHasItsCode)
{
    enum class Operation { Put, Get };
    struct Case
    {
        const char* label;
        std::string serverArguments;
        Operation operation;
        QString directory;
        QString second;
        // Runs after the folders are emptied and before the server starts, so it decides which
        // files the transfer finds.
        std::function<void(const Places&)> prepare;
        int expected;
        // Last and with a default, so that just the row that needs it has to name it.
        bool wrongPassword = false;
    };
    const auto localFiles = [](const Places& test) {
        // 200000 bytes are far more than the 10000 at which the drop options cut the data, so the
        // cut falls inside the file. The remote files below have the same size for the same
        // reason.
        korvo::test::writeFileBytes(test.config / kConfigFile.toStdString(), binaryContent(200000, 1));
        korvo::test::writeFileBytes(test.stored / kArchive.toStdString(), binaryContent(200000, 2));
    };
    const auto remoteFiles = [](const Places& test) {
        korvo::test::writeFileBytes(test.served / kConfigFile.toStdString(), binaryContent(200000, 1));
        korvo::test::writeFileBytes(test.served / kArchive.toStdString(), binaryContent(200000, 2));
    };
    const Case cases[] = {
        {"a directory the user may not enter", "--refuse locked", Operation::Put, QStringLiteral("locked"),
         QString(),
         [&](const Places& test) {
             // The local files are there, so the refused directory is the one thing that can make
             // this put fail.
             localFiles(test);
             fs::create_directories(test.served / "locked");
         },
         kFtpDirectoryError},
        {"a directory that is not there", "", Operation::Get, QStringLiteral("nowhere"), QString(),
         remoteFiles, kFtpDirectoryError},
        {"control characters in the directory", "", Operation::Put,
         QStringLiteral("x\r\nDELE EipConfData.BIN"), QString(), localFiles, kFtpDirectoryError},
        {"a wrong password", "", Operation::Put, QString(), QString(), localFiles, kFtpConnectionError, true},
        {"no first local file", "", Operation::Put, QString(), kArchive,
         [](const Places& test) {
             // The second file exists, so the code must point at the first one.
             korvo::test::writeFileBytes(test.stored / kArchive.toStdString(), binaryContent(10, 2));
         },
         kFtpSendFirstError},
        {"no second local file", "", Operation::Put, QString(), kArchive,
         [](const Places& test) {
             // The first file can be sent, so the failure must be reported for the second one.
             korvo::test::writeFileBytes(test.config / kConfigFile.toStdString(), binaryContent(10, 1));
         },
         kFtpSendSecondError},
        {"no first remote file", "", Operation::Get, QString(), kArchive,
         [](const Places& test) {
             // The archive is on the server, which leaves the first file as the one that cannot be
             // fetched.
             korvo::test::writeFileBytes(test.served / kArchive.toStdString(), binaryContent(10, 2));
         },
         kFtpFetchFirstError},
        {"no second remote file", "", Operation::Get, QString(), kArchive,
         [](const Places& test) {
             // The first fetch succeeds here, and the code must still tell of the second.
             korvo::test::writeFileBytes(test.served / kConfigFile.toStdString(), binaryContent(10, 1));
         },
         kFtpFetchSecondError},
        {"the data cut during a send", "--drop-stor-after 10000", Operation::Put, QString(), QString(),
         localFiles, kFtpSendFirstError},
        {"the data cut during a fetch", "--drop-retr-after 10000", Operation::Get, QString(), QString(),
         remoteFiles, kFtpFetchFirstError},
        {"the data of the second file cut during a fetch", "--drop-retr-after 10000", Operation::Get,
         QString(), kArchive,
         [](const Places& test) {
             // 5000 bytes stay below the cut at 10000, so the first file arrives whole; the 200000
             // bytes of the next one go past it and break off.
             korvo::test::writeFileBytes(test.served / kConfigFile.toStdString(), binaryContent(5000, 1));
             korvo::test::writeFileBytes(test.served / kArchive.toStdString(), binaryContent(200000, 2));
             // These 300 older bytes are what the broken fetch of the archive has to leave
             // untouched.
             korvo::test::writeFileBytes(test.stored / kArchive.toStdString(), binaryContent(300, 77));
         },
         kFtpFetchSecondError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root());
        fs::create_directories(root());
        // remove_all takes files and folders alike and accepts a missing path, so every row starts
        // from the same state.
        for (const fs::path& file :
             {configFolder() / kConfigFile.toStdString(), configFolder() / kUploaded.toStdString(),
              storedData() / kArchive.toStdString()})
            fs::remove_all(file);
        fs::remove(logFile());
        c.prepare(Places{configFolder(), storedData(), root()});
        // What the user had before: a fetch that fails must leave it whole.
        const Bytes older = binaryContent(777, 42);
        // Written after prepare, so this older upload is there in every row, the put rows
        // included.
        korvo::test::writeFileBytes(configFolder() / kUploaded.toStdString(), older);
        // Noted before the transfer, because some rows have a local archive and others do not, and
        // the check below serves both.
        const bool hadArchive = fs::exists(storedData() / kArchive.toStdString());
        const Bytes olderArchive =
            hadArchive ? korvo::test::readFileBytes(storedData() / kArchive.toStdString()) : Bytes();
        ASSERT_TRUE(start(c.serverArguments));

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = 0;
        // The wrong password ends with the real one, so the search for the real one below would
        // also find the wrong one in any output or file.
        const int result = c.operation == Operation::Put
                               ? put(c.second, c.directory, code, c.wrongPassword ? "wrong" + password : "")
                               : get(c.second, c.directory, code);
        const std::string output =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

        EXPECT_EQ(result, 0);
        EXPECT_EQ(code, c.expected);
        const fs::path archive = storedData() / kArchive.toStdString();
        // The first file is compared with what the server holds: 10 bytes in the row without a
        // second remote file, 5000 in the row with the cut.
        if (c.expected == kFtpFetchSecondError) {
            // The first file came whole; the second left what was there.
            EXPECT_EQ(korvo::test::readFileBytes(configFolder() / kUploaded.toStdString()),
                      korvo::test::readFileBytes(root() / kConfigFile.toStdString()));
            EXPECT_EQ(fs::exists(archive), hadArchive);
            if (hadArchive) {
                EXPECT_EQ(korvo::test::readFileBytes(archive), olderArchive);
            }
        } else {
            // In every other row, put or get, the 777 older bytes must still be there.
            EXPECT_EQ(korvo::test::readFileBytes(configFolder() / kUploaded.toStdString()), older)
                << "the older local file was touched";
        }
        if (c.operation == Operation::Get) {
            // No half-written file is left beside the older ones.
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(configFolder()))
                names.push_back(entry.path().filename().string());
            // No get row prepares anything in the configuration folder, so the older or replaced
            // upload is the one name allowed; a leftover temporary file would add another.
            EXPECT_EQ(names, std::vector<std::string>{kUploaded.toStdString()});
        }
        const std::string log = commands();
        // One directory holds a line break followed by a DELE command. Sent as given, it would
        // reach the server as two commands, so neither DELE nor, in that row, CWD may show up.
        EXPECT_EQ(log.find("DELE"), std::string::npos) << log;
        if (c.expected == kFtpDirectoryError && c.directory.contains(u'\r')) {
            EXPECT_EQ(log.find("CWD"), std::string::npos)
                << "a directory with control characters was sent: " << log;
        }
        EXPECT_TRUE(links.sink.boxes.isEmpty()) << links.sink.boxes.join(u'|').toStdString();
        expectPasswordNowhere(output);
        server.reset();
    }
}

TEST_F(FtpClientTest, NothingListeningIsAConnectionError)
{
    ASSERT_TRUE(start());
    // The port is noted while the server still exists, and the client stays aimed at it after the
    // server has gone.
    const quint16 port = server->Port();
    server.reset();
    SetFtpServerPort(port);
    // The local file exists, so the missing server is the only reason left for the put to fail.
    korvo::test::writeFileBytes(configFolder() / kConfigFile.toStdString(), binaryContent(10, 1));
    int code = 0;
    EXPECT_EQ(put(QString(), QString(), code), 0);
    EXPECT_EQ(code, kFtpConnectionError);
    // Cleared so that the check after the fetch cannot pass on the code left by the put.
    code = 0;
    EXPECT_EQ(get(QString(), QString(), code), 0);
    EXPECT_EQ(code, kFtpConnectionError);
}

TEST_F(FtpClientTest, ALocalFileThatCannotBeReplacedIsNamedAndTheFetchFails)
{
    korvo::test::writeFileBytes(root() / kConfigFile.toStdString(), binaryContent(100, 1));
    // A folder in the place of the file: nothing can be renamed over it.
    const fs::path blocked = configFolder() / kUploaded.toStdString();
    // The inner folder keeps the blocking one from being empty, so it cannot be cleared away by a
    // plain delete either.
    fs::create_directories(blocked / "inside");
    ASSERT_TRUE(start());
    int code = 0;
    EXPECT_EQ(get(QString(), QString(), code), 0);
    EXPECT_EQ(code, kFtpFetchFirstError);
    const QString path = GetConfigPath() + kUploaded;
    // Exactly one box is expected, with the full local path. The file name is joined directly, so
    // the configuration path must end with its separator.
    EXPECT_EQ(
        links.sink.boxes,
        QStringList{QStringLiteral("Impossible to delete %1. Please delete this file and retry.").arg(path)});
    // What stood in the way must survive the failed fetch with its contents.
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
}

TEST_F(FtpClientTest, AConnectionIsOpenedAndClosedOnItsOwn)
{
    ASSERT_TRUE(start());
    const QString address = QString::fromStdString(korvo::test::Ipv4Text(moduleIp));
    EXPECT_TRUE(FtpConnect(address, QString::fromStdString(kUser), QString::fromStdString(password)));
    FtpClose();
    // A second close finds no connection and must do no harm, as TearDown also closes after tests
    // that closed already.
    FtpClose();
    EXPECT_FALSE(FtpConnect(address, QString::fromStdString(kUser), QStringLiteral("wrong")));
    // Texts that name no server do not reach the network.
    EXPECT_FALSE(FtpConnect(QString(), QString::fromStdString(kUser), QString::fromStdString(password)));
    EXPECT_FALSE(FtpConnect(QStringLiteral("bad host["), QString::fromStdString(kUser),
                            QString::fromStdString(password)));
    const std::string log = commands();
    // Two logins reach the server: the good one and the one with the wrong password. The empty and
    // the malformed address must add none.
    EXPECT_EQ(countOf(log, "USER module"), 2u) << log;
}

// Needs no server and so does not use the fixture, which would skip it where the FTP server is
// missing.
TEST(FtpClientFolders, TheArchiveFolderIsTheStoredDataFolderWithItsSeparator)
{
    korvo::test::LinkScene links;
    // The old text must be replaced, not added to.
    QString folder = QStringLiteral("old");
    const int position = GetConfigDirectory(folder);
    EXPECT_EQ(folder, GetStoredDataPath());
    ASSERT_TRUE(folder.endsWith(u'/'));
    // The result is the index of the closing separator: for a folder text of 12 characters it is
    // 11.
    EXPECT_EQ(position, folder.size() - 1);
}

} // namespace
