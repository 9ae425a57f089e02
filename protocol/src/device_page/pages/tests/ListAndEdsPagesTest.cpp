// The simple list page (its rows, the highlighted general rows by exact key,
// the greyed list of the diagnostic mode) and the EDS information page (the
// keywords shown in any case, the preview copy in the library's temp folder
// opened by the viewer with its path as its one argument, names that are no
// plain file name refused), on channels of the shipped descriptions.

#include "OfflinePagesTestSupport.h"

#include "CPageEDSInfo.h"
#include "CPageSimpleList.h"

#include "CMFCCtrlList.h"
#include "DevicePageFactories.h"

#include "BaseFolders.h"

#include "KelWidgetsTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace offlinepages::test;

// Fixture for the simple list. The group it builds belongs to the scene's parameter tree and the
// page gets a plain pointer to it, so the page has to go before the group does; TearDown of the
// base drops the page while the scene still stands.
class SimpleListPage : public PageTest
{
protected:
    // The order of the keys is the order of the rows the tests index. Three of them are near
    // misses of highlighted keys or of their style: a suffix in GEN_TIMEOUT_TITLE_2, a prefix in
    // XGEN_OUTPUT and lower case in gen_size. Call it once per test, because a second
    // GEN_GROUP_TEST under the root is refused and comes back as null.
    CAppParamGroup* Group()
    {
        CAppParamGroup* group = AddChildGroup(scene.root(), QStringLiteral("GEN_GROUP_TEST"));
        group->SetName(QStringLiteral("Test group"));
        for (const char* key : {"GEN_NAME", "GEN_TIMEOUT_TITLE", "GEN_TIMEOUT_TITLE_2", "GEN_INPUT_SIZE",
                                "XGEN_OUTPUT", "GEN_OUTPUT", "gen_size"})
            AddValue(group, QString::fromLatin1(key), CAppVariant(QString::fromLatin1(key).toLower()));
        return group;
    }
    CMFCCtrlList* List() const { return Control<CMFCCtrlList>(CPageSimpleList::kListId); }
};

TEST_F(SimpleListPage, OnlyTheExactGeneralKeysStandOut)
{
    CAppParamGroup* group = Group();
    // Show keeps the page in the fixture and hands back a typed plain pointer, valid until the
    // page is reset or replaced.
    auto* shown = Show(std::make_unique<CPageSimpleList>(group, resources()));
    EXPECT_EQ(shown->GetTitle(), QStringLiteral("Test group"));
    EXPECT_EQ(shown->UsesTitle(), 1);
    ASSERT_EQ(List()->GetCount(), 7);
    EXPECT_TRUE(List()->isEnabled());
    // One entry per row, in the order Group() adds the keys. The false entries matter as much as
    // the true ones: a match by prefix, by substring or without regard to case would highlight one
    // of them.
    const struct
    {
        const char* key;
        bool highlighted;
    } cases[] = {{"GEN_NAME", true},        {"GEN_TIMEOUT_TITLE", true}, {"GEN_TIMEOUT_TITLE_2", false},
                 {"GEN_INPUT_SIZE", false}, {"XGEN_OUTPUT", false},      {"GEN_OUTPUT", true},
                 {"gen_size", false}};
    const QColor highlight = QColor::fromRgb(CPageSimpleList::kHighlightColour);
    // Pins the colour itself; the loop below compares with the same constant and would not notice
    // a change of it.
    EXPECT_EQ(highlight, QColor(0xD9, 0xF6, 0x7F));
    for (int row = 0; row < 7; ++row) {
        const auto& expected = cases[row];
        SCOPED_TRACE(expected.key);
        // Asserted before the style, so that a changed row order stops the test here instead of
        // holding styles against the wrong key.
        ASSERT_EQ(List()->GetParam(row)->GetKey(), QString::fromLatin1(expected.key));
        const CListCtrlStyled::ResolvedStyle style = List()->ResolveStyle(row, 1, false);
        EXPECT_EQ(style.back == highlight, expected.highlighted);
        // A row with no font of its own counts as not bold, so hasFont is asked before the font is
        // read.
        EXPECT_EQ(style.hasFont && style.font.bold(), expected.highlighted);
    }
}

TEST_F(SimpleListPage, TheDiagnosticModeGreysAndDisablesTheList)
{
    // Set before the page is shown, so that the mode is already on when the page fills and
    // activates. TearDown sets it back to 0 for the tests that follow.
    SetDiagnosticMode(1);
    Show(std::make_unique<CPageSimpleList>(Group(), resources()));
    const QColor face = QApplication::palette().color(QPalette::Button);
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_EQ(List()->GetCount(), 7);
    for (int row = 0; row < List()->GetCount(); ++row)
        EXPECT_EQ(List()->ResolveStyle(row, 0, false).back, face) << row;
    EXPECT_FALSE(List()->isEnabled());
}

TEST_F(SimpleListPage, APageWithoutGroupIsAnEmptyListWhoseGroupComesLater)
{
    ASSERT_TRUE(HasDevicePage(QStringLiteral("CPageSimpleList")));
    // Made by its class name, as registered by InstallOfflinePages in SetUp, and with a null
    // group, which the page has to bear until SetGroup is called.
    std::unique_ptr<CHelpPage> made(
        CreateDevicePage(QStringLiteral("CPageSimpleList"), nullptr, resources(), 1));
    // Taken before the page moves into the fixture. The move changes the owner, not the object, so
    // the pointer stays good for SetGroup further down.
    auto* list = dynamic_cast<CPageSimpleList*>(made.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->UsesTitle(), 0);
    Show(std::move(made));
    EXPECT_EQ(List()->GetCount(), 0);
    // The columns do not depend on a group: all three are there while the list has no row.
    EXPECT_EQ(List()->GetColumnCount(), 3);
    // The title follows the group even on a page already shown: UsesTitle goes from 0 to 1 and
    // GetTitle gives the new group's name.
    list->SetGroup(Group());
    EXPECT_EQ(list->GetTitle(), QStringLiteral("Test group"));
    EXPECT_EQ(list->UsesTitle(), 1);
}

// Fixture for the EDS information page. A test describes a device node, shows it and presses the
// view button; the files themselves are written by the tests that need them.
class EdsInfoPage : public PageTest
{
protected:
    // Only names the file in INF_FILE_NAME and creates nothing on disk. DEV_EDS must be free under
    // the root, since a taken key yields a null node.
    CAppParamGroup* Node(const QString& fileName)
    {
        CAppParamGroup* node = AddChildGroup(scene.root(), QStringLiteral("DEV_EDS"));
        node->SetName(QStringLiteral("Device"));
        AddValue(node, QStringLiteral("INF_FILE_NAME"), CAppVariant(fileName));
        return node;
    }
    CPageEDSInfo* ShowNode(CAppParamGroup* node)
    {
        return Show(std::make_unique<CPageEDSInfo>(node, resources()));
    }
    void View() { QTest::mouseClick(Control<QPushButton>(CPageEDSInfo::kViewButtonId), Qt::LeftButton); }
    // The name is appended without a separator, so this relies on GetEdsLibraryPath() ending in
    // one.
    QString TempFolder() const { return GetEdsLibraryPath() + QStringLiteral("temp"); }
};

// Keys match whatever their case, and what is shown keeps the spelling and the order of the
// parameters. The filter works inside a shown group too: Test_EnetQct1 appears, but its Dscp entry
// does not.
TEST_F(EdsInfoPage, TheKeywordsAndQosGroupsAreShownInAnyCaseOthersNot)
{
    CAppParamGroup* node = Node(QStringLiteral("x.eds"));
    AddValue(node, QStringLiteral("vendname"), CAppVariant(QStringLiteral("Maker")));
    AddValue(node, QStringLiteral("PARAMS"), CAppVariant(QStringLiteral("hidden")));
    // An empty value gives a line with the key alone, without the " : " that the other entries
    // carry.
    AddValue(node, QStringLiteral("MAJREV"), CAppVariant(QString()));
    CAppParamGroup* qos = AddChildGroup(node, QStringLiteral("Test_EnetQct1"));
    AddValue(qos, QStringLiteral("Dscp"), CAppVariant(QStringLiteral("no keyword")));
    AddValue(qos, QStringLiteral("CIP_CONN_TIME"), CAppVariant(QStringLiteral("300")));
    AddChildGroup(node, QStringLiteral("Params"));
    AddValue(node, QStringLiteral("TSpec1"), CAppVariant(QStringLiteral("1")));
    ShowNode(node);
    auto* tree = Control<QTreeWidget>(CPageEDSInfo::kTreeId);
    EXPECT_EQ(TreeLines(tree),
              QStringList({"Device", "  INF_FILE_NAME : x.eds", "  vendname : Maker", "  MAJREV",
                           "  Test_EnetQct1", "    CIP_CONN_TIME : 300", "  TSpec1 : 1"}));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    // Child 3 is Test_EnetQct1, after INF_FILE_NAME, vendname and MAJREV; the hidden PARAMS takes
    // no place in the count.
    EXPECT_TRUE(tree->topLevelItem(0)->child(3)->isExpanded());
    EXPECT_FALSE(Control<QWidget>(CPageEDSInfo::kUnusedTextId)->isVisible());
    EXPECT_EQ(page->objectName(), QStringLiteral("13606"));
}

TEST_F(EdsInfoPage, ThePreviewIsTheUpperCaseCopyInTheTempFolderOverwrittenAndOpenedByItsPath)
{
    // Declared before the viewer that uses it, so it is destroyed after it.
    QTemporaryDir viewerFolder;
    kel::test::RecordingViewer viewer(viewerFolder.path());
    CAppParamGroup* node = Node(QStringLiteral("Adapter.eds"));
    QFile source(GetEdsLibraryPath() + QStringLiteral("Adapter.eds"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("[File]\nDescText = \"first\";\n");
    // Closing flushes the text to disk; the page copies the file by its name and would otherwise
    // miss what is still buffered.
    source.close();
    auto* shown = ShowNode(node);
    View();
    // Only the base name goes to upper case, and the extension is replaced by a lower-case one:
    // Adapter.eds becomes ADAPTER.txt.
    const QString copy = TempFolder() + QStringLiteral("/ADAPTER.txt");
    EXPECT_EQ(shown->GetPreviewPath(), copy);
    EXPECT_EQ(viewer.WaitForPaths(), copy);
    EXPECT_EQ(korvo::test::readFileText(copy.toStdString()), "[File]\nDescText = \"first\";\n");
    // WriteOnly truncates the source. The new text is shorter than the first, so a copy that was
    // written over without being cut would still show the old tail.
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("second");
    source.close();
    // Both previews have the same path, so the first record must go or the second wait would be
    // met by it.
    viewer.Forget();
    View();
    EXPECT_EQ(viewer.WaitForPaths(), copy);
    EXPECT_EQ(korvo::test::readFileText(copy.toStdString()), "second");
    // The second preview replaced the first and did not take another name beside it.
    EXPECT_EQ(QDir(TempFolder()).entryList(QDir::Files), QStringList{QStringLiteral("ADAPTER.txt")});
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'|').toStdString();
}

// The files behind the first two names really exist, so those refusals come from the form of the
// name. The third is a plain name with no file, and it ends in the same box.
TEST_F(EdsInfoPage, NamesThatAreNoPlainFileNameAreRefusedAndNothingOpens)
{
    QTemporaryDir viewerFolder;
    kel::test::RecordingViewer viewer(viewerFolder.path());
    QTemporaryDir outside;
    const QString absolute = outside.filePath(QStringLiteral("abs.eds"));
    QFile file(absolute);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("outside");
    file.close();
    QFile parent(GetEdsLibraryPath() + QStringLiteral("../x.eds"));
    ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
    parent.write("beside the library");
    parent.close();
    for (const QString& name : {QStringLiteral("../x.eds"), absolute, QStringLiteral("missing.eds")}) {
        SCOPED_TRACE(name.toStdString());
        Boxes().clear();
        // The order matters: the page points into the node, so it goes first, and the old DEV_EDS
        // must be removed before Node() can add the next one.
        page.reset();
        scene.root()->RemoveParam(QStringLiteral("DEV_EDS"));
        ShowNode(Node(name));
        View();
        EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Impossible to copy file.")});
    }
    // An empty result means the name is refused. Slash and backslash both count as separators.
    EXPECT_EQ(CPageEDSInfo::PreviewName(QStringLiteral("dir/a.eds")), QString());
    EXPECT_EQ(CPageEDSInfo::PreviewName(QStringLiteral("a\\b.eds")), QString());
    EXPECT_EQ(CPageEDSInfo::PreviewName(QStringLiteral("Adapter.eds")), QStringLiteral("ADAPTER.txt"));
    EXPECT_EQ(CPageEDSInfo::PreviewName(QStringLiteral("Drive.EDS")), QStringLiteral("DRIVE.txt"));
    // The temp folder may be absent or empty, but it must hold no file.
    EXPECT_FALSE(QDir(TempFolder()).exists() && !QDir(TempFolder()).isEmpty());
    EXPECT_FALSE(QFile::exists(viewer.record));
}

// Every real file as a device of the channel: the page shows its node and
// only keyword entries below it.
TEST_F(EdsInfoPage, TheDevicesOfTheSharedFilesShowOnlyTheirKeywords)
{
    KORVO_REQUIRE_SHARED_EDS();
    int shown = 0;
    // Counts every file, also one that yields no device, so the key DEV_n and the device number
    // are never used twice.
    quint32 number = 1;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const QString name = QString::fromStdString(file.filename().string());
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(scene.linkEds(file));
        CAppParamGroup* device = scene.addDevice(QStringLiteral("DEV_%1").arg(number), name, number,
                                                 QByteArray("\xC0\xA8\x01\x0A", 4));
        ++number;
        if (!device)
            continue;
        ShowNode(device);
        auto* tree = Control<QTreeWidget>(CPageEDSInfo::kTreeId);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* top = tree->topLevelItem(0);
        EXPECT_GT(top->childCount(), 0);
        // A std::function, because the lambda has to call itself.
        std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
            for (int i = 0; i < item->childCount(); ++i) {
                auto* param = reinterpret_cast<CAppParam*>(
                    item->child(i)->data(0, CPageEDSInfo::kParamRole).value<quintptr>());
                // Leaves only this call of the lambda; the levels above go on with their next
                // items. Each item carries its parameter's address as an integer under kParamRole.
                ASSERT_NE(param, nullptr);
                EXPECT_TRUE(CPageEDSInfo::IsShownKey(param->GetKey())) << param->GetKey().toStdString();
                // The tree mirrors the parameter tree: the parameter of the item above is the
                // parent of this one.
                EXPECT_EQ(param->GetParent(), reinterpret_cast<CAppParam*>(
                                                  item->data(0, CPageEDSInfo::kParamRole).value<quintptr>()));
                walk(item->child(i));
            }
        };
        walk(top);
        ++shown;
        scene.store(device);
    }
    // Files without a device are skipped above, so this keeps the test from passing with next to
    // nothing shown.
    EXPECT_GT(shown, 10);
}

} // namespace
