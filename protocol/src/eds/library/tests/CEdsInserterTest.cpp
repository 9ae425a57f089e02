// Inserting EDS files into the device library: every shared file under its
// identity name, the questions and their options, loading mode, failures,
// and the configuration's EDS update.
#include "DeviceLibraryScene.h"

#include "CEdsInserter.h"
#include "CUserRuleLoadEds.h"
#include "EdsInsertOptions.h"

#include "CAnalyzeEDS.h"

#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

namespace {

using korvo::test::DeviceLibraryScene;
using korvo::test::EdsText;

// The status starts at 0xFF, a value none of these tests expects, so a status that InsertEds never
// set stands out from the codes 0 to 4.
struct Inserted
{
    int result = 0;
    quint8 status = 0xFF;
    QString text;
};

class Insertion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.openLibrary()) << scene.link.lastError.toStdString();
        // The insert options are read and set by these tests, so the display option has to be
        // present before a test body runs.
        if (!GetDisplayOption())
            scene.link.library()->LoadDisplayOption();
        ASSERT_NE(GetDisplayOption(), nullptr);
        ASSERT_EQ(analyzer.Init(CAnalyzeEDS::MODE_FAST), 1);
    }

    // Source files go into a folder of their own, apart from the library. Using a name again
    // overwrites the former source.
    QString Source(const std::string& name, const std::string& text)
    {
        korvo::test::writeFileText(folder / name, text);
        return QString::fromStdString((folder / name).string());
    }

    // Inserts and, like the wizard's finish, keeps statuses 0 and 2.
    Inserted Insert(CEdsInserter& inserter, const QString& path)
    {
        Inserted done;
        CAppParamGroup* profile = nullptr;
        // Without a batch, duplicates are sought in the library list alone. The profile comes back
        // through the last argument and belongs to the caller.
        done.result = inserter.InsertEds(nullptr, path, analyzer, done.text, done.status, profile);
        if (profile && (done.status == 0 || done.status == 2)) {
            g_pLoadEdsRule->AddEdsListEntry(profile);
        }
        // The list entry is built from texts of the profile, so the profile can be deleted once it
        // has been listed. It may also be null here.
        delete profile;
        return done;
    }

    // Counts over both groups and returns the number rather than a yes, so that an entry listed
    // twice shows up as 2.
    int ListedCount(const QString& name) const
    {
        int count = 0;
        for (const char* group : {"List_EDS\\Module", "List_EDS\\Chassis"}) {
            for (QRNXML_ELEMENT* entry = QRNXML_GetFirstChild(g_pEdsList, group); entry;
                 entry = entry->next) {
                const auto listed = EdsAttribute(entry, "FileName", 49);
                count += listed && QString::fromLatin1(*listed) == name ? 1 : 0;
            }
        }
        return count;
    }

    DeviceLibraryScene scene;
    korvo::test::ScopedTempDir folder;
    CAnalyzeEDS analyzer;
};

// The library file name of each shared file, read by the separate script.
std::map<QString, QString> ScriptedIdentities(const QStringList& files)
{
    std::map<QString, QString> names;
    QProcess script;
    // A separate reading of the identities keeps the test from checking the analyser against
    // itself.
    script.start("python3", QStringList{QStringLiteral(KORVO_SOURCE_DIR
                                                       "/protocol/src/eds/library/tests/eds_identity.py")} +
                                files);
    // A script that does not finish in 30 seconds gives an empty map, which the check for at least
    // 20 identities then catches.
    if (!script.waitForFinished(30000))
        return names;
    for (const QString& line :
         QString::fromUtf8(script.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        // A line that is not a path and a name parted by one tab is passed over, so such a file
        // has no identity in the map.
        if (cells.size() == 2)
            names[cells[0]] = cells[1];
    }
    return names;
}

TEST_F(Insertion, EverySharedFileEntersUnderItsIdentity)
{
    KORVO_REQUIRE_SHARED_EDS();
    if (!korvo::test::haveProgram("python3"))
        GTEST_SKIP() << "python3 not found; skipping";
    QStringList files;
    // The files meant to fail are inserted along with the good ones; what is checked for each
    // depends on the status it gets.
    for (const auto& file : korvo::test::sharedEdsFiles())
        files.append(QString::fromStdString(file.string()));
    for (const auto& file : korvo::test::sharedNegativeEdsFiles())
        files.append(QString::fromStdString(file.string()));
    const std::map<QString, QString> identities = ScriptedIdentities(files);
    ASSERT_GE(identities.size(), 20u);
    CEdsInserter inserter;
    int inserted = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const Inserted done = Insert(inserter, file);
        // The result tells that the file could be handled, and the status what became of it.
        ASSERT_EQ(done.result, 1);
        ASSERT_LE(done.status, 3);
        // Status 1 is a refusal and must come with a text for the user. Such a file needs no
        // identity and is not looked for in the library.
        if (done.status == 1) {
            EXPECT_FALSE(done.text.isEmpty());
            continue;
        }
        const auto identity = identities.find(file);
        ASSERT_NE(identity, identities.end()) << "the analyser took a file the script finds no identity in";
        EXPECT_TRUE(QFileInfo(scene.libraryFile(identity->second)).isFile());
        EXPECT_EQ(ListedCount(identity->second), 1);
        // Status 3 is a file already in the library. Its name is listed once as well, from the
        // earlier insertion, so it passes the checks above but is not counted as new.
        inserted += done.status == 3 ? 0 : 1;
    }
    EXPECT_GE(inserted, 20);
    // The two files of one identity: the second was asked about, not listed again.
    EXPECT_EQ(scene.questions.asked.size() + scene.questions.notices.size(), 1);
    // Also covers the files that were refused: their names may be missing from the list but must
    // not be there twice.
    for (const auto& entry : identities)
        EXPECT_LE(ListedCount(entry.second), 1) << entry.second.toStdString();
    // Loading mode takes every listed file again without a question.
    CEdsInserter loading;
    loading.SetLoadingMode();
    for (const QString& file : files) {
        // Files the first pass did not list are left out, since status 4 is expected only for
        // names already in the list.
        const auto identity = identities.find(file);
        if (identity == identities.end() || !ListedCount(identity->second))
            continue;
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(Insert(loading, file).status, 4);
        EXPECT_EQ(ListedCount(identity->second), 1);
    }
    // The total is still the 1 from the first pass, which shows that loading mode asked nothing.
    EXPECT_EQ(scene.questions.asked.size() + scene.questions.notices.size(), 1);
}

TEST_F(Insertion, SameRevisionIsRefusedAndYesReplacesAnotherRevision)
{
    CEdsInserter inserter;
    const QString name = QStringLiteral("0001000C00C80301.eds");
    // The sources below differ in file name, revision and product text but share the identity 1,
    // 12, 200, 3.1, so they compete for the same library name.
    ASSERT_EQ(Insert(inserter, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0"))).status, 0);
    ASSERT_EQ(ListedCount(name), 1);
    const std::string first = scene.readLibraryFile(name);

    // The blanks around 1.0 do not make it another revision, and neither does the other product
    // text. The user gets a notice, not a question.
    const Inserted same = Insert(inserter, Source("b.eds", EdsText(1, 12, 200, 3, 1, " 1.0 ", "Other")));
    EXPECT_EQ(same.status, 3);
    EXPECT_EQ(same.text, "EDS already in the device library.");
    ASSERT_EQ(scene.questions.notices.size(), 1);
    EXPECT_TRUE(
        scene.questions.notices[0].startsWith("A duplicate EDS for the same Pump Revision 3.1 device"));
    // The library file keeps the bytes of the first insertion.
    EXPECT_EQ(scene.readLibraryFile(name), first);

    // The answer is No with the box ticked. The box stops further questions, and the answer itself
    // is stored as 0 for later files.
    scene.questions.askAnswers = {false};
    scene.questions.askBoxes = {1};
    EXPECT_EQ(Insert(inserter, Source("c.eds", EdsText(1, 12, 200, 3, 1, "2.0", "Second"))).status, 3);
    EXPECT_EQ(GetInsertOption(QString::fromUtf16(kDisplayAskInsertKey)), 1) << "the box is taken";
    EXPECT_EQ(GetInsertOption(QString::fromUtf16(kStoreInsertKey)), 0);
    // Asked no more: the stored answer refuses.
    EXPECT_EQ(Insert(inserter, Source("d.eds", EdsText(1, 12, 200, 3, 1, "3.0", "Third"))).status, 3);
    // Still the one question asked for c.eds: d.eds was decided by the stored 0.
    EXPECT_EQ(scene.questions.asked.size(), 1);

    // Clearing the option brings the question back, so the prepared Yes is used and stored in
    // place of the former No.
    SetInsertOption(QString::fromUtf16(kDisplayAskInsertKey), 0);
    scene.questions.askAnswers = {true};
    EXPECT_EQ(Insert(inserter, Source("e.eds", EdsText(1, 12, 200, 3, 1, "4.0", "Fourth"))).status, 0);
    EXPECT_NE(scene.readLibraryFile(name).find("Fourth"), std::string::npos)
        << "Yes overwrites the library file";
    EXPECT_EQ(GetInsertOption(QString::fromUtf16(kStoreInsertKey)), 1);
}

TEST_F(Insertion, TheBatchIsCheckedBeforeTheList)
{
    CEdsInserter inserter;
    // The first profile is only put into the batch and never listed, so the refusal of the second
    // can come from the batch alone.
    QList<CAppParamGroup*> batch;
    QString text;
    quint8 status = 0;
    CAppParamGroup* first = nullptr;
    ASSERT_EQ(inserter.InsertEds(&batch, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0")), analyzer, text,
                                 status, first),
              1);
    ASSERT_EQ(status, 0);
    batch.append(first);
    CAppParamGroup* second = nullptr;
    ASSERT_EQ(inserter.InsertEds(&batch, Source("b.eds", EdsText(1, 12, 200, 3, 1, "1.0")), analyzer, text,
                                 status, second),
              1);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(scene.questions.notices.size(), 1);
    // The batch holds plain pointers, so the profiles are deleted only after the last call that
    // was given the batch.
    delete first;
    delete second;
}

TEST_F(Insertion, LoadingModeTakesListedFilesAndKeepsAChangedLibraryFile)
{
    CEdsInserter wizard;
    const QString name = QStringLiteral("0001000C00C80301.eds");
    ASSERT_EQ(Insert(wizard, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0"))).status, 0);
    CEdsInserter loading;
    loading.SetLoadingMode();
    // The name is listed and the library file matches the source: status 4, taken without a
    // question.
    EXPECT_EQ(Insert(loading, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0"))).status, 4);
    // The library file now has another text under the same identity and revision, as after an edit
    // by hand.
    scene.writeLibraryFile(name, EdsText(1, 12, 200, 3, 1, "1.0", "Edited by the user"));
    // Emptied so that the message looked for below can come only from the next insertion.
    scene.link.sink.messages.clear();
    EXPECT_EQ(Insert(loading, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0"))).status, 4);
    EXPECT_NE(scene.readLibraryFile(name).find("Edited by the user"), std::string::npos);
    EXPECT_TRUE(scene.link.sink.messages.join(u'\n').contains("differs from")) << "the kept file is told";
    EXPECT_TRUE(scene.questions.asked.isEmpty());
    EXPECT_TRUE(scene.questions.notices.isEmpty());
    EXPECT_EQ(ListedCount(name), 1);
}

TEST_F(Insertion, AFailedCopyIsReportedAndNotListed)
{
    const QString name = QStringLiteral("0001000C00C80301.eds");
    // A folder with something in it stands where the library file should go. The copy cannot
    // replace it, and this works for root too.
    QDir().mkpath(scene.libraryFile(name) + QStringLiteral("/blocker"));
    CEdsInserter inserter;
    CUserRuleLoadEds* rule = g_pLoadEdsRule;
    // Goes through the rule's own path, which returns 0 and must leave the list without an entry
    // for a file that never arrived.
    EXPECT_EQ(rule->AddEdsToLibrary(inserter, analyzer, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0"))),
              0);
    EXPECT_EQ(ListedCount(name), 0);
    EXPECT_TRUE(scene.errors().join(u'\n').contains("Impossible to copy file."))
        << scene.errors().join(u'\n').toStdString();
    // The same failure seen through InsertEds appears as status 1.
    const Inserted done = Insert(inserter, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0")));
    EXPECT_EQ(done.status, 1);
}

TEST_F(Insertion, AReadOnlyLibraryFolderIsAReportedFailure)
{
    // Root is not held back by folder permissions, so the copy would succeed and the test would
    // fail for the wrong reason.
    if (geteuid() == 0)
        GTEST_SKIP()
            << "root writes into read-only folders; the failed copy is tested through a blocked name";
    const QFileDevice::Permissions former = QFile::permissions(scene.libraryFolder());
    // Read and execute let the folder be listed and entered, but no file can be created in it.
    QFile::setPermissions(scene.libraryFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CEdsInserter inserter;
    const Inserted done = Insert(inserter, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0")));
    // Restored before the checks, so that the folder is writable again for the cleanup whatever
    // the checks find.
    QFile::setPermissions(scene.libraryFolder(), former);
    EXPECT_EQ(done.status, 1);
    EXPECT_TRUE(done.text.startsWith("Impossible to copy file.")) << done.text.toStdString();
    EXPECT_EQ(ListedCount(QStringLiteral("0001000C00C80301.eds")), 0);
}

TEST_F(Insertion, FilesThatCannotBeHandledAtAll)
{
    CEdsInserter inserter;
    // An empty path and a file that does not exist give result 0, with one message box each. No
    // status is meaningful then.
    EXPECT_EQ(Insert(inserter, QString()).result, 0);
    EXPECT_EQ(Insert(inserter, QStringLiteral("/nonexistent/x.eds")).result, 0);
    EXPECT_EQ(scene.link.sink.boxes,
              QStringList({"Error. EDS file not found.", "Impossible to open x.eds."}));
    // This file can be opened but has no vendor value. It counts as handled, result 1, and is
    // refused with status 1 and a text.
    const Inserted broken = Insert(inserter, Source("broken.eds", "[Device]\r\n VendCode = ;\r\n"));
    EXPECT_EQ(broken.result, 1);
    EXPECT_EQ(broken.status, 1);
    EXPECT_FALSE(broken.text.isEmpty());
}

TEST_F(Insertion, UnknownProductTypeGetsItsNumber)
{
    CEdsInserter inserter;
    QString text;
    quint8 status = 0;
    CAppParamGroup* profile = nullptr;
    // 0x77 is 119 in decimal, the number expected in the type text below.
    ASSERT_EQ(inserter.InsertEds(nullptr, Source("a.eds", EdsText(1, 0x77, 200, 3, 1, "1.0")), analyzer, text,
                                 status, profile),
              1);
    // The lookups that follow use the profile, so the test has to stop here when there is none.
    ASSERT_NE(profile, nullptr);
    QString type;
    profile->FindFmtValue(QStringLiteral("DEVICE\\PRODTYPESTR"), type, nullptr);
    EXPECT_EQ(type, "Unknown Product Type 119");
    QString vendor;
    profile->FindFmtValue(QStringLiteral("DEVICE\\VENDNAME"), vendor, nullptr);
    EXPECT_EQ(vendor, "Rockwell Automation/Allen-Bradley");
    QString catalog;
    profile->FindFmtValue(QStringLiteral("INF_CATALOG"), catalog, nullptr);
    // The revision in the catalog text is the major and minor number given to EdsText, 3 and 1,
    // not the file revision 1.0.
    EXPECT_EQ(catalog, "CAT-1 Revision 3.1");
    delete profile;
}

TEST(DeletePathSilently, RemovesTreesAndLinksWithoutFollowingThem)
{
    korvo::test::ScopedTempDir folder;
    const QString root = QString::fromStdString(folder.path().string());
    QDir().mkpath(root + "/keep");
    korvo::test::writeFileText(folder / "keep" / "kept.txt", "x");
    QDir().mkpath(root + "/tree/sub");
    korvo::test::writeFileText(folder / "tree" / "sub" / "f.txt", "x");
    // One link lies inside the tree and one is passed as the path itself. Both point at the folder
    // that has to survive.
    QFile::link(root + "/keep", root + "/tree/link");
    QFile::link(root + "/keep", root + "/toplink");
    EXPECT_EQ(CEdsInserter::DeletePathSilently(root + "/tree"), 1);
    // The link goes away but not its target, which the next check proves by the kept file.
    EXPECT_EQ(CEdsInserter::DeletePathSilently(root + "/toplink"), 1);
    EXPECT_TRUE(QFile::exists(root + "/keep/kept.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "/tree"));
    // Nothing to delete gives 0, unlike the 1 for a removal.
    EXPECT_EQ(CEdsInserter::DeletePathSilently(root + "/missing"), 0);
}

// Adds a configuration to the open library: its list of EDS names and a folder EDS with copies of
// the files.
class ConfigurationUpdate : public Insertion
{
protected:
    // A configuration whose CHANNEL\EDS lists the names.
    void UseConfiguration(const QStringList& names)
    {
        // Builds the path CHANNEL\EDS below a root group. The entries start with the value 0, so
        // bits found in them later were set by the update.
        auto* root = new CAppParamGroup(QStringLiteral("root"));
        root->SetKey(QStringLiteral("SYS_ROOT"));
        auto* channel = new CAppParamGroup(QStringLiteral("channel"));
        root->SetAt(QStringLiteral("CHANNEL"), channel);
        list = new CAppParamEnumSingle(QStringLiteral("EDS"));
        for (const QString& name : names)
            list->AddEntry(0, name);
        channel->SetAt(QStringLiteral("EDS"), list);
        scene.link.config()->SetRootGroup(root);
        QDir().mkpath(GetConfigPath() + QStringLiteral("EDS"));
    }
    void WriteCopy(const QString& name, const std::string& text)
    {
        QDir().mkpath(GetConfigPath() + QStringLiteral("EDS"));
        korvo::test::writeFileText((GetConfigPath() + QStringLiteral("EDS/") + name).toStdString(), text);
    }
    // The number stored with an entry is where UpdateEdsFiles leaves its findings; the entry's
    // text is read along and dropped.
    quint32 Flags(unsigned index)
    {
        quint32 value = 0;
        QString text;
        list->GetEntry(index, value, text);
        return value;
    }

    // Null until UseConfiguration has run, so Flags must not be called before it.
    CAppParamEnumSingle* list = nullptr;
};

TEST_F(ConfigurationUpdate, FlagsMessagesAndCopiesBack)
{
    const QString both = QStringLiteral("0001000C00C80301.eds");
    CEdsInserter inserter;
    ASSERT_EQ(Insert(inserter, Source("a.eds", EdsText(1, 12, 200, 3, 1, "1.0"))).status, 0);
    // Same content as the library file. The time is then set equal too, so this name is the case
    // without findings.
    WriteCopy(both, scene.readLibraryFile(both));
    QFile copy(GetConfigPath() + QStringLiteral("EDS/") + both);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    copy.setFileTime(QFileInfo(scene.libraryFile(both)).lastModified(), QFileDevice::FileModificationTime);
    copy.close();
    const QString copyOnly = QStringLiteral("0001000C00C90301.eds");
    // Code 201 is C9: a copy in the configuration only, neither listed nor present in the library.
    WriteCopy(copyOnly, EdsText(1, 12, 201, 3, 1, "1.0", "Copied"));
    const QString otherDate = QStringLiteral("0001000C00CC0301.eds");
    ASSERT_EQ(Insert(inserter, Source("f.eds", EdsText(1, 12, 204, 3, 1, "1.0"))).status, 0);
    WriteCopy(otherDate, scene.readLibraryFile(otherDate));
    QFile older(GetConfigPath() + QStringLiteral("EDS/") + otherDate);
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    // Same content again, but the copy is one hour older, so only the date differs.
    older.setFileTime(QFileInfo(scene.libraryFile(otherDate)).lastModified().addSecs(-3600),
                      QFileDevice::FileModificationTime);
    older.close();
    // Makes sure that the file system really kept two different times; otherwise the date message
    // could not be expected.
    ASSERT_NE(QFileInfo(GetConfigPath() + QStringLiteral("EDS/") + otherDate).lastModified(),
              QFileInfo(scene.libraryFile(otherDate)).lastModified());
    const QString unlisted = QStringLiteral("0001000C00CA0301.eds");
    // Code 202 is CA: the file lies in the library folder, but the list has no entry and the
    // configuration no copy.
    scene.writeLibraryFile(unlisted, EdsText(1, 12, 202, 3, 1, "1.0"));
    // The order matters, since the indexes in the checks below refer to it. CB exists nowhere, and
    // the last name is the one with the other date.
    UseConfiguration({both, copyOnly, QStringLiteral("0001000C00CB0301.eds"), unlisted,
                      QStringLiteral("qxadvance.EDS"), QStringLiteral("../0001000C00C80301.eds"),
                      scene.libraryFile(both), otherDate});
    scene.link.sink.messages.clear();
    g_pLoadEdsRule->UpdateEdsFiles();

    EXPECT_EQ(Flags(0), 0u);
    // The cases show the bits: 1 for a name not in the list, 2 for no copy in the configuration, 4
    // for no file in the library. The entry keeps 1 and 4 although the copy was put back, so the
    // bits tell what was found before.
    EXPECT_EQ(Flags(1), 1u | 4u);
    EXPECT_EQ(Flags(2), 1u | 2u | 4u);
    EXPECT_EQ(Flags(3), 1u | 2u);
    EXPECT_EQ(Flags(4), 2u | 4u) << "a generic file is never looked up";
    EXPECT_EQ(Flags(5), 1u | 2u | 4u) << "a name with a folder is missing everywhere";
    EXPECT_EQ(Flags(6), 1u | 2u | 4u);
    EXPECT_TRUE(QFileInfo(scene.libraryFile(copyOnly)).isFile()) << "the copy went back into the library";
    EXPECT_EQ(ListedCount(copyOnly), 1);
    EXPECT_TRUE(scene.questions.asked.isEmpty());
    const QStringList boxes = scene.link.sink.boxes;
    // One box for each of the entries 2 to 6, in list order. The file copied back and the one with
    // the other date need no box.
    ASSERT_EQ(boxes.size(), 5);
    EXPECT_TRUE(boxes[0].startsWith("The file 0001000C00CB0301.eds is absent."));
    EXPECT_EQ(boxes[1],
              "The file 0001000C00CA0301.eds is not in the device library. This file is needed for the "
              "configuration. Please insert this file in the device library. This file is in " +
                  scene.libraryFolder() + ".");
    EXPECT_TRUE(boxes[2].startsWith("The file qxadvance.EDS is absent."));
    // A different date alone sets no bit; it is told by a message only.
    EXPECT_EQ(Flags(7), 0u) << scene.link.sink.messages.join(u'\n').toStdString();
    EXPECT_EQ(
        scene.link.sink.messages.filter("different date"),
        QStringList(
            {"The EDS " + otherDate +
             " saved in the configuration and the EDS in the library directory have a different date."}))
        << scene.link.sink.messages.join(u'\n').toStdString();
    // One file went back into the library, and the update is announced once.
    EXPECT_EQ(scene.link.sink.messages.filter("This KORVO has updated the device library").size(), 1);
}

TEST_F(ConfigurationUpdate, LoadItemRefusesNamesWithFolders)
{
    for (const QString& name :
         {QStringLiteral("../x.eds"), QStringLiteral("/etc/passwd"), QStringLiteral("a\\b.eds")}) {
        // Emptied in each round because the errors are compared as a whole list.
        scene.link.sink.messages.clear();
        EXPECT_EQ(g_pLoadEdsRule->LoadItem(name, nullptr), nullptr);
        EXPECT_EQ(scene.errors(), QStringList({"The EDS " + name + " is not found."}));
    }
    EXPECT_EQ(g_pLoadEdsRule->LoadItem(QString(), nullptr), nullptr);
}

} // namespace
