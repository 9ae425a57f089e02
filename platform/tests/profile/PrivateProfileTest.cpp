// The profile functions against a UTF-16 and an 8-bit fixture of the same
// content, and the byte-level form of what they write.

#include "PrivateProfile.h"

#include "StoreWriters.h"
#include "TestSupport.h"
#include "Utf16Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace korvo::profile {
namespace {

using korvo::test::readFileBytes;
using korvo::test::ScopedTempDir;
using korvo::test::StoreWriterRun;
using korvo::test::utf16FileBytes;
using korvo::test::writeFileBytes;
using Bytes = std::vector<unsigned char>;

// These files lie in the source tree and are read in place, so a test that changes a profile has
// to work on a copy in its own temporary folder.
std::filesystem::path fixture(const std::string& name)
{
    return korvo::test::sourceDir() / "platform/tests/data" / name;
}

QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Each char becomes one byte with no encoding step, so an escape such as \xFC lands in the file as
// the single byte 0xFC.
Bytes eightBitFile(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The texts are UTF-8 and go through QString::fromUtf8 before use, so "Prüfstand" compares as nine
// characters whatever the encoding of the fixture.
struct ReadCase
{
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

const ReadCase kReadCases[] = {
    {"General", "Name", "", "Prüfstand"},
    {"GENERAL", "nAmE", "", "Prüfstand"},             // names without regard to case
    {"General", "Quoted", "", "  spaced  "},          // one pair of quotes removed
    {"General", "Missing", "fallback  ", "fallback"}, // default without trailing blanks
    {"Nowhere", "Name", "fallback", "fallback"},
    {"General", "Empty", "fallback", ""}, // present but empty is no default
    {"General", "Number", "", "42abc"},
    {"general_parameters", "EXPERT_MODE", "0", "1"},
};

// The parameter is a fixture's file name. Each test of this class runs once per fixture against
// the same expected values, which shows that a file's encoding does not change what is read.
class PlatformProfileRead : public testing::TestWithParam<const char*>
{
protected:
    QString path() const { return qpath(fixture(GetParam())); }
};

TEST_P(PlatformProfileRead, StringsFollowThePlatformRules)
{
    for (const ReadCase& row : kReadCases) {
        EXPECT_EQ(readProfileString(path(), QString::fromUtf8(row.section), QString::fromUtf8(row.key),
                                    QString::fromUtf8(row.defaultValue)),
                  QString::fromUtf8(row.expected))
            << row.section << "/" << row.key;
    }
}

// The default 7 comes back just for a missing key or an empty value. Text that is present but has
// no leading digits gives 0 instead, and "42abc" gives 42.
TEST_P(PlatformProfileRead, NumbersComeFromTheLeadingDigits)
{
    EXPECT_EQ(readProfileInt(path(), "General", "Number", 7), 42);
    EXPECT_EQ(readProfileInt(path(), "General", "Negative", 7), -17);
    EXPECT_EQ(readProfileInt(path(), "General", "Empty", 7), 7);
    EXPECT_EQ(readProfileInt(path(), "General", "Name", 7), 0);
    EXPECT_EQ(readProfileInt(path(), "General", "Missing", 7), 7);
}

// The size counts a terminating character, as a C buffer would: 4 leaves room for the three
// characters "Prü", and 1 leaves room for none. It counts characters, not UTF-8 bytes, of which
// "Prü" has four.
TEST_P(PlatformProfileRead, BufferSizeCutsTheValue)
{
    EXPECT_EQ(readProfileString(path(), "General", "Name", "", 4), "Prü");
    EXPECT_EQ(readProfileString(path(), "General", "Name", "", 1), "");
}

// A section that occurs twice is listed twice and is not merged in the list. The names come back
// in the file's own spelling, even though the section is asked for as "general".
TEST_P(PlatformProfileRead, ListsSectionsAndKeysInFileOrder)
{
    EXPECT_EQ(readProfileSectionNames(path()), QStringList({"General", "general_parameters", "General"}));
    EXPECT_EQ(readProfileKeyNames(path(), "general"),
              QStringList({"Name", "Quoted", "Number", "Negative", "Empty", "NoEquals"}));
    EXPECT_TRUE(readProfileKeyNames(path(), "Nowhere").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(PlatformFixtures, PlatformProfileRead,
                         testing::Values("profile-utf16.ini", "profile-ansi.ini"));

// A missing file is no error for a reader: it behaves like a file in which neither the section nor
// the key is found.
TEST(PlatformProfile, MissingFileGivesDefaults)
{
    ScopedTempDir dir;
    QString path = qpath(dir / "none.ini");
    EXPECT_EQ(readProfileString(path, "A", "B", "x"), "x");
    EXPECT_EQ(readProfileInt(path, "A", "B", 3), 3);
    EXPECT_TRUE(readProfileSectionNames(path).isEmpty());
}

TEST(PlatformProfile, WritingAUtf16FileKeepsItsMarkAndItsOtherLines)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "settings.ini";
    // The three writes cover three cases. "KEY" in "a" matches the existing line, which keeps its
    // spelling "key" but loses the blanks around the equals sign. "added" is new, so it goes after
    // the last key of [A] and before the blank line that parts the sections. "C" does not exist,
    // so its header and key are put at the end of the file.
    writeFileBytes(file, utf16FileBytes(u"[A]\r\nkey = old\r\nother=1\r\n\r\n[B]\r\nx=y\r\n"));
    ASSERT_TRUE(writeProfileString(qpath(file), "a", "KEY", "neu ü"));
    ASSERT_TRUE(writeProfileString(qpath(file), "A", "added", "2"));
    ASSERT_TRUE(writeProfileString(qpath(file), "C", "z", "3"));
    EXPECT_EQ(readFileBytes(file),
              utf16FileBytes(u"[A]\r\nkey=neu ü\r\nother=1\r\nadded=2\r\n\r\n[B]\r\nx=y\r\n[C]\r\nz=3\r\n"));
}

TEST(PlatformProfile, WritingAnEightBitFileKeepsItEightBit)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "settings.ini";
    // The file starts with bare line feeds, and the write gives each line CR LF, the lines it does
    // not change included.
    writeFileBytes(file, eightBitFile("[A]\nkey=1\n"));
    ASSERT_TRUE(writeProfileString(qpath(file), "A", "Name", "Prüfstand 日"));
    // The character with no 8-bit form is written as a question mark, and the write still reports
    // success. The literal is split after \xFC because the following "f" is a hex digit and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(readFileBytes(file), eightBitFile("[A]\r\nkey=1\r\nName=Pr\xFC"
                                                "fstand ?\r\n"));
    EXPECT_EQ(profileEncoding(qpath(file)), ProfileEncoding::EightBit);
}

TEST(PlatformProfile, ANewFileIsEightBit)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "new.ini";
    ASSERT_TRUE(writeProfileString(qpath(file), "SYSTEM", "ConfigPath", "CONFIG01"));
    EXPECT_EQ(readFileBytes(file), eightBitFile("[SYSTEM]\r\nConfigPath=CONFIG01\r\n"));
}

TEST(PlatformProfile, LineBreaksInAValueCannotAddKeysOrSections)
{
    ScopedTempDir dir;
    QString path = qpath(dir / "desc.ini");
    // Each line break turns into one blank, with CR LF counting as a single break. Written as it
    // is, the value would start a second section with a key of its own; the section list below
    // shows that just one section exists.
    ASSERT_TRUE(writeProfileString(path, "desccnf", "Description", "line one\r\n[SYSTEM]\nConfigPath=evil"));
    EXPECT_EQ(readProfileSectionNames(path), QStringList({"desccnf"}));
    EXPECT_EQ(readProfileString(path, "desccnf", "Description", ""), "line one [SYSTEM] ConfigPath=evil");
}

TEST(PlatformProfile, DeletesKeysAndSections)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "settings.ini";
    writeFileBytes(
        file,
        eightBitFile("[Version]\r\nVersion=1.0\r\n[Configuration]\r\nModule_type=2\r\nProtocol=156\r\n"));
    ASSERT_TRUE(deleteProfileKey(qpath(file), "version", "VERSION"));
    ASSERT_TRUE(deleteProfileSection(qpath(file), "CONFIGURATION"));
    // Deleting the last key leaves its section header in place, while deleting a section takes the
    // header and the keys under it.
    EXPECT_EQ(readFileBytes(file), eightBitFile("[Version]\r\n"));
    // Deleting a section that is not there counts as success, so callers need not check for it
    // first.
    EXPECT_TRUE(deleteProfileSection(qpath(file), "Nowhere"));
}

TEST(PlatformProfile, AReadOnlyFileIsNotWritten)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "locked.ini";
    writeFileBytes(file, eightBitFile("[A]\r\nk=1\r\n"));
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    QString error;
    EXPECT_FALSE(writeProfileString(qpath(file), "A", "k", "2", &error));
    EXPECT_TRUE(error.contains("read-only")) << error.toStdString();
    EXPECT_EQ(readFileBytes(file), eightBitFile("[A]\r\nk=1\r\n"));
}

// A settings file of the given size: one key, then a comment filling it up.
Bytes paddedProfile(qint64 size)
{
    // The opening text takes 11 bytes and ends in the semicolon that turns the padding into a
    // comment. A smaller size would cut into that text, so callers must ask for at least 11.
    Bytes bytes = eightBitFile("[A]\r\nk=1\r\n;");
    bytes.resize(static_cast<size_t>(size), ' ');
    return bytes;
}

TEST(PlatformProfile, AFileUpToTheCapIsReadAndOneByteMoreIsRefused)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "big.ini";
    writeFileBytes(file, paddedProfile(kMaximumProfileFileBytes));
    EXPECT_EQ(readProfileString(qpath(file), "A", "k", "none"), "1");

    // One byte over the cap, a read answers with the default, as for a missing file, so only the
    // write's error tells the two apart.
    writeFileBytes(file, paddedProfile(kMaximumProfileFileBytes + 1));
    EXPECT_EQ(readProfileString(qpath(file), "A", "k", "none"), "none");
    QString error;
    EXPECT_FALSE(writeProfileString(qpath(file), "A", "k", "2", &error));
    EXPECT_TRUE(error.contains("too large")) << error.toStdString();
}

// A pipe measures 0 bytes and holds what its writer sends: the read goes on
// past the measured size and still stops at the cap.
class PlatformProfilePipe : public testing::TestWithParam<qint64>
{
};

TEST_P(PlatformProfilePipe, ReadsWhatArrivesAndRefusesMoreThanTheCap)
{
    ScopedTempDir dir;
    std::filesystem::path pipe = dir / "pipe.ini";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Bytes content = paddedProfile(GetParam());
    // Opening a pipe blocks until its other end is opened too, so the writer needs a thread of its
    // own; on the reading thread the open would wait forever.
    std::thread writer([&] {
        int fd = open(pipe.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        // A write may take fewer bytes than it is offered, so the loop continues from what was
        // really sent.
        for (size_t done = 0; done < content.size();) {
            ssize_t sent = write(fd, content.data() + done, content.size() - done);
            if (sent <= 0)
                break;
            done += static_cast<size_t>(sent);
        }
        // Closing the only writing end gives the reader its end of file. Without it, a read of
        // content within the cap would keep waiting for more.
        close(fd);
    });
    QString value = readProfileString(qpath(pipe), "A", "k", "none");
    // The thread uses the pipe's path and the content by reference, so it has to end before they
    // go out of scope.
    writer.join();
    EXPECT_EQ(value, GetParam() > kMaximumProfileFileBytes ? "none" : "1");
}

// The sizes are a content that fits into the pipe at once, one of 204800 bytes that exceeds the
// usual 64 KiB a Linux pipe holds and so arrives in pieces, and one just over the cap.
INSTANTIATE_TEST_SUITE_P(Sizes, PlatformProfilePipe,
                         testing::Values(qint64{64}, qint64{200 * 1024}, kMaximumProfileFileBytes + 1));

// Two programs writing one profile file at once: each reads, changes and
// writes back the whole file, so without the file's lock one would write over
// keys the other just added while both report success.
TEST(PlatformProfile, TwoProgramsWritingAtOnceKeepEveryKey)
{
    ScopedTempDir dir;
    const std::filesystem::path file = dir / "shared.ini";
    constexpr int kCount = 150;
    // Each prefix stands for one writer process. The prefixes keep the key names apart, first0 to
    // first149 and second0 to second149, so no writer can rightly replace a key of the other and
    // all 300 must be found.
    const std::vector<StoreWriterRun> runs =
        korvo::test::runStoreWritersAtOnce({"profile", file.string()}, {"first", "second"}, kCount);
    ASSERT_EQ(runs.size(), 2u);
    for (const StoreWriterRun& run : runs)
        EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
    // Lost keys are collected instead of checked one by one, so a failure gives one message with
    // the count and the first eight names.
    QStringList lost;
    for (const char* prefix : {"first", "second"}) {
        for (int index = 0; index < kCount; ++index) {
            const QString key = QString::fromLatin1(prefix) + QString::number(index);
            // The default "lost" is never a number, so a missing key cannot pass for a written
            // one.
            if (readProfileString(qpath(file), "Written", key, "lost") != QString::number(index))
                lost.append(key);
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << 2 * kCount
                                << " keys lost: " << lost.mid(0, 8).join(u' ').toStdString();
    // One directory entry means that neither writer left a lock file or a temporary file beside
    // the profile.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "only the file stays";
}

TEST(PlatformProfile, AWriteIntoAMissingFolderFailsWithAReason)
{
    ScopedTempDir dir;
    QString error;
    // The folder "no" does not exist. The write fails and does not create it.
    EXPECT_FALSE(writeProfileString(qpath(dir / "no" / "such.ini"), "A", "k", "1", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PlatformProfile, BackslashPathsReachTheFile)
{
    ScopedTempDir dir;
    std::filesystem::create_directory(dir / "Config");
    // On Linux a backslash is an ordinary character in a file name. Without conversion the write
    // could succeed on a file with an odd name in the wrong folder, so the test also looks for the
    // file through a std::filesystem path.
    QString windowsStyle = qpath(dir.path()) + "\\Config\\configpath.ini";
    ASSERT_TRUE(writeProfileString(windowsStyle, "SYSTEM", "ConfigPath", "demo"));
    EXPECT_TRUE(std::filesystem::exists(dir / "Config" / "configpath.ini"));
    EXPECT_EQ(readProfileString(windowsStyle, "system", "configpath", ""), "demo");
}

TEST(PlatformProfile, FlushSucceedsAndLaterReadsSeeTheFile)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "desc.ini";
    writeFileBytes(file, eightBitFile("[desccnf]\r\nModif=01.01.2020\r\n"));
    // This read comes before the file is replaced, so that content remembered from it would show
    // up as the old date after the flush.
    EXPECT_EQ(readProfileString(qpath(file), "desccnf", "Modif", ""), "01.01.2020");
    writeFileBytes(file, eightBitFile("[desccnf]\r\nModif=02.02.2022\r\n"));
    EXPECT_TRUE(flushProfile(qpath(file)));
    EXPECT_EQ(readProfileString(qpath(file), "desccnf", "Modif", ""), "02.02.2022");
}

struct UnicodeCase
{
    const char* name;
    std::optional<Bytes> before; // nothing: no file
    Bytes after;
};

TEST(PlatformProfile, MakeUnicodeConvertsOnlyEightBitFilesOfMoreThanTwoBytes)
{
    // A missing file is created holding just the UTF-16 mark FF FE, but an existing file of up to
    // two bytes stays as it is, even an empty one. In the 8-bit row the byte FC becomes ü and 81
    // becomes U+0081. A file that already has its mark is not converted again. Each case reports
    // success.
    const UnicodeCase cases[] = {
        {"missing file", std::nullopt, Bytes{0xFF, 0xFE}},
        {"empty file", Bytes{}, Bytes{}},
        {"one byte", Bytes{'A'}, Bytes{'A'}},
        {"two bytes", Bytes{'A', 'B'}, Bytes{'A', 'B'}},
        {"8-bit",
         eightBitFile("[d]\r\nDescription=Pr\xFC"
                      "f\x81"),
         utf16FileBytes(u"[d]\r\nDescription=Prüf\u0081")},
        {"marked", utf16FileBytes(u"[d]\r\nx=é"), utf16FileBytes(u"[d]\r\nx=é")},
    };
    for (const UnicodeCase& row : cases) {
        ScopedTempDir dir;
        std::filesystem::path file = dir / "DescCnf.ini";
        if (row.before)
            writeFileBytes(file, *row.before);
        EXPECT_TRUE(makeProfileUnicode(qpath(file))) << row.name;
        EXPECT_EQ(readFileBytes(file), row.after) << row.name;
    }
}

TEST(PlatformProfile, AnEightBitFixtureReadsTheSameAfterMakeUnicode)
{
    ScopedTempDir dir;
    std::filesystem::path file = dir / "copy.ini";
    // The conversion rewrites the file in place, so it runs on a copy and the fixture stays 8-bit
    // for the other tests.
    writeFileBytes(file, readFileBytes(fixture("profile-ansi.ini")));
    ASSERT_TRUE(makeProfileUnicode(qpath(file)));
    EXPECT_EQ(readFileBytes(file), readFileBytes(fixture("profile-utf16.ini")));
    EXPECT_EQ(readProfileString(qpath(file), "General", "Name", ""), "Prüfstand");
}

TEST(PlatformProfile, LeadingNumberStopsAtTheFirstNonDigit)
{
    EXPECT_EQ(leadingNumber("  +12x"), 12);
    EXPECT_EQ(leadingNumber("-0"), 0);
    EXPECT_EQ(leadingNumber("abc"), 0);
    // Numbers out of range stop at the limits of a 32-bit int and do not wrap. The lower limit is
    // written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(leadingNumber("99999999999"), 2147483647);
    EXPECT_EQ(leadingNumber("-99999999999"), -2147483647 - 1);
}

} // namespace
} // namespace korvo::profile
