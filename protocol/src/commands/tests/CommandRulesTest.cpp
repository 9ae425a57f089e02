// The command rules on the shipped descriptions: what each command offers
// in every state of the channel, going online and offline through the real
// driver against the Python test device, the transfers' refusals and their
// dialog, deleting a device, a module added into an empty slot through a
// fake chassis sheet, the display options, the online action sheet, and the
// library's deletions.

#include "CommandScene.h"

#include "UserCommandRules.h"

#include "UserRackOptModules.h"

#include "CUserRuleLoadEds.h"

#include "COnlineSession.h"

#include "BaseConfigModel.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"
#include "UserTreeWalk.h"

#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppSheet.h"
#include "EipTestDevice.h"
#include "QtTextPrinters.h"
#include "TestLoopback.h"

#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace korvo::test;

// A copy of the text in refuseOffline(); the two must be changed together, because the boxes are
// compared word for word.
const QString kMustBeOnline =
    QStringLiteral("The Console must be online (green button) before doing this command.");

// The arguments of one call of the host's status callback. The defaulted comparison lets a test
// check the whole list of calls in one EXPECT_EQ.
struct HostStatus
{
    quint32 mode;
    quint32 state;
    quint32 diagnostic;
    bool operator==(const HostStatus&) const = default;
};
// The callback is a plain function without a context pointer, so its record has to be global. It
// outlives each test, which is why SetUp clears it.
std::vector<HostStatus>& hostStatus()
{
    static std::vector<HostStatus> calls;
    return calls;
}
void recordHostStatus(quint32 mode, quint32 state, quint32 diagnostic)
{
    hostStatus().push_back({mode, state, diagnostic});
}

// The FTP dialog of the transfers: records its mode and cancels.
struct CancellingFtpDialog : CDeviceDialogService
{
    // The dialog is in force exactly as long as the object lives. Copying is deleted because the
    // destructor of a copy would withdraw the service while the first object still relies on it.
    CancellingFtpDialog() { SetDeviceDialogService(this); }
    ~CancellingFtpDialog() override { SetDeviceDialogService(nullptr); }
    CancellingFtpDialog(const CancellingFtpDialog&) = delete;
    CancellingFtpDialog& operator=(const CancellingFtpDialog&) = delete;
    int RunTopicName(QString&, quint32) override { return 2; }
    int RunChooseAdapter() override { return 2; }
    // The mode is stored before the cancelling 2 is returned, so a test can see which transfer
    // opened the dialog although nothing is transferred.
    int RunFtp(int mode, FtpDialogFields&) override
    {
        modes.push_back(mode);
        return 2;
    }
    std::vector<int> modes;
};

// The device pages' chassis sheet: records the device and answers.
struct FakeChassisSheet : CNodeSheetService
{
    // Installed and withdrawn with the object's lifetime, as the FTP dialog above is, so a test
    // declares it before the first command that may open a sheet.
    FakeChassisSheet() { SetNodeSheetService(this); }
    ~FakeChassisSheet() override { SetNodeSheetService(nullptr); }
    FakeChassisSheet(const FakeChassisSheet&) = delete;
    FakeChassisSheet& operator=(const FakeChassisSheet&) = delete;
    unsigned ShowNodePropertySheet(CAppParam*&, CAppResources*, int, HTREEITEM*, HTREEITEM*) override
    {
        return kSheetCancelled;
    }
    int IsNavigableNode(CAppParam*) override { return 0; }
    unsigned ShowChassisSheet(CAppParam* device, CAppResources* resources) override
    {
        // The call is recorded before the hook runs, so onShow can already find its device in
        // shown. Unlike that list, withResources keeps just the value of the last call.
        shown.push_back(device);
        withResources = resources != nullptr;
        if (onShow)
            onShow(device);
        return answer;
    }
    unsigned answer = 1;
    std::vector<CAppParam*> shown;
    bool withResources = false;
    std::function<void(CAppParam*)> onShow;
};

class CommandRulesTest : public ::testing::Test
{
protected:
    // The scene is a member of the fixture and so is already built here. Clearing the modified
    // flag now means that later checks see what the test itself changed, not what building the
    // scene did.
    void SetUp() override
    {
        hostStatus().clear();
        SetHostStatusCallback(&recordHostStatus);
        SetModified(0);
    }
    void TearDown() override
    {
        // The diagnostic mode is global and would otherwise carry over into the next test.
        SetDiagnosticMode(0);
        // Several tests raise m_bOnline by hand, without a connection behind it. It is lowered
        // here, while the session still exists, because the scene's destructor calls GoOffline()
        // after TearDown.
        if (COnlineSession* session = GetOnlineSession())
            if (!module)
                session->m_bOnline = 0;
    }
    QString treeDump(CBaseLnkConfig* link, FakeTreeCtrl& tree) { return namedDump(link, tree); }

    CommandScene scene;
    std::unique_ptr<EipTestDevice> module;
};

// Local loopback 127.B.block.host of this process.
quint32 ownAddress(quint32 block, quint32 host)
{
    // Block 41 and host 1 give 0x7F002901, which OwnLoopback then turns into the address for this
    // process.
    return OwnLoopback(0x7F000000u | (block << 8) | host);
}

// What the record's three switches are; none: no record at all.
struct Record
{
    // When false, the test passes a null record and the three texts below have no effect.
    bool present;
    QString ftpPresent;
    QString upload;
    QString verify;
};

// One state of the channel with the answers expected in it. The order of offered must match the
// order in which the test asks the commands.
struct OfferCase
{
    const char* name;
    bool online;
    bool diagnostic;
    Record record;
    // Go Online, Go Offline, Download, Upload, Verify, Delete, Diagnostic, Online.
    std::array<int, 8> offered;
};

// In the row with "NO", "Yes" and "no", download is hidden by the first, upload is offered by the
// second and verify is hidden by the third, which gives the 0, 1, 0 in the middle. The diagnostic
// rows also expect 0 for Delete, and one of them has "yes" in every switch to show that the mode
// wins over the record.
const OfferCase kOfferCases[] = {
    {"OfflineWithoutRecord", false, false, {false, {}, {}, {}}, {1, 0, 1, 1, 1, 1, 1, 0}},
    {"OnlineWithoutRecord", true, false, {false, {}, {}, {}}, {0, 1, 1, 1, 1, 1, 1, 1}},
    {"OnlineInDiagnosticMode", true, true, {false, {}, {}, {}}, {0, 1, 0, 0, 0, 0, 1, 1}},
    {"OfflineInDiagnosticMode", false, true, {true, "yes", "yes", "yes"}, {1, 0, 0, 0, 0, 0, 1, 0}},
    {"PresentNoHidesDownloadUploadYesOffersUpload",
     false,
     false,
     {true, "NO", "Yes", "no"},
     {1, 0, 0, 1, 0, 1, 1, 0}},
    {"VerifyYesOnlyAndPresentOtherThanNo", true, false, {true, "maybe", "", "YES"}, {0, 1, 1, 0, 1, 1, 1, 1}},
};

// Each row of the table runs as a test of its own, with a new fixture and therefore a new scene.
class CommandOfferTest : public CommandRulesTest, public ::testing::WithParamInterface<OfferCase>
{
};

TEST_P(CommandOfferTest, EachCommandIsOfferedByTheChannelsState)
{
    const OfferCase& c = GetParam();
    st_hardware_custom record;
    record.Present = c.record.ftpPresent;
    record.UploadEnabled = c.record.upload;
    record.VerifyEnabled = c.record.verify;
    // The pointer leads to a local record, so the last statement of the test withdraws it before
    // the record goes out of scope. The checks in between are EXPECT, not ASSERT, so a failing one
    // does not skip that statement.
    SetHardwareCustom(c.record.present ? &record : nullptr);
    GetOnlineSession()->m_bOnline = c.online ? 1 : 0;
    SetDiagnosticMode(c.diagnostic ? 1 : 0);
    CAppParamGroup* device =
        scene.addDevice(QStringLiteral("PUMP"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 1);
    scene.select(scene.config(), device);

    // The online action is asked of the network link, the other seven of the configuration link.
    const std::array<int, 8> offered = {
        scene.ask(scene.config(), kCmdGoOnline),   scene.ask(scene.config(), kCmdGoOffline),
        scene.ask(scene.config(), kCmdDownload),   scene.ask(scene.config(), kCmdUpload),
        scene.ask(scene.config(), kCmdVerify),     scene.ask(scene.config(), kCmdDelete),
        scene.ask(scene.config(), kCmdDiagnostic), scene.ask(scene.network(), kCmdOnline)};
    EXPECT_EQ(offered, c.offered);
    // Asking for a transfer while offline must return before refuseOffline() is reached, otherwise
    // merely showing a menu would open a message box.
    EXPECT_TRUE(scene.links().sink.boxes.isEmpty()) << "asking shows nothing";
    SetHardwareCustom(nullptr);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(States, CommandOfferTest, ::testing::ValuesIn(kOfferCases),
                         [](const auto& suite) { return std::string(suite.param.name); });

TEST_F(CommandRulesTest, GoOnlineAndOfflineRunTheDriverAndTellTheConsole)
{
    const quint32 block = 41;
    // The adapter's address is kept in network byte order, hence htonl around the host-order
    // number.
    SetSelectedAdapterIp(htonl(ownAddress(block, 1)));
    // ASSERT, because the checks that follow have no meaning without an open channel. The texts of
    // any boxes are printed as the reason for the failure.
    ASSERT_EQ(scene.run(scene.config(), kCmdGoOnline), 1)
        << scene.links().sink.boxes.join(u'|').toStdString();
    EXPECT_EQ(GetOnlineSession()->m_bOnline, 1);
    // One call: mode 2 for online, state 0, and 0 for the diagnostic mode being off.
    EXPECT_EQ(hostStatus(), (std::vector<HostStatus>{{2, 0, 0}}));
    EXPECT_EQ(scene.ask(scene.config(), kCmdGoOnline), 0) << "greyed while online";
    EXPECT_EQ(scene.ask(scene.config(), kCmdGoOffline), 1);

    // In the diagnostic mode the console hears the mode with the change.
    SetDiagnosticMode(1);
    ASSERT_EQ(scene.run(scene.config(), kCmdGoOffline), 1);
    EXPECT_EQ(GetOnlineSession()->m_bOnline, 0);
    // The list was not cleared in between, so it holds both calls in order. The second is mode 1
    // for offline, now with the diagnostic flag set.
    EXPECT_EQ(hostStatus(), (std::vector<HostStatus>{{2, 0, 0}, {1, 0, 1}}));
    EXPECT_EQ(scene.ask(scene.config(), kCmdGoOnline), 1);
    EXPECT_EQ(scene.ask(scene.config(), kCmdGoOffline), 0);
}

TEST_F(CommandRulesTest, GoOnlineThatFailsTellsTheConsoleNothing)
{
    SetSelectedAdapterIp(htonl(0x0AD30001)); // 10.211.0.1, on no interface of this machine
    // GoOnline() fails, so the command returns 0 before it gets to tellHost().
    EXPECT_EQ(scene.run(scene.config(), kCmdGoOnline), 0);
    EXPECT_EQ(GetOnlineSession()->m_bOnline, 0);
    EXPECT_TRUE(hostStatus().empty());
}

TEST_F(CommandRulesTest, TransfersRefuseOfflineAndOpenTheirDialogOnline)
{
    CancellingFtpDialog dialog;
    // The session is offline here, so each run ends in refuseOffline(): one box and a 0 per
    // command, and no dialog, since the transfer object has not been fetched yet.
    for (unsigned command : {kCmdDownload, kCmdUpload, kCmdVerify})
        EXPECT_EQ(scene.run(scene.config(), command), 0) << command;
    EXPECT_EQ(scene.links().sink.boxes, QStringList(3, kMustBeOnline));
    EXPECT_TRUE(dialog.modes.empty());

    scene.clearHost();
    // Setting the flag is enough to pass the online check. No real channel is needed, because the
    // dialog answers with cancel.
    GetOnlineSession()->m_bOnline = 1;
    EXPECT_EQ(scene.run(scene.config(), kCmdDownload), 0) << "the dialog was cancelled";
    EXPECT_EQ(scene.run(scene.config(), kCmdUpload), 1);
    EXPECT_EQ(scene.run(scene.config(), kCmdVerify), 1);
    // The modes are in the order of the runs: 0 for download, 2 for upload and 1 for verify.
    EXPECT_EQ(dialog.modes, (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(scene.links().sink.boxes.isEmpty());
}

TEST_F(CommandRulesTest, DeleteAskedNoKeepsTheDeviceButCountsAsModified)
{
    CAppParamGroup* device =
        scene.addDevice(QStringLiteral("PUMP"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 1);
    scene.select(scene.config(), device);
    scene.links().sink.boxAnswers = {7}; // No
    EXPECT_EQ(scene.run(scene.config(), kCmdDelete), 0);
    EXPECT_EQ(scene.links().sink.boxes, QStringList{QStringLiteral("Delete this device?")});
    // In the style of a Windows message box the low four bits hold the set of buttons. The mask
    // drops the icon and default button bits above them.
    EXPECT_EQ(scene.links().sink.boxStyles.value(0) & 0xF, kBoxYesNo);
    EXPECT_NE(device->GetParent(), nullptr);
    EXPECT_NE(scene.config()->GetTreeViewNode().FindParamItem(device), nullptr);
    EXPECT_EQ(IsModified(), 1);
}

TEST_F(CommandRulesTest, DeleteAskedYesRemovesTheDeviceWithItsChassisNodes)
{
    CAppParamGroup* device =
        scene.addDevice(QStringLiteral("RACK"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 1);
    // The chassis and its three slots get tree items of their own, so the deletion has more to
    // remove than the item of the device.
    scene.addChassis(device, 3);
    CAppCtrlTreeViewNode& node = scene.config()->GetTreeViewNode();
    // This device has no chassis, so a chassis node found after the deletion could only be one
    // left behind by the deleted device.
    CAppParamGroup* other =
        scene.addDevice(QStringLiteral("VALVE"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 2);
    scene.select(scene.config(), device);
    scene.links().sink.boxAnswers = {int(kAnswerYes)};

    const QString before = treeDump(scene.config(), scene.links().configTree);
    // Proves that the chassis was shown at first; without it the check for its absence below could
    // pass for the wrong reason.
    ASSERT_TRUE(before.contains(u"grp_chassismodule")) << before.toStdString();
    EXPECT_EQ(scene.run(scene.config(), kCmdDelete), 1);
    // From here on the checks go by the text of the tree and by the other device, since the
    // deleted one may no longer exist.
    const QString after = treeDump(scene.config(), scene.links().configTree);
    EXPECT_FALSE(after.contains(u"rack")) << after.toStdString();
    EXPECT_TRUE(after.contains(u"valve")) << after.toStdString();
    EXPECT_NE(node.FindParamItem(other), nullptr);
    EXPECT_FALSE(after.contains(u"grp_chassismodule")) << after.toStdString();
    EXPECT_EQ(IsModified(), 1);
}

TEST_F(CommandRulesTest, DeleteAndOptionWithoutALinkAreBadPointers)
{
    // The rules are called directly rather than through a link, as that is how a null link can
    // reach them. Both have to throw when asked as well as when run.
    CUserRuleCommandDelete remove;
    CUserRuleCommandOption option;
    for (int execute : {0, 1}) {
        SetCommandExecute(execute);
        for (CBaseRuleCommand* rule : std::initializer_list<CBaseRuleCommand*>{&remove, &option}) {
            try {
                rule->OnCommand(nullptr);
                ADD_FAILURE() << "no fault, execute " << execute;
            } catch (const CAppException& fault) {
                // Just the end of the message is compared, which leaves its beginning free to
                // change.
                EXPECT_TRUE(fault.GetMessageW().endsWith(u"Bad pointer"))
                    << fault.GetMessageW().toStdString();
                EXPECT_EQ(fault.GetPrgFile(), QStringLiteral("UserRuleCommand"));
            }
        }
    }
    SetCommandExecute(1);
}

TEST_F(CommandRulesTest, AddModuleIsOfferedOnAnEmptySlotAndOpensTheChassisSheet)
{
    FakeChassisSheet sheet;
    CAppParamGroup* device =
        scene.addDevice(QStringLiteral("RACK"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 1);
    CAppParamGroup* chassis = scene.addChassis(device, 3);
    CAppParamGroup* filled = ParamAt<CAppParamGroup>(chassis, QStringLiteral("GRP_MODULE_0"));
    CAppParamGroup* empty = ParamAt<CAppParamGroup>(chassis, QStringLiteral("GRP_MODULE_2"));
    ASSERT_TRUE(filled && empty);
    ASSERT_NE(scene.config()->GetTreeViewNode().FindParamItem(empty), nullptr);
    // addChassis() leaves this text empty in each slot, so slot 0 now counts as filled and slot 2
    // stays empty.
    filled->SetValue(QStringLiteral("INF_FILE_NAME"), QStringLiteral("module.eds"));

    scene.select(scene.config(), filled);
    EXPECT_EQ(scene.ask(scene.config(), kCmdAddModule), 0) << "a slot that holds a module";
    scene.select(scene.config(), empty);
    ASSERT_EQ(scene.ask(scene.config(), kCmdAddModule), 1);

    // The command returns 1 for both answers. What differs is the modified flag, which is set when
    // the sheet is accepted with 1, so it is reset at the start of each round.
    for (unsigned answer : {kSheetCancelled, 1u}) {
        SetModified(0);
        sheet.answer = answer;
        scene.select(scene.config(), empty);
        // Turns an exception of the application into a failure that shows its message, which the
        // test framework could not print by itself.
        try {
            EXPECT_EQ(scene.run(scene.config(), kCmdAddModule), 1) << answer;
        } catch (const CAppException& e) {
            FAIL() << e.GetMessageW().toStdString();
        }
        // The sheet is opened for the device that owns the chassis, not for the selected slot.
        ASSERT_EQ(sheet.shown.back(), device);
        EXPECT_TRUE(sheet.withResources);
        EXPECT_EQ(IsModified(), answer == 1 ? 1 : 0);
    }
}

TEST_F(CommandRulesTest, OptionsCancelledChangeNothingAcceptedAreWrittenToOptionIni)
{
    ASSERT_NE(GetDisplayOption(), nullptr);
    const QString optionFile = scene.libraryScene.libraryFile(QStringLiteral("option.ini"));
    // A file left in the library folder would make the check after the cancelled dialog fail, so
    // it is removed first.
    QFile::remove(optionFile);
    // The dialog is answered with 2 for cancel here and with 1 for accept below. The command
    // returns 1 both times, so the modified flag and the file tell the two apart.
    scene.links().host.answers = {2};
    EXPECT_EQ(scene.run(scene.config(), kCmdOption), 1);
    EXPECT_EQ(IsModified(), 0);
    EXPECT_FALSE(QFile::exists(optionFile));

    scene.links().host.answers = {1};
    EXPECT_EQ(scene.run(scene.config(), kCmdOption), 1);
    EXPECT_EQ(IsModified(), 1);
    EXPECT_TRUE(QFile::exists(optionFile));
}

TEST_F(CommandRulesTest, TheOnlineActionSheetIsOfTheDetectedDeviceOrOfTheNetwork)
{
    GetOnlineSession()->m_bOnline = 1;
    // The key contains NET_EQUIP, which is what the rule looks for to choose the device's sheet.
    // The null selection in the loop takes the other path, to the network's sheet.
    CAppParamGroup* detected = scene.addDetected(QStringLiteral("NET_EQUIP_1"));
    for (CAppParam* selection : {static_cast<CAppParam*>(detected), static_cast<CAppParam*>(nullptr)}) {
        scene.select(scene.network(), selection);
        EXPECT_EQ(scene.ask(scene.network(), kCmdOnline), 1);
        EXPECT_EQ(scene.run(scene.network(), kCmdOnline), 1) << "whatever the sheet answers";
    }
}

// The child item of the parent whose parameter has the key, or whose
// group's EDS file is that text.
HTREEITEM childOf(CBaseLnkConfig* link, HTREEITEM parent, const QString& keyOrFile)
{
    CAppCtrlTreeViewNode& node = link->GetTreeViewNode();
    CTreeCtrlInterface* tree = node.GetTreeCtrl();
    // Walks the direct children of the parent and does not go deeper; the first match wins.
    for (HTREEITEM item = tree->GetChildItem(parent); item; item = tree->GetNextSiblingItem(item)) {
        CAppParam* param = node.GetItemParam(item);
        // Declared inside the loop, so the file name of one item cannot match for the next.
        QString file;
        if (param && param->GetGroup())
            param->GetGroup()->FindFmtValue(QStringLiteral("INF_FILE_NAME"), file, nullptr);
        if (param && (param->GetKey() == keyOrFile || file == keyOrFile))
            return item;
    }
    return nullptr;
}

TEST(CommandRulesLibrary, DeleteAllKeepsTheGenericDevices)
{
    // A scene of its own, as this test does without the fixture. The rule is also called directly
    // and not by a command id.
    CommandScene scene;
    FakeTreeCtrl& tree = scene.links().libraryTree;
    CAppCtrlTreeViewNode& node = scene.library()->GetTreeViewNode();
    const HTREEITEM devices = childOf(scene.library(), tree.GetRootItem(), QStringLiteral("ETHERNETIP"));
    ASSERT_NE(devices, nullptr) << namedDump(scene.library(), tree).toStdString();
    // The deletion is started with the branch of the EtherNet/IP devices selected.
    node.SelectItem(devices);
    const QString before = namedDump(scene.library(), tree);

    CUserRuleCommandDeleteAllEdsFile rule;
    EXPECT_EQ(rule.OnCommand(scene.library()), 1);
    // The whole dump is compared, so a renamed or moved item would be noticed as well as a missing
    // one.
    EXPECT_EQ(namedDump(scene.library(), tree), before);
    for (const char* generic : {"GENERIC_EDS", "GENERIC_ADVANCE_EDS", "GENERIC_ADVANCE_LARGE_FO_EDS"})
        EXPECT_NE(childOf(scene.library(), devices, QString::fromLatin1(generic)), nullptr) << generic;

    EXPECT_THROW(rule.OnCommand(nullptr), CAppException);
}

// The first displayed connection of the node, of that connection type.
void addDisplayedConnection(CAppParamGroup* node, qint32 type)
{
    // Builds the path DISPLAYGRP_CONN, DISPLAY_CONN_1, CONNTYPE below the node. Each group is
    // added to its parent, so the caller has nothing to delete.
    auto* group = new CAppParamGroup(QStringLiteral("DISPLAYGRP_CONN"));
    node->SetAt(QStringLiteral("DISPLAYGRP_CONN"), group);
    auto* connection = new CAppParamGroup(QStringLiteral("DISPLAY_CONN_1"));
    group->SetAt(QStringLiteral("DISPLAY_CONN_1"), connection);
    auto* connType = new CAppParamValue(QStringLiteral("CONNTYPE"));
    connType->SetVariant(CAppVariant(type));
    connection->SetAt(QStringLiteral("CONNTYPE"), connType);
}

QString itemText(CBaseLnkConfig* link, CAppParam* device)
{
    // The text carries the item's handle as a decimal number. A device without an item gives
    // "hEquip 0", one of the texts that must be refused below.
    const HTREEITEM item = link->GetTreeViewNode().FindParamItem(device);
    return QStringLiteral("hEquip %1").arg(reinterpret_cast<quintptr>(item));
}

TEST_F(CommandRulesTest, TheRackLayoutIsOfTheDeviceWhoseTreeItemTheTextNames)
{
    CAppParamGroup* device =
        scene.addDevice(QStringLiteral("RACK"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 1);
    CAppParamGroup* chassis = scene.addChassis(device, 3);
    addDisplayedConnection(device, 64);
    // Slot 0 has the right connection type but no file, and slot 2 has a file but type 1. Slot 1
    // has both a file and type 63, so it alone is expected as a record.
    const QList<std::pair<QString, qint32>> modules{
        {QString(), 63}, {QStringLiteral("a.eds"), 63}, {QStringLiteral("b.eds"), 1}};
    for (int slot = 0; slot < modules.size(); ++slot) {
        CAppParamGroup* slotModule =
            ParamAt<CAppParamGroup>(chassis, QStringLiteral("GRP_MODULE_%1").arg(slot));
        slotModule->SetValue(QStringLiteral("INF_FILE_NAME"), modules[slot].first);
        addDisplayedConnection(slotModule, modules[slot].second);
    }
    QList<void*> records;
    int rackOptimised = -1;
    ASSERT_EQ(GetRackOptModuleRecords(itemText(scene.config(), device), &records, &rackOptimised), 1);
    EXPECT_EQ(rackOptimised, 1);
    ASSERT_EQ(records.size(), 1);
    auto* record = static_cast<ST_RO_MODULE*>(records.front());
    // The key is the slot's key followed directly by the connection's key, without a separator.
    EXPECT_EQ(record->moduleKey, QStringLiteral("GRP_MODULE_1DISPLAY_CONN_1"));
    EXPECT_EQ(record->slotWidth, 16u);
    EXPECT_EQ(record->slotIndex, 1u);
    // The list holds untyped pointers and the caller owns the records. The record is deleted
    // through its real type, because deleting a void pointer is undefined.
    delete record;
    records.clear();

    // The text comes from outside: only the tree's own items name a device.
    const QString unknown[] = {QStringLiteral("hEquip 0"),  QStringLiteral("hEquip 12345"),
                               QStringLiteral("hEquip -1"), QStringLiteral("hEquip"),
                               QStringLiteral("equip 1"),   QStringLiteral("hEquip 99999999999999999999999")};
    for (const QString& text : unknown) {
        // Set to -1 before each call, so the 0 checked below must have been written by the call
        // itself.
        rackOptimised = -1;
        EXPECT_EQ(GetRackOptModuleRecords(text, &records, &rackOptimised), 0) << text.toStdString();
        EXPECT_EQ(rackOptimised, 0) << text.toStdString();
        EXPECT_EQ(FindDeviceByItemText(text), nullptr) << text.toStdString();
    }
    // The refused texts must not have left records in the list either.
    EXPECT_TRUE(records.isEmpty());

    // A device whose first displayed connection is a module's (63) is none.
    CAppParamGroup* other =
        scene.addDevice(QStringLiteral("OTHER"), QStringLiteral("EQUIPMENT_PROFILE_EIP"), 2);
    // The same kind of device as the first, but with type 63 in place of 64, and that alone turns
    // the answer from 1 to 0.
    addDisplayedConnection(other, 63);
    EXPECT_EQ(GetRackOptModuleRecords(itemText(scene.config(), other), &records, &rackOptimised), 0);
    EXPECT_EQ(rackOptimised, 0);
    EXPECT_TRUE(records.isEmpty());
}

} // namespace
