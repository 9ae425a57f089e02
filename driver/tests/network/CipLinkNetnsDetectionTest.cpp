// Detection by a real limited broadcast (255.255.255.255) across a veth
// pair between two network namespaces that the test makes: the driver runs
// in one, a responder in the other. Skips where namespaces cannot be made;
// the namespaces are removed whatever happens.

#include "EpicTestSupport.h"
#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "CipLink.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicListIdentity.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ciplink::test {
namespace {

constexpr uint32_t kDriverIp = 0x0AD20001;    // 10.210.0.1, inside the test's namespace only
constexpr uint32_t kResponderIp = 0x0AD20002; // 10.210.0.2

// True only when the command ran and ended with exit status 0. Its output is dropped, so a failure
// shows up through the return value alone.
bool Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Answers one ListIdentity on 0.0.0.0:44818 of the namespace it entered;
// never returns.
[[noreturn]] void Respond(const std::string& nsPath)
{
    // The alarm ends the process even if a later call hangs. It is longer than the 7000 ms poll,
    // so a request that does not come normally ends in exit code 5 and not in a signal.
    alarm(8);
    const int ns = open(nsPath.c_str(), O_RDONLY);
    // The namespace is entered before the socket is made, because a socket belongs to the network
    // namespace in which it was created.
    if (ns < 0 || setns(ns, CLONE_NEWNET) != 0)
        _exit(2);
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(kEpicPort);
    if (bind(sock, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        _exit(3);
    // Descriptor 1 is the write end of the test's pipe here. The byte goes out after the bind, so
    // a broadcast sent once it has been read finds a bound socket.
    if (write(1, "r", 1) != 1) // ready
        _exit(4);
    uint8_t request[600];
    sockaddr_in peer{};
    socklen_t peerSize = sizeof peer;
    pollfd entry{sock, POLLIN, 0};
    if (poll(&entry, 1, 7000) != 1)
        _exit(5);
    const ssize_t got =
        recvfrom(sock, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&peer), &peerSize);
    // The request must be the bare encapsulation header with no data behind it.
    if (got != static_cast<ssize_t>(kEpicHeaderSize) || request[0] != kEpicCmdListIdentity)
        _exit(6);
    // The first two bytes are the little-endian vendor 0x002A = 42 that the test expects. Byte 14
    // holds the name's length and the text follows from byte 15 without a terminator.
    uint8_t values[kIdentityValuesSize] = {0x2A, 0x00, 0x0C, 0x00, 0x07, 0x00, 0x02, 0x01};
    values[14] = 8;
    std::memcpy(values + 15, "Far Away", 8);
    uint8_t reply[kMaxListIdentityReply];
    // The sender context starts at byte 12 of the encapsulation header, and the reply hands it
    // back to the requester.
    const uint32_t size = EPIC_WriteListIdentityReply(reply, request + 12, kResponderIp, values);
    sendto(sock, reply, size, 0, reinterpret_cast<sockaddr*>(&peer), peerSize);
    // _exit leaves without running the exit handlers and destructors of the test process this
    // child was forked from.
    _exit(0);
}

// SetUp builds the network and notes in m_skip why it could not. The test body moves its thread
// into the driver's namespace, and TearDown brings it back and removes what was made.
class CipLinkNetnsDetection : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // Names of this run alone; both go in TearDown, also after a failure.
        m_driverNs = korvo::test::UniqueRunName("ciplink10a-");
        m_responderNs = korvo::test::UniqueRunName("ciplink10b-");
        if (!Shell("ip netns add " + m_driverNs)) {
            m_skip = "ip netns is not allowed here";
            return;
        }
        // Set as soon as the first namespace exists, so that TearDown also cleans up after a later
        // step has failed.
        m_made = true;
        const std::string a = "ip -n " + m_driverNs + " ";
        const std::string b = "ip -n " + m_responderNs + " ";
        // The chain stops at the first failure, and its order matters: the second namespace must
        // exist before the veth peer can be moved into it, and both ends before they get
        // addresses.
        if (!Shell("ip netns add " + m_responderNs) ||
            !Shell(a + "link add va type veth peer name vb netns " + m_responderNs) ||
            !Shell(a + "addr add 10.210.0.1/24 dev va") || !Shell(b + "addr add 10.210.0.2/24 dev vb") ||
            !Shell(a + "link set va up") || !Shell(b + "link set vb up") || !Shell(a + "link set lo up") ||
            !Shell(b + "link set lo up")) {
            m_skip = "the veth pair between the namespaces could not be set up";
            return;
        }
        // Keeps a handle on the original namespace, the way back for TearDown.
        m_home = open("/proc/self/ns/net", O_RDONLY);
    }
    void TearDown() override
    {
        uint32_t status = 0;
        // The driver is shut down while the thread is still in the driver's namespace. This runs
        // for a skipped test as well.
        CipLink_Exit(&status);
        if (m_home >= 0) {
            setns(m_home, CLONE_NEWNET);
            close(m_home);
        }
        // The check matters because kill with -1 would signal every process the user may signal.
        // The test body sets the field back to -1 once it has reaped the child.
        if (m_responder > 0) {
            kill(m_responder, SIGKILL);
            waitpid(m_responder, nullptr, 0);
        }
        if (m_made) {
            Shell("ip netns del " + m_driverNs);
            Shell("ip netns del " + m_responderNs);
        }
        StackFixture::TearDown();
    }

    std::string m_driverNs;
    std::string m_responderNs;
    std::string m_skip;
    bool m_made = false;
    int m_home = -1;
    pid_t m_responder = -1;
};

TEST_F(CipLinkNetnsDetection, LimitedBroadcastReachesTheOtherNamespace)
{
    if (!m_skip.empty())
        GTEST_SKIP() << m_skip;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The fork comes before CipLink_Init, as a forked child gets a copy of the calling thread
    // alone and not of the driver's threads.
    m_responder = fork();
    ASSERT_GE(m_responder, 0);
    if (m_responder == 0) {
        dup2(ready[1], 1);
        Respond("/run/netns/" + m_responderNs);
    }
    // With the parent's copy closed, a responder that dies early leaves no writer. The poll then
    // ends at once and read gives 0, instead of waiting out the 5 seconds.
    close(ready[1]);
    pollfd entry{ready[0], POLLIN, 0};
    char byte = 0;
    ASSERT_TRUE(poll(&entry, 1, 5000) == 1 && read(ready[0], &byte, 1) == 1) << "responder did not start";
    close(ready[0]);

    // The driver's threads are made by this thread: they live in its namespace.
    const int ns = open(("/run/netns/" + m_driverNs).c_str(), O_RDONLY);
    ASSERT_GE(ns, 0);
    // setns moves the calling thread only. The descriptor is not needed after the move.
    ASSERT_EQ(setns(ns, CLONE_NEWNET), 0);
    close(ns);
    uint32_t status = 0;
    ASSERT_EQ(CipLink_Init(kDriverIp, 5000, CIPLINK_RECEIVE_MODE_SHARED, &status), 1u) << status;
    ASSERT_EQ(CipLink_StartDetection(0xFFFFFFFFu, &status), 1u) << status;
    CipLinkDetectedDevice found{};
    ASSERT_TRUE(WaitUntil(
        [&] {
            uint32_t s = 0;
            return CipLink_GetDeviceDetected(&found, &s) == 1;
        },
        5000));
    // The address is stored in network order in memory, so its bytes can be compared as 10, 210
    // and 2 on a host of either byte order.
    uint8_t address[4];
    std::memcpy(address, &found.dwIpAddress, 4);
    EXPECT_EQ(address[0], 10);
    EXPECT_EQ(address[1], 210);
    EXPECT_EQ(address[3], 2);
    EXPECT_EQ(found.wVendorId, 42);
    EXPECT_STREQ(reinterpret_cast<const char*>(found.szProductName), "Far Away");
    int exitStatus = 0;
    // The responder ends with 0 only after it has answered; codes 2 to 6 tell at which step it
    // gave up. Reaping it here also frees TearDown from killing it.
    ASSERT_EQ(waitpid(m_responder, &exitStatus, 0), m_responder);
    m_responder = -1;
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0);
}

} // namespace
} // namespace ciplink::test
