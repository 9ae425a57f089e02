// The registry store: its file form, the installer's values and the lookups.

#include "Registry.h"
#include "RegistryDefaults.h"
#include "RegistryFile.h"

#include "StoreWriters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace korvo::registry {
namespace {

using korvo::test::ScopedTempDir;

QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Key paths are separated by backslashes. This is the key under which the tests look for the
// installer's values.
const QString kSystem = QStringLiteral("SOFTWARE\\ORVANTA\\KORVO for TZ46KMD27\\SYSTEM");

// Points the store and the data folder into a fresh folder for one test.
class PlatformRegistry : public testing::Test
{
protected:
    void SetUp() override
    {
        // The store's folder does not exist yet, so the first access in a test has to create both
        // the folder and the file. The variables must be set before that access.
        qputenv("KORVO_REGISTRY", (m_dir / "store" / "registry.ini").string().c_str());
        qputenv("XDG_DATA_HOME", (m_dir / "data").string().c_str());
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a variable left set would send later
        // tests to this test's folder.
        qunsetenv("KORVO_REGISTRY");
        qunsetenv("XDG_DATA_HOME");
    }
    std::filesystem::path storeFile() const { return m_dir / "store" / "registry.ini"; }

    // GoogleTest builds a new fixture object for each test, so no test sees a store written by
    // another.
    ScopedTempDir m_dir;
};

TEST_F(PlatformRegistry, AMissingStoreIsCreatedWithTheInstallersValues)
{
    RegistryValue value;
    // No separate call creates the store: this first query does it and then answers from the new
    // values.
    ASSERT_EQ(queryRegistryValue(kSystem, "StoredDataDirectory", value), RegistryStatus::Ok);
    EXPECT_EQ(value, RegistryValue::string(qpath(m_dir / "data" / "korvo")));
    // The programs' folder is where this test program runs from.
    QString programs = QFileInfo(KORVO_BIN_DIR).canonicalFilePath();
    ASSERT_EQ(queryRegistryValue(kSystem, "Path", value), RegistryStatus::Ok);
    EXPECT_EQ(value.text, programs);
    ASSERT_EQ(queryRegistryValue(kSystem, "HelpPath", value), RegistryStatus::Ok);
    EXPECT_EQ(value.text, programs + "/help/");
    ASSERT_EQ(queryRegistryValue(kSystem, "MAJOR VERSION", value), RegistryStatus::Ok);
    EXPECT_EQ(value.type, RegistryValueType::Dword);
    EXPECT_TRUE(std::filesystem::exists(storeFile()));

    // The versioned copy the 8-bit readers use.
    ASSERT_EQ(queryRegistryValue(QString::fromUtf16(kSystemKey), "LastInstalledVersion", value),
              RegistryStatus::Ok);
    RegistryValue versioned;
    // The key is put together from the version just read: the system key, then that version, then
    // SYSTEM. It exists only if the installer's values name the same version in both places.
    EXPECT_EQ(queryRegistryValue(QString::fromUtf16(kSystemKey) + "\\" + value.text + "\\SYSTEM", "Path",
                                 versioned),
              RegistryStatus::Ok);
    EXPECT_EQ(queryRegistryValue(QString::fromUtf16(kTraceKey), "Log", value), RegistryStatus::Ok);
    EXPECT_EQ(value, RegistryValue::dword(0));
}

TEST_F(PlatformRegistry, KeysAndValueNamesCompareWithoutCase)
{
    RegistryValue value;
    EXPECT_EQ(queryRegistryValue(kSystem.toLower(), "major version", value), RegistryStatus::Ok);
    EXPECT_TRUE(registryKeyExists("software\\orvanta"));
    // A path component has to match as a whole: "ORVANT" is just the beginning of "ORVANTA" and
    // finds nothing.
    EXPECT_FALSE(registryKeyExists("SOFTWARE\\ORVANT"));
}

TEST_F(PlatformRegistry, MissingKeysAndValuesAreToldApartAndLeaveTheValue)
{
    // The value is filled beforehand to show that a failed query does not touch it, so a caller
    // can put its default there and needs the status only to learn why nothing was found.
    RegistryValue value = RegistryValue::string("untouched");
    EXPECT_EQ(queryRegistryValue("SOFTWARE\\NOBODY", "Path", value), RegistryStatus::KeyMissing);
    EXPECT_EQ(queryRegistryValue(kSystem, "NoSuchValue", value), RegistryStatus::ValueMissing);
    EXPECT_EQ(value.text, "untouched");
}

TEST_F(PlatformRegistry, WritesAreKeptAndReadBack)
{
    ASSERT_TRUE(setRegistryValue(kSystem, "sLanguage", RegistryValue::string("FRA")));
    // Setting a value creates the keys on its path. The number 70000 is above 65535, so it would
    // not survive being cut to 16 bits.
    ASSERT_TRUE(setRegistryValue("SOFTWARE\\New\\Key", "Count", RegistryValue::dword(70000)));
    RegistryValue value;
    ASSERT_EQ(queryRegistryValue(kSystem, "SLANGUAGE", value), RegistryStatus::Ok);
    EXPECT_EQ(value.text, "FRA");
    ASSERT_EQ(queryRegistryValue("software\\new\\key", "count", value), RegistryStatus::Ok);
    EXPECT_EQ(value.number, 70000u);
    ASSERT_TRUE(deleteRegistryValue(kSystem, "sLanguage"));
    // The key outlives the deleted value, hence ValueMissing and not KeyMissing.
    EXPECT_EQ(queryRegistryValue(kSystem, "sLanguage", value), RegistryStatus::ValueMissing);
}

TEST_F(PlatformRegistry, ABrokenStoreIsReportedAndLeftAlone)
{
    // The store is written by hand before the first access, so its folder has to be made here too.
    std::filesystem::create_directories(storeFile().parent_path());
    korvo::test::writeFileText(storeFile(), "[SOFTWARE\\X]\n\"Path\"=unquoted\n");
    RegistryValue value;
    QString error;
    EXPECT_EQ(queryRegistryValue("SOFTWARE\\X", "Path", value, &error), RegistryStatus::StoreUnreadable);
    EXPECT_TRUE(error.contains("line 2")) << error.toStdString();
    // A write has to read the store first. If it went on after a failed read, it would replace
    // content it could not understand, so it is refused and the bytes stay as they were.
    EXPECT_FALSE(setRegistryValue("SOFTWARE\\X", "Path", RegistryValue::string("y")));
    EXPECT_EQ(korvo::test::readFileText(storeFile()), "[SOFTWARE\\X]\n\"Path\"=unquoted\n");
}

TEST(PlatformRegistryFile, TextRoundTripsWithEscapesAndNumbers)
{
    RegistryFile file;
    // Quotes, backslashes and a tab stand in both the name and the data where they could be taken
    // for the file's own syntax, so they come back only if writing and parsing agree on the
    // escapes.
    file.setValue("SOFTWARE\\A", "Quote \"and\" back\\slash", RegistryValue::string("C:\\data \"x\"\ttab"));
    file.setValue("SOFTWARE\\A", "Number", RegistryValue::dword(0xDEADBEEF));
    // A key without values has to be written as well, or it would vanish at the next save.
    file.addKey("SOFTWARE\\Empty");
    QString text = file.toText();
    EXPECT_TRUE(text.contains("\"Number\"=dword:deadbeef"));
    QString error;
    std::optional<RegistryFile> back = RegistryFile::parse(text, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(*back->value("software\\a", "quote \"and\" back\\slash"),
              RegistryValue::string("C:\\data \"x\"\ttab"));
    EXPECT_EQ(back->value("SOFTWARE\\A", "Number")->number, 0xDEADBEEFu);
    EXPECT_TRUE(back->hasKey("SOFTWARE\\Empty"));
    // Writing the parsed file again gives the same text, so loading and saving without a change
    // alters neither the order nor the form.
    EXPECT_EQ(back->toText(), text);
}

TEST(PlatformRegistryFile, RefusesTextNotInItsForm)
{
    // Each text breaks one rule of the form. The number has nine hex digits, one more than the 32
    // bits of a dword can hold, and is refused, not cut.
    const char* broken[] = {
        "\"Path\"=\"before any key\"",
        "[SOFTWARE\\A]\nPath=\"name not quoted\"",
        "[SOFTWARE\\A]\n\"Path\"\"no equals\"",
        "[SOFTWARE\\A]\n\"Path\"=dword:123456789",
        "[SOFTWARE\\A]\n\"Path\"=\"unterminated",
        "[SOFTWARE\\A]\n\"Path\"=\"bad \\q escape\"",
        "[SOFTWARE\\A\n",
    };
    for (const char* text : broken) {
        QString error;
        EXPECT_FALSE(RegistryFile::parse(text, &error)) << text;
        EXPECT_TRUE(error.startsWith("line ")) << text;
    }
}

// Two programs setting values at once, the first time without a store: the
// store is made once, and every value of both stays.
TEST_F(PlatformRegistry, TwoProgramsWritingAtOnceKeepEveryValue)
{
    constexpr int kCount = 150;
    // The writers are given no path: they find the store through KORVO_REGISTRY, which SetUp put
    // into the environment they inherit.
    const std::vector<korvo::test::StoreWriterRun> runs =
        korvo::test::runStoreWritersAtOnce({"registry"}, {"first", "second"}, kCount);
    ASSERT_EQ(runs.size(), 2u);
    for (const korvo::test::StoreWriterRun& run : runs)
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    QStringList lost;
    for (const char* prefix : {"first", "second"}) {
        for (int index = 0; index < kCount; ++index) {
            const QString name = QString::fromLatin1(prefix) + QString::number(index);
            RegistryValue value;
            // A value counts as lost both when it cannot be found and when it holds another index
            // than its name.
            if (queryRegistryValue("SOFTWARE\\Written", name, value) != RegistryStatus::Ok ||
                value.text != QString::number(index))
                lost.append(name);
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << 2 * kCount
                                << " values lost: " << lost.mid(0, 8).join(u' ').toStdString();
    RegistryValue installed;
    // If the second writer had created the store anew over the first one's, or a write had started
    // from an empty store, these values or some of the 300 above would be gone.
    EXPECT_EQ(queryRegistryValue(kSystem, "Path", installed), RegistryStatus::Ok)
        << "the installer's values stay";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "store"), {}), 1)
        << "only the store stays";
}

} // namespace
} // namespace korvo::registry
