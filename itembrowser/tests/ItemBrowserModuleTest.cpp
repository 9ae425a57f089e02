// The item browser as a program loads it: copies of the module, alone or
// with the IEC syntax library (or one without its function) beside them,
// their exports resolved by name, their boxes answered through the script
// variables; and nothing but the seven exports in its dynamic symbols.

#include "BrowserTestSupport.h"

#include "IecItemRecord.h"
#include "ItemBrowserExports.h"
#include "ScriptedItemBrowserHost.h"

#include <QFile>
#include <QLibrary>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

using namespace korvo::test;

// The tests load copies of this library; the original is only read, for its symbols.
const QString kBrowser = QStringLiteral(KORVO_BIN_DIR "/libKORVO_ItemBrowser.so");
const QString kIec = QStringLiteral(KORVO_BIN_DIR "/libKORVO_IecSyntax.so");
// Stands in for the IEC library under that library's own file name, to separate a missing library
// from a missing function.
const QString kIecWithoutValidate = QStringLiteral(KORVO_TEST_IEC_WITHOUT_VALIDATE);

// A folder holding a copy of the browser and, when given, an IEC library;
// the copy's boxes are recorded.
class BrowserCopy
{
public:
    // Sets up everything the module needs before loading it: the libraries side by side in one
    // folder, the script of answers and the two variables that name the script and the record
    // file. The IEC library is copied under the fixed name whatever it was called, and an empty
    // path leaves it out.
    explicit BrowserCopy(const QString& iecLibrary)
    {
        EXPECT_TRUE(QFile::copy(kBrowser, Path("libKORVO_ItemBrowser.so")));
        if (!iecLibrary.isEmpty()) {
            EXPECT_TRUE(QFile::copy(iecLibrary, Path("libKORVO_IecSyntax.so")));
        }
        // An empty script holds no answer, so an open dialog counts as cancelled.
        writeFileText(m_dir / "script.txt", "");
        qputenv(ScriptedItemBrowserHost::kScriptVariable, Path("script.txt").toUtf8());
        qputenv(ScriptedItemBrowserHost::kRecordVariable, Path("boxes.txt").toUtf8());
        m_library.setFileName(Path("libKORVO_ItemBrowser.so"));
        EXPECT_TRUE(m_library.load()) << m_library.errorString().toStdString();
    }
    ~BrowserCopy()
    {
        // Unloaded while its variables are still set and its folder still exists; QLibrary does
        // not unload by itself when it is destroyed.
        m_library.unload();
        qunsetenv(ScriptedItemBrowserHost::kScriptVariable);
        qunsetenv(ScriptedItemBrowserHost::kRecordVariable);
    }
    bool Load() { return m_library.load(); }
    bool Unload() { return m_library.unload(); }
    QString Path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }
    // Names the missing export on failure but returns the null pointer, since a fatal assertion
    // cannot be used in a function that returns a value. Callers therefore assert the pointers
    // before calling through them. The pointers are good only until Unload.
    template <typename Function> Function Resolve(const char* name)
    {
        auto function = reinterpret_cast<Function>(m_library.resolve(name));
        EXPECT_TRUE(function) << name;
        return function;
    }
    // One entry for each recorded line. Open dialogs are recorded here too, with the prefix
    // "open", beside the message boxes with the prefix "box".
    QStringList Boxes() const
    {
        return QString::fromStdString(readFileText(m_dir / "boxes.txt")).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    ScopedTempDir m_dir;
    QLibrary m_library;
};

// The configuration is written before a test loads its copy: one topic, one module and one output
// item, enough for each export to have something to return.
class ItemBrowserModule : public testing::Test
{
protected:
    void SetUp() override
    {
        sandbox.WriteBoard();
        sandbox.WriteStore(
            1, 0,
            StoreRecords().Header().Topic("Plant", 1).Block("PLANT-A", "A", 16, 16).Tag("MOTOR", "%QW5", 0));
    }

    BrowserSandbox sandbox;
};

// Without the IEC library the module still loads and its exports still resolve; the failure comes
// with the first call. After that each export answers with its own failure value: 0 and a cursor
// of -2 from the browse calls, 2 from the check, and 0 from the save, which writes no file.
TEST_F(ItemBrowserModule, WithoutTheIecLibraryBesideItTheFirstExportShowsTheBoxAndEveryExportFails)
{
    BrowserCopy copy{QString()};
    auto browseTopic = copy.Resolve<PFN_bBrowseTopic>("bBrowseTopic");
    // The export has the same name as the IEC library's check but takes a topic and an item, hence
    // its own pointer type.
    auto validate = copy.Resolve<PFN_nValidateItemOfTopic>("nValidateItem");
    auto save = copy.Resolve<PFN_bSaveXMLForm>("bSaveXMLForm");
    auto browseItem = copy.Resolve<PFN_bBrowseItemOfTopic>("bBrowseItem");
    // Stops the test before a call through a null pointer.
    ASSERT_TRUE(browseTopic && validate && save && browseItem);

    std::array<char, kItemBrowserNameBytes> name{};
    TopicBrowseValues values{};
    int32_t cursor = -3;
    EXPECT_EQ(browseTopic(name.data(), &values, &cursor), 0);
    EXPECT_EQ(cursor, -2);
    EXPECT_EQ(copy.Boxes(), QStringList{QStringLiteral("box kavlo: KORVO_IecSyntax non trouvé")});

    IecItemRecord record{};
    EXPECT_EQ(validate(3, "Plant", "MOTOR", &record), 2);
    cursor = -3;
    EXPECT_EQ(browseItem(1, "Plant", "", 0, 0, name.data(), &cursor), 0);
    EXPECT_EQ(cursor, -2);
    EXPECT_EQ(save(), 0);
    EXPECT_FALSE(std::filesystem::exists(sandbox.File("configTag.xml")));
    EXPECT_EQ(copy.Boxes().size(), 1) << "the box comes once, with the first export";
}

// The library is found here but its function is not, which gives a different box from the one for
// a missing library. The save fails all the same.
TEST_F(ItemBrowserModule, AnIecLibraryWithoutItsFunctionShowsTheSymbolBox)
{
    BrowserCopy copy{kIecWithoutValidate};
    auto save = copy.Resolve<PFN_bSaveXMLForm>("bSaveXMLForm");
    ASSERT_TRUE(save);
    EXPECT_EQ(save(), 0);
    EXPECT_EQ(copy.Boxes(),
              QStringList{QStringLiteral("box KAVLO: GetProcAddress failed when loading symbol")});
}

// Goes through the seven exports on one loaded copy, so they share one tree and one box record.
// The last check, on the whole record, therefore covers the earlier calls as well: nothing but the
// dialog was shown.
TEST_F(ItemBrowserModule, WithTheIecLibraryBesideItTheExportsBrowseCheckAndSave)
{
    BrowserCopy copy{kIec};
    auto browseTopic = copy.Resolve<PFN_bBrowseTopic>("bBrowseTopic");
    auto browseModule = copy.Resolve<PFN_bBrowseModule>("bBrowseModule");
    auto browseItemFromModule = copy.Resolve<PFN_bBrowseItemFromModule>("bBrowseItemFromModule");
    auto browseItem = copy.Resolve<PFN_bBrowseItemOfTopic>("bBrowseItem");
    auto validate = copy.Resolve<PFN_nValidateItemOfTopic>("nValidateItem");
    auto load = copy.Resolve<PFN_LoadXMLForm>("LoadXMLForm");
    auto save = copy.Resolve<PFN_bSaveXMLForm>("bSaveXMLForm");
    ASSERT_TRUE(browseTopic && browseModule && browseItemFromModule && browseItem && validate && load &&
                save);

    std::array<char, kItemBrowserNameBytes> name{};
    TopicBrowseValues values{};
    int32_t cursor = -3;
    ASSERT_EQ(browseTopic(name.data(), &values, &cursor), 1);
    EXPECT_STREQ(name.data(), "PLANT");
    EXPECT_EQ(values.nEquip, 1);
    // PLANT is the only topic, so the cursor is already 0 after the first call.
    EXPECT_EQ(cursor, 0);

    ModuleBrowseRecord module{};
    cursor = -3;
    ASSERT_EQ(browseModule(1, "Plant", &module, &cursor), 1);
    EXPECT_STREQ(module.pszTagNameRoot, "PLANT-A");
    EXPECT_STREQ(module.pszIDModule, "A");
    // The two strings are allocated by the module and belong to the caller, who frees them with
    // delete[].
    delete[] module.pszTagNameRoot;
    delete[] module.pszIDModule;

    cursor = -3;
    ASSERT_EQ(browseItemFromModule(1, "Plant", "A", name.data(), &cursor), 1);
    EXPECT_STREQ(name.data(), "MOTOR");
    cursor = -3;
    // Pattern and mask must both hold: "mot*" matches MOTOR without regard to case, and 0x0203
    // lets its %QW5 address through.
    ASSERT_EQ(browseItem(1, "Plant", "mot*", 0, 0x0203, name.data(), &cursor), 1);
    EXPECT_STREQ(name.data(), "MOTOR");

    // The browser's own check: the item's address with the suffix, not the
    // IEC library's check of the text itself.
    IecItemRecord record{};
    EXPECT_EQ(validate(3, "Plant", "MOTOR_H", &record), 0);
    EXPECT_EQ(iec::DecodeItemRecord(record).dwRights, 1u);
    // The record describes the address with its suffix, %QW5_H, so the rights come down to 1
    // although MOTOR alone has 3 with the same address in the item tests.
    EXPECT_EQ(iec::DecodeItemRecord(record).wKindCode, 0x1065);

    load(); // the empty script cancels the dialog
    EXPECT_EQ(save(), 1);
    EXPECT_NE(readFileText(sandbox.File("configTag.xml")).find("<ITEM Name = \"MOTOR\" Syntaxe = \"%QW5\""),
              std::string::npos);
    EXPECT_EQ(copy.Boxes(),
              QStringList{QStringLiteral("open XML Files (*.xml)|*.xml|All Files (*.*)|*.*||")});
}

// Whether a file is mapped into this process.
bool IsMapped(const QString& path)
{
    // On Linux this list has the path of each mapped file. Searching for the full path in the
    // temporary folder keeps another loaded library of the same file name from counting.
    return readFileText("/proc/self/maps").find(path.toStdString()) != std::string::npos;
}

// Unloading must take the module and the IEC library out of the process, or its tree would survive
// into the next load. The test shows both: neither file is mapped after Unload, and a store
// changed in between is what the next save writes.
TEST_F(ItemBrowserModule, UnloadedItLeavesTheProcessWithItsIecLibraryAndTheNextLoadReadsTheStoresAgain)
{
    BrowserCopy copy{kIec};
    auto save = copy.Resolve<PFN_bSaveXMLForm>("bSaveXMLForm");
    ASSERT_TRUE(save);
    // The save makes the module load the IEC library and build its tree, so there is something to
    // be released.
    ASSERT_EQ(save(), 1);
    EXPECT_NE(readFileText(sandbox.File("configTag.xml")).find("PLANT"), std::string::npos);
    EXPECT_TRUE(IsMapped(copy.Path("libKORVO_IecSyntax.so")));
    ASSERT_TRUE(copy.Unload());
    EXPECT_FALSE(IsMapped(copy.Path("libKORVO_ItemBrowser.so")));
    EXPECT_FALSE(IsMapped(copy.Path("libKORVO_IecSyntax.so")));

    sandbox.WriteStore(1, 0, StoreRecords().Topic("Boiler", 2));
    ASSERT_TRUE(copy.Load());
    // The pointer from before the unload refers to memory that is no longer mapped, so the export
    // must be resolved again.
    save = copy.Resolve<PFN_bSaveXMLForm>("bSaveXMLForm");
    ASSERT_TRUE(save);
    ASSERT_EQ(save(), 1);
    const std::string xml = readFileText(sandbox.File("configTag.xml"));
    EXPECT_NE(xml.find("BOILER"), std::string::npos);
    // Finding BOILER is not enough: PLANT has to be gone, or the old tree was merely added to.
    EXPECT_EQ(xml.find("PLANT"), std::string::npos);
}

// The list is compared whole, so an extra visible symbol fails the test just as a missing one
// does. A helper function that loses its hidden visibility would show up here.
TEST(ItemBrowserModuleSymbols, ItsDynamicSymbolsAreExactlyItsExports)
{
    if (!haveProgram("nm"))
        GTEST_SKIP() << "nm is not installed (package binutils)";
    EXPECT_EQ(definedDynamicSymbols(kBrowser.toStdString()),
              (std::vector<std::string>{"LoadXMLForm", "bBrowseItem", "bBrowseItemFromModule",
                                        "bBrowseModule", "bBrowseTopic", "bSaveXMLForm", "nValidateItem"}));
}

} // namespace
