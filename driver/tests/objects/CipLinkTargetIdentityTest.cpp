// The target side end to end: an identity is given with CipLink_SetIdentity,
// the driver starts on a loopback address of its own, and a raw
// encapsulation client reads the Identity object through SendRRData. The
// exchange is also captured and decoded by tshark when it can capture.

#include "CipLink.h"
#include "TestLoopback.h"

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

} // namespace
