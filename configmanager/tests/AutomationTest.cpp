// The library as other programs load it: its dynamic symbols, the
// automation object made by ProgID from the factory registered at load, the
// library kept loaded by a live object, and the exports run with the
// scripted host of KORVO_CONFIGMANAGER_SCRIPT.

#include "ConfigManagerAutomation.h"

#include "ConfigTestTree.h"
#include "QtTextPrinters.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"

#include "DescCnf.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <array>

namespace {

using korvo::test::readTestFile;
using korvo::test::SettingsSandbox;
using korvo::test::storedConfigPath;
using korvo::test::writeTestFile;

using CreateObject = IMultiConfigMgr* (*)(const char16_t*);

// Examines the built shared libraries from outside, without linking them: their exported symbols,
// how long they stay loaded, and the dialogs behind their exports. Functions are resolved by name
// and cast to pointers, so the casts must match the real signatures. A test with dialogs first
// prepares a SettingsSandbox, then a ScriptedRun, then loads the library and calls it. The
// library's host reads the script variable when it is needed, so the script has to be in the
// environment before the call; the record is compared afterwards.
QString libraryPath(const char* name)
{
    return QStringLiteral(KORVO_BIN_DIR "/lib%1.so").arg(QLatin1String(name));
}

// Whether the process has the library mapped.
bool isMapped(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The maps file lists resolved paths, so a symbolic link in the build path would otherwise
    // hide the library.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QString::fromUtf8(maps.readAll()).contains(canonical);
}

// Runs with a script for the library's host and a record of what it showed.
class ScriptedRun
{
public:
    // Writes the script and points the library's host at it; it has to exist before the first call
    // that shows something.
    explicit ScriptedRun(const QByteArray& script)
    {
        writeTestFile(Path("script.txt"), script);
        qputenv("KORVO_CONFIGMANAGER_SCRIPT", Path("script.txt").toUtf8());
        qputenv("KORVO_CONFIGMANAGER_RECORD", Path("record.txt").toUtf8());
    }
    ~ScriptedRun()
    {
        // The environment belongs to the whole process, so a variable left behind would give later
        // tests this run's script.
        qunsetenv("KORVO_CONFIGMANAGER_SCRIPT");
        qunsetenv("KORVO_CONFIGMANAGER_RECORD");
    }
    QStringList Recorded() const
    {
        // Reads the file at the time of the call, so it belongs after the library has run. The
        // empty part behind the last line break is dropped.
        return QString::fromUtf8(readTestFile(Path("record.txt"))).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QString Path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }
    // The library's host starts a new script only when the path changes. While the library stays
    // loaded from one test to the next, a folder of its own keeps a run from continuing the
    // previous script.
    korvo::test::ScopedTempDir m_dir;
};

TEST(ConfigManagerLibrary, ItsDynamicSymbolsAreTheDeclaredFunctionsOnly)
{
    if (!korvo::test::haveProgram("nm"))
        GTEST_SKIP() << "nm is not installed (package binutils)";
    QSet<QString> declared;
    // In "KORVO_CONFIGMANAGER_API int NewConfig(" the lazy part takes "int " and the group
    // captures "NewConfig", the word right before the first bracket. The multiline option lets ^
    // match at each line start, not just at the start of the text.
    static const QRegularExpression declaration(QStringLiteral("^KORVO_CONFIGMANAGER_API [^(]*?\\b(\\w+)\\("),
                                                QRegularExpression::MultilineOption);
    for (const char* header : {"ConfigManagerExports.h", "ConfigManagerAutomation.h"}) {
        const QString text = QString::fromUtf8(
            readTestFile(QStringLiteral(KORVO_SOURCE_DIR "/configmanager/") + QLatin1String(header)));
        for (auto match = declaration.globalMatch(text); match.hasNext();)
            declared.insert(match.next().captured(1));
    }
    // Pins the names before they serve as the measure for the libraries: a pattern that stopped
    // matching would show here rather than as a puzzling difference below. A new export has to be
    // added to this list.
    EXPECT_EQ(declared, (QSet<QString>{"UpdateConfigDLL", "DisplaySelectDlgBoxDLL", "BackupConfigChoice",
                                       "NewConfig", "ConfigurationProperties", "ConfigManagerCreateObject"}));
    for (const char* library : {"KORVO_ConfigManager", "KORVO_ConfigManager_jp"}) {
        QProcess nm;
        // The options restrict the output to the dynamic symbol table and leave out symbols the
        // library merely imports.
        nm.start(QStringLiteral("nm"),
                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), libraryPath(library)});
        ASSERT_TRUE(nm.waitForFinished(30000));
        QSet<QString> defined;
        for (const QString& line :
             QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            // A defined symbol is printed as address, type and name, as in "0000000000001139 T
            // NewConfig", so the third field is the name. Lines of another shape are skipped.
            if (fields.size() == 3)
                defined.insert(fields.at(2));
        }
        EXPECT_EQ(defined, declared) << library;
    }
}

TEST(ConfigManagerLibrary, ALiveObjectKeepsTheLibraryLoadedAfterItsLoaderUnloadedIt)
{
    SettingsSandbox settings;
    const QString path = libraryPath("KORVO_ConfigManager");
    // Destroying a QLibrary does not unload its library, so the tests below leave it mapped. In a
    // shared process this test therefore has to run before them.
    ASSERT_FALSE(isMapped(path)) << "this test program must not link the library";

    // Without an object, unloading unmaps the library.
    {
        QLibrary loader(path);
        ASSERT_TRUE(loader.load()) << loader.errorString().toStdString();
        EXPECT_TRUE(isMapped(path));
        ASSERT_TRUE(loader.unload());
        EXPECT_FALSE(isMapped(path));
    }

    // The factory is registered by the load itself: the object is made at
    // once, by ProgID or by class id in any case; other names make nothing.
    QLibrary loader(path);
    ASSERT_TRUE(loader.load());
    auto create = reinterpret_cast<CreateObject>(loader.resolve("ConfigManagerCreateObject"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(u"CNFIOMGR.NoSuchClass"), nullptr);
    EXPECT_EQ(create(nullptr), nullptr);
    IMultiConfigMgr* byClassId = create(u"{4ad6a8c2-40e4-11d3-a0ee-00105a2e54ea}");
    ASSERT_NE(byClassId, nullptr);
    // A new object starts with a count of one, held by the caller, so a single Release brings it
    // to zero.
    EXPECT_EQ(byClassId->Release(), 0u);
    IMultiConfigMgr* object = create(kMultiConfigMgrProgId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetDispatchId(u"DisplaySelectDlgBox"), kDispIdDisplaySelectDlgBox);
    EXPECT_EQ(object->GetDispatchId(u"UpdateConfig"), kDispIdUpdateConfig);
    // An unknown method name gives 0 rather than an error, and Invoke answers an unknown id with
    // false.
    EXPECT_EQ(object->GetDispatchId(u"Format"), 0);
    EXPECT_FALSE(object->Invoke(7));

    // The loader lets its handle go; the object's lock holds the library.
    loader.unload();
    // This must stop the test on failure: the calls below go through the object into library code,
    // which would crash if it were no longer mapped.
    ASSERT_TRUE(isMapped(path));
    // The object still works: its stamp of the active configuration.
    settings.writeConfigPathIni("ConfigPath=PLANT1\r\n");
    QDir().mkpath(settings.configFolder() + "/PLANT1");
    EXPECT_TRUE(object->Invoke(object->GetDispatchId(u"UpdateConfig")));
    // The test reads the file itself, so the stamp is checked on disk and not through the object.
    EXPECT_EQ(DescCnf_Read(settings.configFolder() + "/PLANT1/DescCnf.ini", "Modif"),
              DescCnf_FormatDate(QDate::currentDate()));
    // The count goes from 1 to 2, then back to 1 and 0. After the last Release the pointer must
    // not be used.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
}

TEST(ConfigManagerLibrary, TheAutomationMethodShowsTheSelectionDialog)
{
    SettingsSandbox settings;
    for (const char* name : {"PLANT1", "PLANT2"})
        QDir().mkpath(settings.configFolder() + u'/' + QLatin1String(name));
    settings.writeConfigPathIni("ConfigPath=PLANT1\r\n");
    // The last step is a click on control 2, and the PLANT2 selected before it is still expected
    // as the stored path.
    ScriptedRun run("dialog 2000 select PLANT2; click 2\n");
    QLibrary loader(libraryPath("KORVO_ConfigManager"));
    ASSERT_TRUE(loader.load());
    auto create = reinterpret_cast<CreateObject>(loader.resolve("ConfigManagerCreateObject"));
    IMultiConfigMgr* object = create(kMultiConfigMgrProgId);
    ASSERT_NE(object, nullptr);
    object->DisplaySelectDlgBox();
    object->Release();
    EXPECT_EQ(run.Recorded(), QStringList{"dialog 2000"});
    EXPECT_EQ(storedConfigPath(settings), "PLANT2");
}

TEST(ConfigManagerLibrary, TheExportsRunTheirDialogsAndBoxesThroughTheHost)
{
    SettingsSandbox settings;
    QDir().mkpath(settings.configFolder() + "/PLANT1");
    settings.writeConfigPathIni("ConfigPath=PLANT1\r\n");
    ScriptedRun run("dialog 2005 set 2048 PLANT7; set 2015 seven; click 1\n"
                    "dialog 2005 set 2015 changed; click 2\n"
                    "dialog 2000 select PLANT7; click 2008; click 1\n"
                    "save " +
                    settings.root().toUtf8() + "/plant7.apa\n");
    // The script lines are used up in the order of the calls: the first by newConfig, the second
    // by properties, the third by select. The click on 2008 inside that dialog takes the save line
    // before the click on 1 follows.
    QLibrary loader(libraryPath("KORVO_ConfigManager"));
    ASSERT_TRUE(loader.load());
    auto newConfig = reinterpret_cast<int (*)(char16_t*)>(loader.resolve("NewConfig"));
    auto properties =
        reinterpret_cast<int (*)(const char16_t*, int*)>(loader.resolve("ConfigurationProperties"));
    auto select = reinterpret_cast<int (*)(int)>(loader.resolve("DisplaySelectDlgBoxDLL"));
    auto backup = reinterpret_cast<int (*)(const char16_t*, const char16_t*, int*)>(
        loader.resolve("BackupConfigChoice"));
    ASSERT_TRUE(newConfig && properties && select && backup);

    std::array<char16_t, 129> name{};
    EXPECT_EQ(newConfig(name.data()), 1);
    EXPECT_EQ(QString::fromUtf16(name.data()), "PLANT7");
    EXPECT_EQ(DescCnf_Read(settings.configFolder() + "/PLANT7/DescCnf.ini", "Description"), "seven");
    // Starts at a value that no check expects, so a call that leaves the error unwritten is
    // noticed.
    int error = -1;
    EXPECT_EQ(properties(u"PLANT7", &error), 0);
    EXPECT_EQ(error, 10059);
    // A null name fails without showing a dialog: the record at the end holds just two "dialog
    // 2005" lines, one from newConfig and one from the call above.
    EXPECT_EQ(properties(nullptr, &error), 0);
    EXPECT_EQ(select(1), 1);
    EXPECT_EQ(storedConfigPath(settings), "PLANT7");
    // The archive begins with the name in UTF-16LE, so the six characters of PLANT7 fill 12 bytes.
    // The zero before the 7 is written \000 because \07 would be read as one octal escape.
    EXPECT_EQ(readTestFile(settings.root() + "/plant7.apa").left(12), QByteArray("P\0L\0A\0N\0T\0007\0", 12));

    // The download's call: the archive beside the stored data.
    const QString archive = settings.storedData() + "\\configuration.apa";
    // Reset because the 0 expected below has to come from this call, not from an earlier one.
    error = -1;
    EXPECT_EQ(backup(reinterpret_cast<const char16_t*>(archive.utf16()), u"PLANT7", &error), 1);
    EXPECT_EQ(error, 0);
    // The path was passed with a backslash, yet the file must appear inside the stored-data
    // folder, so the export has to treat the backslash as a separator.
    EXPECT_TRUE(QFileInfo(settings.storedData() + "/configuration.apa").isFile());
    EXPECT_EQ(backup(nullptr, u"PLANT7", &error), 0);
    EXPECT_EQ(error, 10078);
    const QString tooLong = settings.root() + u'/' + QString(300, u'x');
    // This call and the one with a null path share the code 10078, but the record holds one
    // failure box for the two.
    EXPECT_EQ(backup(reinterpret_cast<const char16_t*>(tooLong.utf16()), u"PLANT7", &error), 0);
    EXPECT_EQ(error, 10078);
    EXPECT_EQ(
        run.Recorded(),
        (QStringList{
            "dialog 2005", "dialog 2005", "dialog 2000", "save PLANT7.apa",
            "box Console: Failed to create the backup. If the file path is too long, try to reduce it."}));
}

TEST(ConfigManagerLibrary, AConfigurationBackedUpAndRestoredUnderAnotherNameHoldsTheSameFiles)
{
    SettingsSandbox settings;
    const QString plant = settings.configFolder() + "/PLANT1";
    // The length is given because the data contains a zero byte, where a plain C string would end.
    writeTestFile(plant + "/EipIOBinV2.10", QByteArray("\x0A\x00\x01\x02channel", 11));
    writeTestFile(plant + "/ExtendParamConfV2.10", "extended");
    writeTestFile(plant + "/configuration.ini", "[Configuration]\r\nModule_type=absent\r\n");
    // Puts files into a subfolder as well, so the round trip has to keep folders and not just the
    // top level.
    for (const auto& eds : korvo::test::sharedEdsFiles())
        writeTestFile(plant + "/EDS/" + QString::fromStdString(eds.filename().string()),
                      readTestFile(QString::fromStdString(eds.string())));
    settings.writeConfigPathIni("ConfigPath=PLANT1\r\n");
    // The same path answers both the save and the open request, so the restore reads the archive
    // that the backup has just written.
    const QByteArray archive = settings.root().toUtf8() + "/PLANT1.apa";
    // One session of the dialog: back up PLANT1, restore it as PLANT1 COPY.
    ScriptedRun run("dialog 2000 select PLANT1; click 2008; click 2010; click 1\n"
                    "save " +
                    archive +
                    "\n"
                    "open " +
                    archive +
                    "\n"
                    "dialog 2017 set 2048 PLANT1 COPY; click 1\n");
    QLibrary loader(libraryPath("KORVO_ConfigManager"));
    ASSERT_TRUE(loader.load());
    auto select = reinterpret_cast<int (*)(int)>(loader.resolve("DisplaySelectDlgBoxDLL"));
    ASSERT_NE(select, nullptr);
    // The whole session runs inside this one call: the save, open and "dialog 2017" lines are
    // consumed while the steps of dialog 2000 are being carried out.
    EXPECT_EQ(select(0), 1);
    // The filter is recorded in the platform's form because the conversion to Qt's form happens in
    // the Qt host alone.
    EXPECT_EQ(run.Recorded(), (QStringList{"dialog 2000", "save PLANT1.apa",
                                           "open Backup Files  (*.apa)|*.apa||", "dialog 2017"}));
    // The restored configuration is the active one, with the same files.
    EXPECT_EQ(storedConfigPath(settings), "PLANT1 COPY");
    EXPECT_TRUE(korvo::test::snapshotTree(plant) ==
                korvo::test::snapshotTree(settings.configFolder() + "/PLANT1 COPY"));
    // Keeps the comparison above from passing on two empty trees. Besides the EDS files the test
    // writes three files itself, so the snapshot counts two entries more than those.
    EXPECT_EQ(korvo::test::snapshotTree(plant).size(), korvo::test::sharedEdsFiles().size() + 5);
}

} // namespace
