// The questions on a node's configured connections and on the rack
// optimization of its chassis, over hand-built devices whose connections
// are read from EDS entries as the analyser reads them.

#include "UserConnectionQueries.h"

#include "UserConfigScene.h"
#include "UserEdsTestSupport.h"

#include "UserParamConnection.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddNumeric;
using korvo::test::AddText;
using usereds::test::EntryFields;

// Class 1, cyclic, with the transport type of an exclusive owner.
const std::string kExclusiveOwner = "0x04030002";
// Differs from kExclusiveOwner only in its top byte, 0x02 in place of 0x04. Module gives it to the
// connection of every chassis module.
const std::string kInputOnly = "0x02030002";

// The helpers hang devices, modules and connections into the scene's tree and hand back plain
// pointers to them. The tests keep those pointers only to ask questions and do not delete them.
class ConnectionQueries : public ::testing::Test
{
protected:
    // A connection of the EDS entry under the group by its key, as the
    // configured connections are kept (the entry key, "_" and a number).
    CUserParamConnection* Add(CAppParamGroup* group, const std::string& entryKey, const std::string& trigger,
                              const QString& key = QString())
    {
        // The entry key stands in the text twice, as the name of the entry and as the quoted
        // connection name. With "Connection1" the line begins with Connection1 = 0x02030002 and
        // later holds "Connection1" again, so a test changes both by changing one argument.
        const std::string entry = entryKey + " = " + trigger +
                                  ", 0x44640405, , 32, , 10000, 16, , , , , , \"" + entryKey +
                                  "\", \"\", \"20 04 24 01 2C 64\";";
        auto* connection = new CUserParamConnection(QString::fromStdString(entryKey));
        // Without a key of its own, "Connection10" is stored as "Connection10_1". A given key is
        // stored as it stands, which lets a test keep a connection without the number.
        group->SetAt(key.isEmpty() ? QString::fromStdString(entryKey) + QStringLiteral("_1") : key,
                     connection);
        QString error;
        // EXPECT rather than ASSERT, because an ASSERT can only stand in a function returning void
        // and this one returns the connection.
        EXPECT_EQ(connection->LoadFromEds(EntryFields(entry), error), 1) << error.toStdString();
        return connection;
    }
    CAppParamGroup* Device(const QString& key)
    {
        CAppParamGroup* device = AddGroup(scene.root(), key, QStringLiteral("EQUIPMENT_PROFILE_EIP"));
        // The chassis test gives this same file name to GRP_MODULE_0, and that match is what marks
        // the module as the adapter itself.
        AddText(device, QStringLiteral("INF_FILE_NAME"), QStringLiteral("adapter.eds"));
        return device;
    }
    CAppParamGroup* Configured(CAppParamGroup* node)
    {
        return AddGroup(node, QStringLiteral("CONFIGURED_CONN"));
    }
    // A chassis module on its EDS file; one with rack set takes part in
    // rack optimization.
    CAppParamGroup* Module(CAppParamGroup* chassis, const QString& key, const QString& file, bool rack)
    {
        CAppParamGroup* module = AddGroup(chassis, key);
        AddText(module, QStringLiteral("INF_FILE_NAME"), file);
        CAppParamGroup* configured = Configured(module);
        // A module gets its connection with rack set or not, so an answer of 0 for a plain module
        // comes from the connection's type and not from an empty group.
        CUserParamConnection* connection = Add(configured, "Connection1", kInputOnly);
        if (rack)
            connection->MakeRackOptModuleConnection(configured);
        return module;
    }

    korvo::test::UserConfigScene scene;
};

// The stored keys are "Connection10_1" and the bare "Connection2". "Connection1" begins the first
// one, but "0_1" follows it instead of "_" and a number, so it is not found; "onnection10" lies
// inside the key and fails as well. The full stored key "Connection10_1" is accepted.
TEST_F(ConnectionQueries, AConfiguredKeyIsTheEntryKeyOrItWithItsNumberNeverALongerKey)
{
    CAppParamGroup* device = Device(QStringLiteral("DEVICE_1"));
    EXPECT_EQ(HasConfiguredConnections(device), 0) << "no configured group";
    CAppParamGroup* configured = Configured(device);
    EXPECT_EQ(HasConfiguredConnections(device), 0) << "an empty group";
    Add(configured, "Connection10", kExclusiveOwner);
    Add(configured, "Connection2", kExclusiveOwner, QStringLiteral("Connection2"));
    EXPECT_EQ(HasConfiguredConnections(device), 1);
    EXPECT_EQ(HasConfiguredConnections(nullptr), 0);
    const std::pair<const char*, int> cases[] = {
        {"Connection10", 1},
        {"Connection2", 1},
        {"Connection1", 0},
        {"Connection", 0},
        {"onnection10", 0},
        {"Connection10_1", 1},
        {"", 0},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(HasConfiguredConnKey(device, QString::fromLatin1(key)), expected) << key;
    EXPECT_EQ(HasConfiguredConnKey(nullptr, QStringLiteral("Connection10")), 0);
}

TEST_F(ConnectionQueries, RackOptimizedConnectionsAreTheAdaptersAndTheModulesTypes)
{
    CAppParamGroup* device = Device(QStringLiteral("DEVICE_1"));
    CAppParamGroup* configured = Configured(device);
    Add(configured, "Connection1", kExclusiveOwner);
    EXPECT_EQ(HasRackOptConnection(device), 0);
    // Trigger and data are those of Connection1 above, which left the answer at 0. Only the name
    // differs, so the name is what makes this connection type 64.
    CUserParamConnection* adapter = Add(configured, "579_Adapter_1734_Connection1", kExclusiveOwner);
    EXPECT_EQ(adapter->GetIOType(), 64);
    EXPECT_EQ(HasRackOptConnection(device), 1);

    CAppParamGroup* chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"));
    CAppParamGroup* module =
        Module(chassis, QStringLiteral("GRP_MODULE_1"), QStringLiteral("input.eds"), true);
    // The module's single connection was converted by MakeRackOptModuleConnection, so the question
    // accepts type 63 as well as the adapter's 64.
    EXPECT_EQ(HasRackOptConnection(module), 1) << "type 63";
    EXPECT_EQ(HasRackOptConnection(nullptr), 0);
}

TEST_F(ConnectionQueries, AChassisTakesPartThroughAnotherModuleWithAType63Connection)
{
    CAppParamGroup* device = Device(QStringLiteral("DEVICE_1"));
    CAppParamGroup* chassis = AddGroup(device, QStringLiteral("GRP_CHASSISMODULE_1"));
    // A missing chassis answers 1, while an existing one without modules answers 0. Callers must
    // not take the two for the same case.
    EXPECT_EQ(ChassisHasRackOptModule(nullptr, device, nullptr), 1) << "no chassis";
    EXPECT_EQ(ChassisHasRackOptModule(chassis, device, nullptr), 0);
    // The adapter module (the device's own file) and a module without a
    // file never count.
    Module(chassis, QStringLiteral("GRP_MODULE_0"), QStringLiteral("adapter.eds"), true);
    Module(chassis, QStringLiteral("GRP_MODULE_9"), QString(), true);
    Module(chassis, QStringLiteral("GRP_MODULE_1"), QStringLiteral("output.eds"), false);
    // Three modules are present and each fails for its own reason: the device's own file, no file
    // name, and a connection that was not converted.
    EXPECT_EQ(ChassisHasRackOptModule(chassis, device, nullptr), 0);
    CAppParamGroup* rack = Module(chassis, QStringLiteral("GRP_MODULE_2"), QStringLiteral("input.eds"), true);
    EXPECT_EQ(ChassisHasRackOptModule(chassis, device, nullptr), 1);
    // The third argument is left out of the search. GRP_MODULE_2 is the only module that counts,
    // so without it the answer falls back to 0.
    EXPECT_EQ(ChassisHasRackOptModule(chassis, device, rack), 0) << "the module left out";
}

TEST_F(ConnectionQueries, RemovingTheAdaptersRackConnectionTakesItsDisplayedConnectionsToo)
{
    CAppParamGroup* device = Device(QStringLiteral("DEVICE_1"));
    EXPECT_EQ(RemoveRackOptConnection(device), 0) << "no configured group";
    CAppParamGroup* configured = Configured(device);
    Add(configured, "Connection1", kExclusiveOwner);
    EXPECT_EQ(RemoveRackOptConnection(device), 0) << "no type 64 connection";
    Add(configured, "579_Adapter_1734_Connection1", kExclusiveOwner);
    CAppParamGroup* displayed = AddGroup(device, QStringLiteral("DISPLAYGRP_CONN"));
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // braced ones after it take that type.
    for (const auto& [key, type] :
         {std::pair{"DISPLAY_CONN_1", 4}, {"DISPLAY_CONN_2", 64}, {"DISPLAY_CONN_3", 64}})
        AddNumeric(AddGroup(displayed, QString::fromLatin1(key)), QStringLiteral("CONNTYPE"), type);
    // One configured connection goes, and with it both displayed groups whose CONNTYPE is 64. The
    // displayed one of type 4 and the configured Connection1 stay.
    EXPECT_EQ(RemoveRackOptConnection(device), 1);
    EXPECT_EQ(configured->GetCount(), 1u);
    EXPECT_EQ(configured->GetKeyAt(0), QStringLiteral("Connection1_1"));
    ASSERT_EQ(displayed->GetCount(), 1u);
    EXPECT_EQ(displayed->GetKeyAt(0), QStringLiteral("DISPLAY_CONN_1"));
    // The type 64 connection is already gone, so a second call finds nothing and answers 0.
    EXPECT_EQ(RemoveRackOptConnection(device), 0);
}

} // namespace
