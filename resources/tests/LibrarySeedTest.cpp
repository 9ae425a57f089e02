// The seed of the device library folder: the files exist with the exact
// case of their names, hold the entries the library and the device model
// read, and go through the EDS compressor and back byte for byte, as an
// upload to a device stores them.

#include "LibraryDescription.h"
#include "SeedInstall.h"
#include "ShippedFiles.h"

#include "TestSupport.h"

#include "EdsPackerApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <cstdio>
#include <filesystem>

namespace korvo::shipped {
namespace {

// Follows the seed of the device library through three stages: the shipped folder, the copy made
// at the first start, and the way through EdsPacker and back. The tests of the contents parse the
// installed files with readEdsContent() and look into them through fieldOf() and connectionsOf().
// The round trip works in a temporary folder that PackerRun makes the current folder of the
// process, so the folder must outlive the PackerRun object.
std::string librarySeedText(const QString& value)
{
    return value.toStdString();
}

TEST(LibrarySeed, EveryFileIsShippedWithTheExactCaseOfItsName)
{
    // The listing gives the names as they are stored, so a wrong case shows even on a file system
    // that would open the file under either spelling.
    const QStringList present = QDir(librarySourceFolder()).entryList(QDir::Files);
    for (const QString& name : librarySeedNames())
        EXPECT_TRUE(present.contains(name)) << librarySeedText(name);
    // The loop above finds missing files; the equal count finds extra ones, and the message lists
    // what is there.
    EXPECT_EQ(present.size(), librarySeedNames().size()) << librarySeedText(present.join(u' '));
}

// The console's first start puts them in the device library folder of the
// stored-data folder.
TEST(LibrarySeed, TheFirstStartCopiesEveryFileIntoTheLibraryFolder)
{
    korvo::test::ScopedTempDir folder;
    // The test does not create this folder, so the installation has to make the whole path down to
    // the library folder.
    const QString storedData = QString::fromStdString((folder / "stored-data").string());
    const platform::SeedInstallReport report = platform::installSeedFiles(installedSeedFolder(), storedData);
    ASSERT_TRUE(report.succeeded());
    for (const QString& name : librarySeedNames()) {
        const QString copied = storedData + QStringLiteral("/Device Library/ETHERNET_IP_EDS/") + name;
        EXPECT_EQ(korvo::test::readFileBytes(copied.toStdString()),
                  korvo::test::readFileBytes((libraryInstalledFolder() + name).toStdString()))
            << librarySeedText(name);
    }
}

// Gives the first field of an entry. A missing entry and an entry without fields both give
// "(absent)", so callers can compare one string without a null check; an empty first field counts
// as present.
QString fieldOf(const EdsContent& content, const QString& section, const QString& key)
{
    const EdsEntry* entry = content.find(section, key);
    return entry && !entry->fields.isEmpty() ? entry->fields.front() : QStringLiteral("(absent)");
}

// The connection entries of the file.
std::vector<const EdsEntry*> connectionsOf(const EdsContent& content)
{
    // The pointers lead into content.entries, so the content must outlive the result and must not
    // be changed meanwhile.
    std::vector<const EdsEntry*> connections;
    for (const EdsEntry& entry : content.entries) {
        if (entry.section == QLatin1String("ConnectionManager"))
            connections.push_back(&entry);
    }
    return connections;
}

TEST(LibrarySeed, TemplatesHoldTheKeysTheLibraryWritesAndCopies)
{
    const EdsContent library = readEdsContent(libraryInstalledFolder() + QStringLiteral("template.qx"));
    // Only the presence of these keys is checked; their values in the template are free.
    for (const char* key : {"DescText", "CreateDate", "CreateTime", "Revision"})
        EXPECT_NE(fieldOf(library, QStringLiteral("File"), QString::fromUtf8(key)),
                  QStringLiteral("(absent)"))
            << key;
    for (const char* key : {"VendCode", "VendName", "ProdType", "ProdTypeStr", "ProdCode", "MajRev", "MinRev",
                            "ProdName", "Catalog"})
        EXPECT_NE(fieldOf(library, QStringLiteral("Device"), QString::fromUtf8(key)),
                  QStringLiteral("(absent)"))
            << key;

    const EdsContent rackopt = readEdsContent(libraryInstalledFolder() + QStringLiteral("rackopt.qx"));
    EXPECT_EQ(fieldOf(rackopt, QStringLiteral("DeviceClassification"), QStringLiteral("Class1")),
              QStringLiteral("EtherNetIP"))
        << "the template is classified like the adapters it completes";
    for (const char* family : {"1734", "1794"}) {
        SCOPED_TRACE(family);
        const EdsEntry* connection = rackopt.find(QStringLiteral("ConnectionManager"),
                                                  QStringLiteral("579_Adapter_%1_Connection1").arg(family));
        ASSERT_NE(connection, nullptr);
        // Must be fatal, because the lines below index the fields up to 14.
        ASSERT_EQ(connection->fields.size(), 15) << "a connection entry has fifteen fields";
        EXPECT_EQ(connection->fields[12], QStringLiteral("Rack Optimization"));
        EXPECT_EQ(connection->fields[14].count(QStringLiteral("2C ")), 2) << "the module path segments";
        const QString assembly = QStringLiteral("579_%1_Assem1").arg(family);
        // Both fields must name the same assembly, and the same file must define it: for family
        // 1734 that is 579_1734_Assem1.
        EXPECT_EQ(connection->fields[4], assembly);
        EXPECT_EQ(connection->fields[7], assembly);
        const EdsEntry* image = rackopt.find(QStringLiteral("Assembly"), assembly);
        ASSERT_NE(image, nullptr);
        EXPECT_GE(image->fields.size(), 4);
    }
}

// What one generic file must hold. The params must be defined in the Params section and also
// appear in the connection; the number of connections is exact. With a null flag the marker is not
// looked at.
struct GenericFile
{
    const char* name;
    const char* flag; // the Device entry that marks it, or null
    QStringList params;
    int connections;
};

TEST(LibrarySeed, GenericFilesHoldWhatTheDeviceModelReads)
{
    const QStringList advanced = {QStringLiteral("Param3"), QStringLiteral("Param4"),
                                  QStringLiteral("Param5"), QStringLiteral("Param6")};
    const GenericFile files[] = {
        {"QXGeneric.eds", "579_Generic", {QStringLiteral("Param6")}, 1},
        {"QXAdvance.EDS", "579_AdvanceGeneric", advanced, 1},
        {"QXAdvanceLargeFO.EDS", "579_AdvanceGeneric", advanced, 1},
        {"QXGenericChassis.eds", nullptr, {}, 0},
        {"QXEMOnly.eds", nullptr, {}, 0},
    };
    for (const GenericFile& file : files) {
        SCOPED_TRACE(file.name);
        const EdsContent content = readEdsContent(libraryInstalledFolder() + QString::fromUtf8(file.name));
        ASSERT_FALSE(content.entries.empty());
        if (file.flag) {
            EXPECT_EQ(fieldOf(content, QStringLiteral("Device"), QString::fromUtf8(file.flag)),
                      QStringLiteral("1"));
        }
        const std::vector<const EdsEntry*> connections = connectionsOf(content);
        // Must be fatal: the params loop takes connections.front(). The rows that expect no
        // connection list no params, so the loop does not run for them.
        ASSERT_EQ(static_cast<int>(connections.size()), file.connections);
        for (const QString& param : file.params) {
            const EdsEntry* entry = content.find(QStringLiteral("Params"), param);
            ASSERT_NE(entry, nullptr) << librarySeedText(param);
            EXPECT_GE(entry->fields.size(), 12) << librarySeedText(param);
            // The fields are joined because the parameter may stand in any of them, also inside a
            // longer text.
            EXPECT_TRUE(connections.front()->fields.join(u',').contains(param))
                << librarySeedText(param) << " is not used by the connection";
        }
        if (file.connections > 0) {
            // The assembly instances are the parameters named "Instance".
            int instances = 0;
            // The size is tested first because the name is read from index 6 and shorter entries
            // may occur.
            for (const EdsEntry& entry : content.entries)
                instances += entry.section == QLatin1String("Params") && entry.fields.size() > 6 &&
                                     entry.fields[6].contains(QLatin1String("Instance"))
                                 ? 1
                                 : 0;
            EXPECT_EQ(instances, 3);
            EXPECT_EQ(connections.front()->fields.size(), 15);
        }
    }
    const EdsContent chassis =
        readEdsContent(libraryInstalledFolder() + QStringLiteral("QXGenericChassis.eds"));
    // If the entry is missing, fieldOf() gives a text that is no number, value_or() turns it into
    // 0 and the check fails.
    EXPECT_GT(edsNumber(fieldOf(chassis, QStringLiteral("Modular"), QStringLiteral("DefineSlotsInRack")))
                  .value_or(0),
              0u);
}

// EdsPacker run in the process, from a folder of its own: it writes an
// unpacked member into the current folder.
class PackerRun
{
public:
    // The previous folder is stored before the change, so the destructor can go back to it.
    explicit PackerRun(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
    {
        // The current folder belongs to the whole process: relative paths used elsewhere resolve
        // against this folder while the object lives.
        std::filesystem::current_path(folder);
    }
    ~PackerRun() { std::filesystem::current_path(m_previous); }
    // A copy would switch the folder back a second time when it is destroyed.
    PackerRun(const PackerRun&) = delete;
    PackerRun& operator=(const PackerRun&) = delete;

    int run(const std::vector<std::string>& arguments)
    {
        // The packer writes its messages to temporary files, which keeps them out of the test
        // output; closing them deletes them.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        edspacker::EdsPackerApp app(out, err);
        // The first element stands for the program name, as in argv.
        std::vector<std::string> line{"EdsPacker"};
        line.insert(line.end(), arguments.begin(), arguments.end());
        const int code = app.run(line);
        std::fclose(out);
        std::fclose(err);
        return code;
    }

private:
    std::filesystem::path m_previous;
};

TEST(LibrarySeed, EveryFileRoundTripsThroughTheEdsCompressor)
{
    const bool haveGzip = korvo::test::haveProgram("gzip");
    for (const QString& name : librarySeedNames()) {
        SCOPED_TRACE(librarySeedText(name));
        // A new folder for each file keeps packed.gz and the members of different files apart.
        korvo::test::ScopedTempDir folder;
        const std::filesystem::path source = (libraryInstalledFolder() + name).toStdString();
        std::filesystem::copy_file(source, folder / name.toStdString());
        // Declared after the temporary folder and so destroyed before it: the process has left the
        // folder by the time it is removed.
        PackerRun packer(folder.path());
        ASSERT_EQ(packer.run({"packed.gz", name.toStdString()}), edspacker::kExitSuccess);
        // Without this the comparison below could read the copy made above and pass although
        // nothing was unpacked.
        std::filesystem::remove(folder / name.toStdString());
        ASSERT_EQ(packer.run({"-d", "packed.gz"}), edspacker::kExitSuccess);
        EXPECT_EQ(korvo::test::readFileBytes(folder / name.toStdString()),
                  korvo::test::readFileBytes(source));
        if (haveGzip) {
            QProcess gzip;
            gzip.setWorkingDirectory(QString::fromStdString(folder.path().string()));
            // The -t option lets gzip check the archive without unpacking it, as a second judge
            // beside the packer's own way back.
            gzip.start(QStringLiteral("gzip"), {QStringLiteral("-t"), QStringLiteral("packed.gz")});
            ASSERT_TRUE(gzip.waitForFinished(20000));
            EXPECT_EQ(gzip.exitCode(), 0) << gzip.readAllStandardError().toStdString();
        }
    }
    // The skip comes after the loop, so the round trip itself is tested even where gzip is
    // missing.
    if (!haveGzip)
        GTEST_SKIP() << "gzip is not installed; the archives were not judged by it";
}

} // namespace
} // namespace korvo::shipped
