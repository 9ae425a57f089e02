// The dialog that adds a connection, over devices of a temporary device
// library: the connections each kind of device is offered again, the rack
// optimization rules, the preselection, and every real EDS file analysed
// in full with its default connection configured.

#include "CDlgAddConn.h"

#include "UserDeviceScene.h"

#include "UserConnectionQueries.h"
#include "UserDeviceModel.h"
#include "UserDeviceOffered.h"
#include "UserDeviceQueries.h"
#include "UserParamConnection.h"

#include "CAppParamGroup.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace usereds::test;

// The two trigger words differ just in their top byte, 0x04 against 0x02. That difference decides
// which entries the dialog may preselect as an exclusive owner.
const std::string kInputOnly = "0x02030002";
const std::string kExclusiveOwner = "0x04030002";

// The tests fill this by position: key, name, trigger, path. An entry with a path of its own must
// therefore spell out its trigger too.
struct Entry
{
    std::string key;
    std::string name;
    std::string trigger = kExclusiveOwner;
    // The path brings its own quotes because AddEntries pastes it into the entry text as it is,
    // while the name is quoted there.
    std::string path = "\"20 04 24 01 2C 64\"";
};

// Each test starts with a fresh scene and one bare device. Entries and flags are added to the
// device, Configure marks some entries as used, and Offered opens a new dialog over the result.
class AddConnection : public ::testing::Test
{
protected:
    AddConnection() { device = scene.AddDevice(QStringLiteral("DEVICE_1"), kFile); }

    // The entries as the analyser leaves them, checked against the
    // scanner's limits.
    void AddEntries(CAppParamGroup* node, const std::vector<Entry>& entries)
    {
        // An existing manager group is reused, so a node never gets a second one from here.
        CAppParamGroup* manager = ParamAt<CAppParamGroup>(node, QStringLiteral("CONNECTIONMANAGER"));
        if (!manager)
            manager = AddGroup(node, QStringLiteral("ConnectionManager"));
        AddGroup(node, QStringLiteral("DISPLAYGRP_CONN"));
        for (const Entry& entry : entries) {
            auto* connection = new CUserParamConnection(QString::fromStdString(entry.name));
            // The entry is filed under its key before it is loaded; EntryOf finds it again by that
            // same key.
            manager->SetAt(QString::fromStdString(entry.key), connection);
            QString error;
            // {"Connection1", "Owner"} becomes: Connection1 = 0x04030002, 0x44640405, , 32, ,
            // 10000, 16, , , , , , "Owner", "", "20 04 24 01 2C 64"; and must load with 1. A
            // failing ASSERT leaves this helper only, not the calling test.
            ASSERT_EQ(connection->LoadFromEds(EntryFields(entry.key + " = " + entry.trigger +
                                                          ", 0x44640405, , 32, , 10000, 16, , , , , , \"" +
                                                          entry.name + "\", \"\", " + entry.path + ";"),
                                              error),
                      1)
                << error.toStdString();
            // The number handed back here is not used; the tests read the type later through
            // GetIOType, which is why the check has to run for each entry.
            int ioType = 0;
            connection->CheckConnection(ioType, nullptr, node);
        }
    }
    CUserParamConnection* EntryOf(CAppParamGroup* node, const char* key)
    {
        return ParamAt<CUserParamConnection>(
            ParamAt<CAppParamGroup>(node, QStringLiteral("CONNECTIONMANAGER")), QString::fromLatin1(key));
    }
    // Puts the entry among the node's configured connections, creating that group on first use.
    // Dialogs opened afterwards take it into account; one that is already open keeps its list.
    void Configure(CAppParamGroup* node, const char* key)
    {
        ASSERT_NE(ConfigureConnection(EntryOf(node, key), node,
                                      userdevice::EnsureChildGroup(node, QStringLiteral("CONFIGURED_CONN")),
                                      nullptr),
                  nullptr)
            << key;
    }
    // The names offered to the owner, and the row preselected.
    QStringList Offered(CAppParamGroup* owner, CAppParamGroup* chassis = nullptr,
                        CAppParamGroup* of = nullptr)
    {
        // Each call replaces the previous dialog, and the new one stays alive after the return so
        // that a test can select a row and press its buttons. List items taken from an earlier
        // call are gone by then.
        dialog = std::make_unique<CDlgAddConn>();
        dialog->m_pOwner = owner;
        dialog->m_pChassis = chassis;
        dialog->m_pDevice = of;
        // The owner, chassis and device have to be set before this call, since opening fills the
        // list from them.
        dialog->Open();
        QStringList names;
        for (int row = 0; row < dialog->GetList()->count(); ++row)
            names.append(dialog->GetList()->item(row)->text());
        return names;
    }
    // Needs an earlier call of Offered, as there is no dialog before it. Qt gives -1 when no row
    // is current.
    int Preselected() const { return dialog->GetList()->currentRow(); }
    // Writes the number 1 under the key in the device's DEVICE section, making the section if the
    // device has none yet.
    void SetFlag(const char* key)
    {
        CAppParamGroup* section = ParamAt<CAppParamGroup>(device, QStringLiteral("DEVICE"));
        if (!section)
            section = AddGroup(device, QStringLiteral("DEVICE"));
        AddNumber(section, QString::fromLatin1(key), 1);
    }

    const QString kFile = QStringLiteral("0001000C004D0203.eds");
    DeviceScene scene;
    CAppParamGroup* device = nullptr;
    // Declared last and so destroyed first, while the scene with the nodes the dialog points to
    // still exists.
    std::unique_ptr<CDlgAddConn> dialog;
};

TEST_F(AddConnection, ADeviceIsOfferedEachConnectionOnceButASymbolicPathAgain)
{
    AddEntries(device, {{"Connection1", "Owner"},
                        {"Connection10", "Owner 10"},
                        {"Connection2", "Input", kInputOnly},
                        {"Connection3", "Tag", kExclusiveOwner, "\"SYMBOL_ANSI\""}});
    EXPECT_EQ(Offered(device), QStringList({"Owner", "Owner 10", "Input", "Tag"}));
    EXPECT_EQ(Preselected(), 0) << "the first exclusive owner";
    // Connection10 is configured while Connection1 stays free: a lookup that matched key prefixes
    // would drop "Owner" as well. "Tag" is configured too but stays on offer because of its
    // SYMBOL_ANSI path.
    Configure(device, "Connection10");
    Configure(device, "Connection3");
    EXPECT_EQ(Offered(device), QStringList({"Owner", "Input", "Tag"}))
        << "Connection1 is no part of Connection10's key";
    Configure(device, "Connection1");
    EXPECT_EQ(Offered(device), QStringList({"Input", "Tag"}));
    // Row 0, "Input", has the input-only trigger, so the preselection falls on row 1, "Tag", the
    // first exclusive owner left, although it is configured already.
    EXPECT_EQ(Preselected(), 1);
    // The selection is moved off the preselected row to show that the result follows the current
    // row. The OK button is found by its object name, "1".
    dialog->GetList()->setCurrentRow(0);
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_nSelection, 0);
    EXPECT_EQ(dialog->m_pResult, EntryOf(device, "Connection2"));
}

// A generic device has one place for a status connection and one for another kind. Configuring
// "Status In" removes just that entry, but configuring "Data" also removes "Data 2", which was
// never configured itself.
TEST_F(AddConnection, AGenericDeviceTakesOneStatusAndOneOtherConnection)
{
    SetFlag("579_Generic");
    AddEntries(
        device,
        {{"Connection1", "Status In", kInputOnly}, {"Connection2", "Data"}, {"Connection3", "Data 2"}});
    EXPECT_EQ(Offered(device), QStringList({"Status In", "Data", "Data 2"}));
    Configure(device, "Connection1");
    EXPECT_EQ(Offered(device), QStringList({"Data", "Data 2"}));
    Configure(device, "Connection2");
    EXPECT_TRUE(Offered(device).isEmpty());
    // Pressing OK over an empty list must leave the result null, so a caller has to test it.
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dialog->m_pResult, nullptr);
}

TEST_F(AddConnection, DisplayAllAndAdvancedGenericDevicesTakeAnyConnectionAgain)
{
    for (const char* flag : {"579_GenericDisplayAll", "243_GenericDisplayAll", "579_AdvanceGeneric"}) {
        SCOPED_TRACE(flag);
        // The device is replaced in each round, otherwise the flag and the configured connections
        // of the round before would still count. The pointer must be renewed with it.
        scene.configRoot->RemoveParam(QStringLiteral("DEVICE_1"));
        device = scene.AddDevice(QStringLiteral("DEVICE_1"), kFile);
        SetFlag(flag);
        AddEntries(device, {{"Connection1", "Owner"}, {"Connection2", "Status"}});
        Configure(device, "Connection1");
        Configure(device, "Connection2");
        // Both entries are configured by now and both are still offered, unlike on a device
        // without one of these flags.
        EXPECT_EQ(Offered(device), QStringList({"Owner", "Status"}));
    }
}

TEST_F(AddConnection, RackOptimizationIsOfferedOnlyWithoutConfiguredConnectionsAndPreselected)
{
    // The two entries share trigger and path and differ in key and name alone, yet the second must
    // come out with type 64, the rack type of the device side.
    AddEntries(device, {{"Connection1", "Owner"}, {"579_Adapter_1734_Connection1", "Rack"}});
    ASSERT_EQ(EntryOf(device, "579_Adapter_1734_Connection1")->GetIOType(), 64);
    EXPECT_EQ(Offered(device), QStringList({"Owner"})) << "no chassis given";

    // The chassis starts with a module that has no connections. Its mere presence does not bring
    // up the device's rack entry; a module must take part in the rack connection first.
    CAppParamGroup* chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"));
    CAppParamGroup* module = AddGroup(chassis, QStringLiteral("GRP_MODULE_1"));
    AddText(module, QStringLiteral("INF_FILE_NAME"), QStringLiteral("input.eds"));
    EXPECT_EQ(Offered(device, chassis, device), QStringList({"Owner"})) << "no module takes part";
    AddEntries(module, {{"Connection1", "Module rack", kInputOnly}, {"Connection2", "Module owner"}});
    // Turns the module's input-only entry into type 63, the rack type of the module side.
    EntryOf(module, "Connection1")
        ->MakeRackOptModuleConnection(ParamAt<CAppParamGroup>(module, QStringLiteral("CONNECTIONMANAGER")));
    ASSERT_EQ(EntryOf(module, "Connection1")->GetIOType(), 63);
    EXPECT_EQ(Offered(module), QStringList({"Module rack", "Module owner"}));
    // "Module rack" has the input-only trigger and "Module owner" the exclusive owner one, so a
    // rack-optimized entry goes before the first exclusive owner.
    EXPECT_EQ(Preselected(), 0) << "the rack-optimized connection";
    Configure(module, "Connection1");
    // This is the condition for the next step: once the module's rack connection is configured,
    // the chassis counts as having a rack-optimized module.
    ASSERT_EQ(ChassisHasRackOptModule(chassis, device, nullptr), 1);

    // All conditions hold now: a chassis is given, one module takes part and the device has no
    // configured connection. "Rack" is offered and preselected ahead of the exclusive owner in row
    // 0.
    EXPECT_EQ(Offered(device, chassis, device), QStringList({"Owner", "Rack"}));
    EXPECT_EQ(Preselected(), 1);
    EXPECT_EQ(Offered(module), QStringList({"Module owner"})) << "the module has a configured connection now";
    // One configured connection empties the whole list: "Owner" because it is used, "Rack" because
    // it needs a device without configured connections.
    Configure(device, "Connection1");
    EXPECT_EQ(Offered(device, chassis, device), QStringList())
        << "each once, and no rack beside a connection";
}

TEST_F(AddConnection, ANodeWithoutConnectionGroupsGetsAnEmptyList)
{
    EXPECT_TRUE(Offered(device).isEmpty());
    // The display group alone is not enough; without a connection manager there are no entries to
    // list.
    AddGroup(device, QStringLiteral("DISPLAYGRP_CONN"));
    EXPECT_TRUE(Offered(device).isEmpty());
    EXPECT_EQ(Preselected(), -1);
    dialog->findChild<QPushButton*>(QStringLiteral("1"))->click();
    EXPECT_EQ(dialog->m_pResult, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("280"));
    EXPECT_EQ(dialog->GetList()->objectName(), QStringLiteral("11142"));
}

// Every real file: after its default connection the dialog offers only
// valid entries of the device's own file, never the configured one again
// (but a symbolic path) and no rack-optimized one.
TEST(SharedEdsAddConnection, TheOfferedConnectionsOfEveryRealFile)
{
    KORVO_REQUIRE_SHARED_EDS();
    DeviceScene scene(64, ShippedLimitRoot(LibraryDescriptionFile()));
    int devices = 0;
    int offered = 0;
    for (const auto& file : korvo::test::sharedEdsFiles()) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        scene.LinkLibraryFile(file);
        // The counter gives each file its own node, DEVICE_0, DEVICE_1 and so on, in the one scene
        // they share, and ends as the number of files tried.
        CAppParamGroup* device =
            scene.AddDevice(QStringLiteral("DEVICE_%1").arg(devices++), QString::fromStdString(name));
        ASSERT_TRUE(scene.Analyse(QString::fromStdString(name), device));
        AddDefaultConnection(device, 0);
        CDlgAddConn dialog;
        dialog.m_pOwner = device;
        dialog.Open();
        // These three kinds follow their own rules for repeated connections, so the check against
        // configured keys below leaves them out.
        const bool generic =
            IsGenericDevice(device) || IsGenericDisplayAll(device) || IsAdvanceGenericDevice(device);
        CAppParamGroup* manager = ParamAt<CAppParamGroup>(device, QStringLiteral("CONNECTIONMANAGER"));
        for (int row = 0; row < dialog.GetList()->count(); ++row) {
            // Each row carries its connection as a pointer stored in an integer under
            // Qt::UserRole, so it is read back as quintptr and cast.
            auto* connection = reinterpret_cast<CUserParamConnection*>(
                dialog.GetList()->item(row)->data(Qt::UserRole).value<quintptr>());
            ASSERT_NE(connection, nullptr);
            EXPECT_EQ(connection->GetParent(), manager);
            EXPECT_EQ(connection->IsValid(), 1);
            EXPECT_EQ(dialog.GetList()->item(row)->text(), connection->GetName());
            // Types 63 and 64 are the rack-optimized ones. They are ruled out as soon as the
            // device has a configured connection, not merely for being of that type.
            EXPECT_FALSE(HasConfiguredConnections(device) &&
                         (connection->GetIOType() == 63 || connection->GetIOType() == 64));
            QString path;
            quint8 origin = 0;
            connection->GetPath(path, origin);
            if (!generic && path != QStringLiteral("SYMBOL_ANSI")) {
                EXPECT_FALSE(HasConfiguredConnKey(device, connection->GetKey()))
                    << connection->GetKey().toStdString();
            }
            ++offered;
        }
        // The bound stays at 1 for an empty list, where the current row is -1; with three rows the
        // current row must be below 3.
        EXPECT_LT(dialog.GetList()->currentRow(), std::max(1, dialog.GetList()->count()));
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
        // Nothing was selected by hand, so a list with rows must already have one preselected for
        // OK to return.
        EXPECT_EQ(dialog.m_pResult == nullptr, dialog.GetList()->count() == 0);
    }
    // Without these two checks the test would also pass if no file was found or no connection was
    // ever offered.
    EXPECT_GT(devices, 10);
    EXPECT_GT(offered, 0);
}

// The damaged files load what they can (or nothing); the dialog over what
// is there never fails.
TEST(SharedEdsAddConnection, TheNegativeFilesGiveWhatTheyHoldOrAnEmptyList)
{
    KORVO_REQUIRE_SHARED_EDS();
    DeviceScene scene(64, ShippedLimitRoot(LibraryDescriptionFile()));
    int devices = 0;
    for (const auto& file : korvo::test::sharedNegativeEdsFiles()) {
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        scene.LinkLibraryFile(file);
        CAppParamGroup* device =
            scene.AddDevice(QStringLiteral("DEVICE_%1").arg(devices++), QString::fromStdString(name));
        // The result is deliberately not checked, since a damaged file may fail to load. The
        // dialog then has to work with whatever the device holds.
        scene.Analyse(QString::fromStdString(name), device);
        CDlgAddConn dialog;
        dialog.m_pOwner = device;
        dialog.Open();
        for (int row = 0; row < dialog.GetList()->count(); ++row)
            EXPECT_NE(dialog.GetList()->item(row)->data(Qt::UserRole).value<quintptr>(), 0u);
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
        // OK ends the dialog as accepted even when the list is empty.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_GT(devices, 0);
}

} // namespace
