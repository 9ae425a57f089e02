// First start of the stored data: missing seed files are copied, the user's
// files are never replaced, unsafe names and unwritable targets are reported.

#include "SeedInstall.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace korvo::platform {
namespace {

namespace fs = std::filesystem;
using korvo::test::readFileText;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileText;

// Runs the seed installer on real folders below a temporary directory and judges it both by its
// report and by what is on disk afterwards. SeedFixture builds the seed tree and can install
// repeatedly into the same target, which is how later starts are imitated. Between or before
// installs the tests put things in the way: edited files, a dangling link, a file where a folder
// belongs, missing permissions or competing threads.
QString qPath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// A seed folder with files at three depths, one in a folder with a blank.
struct SeedFixture
{
    // Must stay the first member: members are initialised in order of declaration, and both paths
    // below are built from it.
    ScopedTempDir dir;
    fs::path seed = dir / "programs/stored-data";
    // Only named here; the folder does not exist until a test or the installer creates it.
    fs::path stored = dir / "home/korvo";

    SeedFixture()
    {
        fs::create_directories(seed / "xml");
        fs::create_directories(seed / "Device Library/ETHERNET_IP_EDS");
        writeFileText(seed / "readme.txt", "seed\n");
        writeFileText(seed / "xml/KORVO_HARDWARECUSTOM2.XML", "<HARDWARE_CUSTOM/>\n");
        writeFileText(seed / "Device Library/ETHERNET_IP_EDS/template.qx", "[File]\n");
    }

    SeedInstallReport install() const { return installSeedFiles(qPath(seed), qPath(stored)); }
};

// The tests compare report lists with this one by position, so it stays sorted, with forward
// slashes. A file added to SeedFixture needs its name here too.
const QStringList kSeedNames = {
    QStringLiteral("Device Library/ETHERNET_IP_EDS/template.qx"),
    QStringLiteral("readme.txt"),
    QStringLiteral("xml/KORVO_HARDWARECUSTOM2.XML"),
};

// Names of everything directly in a folder, to see that no temporary file stays.
std::vector<std::string> entriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory_iterator has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PlatformSeedInstall, FreshFolderGetsEveryFile)
{
    SeedFixture fixture;
    SeedInstallReport report = fixture.install();

    EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(report.copied, kSeedNames);
    EXPECT_TRUE(report.kept.isEmpty());
    for (const QString& name : kSeedNames) {
        std::string relative = name.toStdString();
        EXPECT_EQ(readFileText(fixture.stored / relative), readFileText(fixture.seed / relative)) << relative;
    }
    EXPECT_EQ(entriesOf(fixture.stored / "xml"), std::vector<std::string>{"KORVO_HARDWARECUSTOM2.XML"});
}

TEST(PlatformSeedInstall, EditedFilesAreKeptAndOnlyMissingOnesCopied)
{
    SeedFixture fixture;
    ASSERT_TRUE(fixture.install().succeeded());
    writeFileText(fixture.stored / "xml/KORVO_HARDWARECUSTOM2.XML", "edited by the user\n");
    fs::remove(fixture.stored / "readme.txt");

    // One name is missing and two are present, one of them edited: 1 copied and 2 kept make up the
    // 3 seed names.
    SeedInstallReport second = fixture.install();
    EXPECT_TRUE(second.succeeded());
    EXPECT_EQ(second.copied, QStringList{QStringLiteral("readme.txt")});
    EXPECT_EQ(second.kept.size(), 2);
    EXPECT_EQ(readFileText(fixture.stored / "xml/KORVO_HARDWARECUSTOM2.XML"), "edited by the user\n");
    EXPECT_EQ(readFileText(fixture.stored / "readme.txt"), "seed\n");

    SeedInstallReport third = fixture.install();
    EXPECT_TRUE(third.succeeded());
    EXPECT_TRUE(third.copied.isEmpty());
    EXPECT_EQ(third.kept, kSeedNames);
}

TEST(PlatformSeedInstall, AnythingOfTheNameIsKeptEvenALinkToNowhere)
{
    SeedFixture fixture;
    fs::create_directories(fixture.stored / "xml");
    fs::path elsewhere = fixture.dir / "elsewhere.xml";
    // The link's target does not exist, so fs::exists would answer false for the link too. An
    // installer relying on that would write through it and create elsewhere.xml.
    fs::create_symlink(elsewhere, fixture.stored / "xml/KORVO_HARDWARECUSTOM2.XML");
    fs::create_directories(fixture.stored / "readme.txt");

    SeedInstallReport report = fixture.install();
    EXPECT_TRUE(report.succeeded());
    // The template is the one seed file with nothing of its name in the target.
    EXPECT_EQ(report.copied, QStringList{kSeedNames.first()});
    EXPECT_FALSE(fs::exists(elsewhere)) << "the copy was written through the link";
    EXPECT_TRUE(fs::is_directory(fixture.stored / "readme.txt"));
}

TEST(PlatformSeedInstall, ConcurrentFirstStartsCopyEachFileOnce)
{
    constexpr int kStarts = 4;
    constexpr int kRounds = 10;
    SeedFixture fixture;
    for (int round = 0; round < kRounds; ++round) {
        // Removing the target makes each round a first start, so the threads also compete to
        // create the folders.
        fs::remove_all(fixture.stored);
        // Sized before the threads start, so the elements never move, and each thread writes only
        // its own one; no lock is needed.
        std::vector<SeedInstallReport> reports(kStarts);
        std::vector<std::thread> starts;
        for (int start = 0; start < kStarts; ++start)
            starts.emplace_back([&fixture, &reports, start] { reports[start] = fixture.install(); });
        // The reports may be read only after every thread has been joined.
        for (std::thread& start : starts)
            start.join();

        std::map<QString, int> copies;
        for (const SeedInstallReport& report : reports) {
            EXPECT_TRUE(report.succeeded());
            // Each start must account for all 3 names as copied or kept. Over 4 starts that makes
            // 12 entries, of which 3 are copies and 9 are kept.
            EXPECT_EQ(report.copied.size() + report.kept.size(), kSeedNames.size());
            for (const QString& name : report.copied)
                ++copies[name];
        }
        for (const QString& name : kSeedNames) {
            // A name that no start copied gets a count of 0 here, so none fails just as two does.
            EXPECT_EQ(copies[name], 1) << name.toStdString();
            EXPECT_EQ(readFileText(fixture.stored / name.toStdString()),
                      readFileText(fixture.seed / name.toStdString()));
        }
        EXPECT_EQ(entriesOf(fixture.stored / "xml"), std::vector<std::string>{"KORVO_HARDWARECUSTOM2.XML"});
    }
}

TEST(PlatformSeedInstall, NamesThatLeaveTheFolderAreRefused)
{
    SeedFixture fixture;
    // A real file outside the seed folder, so that following "../outside.txt" would find something
    // to copy and leave home/outside.txt behind.
    writeFileText(fixture.dir / "programs/outside.txt", "outside\n");
    // Not all of these leave the folder: "./readme.txt", the doubled slash and the trailing slash
    // stay inside but are not plain relative file names. The backslash form is refused even where
    // a backslash is no separator.
    const char* const unsafe[] = {
        "../outside.txt",
        "xml/../../outside.txt",
        "/etc/passwd",
        "",
        "./readme.txt",
        "xml//KORVO_HARDWARECUSTOM2.XML",
        "xml\\..\\..\\outside.txt",
        "xml/",
        "..",
    };
    for (const char* name : unsafe) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isSeedFileName(QString::fromUtf8(name)));
        // A new report for each name, so the single failure expected below belongs to this name
        // alone.
        SeedInstallReport report;
        installSeedFile(qPath(fixture.seed), qPath(fixture.stored), QString::fromUtf8(name), report);
        ASSERT_EQ(report.failures.size(), 1);
        EXPECT_EQ(report.failures.first().name, QString::fromUtf8(name));
        EXPECT_FALSE(report.failures.first().reason.isEmpty());
        EXPECT_TRUE(report.copied.isEmpty());
    }
    EXPECT_FALSE(fs::exists(fixture.dir / "home/outside.txt"));
    // The target was never created, so a refusal has to come before any folder is made.
    EXPECT_FALSE(fs::exists(fixture.stored));
    for (const QString& name : kSeedNames)
        EXPECT_TRUE(isSeedFileName(name)) << name.toStdString();
}

TEST(PlatformSeedInstall, UnwritableTargetIsReportedAndTheRestInstalled)
{
    SeedFixture fixture;
    fs::create_directories(fixture.stored);
    writeFileText(fixture.stored / "xml", "a file where the folder belongs\n");

    SeedInstallReport report = fixture.install();
    ASSERT_EQ(report.failures.size(), 1);
    const SeedFileFailure& failure = report.failures.first();
    EXPECT_EQ(failure.name, QStringLiteral("xml/KORVO_HARDWARECUSTOM2.XML"));
    // The path is that of the obstacle, the plain file "xml", while the name is that of the seed
    // file that could not be placed below it.
    EXPECT_EQ(failure.path, qPath(fixture.stored / "xml"));
    EXPECT_FALSE(failure.reason.isEmpty());
    EXPECT_EQ(report.copied.size(), 2);
    EXPECT_EQ(readFileText(fixture.stored / "xml"), "a file where the folder belongs\n");
}

TEST(PlatformSeedInstall, ReadOnlyFolderIsReportedWithoutLeftovers)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root, which may write into a read-only folder";
    SeedFixture fixture;
    fs::create_directories(fixture.stored / "xml");
    // Read and execute remain, so the folder can still be entered and listed; only creating files
    // in it fails.
    fs::permissions(fixture.stored / "xml", fs::perms::owner_read | fs::perms::owner_exec);

    SeedInstallReport report = fixture.install();
    // Write permission returns before the first ASSERT, which could leave the test early with the
    // folder still locked.
    fs::permissions(fixture.stored / "xml", fs::perms::owner_all);
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures.first().path, qPath(fixture.stored / "xml/KORVO_HARDWARECUSTOM2.XML"));
    EXPECT_TRUE(entriesOf(fixture.stored / "xml").empty());
}

TEST(PlatformSeedInstall, CopyOfAReadOnlySeedIsTheUsersToEdit)
{
    SeedFixture fixture;
    fs::path seedFile = fixture.seed / "xml/KORVO_HARDWARECUSTOM2.XML";
    fs::permissions(seedFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    ASSERT_TRUE(fixture.install().succeeded());
    QFileInfo copy(qPath(fixture.stored / "xml/KORVO_HARDWARECUSTOM2.XML"));
    // The seed has mode 0444; the copy has to gain owner write and keep the read bits, as 0644
    // does.
    EXPECT_TRUE(copy.permission(QFileDevice::WriteOwner));
    EXPECT_TRUE(copy.permission(QFileDevice::ReadOther));
    fs::permissions(seedFile, fs::perms::owner_all);
}

TEST(PlatformSeedInstall, MissingSeedFolderIsReported)
{
    ScopedTempDir dir;
    SeedInstallReport report = installSeedFiles(qPath(dir / "none"), qPath(dir / "stored"));
    // A missing seed folder counts as one failure, reported for the folder itself, and the target
    // is not created.
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures.first().path, qPath(dir / "none"));
    EXPECT_TRUE(report.copied.isEmpty());
    EXPECT_FALSE(fs::exists(dir / "stored"));
}

TEST(PlatformSeedInstall, SeedFolderSitsBesideThePrograms)
{
    EXPECT_EQ(seedFolder(QStringLiteral("/opt/korvo/bin")), QStringLiteral("/opt/korvo/bin/stored-data"));
    // These tests need unistd.h, so they run where a backslash is not the native separator; the
    // change to slashes cannot be left to a conversion that acts only on native ones.
    EXPECT_EQ(seedFolder(QStringLiteral("C:\\korvo")), QStringLiteral("C:/korvo/stored-data"));
}

} // namespace
} // namespace korvo::platform
