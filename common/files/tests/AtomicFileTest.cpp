// The whole-file writer: what lands under the target's name, what stays when
// a write is given up or refused, and that no temporary file stays behind.

#include "files/AtomicFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using korvo::files::AtomicFile;
using korvo::test::readFileText;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileText;

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before a test compares them
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Leaves the file open and uncommitted, so the calling test chooses how it ends.
bool writeText(AtomicFile& file, const std::string& text)
{
    std::FILE* out = file.open();
    return out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

TEST(KorvoAtomicFile, CommitReplacesTheTargetKeepingItsPermissions)
{
    ScopedTempDir dir;
    writeFileText(dir / "target", "old");
    // Under the common umask 022 a plain create gives 0644, so 0640 shows that the mode came from
    // the old target.
    ASSERT_EQ(::chmod((dir / "target").c_str(), 0640), 0);
    AtomicFile file((dir / "target").string());
    ASSERT_TRUE(writeText(file, "new"));
    EXPECT_EQ(readFileText(dir / "target"), "old") << "the target changes only at the commit";
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(readFileText(dir / "target"), "new");
    struct stat status
    {
    };
    ASSERT_EQ(::stat((dir / "target").c_str(), &status), 0);
    // st_mode also carries the file type; the mask keeps the permission, set-id and sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

TEST(KorvoAtomicFile, AWriteGivenUpLeavesTheOldFileAndNothingElse)
{
    ScopedTempDir dir;
    writeFileText(dir / "target", "old");
    {
        // The inner scope ends without a commit, so the destructor has to discard the half-written
        // file before the checks run.
        AtomicFile file((dir / "target").string());
        ASSERT_TRUE(writeText(file, "half"));
    }
    EXPECT_EQ(readFileText(dir / "target"), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

TEST(KorvoAtomicFile, ANewFileIsMadeOnlyWhereTheNameIsFree)
{
    ScopedTempDir dir;
    AtomicFile first((dir / "target").string());
    ASSERT_TRUE(writeText(first, "first"));
    // Opened while the target is still missing, so both writers have a complete file waiting and
    // the first commit decides which one gets the name.
    AtomicFile second((dir / "target").string());
    ASSERT_TRUE(writeText(second, "second"));
    ASSERT_TRUE(first.commitNew());
    // Cleared so that the EEXIST checked below can only come from the second commit.
    errno = 0;
    EXPECT_FALSE(second.commitNew());
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFileText(dir / "target"), "first");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

TEST(KorvoAtomicFile, AFailedCommitRemovesItsTemporaryFile)
{
    ScopedTempDir dir;
    AtomicFile file((dir / "target").string());
    ASSERT_TRUE(writeText(file, "text"));
    // A folder took the name meanwhile: the rename cannot replace it.
    fs::create_directory(dir / "target");
    // The listing below does not descend into folders, so "inside" stays out of it and a leftover
    // temporary file would show as an extra name.
    writeFileText(dir / "target" / "inside", "x");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"target"});
}

} // namespace
