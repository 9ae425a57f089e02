// The naming rules: archive, output and C header names, and stored member names.

#include "FileNames.h"

#include <gtest/gtest.h>

namespace edspacker {
namespace {

// Holds one input and its expected result for the tests of functions that turn one name into one
// other name.
struct NamePair
{
    const char* given;
    const char* expected;
};

// The ending is added only to names longer than three characters: "abc" stays as it is, "abcd"
// becomes "abcd.gz". The match is on case and on the very end, so "x.GZ" and "a.gzip" still get
// ".gz".
TEST(EdsPackerFileNames, ArchiveNameAddsGzUnlessPresentOrShort)
{
    const NamePair cases[] = {
        {"pack", "pack.gz"},      {"pack.gz", "pack.gz"},  {"abc", "abc"},      {"ab", "ab"},
        {".gz", ".gz"},           {"abcd", "abcd.gz"},     {"x.GZ", "x.GZ.gz"}, {"-0", "-0"},
        {"dir/a.gz", "dir/a.gz"}, {"a.gzip", "a.gzip.gz"},
    };
    for (const NamePair& c : cases)
        EXPECT_EQ(archiveNameFor(c.given), c.expected) << c.given;
}

// One given name yields both the archive to read and the file to write. Short names get the ending
// here, unlike in archiveNameFor: "x" reads "x.gz". A bare ".gz" is not stripped, since no output
// name would be left.
TEST(EdsPackerFileNames, DecompressNamesStripOrAddGz)
{
    struct Case
    {
        const char* given;
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {"x.gz", "x.gz", "x"},
        {"x", "x.gz", "x"},
        {".gz", ".gz.gz", ".gz"},
        {"a.GZ", "a.GZ.gz", "a.GZ"},
        {"/tmp/DecompressEDS/DecompressEDS.gz", "/tmp/DecompressEDS/DecompressEDS.gz",
         "/tmp/DecompressEDS/DecompressEDS"},
    };
    for (const Case& c : cases) {
        DecompressNames names = decompressNamesFor(c.given);
        EXPECT_EQ(names.input, c.input) << c.given;
        EXPECT_EQ(names.output, c.output) << c.given;
    }
}

// The cut is at the first ".gz" anywhere in the text, not at the ending: "my.gzip.gz" keeps "my"
// and then gains "_gz.h". Without any ".gz" the whole name is kept.
TEST(EdsPackerFileNames, CHeaderNameCutsAtFirstGz)
{
    const NamePair cases[] = {
        {"out.gz", "out_gz.h"},
        {"my.gzip.gz", "my_gz.h"},
        {"abc", "abc_gz.h"},
        {"d.gz/pack.gz", "d_gz.h"},
    };
    for (const NamePair& c : cases)
        EXPECT_EQ(cHeaderNameFor(c.given), c.expected) << c.given;
}

// Both slash styles separate folders, and one leading letter with a colon counts as a drive, so
// "a:b:c" gives "b:c" while "1:x" is kept. The result can be empty or "..", which checkFileName
// refuses.
TEST(EdsPackerFileNames, FinalComponentDropsFoldersAndDrive)
{
    const NamePair cases[] = {
        {"a.eds", "a.eds"},
        {"dir/a.eds", "a.eds"},
        {"/etc/passwd", "passwd"},
        {"../../x.eds", "x.eds"},
        {"C:\\EDS\\Vendor\\b.eds", "b.eds"},
        {"C:b.eds", "b.eds"},
        {"dir\\sub/c.eds", "c.eds"},
        {"dir/", ""},
        {"C:", ""},
        {"..", ".."},
        {"dir/..", ".."},
        {"a:b:c", "b:c"},
        {"1:x", "1:x"},
    };
    for (const NamePair& c : cases)
        EXPECT_EQ(finalComponent(c.given), c.expected) << c.given;
}

// Only the exact names "." and ".." are refused as folders; "..." passes. The length limit is
// inclusive, so one character more is the first length refused.
TEST(EdsPackerFileNames, FileNameCheckRefusesFoldersAndOverlongNames)
{
    EXPECT_EQ(checkFileName(""), FileNameCheck::Empty);
    EXPECT_EQ(checkFileName("."), FileNameCheck::NotAFile);
    EXPECT_EQ(checkFileName(".."), FileNameCheck::NotAFile);
    EXPECT_EQ(checkFileName("..."), FileNameCheck::Accepted);
    EXPECT_EQ(checkFileName(".eds"), FileNameCheck::Accepted);
    EXPECT_EQ(checkFileName(std::string(kMaxFileNameLength, 'n')), FileNameCheck::Accepted);
    EXPECT_EQ(checkFileName(std::string(kMaxFileNameLength + 1, 'n')), FileNameCheck::TooLong);
}

} // namespace
} // namespace edspacker
