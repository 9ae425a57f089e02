// The ping on loopback, and a ping that gets no answer inside a network
// namespace the test makes itself (skipped where namespaces are not allowed).

#include "CipProbe.h"
#include "TestLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 127.0.0.1 with its first octet in the lowest-addressed byte.
uint32_t networkOrder(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value = 0;
    static_assert(sizeof(value) == sizeof(bytes));
    __builtin_memcpy(&value, bytes, sizeof(value));
    return value;
}

// Runs `ip` with the arguments, its output discarded; true on exit code 0.
bool runIp(const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        std::vector<char*> argv;
        // By convention the first argument is the program name. The const casts are needed because
        // execvp takes non-const pointers, though it does not change the strings.
        argv.push_back(const_cast<char*>("ip"));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        // execvp finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        execvp("ip", argv.data());
        // Reached only when execvp fails, for example because `ip` is not installed. _exit ends
        // the child without running the exit handlers or flushing the output buffers it inherited
        // from the test process. The parent sees 127 and reports false.
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    // A child ended by a signal has no exit code and counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A network namespace of this test, removed with the object.
class ScopedNamespace
{
public:
    explicit ScopedNamespace(const std::string& purpose)
        : m_name(korvo::test::UniqueRunName("korvo-probe-" + purpose + "-"))
    {
        m_created = runIp({"netns", "add", m_name}) && runIp({"-n", m_name, "link", "set", "lo", "up"});
    }
    ~ScopedNamespace()
    {
        if (m_created)
            runIp({"netns", "del", m_name});
    }
    bool created() const { return m_created; }
    // Runs a command inside the namespace.
    bool run(const std::vector<std::string>& command) const
    {
        std::vector<std::string> arguments = {"netns", "exec", m_name};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return runIp(arguments);
    }
    // The place where `ip netns add` leaves the handle that setns needs.
    std::string path() const { return "/run/netns/" + m_name; }

private:
    std::string m_name;
    bool m_created = false;
};

struct PingResult
{
    uint32_t returned = 0;
    // The 0xEEEE values differ from success and from a plausible round trip, so a field the call
    // left unwritten stands out.
    uint32_t status = 0xEEEE;
    uint32_t roundTripMs = 0xEEEE;
    uint8_t ttl = 0;
    uint8_t bytesSent = 0;
    std::chrono::milliseconds took{0};
};

PingResult ping(uint32_t ip)
{
    PingResult result;
    // The steady clock does not jump when the system time is set, which the time limits in the
    // tests rely on.
    const auto start = std::chrono::steady_clock::now();
    result.returned = CipProbe_Ping(ip, &result.roundTripMs, &result.ttl, &result.bytesSent, &result.status);
    result.took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return result;
}

// Pings from a thread that has entered the namespace; false when it could
// not enter it.
bool pingInside(const ScopedNamespace& space, uint32_t ip, PingResult& result)
{
    bool entered = false;
    // setns moves only the calling thread into the namespace. Using a thread of its own leaves the
    // rest of the test process in its network, and the change ends with the thread.
    std::thread worker([&] {
        const int handle = open(space.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (handle < 0)
            return;
        entered = setns(handle, CLONE_NEWNET) == 0;
        // The handle is needed only for entering; the thread stays in the namespace after it is
        // closed.
        close(handle);
        if (entered)
            result = ping(ip);
    });
    // Both captured variables belong to the caller's side, so they may be read only after the
    // join.
    worker.join();
    return entered;
}

bool namespacesAllowed(const ScopedNamespace& space)
{
    // Creation happens in the `ip` program, while the handle is opened by this process, so its
    // access is checked separately.
    return space.created() && access(space.path().c_str(), R_OK) == 0;
}

TEST(CipProbePing, LoopbackAnswers)
{
    const PingResult result = ping(networkOrder(127, 0, 0, 1));
    // Comes before the expectations, so a host that forbids ICMP sockets skips the test instead of
    // failing it.
    if (result.status == CIPPROBE_STATUS_ICMP_OPEN_FAILED)
        GTEST_SKIP() << "neither an ICMP datagram socket nor a raw socket may be opened here";
    EXPECT_EQ(1u, result.returned);
    EXPECT_EQ(0u, result.status);
    EXPECT_EQ(32u, result.bytesSent);
    EXPECT_GT(result.ttl, 0);
    EXPECT_LT(result.roundTripMs, 1000u);
}

TEST(CipProbePing, MissingArgumentsAreStatus50002)
{
    uint32_t roundTripMs = 0;
    uint8_t ttl = 0;
    uint8_t bytesSent = 0;
    uint32_t status = 0;
    EXPECT_EQ(0u, CipProbe_Ping(0, &roundTripMs, &ttl, &bytesSent, &status));
    EXPECT_EQ(CIPPROBE_STATUS_PING_BAD_ARGUMENT, status);
    EXPECT_EQ(0u, CipProbe_Ping(networkOrder(127, 0, 0, 1), nullptr, &ttl, &bytesSent, &status));
    EXPECT_EQ(CIPPROBE_STATUS_PING_BAD_ARGUMENT, status);
    // With no place for a status, the result 0 is all that can be checked.
    EXPECT_EQ(0u, CipProbe_Ping(networkOrder(127, 0, 0, 1), &roundTripMs, &ttl, &bytesSent, nullptr));
    // Still the initial 0 after three refused calls.
    EXPECT_EQ(0u, bytesSent);
}

TEST(CipProbePing, UnansweredEchoTimesOutAfterThreeSeconds)
{
    ScopedNamespace space("silent");
    if (!namespacesAllowed(space))
        GTEST_SKIP() << "network namespaces (ip netns add) are not allowed here";
    // The namespace's own loopback answers no echo at all.
    ASSERT_TRUE(space.run({"sysctl", "-q", "-w", "net.ipv4.icmp_echo_ignore_all=1"}));
    PingResult result;
    ASSERT_TRUE(pingInside(space, networkOrder(127, 0, 0, 1), result));
    if (result.status == CIPPROBE_STATUS_ICMP_OPEN_FAILED)
        GTEST_SKIP() << "no ICMP socket may be opened in the namespace";
    EXPECT_EQ(0u, result.returned);
    EXPECT_EQ(CIPPROBE_PING_REQUEST_TIMED_OUT, result.status);
    // The limits allow 100 ms below and 600 ms above the three seconds, for rounding and a slow
    // machine.
    EXPECT_GE(result.took.count(), 2900);
    EXPECT_LT(result.took.count(), 3600);
}

TEST(CipProbePing, DatagramSocketAnswersWhereUnprivilegedPingIsAllowed)
{
    ScopedNamespace space("dgram");
    if (!namespacesAllowed(space))
        GTEST_SKIP() << "network namespaces (ip netns add) are not allowed here";
    // Allows every group in this range to open ICMP datagram sockets. The setting belongs to the
    // network namespace, so the host keeps its own. Since the sockets are now permitted, a failure
    // to open one is not skipped here.
    ASSERT_TRUE(space.run({"sysctl", "-q", "-w", "net.ipv4.ping_group_range=0 2147483647"}));
    PingResult result;
    ASSERT_TRUE(pingInside(space, networkOrder(127, 0, 0, 1), result));
    EXPECT_EQ(1u, result.returned);
    EXPECT_EQ(0u, result.status);
    // The usual Linux default. The host loopback test asks only for a value above 0, since a host
    // may be configured differently.
    EXPECT_EQ(64, result.ttl);
    EXPECT_EQ(32u, result.bytesSent);
}

TEST(CipProbePing, UnreachableAddressInsideTheNamespaceFailsAtOnce)
{
    ScopedNamespace space("unreach");
    if (!namespacesAllowed(space))
        GTEST_SKIP() << "network namespaces (ip netns add) are not allowed here";
    // Only loopback exists there: documentation addresses have no route.
    PingResult result;
    // With no route the kernel rejects the send itself, so the error arrives without waiting for
    // the three-second timeout.
    ASSERT_TRUE(pingInside(space, networkOrder(192, 0, 2, 1), result));
    EXPECT_EQ(0u, result.returned);
    EXPECT_EQ(CIPPROBE_PING_DESTINATION_NET_UNREACHABLE, result.status);
    EXPECT_LT(result.took.count(), 1000);
}

} // namespace
