// The diagnostic mode's cycle against the Python EtherNet/IP test device as
// the scanner module, on a loopback address of this test process, with the
// driver online through the session: the module's identity checked on the
// first cycle, its diagnostic objects and its configuration on every cycle,
// the states stored for the icons and the status bar told, every failed
// check switching the mode off with its message. Cycles are run by calling
// the timer's handler, never by waiting for the timer.

#include "UserDiagnosticMode.h"

#include "COnlineSession.h"

#include "UserConfigScene.h"

#include "QtTextPrinters.h"

#include "UserParamConnection.h"
#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "BaseConfigModel.h"
#include "BaseDiagServices.h"
#include "BaseGlobalEntry.h"
#include "BaseNeighbours.h"
#include "BaseProtocolModule.h"
#include "BaseRegistrations.h"

#include "CAppParamAddress.h"
#include "CAppParamGroup.h"
#include "CipProbe.h"
#include "EipTestDevice.h"
#include "TestLoopback.h"

#include <QFile>

#include <cstring>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korvo::test::AddGroup;
using korvo::test::AddText;
using korvo::test::AddUnsigned;

// Runs diagnostic cycles against a scripted test device and checks the states stored in the nodes,
// the boxes and output lines, and what the status callback was told. A test fills the connection
// tables, starts the module, adds nodes, switches the mode on and calls the timer handler
// directly. The first cycle after switching on also checks the module's identity. Nodes, module
// answers and the saved configuration file have to agree for a cycle to reach the states, and the
// fixture sets them up so that they do.
const QString kDiagState = QStringLiteral("STATE_FOR_DIAG");
const QString kNoCommunication = QStringLiteral("Impossible to communicate with the module.");
const QString kOtherTypes =
    QStringLiteral("The configured target and the detected target have different types.");
const QString kOtherConfiguration =
    QStringLiteral("The configuration in the module is different of this configuration.");

// The identity the console's hardware record expects.
constexpr quint16 kVendor = 579;
constexpr quint16 kProduct = 1026;
// The header of the configuration file saved in the configuration folder.
constexpr quint16 kConfigVersion = 0x0300;
constexpr quint32 kConfigId = 0x12345678;

// Block and host form the last two parts of a loopback address in host byte order, for example
// 0.30.2 after the 127 for block 30 and host 2; OwnLoopback then makes it this process's own. The
// tests use different blocks, so their modules do not share an address.
quint32 diagLoopback(quint32 block, quint32 host)
{
    return korvo::test::OwnLoopback(0x7F000000u | (block << 8) | host);
}

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

// Low byte first, as the module's data and the configuration file hold their numbers: 579 is
// 0x0243 and becomes 43 02.
QByteArray le16(quint16 value)
{
    return QByteArray(1, char(value & 0xFF)) + char(value >> 8);
}

QByteArray le32(quint32 value)
{
    // The low word goes first, so 0x12345678 becomes 78 56 34 12.
    return le16(quint16(value & 0xFFFF)) + le16(quint16(value >> 16));
}

// What the module reports of its connections: identifiers configured in it
// (control table) and those among them that run (health table).
struct ModuleTables
{
    std::vector<quint32> configured;
    std::vector<quint32> running;
};

// A bit table of 33 bytes, one bit for each identifier, lowest bit first. Identifier 12 is byte 1,
// bit 4, and 20 is byte 2, bit 4. Identifiers must stay below 264, the number of bits there are.
QByteArray table(const std::vector<quint32>& ids)
{
    QByteArray bytes(33, '\0');
    for (quint32 id : ids)
        bytes[int(id >> 3)] = char(quint8(bytes[int(id >> 3)]) | (1u << (id & 7)));
    return bytes;
}

// The module information as the module answers it (Get_Attributes_All of
// class 0x300 instance 1): the state, the reserved words and counters, an
// empty parameter list, the configuration's version and identifier, then
// the two tables with their lengths.
QByteArray moduleInfo(quint16 state, quint16 version, quint32 id, const ModuleTables& tables)
{
    // The fixed part is 24 bytes: state at 0, the zeros from 2, the empty list's length at 16, the
    // version at 18 and the identifier at 20.
    QByteArray bytes = le16(state) + QByteArray(14, '\0') + le16(0) + le16(version) + le32(id);
    const QByteArray health = table(tables.running);
    const QByteArray control = table(tables.configured);
    // The running connections come before the configured ones. Swapping the two would turn every
    // failing connection into one that is unknown to the module.
    return bytes + le16(quint16(health.size())) + health + le16(quint16(control.size())) + control;
}

// The configuration file's first 32 bytes: the version at 0, the
// identifier at 8.
QByteArray confDataHeader(quint16 version, quint32 id)
{
    // The six zero bytes put the identifier at offset 8. After these 12 bytes, 20 bytes of filler
    // complete the header; being nonzero, they cannot pass for cleared fields.
    QByteArray bytes = le16(version) + QByteArray(6, '\0') + le32(id);
    bytes.append(QByteArray(32 - bytes.size(), '\x5A'));
    return bytes;
}

// Finds the load row through which the fixture constructs and destroys the session. It returns a
// reference and so has nothing to give back when the row is absent; it throws instead.
const ST_LOAD_ROW& diagSessionRow()
{
    for (const ST_LOAD_ROW& row : GetLoadRows())
        if (row.m_nKind == ST_LOAD_ROW::OBJECT && QStringView(row.m_lpszName) == u"online session")
            return row;
    throw std::logic_error("no online session row");
}

// What the host's status bar was told, in order.
struct StatusCall
{
    quint32 mode;
    quint32 state;
    quint32 diagnostic;
    bool operator==(const StatusCall&) const = default;
};
std::vector<StatusCall>& statusCalls()
{
    // Held in a function because the host callback is a plain function that cannot carry a fixture
    // pointer. The list outlives each test, so SetUp and clearHost empty it.
    static std::vector<StatusCall> calls;
    return calls;
}
void recordStatus(quint32 mode, quint32 state, quint32 diagnostic)
{
    statusCalls().push_back({mode, state, diagnostic});
}
// Lets a test break a cycle from inside, at the point where the status bar is told.
void throwingStatus(quint32, quint32, quint32)
{
    throw std::runtime_error("status bar gone");
}

// Holds the configuration, the module process and the process-wide state of the diagnostic mode.
// SetUp makes the saved configuration and the expected identity match what startModule scripts, so
// a test only has to change the one thing it is about.
class DiagnosticModeTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The session has to be installed before its row object is constructed, and constructed
        // before startModule can go online through it.
        InstallOnlineSession();
        GetRowObject(diagSessionRow()).m_pfnConstruct();
        statusCalls().clear();
        SetHostStatusCallback(&recordStatus);
        // The identity and revision the first cycle compares with the module's. startModule gives
        // the test device the same values, revision 1.1 included.
        SetTargetVendorCode(kVendor);
        SetTargetProductCode(kProduct);
        SetTargetMajorRevision(1);
        SetTargetMinorRevision(1);
        SetHardwareCustom(&scene.hardware);
        // Both flags are global and make a cycle return at once while set, so a value left behind
        // would silence the cycles of the next test.
        g_bExpMsgBusy = 0;
        g_bDiagBusy = 0;
        writeConfData(confDataHeader(kConfigVersion, kConfigId));
    }
    void TearDown() override
    {
        // The mode goes off first, while the session and the status callback still exist, because
        // switching off tells the host. The session goes offline before it is destroyed.
        SetDiagnosticRunning(0);
        g_bExpMsgBusy = 0;
        SetHostStatusCallback(nullptr);
        SetHardwareCustom(nullptr);
        SetNoTestFlag(0);
        GoOffline();
        GetRowObject(diagSessionRow()).m_pfnDestroy();
        SetSelectedAdapterIp(0);
    }

    // The module on 127.B.block.2, answering as a module of the configured
    // type with the diagnostic objects this program reads; the driver
    // online on 127.B.block.1; the configuration's module address set.
    void startModule(quint32 block, const std::string& arguments = "")
    {
        moduleIp = diagLoopback(block, 2);
        module = std::make_unique<korvo::test::EipTestDevice>(
            "--address " + korvo::test::Ipv4Text(moduleIp) + " --time-limit 120 --vendor " +
            std::to_string(kVendor) + " --product-code " + std::to_string(kProduct) + " --revision 1.1 " +
            arguments);
        // Fatal checks leave only this helper, not the test that called it. Callers therefore wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(module->Ready()) << module->ReadyLine();
        // Each pair is a diagnostic class and the revision the console supports for it. With any
        // of them different or absent, the first cycle would stop before the states.
        for (const auto& [classId, revision] : {std::pair{0x300, 3}, {0x301, 2}, {0x302, 2}})
            setRevision(classId, revision);
        // The tables are read here, so a test has to fill them before it starts the module; later
        // changes to the member do not reach the device.
        setModuleInfo(moduleInfo(0x0003, kConfigVersion, kConfigId, tables));
        // The adapter address is handed over in network byte order, whereas the module address
        // below is given in host order.
        SetSelectedAdapterIp(htonl(diagLoopback(block, 1)));
        ASSERT_EQ(GetOnlineSession()->GoOnline(), 1) << sink().boxes.join(u'|').toStdString();
        setModuleAddress(moduleIp);
        // Drops what going online reported, so that the lists start empty for the test.
        clearHost();
    }
    void script(const std::string& command) const
    {
        const std::string answer = module->Control(command);
        // The device confirms each command with an ok member. Checking it keeps a mistyped script
        // from passing as a module that behaves normally.
        ASSERT_NE(answer.find("\"ok\": true"), std::string::npos) << command << " -> " << answer;
    }
    void setRevision(int classId, int revision) const
    {
        // Attribute 1 of instance 0, the class itself, holds the revision of a CIP class, as a
        // 16-bit number.
        script("attr class=" + std::to_string(classId) +
               " instance=0 attribute=1 hex=" + hexOf(le16(quint16(revision))));
    }
    void setModuleInfo(const QByteArray& bytes) const
    {
        script("attr class=0x300 instance=1 attribute=all hex=" + hexOf(bytes));
    }
    // The number of requests the device has received so far, as text. Equal values before and
    // after a step show that the step asked the module nothing.
    std::string requests() const { return korvo::test::JsonMemberText(module->Control("stats"), "requests"); }

    void setModuleAddress(quint32 hostOrder)
    {
        ASSERT_TRUE(korvo::test::SetModuleAddress(scene.root(), hostOrder));
    }
    void writeConfData(const QByteArray& bytes) const
    {
        QFile file(scene.file(QStringLiteral("EipConfData.BIN")));
        // Truncated on opening, so a shorter content really gives a shorter file; the case with 31
        // bytes depends on it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void clearHost()
    {
        sink().messages.clear();
        sink().levels.clear();
        sink().boxes.clear();
        sink().boxStyles.clear();
        statusCalls().clear();
    }
    korvo::test::RecordingSink& sink() { return scene.links.sink; }
    // Messages and levels are parallel lists, joined by index. Surrounding blanks are trimmed, so
    // the expected lines are written without them.
    QStringList messagesAt(int level) const
    {
        QStringList found;
        for (qsizetype i = 0; i < scene.links.sink.messages.size(); ++i)
            if (scene.links.sink.levels.at(i) == level)
                found.append(scene.links.sink.messages.at(i).trimmed());
        return found;
    }

    // A top-level node of the configuration of that alias, with configured
    // connections of those identifiers.
    CAppParamGroup* addNode(const QString& key, const QString& alias,
                            const std::vector<quint32>& connections = {})
    {
        CAppParamGroup* node = AddGroup(scene.root(), key, alias);
        // Without identifiers, the node gets no connection group at all, not an empty one.
        if (!connections.empty())
            addConnections(node, connections);
        return node;
    }
    static void addConnections(CAppParamGroup* node, const std::vector<quint32>& ids)
    {
        CAppParamGroup* configured = AddGroup(node, userkeys::kConfiguredConnections);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Keys count from 1, so the identifiers {1, 2} are stored as Connection1 and
            // Connection2.
            const QString key = QStringLiteral("Connection%1").arg(i + 1);
            auto* connection = new CUserParamConnection(key);
            connection->SetConnectionID(ids[i]);
            configured->SetAt(key, connection);
        }
    }
    // A chassis module in its slot, with its own connections.
    static CAppParamGroup* addModule(CAppParamGroup* chassis, int slot, const std::vector<quint32>& ids)
    {
        CAppParamGroup* module = AddGroup(chassis, QStringLiteral("GRP_MODULE_%1").arg(slot));
        AddText(module, userkeys::kEdsFile, QStringLiteral("module.eds"));
        AddUnsigned(module, QStringLiteral("EDS_TYPE"), 1);
        // The slot appears both in the key and as a value of its own, so slot 2 gives GRP_MODULE_2
        // with a slot index of 2.
        AddUnsigned(module, userkeys::kSlotIndex, quint32(slot));
        addConnections(module, ids);
        return module;
    }
    static quint32 diagState(CAppParamGroup* node)
    {
        // Two marks outside the real states: 0xDDDD says that no state is stored, and 0xEEEE
        // remains when a read succeeds without writing a value.
        quint32 state = 0xEEEE;
        if (!ParamAt<CAppParam>(node, kDiagState) || !node->GetValue(kDiagState, state))
            return 0xDDDD; // none stored
        return state;
    }
    static void tick() { OnDiagTimer(kDiagTimerId); }
    // Nodes should be added before this call, since switching on already works on them. The lists
    // are cleared afterwards, so what a test finds there comes from its cycles.
    void switchOn()
    {
        ASSERT_EQ(SetDiagnosticRunning(1), 1);
        // What building the nodes said is not the cycle's.
        clearHost();
    }

    // Members are destroyed in reverse order, so the test device ends before the configuration
    // scene does.
    korvo::test::UserConfigScene scene;
    ModuleTables tables;
    quint32 moduleIp = 0;
    std::unique_ptr<korvo::test::EipTestDevice> module;
};

// One cycle over every kind of node. Devices, slaves and tags use 2 for running, 3 for failing and
// 0 for not in the module; chassis modules use a different scale, with 1 for running, 2 for
// failing and 5 for partly configured.
TEST_F(DiagnosticModeTest, ACycleStoresTheStateOfEveryDeviceLocalSlaveTagAndModule)
{
    // The identifiers 2, 6 and 12 are configured but do not run. The nodes below also use 7, 40,
    // 41 and 50, which the module does not know.
    tables.configured = {1, 2, 5, 6, 10, 11, 12, 20};
    tables.running = {1, 5, 10, 11, 20};
    ASSERT_NO_FATAL_FAILURE(startModule(30));
    CAppParamGroup* running = addNode(QStringLiteral("DEVICE_1"), userkeys::kDeviceAlias, {1});
    CAppParamGroup* failing = addNode(QStringLiteral("DEVICE_2"), userkeys::kDeviceAlias, {1, 2});
    CAppParamGroup* missing = addNode(QStringLiteral("DEVICE_3"), userkeys::kDeviceAlias, {40, 41});
    CAppParamGroup* slave = addNode(QStringLiteral("SLAVE_1"), userkeys::kLocalSlaveAlias);
    AddUnsigned(slave, userkeys::kConnectionId, 5);
    CAppParamGroup* tag = addNode(QStringLiteral("TAG_1"), userkeys::kClass1TagAlias);
    AddUnsigned(tag, userkeys::kConnectionId, 6);
    CAppParamGroup* foreignSlave = addNode(QStringLiteral("SLAVE_2"), userkeys::kLocalSlaveAlias);
    AddUnsigned(foreignSlave, userkeys::kConnectionId, 7);
    CAppParamGroup* adapter = addNode(QStringLiteral("DEVICE_4"), userkeys::kDeviceAlias);
    CAppParamGroup* chassis = AddGroup(adapter, QStringLiteral("GRP_CHASSISMODULE_1"));
    CAppParamGroup* moduleRunning = addModule(chassis, 1, {10, 11});
    CAppParamGroup* moduleFailing = addModule(chassis, 2, {12});
    CAppParamGroup* moduleHalf = addModule(chassis, 3, {20, 50});
    // Not a device of the diagnostic mode: nothing is stored in it.
    CAppParamGroup* other = addNode(QStringLiteral("OTHER"), QStringLiteral("ETHERNETIP GENERIC"), {1});
    switchOn();

    tick();
    EXPECT_TRUE(sink().boxes.isEmpty()) << sink().boxes.join(u'|').toStdString();
    EXPECT_EQ(IsDiagnosticMode(), 1);
    EXPECT_EQ(g_bDiagFirstTick, 0);
    EXPECT_EQ(g_bDiagBusy, 0);
    EXPECT_EQ(diagState(running), 2u);
    // One running connection is not enough: 1 runs but 2 does not, so the device as a whole is
    // failing.
    EXPECT_EQ(diagState(failing), 3u);
    EXPECT_EQ(diagState(missing), 0u);
    EXPECT_EQ(diagState(slave), 2u);
    EXPECT_EQ(diagState(tag), 3u);
    EXPECT_EQ(diagState(foreignSlave), 0u);
    EXPECT_EQ(diagState(moduleRunning), 1u);
    EXPECT_EQ(diagState(moduleFailing), 2u);
    // Connection 20 runs and 50 is not in the module, so the slot is incomplete, neither running
    // nor failing.
    EXPECT_EQ(diagState(moduleHalf), 5u);
    // A module not running and one incomplete: some failing, some missing.
    EXPECT_EQ(diagState(adapter), 5u);
    EXPECT_EQ(diagState(other), 0xDDDDu);
    // The state stays out of the user's sight.
    CAppParam* stored = ParamAt<CAppParam>(running, kDiagState);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->IsFlagsEnable(CAppParam::FLAG_HIDDEN));
    // The second number is the state word from the module's information, passed on to the host;
    // the first and last are the mode and the diagnostic flag.
    EXPECT_EQ(statusCalls(), (std::vector<StatusCall>{{4, 0x0003, 1}}));
    EXPECT_FALSE(scene.links.configTree.updates.isEmpty());

    // Switched off: the normal states come back and the host is told.
    AddUnsigned(failing, userkeys::kState, 0);
    ASSERT_EQ(SetDiagnosticRunning(0), 1);
    EXPECT_EQ(diagState(running), 1u);
    EXPECT_EQ(diagState(failing), 0u);
    EXPECT_EQ(diagState(moduleFailing), 0u);
    EXPECT_EQ(diagState(moduleHalf), 0u);
    EXPECT_EQ(statusCalls(), (std::vector<StatusCall>{{4, 0x0003, 1}, {2, 0, 0}}));
    // Off again: nothing more is said.
    ASSERT_EQ(SetDiagnosticRunning(0), 1);
    // Only the change from on to off is told, so a repeated switch-off adds no call.
    EXPECT_EQ(statusCalls().size(), 2u);
}

TEST_F(DiagnosticModeTest, AChassisWhoseModulesAreAllUnconfiguredInTheModuleIsNotInIt)
{
    tables.configured = {1};
    tables.running = {1};
    ASSERT_NO_FATAL_FAILURE(startModule(31));
    CAppParamGroup* adapter = addNode(QStringLiteral("DEVICE_1"), userkeys::kDeviceAlias);
    CAppParamGroup* chassis = AddGroup(adapter, QStringLiteral("GRP_CHASSISMODULE_1"));
    // None of the connections 30, 31 and 32 is in the module's tables. Both modules therefore get
    // 6, and their adapter gets 0, the same as a device that is not in the module.
    CAppParamGroup* first = addModule(chassis, 1, {30});
    CAppParamGroup* second = addModule(chassis, 2, {31, 32});
    // A chassis with a running module beside a missing one.
    CAppParamGroup* mixed = addNode(QStringLiteral("DEVICE_2"), userkeys::kDeviceAlias);
    CAppParamGroup* mixedChassis = AddGroup(mixed, QStringLiteral("GRP_CHASSISMODULE_1"));
    addModule(mixedChassis, 1, {1});
    addModule(mixedChassis, 2, {33});
    switchOn();
    tick();
    EXPECT_EQ(diagState(first), 6u);
    EXPECT_EQ(diagState(second), 6u);
    EXPECT_EQ(diagState(adapter), 0u);
    // One module runs and the other is missing, with none failing, which gives 4. The 5 of the
    // test above needs a failing module as well.
    EXPECT_EQ(diagState(mixed), 4u);
}

// One failed check of a cycle, as the module or the configuration brings it.
struct FailureCase
{
    const char* label;
    // Runs after the module has started and before the mode is switched on, so it overrides the
    // matching defaults of the fixture.
    std::function<void(DiagnosticModeTest&)> arrange;
    // The values are button results: 6 is Yes and continues, 7 is No and stops.
    QList<int> answers;       // of the boxes, in order
    QStringList boxes;        // shown, in order
    QStringList errors;       // output lines at error level
    QStringList informations; // output lines at information level
    int modeAfter;            // the diagnostic mode after the cycle
    bool statesShown;         // the cycle reached the states
};

// The parameter is the index of a row, not the row itself. The index also selects the loopback
// block of the test's module.
class DiagnosticModeFailureTest : public DiagnosticModeTest, public ::testing::WithParamInterface<std::size_t>
{
};

const QString kRevisionQuestion = QStringLiteral(
    "The target version is not the expected one. Target version: 2.7. Expected version: 1.1. Do you want to "
    "continue?");
const QString kObjectRevision = QStringLiteral(
    "The diagnostic object 0x301 has a version 3. The version supported by this console is 2.");

const std::vector<FailureCase>& failureCases()
{
    // Built on the first call and kept, so the references handed out stay valid. The rows copy the
    // message constants above, which must already be initialised by then.
    static const std::vector<FailureCase> cases = {
        {"the identity cannot be read",
         [](DiagnosticModeTest& t) { t.script("fail service=0x01 class=0x01 instance=1 status=0x08"); },
         {},
         {kNoCommunication},
         {},
         {},
         0,
         false},
        {"a module of another type",
         [](DiagnosticModeTest& t) { t.script("set vendor=1 product_code=14"); },
         {},
         {kOtherTypes},
         {kOtherTypes},
         {QStringLiteral("The detected target has the vendor code 1 and the product code 14.")},
         0,
         false},
        {"another revision, continued",
         [](DiagnosticModeTest& t) { t.script("set revision=2.7"); },
         {6},
         {kRevisionQuestion},
         {},
         {},
         1,
         true},
        {"another revision, not continued",
         [](DiagnosticModeTest& t) { t.script("set revision=2.7"); },
         {7},
         {kRevisionQuestion},
         {},
         {},
         0,
         false},
        {"another revision without a hardware record is not asked",
         [](DiagnosticModeTest& t) {
             // The question about the revision depends on this record. Without it, revision 2.7 is
             // accepted with no box and the cycle goes on.
             SetHardwareCustom(nullptr);
             t.script("set revision=2.7");
         },
         {},
         {},
         {},
         {},
         1,
         true},
        {"a diagnostic object the module lacks",
         [](DiagnosticModeTest& t) { t.script("attr class=0x302 instance=0 attribute=1 remove=1"); },
         {},
         {kNoCommunication},
         {},
         {},
         0,
         false},
        {"a diagnostic object of another revision",
         [](DiagnosticModeTest& t) { t.setRevision(0x301, 3); },
         {},
         {kObjectRevision + u' ', kNoCommunication},
         {kObjectRevision},
         {},
         0,
         false},
        {"another configuration in the module",
         [](DiagnosticModeTest& t) { t.setModuleInfo(moduleInfo(3, kConfigVersion, kConfigId + 1, {})); },
         {},
         {kOtherConfiguration},
         {},
         {},
         0,
         false},
        {"another version of the configuration file in the module",
         [](DiagnosticModeTest& t) { t.setModuleInfo(moduleInfo(3, kConfigVersion + 1, kConfigId, {})); },
         {},
         {kOtherConfiguration},
         {},
         {},
         0,
         false},
        {"no configuration file saved",
         [](DiagnosticModeTest& t) { QFile::remove(t.scene.file(QStringLiteral("EipConfData.BIN"))); },
         {},
         {kOtherConfiguration},
         {},
         {},
         0,
         false},
        {"a configuration file shorter than its header",
         [](DiagnosticModeTest& t) { t.writeConfData(confDataHeader(kConfigVersion, kConfigId).left(31)); },
         {},
         {kOtherConfiguration},
         {},
         {},
         0,
         false},
        {"no test: another type, object revision and configuration pass with lines",
         [](DiagnosticModeTest& t) {
             // With the flag set, the same differences that stop the cycle in earlier rows only
             // produce information lines. The object revision text, an error line elsewhere, is
             // expected at information level here. TearDown clears the flag again.
             SetNoTestFlag(1);
             t.script("set vendor=1 product_code=14 revision=2.7");
             t.setRevision(0x301, 3);
             t.setModuleInfo(moduleInfo(3, kConfigVersion, kConfigId + 1, {}));
         },
         {},
         {},
         {},
         {QStringLiteral("No identity test done."), kObjectRevision},
         1,
         true},
    };
    return cases;
}

TEST_P(DiagnosticModeFailureTest, AFailedCheckSwitchesTheModeOffWithItsMessage)
{
    const FailureCase& c = failureCases().at(GetParam());
    SCOPED_TRACE(c.label);
    // Rows use the blocks from 32 upwards, so row 5 runs on block 37. The single tests below start
    // at block 50, which leaves room for 18 rows.
    ASSERT_NO_FATAL_FAILURE(startModule(32 + quint32(GetParam())));
    CAppParamGroup* device = addNode(QStringLiteral("DEVICE_1"), userkeys::kDeviceAlias, {1});
    // Comes after the start, because startModule scripts the defaults and would overwrite the
    // change.
    c.arrange(*this);
    switchOn();
    // Set after switching on, so that the answers are there for the boxes of the cycle.
    sink().boxAnswers = c.answers;
    tick();
    EXPECT_EQ(sink().boxes, c.boxes);
    EXPECT_EQ(messagesAt(COutputInfoInterface::Error), c.errors);
    EXPECT_EQ(messagesAt(COutputInfoInterface::Information), c.informations);
    EXPECT_EQ(IsDiagnosticMode(), c.modeAfter);
    // The timer has to follow the mode: it stops with a failed check and keeps running when the
    // cycle passes.
    EXPECT_EQ(IsDiagnosticTimerActive(), c.modeAfter == 1);
    EXPECT_EQ(g_bDiagBusy, 0);
    if (c.statesShown) {
        EXPECT_EQ(diagState(device), 0u); // its connection is not in the module's tables
        EXPECT_EQ(statusCalls(), (std::vector<StatusCall>{{4, 3, 1}}));
        EXPECT_EQ(g_bDiagFirstTick, 0);
    } else {
        // A failed check tells the host only that the mode is off, and no state is written into
        // the device. A partial result would otherwise stay behind in the icons.
        EXPECT_EQ(statusCalls(), (std::vector<StatusCall>{{2, 0, 0}}));
        EXPECT_EQ(diagState(device), 0xDDDDu);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCheck, DiagnosticModeFailureTest,
                         ::testing::Range<std::size_t>(0, failureCases().size()));

TEST_F(DiagnosticModeTest, AModuleWithoutInformationShowsNoLinkAndKeepsTheModeOn)
{
    ASSERT_NO_FATAL_FAILURE(startModule(50));
    // Only the read of the module information fails. The identity and the object revisions still
    // answer, so the cycle gets past those checks.
    script("fail service=0x01 class=0x300 instance=1 status=0x08");
    CAppParamGroup* device = addNode(QStringLiteral("DEVICE_1"), userkeys::kDeviceAlias, {1});
    CAppParamGroup* adapter = addNode(QStringLiteral("DEVICE_2"), userkeys::kDeviceAlias);
    CAppParamGroup* module1 = addModule(AddGroup(adapter, QStringLiteral("GRP_CHASSISMODULE_1")), 1, {2});
    switchOn();
    tick();
    EXPECT_TRUE(sink().boxes.isEmpty()) << sink().boxes.join(u'|').toStdString();
    EXPECT_EQ(IsDiagnosticMode(), 1);
    // Devices and adapters get 1 here and the chassis module gets 0, which differs from the 0 a
    // device gets when the module answers but does not know its connections.
    EXPECT_EQ(diagState(device), 1u);
    EXPECT_EQ(diagState(adapter), 1u);
    EXPECT_EQ(diagState(module1), 0u);
    // There is no state word to pass on, so the host is told state 4 in its place, with the mode
    // still on.
    EXPECT_EQ(statusCalls(), (std::vector<StatusCall>{{4, 4, 1}}));
}

TEST_F(DiagnosticModeTest, ACycleIsLeftOutWhileAnotherRunsOrAnOnlinePageAsks)
{
    ASSERT_NO_FATAL_FAILURE(startModule(51));
    CAppParamGroup* device = addNode(QStringLiteral("DEVICE_1"), userkeys::kDeviceAlias, {1});
    switchOn();
    // Taken after switching on, so that only requests made by the calls below could change it.
    const std::string before = requests();
    // The handler reacts to its own timer number only; another number must not start a cycle.
    OnDiagTimer(kDiagTimerId + 1);
    g_bExpMsgBusy = 1;
    tick();
    g_bExpMsgBusy = 0;
    g_bDiagBusy = 1;
    tick();
    EXPECT_EQ(g_bDiagBusy, 1) << "the cycle that runs clears it";
    // No cycle was really running, so the test has to clear the flag itself before going on.
    g_bDiagBusy = 0;
    EXPECT_EQ(requests(), before);
    EXPECT_EQ(diagState(device), 0xDDDDu);
    EXPECT_TRUE(statusCalls().empty());
    // Cycles that were left out must not use up the first one, or the module's identity would
    // never be checked.
    EXPECT_EQ(g_bDiagFirstTick, 1);

    // Without a module address, a cycle asks nothing and leaves the flag clear.
    CAppParamGroup* tcpip = ParamAt<CAppParamGroup>(scene.root(), QStringLiteral("TCPIP"));
    // The address is taken out of the configuration while the mode is on. The next cycle ends
    // early without switching the mode off.
    tcpip->RemoveParam(QStringLiteral("GEN_IPADDR"));
    tick();
    EXPECT_EQ(requests(), before);
    EXPECT_EQ(g_bDiagBusy, 0);
    EXPECT_EQ(IsDiagnosticMode(), 1);
}

TEST_F(DiagnosticModeTest, SwitchingOnAgainChecksTheModuleAgainFromTheStart)
{
    ASSERT_NO_FATAL_FAILURE(startModule(52));
    addNode(QStringLiteral("DEVICE_1"), userkeys::kDeviceAlias, {1});
    switchOn();
    tick();
    ASSERT_EQ(g_bDiagFirstTick, 0);
    ASSERT_EQ(IsDiagnosticMode(), 1);
    // Another module answers now: later cycles do not look at its identity...
    script("set vendor=1");
    tick();
    EXPECT_EQ(IsDiagnosticMode(), 1);
    EXPECT_TRUE(sink().boxes.isEmpty());
    // ...but switching on again does.
    switchOn();
    EXPECT_EQ(g_bDiagFirstTick, 1);
    tick();
    EXPECT_EQ(sink().boxes, QStringList{kOtherTypes});
    EXPECT_EQ(IsDiagnosticMode(), 0);
    // The first cycle counts as done even though its check failed.
    EXPECT_EQ(g_bDiagFirstTick, 0);
}

TEST_F(DiagnosticModeTest, ACycleThatFaultsSwitchesTheModeOffAndIsNotBusyAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(startModule(53));
    addNode(QStringLiteral("DEVICE_1"), userkeys::kDeviceAlias, {1});
    switchOn();
    // The callback is reached only after the checks have passed, so the exception arises late in a
    // cycle that otherwise works. It has to leave the handler, while the busy flag, the mode and
    // the timer are still put right on the way out.
    SetHostStatusCallback(&throwingStatus);
    EXPECT_ANY_THROW(tick());
    // The recording callback goes back in before anything else can tell the host, as TearDown
    // switches the mode off once more.
    SetHostStatusCallback(&recordStatus);
    EXPECT_EQ(g_bDiagBusy, 0);
    EXPECT_EQ(IsDiagnosticMode(), 0);
    EXPECT_FALSE(IsDiagnosticTimerActive());
}

// Calls the reading function directly, without a cycle. The slave's connection identifier, 9, is
// also the instance of class 0x302 that is asked.
TEST_F(DiagnosticModeTest, ALocalSlavesBlockTellsWhetherItsOutputsRun)
{
    ASSERT_NO_FATAL_FAILURE(startModule(54));
    CAppParamGroup* slave = addNode(QStringLiteral("SLAVE_1"), userkeys::kLocalSlaveAlias);
    AddUnsigned(slave, userkeys::kConnectionId, 9);
    // The block: a leading word, then 182 bytes; the output status at 24.
    auto block = [](quint16 outputStatus) {
        QByteArray bytes = le16(0) + QByteArray(182, '\0');
        // The offset counts from after the leading word, so status byte 24 is byte 26 of the
        // block. The status 0x0100 has a zero low byte, which shows that the high byte is looked
        // at too.
        bytes[2 + 24] = char(outputStatus & 0xFF);
        bytes[2 + 25] = char(outputStatus >> 8);
        return bytes;
    };
    const struct
    {
        const char* label;
        std::string command;
        int expected;
    } cases[] = {
        {"outputs running", "attr class=0x302 instance=9 attribute=all hex=" + hexOf(block(0)), 2},
        {"an output status", "attr class=0x302 instance=9 attribute=all hex=" + hexOf(block(0x0100)), 3},
        {"no answer", "fail service=0x01 class=0x302 instance=9 status=0x16", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        script(c.command);
        // 77 is no real state. It has to survive when the module gives no answer, since the
        // function then leaves the caller's value alone.
        int state = 77;
        ReadLocalSlaveState(slave, &state);
        EXPECT_EQ(state, c.expected);
    }
    // Without its identifier: said, and nothing asked.
    CAppParamGroup* anonymous = addNode(QStringLiteral("SLAVE_2"), userkeys::kLocalSlaveAlias);
    clearHost();
    int state = 77;
    ReadLocalSlaveState(anonymous, &state);
    EXPECT_EQ(state, 77);
    EXPECT_EQ(messagesAt(COutputInfoInterface::Error),
              QStringList{QStringLiteral("Error. Local slave identifier not found")});
}

TEST(DiagnosticModeStates, ALocalSlavesStateFollowsTheModulesTwoTables)
{
    CipProbeModuleInfo info{};
    // Connection 3 is configured and runs, and 4 is configured only. This test needs no module, as
    // the tables are filled in by hand.
    const QByteArray control = table({3, 4});
    const QByteArray health = table({3});
    // The size comes from the target field, so that field must not be larger than the 33 bytes
    // that table() returns.
    std::memcpy(info.byControlTable, control.constData(), sizeof info.byControlTable);
    std::memcpy(info.byHealthTable, health.constData(), sizeof info.byHealthTable);
    CAppParamGroup slave(QStringLiteral("SLAVE_1"));
    quint32 state = 99;
    GetLocalSlaveDiagState(&slave, &state, info);
    EXPECT_EQ(state, 99u) << "without an identifier the state stays";
    // In both tables gives 2, configured only gives 3, and in neither gives 0. Identifier 300
    // would be in byte 37, past the end of a 33-byte table, and has to count as not configured.
    const std::pair<quint32, quint32> cases[] = {{3, 2}, {4, 3}, {5, 0}, {300, 0}};
    for (const auto& [id, expected] : cases) {
        // The identifier of the previous pass has to go before the next one is added under the
        // same key.
        slave.RemoveParam(userkeys::kConnectionId);
        AddUnsigned(&slave, userkeys::kConnectionId, id);
        GetLocalSlaveDiagState(&slave, &state, info);
        EXPECT_EQ(state, expected) << id;
    }
}

} // namespace
