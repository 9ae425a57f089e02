// The backup archive: its bytes, the entries it holds, its limits, and that
// a failed backup leaves nothing behind.

#include "BackupArchive.h"
#include "BackupWriter.h"

#include "ArchiveBytes.h"
#include "ConfigTestTree.h"
#include "SettingsSandbox.h"
#include "TestConfigManagerHost.h"
#include "QtTextPrinters.h"
#include "TestSupport.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using korvo::test::archiveEntryHead;
using korvo::test::readTestFile;
using korvo::test::SettingsSandbox;
using korvo::test::TestConfigManagerHost;
using korvo::test::writeTestFile;

// One of the two codes Backup() leaves in m_nError beside a return of 0. This one stands for a
// path or name that breaks a length or form limit, kCannotOpen for a source file that cannot be
// taken in or an archive that cannot be created.
constexpr int kPathRefused = 10078;
constexpr int kCannotOpen = 10057;
// Shown for a refused path or name and also for an archive that cannot be created, so the text
// alone does not tell the two codes apart. A source file that cannot be read has its own message,
// which names the file.
const QString kBackupFailed =
    QStringLiteral("Failed to create the backup. If the file path is too long, try to reduce it.");

// Pads the fixed 256-byte name fields: a name of 5 bytes takes zeros(251) to fill its field.
QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

// A test writes a configuration under Config(), calls Backup() with a path from Archive(), then
// checks the return value, m_nError, the boxes recorded by the host and the bytes on disk.
// GoogleTest builds a new fixture for each test, so neither files nor boxes carry over between
// tests. Within one test the boxes add up over several Backup() calls unless they are cleared.
class BackupArchiveTest : public testing::Test
{
protected:
    QString Config(const QString& name) const { return m_settings.configFolder() + u'/' + name; }
    QString Archive(const QString& name = QStringLiteral("backup.apa")) const
    {
        return m_settings.root() + u'/' + name;
    }
    int Backup(const QString& archive, const QString& name)
    {
        // -1 is neither the 0 of success nor one of the refusal codes, so a value checked
        // afterwards must come from this call and not from an earlier one.
        m_nError = -1;
        return BackupConfiguration(archive, name, &m_nError);
    }

    // Members are built in this order and destroyed in reverse, so the sandbox is there before the
    // host and outlives it.
    SettingsSandbox m_settings;
    TestConfigManagerHost m_host;
    int m_nError = -1;
};

TEST_F(BackupArchiveTest, TheArchiveHoldsTheFilesAndTheEdsFolderByteForByte)
{
    KORVO_REQUIRE_SHARED_EDS();
    const QByteArray eds =
        readTestFile(QString::fromStdString(korvo::test::sharedEdsFiles().front().string()));
    // readTestFile() also returns an empty array when the file cannot be opened. Without this
    // check the x.eds entry could be empty on both sides and the comparison would prove nothing.
    ASSERT_FALSE(eds.isEmpty());
    writeTestFile(Config("PLANT1/A.txt"), "alpha\r\n");
    // The length is given because the second byte is zero: a plain literal would end after the
    // first byte.
    writeTestFile(Config("PLANT1/EipIOBinV2.10"), QByteArray("\x01\x00\xFF\x7F", 4));
    writeTestFile(Config("PLANT1/EDS/x.eds"), eds);
    // A subfolder other than EDS is left out without an error, so the expected bytes hold no entry
    // for it.
    writeTestFile(Config("PLANT1/Other/y.txt"), "not archived");
    writeTestFile(Config("PLANT1/EDS/z.txt"), "");

    ASSERT_EQ(Backup(Archive(), "PLANT1"), 1);
    EXPECT_EQ(m_nError, 0);
    EXPECT_TRUE(m_host.boxes.empty());
    // The entries come in the order the platform listed a folder: by
    // upper-cased name, the EDS folder's files where the folder stands.
    const QByteArray expected =
        QByteArray("P\0L\0A\0N\0T\0001\0", 12) + zeros(244) + QByteArray("\x0B\0\0\0", 4) +
        QByteArray("A.txt") + zeros(251) + QByteArray("\x07\0\0\0", 4) + "alpha\r\n" +
        archiveEntryHead("EDS\\x.eds", quint32(eds.size())) + eds + archiveEntryHead("EDS\\z.txt", 0) +
        archiveEntryHead("EipIOBinV2.10", 4) + QByteArray("\x01\x00\xFF\x7F", 4);
    // The header is 12 + 244 + 4 = 260 bytes: six UTF-16 units for PLANT1, padding, then version
    // 11 with the low byte first. The head of A.txt has the same size, 5 + 251 + 4, and its 7
    // bytes of content follow directly. In the literal, "\0001" is a zero byte followed by the
    // digit 1.
    const QByteArray written = readTestFile(Archive());
    // The sizes are compared on their own so that a failure prints two numbers. The contents are
    // compared inside EXPECT_TRUE, which keeps whole binary files out of the test log.
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

// The reading is done by a Python script, which gets the archive, the source folder and the name.
// A mistake that the writer and the expected bytes of the C++ tests had in common could still show
// up here.
TEST_F(BackupArchiveTest, AnIndependentReaderFindsEveryFileOfTheFolder)
{
    KORVO_REQUIRE_SHARED_EDS();
    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    for (const auto& file : korvo::test::sharedEdsFiles())
        writeTestFile(Config("Prüfstand/EDS/") + QString::fromStdString(file.filename().string()),
                      readTestFile(QString::fromStdString(file.string())));
    // 70000 is above 65535, so this length needs more than the two low bytes of the length field.
    writeTestFile(Config("Prüfstand/EipIOBinV2.10"), QByteArray(70000, '\x5A'));
    writeTestFile(Config("Prüfstand/DescCnf.ini"), QByteArray("\xFF\xFE[\0d\0]\0", 8));
    writeTestFile(Config("Prüfstand/empty.txt"), "");
    writeTestFile(Config("Prüfstand/Listing/list.lst"), "skipped");
    ASSERT_EQ(Backup(Archive(), "Prüfstand"), 1);

    QProcess reader;
    reader.start("python3", {KORVO_SOURCE_DIR "/configmanager/tests/apa_reader.py", Archive(),
                             Config("Prüfstand"), "Prüfstand"});
    // waitForFinished() also returns false when the program could not be started, so the exit code
    // is read only after a real run. The limit is one minute.
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardOutput().toStdString();
}

TEST_F(BackupArchiveTest, EmptyFoldersZeroByteFilesAndMissingFoldersGiveShortArchives)
{
    QDir().mkpath(Config("EMPTY"));
    ASSERT_EQ(Backup(Archive("empty.apa"), "EMPTY"), 1);
    // 260 bytes are the header alone: 256 for the name and 4 for the version.
    EXPECT_EQ(QFileInfo(Archive("empty.apa")).size(), 260);

    writeTestFile(Config("ZERO/nothing"), "");
    ASSERT_EQ(Backup(Archive("zero.apa"), "ZERO"), 1);
    // mid(260) steps over the header. A file of zero bytes still gets its head, with length 0 and
    // no data after it.
    EXPECT_EQ(readTestFile(Archive("zero.apa")).mid(260), archiveEntryHead("nothing", 0));

    // A configuration that does not exist is not an error: the call returns 1 and writes a bare
    // header. A return of 1 therefore does not prove that a folder was found.
    ASSERT_EQ(Backup(Archive("none.apa"), "NOSUCHCONFIG"), 1);
    EXPECT_EQ(m_nError, 0);
    EXPECT_EQ(readTestFile(Archive("none.apa")).size(), 260);
    // A name that is no folder below the root is never looked for elsewhere.
    writeTestFile(m_settings.storedData() + "/secret.txt", "secret");
    ASSERT_EQ(Backup(Archive("up.apa"), ".."), 1);
    EXPECT_EQ(readTestFile(Archive("up.apa")).size(), 260);
}

TEST_F(BackupArchiveTest, NamesKeepTheirCaseAndLettersBeyondTheCodePage)
{
    // The folder is found whatever the case of the name given; the header
    // holds the name as given.
    writeTestFile(Config("Plant1/EipIOBinV2.10"), "bin");
    ASSERT_EQ(Backup(Archive(), "PLANT1"), 1);
    // std::copy does not check the room in its target, so the archive is cut to the 260 header
    // bytes before they go into the head.
    const QByteArray header = readTestFile(Archive()).left(260);
    backup::Head head{};
    std::copy(header.begin(), header.end(), head.begin());
    EXPECT_EQ(backup::ReadArchiveName(head), "PLANT1");
    // 13 is the length of this name. Unlike the configuration name in the header, the entry name
    // has the spelling found on disk.
    EXPECT_EQ(readTestFile(Archive()).mid(260, 13), "EipIOBinV2.10");

    // Entry names are 8-bit: a letter the code page lacks becomes '?'.
    writeTestFile(Config("日本/名前.txt"), "x");
    ASSERT_EQ(Backup(Archive("jp.apa"), "日本"), 1);
    const QByteArray japanese = readTestFile(Archive("jp.apa"));
    std::copy(japanese.begin(), japanese.begin() + 260, head.begin());
    // The header stores UTF-16, so the same letters that turn into '?' in an entry name survive
    // here.
    EXPECT_EQ(backup::ReadArchiveName(head), "日本");
    EXPECT_EQ(japanese.mid(260), archiveEntryHead("??.txt", 1) + "x");
}

TEST_F(BackupArchiveTest, AnArchiveWrittenIntoItsOwnConfigurationDoesNotHoldItself)
{
    writeTestFile(Config("PLANT1/A.txt"), "a");
    ASSERT_EQ(Backup(Config("PLANT1/PLANT1.apa"), "PLANT1"), 1);
    // The comparison runs to the end of the archive, so an extra entry for PLANT1.apa would make
    // it fail.
    EXPECT_EQ(readTestFile(Config("PLANT1/PLANT1.apa")).mid(260), archiveEntryHead("A.txt", 1) + "a");
}

TEST_F(BackupArchiveTest, ArchivePathsOf260CharactersAndLongPathsAreRefused)
{
    QDir().mkpath(Config("PLANT1"));
    // A path of exactly 259 characters, its last folder filling the rest.
    QString base = m_settings.root() + u'/';
    // With a base of 31 characters, for example, and the 6 of "/b.apa", fill is 259 - 31 - 6 =
    // 222, and the parts add up to 259 again.
    const int fill = 259 - int(base.size()) - int(QStringLiteral("/b.apa").size());
    ASSERT_GT(fill, 0);
    // The filler is a single folder name, and common file systems allow at most 255 bytes for one.
    // A very short sandbox root would break this.
    ASSERT_LT(fill, 256);
    QString folder = base + QString(fill, u'd');
    QDir().mkpath(folder);
    const QString accepted = folder + "/b.apa";
    ASSERT_EQ(accepted.size(), 259);
    EXPECT_EQ(Backup(accepted, "PLANT1"), 1);
    EXPECT_EQ(m_nError, 0);

    // One more character in the same existing folder, so the length is the only thing that can
    // cause the refusal.
    const QString refused = folder + "/bb.apa";
    ASSERT_EQ(refused.size(), 260);
    EXPECT_EQ(Backup(refused, "PLANT1"), 0);
    EXPECT_EQ(m_nError, kPathRefused);
    EXPECT_FALSE(QFileInfo::exists(refused));
    EXPECT_EQ(Backup("\\\\?\\C:\\backup.apa", "PLANT1"), 0);
    EXPECT_EQ(m_nError, kPathRefused);
    // Two boxes for three earlier and later calls would be too few if the accepted path had also
    // raised one: only the two refusals do.
    EXPECT_EQ(m_host.BoxTexts(), (QStringList{kBackupFailed, kBackupFailed}));
    EXPECT_EQ(m_host.boxes[0].caption, "Console");
}

TEST_F(BackupArchiveTest, WhatTheArchiveCannotHoldIsRefusedNeverCut)
{
    // A configuration name of 129 units does not fit the header.
    const QString longName(129, u'N');
    QDir().mkpath(Config(longName.left(128)));
    // 128 units of two bytes fill the 256-byte field exactly. A 129th would need 258 bytes, and
    // the name is refused rather than shortened.
    EXPECT_EQ(Backup(Archive("long.apa"), longName), 0);
    EXPECT_EQ(m_nError, kPathRefused);
    EXPECT_FALSE(QFileInfo::exists(Archive("long.apa")));
    EXPECT_EQ(Backup(Archive("fits.apa"), longName.left(128)), 1);

    // An entry name of 255 bytes fits, "EDS\" and 252 bytes do not.
    const QString name255(255, u'f');
    writeTestFile(Config("NAMES/") + name255, "ok");
    EXPECT_EQ(Backup(Archive("names.apa"), "NAMES"), 1);
    // 255 name bytes and one closing zero fill the field of 256.
    EXPECT_EQ(readTestFile(Archive("names.apa")).mid(260, 256), name255.toLatin1() + zeros(1));
    // The prefix counts too: 4 + 252 = 256 bytes, which leaves no room for the closing zero. The
    // name255 file in the same folder has just been archived, so it is not what causes the
    // refusal.
    writeTestFile(Config("NAMES/EDS/") + QString(252, u'e'), "too long");
    EXPECT_EQ(Backup(Archive("names2.apa"), "NAMES"), 0);
    EXPECT_EQ(m_nError, kPathRefused);
    EXPECT_FALSE(QFileInfo::exists(Archive("names2.apa")));
    EXPECT_EQ(m_host.BoxTexts(), (QStringList{kBackupFailed, kBackupFailed}));
}

TEST_F(BackupArchiveTest, AFileOfFourGibibytesIsRefused)
{
    // A configuration with one ordinary file and one oversized file is refused as a whole; the
    // small file is not archived alone.
    writeTestFile(Config("HUGE/small.txt"), "small");
    QFile huge(Config("HUGE/huge.bin"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Sparse: no data blocks are written.
    if (!huge.resize(qint64(1) << 32))
        GTEST_SKIP() << "the temporary folder cannot hold a sparse 4 GiB file";
    huge.close();
    // An earlier archive stands at the target path, so the last comparison can show that a failed
    // backup does not overwrite it.
    writeTestFile(Archive(), "OLD ARCHIVE");
    EXPECT_EQ(Backup(Archive(), "HUGE"), 0);
    // The file does exist and can be opened, yet its size is reported with the same code and
    // message as a file that cannot be opened.
    EXPECT_EQ(m_nError, kCannotOpen);
    EXPECT_EQ(
        m_host.BoxTexts(),
        QStringList{QStringLiteral("The file %1 can not be opened. Check access rights on this file. Close "
                                   "applications using this file and retry to backup the configuration.")
                        .arg(Config("HUGE/huge.bin"))});
    EXPECT_EQ(readTestFile(Archive()), "OLD ARCHIVE");
    QFile::remove(Config("HUGE/huge.bin"));
}

TEST_F(BackupArchiveTest, AFileThatCannotBeReadFailsTheBackupAndKeepsTheOldArchive)
{
    // The first text supplies the configuration, the part before the first slash; the second is
    // the path the message must name.
    const std::pair<const char*, const char*> unreadable[] = {
        {"BROKEN/dangling", "BROKEN/dangling"},   // a link to nothing
        {"NESTED/EDS/inner", "NESTED/EDS/inner"}, // a folder inside the EDS folder
    };
    writeTestFile(Config("BROKEN/A.txt"), "a");
    ASSERT_TRUE(QFile::link(Config("BROKEN/missing"), Config("BROKEN/dangling")));
    writeTestFile(Config("NESTED/EDS/x.eds"), "x");
    // A folder inside EDS fails the backup, whereas a folder beside EDS is simply skipped.
    QDir().mkpath(Config("NESTED/EDS/inner"));
    for (const auto& [config, file] : unreadable) {
        // Takes the first path part: "NESTED/EDS/inner" gives "NESTED".
        const QString name = QString::fromLatin1(config).section(u'/', 0, 0);
        // The old archive is written anew and the boxes are cleared in every round, so each round
        // is judged on its own result.
        writeTestFile(Archive(), "OLD ARCHIVE");
        m_host.boxes.clear();
        EXPECT_EQ(Backup(Archive(), name), 0) << config;
        EXPECT_EQ(m_nError, kCannotOpen);
        ASSERT_EQ(m_host.boxes.size(), 1u);
        EXPECT_TRUE(m_host.boxes[0].text.startsWith("The file " + Config(file) + " can not be opened."))
            << m_host.boxes[0].text.toStdString();
        EXPECT_EQ(readTestFile(Archive()), "OLD ARCHIVE");
        // The trailing star and QDir::Hidden also catch names such as ".backup.apa.tmp", so a
        // partly written file left beside the archive would show up in this list.
        EXPECT_EQ(QDir(m_settings.root()).entryList({"*.apa*"}, QDir::Files | QDir::Hidden),
                  QStringList{"backup.apa"});
    }
}

TEST_F(BackupArchiveTest, AnArchiveThatCannotBeCreatedGivesTheBackupMessage)
{
    QDir().mkpath(Config("PLANT1"));
    // The missing parent folders are not created. The code is the same as for an unreadable source
    // file, but the message is the general one.
    EXPECT_EQ(Backup(m_settings.root() + "/no/such/folder/b.apa", "PLANT1"), 0);
    EXPECT_EQ(m_nError, kCannotOpen);
    EXPECT_EQ(m_host.BoxTexts(), QStringList{kBackupFailed});
}

TEST(ConfigManagerArchiveFormat, HeadersAndEntryHeadsDecodeWhatTheyEncode)
{
    // 128 letters fill the field with no closing zero, so reading the name back must stop at the
    // end of the field.
    const backup::Head header = *backup::EncodeHeader(QString(128, u'ß'));
    EXPECT_EQ(backup::ReadVersion(header), 11u);
    EXPECT_EQ(backup::ReadArchiveName(header), QString(128, u'ß'));
    EXPECT_FALSE(backup::EncodeHeader(QString(129, u'a')));

    // Version 10 held the name as 8-bit text.
    backup::Head old{};
    const QByteArray name = "PLANT1\xC4";
    std::copy(name.begin(), name.end(), old.begin());
    // The version follows the 256 name bytes with its low byte first; the other bytes are already
    // zero, so it reads as 10. This number decides how the name is decoded: byte C4 becomes Ä
    // instead of being half of a UTF-16 unit.
    old[256] = 10;
    EXPECT_EQ(backup::ReadArchiveName(old), "PLANT1Ä");

    // The four bytes of this length all differ, so an encoder and a decoder that disagreed on the
    // byte order would give another number.
    const backup::Head entry = *backup::EncodeEntryHead("EDS\\x.eds", 0x01020304);
    const auto decoded = backup::DecodeEntryHead(entry);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->ansiName, "EDS\\x.eds");
    EXPECT_EQ(decoded->length, 0x01020304u);
    // 256 bytes leave no room for the closing zero; 255 is the longest entry name.
    EXPECT_FALSE(backup::EncodeEntryHead(std::string(256, 'a'), 1));
    backup::Head unterminated{};
    // With no zero anywhere, the name has no end inside its field, and decoding gives no result
    // instead of running on into the length.
    unterminated.fill('a');
    EXPECT_FALSE(backup::DecodeEntryHead(unterminated));
}

TEST(ConfigManagerArchiveFormat, OnlyPlainNamesAndTheEdsFolderAreSafe)
{
    // Accepted is a plain name, alone or after exactly "EDS\": the lower-case prefix is refused.
    // Dots count only as a whole name, so "..x" passes and ".." does not. Wildcards pass this
    // check, while slashes, colons and control characters such as the tab do not.
    const std::pair<const char*, bool> cases[] = {
        {"EipIOBinV2.10", true}, {"EDS\\x.eds", true},  {"..x", true},
        {"a b?*", true},         {"", false},           {".", false},
        {"..", false},           {"../x", false},       {"/x", false},
        {"C:\\x", false},        {"C:x", false},        {"EDS\\..\\x", false},
        {"EDS\\", false},        {"EDS\\..", false},    {"a/b", false},
        {"EDS\\a\\b", false},    {"eds\\x.eds", false}, {"tab\there", false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(backup::IsSafeEntryName(QString::fromLatin1(name)), safe) << name;
    // Starts as false, so the true checked below must have been set by the call.
    bool eds = false;
    QString file;
    ASSERT_TRUE(backup::IsSafeEntryName("EDS\\x.eds", &eds, &file));
    EXPECT_TRUE(eds);
    EXPECT_EQ(file, "x.eds");
}

} // namespace
