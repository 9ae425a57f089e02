// Wireshark's reading of what the driver sends: the Forward_Open of a
// class 3 connection and an Unconnected Send, captured on loopback.

#include "../network/EpicTestSupport.h"
#include "../stack/StackTestSupport.h"
#include "TestSupport.h"
#include "TestLoopback.h"

#include "CipLink.h"

#include "../../api/CipLinkApi.h"
#include "../../connections/OriginatorSerial.h"
#include "../../stack/AppTask.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

// Sends an Unconnected Send and a request over a class 3 connection to a test device while tshark
// records the traffic, then has tshark decode the file and compares its fields with what was asked
// for. The capture has to run before the driver starts and be finished before the file is read.
// Each query prints its fields as one line per frame, which Split cuts first into rows and then
// into columns. A last query looks for frames that tshark itself finds faulty.
const uint32_t kExplicitCaptureLocalIp = OwnLoopback(0x7F0D0001);  // 127.B.0.1
const uint32_t kExplicitCaptureDeviceIp = OwnLoopback(0x7F0D0301); // 127.B.3.1

// Empty pieces in the middle are kept, so columns hold their places: "a;;b" gives three parts. A
// separator at the very end adds none, so "a;" gives one, and empty text gives no parts at all;
// the size checks before indexing depend on this.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

class CipLinkExplicitCapture : public StackFixture
{
protected:
    // The identity lives as long as the library: a case before this one
    // may have given one, whose serial number the Forward Open would carry.
    void SetUp() override
    {
        StackFixture::SetUp();
        CipLinkApi().identitySet = false;
    }
    void TearDown() override
    {
        // This also runs after a skip or a failed assertion, when the driver may not have been
        // started, so the result of the exit is not checked. The driver is shut down before the
        // base fixture is torn down.
        uint32_t status = 0;
        CipLink_Exit(&status);
        StackFixture::TearDown();
    }
};

TEST_F(CipLinkExplicitCapture, WiresharkDecodesForwardOpenAndUnconnectedSend)
{
    korvo::test::ScopedTempDir folder;
    const std::string file = (folder / "cip.pcapng").string();
    Capture capture("host " + IpText(kExplicitCaptureDeviceIp), 6, file);
    // A machine where tshark is missing or may not capture skips the case instead of failing it.
    if (!capture.Running())
        GTEST_SKIP() << "tshark cannot capture: " << capture.Reason();
    EipDevice device("--address " + IpText(kExplicitCaptureDeviceIp) +
                     " --time-limit 30 --product-name Captured");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Init(kExplicitCaptureLocalIp, 5000, CIPLINK_RECEIVE_MODE_PER_REQUEST, &status), 1u)
        << status;

    const uint8_t name[] = {0x0E, 0x03, 0x20, 0x01, 0x24, 0x01, 0x30, 0x07};
    uint8_t reply[CIPLINK_MAX_EM_BYTES];
    uint16_t length = sizeof reply;
    uint32_t extStatus = 0;
    // An Unconnected Send to slot 0 of port 1 carrying the same request.
    const uint8_t route[] = {0x01, 0x00};
    uint8_t send[64];
    // Goes in as the room in the buffer and comes back as the length of the request built there,
    // which the send below passes on.
    uint16_t sendLength = sizeof send;
    ASSERT_EQ(CipLink_SetUnConnectedSendReq(2000, sizeof name, name, sizeof route, route, &sendLength, send,
                                            &status),
              1u);
    ASSERT_EQ(CipLink_SendReceiveEm_UnConnected(kExplicitCaptureDeviceIp, 2, sendLength, send, &length, reply,
                                                &status, &extStatus),
              1u)
        << status;
    // A class 3 connection with the default parameters.
    static const uint8_t routerPath[] = {4, 0, 0x20, 0x02, 0x24, 0x01};
    CipLinkConnectionParams parameters = EIP_DefaultConnectionParams();
    // The path begins with its length, 4 bytes, ahead of the class and instance segments; the
    // decoded Forward_Open gives the same length as 2 words.
    parameters.lpConnectionPath = routerPath;
    uint16_t handle = 0;
    ASSERT_EQ(CipLink_CreateConnection(kExplicitCaptureDeviceIp, &parameters, &handle, &status), 1u)
        << status;
    // The previous call left the length of its reply here, so the full room has to be set again.
    length = sizeof reply;
    ASSERT_EQ(
        CipLink_SendReceiveEm_Connected(handle, 2, sizeof name, name, &length, reply, &status, &extStatus),
        1u)
        << status;

    ASSERT_TRUE(capture.Finish()) << "tshark did not end cleanly";

    // The order of the -e options fixes the indexes used below: f[0] is the priority, f[5] the
    // connection serial, f[14] the path size and f[16] the instance.
    const std::string open =
        RunCommand("tshark -r " + file +
                   " -Y 'cip.service == 0x54' -T fields -E separator=';' -e cip.cm.priority "
                   "-e cip.cm.tick_time -e cip.cm.timeout_tick -e cip.cm.ot_connid -e cip.cm.to_connid -e "
                   "cip.cm.conn_serial_num "
                   "-e cip.cm.vendor -e cip.cm.orig_serial_num -e cip.cm.timeout_multiplier -e cip.cm.otrpi "
                   "-e cip.cm.torpi "
                   "-e cip.cm.ot_net_params -e cip.cm.to_net_params -e cip.cm.transport_type_trigger -e "
                   "cip.cm.connpath_size "
                   "-e cip.class -e cip.instance 2>/dev/null");
    const std::vector<std::string> rows = Split(open, '\n');
    ASSERT_FALSE(rows.empty()) << "no Forward_Open decoded";
    const std::vector<std::string> f = Split(rows[0], ';');
    ASSERT_GE(f.size(), 15u) << rows[0];
    EXPECT_EQ(f[2], "234");        // time-out ticks
    EXPECT_EQ(f[3], "0x00000000"); // O->T chosen by the target
    // Base 0 lets stoul read a field whether tshark prints it as decimal or with 0x. The serial is
    // the instance number of the connection's record, and originator explicit records are numbered
    // 152 to 279.
    const unsigned long serial = std::stoul(f[5], nullptr, 0);
    EXPECT_GE(serial, 152u);
    EXPECT_LE(serial, 279u);
    EXPECT_EQ(std::stoul(f[4], nullptr, 0) & 0xFFFFu, serial); // T->O ID ends with the serial
    EXPECT_EQ(std::stoul(f[7], nullptr, 0), OriginatorSerialNumber());
    EXPECT_EQ(f[8], "0"); // x4
    // The packet interval is given in microseconds, so this is 10 seconds in each direction.
    EXPECT_EQ(f[9], "10000000");
    EXPECT_EQ(f[10], "10000000");
    EXPECT_EQ(f[11], "0x43ff");
    EXPECT_EQ(f[12], "0x43ff");
    EXPECT_EQ(f[13], "0xa3");
    EXPECT_EQ(f[14], "2");
    // The connection path names the Message Router (class 2, instance 1).
    ASSERT_GE(f.size(), 17u) << rows[0];
    // A field found more than once in a frame is printed as a comma-separated list, and the
    // request's own path to the Connection Manager adds a class and an instance too. So the class
    // is searched for, and the instance is taken from the end of the list, where the connection
    // path's comes.
    EXPECT_NE(f[15].find("0x02"), std::string::npos) << rows[0];
    EXPECT_EQ(Split(f[16], ',').back(), "0x01") << rows[0];

    // Only frames that carry an embedded request size pass this filter, which picks out the
    // Unconnected Send.
    const std::string unconnected =
        RunCommand("tshark -r " + file +
                   " -Y 'cip.cm.msg_req_size' -T fields -E separator=';' -e cip.cm.tick_time "
                   "-e cip.cm.timeout_tick -e cip.cm.msg_req_size -e cip.cm.route_path_size -e cip.port -e "
                   "cip.linkaddress.byte "
                   "2>/dev/null");
    const std::vector<std::string> sendRows = Split(unconnected, '\n');
    ASSERT_FALSE(sendRows.empty()) << "no Unconnected Send decoded";
    const std::vector<std::string> u = Split(sendRows[0], ';');
    ASSERT_GE(u.size(), 4u) << sendRows[0];
    // The tick field is an exponent: 2 to the power 3 is 8 ms. Ticks of 4 ms would need a count of
    // 500 for 2000 ms, more than its single byte can hold.
    EXPECT_EQ(u[0], "3");   // 8 ms ticks
    EXPECT_EQ(u[1], "250"); // 250 x 8 ms: the 2000 ms asked for
    EXPECT_EQ(u[2], "8");   // the embedded request
    EXPECT_EQ(u[3], "1");   // route path words
    ASSERT_GE(u.size(), 6u) << sendRows[0];
    EXPECT_EQ(u[4], "1"); // port 1
    EXPECT_EQ(u[5], "0"); // slot 0

    // One line is printed for each frame that is malformed or marked with a warning or worse, so
    // empty output is the pass. Errors of tshark itself go to /dev/null and do not count as
    // frames.
    const std::string malformed = RunCommand("tshark -r " + file +
                                             " -Y '_ws.malformed || _ws.expert.severity >= "
                                             "warning' 2>/dev/null");
    EXPECT_TRUE(malformed.empty()) << malformed;
}

} // namespace
} // namespace ciplink::test
