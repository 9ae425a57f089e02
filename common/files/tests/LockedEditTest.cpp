// The locked edit: it waits for another editor's lock and reports one held
// too long, creates a missing file only where no other editor made it, and
// follows a file that another editor renamed over the name meanwhile.

#include "files/LockedEdit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using korvo::files::EditDecision;
using korvo::files::editLocked;
using korvo::files::EditResult;
using korvo::test::readFileText;
using korvo::test::ScopedTempDir;
using korvo::test::writeFileText;

EditDecision replaceWith(std::string text)
{
    return {EditDecision::Kind::Replace, std::move(text)};
}

// Another editor's lock: a descriptor of its own holds it, as another
// process would.
class HeldLock
{
public:
    // flock ties a lock to the open file description, not to the process, so this open conflicts
    // with the one editLocked makes in the same process.
    explicit HeldLock(const std::string& path) : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        // Blocks until the lock is granted. A failed open shows up here too, since flock refuses
        // descriptor -1.
        EXPECT_EQ(::flock(m_descriptor, LOCK_EX), 0);
    }
    ~HeldLock() { release(); }
    void release()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        // Makes a second release, such as the one from the destructor, do nothing instead of
        // closing a number that may have been reused.
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

TEST(KorvoLockedEdit, ALockHeldTooLongIsReportedAndNothingIsWritten)
{
    ScopedTempDir dir;
    const std::string path = (dir / "store").string();
    writeFileText(path, "old");
    HeldLock other(path);
    bool edited = false;
    std::string reason;
    // The lock is retried after pauses of 1, 2, 4, 8 and 16 ms, with the deadline checked before
    // each pause. With a 20 ms wait, the try at about 15 ms still sleeps, and the one at about 31
    // ms gives up.
    const EditResult result = editLocked(
        path,
        [&](bool) {
            edited = true;
            return replaceWith("new");
        },
        &reason, std::chrono::milliseconds(20));
    EXPECT_EQ(result, EditResult::Failed);
    EXPECT_EQ(reason, "is in use by another program");
    EXPECT_FALSE(edited);
    EXPECT_EQ(readFileText(path), "old");
}

TEST(KorvoLockedEdit, KeepAndRefuseLeaveTheFileAsItWas)
{
    ScopedTempDir dir;
    const std::string path = (dir / "store").string();
    writeFileText(path, "old");
    for (const auto kind : {EditDecision::Kind::Keep, EditDecision::Kind::Refuse}) {
        const EditResult result = editLocked(
            path,
            [&](bool) {
                // Bytes are supplied for both kinds, to show that they are ignored unless the kind
                // is Replace.
                return EditDecision{kind, "new"};
            },
            nullptr);
        EXPECT_EQ(result, kind == EditDecision::Kind::Keep ? EditResult::Done : EditResult::Refused);
        EXPECT_EQ(readFileText(path), "old");
    }
}

TEST(KorvoLockedEdit, AFileMadeByAnotherEditorMeanwhileIsEditedAgain)
{
    ScopedTempDir dir;
    const std::string path = (dir / "store").string();
    std::vector<bool> calls;
    const EditResult result = editLocked(
        path,
        [&](bool exists) {
            calls.push_back(exists);
            if (!exists) {
                // Another editor creates the file between the look and the write.
                writeFileText(path, "theirs;");
                // These bytes never reach the file: commitNew() finds the name taken and fails
                // with EEXIST, so editLocked starts over, locks the file that now exists and calls
                // the edit with true.
                return replaceWith("mine;");
            }
            return replaceWith(readFileText(path) + "mine;");
        },
        nullptr);
    EXPECT_EQ(result, EditResult::Done);
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(readFileText(path), "theirs;mine;");
}

TEST(KorvoLockedEdit, AnEditWaitingForTheLockFollowsTheFileRenamedOverTheName)
{
    ScopedTempDir dir;
    const std::string path = (dir / "store").string();
    writeFileText(path, "first;");
    // Held through a pointer so that the lock can be dropped in the middle of the test.
    auto other = std::make_unique<HeldLock>(path);
    std::string reason;
    EditResult result = EditResult::Failed;
    // The thread may open the path before or after the rename below. Before it, the thread waits
    // on the old file, then finds that the name leads to another inode and opens again. After it,
    // the thread opens the new file, which nobody has locked. Both ways end in the same text.
    std::thread editor([&] {
        result = editLocked(
            path, [&](bool) { return replaceWith(readFileText(path) + "mine;"); }, &reason);
    });
    // The other editor replaces the file whole, then lets its lock go.
    writeFileText(dir / "replacement", "first;theirs;");
    ASSERT_EQ(std::rename((dir / "replacement").c_str(), path.c_str()), 0);
    other.reset();
    // The join also makes the thread's writes to result and reason visible to the checks below.
    editor.join();
    EXPECT_EQ(result, EditResult::Done) << reason;
    EXPECT_EQ(readFileText(path), "first;theirs;mine;");
}

TEST(KorvoLockedEdit, AFolderInThePlaceOfTheFileIsReported)
{
    ScopedTempDir dir;
    std::filesystem::create_directories(dir / "store" / "inside");
    std::string reason;
    // A folder can be opened for reading and locked, so the edit does run; the error comes from
    // the write, which cannot put a file in the folder's place.
    const EditResult result =
        editLocked((dir / "store").string(), [](bool) { return replaceWith("x"); }, &reason);
    EXPECT_EQ(result, EditResult::Failed);
    EXPECT_EQ(reason, "Is a directory");
}

} // namespace
