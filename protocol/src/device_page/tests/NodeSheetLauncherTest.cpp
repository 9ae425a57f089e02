// The node sheets offscreen on the configuration model's scene, with
// stand-in pages registered in the page-factory table: which sheet and
// pages each node kind gets in each mode, the chassis rule, the walk's page
// memory and navigable modules, and Cancel restoring the node.
#include "CEDSSheet.h"
#include "CHelpPage.h"
#include "CModuleSheet.h"
#include "CNextPrevSheet.h"
#include "DevicePageFactories.h"
#include "NodeSheetLauncher.h"

#include "COnlineSession.h"
#include "UserConfigScene.h"
#include "UserEdsTestSupport.h"

#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "KelTestStreamBin.h"

#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

const QStringList kPageClasses = {"CPageSimpleList",   "CPageOnlineInfo",    "CPageSlaveClass1Tag",
                                  "CPageSlaveGeneral", "CPageDiag",          "CPageGeneralModule",
                                  "CPageConnection",   "CPageParamOnline",   "CPageEDSInfo",
                                  "CPageChassis",      "CPageDeviceGeneral", "CPageOnlineAddress"};

// A page of the class it was registered for; on its first showing it
// writes its class name into the node's "STAND_IN" text, when there is one.
class StandInPage : public CHelpPage
{
public:
    // The node is borrowed, not owned, and may be null.
    StandInPage(const QString& className, CAppParam* node) : m_class(className), m_node(node)
    {
        SetTitle(className);
    }
    // The runner identifies pages by this name, and the launcher's page memory is checked against
    // it too.
    QString GetPageClassName() const override { return m_class; }
    int OnSetActive() override
    {
        // Only a group that already has a "STAND_IN" text is written to, so nodes without one stay
        // unchanged. Every call writes, so the text ends up naming the page activated last.
        if (CAppParamGroup* group = m_node ? m_node->GetGroup() : nullptr) {
            CAppParam* text = nullptr;
            if (group->GetAt<CAppParam>(QStringLiteral("STAND_IN"), text) && text)
                group->SetValue(QStringLiteral("STAND_IN"), m_class);
        }
        return CHelpPage::OnSetActive();
    }

private:
    QString m_class;
    CAppParam* m_node;
};

// One sheet as the runner saw it.
struct SeenSheet
{
    // Filled after the sheet opened but before the test's answer acts on it, so activePage is the
    // page the sheet opened on, not the one it was left on.
    QString sheetClass;
    QStringList pages;
    QString activePage;
    int hasNext = 0;
    int hasPrevious = 0;
};

// Fixture that runs the launcher without a modal loop. A test builds a node under the scene's
// root, sets answer to play the user and calls show(); the runner records the sheet in seen and
// the page factories log their calls in made.
class NodeSheets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallNodeSheets();
        // Each factory logs "class:node key:mode" before making the page, for example
        // "CPageOnlineInfo:DEVICE_9:1", so a test can check which node and mode a page was made
        // for. The lambdas capture the fixture, which is why TearDown has to unregister them.
        for (const QString& name : kPageClasses)
            RegisterDevicePage(name, [this, name](CAppParam* node, CAppResources*, int mode) {
                made.append(
                    QStringLiteral("%1:%2:%3").arg(name, node ? node->GetKey() : QString()).arg(mode));
                return new StandInPage(name, node);
            });
        // A test that sets no answer of its own cancels each sheet.
        answer = [](CNextPrevSheet& sheet) { sheet.OnCommand(CNextPrevSheet::ID_CANCEL); };
        // Stands in for the modal run: opens the sheet, records it, lets answer act and returns
        // the sheet's result to the launcher.
        SetNodeSheetRunner([this](CNextPrevSheet& sheet) {
            sheet.Open();
            SeenSheet shown;
            // The module sheet is tested first, so a sheet that matches both casts counts as a
            // CModuleSheet.
            shown.sheetClass = dynamic_cast<CModuleSheet*>(&sheet) ? "CModuleSheet"
                               : dynamic_cast<CEDSSheet*>(&sheet)  ? "CEDSSheet"
                                                                   : "CNextPrevSheet";
            for (int index = 0; index < sheet.GetPageCount(); ++index)
                shown.pages.append(sheet.GetPage(index)->GetPageClassName());
            shown.activePage = sheet.GetActivePage() ? sheet.GetActivePage()->GetPageClassName() : QString();
            shown.hasNext = sheet.GetButton(CNextPrevSheet::ID_NEXT)->isEnabled() ? 1 : 0;
            shown.hasPrevious = sheet.GetButton(CNextPrevSheet::ID_PREVIOUS)->isEnabled() ? 1 : 0;
            seen.push_back(shown);
            answer(sheet);
            // When the answer did not end the sheet, because OK was refused or Next was disabled,
            // Cancel ends it. Such a run therefore returns kSheetCancelled.
            if (!sheet.IsFinished())
                sheet.OnCommand(CNextPrevSheet::ID_CANCEL);
            return sheet.Result();
        });
        root = scene.root();
    }
    void TearDown() override
    {
        // The runner and the factories point to this fixture and must not outlive it. The modes
        // and the online flag are shared state too, and tests that don't set them rely on 0.
        SetNodeSheetRunner(NodeSheetRunner());
        SetNodeSheetService(nullptr);
        for (const QString& name : kPageClasses)
            UnregisterDevicePage(name);
        SetExpertMode(0);
        SetDiagnosticMode(0);
        setOnline(0);
    }
    static bool setOnline(int online)
    {
        // Returns whether there is a session at all, so that a test can skip itself when the flag
        // cannot be set.
        COnlineSession* session = GetOnlineSession();
        if (session)
            session->m_bOnline = online;
        return session != nullptr;
    }
    CAppParamGroup* channel(const QString& key = QStringLiteral("CHANNEL_T"))
    {
        // Builds a channel with the groups its pages need. GEN_GROUP_ETHERNET is required in both
        // modes, GEN_GROUP_ETHERNET_IP only in expert mode.
        CAppParamGroup* node = AddGroup(root, key, QStringLiteral("CHANNEL"));
        for (const char* group :
             {"GEN_GROUP_GENERAL", "GEN_GROUP_ETHERNET", "GEN_GROUP_USER_DATA", "GEN_GROUP_ETHERNET_IP"})
            AddGroup(node, QString::fromLatin1(group));
        return node;
    }
    CAppParamGroup* device(const QString& key)
    {
        CAppParamGroup* node = AddGroup(root, key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        AddText(node, QStringLiteral("INF_FILE_NAME"), QStringLiteral("adapter.eds"));
        return node;
    }
    CAppParamGroup* modular(const QString& key, const QString& chassisFile)
    {
        // A device with one chassis group below it. The chassis file decides about the chassis
        // page: with "rack.eds" the sheet has CPageChassis, with "QXGenericChassis.eds" it does
        // not.
        CAppParamGroup* node = device(key);
        AddText(node, QStringLiteral("IS_MODULAR"), QString());
        CAppParamGroup* chassis = AddGroup(node, QStringLiteral("GRP_CHASSISMODULE_1"));
        AddText(chassis, QStringLiteral("INF_FILE_NAME"), chassisFile);
        return node;
    }
    // Works on its own copies of the pointers, so anything the launcher writes back to them is
    // lost to the caller. The Cancel test needs the node afterwards and calls the launcher
    // directly. A null next or previous item disables that button.
    unsigned show(CAppParam* node, int requireChassis = 0, HTREEITEM next = nullptr,
                  HTREEITEM previous = nullptr)
    {
        return launcher.ShowNodePropertySheet(node, scene.config()->GetResources(), requireChassis, &next,
                                              &previous);
    }

    // Declared first and so destroyed last: root and the nodes added by the tests belong to its
    // tree.
    korvo::test::UserConfigScene scene;
    usereds::test::HostScope host;
    CAppParamGroup* root = nullptr;
    CNodeSheetLauncher launcher;
    std::function<void(CNextPrevSheet&)> answer;
    std::vector<SeenSheet> seen;
    QStringList made;
};

// One row of the table: the node kind to build, the two modes, and the sheet class and pages
// expected in order.
struct SheetCase
{
    const char* name;
    int expert;
    int diagnostic;
    const char* sheet;
    QStringList pages;
};

TEST_F(NodeSheets, EachNodeKindGetsItsSheetAndPagesInOrder)
{
    // Expert mode adds a third list page to the channel. Diagnostic mode adds CPageDiag to the tag
    // and the slave but leaves the device's five pages as they are.
    const SheetCase cases[] = {
        {"channel", 0, 0, "CNextPrevSheet", {"CPageSimpleList", "CPageSimpleList"}},
        {"channel", 1, 0, "CNextPrevSheet", {"CPageSimpleList", "CPageSimpleList", "CPageSimpleList"}},
        {"tag", 0, 0, "CEDSSheet", {"CPageSlaveClass1Tag"}},
        {"tag", 0, 1, "CEDSSheet", {"CPageSlaveClass1Tag", "CPageDiag"}},
        {"slave", 0, 1, "CEDSSheet", {"CPageSlaveGeneral", "CPageDiag"}},
        {"device",
         0,
         0,
         "CEDSSheet",
         {"CPageDeviceGeneral", "CPageConnection", "CPageParamOnline", "CPageOnlineAddress", "CPageEDSInfo"}},
        {"device",
         0,
         1,
         "CEDSSheet",
         {"CPageDeviceGeneral", "CPageConnection", "CPageParamOnline", "CPageOnlineAddress", "CPageEDSInfo"}},
        {"modular",
         0,
         0,
         "CEDSSheet",
         {"CPageDeviceGeneral", "CPageChassis", "CPageConnection", "CPageParamOnline", "CPageOnlineAddress",
          "CPageEDSInfo"}},
        {"generic",
         0,
         0,
         "CEDSSheet",
         {"CPageDeviceGeneral", "CPageConnection", "CPageParamOnline", "CPageOnlineAddress", "CPageEDSInfo"}},
        {"module",
         0,
         0,
         "CModuleSheet",
         {"CPageGeneralModule", "CPageConnection", "CPageParamOnline", "CPageEDSInfo"}},
        {"chassis", 0, 0, "CEDSSheet", {"CPageChassis", "CPageEDSInfo"}},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 expert %2 diagnostic %3")
                         .arg(c.name)
                         .arg(c.expert)
                         .arg(c.diagnostic)
                         .toStdString());
        // Both modes are set in each round, because the values of the row before would otherwise
        // carry over.
        SetExpertMode(c.expert);
        SetDiagnosticMode(c.diagnostic);
        seen.clear();
        const QString name = QString::fromLatin1(c.name);
        // The nodes of earlier rows stay under the root, so the row's index makes the key unique:
        // the two device rows become DEVICE5 and DEVICE6. The subtraction needs c to be a
        // reference into the array, not a copy.
        const QString key = name.toUpper() + QString::number(&c - cases);
        CAppParam* node = nullptr;
        // The name selects how the node is built. A chassis hangs below a device, and the last
        // branch, for "module", puts the module two levels down, inside the device's chassis
        // group.
        if (name == "channel")
            node = channel(key);
        else if (name == "tag")
            node = AddGroup(root, key, QStringLiteral("TARGET_CLASS_1_TAG"));
        else if (name == "slave")
            node = AddGroup(root, key, QStringLiteral("SLAVE_EIP"));
        else if (name == "device")
            node = device(key);
        else if (name == "modular")
            node = modular(key, QStringLiteral("rack.eds"));
        else if (name == "generic")
            node = modular(key, QStringLiteral("QXGenericChassis.eds"));
        else if (name == "chassis")
            node = AddGroup(device(key), QStringLiteral("CHASSIS"), QStringLiteral("CHASSIS_INFOS"));
        else
            node = AddGroup(AddGroup(device(key), QStringLiteral("GRP_CHASSISMODULE_1")),
                            QStringLiteral("M1"), QStringLiteral("GRP_MODULE"));
        EXPECT_EQ(show(node), kSheetCancelled);
        // An assertion that stops the test, since the checks below read the first entry.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].sheetClass, QString::fromLatin1(c.sheet));
        EXPECT_EQ(seen[0].pages, c.pages);
    }
}

TEST_F(NodeSheets, OnlineTheChannelAndDeviceShowTheirOnlineInformation)
{
    if (!setOnline(1))
        GTEST_SKIP() << "no online session in this scene";
    // Expert mode makes the channel show its third list page as well, so the online page is seen
    // to come after it.
    SetExpertMode(1);
    EXPECT_EQ(show(channel()), kSheetCancelled);
    EXPECT_EQ(show(device(QStringLiteral("DEVICE_9"))), kSheetCancelled);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].pages,
              QStringList({"CPageSimpleList", "CPageSimpleList", "CPageSimpleList", "CPageOnlineInfo"}));
    // The last number is the mode handed to the factory: 1 for the channel's GEN_GROUP_ETHERNET_IP
    // list, 0 for the channel's online page and 1 for the device's.
    EXPECT_TRUE(made.contains("CPageSimpleList:GEN_GROUP_ETHERNET_IP:1"));
    EXPECT_TRUE(made.contains("CPageOnlineInfo:CHANNEL_T:0"));
    EXPECT_TRUE(made.contains("CPageOnlineInfo:DEVICE_9:1"));
}

TEST_F(NodeSheets, AMissingGroupOrNoLoadedPageShowsNoSheetOfTheDevicePages)
{
    // Built by hand instead of with channel(), so that the required groups can be added one at a
    // time.
    CAppParamGroup* bare = AddGroup(root, QStringLiteral("CHANNEL_T"), QStringLiteral("CHANNEL"));
    AddGroup(bare, QStringLiteral("GEN_GROUP_GENERAL"));
    AddGroup(bare, QStringLiteral("GEN_GROUP_USER_DATA"));
    EXPECT_EQ(show(bare), kSheetCancelled) << "GEN_GROUP_ETHERNET is required";
    AddGroup(bare, QStringLiteral("GEN_GROUP_ETHERNET"));
    // The group missing before is now there, so only the one that expert mode asks for can still
    // stop the sheet.
    SetExpertMode(1);
    EXPECT_EQ(show(bare), kSheetCancelled) << "in expert mode GEN_GROUP_ETHERNET_IP is required";
    // A node of another kind keeps the framework's own sheet.
    CAppParamGroup* other = AddGroup(root, QStringLiteral("OTHER"), QStringLiteral("SOMETHING_ELSE"));
    // The expected value is what the framework's own call returns for the same node. The runner
    // must not have been used for it or for the two channels, so seen stays empty.
    EXPECT_EQ(show(other), scene.config()->GetResources()->OnProperties(other, nullptr, nullptr, nullptr));
    EXPECT_TRUE(seen.empty());
    // No page is added to this sheet, so DoModalWithUndo has to return its own code, distinct from
    // Cancel, without calling the runner.
    CEDSSheet empty(QStringLiteral("TAG_1"));
    CAppParam* node = AddGroup(root, QStringLiteral("TAG_1"), QStringLiteral("TARGET_CLASS_1_TAG"));
    EXPECT_EQ(DoModalWithUndo(node, empty), kSheetWithoutPages);
    EXPECT_TRUE(seen.empty()) << "a sheet without any page is not shown";
}

TEST_F(NodeSheets, ANewModularDeviceRefusesOkUntilItsChassisPageOpened)
{
    answer = [](CNextPrevSheet& sheet) { sheet.OnCommand(CNextPrevSheet::ID_OK); };
    CAppParamGroup* node = modular(QStringLiteral("DEVICE_1"), QStringLiteral("rack.eds"));
    // The sheet opens on CPageDeviceGeneral and the answer never activates the chassis page, so OK
    // raises the box and leaves the sheet open. The runner's closing Cancel then gives the result.
    EXPECT_EQ(show(node, 1), kSheetCancelled) << "OK was refused, the sheet ended with Cancel";
    EXPECT_EQ(host.sink.boxes, QStringList({"You must configure chassis."}));
    host.Clear();
    // The same node and the same answer: only the requireChassis argument differs, and OK goes
    // through without a box.
    EXPECT_EQ(show(node, 0), kSheetOk) << "from the properties command the chassis is not required";
    EXPECT_TRUE(host.sink.boxes.isEmpty());
}

TEST_F(NodeSheets, NextOnAConnectionsPageOpensTheNextDeviceOnItsConnectionsPage)
{
    CAppParamGroup* first = device(QStringLiteral("DEVICE_1"));
    CAppParamGroup* second = device(QStringLiteral("DEVICE_2"));
    CAppParamGroup* tag = AddGroup(root, QStringLiteral("TAG_1"), QStringLiteral("TARGET_CLASS_1_TAG"));
    // On a device, page 1 is CPageConnection. The tag has a single page and no next item; clicking
    // its disabled button does nothing, so the runner cancels that sheet.
    answer = [](CNextPrevSheet& sheet) {
        sheet.SetActivePage(1);
        sheet.GetButton(CNextPrevSheet::ID_NEXT)->click();
    };
    // A made-up handle that only says there is a neighbour in that direction.
    auto item = reinterpret_cast<HTREEITEM>(quintptr(1));
    EXPECT_EQ(show(first, 0, item, nullptr), kSheetNext);
    // The launcher keeps the class of the page that was active when the sheet closed, and the
    // second device then opens on the page of that class.
    EXPECT_EQ(launcher.GetLastPageClass(), QStringLiteral("CPageConnection"));
    EXPECT_EQ(show(second, 0, item, item), kSheetNext);
    EXPECT_EQ(show(tag, 0, nullptr, item), kSheetCancelled) << "no next item: Next disabled";
    ASSERT_EQ(seen.size(), 3u);
    // Still the first page, because the sheet was recorded before the answer moved to page 1.
    EXPECT_EQ(seen[0].activePage, QStringLiteral("CPageDeviceGeneral"));
    EXPECT_EQ(seen[0].hasPrevious, 0);
    EXPECT_EQ(seen[0].hasNext, 1);
    EXPECT_EQ(seen[1].activePage, QStringLiteral("CPageConnection"));
    EXPECT_EQ(seen[2].activePage, QStringLiteral("CPageSlaveClass1Tag")) << "no such page: the first";
    EXPECT_EQ(seen[2].hasNext, 0);
    EXPECT_EQ(seen[2].hasPrevious, 1);
}

TEST_F(NodeSheets, OnlyAModuleOnItsOwnFirstSlotWithAnEdsFileIsNavigable)
{
    struct Case
    {
        // An empty file name stands for a module without an EDS file; a negative connecting slot
        // means that neither slot value is added.
        const char* file;
        int connecting;
        int multiple;
        int navigable;
    };
    // With a file and equal slots (2 and 2) the module is navigable. Without a file it is not,
    // even though its slots are equal, nor is it when it connects at 3 but starts at 2. With no
    // slot values the file alone is enough.
    const Case cases[] = {{"io.eds", 2, 2, 1}, {"", 0, 0, 0}, {"io.eds", 3, 2, 0}, {"io.eds", -1, -1, 1}};
    CAppParamGroup* chassis =
        AddGroup(device(QStringLiteral("DEVICE_1")), QStringLiteral("GRP_CHASSISMODULE_1"));
    int index = 0;
    for (const Case& c : cases) {
        CAppParamGroup* module =
            AddGroup(chassis, QStringLiteral("M%1").arg(++index), QStringLiteral("GRP_MODULE"));
        AddText(module, QStringLiteral("INF_FILE_NAME"), QString::fromLatin1(c.file));
        if (c.connecting >= 0) {
            AddUnsigned(module, QStringLiteral("CONNECTING_SLOT"), quint32(c.connecting));
            AddUnsigned(module, QStringLiteral("MULTIPLE_SLOT"), quint32(c.multiple));
        }
        // The free function and the launcher's method have to agree for every row.
        EXPECT_EQ(IsNavigableSheetNode(module), c.navigable) << index;
        EXPECT_EQ(launcher.IsNavigableNode(module), c.navigable) << index;
    }
    EXPECT_EQ(IsNavigableSheetNode(root), 1) << "any other node";
}

TEST_F(NodeSheets, CancelAfterChangesOnThreePagesLeavesTheNodeByteIdentical)
{
    CAppParamGroup* node = device(QStringLiteral("DEVICE_1"));
    AddText(node, QStringLiteral("STAND_IN"), QStringLiteral("as saved"));
    // Taken after the text was added, so it is the full state that Cancel has to bring back.
    const QByteArray before = kelTreeBytes(node);
    answer = [](CNextPrevSheet& sheet) {
        // Each of the three pages writes its class name into the node, so it really differs from
        // the saved state when Cancel is clicked.
        for (int page = 1; page <= 3; ++page)
            sheet.SetActivePage(page);
        sheet.GetButton(CNextPrevSheet::ID_CANCEL)->click();
    };
    // A separate pointer to hand to the launcher. From here on the test reads the node through it,
    // not through the one it was built with.
    CAppParam* shown = node;
    EXPECT_EQ(launcher.ShowNodePropertySheet(shown, scene.config()->GetResources(), 0, nullptr, nullptr),
              kSheetCancelled);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(kelTreeBytes(shown), before);
    QString text;
    shown->GetGroup()->GetValue(QStringLiteral("STAND_IN"), text);
    EXPECT_EQ(text, QStringLiteral("as saved"));

    // Run on the restored node, so it also shows that the node can still be edited after a Cancel.
    // Page 2 of a device is CPageParamOnline, the name expected in the text below.
    answer = [](CNextPrevSheet& sheet) {
        sheet.SetActivePage(2);
        sheet.GetButton(CNextPrevSheet::ID_OK)->click();
    };
    EXPECT_EQ(launcher.ShowNodePropertySheet(shown, scene.config()->GetResources(), 0, nullptr, nullptr),
              kSheetOk);
    shown->GetGroup()->GetValue(QStringLiteral("STAND_IN"), text);
    EXPECT_EQ(text, QStringLiteral("CPageParamOnline")) << "OK keeps the edits";
}

} // namespace
