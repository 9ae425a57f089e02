// The scanner's class 1 connections against the Python test device over
// loopback: a configuration image's connections open and carry data both
// ways (Wireshark decodes the Forward Opens and the frames), a silent
// device times out and is opened again, refusals are counted by kind,
// frames of another ID or source are dropped, an I/O port that cannot be
// had closes what the devices opened, and a class 1 connection asked for
// through the explicit call is closed and refused.

#include "IoTestSupport.h"

#include "../network/EpicTestSupport.h"
#include "../stack/StackTestSupport.h"

#include "CipLink.h"
#include "TestLoopback.h"
#include "TestSupport.h"

#include "../../connections/CcoConnectionRecord.h"
#include "../../io/IoConsumption.h"
#include "../../io/IoTables.h"
#include "../../io/OriginatorConnections.h"
#include "../../io/OriginatorRecords.h"
#include "../../io/OriginatorState.h"
#include "../../os/OsSocketCalls.h"
#include "../../stack/EipStack.h"
#include "../../stack/AppTask.h"
#include "../../stack/ScannerDevices.h"
#include "../../stack/StackState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using korvo::test::JsonMemberText;
using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace io_loopback {

using Bytes = std::vector<uint8_t>;

const uint32_t kLoopbackLocalIp = OwnLoopback(0x7F5E0201); // 127.B.2.1

// Paths to the test device's assembly connection points.
const Bytes kOwnerPath = {0x20, 0x04, 0x24, 0x01, 0x2C, 150, 0x2C, 100};
// Ends in the same input point as the owner's path, so both kinds of connection receive the same
// device data.
const Bytes kInputOnlyPath = {0x20, 0x04, 0x24, 0x01, 0x2C, 198, 0x2C, 100};

// The time limit makes the device end by itself should a test hang or stop half way.
std::string DeviceArguments(const std::string& addresses, const std::string& more = "")
{
    return "--addresses " + addresses + " --time-limit 90 " + more;
}

// Read under the stack lock: the stack task owns these.
uint16_t StateOf(uint16_t number)
{
    EipStackLockHolder lock;
    uint16_t state = 0;
    // 0xFFFF stands for a connection that is not there. A wait on a state can thus start before
    // the scanner has set its connections up.
    return EIP_ConnectionStateGet(number, &state) ? state : 0xFFFF;
}

uint16_t CodeOf(uint16_t number)
{
    EipStackLockHolder lock;
    return ORI_StatusCode(number);
}

Bytes InputOf(uint16_t number, uint16_t size)
{
    EipStackLockHolder lock;
    // Zero-filled first, so bytes the read does not deliver compare as 0.
    Bytes data(size);
    ORI_ReadInput(number, data.data(), size);
    return data;
}

IoCounters Counters()
{
    EipStackLockHolder lock;
    // Returned by value: the caller keeps a snapshot that stays put after the lock is given back.
    return IO_Counters();
}

OriginatorCounters ScannerCounters()
{
    EipStackLockHolder lock;
    return ORI_ScannerCounters();
}

uint32_t ReloadOf(uint16_t number)
{
    EipStackLockHolder lock;
    OriginatorRecord* record = ORI_GetConnection(number);
    IoConsumption* consumption = record != nullptr ? IO_FindConsumption(&record->link) : nullptr;
    // 0 means there is no consumption; a real reload is at least the extra millisecond.
    return consumption != nullptr ? consumption->reload : 0;
}

CcoConnectionRecord ParametersOf(uint16_t number)
{
    EipStackLockHolder lock;
    OriginatorRecord* record = ORI_GetConnection(number);
    // The copy is made while the lock is held, so the caller never reads the scanner's own record.
    // With no record or no parameters the caller gets an empty one.
    return record != nullptr && record->parameters != nullptr ? *record->parameters : CcoConnectionRecord{};
}

// A number the device's stats show for the device at `ip`.
uint32_t DeviceNumber(const EipDevice& device, uint32_t ip, const std::string& key)
{
    // A key that is not found gives 0xFFFFFFFF, which keeps it apart from a genuine count of 0.
    const std::string text = JsonMemberText(device.Control("stats device=" + IpText(ip)), key);
    return text.empty() ? 0xFFFFFFFF : static_cast<uint32_t>(std::stoul(text));
}

// A number of the device's I/O record.
uint32_t IoNumber(const EipDevice& device, uint32_t ip, const std::string& key)
{
    const std::string stats = device.Control("stats device=" + IpText(ip));
    // The search starts at the brace of the "io" object, six characters into the match, so a key
    // of the same name earlier in the stats is not picked up.
    const size_t io = stats.find("\"io\": {");
    const std::string text =
        io == std::string::npos ? std::string() : JsonMemberText(stats.substr(io + 6), key);
    return text.empty() ? 0xFFFFFFFF : static_cast<uint32_t>(std::stoul(text));
}

// Splits tshark's field output into one row per line and one cell per semicolon.
std::vector<std::vector<std::string>> Rows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> row;
        std::istringstream cells(line);
        std::string cell;
        // Reading up to the separator yields no cell for an empty last field: "a;b;" gives two
        // cells, not three. The checks on the malformed column, which comes last, count on this.
        while (std::getline(cells, cell, ';'))
            row.push_back(cell);
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}

// Runs the scanner against the test device. By default the stack works in real time; a test that
// needs long delays switches to hand-driven ticks before it calls Run.
class CipLinkIoLoopback : public StackFixture
{
protected:
    void TearDown() override
    {
        EndStackStepByStep();
        // The tick source is a member that goes away with the fixture, so the timers must let go
        // of it first, once the stack has ended.
        TIMER_SetTickSource(nullptr);
        StackFixture::TearDown();
    }
    // The stack started with the image and the scanner running.
    void Run(const Bytes& image)
    {
        EipInitParameters parameters{kLoopbackLocalIp, 0xFFFF0000u, 0, 5000000, 0};
        // Each step needs the one before: set up, configure, go online, start. A failed assertion
        // leaves just this function, so callers wrap Run in ASSERT_NO_FATAL_FAILURE to stop the
        // test as well.
        ASSERT_TRUE(EIP_Init(&parameters));
        ASSERT_TRUE(EIP_Configure(image.data(), static_cast<uint32_t>(image.size()), nullptr));
        ASSERT_TRUE(EIP_Online());
        ASSERT_TRUE(EIP_Start());
        ASSERT_EQ(AS_GetStackState(), MODULE_STATE_IO_RUNNING);
    }
    // Hand-driven time: ticks until the condition holds (false after
    // `ticks`), letting the device answer between them.
    bool TickUntil(const std::function<bool()>& condition, uint32_t ticks)
    {
        // The condition is checked before each step of 20 ticks, so one that already holds costs
        // no time. A limit of 200 allows ten steps.
        for (uint32_t done = 0; done < ticks; done += 20) {
            if (condition())
                return true;
            m_ticks.Tick(20);
            // The device runs in its own process on the real clock, so without a real pause the
            // stack's time would race ahead of its answers.
            OsSleepMs(1);
        }
        // One more look after the last step, whose effect the loop has not checked.
        return condition();
    }

    ManualTickSource m_ticks;
};

TEST_F(CipLinkIoLoopback, ConnectionsOfTheImageOpenAndCarryDataBothWays)
{
    const uint32_t first = OwnLoopback(0x7F5E0301);
    const uint32_t second = first + 1;
    korvo::test::ScopedTempDir folder;
    const std::string file = (folder / "io.pcapng").string();
    // The capture begins before the device and the stack, so that the Forward Opens are in the
    // file.
    Capture capture("host " + IpText(kLoopbackLocalIp), 40, file);
    // Kept for the end: without a working capture the connections are still tested, and just the
    // decoding part is skipped.
    const bool capturing = capture.Running();

    EipDevice device(DeviceArguments(IpText(first) + "-" + IpText(second)));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    ASSERT_NE(device.Control("io data hex=0102030405060708").find("true"), std::string::npos);

    ImageConnection owner;
    owner.path = kOwnerPath;
    ImageConnection inputOnly;
    inputOnly.number = 2;
    inputOnly.path = kInputOnlyPath;
    inputOnly.multiplier = 3;
    inputOnly.netOT = 0x4000 | 6; // no data, the run/idle header alone
    inputOnly.outputSize = 0;
    // Each connection has eight input bytes of its own in the scanner's image, at 0, 8 and 16. The
    // outputs of the third likewise start at 4, behind the four of the first.
    inputOnly.inputOffset = 8;
    ImageConnection other;
    other.number = 3;
    other.device = 2;
    other.path = kOwnerPath;
    other.multiplier = 7;
    other.inputOffset = 16;
    other.outputOffset = 4;
    // Two connections go to the first device and one to the second, which the close and open
    // counts further down rely on.
    ASSERT_NO_FATAL_FAILURE(Run(ScannerImageBytes({{1, first}, {2, second}}, {owner, inputOnly, other})));

    ASSERT_TRUE(WaitUntil(
        [] {
            return StateOf(1) == CNXN_O_STATE_CONNECTED && StateOf(2) == CNXN_O_STATE_CONNECTED &&
                   StateOf(3) == CNXN_O_STATE_CONNECTED;
        },
        20000))
        << StateOf(1) << " " << StateOf(2) << " " << StateOf(3) << " " << device.Control("stats");
    const Bytes expected = {1, 2, 3, 4, 5, 6, 7, 8};
    // Being connected does not mean that data has come in yet, so the input is waited for
    // separately.
    for (uint16_t number : {1, 2, 3})
        EXPECT_TRUE(WaitUntil([&] { return InputOf(number, 8) == expected; })) << number;
    EXPECT_EQ(CodeOf(1), kCodeConnected);
    {
        EipStackLockHolder lock;
        // Starts as true, so the check below fails if the call never writes its answer.
        bool inError = true;
        EXPECT_TRUE(EIP_ConnectionIsInError(1, &inError));
        EXPECT_FALSE(inError) << "data flows both ways: no status left";
    }

    // Each consumption reloads the connection's time-out: T->O RPI x
    // (4 << multiplier), plus a millisecond.
    EXPECT_EQ(ReloadOf(1), 10000u * 4 + 1000);
    EXPECT_EQ(ReloadOf(2), 10000u * 32 + 1000);
    // Multiplier 7 gives 4 << 7 = 512, so 5120000 + 1000 us.
    EXPECT_EQ(ReloadOf(3), 10000u * 512 + 1000);

    {
        const uint8_t output[4] = {0xAA, 0xBB, 0xCC, 0xDD};
        // The lock is limited to this block. It has to be free again before the wait below, as the
        // stack task needs it to send the new output.
        EipStackLockHolder lock;
        EXPECT_EQ(ORI_WriteOutput(1, output, sizeof output), 0);
    }
    EXPECT_TRUE(WaitUntil([&] {
        return device.Control("stats device=" + IpText(first)).find("\"last_o2t_data\": \"aabbccdd\"") !=
               std::string::npos;
    })) << device.Control("stats device=" + IpText(first));

    // Stopping the scanner closes every connection.
    ASSERT_TRUE(EIP_Stop());
    // The device's own counters show that the closes arrived, which the scanner's state alone
    // would not.
    EXPECT_TRUE(WaitUntil([&] {
        return DeviceNumber(device, first, "forward_close") == 2 &&
               DeviceNumber(device, second, "forward_close") == 1;
    })) << device.Control("stats");
    EXPECT_EQ(IoNumber(device, first, "connections"), 0u);

    if (!capturing)
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    // The capture must be complete before tshark reads the file.
    ASSERT_TRUE(capture.Finish());
    // Picks out the Forward Open requests. Three rows mean one attempt per connection, with none
    // repeated.
    const auto opens = Rows(RunCommand("tshark -r " + file +
                                       " -Y 'cip.service == 0x54' -T fields -E separator=';' -e ip.dst "
                                       "-e cip.cm.timeout_multiplier -e cip.cm.otrpi -e cip.cm.torpi "
                                       "-e cip.cm.fwo.transport -e _ws.malformed 2>/dev/null"));
    ASSERT_EQ(opens.size(), 3u);
    std::map<std::string, int> perDevice;
    for (const auto& row : opens) {
        ASSERT_GE(row.size(), 5u);
        ++perDevice[row[0]];
        EXPECT_EQ(row[2], "10000");
        EXPECT_EQ(row[3], "10000");
        EXPECT_EQ(row[4], "1") << "class 1";
        // A sound frame has an empty last field and so gives five cells; a sixth with text in it
        // marks a decoding error.
        EXPECT_TRUE(row.size() < 6 || row[5].empty()) << "malformed";
    }
    EXPECT_EQ(perDevice[IpText(first)], 2);
    EXPECT_EQ(perDevice[IpText(second)], 1);

    // The driver's frames: per connection ID, every sequence number one
    // above the last.
    const auto frames = Rows(RunCommand("tshark -r " + file +
                                        " -Y 'udp.port == 2222 && ip.src == " + IpText(kLoopbackLocalIp) +
                                        "' -T fields -E separator=';' -e enip.cpf.sai.connid "
                                        "-e enip.cpf.sai.seq -e _ws.malformed 2>/dev/null"));
    ASSERT_GT(frames.size(), 10u);
    std::map<std::string, unsigned long> last;
    for (const auto& row : frames) {
        // Connection ID and sequence number; a third cell would be the malformed mark.
        ASSERT_EQ(row.size(), 2u) << "decoded, not malformed";
        const unsigned long sequence = std::stoul(row[1]);
        // The first frame seen for an ID has nothing before it to compare with and just sets the
        // starting point.
        if (last.count(row[0]) != 0) {
            EXPECT_EQ(sequence, last[row[0]] + 1) << row[0];
        }
        last[row[0]] = sequence;
    }
    // The input-only connection counts as well: it sends no data, but its header still goes out
    // cyclically.
    EXPECT_EQ(last.size(), 3u) << "one production per connection";
}

// Eight input-only connections to one device cover the multipliers 0 to 7 in a single run.
TEST_F(CipLinkIoLoopback, EveryMultiplierGivesItsTimeOut)
{
    const uint32_t ip = OwnLoopback(0x7F5E0311);
    EipDevice device(DeviceArguments(IpText(ip)));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    std::vector<ImageConnection> connections;
    for (uint8_t multiplier = 0; multiplier < 8; ++multiplier) {
        ImageConnection connection;
        connection.number = static_cast<uint16_t>(multiplier + 1);
        connection.path = kInputOnlyPath;
        connection.multiplier = multiplier;
        connection.netOT = 0x4000 | 6;
        connection.outputSize = 0;
        // Eight bytes of input each, placed one after the other so that none overlap.
        connection.inputOffset = static_cast<uint16_t>(8 * multiplier);
        connections.push_back(connection);
    }
    ASSERT_NO_FATAL_FAILURE(Run(ScannerImageBytes({{1, ip}}, connections)));
    for (uint16_t number = 1; number <= 8; ++number) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(WaitUntil([&] { return StateOf(number) == CNXN_O_STATE_CONNECTED; }, 20000));
        // The number is the multiplier plus 1, so 4 << multiplier is the same as 1 << (number +
        // 1). Number 1 gives 10000 << 2 = 40000 and number 8 gives 10000 << 9 = 5120000, each plus
        // 1000.
        EXPECT_EQ(ReloadOf(number), (10000u << (number + 1)) + 1000);
    }
}

TEST_F(CipLinkIoLoopback, ASilentDeviceTimesOutAndIsOpenedAgain)
{
    // Set before Run, so that the stack's timers follow the hand-driven ticks from the start and
    // the long retry delay passes quickly.
    TIMER_SetTickSource(&m_ticks);
    const uint32_t ip = OwnLoopback(0x7F5E0321);
    EipDevice device(DeviceArguments(IpText(ip)));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    ImageConnection owner;
    owner.path = kOwnerPath;
    ASSERT_NO_FATAL_FAILURE(Run(ScannerImageBytes({{1, ip}}, {owner})));

    ASSERT_TRUE(TickUntil([] { return StateOf(1) == CNXN_O_STATE_CONNECTED; }, 5000)) << StateOf(1);
    // The first accepted frame has to be in before the device falls silent. Until then the
    // consumption is still on its ten second start time, and the 200 ticks below would not be
    // enough.
    ASSERT_TRUE(WaitUntil([] { return Counters().framesAccepted > 0; }));

    ASSERT_NE(device.Control("io stop").find("true"), std::string::npos);
    OsSleepMs(100); // what was on its way has arrived
    // 41 ms of the connection's time later it has timed out.
    ASSERT_TRUE(TickUntil([] { return StateOf(1) == CNXN_O_STATE_TO_CONNECT; }, 200));
    EXPECT_EQ(CodeOf(1), kCodeTimedOut);
    // The scanner counts the lost connection and the I/O side the expired consumption; one silence
    // must give exactly one of each.
    EXPECT_EQ(ScannerCounters().timeouts, 1u);
    EXPECT_EQ(Counters().timeouts, 1u);
    // The driver produces no more: the device's own watch ends its side.
    EXPECT_TRUE(WaitUntil([&] { return IoNumber(device, ip, "o2t_timeouts") == 1; }))
        << device.Control("stats");

    // A hundred passes of 100 ms later, a new Forward Open.
    ASSERT_NE(device.Control("io start").find("true"), std::string::npos);
    // The delay is 100 x 100 ms = 10000 ticks. After 9000 there must be no second open; the next
    // 3000 reach past the 10000.
    EXPECT_FALSE(TickUntil([&] { return DeviceNumber(device, ip, "forward_open") == 2; }, 9000))
        << "not before the retry delay";
    ASSERT_TRUE(TickUntil([&] { return DeviceNumber(device, ip, "forward_open") == 2; }, 3000));
    EXPECT_TRUE(TickUntil([] { return StateOf(1) == CNXN_O_STATE_CONNECTED; }, 3000));
}

// One kind of refusal: the status pair the device is told to answer with, the scanner counter that
// must rise, and an address used by this case alone.
struct Refusal
{
    const char* setting;
    uint32_t OriginatorCounters::*counter;
    uint32_t ip;
};

class CipLinkIoRefusal : public CipLinkIoLoopback, public testing::WithParamInterface<Refusal>
{
};

TEST_P(CipLinkIoRefusal, RefusalsAreCountedByKind)
{
    EipDevice device(
        DeviceArguments(IpText(GetParam().ip), std::string("--refuse-forward-open ") + GetParam().setting));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    ImageConnection owner;
    owner.path = kOwnerPath;
    ASSERT_NO_FATAL_FAILURE(Run(ScannerImageBytes({{1, GetParam().ip}}, {owner})));
    // Either counter ends the wait, so a refusal filed under the wrong kind fails at the check
    // that follows and does not run into the time limit.
    ASSERT_TRUE(WaitUntil([] {
        const OriginatorCounters counters = ScannerCounters();
        return counters.refusals + counters.unconnectedTimeouts != 0;
    }));
    EXPECT_EQ(ScannerCounters().*GetParam().counter, 1u);
    // A refusal is not final: the connection goes back to waiting for its next attempt.
    EXPECT_EQ(StateOf(1), CNXN_O_STATE_TO_CONNECT);
    EXPECT_EQ(CodeOf(1), kCodeRefused);
    const CcoConnectionRecord parameters = ParametersOf(1);
    EXPECT_EQ(parameters.byGeneralStatus, 0x01) << "the device's own status is kept";
}

// Both cases have general status 0x01; it is the extended status alone that decides between the
// two counters.
INSTANTIATE_TEST_SUITE_P(Kinds, CipLinkIoRefusal,
                         testing::Values(Refusal{"0x01/0x0100", &OriginatorCounters::refusals,
                                                 OwnLoopback(0x7F5E0331)},
                                         Refusal{"0x01/0x0204", &OriginatorCounters::unconnectedTimeouts,
                                                 OwnLoopback(0x7F5E0332)}));

// The device first sends a wrong ID, then the right ID from a wrong address, then sound frames
// again. The connection must live through all of it.
TEST_F(CipLinkIoLoopback, FramesOfAnotherIdOrSourceAreDropped)
{
    const uint32_t ip = OwnLoopback(0x7F5E0341);
    const uint32_t elsewhere = OwnLoopback(0x7F5E0342);
    EipDevice device(DeviceArguments(IpText(ip)));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    ImageConnection owner;
    owner.path = kOwnerPath;
    owner.multiplier = 7; // 5 s: the dropped frames do not end it
    ASSERT_NO_FATAL_FAILURE(Run(ScannerImageBytes({{1, ip}}, {owner})));
    ASSERT_TRUE(WaitUntil([] { return Counters().framesAccepted > 2; }, 20000));

    ASSERT_NE(device.Control("io wrong_id on=1").find("true"), std::string::npos);
    // Counted from a fresh reading at each stage. Asking for five more frames shows a steady
    // stream of drops and not a single stray one.
    const uint32_t before = Counters().notFound;
    EXPECT_TRUE(WaitUntil([&] { return Counters().notFound >= before + 5; }));
    // The ID is put right before the address is changed, so that the second stage has just one
    // thing wrong.
    ASSERT_NE(device.Control("io wrong_id on=0").find("true"), std::string::npos);
    ASSERT_NE(device.Control("io source address=" + IpText(elsewhere)).find("true"), std::string::npos);
    const uint32_t wrongIds = Counters().notFound;
    EXPECT_TRUE(WaitUntil([&] { return Counters().notFound >= wrongIds + 5; }))
        << "frames from another address";
    const uint32_t accepted = Counters().framesAccepted;
    ASSERT_NE(device.Control("io source address=").find("true"), std::string::npos);
    // Frames are taken again without a new open, so the dropped ones did no lasting harm to the
    // connection.
    EXPECT_TRUE(WaitUntil([&] { return Counters().framesAccepted >= accepted + 5; }));
    EXPECT_EQ(StateOf(1), CNXN_O_STATE_CONNECTED);
}

TEST_F(CipLinkIoLoopback, WithoutItsPortTheDataCannotFlowAndTheDeviceIsToldToClose)
{
    const uint32_t ip = OwnLoopback(0x7F5E0351);
    EipDevice device(DeviceArguments(IpText(ip)));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    const int squatter = OsNetSocket(OsSocketKind::Udp, nullptr);
    ASSERT_GE(squatter, 0);
    // Takes the I/O port on the scanner's own address before the stack starts. It is held to the
    // end, so later attempts cannot get it either.
    ASSERT_TRUE(OsNetBind(squatter, kLoopbackLocalIp, 2222));
    ImageConnection owner;
    owner.path = kOwnerPath;
    ASSERT_NO_FATAL_FAILURE(Run(ScannerImageBytes({{1, ip}}, {owner})));
    // The device has accepted the Forward Open and holds a connection by then; without this close
    // it would keep producing to a scanner that cannot receive.
    EXPECT_TRUE(WaitUntil([&] { return DeviceNumber(device, ip, "forward_close") >= 1; }, 20000))
        << device.Control("stats");
    EXPECT_EQ(IoNumber(device, ip, "connections"), 0u);
    EXPECT_NE(StateOf(1), CNXN_O_STATE_CONNECTED);
    // The status here comes from the driver's side, unlike a refusal, where the device's own is
    // kept.
    const CcoConnectionRecord parameters = ParametersOf(1);
    EXPECT_EQ(parameters.byGeneralStatus, 0xFB);
    EXPECT_EQ(parameters.wExtendedStatus, 0xFB05) << "the UDP parameters could not be set";
    OsNetClose(squatter);
}

// For tests through the public calls. The driver is shut down in TearDown, so this happens even
// when an assertion ends the test early.
class CipLinkIoExplicitCall : public StackFixture
{
protected:
    void TearDown() override
    {
        uint32_t status = 0;
        CipLink_Exit(&status);
        StackFixture::TearDown();
    }
};

TEST_F(CipLinkIoExplicitCall, AClassOneConnectionAskedForAsExplicitIsClosedAndRefused)
{
    const uint32_t ip = OwnLoopback(0x7F5E0361);
    EipDevice device(DeviceArguments(IpText(ip)));
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Init(OwnLoopback(0x7F5E0202), 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status), 1u);
    // The path is preceded by its length as two bytes, low byte first: 8, then the eight path
    // bytes.
    const uint8_t path[] = {8, 0, 0x20, 0x04, 0x24, 0x01, 0x2C, 150, 0x2C, 100};
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    parameters.lpConnectionPath = path;
    // Class 1 is what makes this an I/O connection; the call it is handed to below is meant for
    // explicit messages.
    parameters.byTransClass = 0x01;
    parameters.dwRPIOT = 10000;
    parameters.dwRPITO = 10000;
    parameters.wNetOTConnParam = 0x4000 | 10;
    parameters.wNetTOConnParam = 0x4000 | 10;
    uint16_t handle = 0;
    // Succeeds although the class is unsuitable, because nothing has been sent to the device yet.
    ASSERT_EQ(CipLink_CreateConnection(ip, &parameters, &handle, &status), 1u);
    // The connection opens with the first request.
    const uint8_t request[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
    uint8_t reply[CIPLINK_MAX_EM_BYTES] = {};
    // Goes in as the room in the reply buffer.
    uint16_t length = sizeof reply;
    uint32_t extStatus = 0;
    EXPECT_EQ(CipLink_SendReceiveEm_Connected(handle, 5, sizeof request, request, &length, reply, &status,
                                              &extStatus),
              0u);
    EXPECT_EQ(status, static_cast<uint32_t>(CIPLINK_STATUS_FORWARD_OPEN_REFUSED));
    // The general status 0x01 is in the upper half and the extended status 0x0103 in the lower.
    EXPECT_EQ(extStatus, 0x00010103u) << "transport class not supported";
    // The device itself agreed to the open, so the driver must close what it then turns down.
    EXPECT_TRUE(WaitUntil([&] { return DeviceNumber(device, ip, "forward_close") == 1; }))
        << device.Control("stats");
    EXPECT_EQ(DeviceNumber(device, ip, "forward_open"), 1u);
    const std::string stats = device.Control("stats device=" + IpText(ip));
    EXPECT_NE(stats.find("\"list\": []"), std::string::npos) << "the device holds nothing: " << stats;
    EXPECT_EQ(CipLink_DeleteConnection(handle, &status), 1u) << status;
    // Deleting the handle succeeds but sends no second close, so the device's count stays at 1.
    EXPECT_EQ(DeviceNumber(device, ip, "forward_close"), 1u) << "nothing was left to close";
}

} // namespace io_loopback
} // namespace ciplink::test
