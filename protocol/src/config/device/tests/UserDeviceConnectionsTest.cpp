// The configured connections of a device: displayed connections cloned from
// the template with one id shared by both halves, the generated keys, and
// the default connection chosen by I/O type among the entries the scanner
// accepts.

#include "UserDeviceScene.h"

#include "UserParamConnection.h"
#include "UserConnectionIds.h"
#include "UserDeviceModel.h"
#include "UserDeviceQueries.h"

#include "CAppParamGroup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace usereds::test;

// Trigger words: class 1, cyclic and change of state, then the transport
// type of the I/O type (bit 24 Listen Only ... bit 27 Redundant Owner).
const std::string kListenOnly = "0x01030002";
// Each of these words sets a single bit in its top byte, 0x02 being bit 25 here and 0x04 and 0x08
// below bits 26 and 27; the lower bytes are equal, so the entries differ in I/O type alone.
const std::string kInputOnly = "0x02030002";
const std::string kExclusiveOwner = "0x04030002";
const std::string kRedundantOwner = "0x08030002";
// Listen Only and Input Only together: no I/O type of its own.
const std::string kTwoTypes = "0x03030002";

// What the cases vary of an entry; AddEntries derives the name and help from the key and gives the
// other EDS fields fixed values.
struct Entry
{
    std::string key;
    std::string trigger;
};

class DeviceConnections : public ::testing::Test
{
protected:
    // The body runs after the member initialisers, so scene and kFile are ready although they are
    // declared further down.
    DeviceConnections() { device = scene.AddDevice(QStringLiteral("DEVICE_1"), kFile); }

    // The entries as the analyser leaves them in "ConnectionManager".
    void AddEntries(CAppParamGroup* node, const std::vector<Entry>& entries)
    {
        // The group is added in mixed case but looked up in capitals, so the tests rely on key
        // lookups that ignore case. A second call for the same node reuses the group.
        CAppParamGroup* manager = ParamAt<CAppParamGroup>(node, QStringLiteral("CONNECTIONMANAGER"));
        if (!manager)
            manager = AddGroup(node, QStringLiteral("ConnectionManager"));
        for (const Entry& entry : entries) {
            const std::string name = entry.key + " name";
            const QStringList fields = EntryFields(
                entry.key + " = " + entry.trigger + ", 0x44640405, , 32, , 10000, 16, , , , , , \"" + name +
                "\", \"help of " + entry.key + "\", \"20 04 24 01 2C 64\";");
            // Name and help are set by hand as well as being fields of the entry text, because the
            // tests later expect both on the displayed connection.
            auto* connection = new CUserParamConnection(QString::fromStdString(name));
            connection->SetHelp(QStringLiteral("help of ") + QString::fromStdString(entry.key));
            manager->SetAt(QString::fromStdString(entry.key), connection);
            QString error;
            // A failed ASSERT leaves only this helper, not the calling test, and it needs the
            // helper to return void.
            ASSERT_EQ(connection->LoadFromEds(fields, error), 1) << error.toStdString();
        }
    }

    // The key of the EDS entry behind the device's first displayed
    // connection ("" without one).
    QString DefaultEntryKey(CAppParamGroup* node)
    {
        // Goes from the displayed half to the configured copy and cuts the generated number off
        // its key. Only the last piece after an underscore is dropped, so
        // "579_Adapter_1734_Connection1_0" gives "579_Adapter_1734_Connection1".
        CUserParamConnection* configured = FindConfiguredConnection(FirstDisplayedConnection(node));
        return configured ? configured->GetKey().section(u'_', 0, -2) : QString();
    }

    // The first twelve characters, "0001000C004D", also serve as the device's key in the adapter
    // list of the rack connection test.
    const QString kFile = QStringLiteral("0001000C004D0203.eds");
    DeviceScene scene;
    CAppParamGroup* device = nullptr;
};

TEST_F(DeviceConnections, DefaultIsTheFirstOfTheBestKindTheScannerAccepts)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        const char* chosen;
    };
    // An empty chosen key means that no default connection may be made. In the second case the
    // Exclusive Owner wins from the last place, so kind goes before order; order decides only
    // between entries of one kind.
    const Case cases[] = {
        {"Listen plus Input Only",
         {{"Connection1", kListenOnly}, {"Connection2", kInputOnly}},
         "Connection2"},
        {"Exclusive Owner first of all",
         {{"Connection1", kListenOnly}, {"Connection2", kInputOnly}, {"Connection3", kExclusiveOwner}},
         "Connection3"},
        {"first of a kind in the entries' order",
         {{"Connection4", kInputOnly}, {"Connection2", kInputOnly}},
         "Connection4"},
        {"Listen Only alone", {{"Connection1", kListenOnly}}, "Connection1"},
        // The scanner refuses Redundant Owner (bit 27) in these limits.
        {"refused by the scanner", {{"Connection1", kRedundantOwner}}, ""},
        {"a type of no kind", {{"Connection1", kTwoTypes}}, ""},
        {"no connection entry", {}, ""},
        {"keys without the word are no entries", {{"Output1", kExclusiveOwner}}, ""},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.what);
        // A fresh device for each case, since a connection configured by the case before would
        // keep AddDefaultConnection from making another. The old device pointer must not be used
        // after this.
        scene.configRoot->RemoveParam(QStringLiteral("DEVICE_1"));
        device = scene.AddDevice(QStringLiteral("DEVICE_1"), kFile);
        AddEntries(device, check.entries);
        // Cleared after the entries are loaded, so that the notices read below come from the
        // choice of the default alone.
        scene.host.Clear();
        CAppParamGroup* display = AddDefaultConnection(device, 0);
        EXPECT_EQ(display != nullptr, *check.chosen != '\0');
        EXPECT_EQ(DefaultEntryKey(device), QString::fromLatin1(check.chosen));
        const QStringList notices = scene.host.MessagesAt(2);
        // Only the entry with two type bits is reported as unsupported. The refused Redundant
        // Owner also ends without a default, but must not cause this notice.
        if (check.entries.size() == 1 && check.entries.front().trigger == kTwoTypes)
            EXPECT_EQ(notices,
                      QStringList{QStringLiteral("File 0001000C004D0203.eds. DEVICE_1. Connection "
                                                 "Connection1 name: Transport type not supported.\n")});
        else
            EXPECT_TRUE(notices.filter(QStringLiteral("Transport type")).isEmpty())
                << notices.join('|').toStdString();
    }
}

TEST_F(DeviceConnections, NoDefaultBesideAConfiguredConnection)
{
    AddEntries(device, {{"Connection1", kExclusiveOwner}});
    ASSERT_NE(AddDefaultConnection(device, 0), nullptr);
    // The first call has filled the device, so the second returns null and must leave both groups
    // at one member: neither a configured copy nor a displayed half may be added.
    EXPECT_EQ(AddDefaultConnection(device, 0), nullptr);
    EXPECT_EQ(ParamAt<CAppParamGroup>(device, QStringLiteral("CONFIGURED_CONN"))->GetCount(), 1u);
    EXPECT_EQ(ParamAt<CAppParamGroup>(device, QStringLiteral("DISPLAYGRP_CONN"))->GetCount(), 1u);
}

// A rack-optimization adapter gets its rack connection, and only when rack
// optimization is asked for; any other device gets no rack connection by
// default.
TEST_F(DeviceConnections, AdaptersGetTheirRackConnectionOnlyWithTheFlag)
{
    struct Case
    {
        const char* family;
        int rackOptimization;
        const char* chosen;
    };
    // The flag decides, not the family: a device listed under no family also gets the rack
    // connection when the flag is 1, and the 1794 family gets the same entry as the 1734.
    const Case cases[] = {
        {"1734", 0, ""},
        {"1794", 0, ""},
        {"1734", 1, "579_Adapter_1734_Connection1"},
        {"1794", 1, "579_Adapter_1734_Connection1"},
        {"", 0, "Connection1"},
        {"", 1, "579_Adapter_1734_Connection1"},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(std::string(check.family) + " " + std::to_string(check.rackOptimization));
        scene.configRoot->RemoveParam(QStringLiteral("DEVICE_1"));
        // The adapter list belongs to the library root and so outlives the removed device; without
        // this the family of the case before would still apply.
        scene.adapters->RemoveAll();
        device = scene.AddDevice(QStringLiteral("DEVICE_1"), kFile);
        if (*check.family) {
            AddText(scene.adapters, kFile.left(12), QString());
            // The family is carried by the name of the list entry, whose text stays empty.
            ParamAt<CAppParam>(scene.adapters, kFile.left(12))->SetName(QString::fromLatin1(check.family));
        }
        // The rack entry comes first and both are Exclusive Owner, so by order alone it would win.
        // That "Connection1" is chosen without the flag shows that the rack entry was passed over.
        AddEntries(device,
                   {{"579_Adapter_1734_Connection1", kExclusiveOwner}, {"Connection1", kExclusiveOwner}});
        // The family is 0 for 1734, 1 for 1794 and 2 for a device that is not in the list.
        ASSERT_EQ(GetRackOptAdapterFamily(device),
                  *check.family ? (std::string(check.family) == "1734" ? 0 : 1) : 2);
        // The result is not checked here because two cases expect none; DefaultEntryKey then
        // yields the empty string they name.
        AddDefaultConnection(device, check.rackOptimization);
        EXPECT_EQ(DefaultEntryKey(device), QString::fromLatin1(check.chosen));
        const int rackType = CUserParamConnection::kRackAdapterConnection;
        if (*check.chosen) {
            // Type 4 is what an ordinary Exclusive Owner entry gives, as in
            // OneEntryConfiguredTwice; with the flag the rack type must show instead, although the
            // trigger word is the same.
            EXPECT_EQ(GetConnType(FirstDisplayedConnection(device)), check.rackOptimization ? rackType : 4);
        }
    }
}

// Each configuration of an entry is a copy of its own, with a generated key,
// a displayed connection and an id shared by both.
TEST_F(DeviceConnections, OneEntryConfiguredTwice)
{
    AddEntries(device, {{"Connection1", kExclusiveOwner}});
    CUserParamConnection* entry =
        ParamAt<CUserParamConnection>(device, QStringLiteral("CONNECTIONMANAGER\\Connection1"));
    // ConfigureConnection is called directly here and takes the group for the copies as an
    // argument, so the test makes it first.
    CAppParamGroup* configured = AddGroup(device, QStringLiteral("CONFIGURED_CONN"));
    CAppParamGroup* first = ConfigureConnection(entry, device, configured, nullptr);
    CAppParamGroup* second = ConfigureConnection(entry, device, configured, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The entry's key gets a number counted from 0, which keeps two copies of one entry apart
    // within the group.
    EXPECT_EQ(configured->GetKeyAt(0), QStringLiteral("Connection1_0"));
    EXPECT_EQ(configured->GetKeyAt(1), QStringLiteral("Connection1_1"));
    EXPECT_EQ(first->GetKey(), QStringLiteral("DISPLAY_CONN_0"));
    EXPECT_EQ(second->GetKey(), QStringLiteral("DISPLAY_CONN_1"));
    EXPECT_EQ(first->GetParent(), ParamAt<CAppParamGroup>(device, QStringLiteral("DISPLAYGRP_CONN")));
    int index = 0;
    // Position 0 must carry id 1 and position 1 id 2. The id is read from the displayed half and
    // from the configured copy, as the two have to agree.
    for (CAppParamGroup* display : {first, second}) {
        SCOPED_TRACE(index);
        CUserParamConnection* behind = FindConfiguredConnection(display);
        ASSERT_NE(behind, nullptr);
        EXPECT_EQ(behind->GetKey(), configured->GetKeyAt(unsigned(index)));
        EXPECT_NE(behind, entry);
        quint32 id = 0;
        ASSERT_TRUE(display->GetValue(QStringLiteral("GEN_CONN_ID"), id));
        // The template's own id (1) is no id in use.
        EXPECT_EQ(id, quint32(index + 1));
        EXPECT_EQ(behind->GetConnectionID(), id);
        EXPECT_EQ(display->GetName(), QStringLiteral("Connection1 name"));
        EXPECT_EQ(display->GetHelp(), QStringLiteral("help of Connection1"));
        EXPECT_TRUE(display->IsFlagsEnable(0x8000));
        EXPECT_EQ(GetConnType(display), 4);
        // The device has neither of the generic flags, so the keying group must be absent;
        // GenericDevicesGetTheKeyingTemplate covers the opposite.
        EXPECT_EQ(ParamAt<CAppParamGroup>(display, QStringLiteral("GENERIC_KEYING")), nullptr);
        ++index;
    }
    // Ids go to the copies only. The entry itself stays at 0 and can be configured again.
    EXPECT_EQ(entry->GetConnectionID(), 0u);
}

TEST_F(DeviceConnections, GenericDevicesGetTheKeyingTemplate)
{
    // Either flag is enough by itself, so each is tried on a new device that lacks the other.
    for (const char* flag : {"579_Generic", "579_AdvanceGeneric"}) {
        SCOPED_TRACE(flag);
        scene.configRoot->RemoveParam(QStringLiteral("DEVICE_1"));
        device = scene.AddDevice(QStringLiteral("DEVICE_1"), kFile);
        AddNumber(AddGroup(device, QStringLiteral("DEVICE")), QString::fromLatin1(flag), 1);
        AddEntries(device, {{"Connection1", kExclusiveOwner}});
        CAppParamGroup* display = AddDefaultConnection(device, 0);
        ASSERT_NE(display, nullptr);
        // KEYING_MODE comes from the GENERIC_KEYING template in the scene's configuration
        // resources; finding it under the display shows that the template's content was copied,
        // not just an empty group made.
        EXPECT_NE(ParamAt<CAppParam>(display, QStringLiteral("GENERIC_KEYING\\KEYING_MODE")), nullptr);
    }
}

TEST_F(DeviceConnections, WithoutTheTemplateNothingIsShown)
{
    AddEntries(device, {{"Connection1", kExclusiveOwner}});
    // Removed after the scene has built its resources, so that everything but the template of the
    // displayed connection is in place.
    GetUserConfigLink()->GetResources()->RemoveParam(QStringLiteral("SYS_CONST\\CONN_TEMP"));
    CUserParamConnection* entry =
        ParamAt<CUserParamConnection>(device, QStringLiteral("CONNECTIONMANAGER\\Connection1"));
    EXPECT_EQ(CreateDisplayConnection(nullptr, device, entry), nullptr);
    // The failure must leave no trace: no empty display group on the device and, as checked next,
    // no message.
    EXPECT_EQ(ParamAt<CAppParamGroup>(device, QStringLiteral("DISPLAYGRP_CONN")), nullptr);
    EXPECT_TRUE(scene.host.sink.messages.isEmpty());
}

// A channel without a free id: the connection is marked as having none and
// the user is told, rather than it carrying 0 as if that were an id.
TEST(DeviceConnectionIds, AnExhaustedPoolLeavesTheConnectionWithoutAnId)
{
    // A channel maximum of 1 leaves a single id to give out, which is why this test builds its own
    // scene instead of using the fixture with its default of 16.
    DeviceScene scene(1);
    CAppParamGroup* other = scene.AddDevice(QStringLiteral("DEVICE_0"), QStringLiteral("other.eds"));
    CAppParamGroup* used =
        AddGroup(AddGroup(other, QStringLiteral("DISPLAYGRP_CONN")), QStringLiteral("DISPLAY_CONN_0"));
    // Another device holds the only id, so the pool is exhausted for the whole channel even though
    // DEVICE_1 has no connection yet.
    AddNumber(used, QStringLiteral("GEN_CONN_ID"), 1);
    CAppParamGroup* device = scene.AddDevice(QStringLiteral("DEVICE_1"), QStringLiteral("drive.eds"));
    auto* entry = new CUserParamConnection(QStringLiteral("EO"));
    AddGroup(device, QStringLiteral("ConnectionManager"))->SetAt(QStringLiteral("Connection1"), entry);
    QString error;
    ASSERT_EQ(
        entry->LoadFromEds(EntryFields("Connection1 = " + kExclusiveOwner +
                                       ", 0x44640405, , 32, , 10000, 16, , , , , , \"EO\", \"\", \"20 04\";"),
                           error),
        1);
    CAppParamGroup* display = AddDefaultConnection(device, 0);
    // The connection is still made and displayed; running out of ids does not refuse it.
    ASSERT_NE(display, nullptr);
    // Starting from 0 makes a missing GEN_CONN_ID fail the comparison below, since the mark for no
    // id is not 0.
    quint32 id = 0;
    display->GetValue(QStringLiteral("GEN_CONN_ID"), id);
    EXPECT_EQ(id, kNoConnectionId);
    EXPECT_EQ(FindConfiguredConnection(display)->GetConnectionID(), kNoConnectionId);
    EXPECT_EQ(scene.host.MessagesAt(0),
              QStringList{QStringLiteral(
                  "File drive.eds. DEVICE_1. Connection EO: the channel has no free connection "
                  "id left; the connection has none.")});
}

} // namespace
