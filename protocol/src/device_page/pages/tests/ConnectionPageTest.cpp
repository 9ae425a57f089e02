// The connection page on devices of the shipped descriptions built from EDS
// files (the shared files, the rack-optimization adapter and module
// fixtures, the shipped generic files): the tree of each mode, what each
// node shows, Add and Remove with the rack-optimization rules and the
// generic limits, clicked as the user clicks them, the model compared after
// each step. The add dialog is answered through the dialog service's runner.

#include "OfflinePagesTestSupport.h"

#include "CPageConnection.h"

#include "CDlgAddConn.h"
#include "CMFCCtrlList.h"
#include "DeviceDialogService.h"

#include "UserConnectionQueries.h"
#include "UserDeviceOffered.h"
#include "UserDeviceQueries.h"
#include "UserDeviceTestSupport.h"
#include "UserParamConnection.h"
#include "UserParamHelpers.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

using namespace offlinepages::test;

const QString kPointAdapter = QStringLiteral("0001000C00550101.eds");
const QString kPointModule = QStringLiteral("0001000700630101.eds");
const QByteArray kAddress("\xC0\xA8\x01\x0A", 4);

// The I/O types of the node's configured connections, in order.
QList<int> ConfiguredTypes(CAppParamGroup* node)
{
    QList<int> types;
    CAppParamGroup* configured = nullptr;
    // A missing group gives an empty list, the same answer as an empty group. Where the difference
    // matters the tests also ask DisplayedCount.
    if (!node->GetAt<CAppParamGroup>(QStringLiteral("CONFIGURED_CONN"), configured) || !configured)
        return types;
    ForEachChildOf(configured, [&](CAppParam* child) {
        // A child of another class has no I/O type and is passed over, so the list can be shorter
        // than the group.
        if (auto* connection = dynamic_cast<CUserParamConnection*>(child))
            types.append(connection->GetIOType());
    });
    return types;
}

// A node whose connections were all removed keeps its two groups empty; a
// node fresh from its EDS has them only once a connection is configured.
CAppParamGroup* WithEmptyConnectionGroups(CAppParamGroup* node)
{
    if (node) {
        userdevice::EnsureChildGroup(node, QStringLiteral("CONFIGURED_CONN"));
        userdevice::EnsureChildGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
    }
    return node;
}

// Answers -1 for a missing group and 0 for an empty one, so a test expecting 0 also proves that
// the group outlived the removal of its last connection.
int DisplayedCount(CAppParamGroup* node)
{
    CAppParamGroup* displayed = nullptr;
    return node->GetAt<CAppParamGroup>(QStringLiteral("DISPLAYGRP_CONN"), displayed) && displayed
               ? int(displayed->GetCount())
               : -1;
}

// Runs the connection page against a scene of devices and answers its add dialog without a user. A
// test builds its nodes, calls Open, sets choose to the connection name it wants and then presses
// Add; the runner picks that name and leaves the names it saw in offered. The tree and list
// helpers read through connections, so they need Open first.
class ConnectionPage : public PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // SetUp runs for each test, but the static initializer runs once in the process, so the
        // pages are installed a single time however many tests follow.
        static const bool installed = [] {
            InstallDevicePages();
            return true;
        }();
        (void)installed;
        SetDeviceDialogRunner([this](QDialog& dialog) {
            auto* add = dynamic_cast<CDlgAddConn*>(&dialog);
            // A dialog of another class is answered with 2, the same result as a rejected add
            // dialog, and leaves offered as it was.
            if (!add)
                return 2;
            // The names are recorded before the choice is looked up, so a test whose name was not
            // offered can still print what the dialog held.
            offered.clear();
            for (int row = 0; row < add->GetList()->count(); ++row)
                offered.append(add->GetList()->item(row)->text());
            const int row = offered.indexOf(choose);
            // A name that is not in the list ends the dialog as Cancel would, and the page then
            // adds nothing. The test notices this in the model, not here.
            if (row < 0) {
                dialog.reject();
                return 2;
            }
            add->GetList()->setCurrentRow(row);
            // Clicking the button, instead of accepting the dialog from here, sends the choice
            // through the dialog's own handling of the selected row.
            QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
            return 1;
        });
        // A scene can build a device only from a linked description, so both files are linked
        // before a test calls Rack.
        for (const QString& file : {kPointAdapter, kPointModule})
            ASSERT_TRUE(scene.linkEds(usereds::test::DeviceFixture(file.toStdString())));
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, so it is replaced by an empty one before the
        // fixture goes away.
        SetDeviceDialogRunner(DeviceDialogRunner());
        PageTest::TearDown();
    }
    CPageConnection* Open(CAppParam* node)
    {
        // The page is handed over to Show, and connections only points at it. After page.reset()
        // the pointer must not be used until the next Open sets it again.
        connections = Show(std::make_unique<CPageConnection>(node, resources()));
        return connections;
    }
    QTreeWidget* Tree() const { return connections->GetTree(); }
    QTreeWidgetItem* Find(const QStringList& path) const
    {
        QTreeWidgetItem* item = nullptr;
        for (const QString& text : path) {
            const int count = item ? item->childCount() : Tree()->topLevelItemCount();
            QTreeWidgetItem* found = nullptr;
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* candidate = item ? item->child(i) : Tree()->topLevelItem(i);
                if (candidate->text(0) == text)
                    found = candidate;
            }
            if (!found)
                return nullptr;
            item = found;
        }
        return item;
    }
    void Click(QTreeWidgetItem* item)
    {
        ASSERT_NE(item, nullptr);
        // The click is aimed at the item's rectangle in the viewport. An item scrolled out of view
        // has its rectangle outside the visible area, so it is brought into view first.
        Tree()->scrollToItem(item);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Tree()->visualItemRect(item).center());
        // Proves that the click really selected the item, since what the tests read next, the
        // description, the list and the buttons, follows the selection.
        ASSERT_EQ(Tree()->currentItem(), item);
    }
    // A mouse click, unlike a direct call of the handler, does nothing on a disabled button, so a
    // press also depends on the button's state.
    void Press(unsigned id) { QTest::mouseClick(Control<QPushButton>(id), Qt::LeftButton); }
    bool Enabled(unsigned id) const { return Control<QPushButton>(id)->isEnabled(); }
    // Selecting a node selects the list's first row, whose help then
    // takes the description's place.
    QString FirstRowHelp() const
    {
        // Line ends are made uniform in two steps: first each CR LF becomes LF, then each LF
        // becomes CR LF. "a\r\nb\nc" turns into "a\nb\nc" and then "a\r\nb\r\nc". The second step
        // alone would turn an existing CR LF into CR CR LF. An empty list gives an empty string.
        CAppParam* first = connections->GetList()->GetParam(0);
        return first ? first->GetHelp()
                           .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                           .replace(u'\n', QStringLiteral("\r\n"))
                     : QString();
    }
    QStringList ListKeys() const
    {
        QStringList keys;
        CMFCCtrlList* list = connections->GetList();
        // A row without a parameter adds an empty key, so a key's position in the result is also
        // its row in the list. The row colour check relies on this.
        for (int row = 0; row < list->GetCount(); ++row)
            keys.append(list->GetParam(row) ? list->GetParam(row)->GetKey() : QString());
        return keys;
    }
    // The point adapter with a module in slot 2, neither configured.
    CAppParamGroup* Rack()
    {
        // The function returns a value, so it reports with EXPECT and a null result; the ASSERT
        // macros work only in functions returning void.
        CAppParamGroup* device = scene.addDevice(QStringLiteral("DEV_1"), kPointAdapter, 5, kAddress);
        EXPECT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
        if (!device)
            return nullptr;
        // The module is made only after the device succeeded, so a test that finds module set
        // knows that both nodes exist.
        module = WithEmptyConnectionGroups(scene.addModule(device, 2, kPointModule));
        EXPECT_NE(module, nullptr) << scene.boxes().join(u'\n').toStdString();
        return WithEmptyConnectionGroups(device);
    }
    QString RackModuleConnectionName() const
    {
        // Takes the first named connection of I/O type 63 among those the module offers, and an
        // empty string when there is none. Rack must have set module before. In these tests 63 is
        // the type of the module's rack connection and 64 that of the adapter's.
        QString name;
        ForEachChildOf(usereds::test::NodeAt<CAppParamGroup>(module, QStringLiteral("CONNECTIONMANAGER")),
                       [&](CAppParam* child) {
                           auto* connection = dynamic_cast<CUserParamConnection*>(child);
                           if (name.isEmpty() && connection && connection->GetIOType() == 63)
                               name = connection->GetName();
                       });
        return name;
    }

    CPageConnection* connections = nullptr;
    CAppParamGroup* module = nullptr;
    // Compared with the texts in the dialog's list, so it holds a connection's displayed name and
    // not its key.
    QString choose;
    QStringList offered;
};

// Takes one connection through its whole life: placeholder, Add, each of the three nodes below it,
// Remove, placeholder again. The order matters, because each step starts from the selection and
// the model left by the one before.
TEST_F(ConnectionPage, ADeviceWithoutConnectionsShowsThePlaceholderAndAddsOneByTheDialog)
{
    KORVO_REQUIRE_SHARED_EDS();
    const auto file = korvo::test::sharedEdsDir() / "opener_sample_app.eds";
    ASSERT_TRUE(scene.linkEds(file));
    CAppParamGroup* device = WithEmptyConnectionGroups(
        scene.addDevice(QStringLiteral("DEV_1"), QStringLiteral("opener_sample_app.eds"), 3, kAddress));
    ASSERT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
    Open(device);
    EXPECT_EQ(connections->GetMode(), CPageConnection::kDeviceMode);
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* top = Tree()->topLevelItem(0);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("No configured connection"));
    EXPECT_EQ(CPageConnection::KindOf(top->child(0)), CPageConnection::kPlaceholder);
    EXPECT_EQ(CPageConnection::GetPublishedNode(), device);
    ASSERT_NE(CPageConnection::GetPublishedTree(), nullptr);
    EXPECT_EQ(CPageConnection::GetActivePage(), connections);

    // The placeholder can be selected, but it stands for no connection: Remove stays disabled
    // while Add is open.
    Click(top->child(0));
    EXPECT_EQ(connections->GetDescription(), QStringLiteral("No configured connection"));
    EXPECT_FALSE(Enabled(CPageConnection::kRemoveId));
    EXPECT_TRUE(Enabled(CPageConnection::kAddId));
    Click(top);
    EXPECT_EQ(connections->GetDescription(), QStringLiteral("Device name."));
    EXPECT_TRUE(ListKeys().isEmpty());

    // As the file spells it.
    choose = QStringLiteral("Exlusive Owner");
    Press(CPageConnection::kAddId);
    ASSERT_TRUE(offered.contains(choose)) << offered.join(u'|').toStdString();
    // The count is 1 before and after Add, because the connection takes the placeholder's place.
    // The child is therefore fetched anew, and its kind tells the two apart.
    ASSERT_EQ(top->childCount(), 1) << TreeLines(Tree()).join(u'\n').toStdString();
    QTreeWidgetItem* connection = top->child(0);
    EXPECT_EQ(CPageConnection::KindOf(connection), CPageConnection::kConnection);
    EXPECT_EQ(TreeLines(Tree()), QStringList({top->text(0), "  Exlusive Owner", "    General",
                                              "    Check Device Identity", "    Configuration Setting"}));
    EXPECT_EQ(ConfiguredTypes(device).size(), 1);
    EXPECT_EQ(DisplayedCount(device), 1);

    Click(connection);
    EXPECT_TRUE(ListKeys().isEmpty()) << "the connection's type is a hidden value";
    // A connection whose file gives it no help shows a fixed text instead, so the expected
    // description depends on the file.
    const QString help = CPageConnection::ParamOf(connection)->GetHelp();
    EXPECT_EQ(connections->GetDescription(), help.isEmpty() ? QStringLiteral("Connection name.") : help)
        << "the help the file gives the connection";
    EXPECT_TRUE(Enabled(CPageConnection::kRemoveId));
    Click(connection->child(0));
    EXPECT_EQ(connections->GetDescription(), FirstRowHelp());
    const QStringList general = ListKeys();
    ASSERT_FALSE(general.isEmpty());
    EXPECT_EQ(general.first(), QStringLiteral("GEN_CONN_ID"));
    EXPECT_TRUE(general.contains(QStringLiteral("GEN_INPUT_RPI")));
    EXPECT_TRUE(general.contains(QStringLiteral("GEN_OUTPUT")));
    // Both keys were found above, so neither index is -1 here and the comparison really tests the
    // order of the rows.
    EXPECT_LT(general.indexOf(QStringLiteral("GEN_INPUT_RPI")),
              general.indexOf(QStringLiteral("GEN_OUTPUT")));
    EXPECT_EQ(connections->GetList()->columnWidth(0), 180);
    const int output = general.indexOf(QStringLiteral("GEN_OUTPUT"));
    const QColor standOut = QColor::fromRgb(CPageConnection::kGeneralRowColour);
    EXPECT_EQ(standOut, QColor(0xCC, 0xEC, 0xFF));
    // The colour is asked for column 1 of an unselected row; the row number is the key's index in
    // the list read above.
    EXPECT_EQ(connections->GetList()->ResolveStyle(output, 1, false).back, standOut);
    Click(connection->child(1));
    EXPECT_EQ(connections->GetDescription(), FirstRowHelp());
    EXPECT_EQ(ListKeys().value(0), QStringLiteral("KEYING"));
    Click(connection->child(2));
    // isVisibleTo asks whether the box would show if the page did, so the answer does not depend
    // on the test's window being on screen.
    EXPECT_TRUE(Control<QCheckBox>(CPageConnection::kByGroupId)->isVisibleTo(page.get()));
    // The configuration's bit string, a line per bit, made for the list.
    const QStringList bits = ListKeys();
    ASSERT_EQ(bits.size(), 8) << bits.join(u',').toStdString();
    EXPECT_EQ(bits.first(), QStringLiteral("Param3 Bit 0"));
    // The group that holds the bit lines is remembered while they still exist. Once another node
    // is selected, the list no longer leads to them.
    CAppParamGroup* holder = connections->GetList()->GetParam(0)->GetParent();
    ASSERT_NE(holder, nullptr);

    // Leaving the node takes the bit lines out of the device again.
    Click(connection->child(0));
    CAppParam* left = nullptr;
    // The lookup by the first bit's key must now fail in the same group, which shows that the line
    // left the model and not just the list.
    EXPECT_EQ(holder->GetAt<CAppParam>(bits.first(), left), 0);

    // The selection is the General node, not the connection itself. Remove still takes out the
    // whole connection with its three nodes.
    Click(connection->child(0));
    Press(CPageConnection::kRemoveId);
    EXPECT_EQ(TreeLines(Tree()), QStringList({top->text(0), "  No configured connection"}));
    EXPECT_EQ(ConfiguredTypes(device).size(), 0);
    EXPECT_EQ(DisplayedCount(device), 0);
    // With the connection gone the selection moves up to the device, and the description follows
    // it.
    EXPECT_EQ(Tree()->currentItem(), top);
    EXPECT_EQ(connections->GetDescription(), QStringLiteral("Device name."));
}

// One press of Add configures two connections, type 63 on the module and type 64 on the adapter,
// and removing the module's last one takes both away. In between, the adapter's connection cannot
// be removed alone.
TEST_F(ConnectionPage, ARackModuleConnectionBringsTheAdapterConnectionAndTakesItAlong)
{
    CAppParamGroup* device = Rack();
    ASSERT_NE(module, nullptr);
    const QString rackName = RackModuleConnectionName();
    ASSERT_FALSE(rackName.isEmpty());
    Open(device);
    ASSERT_EQ(Tree()->topLevelItemCount(), 2) << TreeLines(Tree()).join(u'\n').toStdString();
    // The items of the device and the module are kept through the whole test, so it also relies on
    // Add and Remove changing the children without rebuilding these two.
    QTreeWidgetItem* deviceItem = Tree()->topLevelItem(0);
    QTreeWidgetItem* moduleItem = Tree()->topLevelItem(1);
    EXPECT_EQ(CPageConnection::ParamOf(moduleItem), module);
    Click(moduleItem);
    EXPECT_EQ(connections->GetDescription(), QStringLiteral("Module name."));

    choose = rackName;
    Press(CPageConnection::kAddId);
    EXPECT_EQ(ConfiguredTypes(device), QList<int>{64});
    EXPECT_EQ(ConfiguredTypes(module), QList<int>{63});
    ASSERT_EQ(deviceItem->childCount(), 1);
    QTreeWidgetItem* adapter = deviceItem->child(0);
    EXPECT_EQ(CPageConnection::KindOf(adapter), CPageConnection::kConnection);
    EXPECT_EQ(adapter->childCount(), 2) << "the adapter connection has no Configuration Setting";
    ASSERT_EQ(moduleItem->childCount(), 1);
    QTreeWidgetItem* rack = moduleItem->child(0);
    ASSERT_EQ(rack->childCount(), 3);
    EXPECT_EQ(rack->child(1)->text(0), QStringLiteral("Check Module Identity"));
    Click(rack->child(0));
    // The whole list is compared, so an RPI or size row appearing here would fail the test. Those
    // values are not shown for a module's rack connection.
    EXPECT_EQ(ListKeys(), QStringList{QStringLiteral("GEN_CONN_ID")});
    Click(rack->child(1));
    EXPECT_EQ(connections->GetDescription(), FirstRowHelp()) << "the list's first row is selected";
    EXPECT_FALSE(Enabled(CPageConnection::kAddId)) << "the module takes one rack connection";

    // The adapter's connection stays while a module keeps its own.
    Click(adapter);
    // Earlier boxes are dropped so that the comparison with a list of one proves that exactly this
    // message came.
    Boxes().clear();
    Press(CPageConnection::kRemoveId);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral(
                           "The Rack Optimization connections on the modules must be deleted before.")});
    EXPECT_EQ(ConfiguredTypes(device), QList<int>{64});
    EXPECT_EQ(deviceItem->childCount(), 1);

    // The refused removal left the tree alone, so the item found before is still valid. The
    // module's connection now goes first, as the message asked.
    Click(rack);
    Press(CPageConnection::kRemoveId);
    EXPECT_EQ(ConfiguredTypes(module), QList<int>());
    EXPECT_EQ(ConfiguredTypes(device), QList<int>()) << "the last module took the adapter's along";
    EXPECT_EQ(DisplayedCount(device), 0);
    EXPECT_EQ(TreeLines(Tree()), QStringList({deviceItem->text(0), "  No configured connection",
                                              moduleItem->text(0), "  No configured connection"}));
}

// The adapter already has a connection that is not for rack optimization, so the module's rack
// connection has no adapter connection to join. The refusal comes as a message box and changes
// neither node.
TEST_F(ConnectionPage, ARackModuleConnectionIsRefusedBesideOrdinaryAdapterConnections)
{
    CAppParamGroup* device = Rack();
    ASSERT_NE(module, nullptr);
    QString ordinary;
    ForEachChildOf(usereds::test::NodeAt<CAppParamGroup>(device, QStringLiteral("CONNECTIONMANAGER")),
                   [&](CAppParam* child) {
                       auto* connection = dynamic_cast<CUserParamConnection*>(child);
                       // Types 63 and 64 are the rack connections of module and adapter; the first
                       // connection of another type serves as the ordinary one.
                       if (ordinary.isEmpty() && connection && connection->GetIOType() != 64 &&
                           connection->GetIOType() != 63)
                           ordinary = child->GetKey();
                   });
    ASSERT_FALSE(ordinary.isEmpty());
    // The connection is configured in the model before the page opens, so the page meets it as
    // stored data and not as its own addition.
    ASSERT_NE(scene.configure(device, ordinary), nullptr);
    Open(device);
    choose = RackModuleConnectionName();
    Click(Tree()->topLevelItem(1));
    Boxes().clear();
    Press(CPageConnection::kAddId);
    EXPECT_EQ(Boxes(),
              QStringList{QStringLiteral("Impossible to add Rack Optimization connection on this module. "
                                         "The connection on the device (adapter) must be Rack "
                                         "Optimization.")});
    EXPECT_EQ(ConfiguredTypes(module), QList<int>());
    EXPECT_EQ(ConfiguredTypes(device).size(), 1);
}

// Here the adapter's description offers no type 64 connection at all, so the page cannot add one
// along with the module's. This case is reported as an output message without a box, unlike the
// refusal beside an ordinary connection.
TEST_F(ConnectionPage, AnAdapterWithoutItsRackConnectionIsReportedToTheOutput)
{
    CAppParamGroup* device = Rack();
    ASSERT_NE(module, nullptr);
    CAppParamGroup* manager =
        usereds::test::NodeAt<CAppParamGroup>(device, QStringLiteral("CONNECTIONMANAGER"));
    // The keys are gathered first and removed afterwards, because removing a child during the walk
    // would change the group being walked.
    QStringList rackKeys;
    ForEachChildOf(manager, [&](CAppParam* child) {
        auto* connection = dynamic_cast<CUserParamConnection*>(child);
        if (connection && connection->GetIOType() == 64)
            rackKeys.append(child->GetKey());
    });
    ASSERT_FALSE(rackKeys.isEmpty());
    for (const QString& key : rackKeys)
        manager->RemoveParam(key);
    Open(device);
    choose = RackModuleConnectionName();
    Click(Tree()->topLevelItem(1));
    // Clearing just before the press makes the count of one below mean that Add alone wrote the
    // message.
    scene.clearOutput();
    Press(CPageConnection::kAddId);
    ASSERT_EQ(scene.messages(0).size(), 1) << scene.messages(0).join(u'\n').toStdString();
    // Only the end is compared, which leaves room for whatever the output puts before the text.
    EXPECT_TRUE(scene.messages(0).at(0).endsWith(
        QStringLiteral("Impossible to add Rack Optimization connection on this module. The device (adapter) "
                       "does not support Rack Optimization.")))
        << scene.messages(0).at(0).toStdString();
    EXPECT_TRUE(scene.boxes().isEmpty());
    EXPECT_EQ(ConfiguredTypes(module), QList<int>());
    EXPECT_EQ(ConfiguredTypes(device), QList<int>());
}

// Opened on the module, the page still reaches the adapter through GetDevice but gives it no item.
// The tree has one top item, where the same rack opened on the adapter has two.
TEST_F(ConnectionPage, AModulePageShowsOnlyItsModule)
{
    CAppParamGroup* device = Rack();
    ASSERT_NE(module, nullptr);
    Open(module);
    EXPECT_EQ(connections->GetMode(), CPageConnection::kModuleMode);
    EXPECT_EQ(connections->GetDevice(), device);
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(CPageConnection::ParamOf(Tree()->topLevelItem(0)), module);
}

// Adds devices made from the generic descriptions in the source tree's resources. The dialog
// runner and the helpers come from the base fixture.
class GenericConnectionPage : public ConnectionPage
{
protected:
    CAppParamGroup* Generic(const char* file)
    {
        const auto shipped = korvo::test::sourceDir() /
                             "resources/KORVO_Protocol/stored-data/Device Library" / "ETHERNET_IP_EDS" / file;
        EXPECT_TRUE(scene.linkEds(shipped));
        CAppParamGroup* device =
            scene.addDevice(QStringLiteral("DEV_G"), QString::fromLatin1(file), 9, kAddress);
        EXPECT_NE(device, nullptr) << scene.boxes().join(u'\n').toStdString();
        return device;
    }
    // Changes the name in the displayed group only, picking the entry by its position. It is
    // called while no page is open, so that the next Open builds its tree from the new name.
    void Rename(CAppParamGroup* device, int index, const QString& name)
    {
        CAppParamGroup* displayed =
            usereds::test::NodeAt<CAppParamGroup>(device, QStringLiteral("DISPLAYGRP_CONN"));
        ASSERT_NE(displayed, nullptr);
        CAppParam* child = nullptr;
        ASSERT_TRUE(displayed->GetAt<CAppParam>(displayed->GetKeyAt(unsigned(index)), child));
        child->SetName(name);
    }
};

// The first half has a data connection alone, so Add is open and Remove closed. The second half
// adds a status connection, and both answers turn round when that one is selected.
TEST_F(GenericConnectionPage, TheGenericDeviceTakesOneDataAndOneStatusConnectionAndRemovesOnlyStatus)
{
    CAppParamGroup* device = Generic("QXGeneric.eds");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(IsGenericDevice(device), 1);
    ASSERT_NE(scene.configure(device, QStringLiteral("Connection1")), nullptr);
    Open(device);
    QTreeWidgetItem* data = Tree()->topLevelItem(0)->child(0);
    Click(data);
    EXPECT_FALSE(Enabled(CPageConnection::kRemoveId)) << "only status connections are removed";
    EXPECT_TRUE(Enabled(CPageConnection::kAddId)) << "no status connection yet";
    Click(data->child(0));
    const QStringList general = ListKeys();
    EXPECT_TRUE(general.contains(QStringLiteral("GEN_CONFIGURATION"))) << general.join(u',').toStdString();
    EXPECT_FALSE(general.contains(QStringLiteral("GEN_INPUT_MODE")));

    // The page is closed before the model is changed from outside, which also ends the tree items
    // taken from it. Open then builds a new tree with both connections.
    page.reset();
    ASSERT_NE(scene.configure(device, QStringLiteral("Connection1")), nullptr);
    // Both connections come from the same key, Connection1. The second, at index 1, gets the
    // status name so that the page has one of each.
    Rename(device, 1, QStringLiteral("Generic Status"));
    Open(device);
    QTreeWidgetItem* status = Tree()->topLevelItem(0)->child(1);
    ASSERT_EQ(status->text(0), QStringLiteral("Generic Status"));
    Click(status);
    EXPECT_TRUE(Enabled(CPageConnection::kRemoveId));
    EXPECT_FALSE(Enabled(CPageConnection::kAddId)) << "a data and a status connection are the most";
}

TEST_F(GenericConnectionPage, TheAdvancedGenericDeviceTakesUpTo32Connections)
{
    CAppParamGroup* device = Generic("QXAdvance.EDS");
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(IsAdvanceGenericDevice(device), 1);
    // Stops one short of the limit: 31 connections leave Add enabled, and the one added by the
    // dialog makes 32.
    for (int count = 0; count < 31; ++count)
        ASSERT_NE(scene.configure(device, QStringLiteral("Connection1")), nullptr) << count;
    Open(device);
    Click(Tree()->topLevelItem(0));
    EXPECT_TRUE(Enabled(CPageConnection::kAddId));
    // The dialog lists names, so this is the displayed name, while configure above took the key.
    choose = QStringLiteral("Advanced Generic Connection");
    Press(CPageConnection::kAddId);
    EXPECT_EQ(DisplayedCount(device), 32);
    // The device is selected again so that Add is judged on the same item before and after the
    // last addition, with only the count changed.
    Click(Tree()->topLevelItem(0));
    EXPECT_FALSE(Enabled(CPageConnection::kAddId));
}

TEST_F(ConnectionPage, TheDiagnosticModeKeepsAddAndRemoveDisabledAndTheListReadOnly)
{
    CAppParamGroup* device = Rack();
    ASSERT_NE(device, nullptr);
    ASSERT_NE(scene.configureType(device, 64), nullptr);
    // The mode is set before the page opens, so the page starts in it. The connection configured
    // above gives Remove something it could act on, so that a disabled button is not due to an
    // empty tree.
    SetDiagnosticMode(1);
    Open(device);
    QTreeWidgetItem* connection = Tree()->topLevelItem(0)->child(0);
    Click(connection);
    EXPECT_FALSE(Enabled(CPageConnection::kRemoveId));
    EXPECT_FALSE(Enabled(CPageConnection::kAddId));
    EXPECT_EQ(connections->GetList()->IsReadOnly(), 1);
}

TEST_F(ConnectionPage, LeavingThePageCopiesTheKeyingAndStoresTheGroupChoice)
{
    CAppParamGroup* device = Rack();
    ASSERT_NE(device, nullptr);
    CAppParamGroup* displayed = scene.configureType(device, 64);
    ASSERT_NE(displayed, nullptr);
    // The value is written to the displayed connection only. The configured one must receive it
    // when the page is left.
    ASSERT_TRUE(displayed->SetValue(QStringLiteral("KEYING"), quint8(1)));
    Open(device);
    Control<QCheckBox>(CPageConnection::kByGroupId)->setChecked(true);
    // The page is asked to leave directly, without a sheet. An answer of 1 means that it agreed,
    // and the boxes are printed if it did not.
    ASSERT_EQ(page->OnKillActive(), 1) << Boxes().join(u'|').toStdString();
    EXPECT_EQ(FindConfiguredConnection(displayed)->GetKeying(), 1);
    // Starts at -1, which is neither choice, so a value that was never stored cannot pass for a
    // stored one.
    qint32 byGroup = -1;
    // The path climbs from the device to its parent, so the choice is kept in a CHANNEL group
    // beside the device and not in the device itself.
    device->GetValue(QStringLiteral("..\\CHANNEL\\CHECK_GROUP"), byGroup);
    EXPECT_EQ(byGroup, 1);
    // Leaving empties the tree and withdraws the published node while the page object still
    // exists. The active page is checked only after the page is destroyed.
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(CPageConnection::GetPublishedNode(), nullptr);
    page.reset();
    EXPECT_EQ(CPageConnection::GetActivePage(), nullptr);
}

} // namespace
