// The configuration transfer end to end: the Python EtherNet/IP test device
// stands in for the module on a loopback address of this test process, with
// the tests' FTP server (pyftpdlib) on the same address, the driver online
// and the FTP dialog answered by a fake. A download sends the module's file
// and the backup archive that the configuration manager writes (judged by an
// independent reader of the archive layout) and has the module reset once;
// uploads and verifies fetch the files back. Without the network: the values
// the dialog is offered, and the password kept out of every text and file.

#include "CConfigTransfer.h"
#include "COnlineSession.h"

#include "FtpClient.h"

#include "UserConfigScene.h"

#include "BaseConfigModel.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CAppHostInterface.h"
#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "EipTestDevice.h"
#include "FtpTestServer.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#ifndef KORVO_FAILING_CONFIGMANAGER_DIR
#error "the folder of the failing configuration manager is given by the test target"
#endif

namespace {

namespace fs = std::filesystem;

const QString kModuleFile = QStringLiteral("EipConfData.BIN");
const QString kArchive = QStringLiteral("configuration.apa");
// Also serves as a folder text without any separator, from which no configuration name can be
// taken.
const QString kConfigName = QStringLiteral("CONFIG01");

// Host-order address 127.B.block.host of this process's block.
quint32 transferLoopback(quint32 block, quint32 host)
{
    // The block goes into the third byte and the host into the last: block 60 and host 2 make
    // 0x7F003C02, to which OwnLoopback adds this process's part. Tests use different blocks, so
    // their modules do not share an address.
    return korvo::test::OwnLoopback(0x7F000000u | (block << 8) | host);
}

QString dotted(quint32 hostOrder)
{
    return QString::fromStdString(korvo::test::Ipv4Text(hostOrder));
}

const ST_LOAD_ROW& objectRowNamed(QStringView name)
{
    // Both the kind and the name have to match, so a row of another kind with the same name is
    // passed over. A missing row throws, which fails the test instead of letting it run without
    // the object.
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == name)
            return row;
    throw std::logic_error("no such load row");
}

// The online session and the transfer as the library's load builds them at
// their rows, ended as the unload ends them.
class LoadedTransfer
{
public:
    // The loop follows kRows, so the online session is constructed before the transfer.
    LoadedTransfer()
    {
        InstallOnlineSession();
        InstallConfigTransfer();
        for (const char16_t* row : kRows)
            GetRowObject(objectRowNamed(row)).m_pfnConstruct();
    }
    // Goes offline while both objects still exist, then destroys them, and at last clears the
    // selected adapter, which is a setting of the whole process.
    ~LoadedTransfer()
    {
        GoOffline();
        for (const char16_t* row : kRows)
            GetRowObject(objectRowNamed(row)).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }
    LoadedTransfer(const LoadedTransfer&) = delete;
    LoadedTransfer& operator=(const LoadedTransfer&) = delete;
    // Asks for the current transfer object at each use instead of keeping a pointer to it.
    CConfigTransfer* operator->() const { return GetConfigTransfer(); }

private:
    static constexpr const char16_t* kRows[] = {u"online session", u"configuration transfer"};
};

// The FTP dialog: records what it is offered, then answers as told (no
// answer: Cancel).
struct FakeFtpDialog : CDeviceDialogService
{
    // What the fake user types: the values that replace the offered fields when the dialog is
    // accepted. The archive box is ticked unless a test changes it.
    struct Answer
    {
        quint32 ip = 0;
        QString user;
        QString password;
        QString directory;
        int archive = 1;
    };

    // The service pointer is global, so the fake registers itself for its own lifetime and leaves
    // null behind.
    FakeFtpDialog() { SetDeviceDialogService(this); }
    ~FakeFtpDialog() override { SetDeviceDialogService(nullptr); }
    FakeFtpDialog(const FakeFtpDialog&) = delete;
    FakeFtpDialog& operator=(const FakeFtpDialog&) = delete;

    // The other two dialogs answer 2, the same result RunFtp gives for Cancel.
    int RunTopicName(QString&, quint32) override { return 2; }
    int RunChooseAdapter() override { return 2; }
    int RunFtp(int mode, FtpDialogFields& fields) override
    {
        modes.push_back(mode);
        // The copy must be taken before the answer is written into fields; otherwise offered would
        // hold what was typed instead of what the transfer proposed.
        offered.push_back(fields);
        // Cancelling returns before any field is touched.
        if (!answer)
            return 2;
        fields.dwModuleIp = answer->ip;
        fields.strUserName = answer->user;
        fields.strPassword = answer->password;
        fields.strFtpDirectory = answer->directory;
        fields.bArchive = answer->archive;
        return 1;
    }

    std::optional<Answer> answer;
    // Grows in step with offered, one entry per dialog. clearHost does not empty either list, so
    // tests look at the front, the back or the full count.
    std::vector<int> modes;
    std::vector<FtpDialogFields> offered;
};

// Records the wait cursor going on and off.
struct CursorHost : CAppHostInterface
{
    // Takes the place of the current host and puts it back on destruction, so it must be destroyed
    // before the host it replaced.
    explicit CursorHost(CAppHostInterface* former) : m_former(former) { CAppHostInterface::SetPtr(this); }
    ~CursorHost() { CAppHostInterface::SetPtr(m_former); }
    CursorHost(const CursorHost&) = delete;
    CursorHost& operator=(const CursorHost&) = delete;
    bool IsKeyDown(Key) override { return false; }
    int RunSheet(CAppSheet&) override { return 2; }
    // Written as 1 and 0 so that one balanced use of the cursor reads {1, 0}; a cursor left on
    // would show as {1}.
    void SetWaitCursor(bool on) override { changes.append(on ? 1 : 0); }

    QList<int> changes;

private:
    CAppHostInterface* m_former;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one, so tests that care about
    // absence ask for existence separately.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folder first, because a name such as EDS/... points into a folder that
    // may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test goes
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The program's exit code, or -1 when it did not run to its end.
int runJudge(const QString& program, const QStringList& arguments, QString& output)
{
    QProcess process;
    // Merges the error output into the normal output, so a judge's complaint appears in the
    // failure text of the test.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A judge that cannot start, crashes or runs longer than 60 seconds gives -1 and leaves output
    // as it was. No caller expects -1, so it counts as a failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

// Gives each test a configuration scene, a loaded transfer and a fake dialog. Members are built in
// the order of their declaration and destroyed in reverse, so the transfer starts on an existing
// scene and ends before it, and the dialog is unregistered first of all.
class ConfigTransferTest : public ::testing::Test
{
protected:
    // Undoes the process-wide settings a test may have changed. The hardware record must be
    // dropped here, since it can be a local variable of a test body that has already ended, and
    // the members are destroyed after this.
    void TearDown() override
    {
        SetHardwareCustom(nullptr);
        SetConfigManagerFolder(QString());
        ReadConfigFolder();
    }
    void clearHost()
    {
        // Tests compare the whole list of boxes, so what an earlier case or the set-up left behind
        // has to go first.
        sink().messages.clear();
        sink().levels.clear();
        sink().boxes.clear();
        sink().boxStyles.clear();
    }
    korvo::test::RecordingSink& sink() { return scene.links.sink; }
    QString configFile(const QString& name) const { return JoinFolder(GetConfigPath(), name); }
    QString storedFile(const QString& name) const { return JoinFolder(GetStoredDataPath(), name); }
    // Replaces the module address in the scene's TCPIP group, whether or not one was there. The
    // bytes are given from the most significant on: {10, 1, 2, 3} is later offered as 0x0A010203.
    void setModuleAddress(std::initializer_list<quint8> bytes)
    {
        CAppParamGroup* tcpip = nullptr;
        ASSERT_TRUE(scene.root()->GetAt<CAppParamGroup>(QStringLiteral("TCPIP"), tcpip) && tcpip);
        tcpip->RemoveParam(QStringLiteral("GEN_IPADDR"));
        auto* address = new CAppParamAddress(QStringLiteral("GEN_IPADDR"));
        // The number of parts is set before GetData is written to, so that the loop writes into an
        // address that already has its length.
        address->SetPartNumber(int(bytes.size()));
        int index = 0;
        for (quint8 byte : bytes)
            address->GetData()[index++] = char(byte);
        tcpip->SetAt(QStringLiteral("GEN_IPADDR"), address);
    }
    // Every text the user or the output was given, and every file below the
    // stored-data folder: none holds the secret.
    void expectNowhere(const QString& secret)
    {
        for (const QString& text : sink().messages + sink().boxes)
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
        // Hidden files and subfolders are included, so a secret left in a less visible place is
        // found as well.
        QDirIterator files(GetStoredDataPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            EXPECT_FALSE(fileBytes(path).contains(secret.toUtf8())) << path.toStdString();
            // Searches for the UTF-16 form too, two bytes per code unit: a text written that way
            // would escape the UTF-8 search above.
            EXPECT_FALSE(fileBytes(path).contains(
                QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)))
                << path.toStdString();
        }
    }

    korvo::test::UserConfigScene scene;
    LoadedTransfer transfer;
    FakeFtpDialog dialog;
};

// The module on 127.B.block.2: the test device and an FTP server on the
// same address; the driver online on 127.B.block.1.
class ConfigTransferModuleTest : public ConfigTransferTest
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so startModule is not reached
        // without the server.
        if (!korvo::test::HaveFtpServer())
            GTEST_SKIP() << "python3 with pyftpdlib not found; the transfer is not tested here";
    }
    void TearDown() override
    {
        // The port is a process-wide setting, taken back so that a later test does not aim at this
        // test's server.
        SetFtpServerPort(0);
        ConfigTransferTest::TearDown();
    }
    // Brings up the module in the order the parts depend on each other: the device, the folder to
    // be served, the FTP server, its port, the adapter and then the online session. Tests call it
    // first, because it also fills dialog.answer with a login that works.
    void startModule(quint32 block)
    {
        moduleIp = transferLoopback(block, 2);
        module = std::make_unique<korvo::test::EipTestDevice>("--address " + korvo::test::Ipv4Text(moduleIp) +
                                                              " --time-limit 120");
        ASSERT_TRUE(module->Ready()) << module->ReadyLine();
        // The served folder has to exist before the server is started on it.
        fs::create_directories(served());
        ftp = std::make_unique<korvo::test::FtpTestServer>(korvo::test::Ipv4Text(moduleIp), served().string(),
                                                           log().string(), "module", password);
        ASSERT_NE(ftp->Port(), 0) << ftp->StartError();
        SetFtpServerPort(ftp->Port());
        // The adapter address is passed in network byte order, whereas moduleIp and the dialog's
        // address stay in host order. Host 1 of the block is the driver, host 2 the module.
        SetSelectedAdapterIp(htonl(transferLoopback(block, 1)));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << sink().boxes.join(u'|').toStdString();
        dialog.answer = FakeFtpDialog::Answer{moduleIp, QStringLiteral("module"),
                                              QString::fromStdString(password), QString(), 1};
        // Drops whatever going online reported, so the boxes a test sees come from its own
        // transfer.
        clearHost();
    }
    // The configuration's folder as a save leaves it: the module's file, the
    // channel file and the copy of the configuration's EDS files.
    void writeConfiguration()
    {
        // Four files are written in all, which is the number of entries the archive reader has to
        // report after a download.
        writeBytes(configFile(kModuleFile), savedModuleFile);
        writeBytes(configFile(QStringLiteral("EipIOBinV2.10")), QByteArray("\x0A\x00\x01\x02channel", 11));
        writeBytes(configFile(QStringLiteral("EDS/0001000C00010100.eds")),
                   "[File]\r\nDescText = \"one\";\r\n");
        writeBytes(configFile(QStringLiteral("EDS/0001000C00020100.eds")),
                   "[File]\r\nDescText = \"two\";\r\n");
    }
    fs::path served() const { return folder / "served"; }
    fs::path log() const { return folder / "commands.log"; }
    QString servedFile(const QString& name) const
    {
        return QString::fromStdString((served() / name.toStdString()).string());
    }
    // Every command the server received; empty before the first.
    QString serverLog() const
    {
        return fs::exists(log()) ? QString::fromStdString(korvo::test::readFileText(log())) : QString();
    }
    // Asks the running device for its statistics at each call. The count comes back as text, hence
    // the comparisons with "1" and "0".
    std::string resets() const { return korvo::test::JsonMemberText(module->Control("stats"), "resets"); }

    // Declared before the device and the server, so it is removed after both have ended.
    korvo::test::ScopedTempDir folder;
    std::unique_ptr<korvo::test::EipTestDevice> module;
    std::unique_ptr<korvo::test::FtpTestServer> ftp;
    // Used for the server's login and as the text that expectNowhere searches for.
    std::string password = korvo::test::RandomPassword();
    quint32 moduleIp = 0;
    // The length is given because the content holds zero bytes, which would otherwise end it after
    // the first byte: 14 binary bytes and the 6 letters of "module" make 20.
    const QByteArray savedModuleFile =
        QByteArray("\x0A\x00\x00\x00\x2A\x00\x00\x00\x10\x20\x30\x40\xFF\x00module", 20);
};

// Follows one download from the offered fields to the module's reset. The results are judged by
// separate programs, so an error shared by the writing and the reading side of the library would
// not hide itself.
TEST_F(ConfigTransferModuleTest, ADownloadWithTheArchiveSendsBothFilesAndResetsTheModuleOnce)
{
    startModule(60);
    writeConfiguration();
    // Installed after the module is up, so changes holds just the cursor calls of the download.
    CursorHost cursor(CAppHostInterface::GetPtr());
    EXPECT_EQ(transfer->Download(), 1) << sink().boxes.join(u'|').toStdString();

    // Asserted rather than expected: the next lines use offered.front(), which needs at least one
    // recorded dialog.
    ASSERT_EQ(dialog.modes, std::vector<int>{kFtpDialogDownload});
    EXPECT_EQ(dialog.offered.front().strFileName, kModuleFile);
    EXPECT_EQ(dialog.offered.front().strArchiveName, kArchive);
    EXPECT_EQ(dialog.offered.front().bArchive, 1);
    QString output;
    // cmp ends with 0 when the files are identical, and its message names the first difference
    // otherwise.
    EXPECT_EQ(runJudge(QStringLiteral("cmp"), {configFile(kModuleFile), servedFile(kModuleFile)}, output), 0)
        << output.toStdString();
    EXPECT_EQ(runJudge(QStringLiteral("python3"),
                       {QStringLiteral(KORVO_SOURCE_DIR "/configmanager/tests/apa_reader.py"),
                        servedFile(kArchive), GetConfigPath(), kConfigName},
                       output),
              0)
        << output.toStdString();
    // The module's file, the channel file and the two EDS files make the four entries. Checking
    // the count as well as the exit code rules out an archive that matches but is incomplete.
    EXPECT_EQ(output.trimmed(), QStringLiteral("4 entries match the folder"));
    // Two files were sent, yet the module is to be reset once, not once per file.
    EXPECT_EQ(resets(), "1");
    EXPECT_FALSE(QFileInfo::exists(storedFile(kArchive))) << "the archive is left in the stored-data folder";
    EXPECT_EQ(cursor.changes, (QList<int>{1, 0}));
    EXPECT_TRUE(sink().boxes.isEmpty()) << sink().boxes.join(u'|').toStdString();
    expectNowhere(QString::fromStdString(password));
}

TEST_F(ConfigTransferModuleTest, WithoutTheArchiveBoxTheFileGoesAlone)
{
    startModule(61);
    writeConfiguration();
    dialog.answer->archive = 0;
    EXPECT_EQ(transfer->Download(), 1) << sink().boxes.join(u'|').toStdString();
    EXPECT_EQ(fileBytes(servedFile(kModuleFile)), savedModuleFile);
    EXPECT_FALSE(QFileInfo::exists(servedFile(kArchive)));
    // The missing file alone would not show whether a transfer of the archive was tried and
    // failed; the server's log shows that it was not even named.
    EXPECT_FALSE(serverLog().contains(kArchive)) << serverLog().toStdString();
    EXPECT_FALSE(QFileInfo::exists(storedFile(kArchive)));
    EXPECT_EQ(resets(), "1");
}

// Runs five ways in which a download ends early. The log and the reset count are checked once
// after the loop, so they cover the cases together.
TEST_F(ConfigTransferModuleTest, ADownloadStoppedBeforeTheTransferSendsNothingAndLeavesNoArchive)
{
    startModule(62);
    writeConfiguration();
    const QString noArchive = QStringLiteral("Error during configuration.apa creation on disk.");
    korvo::test::ScopedTempDir emptyFolder;
    struct Case
    {
        const char* label;
        std::optional<FakeFtpDialog::Answer> answer;
        QString configFolder;
        QString configManagerFolder;
        const char* failingMode;
        QStringList boxes;
    };
    // The cases copy dialog.answer while it still holds the accepted login; the loop overwrites
    // it, starting with none for the cancelled case. An empty configuration folder means the
    // scene's own is kept. A cancelled dialog expects no box at all, the other cases exactly one.
    const std::vector<Case> cases = {
        {"cancelled", std::nullopt, QString(), QString(), nullptr, {}},
        {"a configuration folder without separator",
         dialog.answer,
         kConfigName,
         QString(),
         nullptr,
         {QStringLiteral("Error in configuration name.")}},
        {"the backup fails after writing part of the archive",
         dialog.answer,
         QString(),
         QStringLiteral(KORVO_FAILING_CONFIGMANAGER_DIR),
         "result",
         {noArchive}},
        {"the backup says it wrote the archive but sets its error word",
         dialog.answer,
         QString(),
         QStringLiteral(KORVO_FAILING_CONFIGMANAGER_DIR),
         "word",
         {noArchive}},
        {"no configuration manager",
         dialog.answer,
         QString(),
         QString::fromStdString(emptyFolder.path().string()),
         nullptr,
         {noArchive}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clearHost();
        dialog.answer = c.answer;
        if (!c.configFolder.isEmpty())
            SetConfigFolder(c.configFolder);
        // Set in each round, also when empty, so that the folder of the previous case does not
        // carry over.
        SetConfigManagerFolder(c.configManagerFolder);
        // The failing configuration manager is told through the environment how to fail; the
        // variable is removed right after the call, so the next case starts without it.
        if (c.failingMode)
            qputenv("KORVO_FAILING_BACKUP", c.failingMode);
        EXPECT_EQ(transfer->Download(), 0);
        qunsetenv("KORVO_FAILING_BACKUP");
        // Puts back the configuration folder that a case may have replaced, before the next round
        // begins.
        ReadConfigFolder();
        EXPECT_EQ(sink().boxes, c.boxes);
        // Matters most for the case whose backup stops after writing part of the archive: that
        // remainder has to be gone as well.
        EXPECT_FALSE(QFileInfo::exists(storedFile(kArchive)))
            << "an archive is left in the stored-data folder";
    }
    // The log belongs to the server, not to one case, so an empty text here means that none of the
    // five rounds sent a command.
    EXPECT_EQ(serverLog(), QString()) << "something reached the module";
    EXPECT_EQ(resets(), "0");
}

// Uploads twice, first with the archive and then without it. The module's own content differs from
// anything in the configuration folder, so a match proves that the bytes came from the server.
TEST_F(ConfigTransferModuleTest, AnUploadFetchesTheModulesFileAndTheArchiveWhenAsked)
{
    startModule(63);
    // Zero and non-ASCII bytes show that the transfer is binary; the length is given because of
    // the zero byte.
    const QByteArray moduleFile("module's own \x00\x01\x02", 16);
    const QByteArray archive("archive of the module \xFF", 23);
    writeBytes(servedFile(kModuleFile), moduleFile);
    writeBytes(servedFile(kArchive), archive);
    const QString uploaded = configFile(QStringLiteral("EipConfDataUploaded.BIN"));
    CursorHost cursor(CAppHostInterface::GetPtr());

    transfer->Upload();
    ASSERT_EQ(dialog.modes, std::vector<int>{kFtpDialogUpload});
    EXPECT_EQ(dialog.offered.front().strFileName, QStringLiteral("EipConfDataUploaded.BIN"));
    EXPECT_EQ(dialog.offered.front().strArchiveName, kArchive);
    QString storedData = GetStoredDataPath();
    // The stored-data path ends in a separator, which the message leaves out.
    storedData.chop(1);
    EXPECT_EQ(sink().boxes,
              QStringList{QStringLiteral("EipConfDataUploaded.BIN uploaded in the configuration "
                                         "directory. Configuration.apa uploaded in %1.")
                              .arg(storedData)});
    EXPECT_EQ(fileBytes(uploaded), moduleFile);
    EXPECT_EQ(fileBytes(storedFile(kArchive)), archive);
    EXPECT_EQ(cursor.changes, (QList<int>{1, 0}));

    clearHost();
    // Both fetched files are deleted, so the second round cannot pass on what the first one left.
    QFile::remove(uploaded);
    QFile::remove(storedFile(kArchive));
    dialog.answer->archive = 0;
    transfer->Upload();
    EXPECT_EQ(sink().boxes, QStringList{QStringLiteral(
                                "EipConfDataUploaded.BIN uploaded in the configuration directory.")});
    EXPECT_EQ(fileBytes(uploaded), moduleFile);
    EXPECT_FALSE(QFileInfo::exists(storedFile(kArchive)));
    expectNowhere(QString::fromStdString(password));
}

// Each case breaks one step of the upload and expects one box made of the module's address and the
// reason. In the second case the module's file is there and the archive is what fails.
TEST_F(ConfigTransferModuleTest, AFailedUploadNamesTheModuleAndTheReason)
{
    startModule(64);
    const QString from = QStringLiteral("Impossible to get configuration from %1. ").arg(dotted(moduleIp));
    struct Case
    {
        const char* label;
        bool moduleFile;
        bool archive;
        bool wrongPassword;
        QString reason;
    };
    const Case cases[] = {
        {"no module file", false, true, false, QStringLiteral("Error uploading EipConfData.BIN.")},
        {"no archive", true, false, false, QStringLiteral("Error uploading configuration.apa.")},
        {"the login refused", true, true, true, QStringLiteral("Connection error.")},
    };
    // Keeps the working login, because the case with the refused login changes the answer in
    // place.
    const FakeFtpDialog::Answer right = *dialog.answer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clearHost();
        // Both files are removed and then written as the case wants them, so the order of the
        // cases has no influence.
        QFile::remove(servedFile(kModuleFile));
        QFile::remove(servedFile(kArchive));
        if (c.moduleFile)
            writeBytes(servedFile(kModuleFile), "module");
        if (c.archive)
            writeBytes(servedFile(kArchive), "archive");
        dialog.answer = right;
        if (c.wrongPassword)
            dialog.answer->password = QStringLiteral("wrong") + right.password;
        transfer->Upload();
        EXPECT_EQ(sink().boxes, QStringList{from + c.reason});
    }
}

// Compares the saved file with the module's in four ways and then lets the fetch itself fail. It
// also checks what becomes of the fetched copy: it is gone after a comparison of equally long
// files and stays when the lengths differ or no saved file exists.
TEST_F(ConfigTransferModuleTest, AVerifyComparesTheModulesFileByteForByte)
{
    startModule(65);
    const QString match = QStringLiteral("Project setting match the configuration on the KORVO.");
    const QString mismatch = QStringLiteral("Configuration mismatch.");
    const QString fetched = configFile(QStringLiteral("Uploaded.bin"));
    QByteArray oneByteChanged = savedModuleFile;
    // Flips the lowest bit of byte 7, from 0x00 to 0x01. The length stays 20, so just a comparison
    // of the contents can notice it.
    oneByteChanged[7] = char(oneByteChanged.at(7) ^ 0x01);
    struct Case
    {
        const char* label;
        bool saved;
        QByteArray onModule;
        QString box;
        bool fetchedStays;
    };
    const Case cases[] = {
        {"equal", true, savedModuleFile, match, false},
        {"one byte changed", true, oneByteChanged, mismatch, false},
        {"another length", true, savedModuleFile + "x", mismatch, true},
        {"never saved", false, savedModuleFile,
         QStringLiteral("%1 not found. Save the configuration to create this file.")
             .arg(configFile(kModuleFile)),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clearHost();
        QFile::remove(fetched);
        QFile::remove(configFile(kModuleFile));
        if (c.saved)
            writeBytes(configFile(kModuleFile), savedModuleFile);
        writeBytes(servedFile(kModuleFile), c.onModule);
        // The log grows over all cases, so the fetch is measured as a difference: exactly one more
        // RETR, the FTP command that retrieves a file. This also shows that the file is fetched
        // when nothing was saved to compare it with.
        const qsizetype fetchesBefore = serverLog().count(QStringLiteral("RETR"));
        transfer->Verify();
        EXPECT_EQ(sink().boxes, QStringList{c.box});
        EXPECT_EQ(serverLog().count(QStringLiteral("RETR")), fetchesBefore + 1)
            << "the module's file was not fetched";
        EXPECT_EQ(QFileInfo::exists(fetched), c.fetchedStays);
        if (c.fetchedStays) {
            EXPECT_EQ(fileBytes(fetched), c.onModule);
        }
    }
    // One dialog for each of the four cases; the check stands before the fifth verify, which would
    // add another entry.
    EXPECT_EQ(dialog.modes, std::vector<int>(4, kFtpDialogVerify));
    EXPECT_EQ(dialog.offered.front().strFileName, kModuleFile);

    // The module's file cannot be fetched.
    clearHost();
    QFile::remove(servedFile(kModuleFile));
    transfer->Verify();
    // For a verify the box ends after the address and its blank; no reason follows as it does for
    // an upload.
    EXPECT_EQ(sink().boxes,
              QStringList{QStringLiteral("Impossible to get configuration from %1. ").arg(dotted(moduleIp))});
    expectNowhere(QString::fromStdString(password));
}

// A port of a loopback address of this process that is bound but never
// listens: a connection to it is refused at once.
class RefusingPort
{
public:
    // Binding with port 0 lets the system choose a free port, which getsockname then reads back.
    // The FTP port is set just when all three calls succeed. No listen follows, and that is what
    // makes connections fail.
    explicit RefusingPort(quint32 hostOrder)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(hostOrder);
        socklen_t length = sizeof address;
        if (m_socket >= 0 && bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            SetFtpServerPort(ntohs(address.sin_port));
    }
    ~RefusingPort()
    {
        SetFtpServerPort(0);
        // The socket stays open for the object's lifetime, which keeps the port from being handed
        // to another program that might listen on it.
        if (m_socket >= 0)
            close(m_socket);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

private:
    int m_socket = -1;
};

// Steps through the sources of the offered values: nothing known yet, the values accepted last,
// the configuration's module address, and a hardware record. The steps build on each other, so
// their order must be kept.
TEST_F(ConfigTransferTest, TheDialogOffersThePreviousValuesOrTheHardwareDefaults)
{
    // A module address on which nothing listens: every fetch fails at once.
    const quint32 nowhere = transferLoopback(66, 9);
    const RefusingPort refusing(nowhere);
    const FakeFtpDialog::Answer typed{nowhere, QStringLiteral("typed user"), QStringLiteral("typed secret"),
                                      QStringLiteral("/typed"), 1};
    struct Offered
    {
        quint32 ip;
        QString user;
        QString password;
        QString directory;
        QString pathLock;
    };
    // Looks at the latest dialog, so it has to be called directly after the operation it judges.
    // The lambda returns nothing, which the ASSERT inside requires.
    auto expectOffered = [this](const Offered& expected) {
        ASSERT_FALSE(dialog.offered.empty());
        const FtpDialogFields& fields = dialog.offered.back();
        EXPECT_EQ(fields.dwModuleIp, expected.ip);
        EXPECT_EQ(fields.strUserName, expected.user);
        EXPECT_EQ(fields.strPassword, expected.password);
        EXPECT_EQ(fields.strFtpDirectory, expected.directory);
        EXPECT_EQ(fields.strPathLock, expected.pathLock);
    };

    // The first time, without hardware record and without module address.
    dialog.answer = typed;
    // The dialog is accepted although the fetch then fails; the next step shows that the typed
    // values are remembered all the same.
    transfer->Verify();
    expectOffered({0, QString(), QString(), QString(), QStringLiteral("NO")});
    EXPECT_EQ(sink().boxes,
              QStringList{QStringLiteral("Impossible to get configuration from %1. ").arg(dotted(nowhere))});
    // What was accepted is offered again; a cancelled dialog changes nothing.
    dialog.answer.reset();
    transfer->Upload();
    expectOffered({nowhere, typed.user, typed.password, typed.directory, QStringLiteral("NO")});
    transfer->Verify();
    expectOffered({nowhere, typed.user, typed.password, typed.directory, QStringLiteral("NO")});
    // Upload, verify and download are each cancelled in turn and offer the same values, so the
    // memory is shared by all three.
    EXPECT_EQ(transfer->Download(), 0);
    expectOffered({nowhere, typed.user, typed.password, typed.directory, QStringLiteral("NO")});
    // The configuration's module address wins.
    setModuleAddress({10, 1, 2, 3});
    // Just the address changes, to 0x0A010203; the user, password and directory typed before are
    // still offered.
    transfer->Upload();
    expectOffered({0x0A010203u, typed.user, typed.password, typed.directory, QStringLiteral("NO")});

    // With a hardware record its defaults come each time.
    st_hardware_custom hardware;
    hardware.IP_Address = QStringLiteral("192.168.0.7");
    hardware.User_Name = QStringLiteral("hardware user");
    hardware.Password = QStringLiteral("hardware secret");
    hardware.Path = QStringLiteral("/config");
    hardware.IsReadOnly = QStringLiteral("YES");
    // Passed by address, and the later change of IP_Address shows up in the next dialog, so the
    // record must live as long as it is set; TearDown takes it back.
    SetHardwareCustom(&hardware);
    CAppParamGroup* tcpip = nullptr;
    ASSERT_TRUE(scene.root()->GetAt<CAppParamGroup>(QStringLiteral("TCPIP"), tcpip) && tcpip);
    // The module address has to go first, since it would win over the record's address.
    tcpip->RemoveParam(QStringLiteral("GEN_IPADDR"));
    const Offered fromHardware{0xC0A80007u, hardware.User_Name, hardware.Password, hardware.Path,
                               QStringLiteral("YES")};
    dialog.answer = typed;
    // The typed values are accepted here, yet the next dialog shows the record's values again:
    // with a record set, accepted input is not carried over.
    transfer->Verify();
    expectOffered(fromHardware);
    dialog.answer.reset();
    transfer->Verify();
    expectOffered(fromHardware);
    // An address text that does not read gives 0; the configuration's wins.
    hardware.IP_Address = QStringLiteral("192.168.0.256");
    transfer->Upload();
    expectOffered({0, hardware.User_Name, hardware.Password, hardware.Path, QStringLiteral("YES")});
    setModuleAddress({10, 1, 2, 4});
    transfer->Upload();
    expectOffered({0x0A010204u, hardware.User_Name, hardware.Password, hardware.Path, QStringLiteral("YES")});
    EXPECT_EQ(hardware.Password, QStringLiteral("hardware secret")) << "the console's record was changed";
    expectNowhere(typed.password);
    expectNowhere(hardware.Password);
}

TEST(ConfigTransferName, TheConfigurationIsTheFoldersLastComponent)
{
    // Either kind of slash separates and several at the end are skipped, but one must stand before
    // the name: "/PLANT3/" gives PLANT3, "PLANT4/" gives nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/Data/Config/PLANT1/", "PLANT1"},
        {"/home/user/Data/Config/PLANT1", "PLANT1"},
        {"/home/user/Data/Config/PLANT1//", "PLANT1"},
        {"C:\\Data\\Config\\PLANT2\\", "PLANT2"},
        {"/PLANT3/", "PLANT3"},
        {"PLANT4/", nullptr},
        {"PLANT5", nullptr},
        {"/", nullptr},
        {"", nullptr},
    };
    for (const auto& [folder, name] : cases) {
        // The marker text shows that a refused folder leaves the output alone; an empty start
        // value could not tell this from clearing it.
        QString found = QStringLiteral("untouched");
        EXPECT_EQ(GetConfigurationName(QString::fromLatin1(folder), found), name ? 1 : 0) << folder;
        EXPECT_EQ(found, name ? QString::fromLatin1(name) : QStringLiteral("untouched")) << folder;
    }
}

} // namespace
