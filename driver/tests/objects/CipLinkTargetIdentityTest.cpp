// The target side end to end: an identity is given with CipLink_SetIdentity,
// the driver starts on a loopback address of its own, and a raw
// encapsulation client reads the Identity object through SendRRData, and
// opens, uses and closes a class 3 connection. The exchanges are also
// captured and decoded by tshark when it can capture.

#include "CipLink.h"
#include "TestLoopback.h"

#include "../../connections/ConnectionManager.h"
#include "../../connections/ForwardOpenCodec.h"
#include "../../objects/DiagExplicit.h"
#include "../../stack/EipStack.h"
#include "wire/ByteOrder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using korvo::test::OwnLoopback;

namespace {

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char digits[3];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

std::string ClientPath()
{
    return std::string(KORVO_SOURCE_DIR) + "/driver/tests/cip_target_client.py";
}

// Output lines of a command (its standard output), the command bounded by
// its own time-outs.
std::vector<std::string> RunLines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    pclose(pipe);
    return lines;
}

// The reply hex of one client line {"reply": "..."}, or the line itself.
std::string ReplyOf(const std::string& line)
{
    const std::string key = "{\"reply\": \"";
    if (line.rfind(key, 0) != 0)
        return line;
    return line.substr(key.size(), line.size() - key.size() - 2);
}

CipLinkIdentity SampleIdentity()
{
    CipLinkIdentity identity{};
    identity.wVendorId = 0x04D2;
    identity.wDeviceType = 0x000C;
    identity.wProductCode = 0x0102;
    identity.byMajorRevision = 2;
    identity.byMinorRevision = 5;
    identity.wStatus = 0x0004;
    identity.dwSerialNumber = 0x11223344;
    const char name[] = "Korvo Scanner";
    identity.byProductNameLength = sizeof name - 1;
    std::memcpy(identity.szProductName, name, identity.byProductNameLength);
    return identity;
}

// What the Identity object answers for the sample: the status word gets
// "no I/O connection" (3) in bits 4 to 7 when the stack goes online.
const std::vector<uint8_t> kSampleAll = {0x81, 0,    0,    0,    0xD2, 0x04, 0x0C, 0x00, 0x02, 0x01, 2,
                                         5,    0x34, 0x00, 0x44, 0x33, 0x22, 0x11, 13,   'K',  'o',  'r',
                                         'v',  'o',  ' ',  'S',  'c',  'a',  'n',  'n',  'e',  'r'};
const std::vector<uint8_t> kSampleName = {0x8E, 0,   0,   0,   13,  'K', 'o', 'r', 'v',
                                          'o',  ' ', 'S', 'c', 'a', 'n', 'n', 'e', 'r'};

// The driver started with the sample identity on one loopback address.
class CipLinkTargetIdentity : public testing::Test
{
protected:
    void Start(uint32_t address)
    {
        if (!korvo::test::haveProgram("python3"))
            GTEST_SKIP() << "python3 not found; the encapsulation client cannot run";
        uint32_t status = 1;
        const CipLinkIdentity identity = SampleIdentity();
        ASSERT_EQ(CipLink_SetIdentity(&identity, &status), 1u);
        ASSERT_EQ(status, 0u);
        ASSERT_EQ(CipLink_Init(address, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status), 1u)
            << "status " << status;
        m_started = true;
    }
    void TearDown() override
    {
        if (m_started) {
            uint32_t status = 0;
            CipLink_Exit(&status);
        }
    }

    std::vector<std::string> Client(const std::string& address, const std::vector<std::string>& requests)
    {
        std::string command = "python3 -B " + ClientPath() + " --timeout 5 --address " + address;
        for (const std::string& request : requests)
            command += " " + request;
        return RunLines(command);
    }

private:
    bool m_started = false;
};

const std::vector<std::string> kRequests = {
    "010220012401",     // Get_Attributes_All, Identity instance 1
    "0e03200124013007", // Get_Attribute_Single, attribute 7 (product name)
    "0e0320012401300b", // attribute 11: not an Identity attribute
    "010220f52401",     // the TCP/IP Interface object is not served
};

TEST_F(CipLinkTargetIdentity, AClientReadsTheIdentityThatWasSet)
{
    Start(OwnLoopback(0x7F0C0001));
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::vector<std::string> replies =
        Client(korvo::test::Ipv4Text(OwnLoopback(0x7F0C0001)), kRequests);
    ASSERT_EQ(replies.size(), kRequests.size());
    EXPECT_EQ(ReplyOf(replies[0]), Hex(kSampleAll));
    EXPECT_EQ(ReplyOf(replies[1]), Hex(kSampleName));
    EXPECT_EQ(ReplyOf(replies[2]), "8e001400");
    EXPECT_EQ(ReplyOf(replies[3]), "81000500");
}

// dumpcap on the loopback interface, stopped by a signal; the first line of
// its pipe is its process ID.
class Capture
{
public:
    bool Start(const std::string& filter, const std::string& file)
    {
        const std::string command = "sh -c 'echo $$; exec dumpcap -q -i lo -f \"" + filter + "\" -w " + file +
                                    " -a duration:20' 2>&1";
        m_pipe = popen(command.c_str(), "r");
        if (m_pipe == nullptr)
            return false;
        char line[512];
        if (std::fgets(line, sizeof line, m_pipe) == nullptr)
            return false;
        m_pid = std::atoi(line);
        // dumpcap tells the file it writes once the capture runs.
        while (std::fgets(line, sizeof line, m_pipe) != nullptr) {
            if (std::strstr(line, "File:") != nullptr)
                return true;
            m_error += line;
        }
        return false;
    }
    void Stop()
    {
        if (m_pid > 0)
            kill(m_pid, SIGINT);
        m_pid = 0;
        if (m_pipe != nullptr)
            pclose(m_pipe);
        m_pipe = nullptr;
    }
    ~Capture() { Stop(); }
    const std::string& Error() const { return m_error; }

private:
    FILE* m_pipe = nullptr;
    int m_pid = 0;
    std::string m_error;
};

TEST_F(CipLinkTargetIdentity, TsharkDecodesTheIdentityExchange)
{
    if (!korvo::test::haveProgram("tshark") || !korvo::test::haveProgram("dumpcap"))
        GTEST_SKIP() << "tshark or dumpcap not found; the exchange is not decoded";
    Start(OwnLoopback(0x7F0C0002));
    if (IsSkipped() || HasFatalFailure())
        return;
    korvo::test::ScopedTempDir folder;
    const std::string file = (folder / "identity.pcapng").string();
    Capture capture;
    if (!capture.Start("host " + korvo::test::Ipv4Text(OwnLoopback(0x7F0C0002)) + " and tcp port 44818",
                       file))
        GTEST_SKIP() << "cannot capture on the loopback interface: " << capture.Error();
    const std::vector<std::string> replies =
        Client(korvo::test::Ipv4Text(OwnLoopback(0x7F0C0002)), {kRequests[0], kRequests[1]});
    // Let the last segments reach the capture before it stops.
    usleep(300 * 1000);
    capture.Stop();
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(ReplyOf(replies[0]), Hex(kSampleAll));

    const std::vector<std::string> decoded = RunLines(
        "tshark -r " + file +
        " -Y cip -T fields -E separator=, -e cip.rr -e cip.sc -e cip.genstat -e cip.id.vendor_id"
        " -e cip.id.device_type -e cip.id.product_code -e cip.id.serial_number -e cip.id.product_name"
        " 2>/dev/null");
    // Request and reply of each exchange.
    const std::vector<std::string> expected = {
        "0x00,0x01,,,,,,",
        "0x01,0x01,0x00,0x04d2,0x000c,258,0x11223344,Korvo Scanner",
        "0x00,0x0e,,,,,,",
        "0x01,0x0e,0x00,,,,,Korvo Scanner",
    };
    EXPECT_EQ(decoded, expected);
}

// A class 3 Forward Open to the message router (or Large_Forward_Open),
// and the Forward_Close of its triad, as request hex.
ciplink::ForwardOpenFields OpenFields(uint16_t serial)
{
    ciplink::ForwardOpenFields fields{};
    fields.timePerTick = 0x07;
    fields.timeOutTicks = 0xE9;
    fields.toConnectionId = 0x00550000u + serial;
    fields.connectionSerial = serial;
    fields.originatorVendorId = 0x1234;
    fields.originatorSerial = 0x89ABCDEF;
    fields.timeoutMultiplier = 1;
    fields.otRpi = 2500;
    fields.otNetworkParameters = 0x43F4;
    fields.toRpi = 2000000;
    fields.toNetworkParameters = 0x43F4;
    fields.transportTrigger = 0xA3;
    return fields;
}

std::string OpenHex(const ciplink::ForwardOpenFields& fields,
                    const std::vector<uint8_t>& path = {0x20, 0x02, 0x24, 0x01})
{
    return Hex(ciplink::EncodeConnectionManagerRequest(fields.large ? 0x5B : 0x54,
                                                       ciplink::EncodeForwardOpenData(fields, path)));
}

std::string CloseHex(uint16_t serial, const std::vector<uint8_t>& path = {0x20, 0x02, 0x24, 0x01})
{
    const ciplink::ForwardCloseFields fields{0x07, 0xE9, serial, 0x1234, 0x89ABCDEF};
    return Hex(ciplink::EncodeConnectionManagerRequest(0x4E, ciplink::EncodeForwardCloseData(fields, path)));
}

// Open, a connected Get_Attributes_All of the Identity, the same open
// again, an RPI below 2 ms, close, close again, close with a port segment.
std::vector<std::string> ConnectionRequests()
{
    ciplink::ForwardOpenFields fast = OpenFields(0x0077);
    fast.otRpi = 1500;
    return {OpenHex(OpenFields(0x0066)),
            "connected:010220012401",
            OpenHex(OpenFields(0x0066)),
            OpenHex(fast),
            CloseHex(0x0066),
            CloseHex(0x0066),
            CloseHex(0x0066, {0x01, 0x00, 0x20, 0x02, 0x24, 0x01})};
}

TEST_F(CipLinkTargetIdentity, AScannerOpensUsesAndClosesAClassThreeConnection)
{
    const uint32_t address = OwnLoopback(0x7F0C0003);
    Start(address);
    if (IsSkipped() || HasFatalFailure())
        return;
    CM_SetCidSequence(0x0200);
    const std::vector<std::string> replies = Client(korvo::test::Ipv4Text(address), ConnectionRequests());
    ASSERT_EQ(replies.size(), 7u);
    // O->T ID 0x8000 | sequence 0x201, serial; T->O the originator's; the
    // triad; API 3000 (2500 rounded up) and 2 s.
    EXPECT_EQ(ReplyOf(replies[0]), "d4000000660001826600550066003412efcdab89b80b000080841e000000");
    EXPECT_EQ(ReplyOf(replies[1]), Hex(kSampleAll)) << "the Identity through the connection";
    EXPECT_EQ(ReplyOf(replies[2]), "d4000101000166003412efcdab890200") << "the same triad";
    EXPECT_EQ(ReplyOf(replies[3]), "d4000101110177003412efcdab890200") << "RPI 1500";
    EXPECT_EQ(ReplyOf(replies[4]), "ce0000006600"
                                   "3412efcdab890000");
    EXPECT_EQ(ReplyOf(replies[5]), "ce000101070166003412efcdab890200") << "unknown triad";
    EXPECT_EQ(ReplyOf(replies[6]), "ce00040066003412efcdab890300") << "port segment";

    // The session's explicit-message record counted the seven requests it
    // served and their answers, the last one refused with 0x04.
    uint8_t record[kEmDiagRecordSize] = {};
    {
        EipStackLockHolder lock;
        ASSERT_TRUE(DIAG_EmRecord(kEmDiagFirstSessionDevice, record));
    }
    EXPECT_EQ(korvo::wire::LoadU16Le(record), 1) << "in use";
    EXPECT_EQ(korvo::wire::LoadU16Le(record + 2), 2) << "served";
    EXPECT_NE(korvo::wire::LoadU32Le(record + 10), 0u) << "the scanner's address";
    EXPECT_EQ(korvo::wire::LoadU32Le(record + 20), address) << "this node as target";
    EXPECT_EQ(korvo::wire::LoadU16Le(record + 24), 44818);
    EXPECT_EQ(korvo::wire::LoadU32Le(record + 26), 7u) << "responses sent";
    EXPECT_EQ(korvo::wire::LoadU32Le(record + 30), 7u) << "requests received";
    EXPECT_EQ(korvo::wire::LoadU16Le(record + 34), 0x04) << "the last status";

    // Scanners that go without closing: their sessions' end ends their
    // connections (and the driver's exit finds nothing left to free twice).
    for (uint16_t run = 0; run < 2; ++run) {
        const std::vector<std::string> left = Client(
            korvo::test::Ipv4Text(address), {OpenHex(OpenFields(0x0088 + run)), "connected:010220012401"});
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(ReplyOf(left[0]).substr(0, 8), "d4000000") << run;
        EXPECT_EQ(ReplyOf(left[1]), Hex(kSampleAll)) << run;
    }
}

TEST_F(CipLinkTargetIdentity, TsharkDecodesTheConnectionExchanges)
{
    if (!korvo::test::haveProgram("tshark") || !korvo::test::haveProgram("dumpcap"))
        GTEST_SKIP() << "tshark or dumpcap not found; the exchanges are not decoded";
    const uint32_t address = OwnLoopback(0x7F0C0004);
    Start(address);
    if (IsSkipped() || HasFatalFailure())
        return;
    CM_SetCidSequence(0x0200);
    korvo::test::ScopedTempDir folder;
    const std::string file = (folder / "connection.pcapng").string();
    Capture capture;
    if (!capture.Start("host " + korvo::test::Ipv4Text(address) + " and tcp port 44818", file))
        GTEST_SKIP() << "cannot capture on the loopback interface: " << capture.Error();
    const std::vector<std::string> replies = Client(korvo::test::Ipv4Text(address), ConnectionRequests());
    usleep(300 * 1000);
    capture.Stop();
    ASSERT_EQ(replies.size(), 7u);

    const std::vector<std::string> verbose = RunLines("tshark -r " + file + " -V 2>/dev/null");
    EXPECT_GT(verbose.size(), 100u) << "tshark decoded the capture";
    for (const std::string& line : verbose)
        EXPECT_EQ(line.find("Malformed"), std::string::npos) << line;
    const std::vector<std::string> decoded =
        RunLines("tshark -r " + file +
                 " -Y cip -T fields -E separator=, -E occurrence=f -e cip.rr -e cip.sc -e cip.genstat"
                 " -e cip.cm.ext_status 2>/dev/null");
    const std::vector<std::string> expected = {
        "0x00,0x54,,", "0x01,0x54,0x00,",       "0x00,0x01,,", "0x01,0x01,0x00,",
        "0x00,0x54,,", "0x01,0x54,0x01,0x0100", "0x00,0x54,,", "0x01,0x54,0x01,0x0111",
        "0x00,0x4e,,", "0x01,0x4e,0x00,",       "0x00,0x4e,,", "0x01,0x4e,0x01,0x0107",
        "0x00,0x4e,,", "0x01,0x4e,0x04,",
    };
    EXPECT_EQ(decoded, expected);
    // The successful reply as tshark reads its fields.
    const std::vector<std::string> opened =
        RunLines("tshark -r " + file +
                 " -Y 'cip.rr == 1 && cip.sc == 0x54 && cip.genstat == 0' -T fields -E separator=,"
                 " -e cip.cm.ot_connid -e cip.cm.to_connid -e cip.cm.conn_serial_num -e cip.cm.otapi"
                 " -e cip.cm.toapi 2>/dev/null");
    EXPECT_EQ(opened, (std::vector<std::string>{"0x82010066,0x00550066,0x0066,3000,2000000"}));
}

} // namespace
