/*
 * Checks how a connection entry is loaded, classified and accepted. The fixture builds a device
 * with an RPI parameter, a bit string and a connection group; Load splits an entry into tokens,
 * puts a new connection in the group and fills it. Loading refuses missing or unreadable words and
 * hands its error text back, while CheckConnection tests the bits of the words against the
 * library's limits and sends its own messages. The tests clear the recorded messages before the
 * step whose output they compare, and empty the group between cases that use the same key again.
 * The last test works without the library, to show what happens when the limits are missing.
 */
#include "CAppParamEnumSingle.h"
#include "CAppStreamBin.h"
#include "UserConnectionTestSupport.h"
#include "UserEdsTestSupport.h"
#include "UserParamConnection.h"
#include "UserParamNumericEIP.h"
#include "UserDeviceQueries.h"
#include "UserParamFromEds.h"

#include <gtest/gtest.h>

namespace {

using namespace usereds::test;

// A connection entry as the EDS writes it, with the words, the path and
// the text of both sizes (RPIs name Param1, formats are empty).
std::string ConnectionEntry(const std::string& key, const std::string& trigger, const std::string& parameters,
                            const std::string& path = "\"20 04 24 01 2C 64 2C 65\"",
                            const std::string& size = "32")
{
    // The key, its number and the equals sign are the first three tokens, so the connection name
    // lands at token 15 and the path at token 17. Load depends on the first of these. One size
    // text serves both directions.
    return key + " = " + trigger + ", " + parameters + ", Param1, " + size + ", , Param1, " + size +
           ", , , , , , \"Exclusive Owner\", \"\", " + path + ";";
}

// A device of the library with a "Params" group and its connections.
class ConnectionScene : public ::testing::Test
{
protected:
    ConnectionScene()
    {
        // The group is a sibling of "Params" under the same device, where the Param1 and Param2
        // named in the entries are found.
        connections = AddGroup(device.params->GetParent(), QStringLiteral("ConnectionManager"));
        CreateParam("Param1 = 0, , \"\", 0, 0xC8, 4, \"RPI\", \"us\", \"\", 0, 1000000, 10000;");
        CreateParam("Param2 = 0, , \"\", 0, 0xD2, 2, \"Flags\", \"\", \"\", 0, 0xFFFF, 0;");
    }

    void CreateParam(const std::string& entry)
    {
        // ASSERT_EQ needs a function that returns void and leaves only this helper, so a failure
        // here does not stop the constructor that called it.
        QStringList fields = EntryFields(entry);
        CAppParam* param = nullptr;
        quint16 descriptor = 0;
        int warning = 0;
        QString message;
        ASSERT_EQ(CreateParamFromEds(fields, device.params, message, param, descriptor, warning), 1);
    }

    // Loads the entry into a new connection of the device.
    CUserParamConnection* Load(const std::string& entry, QString* error = nullptr)
    {
        const QStringList tokens = EntryFields(entry);
        // value() gives an empty name when the entry is too short to have a token 15, where at()
        // would fail.
        auto* connection = new CUserParamConnection(tokens.value(15));
        // The connection is stored under its key, such as "Connection" + "1", before it is filled.
        // Cases that use the same key have to empty the group first.
        connections->SetAt(tokens.at(0) + tokens.at(1), connection);
        QString message;
        loadResult = connection->LoadFromEds(tokens, message);
        if (error)
            *error = message;
        return connection;
    }

    // Members are built in this order and destroyed in reverse, so the message sink is there
    // before the library and the device, and outlives both.
    HostScope host;
    LinkScope library{0, FixtureLibraryRoot()};
    DeviceParams device;
    CAppParamGroup* connections = nullptr;
    // Starts at -1, which is neither the 0 of a refusal nor the 1 of a success that the tests look
    // for.
    int loadResult = -1;
};

TEST_F(ConnectionScene, LoadsTheFieldTextsAndKinds)
{
    // The blanks around the trigger word are there to show that the stored text is trimmed.
    CUserParamConnection* connection = Load(ConnectionEntry("Connection1", " 0x04010002 ", "0x44240405"));
    ASSERT_EQ(loadResult, 1);
    QString text;
    quint8 kind = 0;
    connection->GetTriggerAndTransportMaskText(text, kind);
    EXPECT_EQ(text, QStringLiteral("0x04010002"));
    // The kind tells what the field holds: 0 nothing, 1 a number, 2 a parameter reference, 4 a
    // quoted path. The checks below meet each of these.
    EXPECT_EQ(kind, 1);
    connection->GetOTRPIText(text, kind);
    EXPECT_EQ(text, QStringLiteral("Param1"));
    EXPECT_EQ(kind, 2);
    connection->GetOTFormatText(text, kind);
    EXPECT_EQ(kind, 0);
    connection->GetPath(text, kind);
    EXPECT_EQ(text, QStringLiteral("20 04 24 01 2C 64 2C 65"));
    EXPECT_EQ(kind, 4);
    // The type comes from the top byte of the trigger word: 0x04010002 gives 4.
    EXPECT_EQ(connection->GetIOType(), 4);
    // Both limit groups are found here because the fixture loads a library root; without one the
    // connection has nothing to check against.
    EXPECT_NE(connection->GetTriggerAndTransportLimits(), nullptr);
    EXPECT_NE(connection->GetConnectionParametersLimits(), nullptr);
}

TEST_F(ConnectionScene, EntriesWithoutAPath)
{
    // Seventeen tokens: the entry ends before the path field.
    const std::string entry =
        "Connection2 = 0x04010002, 0x44240405, 10, 8, , 10, 8, , , , , , \"Listen\", \"\";";
    ASSERT_EQ(EntryFields(entry).size(), 17);
    CUserParamConnection* connection = Load(entry);
    ASSERT_EQ(loadResult, 1);
    QString path;
    // Starts at 9 so that the 0 below proves that GetPath wrote the kind.
    quint8 kind = 9;
    connection->GetPath(path, kind);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(kind, 0);
}

TEST_F(ConnectionScene, RefusedWords)
{
    struct Case
    {
        std::string key;
        std::string trigger;
        std::string parameters;
        int result;
        const char* error;
    };
    // An empty word is reported as not present, while a text that is no number, a parameter name
    // included, is reported as not 32 bits. The keys that start with Proxy or Proxied skip both
    // checks, so their words may still be unreadable after a successful load.
    const Case cases[] = {
        {"Connection1", "\"\"", "0x44240405", 0,
         "Error: the required \"Trigger And Transport\" field is not present in Connection1:Exclusive Owner. "
         "This "
         "connection is deleted from available connection list."},
        {"Connection1", "Param1", "0x44240405", 0,
         "Error: \"Trigger And Transport\" field is not a 32 bits in Connection1:Exclusive Owner. This "
         "connection is "
         "deleted from available connexion list."},
        {"Connection1", "0x04010002", "\"\"", 0,
         "Error: the required \"Connection\" field is not present in Connection1:Exclusive Owner. This "
         "connection "
         "is deleted from available connection list."},
        {"Connection1", "0x04010002", "0x4Q", 0,
         "Error: \"Connection\" field is not a 32 bits in Connection1:Exclusive Owner. This connection is "
         "deleted "
         "from available connexion list."},
        // Proxy entries take empty or bad words.
        {"ProxyConnection1", "\"\"", "bad", 1, ""},
        {"ProxiedConnection1", "x", "\"\"", 1, ""},
    };
    for (const Case& c : cases) {
        host.Clear();
        QString error;
        Load(ConnectionEntry(c.key, c.trigger, c.parameters), &error);
        EXPECT_EQ(loadResult, c.result) << c.trigger << " " << c.parameters;
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        // The text goes back to the analyser, which reports it with the
        // file and the line: the filling itself sends nothing.
        EXPECT_TRUE(host.MessagesAt(0).isEmpty()) << host.MessagesAt(0).join('\n').toStdString();
        // The next case may use Connection1 again.
        connections->RemoveAll();
    }
}

TEST_F(ConnectionScene, IoTypes)
{
    struct Case
    {
        std::string key;
        std::string trigger;
        int type;
    };
    // The first three take the top byte of the trigger: 0x04, 0x01 and 0x0A give 4, 1 and 10. The
    // keys with "_Adapter" give 64 whatever the trigger says, as the last two cases show with 0x04
    // and 0x01.
    const Case cases[] = {{"Connection1", "0x04010002", 4},
                          {"Connection1", "0x01010002", 1},
                          {"Connection1", "0x0A010002", 10},
                          {"579_Adapter1", "0x04010002", 64},
                          {"Connection243_Adapter7", "0x01010002", 64}};
    for (const Case& c : cases) {
        CUserParamConnection* connection = Load(ConnectionEntry(c.key, c.trigger, "0x44240405"));
        EXPECT_EQ(connection->GetIOType(), c.type) << c.key;
        connections->RemoveAll();
    }
    // The load accepts "bad" for a proxy entry, so the failure shows up only when the type is
    // asked for: it is then 0 and a message is sent. The messages are cleared in between, so the
    // one below comes from GetIOType alone.
    CUserParamConnection* proxy = Load(ConnectionEntry("ProxyConnection1", "bad", "0x44240405"));
    host.Clear();
    EXPECT_EQ(proxy->GetIOType(), 0);
    EXPECT_EQ(
        host.MessagesAt(0),
        QStringList{"File drive.eds. Drive. The field TriggerAndTransportMask of the param ProxyConnection1 "
                    "cannot be converted in a DWORD.\n"});
}

TEST_F(ConnectionScene, ChecksEachRuleInOrder)
{
    struct Case
    {
        std::string trigger;
        std::string parameters;
        // Level the message is expected at, or -1 when the connection is accepted. Faults in the
        // trigger word come at level 2, faults in the parameters word at level 0.
        int level;
        const char* message;
    };
    const QString head = QStringLiteral("File drive.eds. Drive. ");
    // Each refused case changes one part of the accepted pair. In the trigger word bit 1 is class
    // 1, bit 16 the cyclic trigger, the top byte the transport type, and its bit 31 the
    // client/server type. In 0x44240405 the low digit 5 sets bit 0 for O->T and bit 2 for T->O: 4
    // loses the first and 1 the second. Bits 4 and 6 belong to the bytes per slot. The digits from
    // bit 8 and bit 12 are the transfer formats, those from 16 and 20 the connection types, and
    // those from 24 and 28 the priorities, O->T first in each pair.
    const Case cases[] = {
        {"0x04010002", "0x44240405", -1, ""},
        {"0x04010008", "0x44240405", 2,
         "Error: Trigger/Transport Class 1 of Connection1:Exclusive Owner not set. This class is the only "
         "one "
         "supported by this KORVO. Connection is deleted from available connection list."},
        {"0x04010000", "0x44240405", 2,
         "Error: Trigger/Transport Class 1 of Connection1:Exclusive Owner not set. This class is the only "
         "one "
         "supported by this KORVO. Connection is deleted from available connection list."},
        {"0x04040002", "0x44240405", 2,
         "Error: Cyclic Trigger and /or Change of State not set in Connection1:Exclusive Owner. These "
         "trigger modes "
         "are the only ones supported by this KORVO. Connection is deleted from available connection list."},
        {"0x08010002", "0x44240405", 2,
         "Connection Exclusive Owner: transport type not authorized or not filled.\n"},
        {"0x84010002", "0x44240405", 2,
         "Connection Exclusive Owner: client/server type not authorized or not filled.\n"},
        {"0x04010002", "0x44240404", 0,
         "Error: \"O->T fixed or variable size\" not set in Connection1:Exclusive Owner. Connection is "
         "deleted from "
         "available connection list."},
        {"0x04010002", "0x44240401", 0,
         "Error: \"T->O fixed or variable size\" not set in Connection1:Exclusive Owner. Connection is "
         "deleted from "
         "available connection list."},
        {"0x04010002", "0x44240415", 0,
         "Connection Exclusive Owner: O->T number of bytes per slot not authorized or not filled.\n"},
        {"0x04010002", "0x44240445", 0,
         "Connection Exclusive Owner: T->0 number of bytes per slot not authorized or not filled.\n"},
        {"0x04010002", "0x44240205", 0,
         "Connection Exclusive Owner: O->T Real time transfer format not authorized or not filled.\n"},
        {"0x04010002", "0x44245405", 0,
         "Connection Exclusive Owner: T->0 Real time transfer format not authorized or not filled.\n"},
        {"0x04010002", "0x44280405", 0,
         "Error: O->T Connection Type of Connection1:Exclusive Owner not set or not supported (=Reserved). "
         "Connection is deleted from available configuration list."},
        {"0x04010002", "0x44840405", 0,
         "Error: T->O Connection Type of Connection1:Exclusive Owner not set or not supported (=Reserved). "
         "Connection is deleted from available configuration list."},
        {"0x04010002", "0x40240405", 0,
         "Connection Exclusive Owner: O->T priority not authorized or not filled.\n"},
        {"0x04010002", "0x04240405", 0,
         "Connection Exclusive Owner: T->O priority not authorized or not filled.\n"},
    };
    for (const Case& c : cases) {
        host.Clear();
        CUserParamConnection* connection = Load(ConnectionEntry("Connection1", c.trigger, c.parameters));
        // Starts at -1, so the check below shows that CheckConnection fills the type even when it
        // refuses the connection.
        int ioType = -1;
        const int accepted = connection->CheckConnection(ioType, nullptr, &device.device);
        EXPECT_EQ(ioType, connection->GetIOType());
        EXPECT_EQ(accepted, c.level < 0 ? 1 : 0) << c.trigger << " " << c.parameters;
        // IsValid has to agree with the result of the check that was just made.
        EXPECT_EQ(connection->IsValid(), accepted);
        const QStringList expected =
            c.level < 0 ? QStringList() : QStringList{head + QString::fromLatin1(c.message)};
        // An accepted connection has no level of its own, so level 0 is looked at and must be
        // empty.
        EXPECT_EQ(host.MessagesAt(c.level < 0 ? 0 : c.level), expected) << c.trigger << " " << c.parameters;
        connections->RemoveAll();
    }
}

TEST_F(ConnectionScene, BitStringsInFieldsAndPath)
{
    struct Case
    {
        std::string size;
        std::string path;
        const char* message;
    };
    // Param2 has the type 0xD2, a bit string, which is refused as a size and in the path, both
    // bare and in square brackets.
    const Case cases[] = {
        {"Param2", "\"20 04\"",
         "The Param2 is a bit string. It cannot be used to define O->T or T->O size. The connection "
         "Exclusive Owner "
         "is removed from the available connections."},
        {"32", "\"20 04 24 01 2C Param2\"",
         "The Param2 is a bit string. It cannot be used in the path of the connection. The connection "
         "Exclusive "
         "Owner is removed from the available connections."},
        {"32", "\"20 04 [Param2]\"",
         "The Param2 is a bit string. It cannot be used in the path of the connection. The connection "
         "Exclusive "
         "Owner is removed from the available connections."},
    };
    for (const Case& c : cases) {
        host.Clear();
        CUserParamConnection* connection =
            Load(ConnectionEntry("Connection1", "0x04010002", "0x44240405", c.path, c.size));
        int ioType = 0;
        // The words of these entries are the accepted pair, so the refusal can only come from the
        // size or the path.
        EXPECT_EQ(connection->CheckConnection(ioType, nullptr, &device.device), 0);
        EXPECT_EQ(host.MessagesAt(0), QStringList{QStringLiteral("File drive.eds. Drive. ") + c.message});
        connections->RemoveAll();
    }
}

TEST_F(ConnectionScene, AcceptedWithoutTestsOrRefusedWithoutWords)
{
    // This connection is never loaded from an entry: MakeRackOptModuleConnection alone gives it
    // type 63, and the check accepts it although it has no words to test.
    auto* rack = new CUserParamConnection;
    connections->SetAt(QStringLiteral("Rack"), rack);
    rack->MakeRackOptModuleConnection(connections);
    int ioType = 0;
    EXPECT_EQ(rack->CheckConnection(ioType, nullptr, &device.device), 1);
    EXPECT_EQ(ioType, 63);
    // A proxy entry may name a parameter as its trigger. The load takes it, but the check cannot
    // test bits in it and returns 0 without a message.
    CUserParamConnection* named = Load(ConnectionEntry("ProxyConnection1", "Param1", "0x44240405"));
    host.Clear();
    EXPECT_EQ(named->CheckConnection(ioType, nullptr, &device.device), 0);
    EXPECT_TRUE(host.sink.messages.isEmpty());
}

TEST(ConnectionLimits, MissingLimitGroups)
{
    // There is no library here, so the constructor itself reports both groups as missing, one
    // message for each.
    HostScope host;
    CUserParamConnection connection;
    EXPECT_EQ(
        host.MessagesAt(2),
        (QStringList{
            "\"CONN_LIMIT\\TRIGGER_AND_TRANSPORT\" not found in lib_tcp.xml. Bad version of lib_tcp.xml.",
            "\"CONN_LIMIT\\CONNECTION_PARAMETERS\" not found in lib_tcp.xml. Bad version of "
            "lib_tcp.xml."}));
    // Loading only reads the texts and words, so it still succeeds without limits.
    QString error;
    ASSERT_EQ(connection.LoadFromEds(EntryFields(ConnectionEntry("Connection1", "0x04010002", "0x44240405")),
                                     error),
              1);
    host.Clear();
    int ioType = 0;
    // Without limits the check refuses the connection silently, since the constructor has already
    // reported the cause. The type is still filled from the trigger, 0x04 giving 4, and a null
    // device is accepted on this path.
    EXPECT_EQ(connection.CheckConnection(ioType, nullptr, nullptr), 0);
    EXPECT_EQ(ioType, 4);
    EXPECT_TRUE(host.sink.messages.isEmpty());
}

} // namespace
