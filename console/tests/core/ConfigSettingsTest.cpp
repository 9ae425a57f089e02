// The settings of a configuration: configuration.ini read and written, the
// version check, the description upkeep and the general listing header.

#include "ConfigSettings.h"

#include "ConfigSettingsHost.h"
#include "WorkspaceNode.h"

#include "PrivateProfile.h"
#include "SettingsSandbox.h"
#include "TextCodec.h"
#include "Utf16Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>

#include <map>
#include <vector>

namespace {

using korvo::registry::RegistryValue;
using korvo::test::readFileBytes;
using korvo::test::SettingsSandbox;
using korvo::test::utf16FileBytes;
using Bytes = std::vector<unsigned char>;

// One recorded call of FakeHost::showMessage. Tests check the number of these as well as the text,
// so a message reported twice fails too.
struct Message
{
    QString text;
    ConsoleMessageIcon icon;
};

// The rest of the console as the settings see it: one configuration folder,
// a workspace of boards, open channel documents that write a one-line listing.
class FakeHost : public ConfigSettingsHost
{
public:
    // The folder is a plain member: tests set it directly, and Reload is expected to change it
    // through setConfigDir.
    QString configDir() const override { return m_configDir; }
    void setConfigDir(const QString& folder) override { m_configDir = folder; }
    void pointLogsAt(const QString& folder) override { m_logFolder = folder; }

    quint32 maxLogSize() const override { return m_maxLogSize; }
    void setMaxLogSize(quint32 kilobytes) override { m_maxLogSize = kilobytes; }
    quint32 addDate() const override { return m_addDate; }
    void setAddDate(quint32 on) override { m_addDate = on; }
    quint32 addLevel() const override { return m_addLevel; }
    void setAddLevel(quint32 on) override { m_addLevel = on; }

    // Type 2 is the one known board type; the module type test relies on 7 being unknown.
    bool isBoardTypeKnown(quint32 boardType) const override { return boardType == 2; }
    // Protocol 156 has a mode and the others give 0. The listing tests use 7 as a channel that
    // does not belong in the listing.
    quint32 configMode(quint32 protocol) const override { return protocol == 156 ? 3 : 0; }

    int countBoards() const override { return static_cast<int>(m_boards.size()); }
    // Boards count from 1, so board 1 is m_boards[0]; 0 and numbers past the end give no board.
    std::optional<ConsoleBoard> findBoardNode(int board) const override
    {
        if (board < 1 || board > countBoards())
            return std::nullopt;
        return m_boards[board - 1].board;
    }
    // An unknown board has 0 channels, which also makes channelProtocol refuse every channel of it
    // without a check of its own.
    int boardChannelCount(int board) const override
    {
        return board < 1 || board > countBoards() ? 0
                                                  : static_cast<int>(m_boards[board - 1].protocols.size());
    }
    // Channels count from 0, unlike boards: board 2, channel 1 is m_boards[1].protocols[1].
    int channelProtocol(int board, int channel) const override
    {
        if (channel < 0 || channel >= boardChannelCount(board))
            return -1;
        return m_boards[board - 1].protocols[channel];
    }
    void rebuildWorkspace() override { ++m_rebuilds; }

    // A document counts as open unless its board and channel are a key of m_closedDocuments. The
    // stored bool is not looked at, so an entry set to false would close the document as well.
    bool hasOpenChannelDocument(int board, int channel) const override
    {
        return !m_closedDocuments.count({board, channel});
    }
    // Fails on request through m_failListing, or when the device takes fewer bytes than the line
    // has, so a short write is not taken for success.
    bool writeChannelListing(int board, int channel, QIODevice& file) override
    {
        if (m_failListing)
            return false;
        QString line = QStringLiteral("listing of board %1 channel %2\r\n").arg(board).arg(channel);
        std::string bytes = korvo::textcodec::utf16LittleEndian(line.toStdU16String());
        return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
    }

    // Messages are kept instead of shown, so that a test can check them and no dialog waits for an
    // answer.
    void showMessage(const QString& text, ConsoleMessageIcon icon) override
    {
        m_messages.push_back({text, icon});
    }
    // A fixed clock: the description tests compare whole files, and these contain the current
    // date.
    QDateTime currentDateTime() const override { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); }

    // A board with the protocol of each of its channels; the position in the vector is the channel
    // number.
    struct Board
    {
        ConsoleBoard board;
        std::vector<int> protocols;
    };
    QString m_configDir;
    QString m_logFolder;
    // The same value that DefaultsWhenTheFileIsMissing expects to find after a read without a
    // file.
    quint32 m_maxLogSize = 1024;
    quint32 m_addDate = 1;
    quint32 m_addLevel = 1;
    std::vector<Board> m_boards;
    std::map<std::pair<int, int>, bool> m_closedDocuments;
    bool m_failListing = false;
    // Counts the calls, so a test can tell that a refused Reload did not rebuild the workspace.
    int m_rebuilds = 0;
    std::vector<Message> m_messages;
};

// An installation of software version 2.1 (service pack 3, revision 2) with
// the configuration CONFIG01.
class ConsoleConfigSettings : public testing::Test
{
protected:
    // Service pack 3 and revision 2 combine to 3 + 2 * 16 = 35, the Service_pack value that the
    // tests below expect in the file. The store must be filled before ReadVersion, and ReadVersion
    // must run before a test reads or writes, because both use the software version.
    void SetUp() override
    {
        m_sandbox.setSystemValue("MAJOR VERSION", RegistryValue::dword(2));
        m_sandbox.setSystemValue("MINOR VERSION", RegistryValue::dword(1));
        m_sandbox.setSystemValue("Service Pack", RegistryValue::dword(3));
        m_sandbox.setSystemValue("REVISION", RegistryValue::dword(2));
        m_host.m_configDir = m_sandbox.configFolder() + "/CONFIG01";
        QDir().mkpath(m_host.m_configDir);
        m_settings.ReadVersion();
    }
    QString settingsFile() const { return m_host.m_configDir + "/configuration.ini"; }
    QString descriptionFile() const { return m_host.m_configDir + "/DescCnf.ini"; }
    // Replaces the whole file, so keys left out of the text are really missing at the next Read.
    void writeSettings(const std::u16string& text)
    {
        korvo::test::writeFileBytes(settingsFile().toStdString(), utf16FileBytes(text));
    }

    // The order of these members matters: m_settings is constructed from m_host, so the host must
    // be declared before it, and is then also destroyed after it.
    SettingsSandbox m_sandbox;
    FakeHost m_host;
    CConfigSettings m_settings{m_host};
};

// A missing file is no error: Read returns 1 and gives no message. 0xFFFF means that there is no
// module type or protocol.
TEST_F(ConsoleConfigSettings, DefaultsWhenTheFileIsMissing)
{
    EXPECT_EQ(m_settings.Read(), 1);
    EXPECT_EQ(m_settings.GetShowWorkspace(), 1);
    EXPECT_EQ(m_settings.GetShowMessageView(), 1);
    EXPECT_EQ(m_settings.GetRun(), 1);
    EXPECT_EQ(m_settings.GetExpertMode(), 0);
    EXPECT_EQ(m_settings.GetFileVersion(), "1.0");
    EXPECT_EQ(m_settings.GetFileServicePack(), 0);
    EXPECT_EQ(m_settings.GetModuleType(), 0xFFFF);
    EXPECT_EQ(m_settings.GetProtocol(), 0xFFFF);
    EXPECT_EQ(m_settings.IsNoTarget(), 1);
    // The version falls back to "1.0", older than the software's 2.1, but without a target the
    // version check does not take place and nothing is marked.
    EXPECT_EQ(m_settings.IsModified(), 0);
    EXPECT_EQ(m_settings.IsTargetDefined(), 0);
    EXPECT_EQ(m_host.m_maxLogSize, 1024u);
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(ConsoleConfigSettings, SoftwareVersionComesFromTheSettingsStore)
{
    EXPECT_EQ(m_settings.GetSoftVersion(), "2.1");
    EXPECT_EQ(m_settings.GetSoftServicePack(), 3 | (2 * 16));

    // With the values gone, the version falls back to 1.0 and the service pack to 0, so what
    // remains of the word comes from the revision: 17 * 16 = 272 = 0x110, of which the low byte
    // 0x10 is kept.
    m_sandbox.removeSystemValue("MAJOR VERSION");
    m_sandbox.removeSystemValue("MINOR VERSION");
    m_sandbox.removeSystemValue("Service Pack");
    m_sandbox.setSystemValue("REVISION", RegistryValue::dword(17)); // 17 * 16 keeps its low byte
    m_settings.ReadVersion();
    EXPECT_EQ(m_settings.GetSoftVersion(), "1.0");
    EXPECT_EQ(m_settings.GetSoftServicePack(), 0x10);
}

// Each value differs from its default, so a key that is not read shows up. Expert_mode is written
// as "1x" because a number is read up to the first character that is no digit. The log size and
// the two message switches go to the host, the rest stays in the settings object.
TEST_F(ConsoleConfigSettings, ReadsEveryKey)
{
    writeSettings(u"[Version]\r\nVersion=2.1\r\nService_pack=35\r\n"
                  u"[General_parameters]\r\nExpert_mode=1x\r\nMaximum_log_file_size=2048\r\n"
                  u"Add_date_to_messages=0\r\nAdd_level_to_messages=0\r\nShow_workspace=0\r\n"
                  u"Run=0\r\nShow_message_view=0\r\n"
                  u"[Configuration]\r\nModule_type=2\r\nProtocol=156\r\nIP_address=192.168.1.10\r\n");
    m_settings.Read();
    EXPECT_EQ(m_settings.GetFileVersion(), "2.1");
    EXPECT_EQ(m_settings.GetFileServicePack(), 35);
    EXPECT_EQ(m_settings.GetExpertMode(), 1);
    EXPECT_EQ(m_host.m_maxLogSize, 2048u);
    EXPECT_EQ(m_host.m_addDate, 0u);
    EXPECT_EQ(m_host.m_addLevel, 0u);
    EXPECT_EQ(m_settings.GetShowWorkspace(), 0);
    EXPECT_EQ(m_settings.GetRun(), 0);
    EXPECT_EQ(m_settings.GetShowMessageView(), 0);
    EXPECT_EQ(m_settings.GetModuleType(), 2);
    EXPECT_EQ(m_settings.GetProtocol(), 156);
    EXPECT_EQ(Bytes(m_settings.GetIpAddress(), m_settings.GetIpAddress() + 4), (Bytes{192, 168, 1, 10}));
    EXPECT_EQ(m_settings.IsNoTarget(), 0);
    // The file has the same version and service pack as the software, so there is nothing to
    // rewrite.
    EXPECT_EQ(m_settings.IsModified(), 0);
    EXPECT_EQ(m_settings.IsTargetDefined(), 1);
}

// Type 1 is taken as 2. 65535 stands for no target and passes silently, while an unknown type
// gives the same 0xFFFF with one message. 70000 and -2 do not fit in 16 bits; they must be refused
// as they are and not cut down to 4464 or 65534.
TEST_F(ConsoleConfigSettings, ModuleTypeOneOpensAsTwoAndUnknownTypesHaveNoTarget)
{
    struct Case
    {
        const char16_t* moduleType;
        quint16 expected;
        size_t messages;
    };
    const Case cases[] = {
        {u"1", 2, 0},      {u"2", 2, 0},          {u"65535", 0xFFFF, 0},
        {u"7", 0xFFFF, 1}, {u"70000", 0xFFFF, 1}, {u"-2", 0xFFFF, 1},
    };
    for (const Case& row : cases) {
        writeSettings(std::u16string(u"[Configuration]\r\nModule_type=") + row.moduleType +
                      u"\r\nProtocol=156\r\n");
        // The host collects messages over all rows, so the count of a row is right only after
        // clearing.
        m_host.m_messages.clear();
        m_settings.Read();
        EXPECT_EQ(m_settings.GetModuleType(), row.expected);
        EXPECT_EQ(m_settings.IsNoTarget(), row.expected == 0xFFFF ? 1 : 0);
        ASSERT_EQ(m_host.m_messages.size(), row.messages);
        if (row.messages) {
            EXPECT_EQ(m_host.m_messages[0].text,
                      "Target identifier read from configuration is unknown by this console. "
                      "EtherNet/Ip configuration cannot be opened.");
        }
    }
}

// Each byte is judged by itself: a 300 in third place leaves that byte 0 and keeps its neighbours,
// and -1 and 256 are refused in the same way. Spaces before a number and text after the fourth are
// ignored. With three numbers instead of four, no byte is taken at all.
TEST_F(ConsoleConfigSettings, AddressBytesOutsideTheRangeKeepTheirDefault)
{
    const std::pair<const char16_t*, Bytes> cases[] = {
        {u"10.0.300.4", Bytes{10, 0, 0, 4}}, {u" 10. 1.2.3 trailing", Bytes{10, 1, 2, 3}},
        {u"1.2.3", Bytes{0, 0, 0, 0}},       {u"a.b.c.d", Bytes{0, 0, 0, 0}},
        {u"-1.2.3.256", Bytes{0, 2, 3, 0}},
    };
    for (const auto& [text, expected] : cases) {
        writeSettings(std::u16string(u"[Configuration]\r\nModule_type=2\r\nIP_address=") + text + u"\r\n");
        // The same settings object reads every row. The row with three numbers follows one that
        // filled the address, so its zeros also show that Read starts again from the defaults.
        m_settings.Read();
        EXPECT_EQ(Bytes(m_settings.GetIpAddress(), m_settings.GetIpAddress() + 4), expected);
    }
}

// The version decides first and the service pack counts only when the versions are equal: 2.0 with
// pack 99 is older than the software, 2.2 with pack 0 is not. At 2.1, pack 34 is older than 35,
// while 35 and 36 are left alone.
TEST_F(ConsoleConfigSettings, OlderFilesAreMarkedForRewriting)
{
    struct Case
    {
        const char16_t* version;
        const char16_t* servicePack;
        const char16_t* moduleType;
        int modified;
    };
    // The software is 2.1 with service-pack word 35.
    const Case cases[] = {
        {u"1.0", u"0", u"2", 1},     {u"2.0", u"99", u"2", 1}, {u"2.1", u"34", u"2", 1},
        {u"2.1", u"35", u"2", 0},    {u"2.1", u"36", u"2", 0}, {u"2.2", u"0", u"2", 0},
        {u"3", u"0", u"2", 1},       // not "%d.%d": counts 0
        {u"1.0", u"0", u"65535", 0}, // no target: no check
    };
    for (const Case& row : cases) {
        writeSettings(std::u16string(u"[Version]\r\nVersion=") + row.version + u"\r\nService_pack=" +
                      row.servicePack + u"\r\n[Configuration]\r\nModule_type=" + row.moduleType + u"\r\n");
        // Rows that mark the settings alternate with rows that do not, so the mark of an earlier
        // row must not survive a new Read.
        m_settings.Read();
        EXPECT_EQ(m_settings.IsModified(), row.modified)
            << QString::fromStdU16String(row.version).toStdString() << " sp "
            << QString::fromStdU16String(row.servicePack).toStdString();
    }
}

TEST_F(ConsoleConfigSettings, WriteRoundTripsAndCreatesAUtf16File)
{
    // Module type, protocol and address are never set on m_settings here; Write takes them from
    // the host's first board and its first channel.
    m_host.m_boards.push_back({ConsoleBoard{2, {192, 168, 1, 10}}, {156}});
    m_host.m_maxLogSize = 2048;
    m_host.m_addDate = 0;
    m_settings.SetExpertMode(1);
    m_settings.SetShowWorkspace(0);
    m_settings.SetModified(1);
    ASSERT_EQ(m_settings.Write(), 1);
    EXPECT_EQ(m_settings.IsModified(), 0);
    // Comparing bytes also fixes the encoding, the line ends and the order of sections and keys.
    // Run and Show_message_view were not touched and are written with their default 1.
    EXPECT_EQ(
        readFileBytes(settingsFile().toStdString()),
        utf16FileBytes(u"[Version]\r\nVersion=2.1\r\nService_pack=35\r\n"
                       u"[General_parameters]\r\nExpert_mode=1\r\nMaximum_log_file_size=2048\r\n"
                       u"Add_date_to_messages=0\r\nAdd_level_to_messages=1\r\nShow_workspace=0\r\nRun=1\r\n"
                       u"Show_message_view=1\r\n"
                       u"[Configuration]\r\nModule_type=2\r\nProtocol=156\r\nIP_address=192.168.1.10\r\n"));
    // Write also stores the number of boards, in the description file and not in
    // configuration.ini.
    EXPECT_EQ(korvo::profile::readProfileString(descriptionFile(), "desccnf", "Board Number", ""), "1");

    // A second host and settings object start from defaults, so the values checked below can only
    // come from the file. The log size shows it: this host begins with 1024 and ends with 2048.
    FakeHost otherHost;
    otherHost.m_configDir = m_host.m_configDir;
    CConfigSettings reread(otherHost);
    reread.ReadVersion();
    reread.Read();
    EXPECT_EQ(reread.GetExpertMode(), 1);
    EXPECT_EQ(reread.GetShowWorkspace(), 0);
    EXPECT_EQ(otherHost.m_maxLogSize, 2048u);
    EXPECT_EQ(reread.GetModuleType(), 2);
    EXPECT_EQ(reread.GetProtocol(), 156);
    EXPECT_EQ(Bytes(reread.GetIpAddress(), reread.GetIpAddress() + 4), (Bytes{192, 168, 1, 10}));
    EXPECT_EQ(reread.IsModified(), 0);
}

TEST_F(ConsoleConfigSettings, AnOldFileIsRewrittenWithTheSoftwaresVersion)
{
    writeSettings(u"[Version]\r\nVersion=1.0\r\nService_pack=0\r\n[Configuration]\r\nModule_type="
                  u"2\r\nProtocol=156\r\n");
    m_settings.Read();
    ASSERT_EQ(m_settings.IsModified(), 1);
    // A board is needed here, since Write drops the [Configuration] section when the workspace has
    // none.
    m_host.m_boards.push_back({ConsoleBoard{2, {0, 0, 0, 0}}, {156}});
    // The version written is that of the software, not the "1.0" that was read, so the next Read
    // finds the file up to date.
    m_settings.Write();
    EXPECT_EQ(korvo::profile::readProfileString(settingsFile(), "Version", "Version", ""), "2.1");
    EXPECT_EQ(korvo::profile::readProfileString(settingsFile(), "Version", "Service_pack", ""), "35");
}

// The section in the file describes a board that the workspace no longer has, so Write removes it
// whole instead of leaving old keys behind. With no board to count, the description file is not
// created either.
TEST_F(ConsoleConfigSettings, WithoutBoardsTheConfigurationSectionGoes)
{
    writeSettings(u"[Version]\r\nVersion=2.1\r\n[Configuration]\r\nModule_type=2\r\nProtocol=156\r\nIP_"
                  u"address=1.2.3.4\r\n");
    ASSERT_EQ(m_settings.Write(), 1);
    EXPECT_FALSE(korvo::profile::readProfileSectionNames(settingsFile()).contains("Configuration"));
    EXPECT_FALSE(QFile::exists(descriptionFile()));
}

TEST_F(ConsoleConfigSettings, AFailedWriteStopsWithItsMessage)
{
    writeSettings(u"[Version]\r\nVersion=1.0\r\n");
    // Taking away the write permission makes the very first key fail. The file stays readable, so
    // the test can check that the old version is still there.
    QFile::setPermissions(settingsFile(), QFileDevice::ReadOwner);
    m_settings.SetModified(1);
    EXPECT_EQ(m_settings.Write(), 0);
    // One message for the whole Write: it stops at the first key that fails instead of reporting
    // each of the others.
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, "Error writing configuration.ini.");
    // The mark is cleared only by a complete Write; after a failure the changes still count as
    // unsaved.
    EXPECT_EQ(m_settings.IsModified(), 1);
    EXPECT_EQ(korvo::profile::readProfileString(settingsFile(), "Version", "Version", ""), "1.0");
}

TEST_F(ConsoleConfigSettings, AFailedBoardNumberNamesTheKey)
{
    // Without a board the number would not be written, and the read-only description file would go
    // unnoticed.
    m_host.m_boards.push_back({ConsoleBoard{2, {0, 0, 0, 0}}, {156}});
    korvo::test::writeFileBytes(descriptionFile().toStdString(), utf16FileBytes(u"[desccnf]\r\n"));
    QFile::setPermissions(descriptionFile(), QFileDevice::ReadOwner);
    m_settings.SetModified(1);
    EXPECT_EQ(m_settings.Write(), 0);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, "Impossible to add \"Board Number\" key in pelmora.ini file");
    EXPECT_EQ(m_host.m_messages[0].icon, ConsoleMessageIcon::Error);
    // configuration.ini can be written in this test, yet the settings stay marked, because the
    // board number is part of the same Write.
    EXPECT_EQ(m_settings.IsModified(), 1);
}

TEST_F(ConsoleConfigSettings, UpdateDescriptionFillsOnlyWhatIsMissing)
{
    // There is no description file yet, so it is created with all three keys, both dates taken
    // from the host's clock.
    m_settings.UpdateDescription("CONFIG01");
    EXPECT_EQ(
        readFileBytes(descriptionFile().toStdString()),
        utf16FileBytes(u"[desccnf]\r\nCreate=14.12.2026\r\nDescription=Description Configuration CONFIG01\r\n"
                       u"Modif=14.12.2026\r\n"));

    // An empty Description counts as present and stays empty, and the older Modif date is not
    // refreshed. The missing Create is added at the end of the section, after the existing keys.
    korvo::test::writeFileBytes(descriptionFile().toStdString(),
                                utf16FileBytes(u"[desccnf]\r\nDescription=\r\nModif=01.01.2020\r\n"));
    m_settings.UpdateDescription("CONFIG01");
    EXPECT_EQ(readFileBytes(descriptionFile().toStdString()),
              utf16FileBytes(u"[desccnf]\r\nDescription=\r\nModif=01.01.2020\r\nCreate=14.12.2026\r\n"));

    // When Create is already there, Modif is added but no Description.
    korvo::test::writeFileBytes(descriptionFile().toStdString(),
                                utf16FileBytes(u"[desccnf]\r\nCreate=01.01.2020\r\n"));
    m_settings.UpdateDescription("CONFIG01");
    EXPECT_EQ(readFileBytes(descriptionFile().toStdString()),
              utf16FileBytes(u"[desccnf]\r\nCreate=01.01.2020\r\nModif=14.12.2026\r\n"));
}

// Create and Description are both missing, but there is only one message, for Create, and the file
// keeps its bytes.
TEST_F(ConsoleConfigSettings, ADescriptionKeyThatCannotBeWrittenIsReported)
{
    korvo::test::writeFileBytes(descriptionFile().toStdString(),
                                utf16FileBytes(u"[desccnf]\r\nModif=01.01.2020\r\n"));
    QFile::setPermissions(descriptionFile(), QFileDevice::ReadOwner);
    m_settings.UpdateDescription("CONFIG01");
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, "Impossible to add \"Create\" key in pelmora.ini file");
    EXPECT_EQ(m_host.m_messages[0].icon, ConsoleMessageIcon::Error);
    EXPECT_EQ(readFileBytes(descriptionFile().toStdString()),
              utf16FileBytes(u"[desccnf]\r\nModif=01.01.2020\r\n"));
}

// Reload takes the folder from the stored configuration path, passes it to the host for the
// settings and the logs, rebuilds the workspace once and reads the new file. Expert_mode=1 differs
// from the default 0 and so proves that the file in the new folder was read.
TEST_F(ConsoleConfigSettings, ReloadFollowsTheActiveConfiguration)
{
    m_sandbox.writeConfigPathIni("ConfigPath=Plant\r\n");
    QString plant = m_sandbox.configFolder() + "/Plant";
    QDir().mkpath(plant);
    korvo::test::writeFileBytes((plant + "/configuration.ini").toStdString(),
                                utf16FileBytes(u"[General_parameters]\r\nExpert_mode=1\r\n"));
    EXPECT_EQ(m_settings.Reload(), 1);
    EXPECT_EQ(m_host.m_configDir, plant);
    EXPECT_EQ(m_host.m_logFolder, plant);
    EXPECT_EQ(m_host.m_rebuilds, 1);
    EXPECT_EQ(m_settings.GetExpertMode(), 1);
    EXPECT_EQ(m_settings.GetConfigName(), "Plant");

    // With no path stored, Reload returns 0 before it changes anything: the host keeps the
    // previous folder and the rebuild count stays at 1.
    m_sandbox.writeConfigPathIni("");
    EXPECT_EQ(m_settings.Reload(), 0);
    EXPECT_EQ(m_host.m_configDir, plant);
    EXPECT_EQ(m_host.m_rebuilds, 1);
}

// Both kinds of slash separate folders. A path without one gives an empty name, not the path
// itself.
TEST_F(ConsoleConfigSettings, ConfigNameIsTheFoldersLastComponent)
{
    EXPECT_EQ(m_settings.GetConfigName(), "CONFIG01");
    m_host.m_configDir = "C:\\DATA\\CONFIG\\PLANT2";
    EXPECT_EQ(m_settings.GetConfigName(), "PLANT2");
    m_host.m_configDir = "nofolder";
    EXPECT_EQ(m_settings.GetConfigName(), "");
}

TEST_F(ConsoleConfigSettings, WorkspaceNodesFromTheFile)
{
    writeSettings(u"[Configuration]\r\nModule_type=2\r\nProtocol=156\r\nIP_address=10.1.2.3\r\n");
    m_settings.Read();
    st_workspace_node board;
    ASSERT_EQ(m_settings.FillBoardNode(board), 1);
    EXPECT_EQ(board.nodeType, WorkspaceNodeBoard);
    EXPECT_EQ(board.boardType, 2u);
    EXPECT_EQ(board.boardNumber, 1u);
    EXPECT_EQ(Bytes(board.address, board.address + 4), (Bytes{10, 1, 2, 3}));
    // The channel node is asked for by board 1 and channel 0, in the numbering of the host: boards
    // from 1, channels from 0.
    st_workspace_node channel;
    ASSERT_EQ(m_settings.FillChannelNode(channel, 1, 0), 1);
    EXPECT_EQ(channel.nodeType, WorkspaceNodeChannel);
    EXPECT_EQ(channel.protocol, 156u);
    EXPECT_EQ(channel.channel, 0u);

    // The module type is still a known one, but no protocol is given, and both calls refuse to
    // fill a node. The 156 of the first file must therefore be gone after this Read.
    writeSettings(u"[Configuration]\r\nModule_type=2\r\n");
    m_settings.Read();
    EXPECT_EQ(m_settings.FillBoardNode(board), 0);
    EXPECT_EQ(m_settings.FillChannelNode(channel, 1, 0), 0);
}

// The four channels cover the cases: 156 with an open document, 7 without a mode, 156 on a second
// board, and a 156 whose document is closed. The pair {2, 1} is the second channel of board 2, as
// channels count from 0.
TEST_F(ConsoleConfigSettings, GeneralListingHoldsEveryChannelByteForByte)
{
    m_host.m_boards.push_back({ConsoleBoard{2, {}}, {156, 7}});
    m_host.m_boards.push_back({ConsoleBoard{2, {}}, {156, 156}});
    m_host.m_closedDocuments[{2, 1}] = true;
    m_settings.WriteGeneralListing();
    EXPECT_TRUE(m_host.m_messages.empty());
    // The expected listing is a stored file compared byte for byte, so a change to the header or
    // to the line FakeHost writes needs the same change there.
    EXPECT_EQ(readFileBytes((m_host.m_configDir + "/protocol configuration.lst").toStdString()),
              readFileBytes(korvo::test::sourceDir() / "console/tests/data/protocol-configuration.lst"));
}

// The failure comes from the channel's part of the listing, after WriteGeneralListing has started,
// and the previous listing must still be complete afterwards. An error gives one message.
TEST_F(ConsoleConfigSettings, AListingErrorKeepsTheOldListing)
{
    QString listing = m_host.m_configDir + "/protocol configuration.lst";
    korvo::test::writeFileText(listing.toStdString(), "old listing");
    m_host.m_boards.push_back({ConsoleBoard{2, {}}, {156}});
    m_host.m_failListing = true;
    m_settings.WriteGeneralListing();
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, "LOGGER File Error : Listing File closed");
    EXPECT_EQ(korvo::test::readFileText(listing.toStdString()), "old listing");
}

// Protocol 7 has mode 0, so no channel is left to list and the file is not even created empty.
TEST_F(ConsoleConfigSettings, NoListingWithoutAChannelOfTheProtocolLibrary)
{
    m_host.m_boards.push_back({ConsoleBoard{2, {}}, {7}});
    m_settings.WriteGeneralListing();
    EXPECT_FALSE(QFile::exists(m_host.m_configDir + "/protocol configuration.lst"));
}

} // namespace
