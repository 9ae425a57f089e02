// The name rules and the folder operations of the configuration manager.

#include "ConfigFolderOps.h"
#include "ConfigNames.h"

#include "ConfigTestTree.h"
#include "TestConfigManagerHost.h"
#include "QtTextPrinters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using korvo::test::readTestFile;
using korvo::test::ScopedTempDir;
using korvo::test::snapshotTree;
using korvo::test::TestConfigManagerHost;
using korvo::test::writeTestFile;

// The name may contain slashes, so "source/EDS/x.eds" gives a path several folders deep.
QString pathOf(const ScopedTempDir& dir, const char* name)
{
    return QString::fromStdString((dir / name).string());
}

TEST(ConfigManagerNames, ForbiddenCharactersNameTheFirstOneFound)
{
    // Some names hold two forbidden characters, and the message names just one: "a<b>c" reports
    // '<' and "pl*ant?" reports '*'.
    const std::pair<QString, QString> cases[] = {
        {"a|b", "The configuration name contains this forbidden character: |"},
        {"con\"fig", "The configuration name contains this forbidden character: \""},
        {"x:y", "The configuration name contains this forbidden character: :"},
        {"a<b>c", "The configuration name contains this forbidden character: <"},
        {"pl*ant?", "The configuration name contains this forbidden character: *"},
        {"back\\slash", "The configuration name contains this forbidden character: \\"},
    };
    for (const auto& [name, message] : cases) {
        // A new host in every round starts with no boxes, so the count of one belongs to this name
        // alone.
        TestConfigManagerHost host;
        EXPECT_FALSE(CheckForbiddenChars("configuration name", name)) << name.toStdString();
        ASSERT_EQ(host.boxes.size(), 1u) << name.toStdString();
        EXPECT_EQ(host.boxes[0].text, message);
        EXPECT_EQ(host.boxes[0].caption, "Console");
        EXPECT_EQ(host.boxes[0].style, cfgbox::kOk);
    }
    TestConfigManagerHost host;
    // The empty name and "." pass because this check looks at characters only; CheckConfigName()
    // is the one that refuses them.
    for (const char* accepted : {"", "PLANT1", "Prüfstand 2", "a.b-c_d", "."})
        EXPECT_TRUE(CheckForbiddenChars("configuration name", accepted)) << accepted;
    EXPECT_TRUE(host.boxes.empty());
}

TEST(ConfigManagerNames, ReservedAndForbiddenNamesAreInvalid)
{
    // "x:y" gets the general message here, not the one that names the character as
    // CheckForbiddenChars() does.
    for (const char* name : {"", ".", "..", "A/B", "x:y"}) {
        TestConfigManagerHost host;
        EXPECT_FALSE(CheckConfigName(name)) << name;
        EXPECT_EQ(host.BoxTexts(),
                  QStringList{QStringLiteral("The configuration name %1 is invalid.").arg(name)});
    }
    TestConfigManagerHost host;
    // Only the whole names "." and ".." are reserved, so three dots or a leading dot are accepted.
    for (const char* name : {"...", "DEFAULT", ".hidden", "PLANT 1"})
        EXPECT_TRUE(CheckConfigName(name)) << name;
    EXPECT_TRUE(host.boxes.empty());
}

TEST(ConfigManagerNames, TheDialogCheckRefusesForbiddenCharactersFirstThenReservedNames)
{
    // Exactly one box is expected for each name: a forbidden character ends the check with its own
    // message, and the general one does not follow.
    const std::pair<QString, QString> cases[] = {
        {"", "The configuration name  is invalid."},
        {".", "The configuration name . is invalid."},
        {"..", "The configuration name .. is invalid."},
        {"a|b", "The configuration name contains this forbidden character: |"},
    };
    for (const auto& [name, message] : cases) {
        TestConfigManagerHost host;
        EXPECT_FALSE(CheckDialogName(name));
        EXPECT_EQ(host.BoxTexts(), QStringList{message});
    }
    // The result is the spelling in the list, not the one searched for. Without a match it is
    // empty, and a mere beginning such as "Plant" for "Plant1" does not match.
    EXPECT_EQ(FindNameIgnoringCase({"Plant1", "PLANT2"}, "plant2"), "PLANT2");
    EXPECT_EQ(FindNameIgnoringCase({"Plant1"}, "Plant"), "");
}

TEST(ConfigManagerFolders, CopyTakesTheFilesOnlyIntoANewFolder)
{
    ScopedTempDir dir;
    writeTestFile(pathOf(dir, "source/A.txt"), "alpha");
    writeTestFile(pathOf(dir, "source/.hidden"), "h");
    writeTestFile(pathOf(dir, "source/empty"), "");
    writeTestFile(pathOf(dir, "source/EDS/x.eds"), "eds");
    // Hidden and empty files are copied, but the EDS folder is not: this call does not go into
    // subfolders.
    ASSERT_TRUE(CopyConfigFolder(pathOf(dir, "source"), pathOf(dir, "copy")));
    EXPECT_EQ(snapshotTree(pathOf(dir, "copy")),
              (korvo::test::TreeSnapshot{{".hidden", "h"}, {"A.txt", "alpha"}, {"empty", ""}}));
    // A target that exists already is refused and left as it is.
    EXPECT_FALSE(CopyConfigFolder(pathOf(dir, "source"), pathOf(dir, "copy")));
    EXPECT_EQ(snapshotTree(pathOf(dir, "copy")).size(), 3u);
}

TEST(ConfigManagerFolders, DeleteRemovesTheTreeButNeverFollowsALink)
{
    ScopedTempDir dir;
    writeTestFile(pathOf(dir, "outside/keep.txt"), "keep");
    writeTestFile(pathOf(dir, "config/EDS/x.eds"), "x");
    // One link leads to a folder and the other, a level deeper, to a file. Following either while
    // deleting could destroy keep.txt, which lies outside the configuration.
    ASSERT_TRUE(QFile::link(pathOf(dir, "outside"), pathOf(dir, "config/link")));
    ASSERT_TRUE(QFile::link(pathOf(dir, "outside/keep.txt"), pathOf(dir, "config/EDS/file-link")));
    EXPECT_TRUE(DeleteConfigFolder(pathOf(dir, "config")));
    EXPECT_FALSE(QFileInfo::exists(pathOf(dir, "config")));
    EXPECT_EQ(readTestFile(pathOf(dir, "outside/keep.txt")), "keep");

    // A configuration that is itself a link: the link goes, its target stays.
    ASSERT_TRUE(QFile::link(pathOf(dir, "outside"), pathOf(dir, "linked")));
    EXPECT_TRUE(DeleteConfigFolder(pathOf(dir, "linked")));
    // isSymLink() looks at the link itself. exists() follows it, and would also be false for a
    // link left behind with its target gone.
    EXPECT_FALSE(QFileInfo(pathOf(dir, "linked")).isSymLink());
    EXPECT_EQ(readTestFile(pathOf(dir, "outside/keep.txt")), "keep");
}

TEST(ConfigManagerFolders, RenameRefusesAnExistingTargetAndAMissingSource)
{
    ScopedTempDir dir;
    writeTestFile(pathOf(dir, "one/a"), "1");
    writeTestFile(pathOf(dir, "two/b"), "2");
    // On POSIX systems a plain rename of a folder onto an empty one succeeds and replaces it, so
    // this case needs a check of its own.
    QDir().mkpath(pathOf(dir, "empty"));
    EXPECT_FALSE(RenameConfigFolder(pathOf(dir, "one"), pathOf(dir, "two")));
    EXPECT_FALSE(RenameConfigFolder(pathOf(dir, "one"), pathOf(dir, "empty")));
    EXPECT_FALSE(RenameConfigFolder(pathOf(dir, "missing"), pathOf(dir, "three")));
    // Nothing stands at "three": the failed attempt from the missing source did not create it, or
    // this rename would be refused.
    EXPECT_TRUE(RenameConfigFolder(pathOf(dir, "one"), pathOf(dir, "three")));
    EXPECT_EQ(readTestFile(pathOf(dir, "three/a")), "1");
    EXPECT_EQ(readTestFile(pathOf(dir, "two/b")), "2");
    EXPECT_FALSE(QFileInfo::exists(pathOf(dir, "one")));
}

} // namespace
