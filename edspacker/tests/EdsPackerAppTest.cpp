// The built EdsPacker run end to end in a temporary working folder: its
// messages, exit codes and files, and its archives judged by the real gzip.

#include "EdsPackerApp.h"

#include "ArchiveBytes.h"
#include "ProgramRun.h"
#include "TestSupport.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace edspacker {
namespace {

namespace fs = std::filesystem;
using korvo::test::readFileBytes;
using korvo::test::readFileText;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileBytes;
using korvo::test::writeFileText;
using test::Bytes;
using test::ProgramResult;
using test::runEdsPacker;
using test::runProgram;

// The expected stderr texts that are compared whole start with this line. It is spelled out here
// instead of being built from kEncodingComment, so a change of that constant shows up as a failing
// test.
const std::string kBanner = "ODVA File Encoding V1.0\n";
// Compared byte for byte, including the leading empty line and the uneven indents.
const std::string kUsage = "\n"
                           "   Usage: minigzip [-c] [-d] zipfile [srcfile1, srcfile2, ...]\n"
                           "      -c: generate a C header file for the resulting binary file\n"
                           "      -d: Decompression\n"
                           " zipfile: the resulting file;\n"
                           "srcfile?: the file(s) to be compressed;\n";

// The program starts its error messages with the name it was called by, which for the built
// program is this path.
std::string program()
{
    return test::edsPackerPath();
}

fs::path fixture(const std::string& name)
{
    return fs::path(EDSPACKER_TEST_DATA) / name;
}

// Lists the names directly inside folder, files and folders alike. They are sorted because
// directory_iterator gives no fixed order, so expected lists must be sorted too.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes text in the style of an EDS file whose size grows with lines. The tag appears in each
// parameter line, so the contents of two files cannot be mistaken for each other. The last number
// is i * 37 modulo 65536: 37 for Param1, and 28 for Param1772, the first to wrap.
std::string edsText(const std::string& tag, std::size_t lines)
{
    std::string text = "[File]\r\n        DescText = \"" + tag + "\";\r\n[Params]\r\n";
    for (std::size_t i = 0; i < lines; ++i)
        text += "        Param" + std::to_string(i) + " = 0,,,0x0000,0xC7,2,\"" + tag +
                " value\",\"ms\",\"\",0," + std::to_string(i * 37 % 65536) + ",0;\r\n";
    return text;
}

// Checks an archive with the real gzip: gzip -t accepts it and gzip -dc gives
// the expected concatenation.
void expectGzipAccepts(const fs::path& folder, const std::string& archive, const std::string& expected)
{
    ProgramResult tested = runProgram(folder, "gzip", {"-t", archive});
    EXPECT_EQ(tested.exitCode, 0) << tested.err;
    // With -c gzip writes to its standard output and leaves the archive in place, so callers can
    // go on using it. It joins the data of all members, which is why expected is a concatenation.
    ProgramResult decoded = runProgram(folder, "gzip", {"-dc", archive});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out, expected);
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave only the helper and the test would run on.
#define REQUIRE_GZIP()                                                                                       \
    do {                                                                                                     \
        if (!korvo::test::haveProgram("gzip"))                                                               \
            GTEST_SKIP() << "gzip is not installed; the archive checks need it";                             \
    } while (0)

// Too few names is not treated as an error: the usage text goes to stderr and the exit code is 0.
// Compressing needs an archive and at least one source, unpacking at least one archive, and
// options do not count as names.
TEST(EdsPackerApp, UsageWithoutNamesOrWithOneNameToCompress)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"pack"}, {"-d"}, {"-c", "-9", "pack"}, {"-d", "-c"}};
    for (const std::vector<std::string>& arguments : cases) {
        ScopedTempDir folder;
        ProgramResult result = runEdsPacker(folder.path(), arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, kBanner + kUsage);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(entries(folder.path()).empty());
    }
}

TEST(EdsPackerApp, TwoSourcesMakeTwoNamedMembersThatUnpackInTurn)
{
    REQUIRE_GZIP();
    ScopedTempDir folder;
    const std::string a = edsText("a", 300);
    const std::string b = edsText("b", 20);
    writeFileText(folder / "a.eds", a);
    writeFileText(folder / "b.eds", b);

    ProgramResult packed = runEdsPacker(folder.path(), {"pack", "a.eds", "b.eds"});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    EXPECT_EQ(packed.err, kBanner + "Compressing a.eds to pack.gz\nCompressing b.eds to pack.gz\n");
    EXPECT_EQ(packed.out, "");
    // The exact list also shows that no temporary file is left beside the finished archive.
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"a.eds", "b.eds", "pack.gz"}));
    Bytes archive = readFileBytes(folder / "pack.gz");
    Bytes header = readFileBytes(fixture("member_header_a_eds.bin"));
    // An ASSERT, because std::equal below reads as many bytes from the archive as the header has.
    ASSERT_GT(archive.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), archive.begin()));
    expectGzipAccepts(folder.path(), "pack.gz", a + b);

    // Unpacking in a second folder makes sure that the files compared below come from the archive
    // and are not the sources.
    ScopedTempDir target;
    fs::copy_file(folder / "pack.gz", target / "pack.gz");
    ProgramResult unpacked = runEdsPacker(target.path(), {"-d", "pack.gz"});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    // The name of an archive's first output is reported on stderr, while later members are
    // reported on stdout, as the next check shows.
    EXPECT_EQ(unpacked.err, kBanner + "Decompressing pack.gz\nWriting to a.eds\n");
    EXPECT_EQ(unpacked.out, "Writing to b.eds\n");
    EXPECT_EQ(readFileText(target / "a.eds"), a);
    EXPECT_EQ(readFileText(target / "b.eds"), b);
}

// When compressing, "pack" becomes pack.gz in the other tests, but these short names are used as
// given. "-0" is taken as the archive name, although "-1" and "-9" are options.
TEST(EdsPackerApp, ShortArchiveNamesAndMinusZeroKeepTheirName)
{
    for (const std::string& name : {std::string("abc"), std::string("-0")}) {
        ScopedTempDir folder;
        writeFileText(folder / "a.eds", "content");
        ProgramResult result = runEdsPacker(folder.path(), {name, "a.eds"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, kBanner + "Compressing a.eds to " + name + "\n");
        // Reading the file under the bare name proves that no ending was added, and the two ID
        // bytes prove that it holds a gzip member.
        Bytes archive = readFileBytes(folder / name);
        ASSERT_GE(archive.size(), 2u);
        EXPECT_EQ(archive[0], 0x1F);
        EXPECT_EQ(archive[1], 0x8B);
    }
}

TEST(EdsPackerApp, UnpacksArchivesMadeByGzip)
{
    REQUIRE_GZIP();
    ScopedTempDir folder;
    const std::string first = edsText("first", 50);
    const std::string second = edsText("second", 70);
    writeFileText(folder / "orig.eds", first);
    writeFileText(folder / "two.eds", second);
    // Takes the archive from gzip's standard output and saves it under a name of the test's
    // choice, so that the stored name and the archive name differ. The ASSERT inside leaves only
    // the lambda, not the test.
    auto gzipTo = [&](const std::vector<std::string>& arguments, const std::string& archive) {
        ProgramResult result = runProgram(folder.path(), "gzip", arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        writeFileText(folder / archive, result.out);
    };
    gzipTo({"-N", "-c", "orig.eds"}, "renamed.gz");
    // With -n gzip stores no name, so the output has to be named after the archive.
    gzipTo({"-n", "-c", "orig.eds"}, "data.gz");
    gzipTo({"-c", "two.eds"}, "two.gz");
    // Two gzip files put one after the other form a valid archive of two members, each with its
    // own stored name.
    writeFileText(folder / "both.gz", readFileText(folder / "renamed.gz") + readFileText(folder / "two.gz"));

    struct Case
    {
        std::string archive;
        std::vector<std::pair<std::string, std::string>> outputs;
    };
    const Case cases[] = {
        {"renamed.gz", {{"orig.eds", first}}},                   // the stored name wins
        {"data.gz", {{"data", first}}},                          // no stored name: the archive's
        {"both.gz", {{"orig.eds", first}, {"two.eds", second}}}, // cat a.gz b.gz
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, since two of the archives unpack to orig.eds and a
        // leftover file could hide a failure.
        ScopedTempDir target;
        fs::copy_file(folder / c.archive, target / c.archive);
        ProgramResult result = runEdsPacker(target.path(), {"-d", c.archive});
        ASSERT_EQ(result.exitCode, 0) << c.archive << ": " << result.err;
        for (const auto& [name, content] : c.outputs)
            EXPECT_EQ(readFileText(target / name), content) << c.archive << " -> " << name;
    }
}

// Only the last part of a stored name is used for the output. Relative, absolute and Windows paths
// are packed here, and each file must end up directly in the folder the program runs in.
TEST(EdsPackerApp, StoredFoldersAreDroppedAndFilesLandInTheCurrentFolder)
{
    ScopedTempDir folder;
    fs::create_directories(folder / "sub" / "deeper");
    writeFileText(folder / "sub" / "deeper" / "a.eds", "in a folder");
    writeFileText(folder / "b.eds", "absolute");
    const std::string absolute = (folder / "b.eds").string();
    ProgramResult packed = runEdsPacker(folder.path(), {"pack.gz", "sub/deeper/a.eds", absolute});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    // The stored name is the name as given.
    EXPECT_EQ(test::readArchive(readFileBytes(folder / "pack.gz")).firstName, "sub/deeper/a.eds");

    // The names use backslashes and a drive letter, and the packer helper stores them exactly as
    // given. They must come out as w.eds and x.eds, so a backslash has to count as a separator on
    // this system too.
    Bytes windowsNames = test::packMembers({{"C:\\EDS\\Vendor\\w.eds", "windows"}, {"..\\..\\x.eds", "up"}});
    writeFileBytes(folder / "win.gz", windowsNames);

    // The program runs one level down, so a file written to the parent folder would show up in the
    // listing of outer.
    ScopedTempDir outer;
    fs::create_directory(outer / "work");
    const fs::path work = outer / "work";
    for (const char* archive : {"pack.gz", "win.gz"}) {
        // The archive is given by its full path in another folder, yet the output belongs in work
        // and not beside the archive.
        ProgramResult result = runEdsPacker(work, {"-d", (folder / archive).string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    EXPECT_EQ(entries(work), (std::vector<std::string>{"a.eds", "b.eds", "w.eds", "x.eds"}));
    EXPECT_EQ(entries(outer.path()), std::vector<std::string>{"work"});
    EXPECT_EQ(readFileText(work / "a.eds"), "in a folder");
    EXPECT_EQ(readFileText(work / "x.eds"), "up");
}

// A name whose last part is "." or ".." is refused, and so is one too long for the system. A later
// member with no file part is refused as well. The program ends with 1, but members that were
// complete before the refused one stay on disk.
TEST(EdsPackerApp, StoredNamesThatNameNoFileAreRefused)
{
    struct Case
    {
        const char* label;
        std::vector<test::MemberSource> members;
        std::string refusedName;
        std::string reason;
        std::vector<std::string> written; // besides the archive
    };
    // 300 characters are more than the 255 that common file systems allow for one file name.
    const std::string longFile(300, 'f');
    // The file name at the end, ok.eds, is short, so it is the 5007 characters of the whole stored
    // path that get this member refused.
    const std::string longPath = std::string(5000, 'p') + "/ok.eds";
    const Case cases[] = {
        {"dot dot", {{"..", "x"}}, "..", "it names a folder, not a file", {}},
        {"folder dot", {{"dir/.", "x"}}, "dir/.", "it names a folder, not a file", {}},
        {"windows dot dot", {{"C:..", "x"}}, "C:..", "it names a folder, not a file", {}},
        {"later member without file", {{"a.eds", "a"}, {"sub/", "x"}}, "sub/", "it names no file", {"a.eds"}},
        {"later member dot", {{"a.eds", "a"}, {".", "x"}}, ".", "it names a folder, not a file", {"a.eds"}},
        {"over-long file name",
         {{longFile, "x"}},
         longFile.substr(0, 60) + "...",
         "it is longer than the system allows for a file name",
         {}},
        {"over-long path",
         {{longPath, "x"}},
         std::string(60, 'p') + "...",
         "it is longer than the system allows for a file name",
         {}},
    };
    for (const Case& c : cases) {
        ScopedTempDir outer;
        fs::create_directory(outer / "work");
        const fs::path work = outer / "work";
        writeFileBytes(work / "evil.gz", test::packMembers(c.members));
        ProgramResult result = runEdsPacker(work, {"-d", "evil.gz"});
        EXPECT_EQ(result.exitCode, 1) << c.label;
        // The message names the program, the archive and the stored name. Long names are shown by
        // their first 60 characters followed by three dots.
        std::string expected =
            program() + ": evil.gz: member name \"" + c.refusedName + "\" refused: " + c.reason + "\n";
        EXPECT_NE(result.err.find(expected), std::string::npos) << c.label << ": " << result.err;
        // The archive itself is in the folder as well, and the list is sorted again to match
        // entries().
        std::vector<std::string> written = c.written;
        written.push_back("evil.gz");
        std::sort(written.begin(), written.end());
        EXPECT_EQ(entries(work), written) << c.label;
        EXPECT_EQ(entries(outer.path()), std::vector<std::string>{"work"}) << c.label;
    }
}

// A first member without a file part is not refused, unlike a later one: the name derived from the
// archive, here "pack" from pack.gz, can still serve as the output name.
TEST(EdsPackerApp, FirstMemberNamingOnlyFoldersKeepsTheArchiveName)
{
    ScopedTempDir folder;
    writeFileBytes(folder / "pack.gz", test::packMembers({{"dir/", "data"}}));
    ProgramResult result = runEdsPacker(folder.path(), {"-d", "pack.gz"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFileText(folder / "pack"), "data");
}

// The stored name points at the input file itself. The output must be refused before anything is
// written, as replacing the file would destroy the data still being read.
TEST(EdsPackerApp, MemberNamedLikeTheArchiveDoesNotOverwriteIt)
{
    ScopedTempDir folder;
    Bytes archive = test::packMembers({{"self.gz", "would destroy the archive"}});
    writeFileBytes(folder / "self.gz", archive);
    ProgramResult result = runEdsPacker(folder.path(), {"-d", "self.gz"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("output self.gz refused: it is the archive being read"), std::string::npos)
        << result.err;
    EXPECT_EQ(readFileBytes(folder / "self.gz"), archive);
}

// The optional header fields lie between the fixed header and the deflate data. The parser must
// step over each by its exact length, or the name and the data would be read from the wrong place.
TEST(EdsPackerApp, ExtraFieldAndHeaderCrcMemberUnpacks)
{
    ScopedTempDir folder;
    fs::copy_file(fixture("extra_hcrc.gz"), folder / "extra_hcrc.gz");
    ProgramResult result = runEdsPacker(folder.path(), {"-d", "extra_hcrc.gz"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, kBanner + "Decompressing extra_hcrc.gz\nWriting to extra.eds\n");
    EXPECT_EQ(readFileText(folder / "extra.eds"), "Extra field member\r\nsecond line\r\n");
}

// Bytes behind a member that do not start with the gzip ID are passed through and join the output
// of the member before them. A file with no gzip header at all is copied in the same way.
TEST(EdsPackerApp, TrailingJunkAndPlainInputAreCopiedUnchanged)
{
    ScopedTempDir folder;
    Bytes archive = test::packMembers({{"a.eds", "member data"}});
    Bytes withJunk = archive;
    const std::string junk = "\r\n\x1a trailing junk \x00\x01";
    withJunk.insert(withJunk.end(), junk.begin(), junk.end());
    writeFileBytes(folder / "junk.gz", withJunk);
    ProgramResult result = runEdsPacker(folder.path(), {"-d", "junk.gz"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readFileText(folder / "a.eds"), "member data" + junk);

    // "data" reads data.gz; without a gzip header its bytes are copied into data.
    const std::string plain = "[File]\r\nnot compressed\r\n";
    writeFileText(folder / "data.gz", plain);
    result = runEdsPacker(folder.path(), {"-d", "data"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, kBanner + "Decompressing data.gz\nWriting to data\n");
    EXPECT_EQ(readFileText(folder / "data"), plain);
}

// Stands in for a file from an earlier run. No member used with it has this content, so finding it
// again proves that the file was not replaced.
const std::string kOldFile = "the good file of an earlier run\r\n";

// A member whose CRC-32 or length does not match writes nothing: a file of its
// name from before stays whole, and a member that ended whole before it is kept.
TEST(EdsPackerApp, MemberFailingItsTrailerCheckLeavesTheOldFileWhole)
{
    const std::vector<test::MemberSource> members = {{"a.eds", "member data"}, {"b.eds", "second member"}};
    const Bytes archive = test::packMembers(members);
    // The writer starts afresh for each member, so packing the first one alone gives the same
    // bytes as in the full archive, and its size is the offset at which the second begins.
    const std::size_t firstEnd = test::packMembers({members[0]}).size();
    struct Case
    {
        const char* what;
        std::size_t offset; // byte flipped
        const char* kept;   // the member unpacked before the damage
        const char* lost;
    };
    // The last 8 bytes of a member are the CRC followed by the length, both with the low byte
    // first. Counted from the end, -8 is the lowest CRC byte, -4 the lowest length byte and -1 the
    // highest length byte.
    const Case cases[] = {
        {"first CRC", firstEnd - 8, nullptr, "a.eds"},
        {"first length", firstEnd - 4, nullptr, "a.eds"},
        {"second CRC", archive.size() - 8, "a.eds", "b.eds"},
        {"second length", archive.size() - 1, "a.eds", "b.eds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir folder;
        Bytes damaged = archive;
        // Flips one bit: the first length goes from 11 to 10, the second from 13 to 16777229. The
        // deflate data stays intact, so only the trailer check can notice the damage.
        damaged[c.offset] ^= 0x01;
        writeFileBytes(folder / "pack.gz", damaged);
        writeFileText(folder / c.lost, kOldFile);
        ProgramResult result = runEdsPacker(folder.path(), {"-d", "pack.gz"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(program() + ": pack.gz: data error\n"), std::string::npos) << result.err;
        EXPECT_EQ(readFileText(folder / c.lost), kOldFile);
        // When the first member fails, b.eds must not appear either, because reading stops at the
        // damage.
        std::vector<std::string> expected = {"pack.gz", c.lost};
        if (c.kept) {
            EXPECT_EQ(readFileText(folder / c.kept), "member data");
            expected.push_back(c.kept);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entries(folder.path()), expected); // no partial or temporary file
    }
}

// A small archive may expand without end: no member's output may grow past
// 64 MiB (the largest real EDS file is about 0.5 MB). One that would is
// refused with its reason, and nothing of it is written.
TEST(EdsPackerApp, AMemberUnpackingPastTheBoundIsRefusedAndWritesNothing)
{
    // 64 MiB are 67108864 bytes.
    constexpr std::size_t kBound = std::size_t{64} << 20;
    struct Case
    {
        std::size_t size;
        bool refused;
    };
    // Tests both sides of the limit: exactly 64 MiB is still unpacked, and one byte more is
    // refused.
    for (const Case c : {Case{kBound, false}, Case{kBound + 1, true}}) {
        SCOPED_TRACE(c.size);
        ScopedTempDir folder;
        // A run of one repeated character packs so well that level 1 keeps the archive below 1
        // MiB, as the next check demands.
        const Bytes archive = test::packMembers({{"a.eds", std::string(c.size, ' ')}}, 1);
        ASSERT_LT(archive.size(), std::size_t{1} << 20) << "a small archive";
        writeFileBytes(folder / "bomb.gz", archive);
        writeFileText(folder / "a.eds", kOldFile);
        ProgramResult result = runEdsPacker(folder.path(), {"-d", "bomb.gz"});
        EXPECT_EQ(result.exitCode, c.refused ? 1 : 0) << result.err;
        // The list is the same in both cases, because a.eds exists beforehand and is either
        // replaced or kept. No temporary file may remain.
        EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"a.eds", "bomb.gz"}));
        if (c.refused) {
            EXPECT_NE(result.err.find(program() +
                                      ": bomb.gz: a.eds unpacks to more than 64 MiB, more than an "
                                      "EDS file holds; nothing written\n"),
                      std::string::npos)
                << result.err;
            // A wrong size ends the test here, before a text of up to 64 MiB would be compared and
            // printed by the next check.
            ASSERT_EQ(fs::file_size(folder / "a.eds"), kOldFile.size());
            EXPECT_EQ(readFileText(folder / "a.eds"), kOldFile);
        } else {
            EXPECT_EQ(fs::file_size(folder / "a.eds"), c.size);
        }
    }
}

TEST(EdsPackerApp, TruncatedArchiveIsReportedAndLeavesTheOldFileWhole)
{
    Bytes archive = test::packMembers({{"a.eds", edsText("cut", 400)}});
    // 13 cuts the stored name "a.eds" short: half a name must not name the output.
    for (std::size_t length :
         {std::size_t{2}, std::size_t{13}, std::size_t{20}, archive.size() / 2, archive.size() - 1}) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (existing ? " over an existing file" : ""));
            ScopedTempDir folder;
            writeFileBytes(folder / "cut.gz",
                           Bytes(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(length)));
            // The full header takes 40 bytes: 10 fixed, 6 for "a.eds" and its zero, and 24 for the
            // comment. A shorter cut loses the name, so the output would be named after cut.gz;
            // from 40 on the stored name counts.
            const std::string output = length < 40 ? "cut" : "a.eds";
            if (existing)
                writeFileText(folder / output, kOldFile);
            ProgramResult result = runEdsPacker(folder.path(), {"-d", "cut.gz"});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_NE(result.err.find(program() + ": cut.gz: unexpected end of file\n"), std::string::npos)
                << result.err;
            if (existing) {
                EXPECT_EQ(readFileText(folder / output), kOldFile);
                // The braces hold a sorted list: both "cut" and "a.eds" come before "cut.gz".
                EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{output, "cut.gz"}));
            } else {
                EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"cut.gz"}));
            }
        }
    }
}

// On Linux a folder can be opened for reading, and only the first read fails. The error therefore
// comes from the member reader with the system's text, and not from the message for an archive
// that cannot be opened.
TEST(EdsPackerApp, FolderGivenAsTheArchiveLeavesNoOutput)
{
    ScopedTempDir folder;
    fs::create_directory(folder / "bdir.gz");
    // The second name lacks the ending, so the program completes it to bdir.gz and must report the
    // completed name.
    for (const std::string& name : {std::string("bdir.gz"), std::string("bdir")}) {
        SCOPED_TRACE(name);
        ProgramResult result = runEdsPacker(folder.path(), {"-d", name});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(program() + ": bdir.gz: Is a directory\n"), std::string::npos)
            << result.err;
        EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"bdir.gz"}));
    }
}

// The first source is packed before the second turns out to be missing. The old archive must
// survive this, so the new one may take its place only after every source has been packed.
TEST(EdsPackerApp, CompressionErrorsLeaveTheOldArchiveWhole)
{
    ScopedTempDir folder;
    writeFileText(folder / "pack.gz", "the old archive");
    writeFileText(folder / "a.eds", "a");
    ProgramResult result = runEdsPacker(folder.path(), {"pack", "a.eds", "missing.eds"});
    EXPECT_EQ(result.exitCode, 1);
    // The line for a missing source carries no program name, and no "Compressing" line is printed
    // for it.
    EXPECT_EQ(result.err, kBanner + "Compressing a.eds to pack.gz\nmissing.eds: No such file or directory\n");
    EXPECT_EQ(readFileText(folder / "pack.gz"), "the old archive");
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"a.eds", "pack.gz"})); // no temporary left

    // The folder "nowhere" does not exist, so the archive cannot be created. The message shows the
    // name with its added ending, and no source is announced.
    result = runEdsPacker(folder.path(), {"nowhere/pack", "a.eds"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, kBanner + program() + ": can't gz_openWrite nowhere/pack.gz\n");
}

// "none" is completed to none.gz, which is the name reported. The failure comes before any output
// file is created.
TEST(EdsPackerApp, MissingArchiveCannotBeOpened)
{
    ScopedTempDir folder;
    ProgramResult result = runEdsPacker(folder.path(), {"-d", "none"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, kBanner + program() + ": can't gz_openRead none.gz\n");
    EXPECT_TRUE(entries(folder.path()).empty());
}

// The counts are printed in decimal and in hexadecimal: 133 is 0x85 and 52394 is 0xccaa.
TEST(EdsPackerApp, CHeaderOfASmallKnownArchive)
{
    ScopedTempDir folder;
    fs::copy_file(fixture("small.eds"), folder / "small.eds");
    ProgramResult result = runEdsPacker(folder.path(), {"-c", "small", "small.eds"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Compressed binary file name : small.gz\n"
                          "C include file name : small_gz.h\n"
                          "Total number of char converted : 133(0x85)\n"
                          "Checksum : 52394(0xccaa)\n");
    // A byte-exact comparison is possible because the member header stores no time. It does depend
    // on zlib producing the same deflate data as in the fixture.
    EXPECT_EQ(readFileBytes(folder / "small.gz"), readFileBytes(fixture("small.gz")));
    EXPECT_EQ(readFileBytes(folder / "small_gz.h"), readFileBytes(fixture("small_gz.h")));
}

// The header name is the archive name up to the first ".gz" plus "_gz.h". In my.gzip.gz the first
// match lies inside ".gzip", so only "my" remains.
TEST(EdsPackerApp, CHeaderNamesCutAtTheFirstGz)
{
    const std::pair<std::string, std::string> cases[] = {{"out.gz", "out_gz.h"}, {"my.gzip.gz", "my_gz.h"}};
    for (const auto& [archive, header] : cases) {
        ScopedTempDir folder;
        writeFileText(folder / "a.eds", "a");
        ProgramResult result = runEdsPacker(folder.path(), {"-c", archive, "a.eds"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(fs::exists(folder / header)) << archive;
        EXPECT_NE(result.out.find("C include file name : " + header + "\n"), std::string::npos);
    }
}

// A folder that already has the name of the C header makes its creation fail. Both messages go to
// stdout, and the archive, which is written first, is kept.
TEST(EdsPackerApp, CHeaderThatCannotBeCreatedEndsWithOne)
{
    ScopedTempDir folder;
    writeFileText(folder / "a.eds", "a");
    fs::create_directory(folder / "data_gz.h");
    ProgramResult result = runEdsPacker(folder.path(), {"-c", "data", "a.eds"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Compressed binary file name : data.gz\nDestFile (data_gz.h) creation error\n");
    EXPECT_TRUE(fs::exists(folder / "data.gz")); // the archive itself was made
}

// 4001 characters are one more than accepted. The limit applies to archive names and source names,
// for packing and for unpacking.
TEST(EdsPackerApp, OverlongCommandLineNamesAreRefused)
{
    ScopedTempDir folder;
    writeFileText(folder / "a.eds", "a");
    const std::string longName(4001, 'n');
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{longName, "a.eds"}, std::vector<std::string>{"pack", "a.eds", longName},
          std::vector<std::string>{"-d", longName}}) {
        ProgramResult result = runEdsPacker(folder.path(), arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, kBanner + program() +
                                  ": file name refused: it has 4001 characters, at most 4000 are "
                                  "accepted (" +
                                  std::string(60, 'n') + "...)\n");
        // In the second case a valid source comes before the long one, yet no pack.gz appears, so
        // the names are checked before any packing starts.
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"a.eds"});
    }
}

// Different options may change the compressed bytes but not the data, so the archives are checked
// by decoding them and not against fixtures.
TEST(EdsPackerApp, LevelsStrategiesAndEmptySourcesRoundTrip)
{
    REQUIRE_GZIP();
    const std::vector<std::vector<std::string>> optionSets = {{"-1"}, {"-9"}, {"-f"}, {"-h"}, {"-h", "-9"}};
    for (const std::vector<std::string>& optionSet : optionSets) {
        ScopedTempDir folder;
        const std::string a = edsText("levels", 500);
        writeFileText(folder / "a.eds", a);
        writeFileText(folder / "empty.eds", "");
        std::vector<std::string> arguments = optionSet;
        // a.eds is packed twice with an empty file in between, which checks that a member without
        // data disturbs neither neighbour.
        arguments.insert(arguments.end(), {"pack", "a.eds", "empty.eds", "a.eds"});
        ProgramResult packed = runEdsPacker(folder.path(), arguments);
        ASSERT_EQ(packed.exitCode, 0) << packed.err;
        // The empty member adds nothing to the joined data, so only the two copies of a.eds
        // remain.
        expectGzipAccepts(folder.path(), "pack.gz", a + a);

        ScopedTempDir target;
        fs::copy_file(folder / "pack.gz", target / "pack.gz");
        ProgramResult unpacked = runEdsPacker(target.path(), {"-d", "pack.gz"});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
        // Only the second and third members are reported on stdout. The third one writes a.eds
        // again, over the file made from the first.
        EXPECT_EQ(unpacked.out, "Writing to empty.eds\nWriting to a.eds\n");
        EXPECT_EQ(readFileText(target / "a.eds"), a);
        // A member without data must still create its file. readFileText() alone would have
        // nothing to compare if the file were missing.
        EXPECT_EQ(readFileText(target / "empty.eds"), "");
    }
}

// Each archive is handled as a run of its own: the first name in two.gz is reported on stderr like
// that of one.gz, and not on stdout as for a later member.
TEST(EdsPackerApp, SeveralArchivesUnpackInTurn)
{
    ScopedTempDir folder;
    writeFileBytes(folder / "one.gz", test::packMembers({{"one.eds", "1"}}));
    writeFileBytes(folder / "two.gz", test::packMembers({{"two.eds", "2"}}));
    ProgramResult result = runEdsPacker(folder.path(), {"-d", "one.gz", "two"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              kBanner +
                  "Decompressing one.gz\nWriting to one.eds\nDecompressing two.gz\nWriting to two.eds\n");
    EXPECT_EQ(readFileText(folder / "one.eds"), "1");
    EXPECT_EQ(readFileText(folder / "two.eds"), "2");
}

// Packs the shared EDS files into one archive, checks it with gzip, and unpacks it in another
// folder. The test is skipped when the shared files or gzip are not available.
TEST(EdsPackerApp, SharedEdsFilesRoundTripByteExact)
{
    KORVO_REQUIRE_SHARED_EDS();
    REQUIRE_GZIP();
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(korvo::test::sharedEdsDir())) {
        std::string extension = entry.path().extension().string();
        // Only these two spellings of the ending are picked up, and folders are left out even if
        // their name ends that way.
        if (entry.is_regular_file() && (extension == ".eds" || extension == ".EDS"))
            sources.push_back(entry.path());
    }
    // The members are packed in this order and the expected concatenation is built in it too;
    // sorting makes the order the same on each run.
    std::sort(sources.begin(), sources.end());
    // Without this check an empty folder would leave the program with an archive name and no
    // sources.
    ASSERT_FALSE(sources.empty());

    ScopedTempDir folder;
    std::vector<std::string> arguments = {"eds.gz"};
    std::string concatenation;
    for (const fs::path& source : sources) {
        arguments.push_back(source.string()); // stored with its folder, as the upload hands it over
        concatenation += readFileText(source);
    }
    ProgramResult packed = runEdsPacker(folder.path(), arguments);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    expectGzipAccepts(folder.path(), "eds.gz", concatenation);

    // The upload's way: an absolute archive path, the current folder elsewhere.
    ScopedTempDir target;
    ProgramResult unpacked = runEdsPacker(target.path(), {"-d", (folder / "eds.gz").string()});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
    // The stored folders are dropped on unpacking. The sources come from a single folder, so their
    // bare file names cannot collide.
    for (const fs::path& source : sources)
        EXPECT_EQ(readFileBytes(target / source.filename()), readFileBytes(source)) << source;
    // As each source was found above, an equal count means that nothing else was written.
    EXPECT_EQ(entries(target.path()).size(), sources.size());
}

// Calls the application class directly, with streams of the test's own, to show that it writes to
// the streams it is given and starts its errors with argument 0, here plain "EdsPacker".
TEST(EdsPackerApp, RunsInProcessWithTheSameMessages)
{
    ScopedTempDir folder;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    EdsPackerApp app(out, err);
    EXPECT_EQ(app.run({"EdsPacker", "-d", (folder / "absent").string()}), kExitFailure);
    // The flush and the rewind are needed before the text written by the application can be read
    // back from the same stream.
    std::fflush(err);
    std::rewind(err);
    char text[512] = {};
    // One byte is left out of the read, so at most 511 bytes are compared and a longer message
    // would be cut.
    std::size_t got = std::fread(text, 1, sizeof text - 1, err);
    EXPECT_EQ(std::string(text, got),
              kBanner + "EdsPacker: can't gz_openRead " + (folder / "absent.gz").string() + "\n");
    std::fclose(out);
    std::fclose(err);
}

} // namespace
} // namespace edspacker
