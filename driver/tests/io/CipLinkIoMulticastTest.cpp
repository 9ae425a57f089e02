// Multicast T->O data across a veth pair between two network namespaces
// that the test makes: the driver in one, the test device in the other.
// The driver joins the group the device names, receives its frames (an
// owner and a listen-only connection sharing them) and leaves the group
// when the scanner stops. Skips where namespaces cannot be made; they are
// removed whatever happens.

#include "IoTestSupport.h"

#include "../network/EpicTestSupport.h"
#include "../stack/StackTestSupport.h"

#include "TestLoopback.h"

#include "../../io/IoTables.h"
#include "../../io/OriginatorConnections.h"
#include "../../io/OriginatorRecords.h"
#include "../../stack/EipStack.h"
#include "../../stack/StackState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ciplink::test {
namespace io_multicast {

// Drives the whole stack against a separate test device over a real kernel interface, because
// group membership is read back from that interface. SetUp prepares the namespaces and leaves a
// reason in m_skip if it cannot; the test body skips on that reason, and TearDown undoes what was
// made. The test thread moves itself between the namespaces, so the order of entering, making the
// device and starting the stack decides where their sockets live. Helpers that look into the stack
// take its lock, since its threads run meanwhile.
constexpr uint32_t kDriverIp = 0x0AD30001; // 10.211.0.1, inside the test's namespace only
const char* const kDeviceAddress = "10.211.0.2";

// Both output streams are thrown away, so the exit status alone tells success; a command that
// could not be started gives false as well.
bool Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// setns moves the calling thread and no other; threads it creates afterwards begin in the
// namespace it has then.
bool Enter(const std::string& name)
{
    const int ns = open(("/run/netns/" + name).c_str(), O_RDONLY);
    if (ns < 0)
        return false;
    const bool entered = setns(ns, CLONE_NEWNET) == 0;
    // The thread's membership does not depend on the descriptor, so it can be closed whether or
    // not the move succeeded.
    close(ns);
    return entered;
}

// 0xFFFF stands for a number whose state could not be read, which keeps it apart from the state 0
// that the variable starts with.
uint16_t StateOf(uint16_t number)
{
    EipStackLockHolder lock;
    uint16_t state = 0;
    return EIP_ConnectionStateGet(number, &state) ? state : 0xFFFF;
}

std::vector<uint8_t> InputOf(uint16_t number)
{
    EipStackLockHolder lock;
    std::vector<uint8_t> data(8);
    ORI_ReadInput(number, data.data(), 8);
    return data;
}

class CipLinkIoMulticast : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        m_driverNs = korvo::test::UniqueRunName("ciplinkioa-");
        m_deviceNs = korvo::test::UniqueRunName("ciplinkiob-");
        // The first namespace doubles as the test for permission: if it fails, nothing has been
        // made and m_made stays false.
        if (!Shell("ip netns add " + m_driverNs)) {
            m_skip = "ip netns is not allowed here";
            return;
        }
        // Set before the remaining steps, so that TearDown removes the namespaces even if the
        // setup breaks off halfway.
        m_made = true;
        const std::string a = "ip -n " + m_driverNs + " ";
        const std::string b = "ip -n " + m_deviceNs + " ";
        if (!Shell("ip netns add " + m_deviceNs) ||
            !Shell(a + "link add va type veth peer name vb netns " + m_deviceNs) ||
            !Shell(a + "addr add 10.211.0.1/24 dev va") || !Shell(b + "addr add 10.211.0.2/24 dev vb") ||
            !Shell(a + "link set va up") || !Shell(b + "link set vb up") || !Shell(a + "link set lo up") ||
            !Shell(b + "link set lo up") || !Shell(b + "route add 224.0.0.0/4 dev vb") ||
            !Shell(a + "route add 224.0.0.0/4 dev va")) {
            m_skip = "the veth pair between the namespaces could not be set up";
            return;
        }
        // Keeps a way back to the namespace the test started in; it stays -1 when the setup was
        // skipped.
        m_home = open("/proc/self/ns/net", O_RDONLY);
    }
    void TearDown() override
    {
        // The stack and the device end before the thread goes home and the namespaces lose their
        // names.
        EndStackStepByStep();
        m_device.reset();
        if (m_home >= 0) {
            setns(m_home, CLONE_NEWNET);
            close(m_home);
        }
        // One flag covers both names: deleting a second namespace that was never made just fails,
        // and the result is ignored.
        if (m_made) {
            Shell("ip netns del " + m_driverNs);
            Shell("ip netns del " + m_deviceNs);
        }
        StackFixture::TearDown();
    }
    std::string Diagnosis() const
    {
        EipStackLockHolder lock;
        const IoCounters& c = IO_Counters();
        return "accepted " + std::to_string(c.framesAccepted) + " notFound " + std::to_string(c.notFound) +
               " size " + std::to_string(c.sizeMismatch) + " old " + std::to_string(c.oldSequence) + " " +
               (m_device ? m_device->Control("stats") : std::string());
    }
    // The groups the driver's interface receives.
    std::string Groups() const { return RunCommand("ip -n " + m_driverNs + " maddr show dev va"); }

    std::string m_driverNs;
    std::string m_deviceNs;
    std::string m_skip;
    bool m_made = false;
    int m_home = -1;
    std::unique_ptr<EipDevice> m_device;
};

TEST_F(CipLinkIoMulticast, TheGroupIsJoinedReceivedAndLeft)
{
    if (!m_skip.empty())
        GTEST_SKIP() << m_skip;
    // The device is made in its namespace, the driver's threads in the
    // other one: each lives where the thread that made it was.
    ASSERT_TRUE(Enter(m_deviceNs));
    m_device = std::make_unique<EipDevice>(std::string("--address ") + kDeviceAddress +
                                           " --netmask 255.255.255.0 --time-limit 60");
    ASSERT_TRUE(Enter(m_driverNs));
    ASSERT_TRUE(m_device->Ready()) << m_device->ReadyLine();
    ASSERT_NE(m_device->Control("io data hex=1122334455667788").find("true"), std::string::npos);

    ImageConnection owner;
    // The low bits are the size: 8 data bytes plus a 2-byte sequence count make 10.
    owner.netTO = 0x2000 | 10; // multicast
    owner.multiplier = 2;
    ImageConnection listener;
    listener.number = 2;
    listener.path = {0x20, 0x04, 0x24, 0x01, 0x2C, 199, 0x2C, 100};
    listener.netTO = 0x2000 | 10;
    // The listener sends no data, yet its frames still carry a 4-byte run/idle header and a 2-byte
    // sequence count, which makes 6.
    listener.netOT = 0x4000 | 6;
    listener.outputSize = 0;
    listener.multiplier = 2;
    listener.inputOffset = 8;
    const std::vector<uint8_t> image = ScannerImageBytes({{1, 0x0AD30002}}, {owner, listener});
    EipInitParameters parameters{kDriverIp, 0xFFFFFF00u, 0, 5000000, 0};
    ASSERT_TRUE(EIP_Init(&parameters));
    ASSERT_TRUE(EIP_Configure(image.data(), static_cast<uint32_t>(image.size()), nullptr));
    ASSERT_TRUE(EIP_Online());
    ASSERT_TRUE(EIP_Start());

    // A listen-only connection depends on another one that already receives the data, so the
    // second may have to try again after the first is up.
    ASSERT_TRUE(WaitUntil(
        [] { return StateOf(1) == CNXN_O_STATE_CONNECTED && StateOf(2) == CNXN_O_STATE_CONNECTED; }, 20000))
        << StateOf(1) << " " << StateOf(2) << " " << m_device->Control("stats");
    // The group is the device's choice, so it is taken from the device's own report and then
    // looked for on the driver's interface.
    const std::string stats = m_device->Control("stats");
    const std::string named = korvo::test::JsonMemberText(stats, "group");
    ASSERT_FALSE(named.empty()) << stats;
    EXPECT_NE(Groups().find(named), std::string::npos) << Groups();
    const std::vector<uint8_t> expected = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_TRUE(WaitUntil([&] { return InputOf(1) == expected && InputOf(2) == expected; }))
        << "both connections take the group's frames " << Diagnosis();
    {
        EipStackLockHolder lock;
        EXPECT_GT(IO_Counters().framesAccepted, 4u);
    }

    ASSERT_TRUE(EIP_Stop());
    EXPECT_TRUE(WaitUntil([&] { return Groups().find(named) == std::string::npos; })) << Groups();
    // Two close requests counted by the device show that both connections were closed by request
    // and not just left to time out.
    EXPECT_TRUE(WaitUntil([&] {
        return korvo::test::JsonMemberText(m_device->Control("stats"), "forward_close") == "2";
    })) << m_device->Control("stats");
}

} // namespace io_multicast
} // namespace ciplink::test
