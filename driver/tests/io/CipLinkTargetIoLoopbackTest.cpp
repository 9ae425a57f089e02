// Class 1 through the adapter side end to end: the stack runs with adapter
// assemblies on a loopback address of its own, and a scripted originator
// (its own loopback address, UDP port 2222 there) opens an exclusive-owner
// connection, sends its output and receives the adapter's input; falling
// silent, its connection times out (code 33); closing, it gets code 54.
// The exchange is decoded by tshark when it can capture.

#include "IoTestSupport.h"

#include "../network/EpicTestSupport.h"
#include "../stack/StackTestSupport.h"

#include "TestLoopback.h"
#include "TestSupport.h"

#include "../../connections/ConnectionManager.h"
#include "../../connections/ForwardOpenCodec.h"
#include "../../connections/TargetConnections.h"
#include "../../io/TargetIo.h"
#include "../../objects/AssemblyObject.h"
#include "../../objects/DiagCounters.h"
#include "../../stack/EipStack.h"
#include "../../stack/StackState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using korvo::test::JsonMemberText;
using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace target_loopback {

using Bytes = std::vector<uint8_t>;

// Runs the adapter side against a Python process that plays the originator, so that requests,
// replies and data cross real sockets. Requests are encoded here as hex and passed to the client
// as arguments; it answers with one line for each, which the test compares with literal bytes. Run
// must have started the stack before Client is called, and it also fixes the connection ID
// sequence, so that the IDs in the replies are known beforehand. Helpers that look into the stack
// take its lock, since its threads run meanwhile.
const Bytes kOwnerPath = {0x20, 0x04, 0x24, 151, 0x2C, 150, 0x2C, 100};

std::string HexOf(const Bytes& bytes)
{
    std::string text;
    // Two hex digits and the terminating zero.
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::string OpenHex(uint16_t serial)
{
    ForwardOpenFields fields{};
    fields.timePerTick = 0x07;
    fields.timeOutTicks = 0xE9;
    // Derived from the serial so that each connection has its own ID: serial 0x0081 gives
    // 0x00440081, which appears in the reply as 81004400.
    fields.toConnectionId = 0x00440000u + serial;
    fields.connectionSerial = serial;
    fields.originatorVendorId = 0x1234;
    fields.originatorSerial = 0x89ABCDEF;
    fields.otRpi = 10000;
    fields.otNetworkParameters = 0x4000 | 10; // 4 bytes, run/idle, sequence count
    fields.toRpi = 10000;
    fields.toNetworkParameters = 0x4000 | 10; // 8 bytes, sequence count
    fields.transportTrigger = 0x01;
    // 0x54 is the Forward Open service; its reply comes back with the top bit set, as 0xD4. The
    // path names assembly 151 for the configuration, 150 for the output and 100 for the input,
    // which Run defines.
    return HexOf(EncodeConnectionManagerRequest(0x54, EncodeForwardOpenData(fields, kOwnerPath)));
}

// A close finds its connection by serial, vendor and originator serial, so these three must equal
// the ones OpenHex used.
std::string CloseHex(uint16_t serial)
{
    const ForwardCloseFields fields{0x07, 0xE9, serial, 0x1234, 0x89ABCDEF};
    return HexOf(EncodeConnectionManagerRequest(0x4E, EncodeForwardCloseData(fields, kOwnerPath)));
}

// A newline at the very end adds no empty line, so the number of lines equals the number of
// answers; empty lines in between are kept.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

uint16_t StatusIn(uint16_t localSlave)
{
    EipStackLockHolder lock;
    return DIAG_StatusIn(localSlave);
}

uint16_t TargetsInUse()
{
    EipStackLockHolder lock;
    return EIP_TargetConnectionsInUse();
}

Bytes OutputData()
{
    EipStackLockHolder lock;
    const AsmInstance* output = ASS_GetAssembly(150);
    // The four bytes are copied while the lock is held; without assembly 150 the result is empty,
    // and the comparison fails instead of following a null pointer.
    return output != nullptr ? Bytes(output->lpOutput->lpbyData, output->lpOutput->lpbyData + 4) : Bytes{};
}

class CipLinkTargetIoLoopback : public StackFixture
{
protected:
    void TearDown() override
    {
        EndStackStepByStep();
        // The adapter side is a setting outside the fixture and would otherwise stay on for later
        // tests; it is turned off after the stack has ended.
        EIP_SetAdapterSide(false);
        StackFixture::TearDown();
    }
    // A skip or a failed ASSERT in here returns from this function alone, so the caller must check
    // for both before going on.
    void Run(uint32_t localIp)
    {
        if (!korvo::test::haveProgram("python3"))
            GTEST_SKIP() << "python3 not found; the scripted originator cannot run";
        EIP_SetAdapterSide(true);
        EipInitParameters parameters{localIp, 0xFFFF0000u, 0, 5000000, 0};
        ASSERT_TRUE(EIP_Init(&parameters));
        // No devices and no connections of its own: the stack gets three assemblies, with 8 input
        // bytes, 4 output bytes and an empty configuration.
        const Bytes image = ScannerImageBytes({}, {}, 0,
                                              {{100, kAsmRoleInput, 2, 8, 1, 1, 0},
                                               {150, kAsmRoleOutput, 0, 4, 1, 1, 0},
                                               {151, kAsmRoleConfiguration, 0xFFFF, 0, 1, 1, 0}});
        ASSERT_TRUE(EIP_Configure(image.data(), static_cast<uint32_t>(image.size()), nullptr));
        ASSERT_TRUE(EIP_Online());
        ASSERT_TRUE(EIP_Start());
        ASSERT_EQ(AS_GetStackState(), MODULE_STATE_IO_RUNNING);
        // Taken after the start calls and held to the end of the function, because the stack's
        // threads may already be using the assemblies and the ID sequence.
        EipStackLockHolder lock;
        const uint8_t input[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(ASS_GetAssembly(100)->lpInput->lpbyData, input, sizeof input);
        // The next open takes 0x0401; with 0x8000 added and serial 0x0081 behind it, the ID
        // becomes 0x84010081.
        CM_SetCidSequence(0x0400);
    }
    static std::vector<std::string> Client(uint32_t localIp, uint32_t clientIp,
                                           const std::vector<std::string>& requests)
    {
        // The -B option keeps Python from writing bytecode files into the source tree.
        std::string command = "python3 -B " + std::string(KORVO_SOURCE_DIR) +
                              "/driver/tests/cip_target_client.py --timeout 5 --address " + IpText(localIp) +
                              " --bind " + IpText(clientIp);
        for (const std::string& request : requests)
            command += " " + request;
        return Lines(RunCommand(command));
    }
};

// Request and reply of the open, 5 output frames, 3 input frames.
std::vector<std::string> Exchange(uint16_t serial)
{
    // The payload begins with the 4-byte run/idle header, 01000000 for run, and the four bytes for
    // the output assembly follow.
    return {OpenHex(serial), "io-send:5:10:01000000aabbccdd", "io-receive:3"};
}

TEST_F(CipLinkTargetIoLoopback, AnOriginatorExchangesDataTimesOutAndCloses)
{
    const uint32_t localIp = OwnLoopback(0x7F6A0101);
    const uint32_t clientIp = OwnLoopback(0x7F6A0102);
    korvo::test::ScopedTempDir folder;
    const std::string file = (folder / "target-io.pcapng").string();
    // Started before the stack, so that the opening exchange is captured too. If it cannot run,
    // the exchange is still tested and the skip comes after it.
    Capture capture("host " + IpText(localIp), 40, file);
    const bool capturing = capture.Running();
    Run(localIp);
    if (IsSkipped() || HasFatalFailure())
        return;

    std::vector<std::string> lines = Client(localIp, clientIp, Exchange(0x0081));
    ASSERT_EQ(lines.size(), 3u);
    // O->T ID 0x8000 | sequence 0x401, serial; T->O the originator's; APIs
    // 10 ms; then the O->T item (send here, port 2222) and an empty T->O one.
    EXPECT_EQ(JsonMemberText(lines[0], "reply"),
              "d4000000810001848100440081003412efcdab8910270000102700000000");
    char address[9];
    std::snprintf(address, sizeof address, "%08x", localIp);
    // Item type and length are low byte first (0080 is 0x8000, 1000 is 16), but the socket address
    // inside is in network order: family 0002, port 08ae for 2222, then the address.
    EXPECT_EQ(JsonMemberText(lines[0], "items"), std::string("00801000000208ae") + address +
                                                     "0000000000000000" +
                                                     "01801000000208ae000000000000000000000000");
    EXPECT_EQ(lines[1], "{\"sent\": 5}");
    EXPECT_NE(lines[2].find("\"io\": ["), std::string::npos) << lines[2];
    // The colon before and the quote after make sure that the data is exactly these eight bytes,
    // with nothing behind them.
    EXPECT_NE(lines[2].find(":0102030405060708\""), std::string::npos) << lines[2];
    EXPECT_EQ(OutputData(), (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));

    // The originator went without closing: 41 ms after its last frame the
    // connection times out.
    ASSERT_TRUE(WaitUntil([] { return TargetsInUse() == 0; }, 5000));
    EXPECT_EQ(StatusIn(1), kTargetCodeStopped);

    // A new serial and new data tell this connection's effects from those of the first one.
    lines = Client(localIp, clientIp, {OpenHex(0x0082), "io-send:2:10:01000000a1a2a3a4", CloseHex(0x0082)});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(JsonMemberText(lines[0], "reply").substr(0, 8), "d4000000");
    EXPECT_EQ(JsonMemberText(lines[2], "reply"), "ce00000082003412efcdab890000");
    EXPECT_TRUE(WaitUntil([] { return TargetsInUse() == 0; }, 2000));
    EXPECT_EQ(StatusIn(1), kTargetCodeConnected) << "closed, nobody left on the input";
    EXPECT_EQ(OutputData(), (Bytes{0xA1, 0xA2, 0xA3, 0xA4}));

    if (!capturing)
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    // Gives the capture time to take in the last packets before it is closed.
    OsSleepMs(200);
    ASSERT_TRUE(capture.Finish());
    const std::string verbose = RunCommand("tshark -r " + file + " -V 2>/dev/null");
    EXPECT_GT(verbose.size(), 1000u) << "tshark decoded the capture";
    // The dissector writes its complaints into the decoded text, so a frame it cannot parse is
    // found by searching for them.
    EXPECT_EQ(verbose.find("Malformed"), std::string::npos);
    EXPECT_EQ(verbose.find("Expert Info (Error"), std::string::npos);
    // Selects the successful replies to Forward Open, one line for each of the two connections. A
    // field found twice is joined with a comma, so the port and address columns hold the O->T item
    // first and the T->O item second.
    const std::vector<std::string> opened =
        Lines(RunCommand("tshark -r " + file +
                         " -Y 'cip.rr == 1 && cip.sc == 0x54 && cip.genstat == 0' -T fields -E separator=';'"
                         " -e cip.cm.ot_connid -e cip.cm.to_connid -e cip.cm.otapi -e cip.cm.toapi"
                         " -e enip.sinport -e enip.sinaddr 2>/dev/null"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "0x84010081;0x00440081;10000;10000;2222,2222;" + IpText(localIp) + ",0.0.0.0");
    // Frames both ways on 2222, sequenced address items.
    const std::string frames = RunCommand("tshark -r " + file +
                                          " -Y 'udp.port == 2222 && enip.cpf.sai.connid' -T fields"
                                          " -e ip.src -e enip.cpf.sai.connid 2>/dev/null");
    // Each direction carries the ID of its own connection half: the originator sends with the ID
    // the adapter gave out, and the adapter sends with the originator's.
    EXPECT_NE(frames.find(IpText(clientIp) + "\t0x84010081"), std::string::npos) << frames;
    EXPECT_NE(frames.find(IpText(localIp) + "\t0x00440081"), std::string::npos) << frames;
}

} // namespace target_loopback
} // namespace ciplink::test
