// The network layer driven round by round on loopback: accepting,
// connecting, refusing, the registry's limits, binding rules and the error
// codes.

#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "../../network/Ntw.h"
#include "../../os/OsSocketCalls.h"
#include "../../network/StackLayers.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

const uint32_t kNetworkLocalIp = OwnLoopback(0x7F510201); // 127.B.2.1
constexpr uint32_t kRoundMs = 2000;

// Filled by the layer's callbacks, which capture nothing and so need a global to write to. An
// error is noted inside the callback, because later calls into the layer may change NTW_LastError.
struct Events
{
    std::vector<int32_t> accepted;
    std::vector<int32_t> connected;
    std::vector<int32_t> disconnected;
    std::vector<uint32_t> disconnectErrors;
};
Events gEvents;

// A socket of the test itself, outside the network layer.
class PeerSocket
{
public:
    explicit PeerSocket(OsSocketKind kind) : m_handle(OsNetSocket(kind, nullptr)) {}
    ~PeerSocket() { OsNetClose(m_handle); }
    int Handle() const { return m_handle; }
    // Tells which port the system chose after a bind to port 0 or a connect. The result stays 0
    // when the address query sets nothing.
    uint16_t Port() const
    {
        uint32_t address = 0;
        uint16_t port = 0;
        OsNetLocalAddress(m_handle, address, port);
        return port;
    }

private:
    int m_handle;
};

class CipLinkNetworkTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // The global outlives each test, so events of an earlier test must be dropped before new
        // ones are recorded.
        gEvents = Events{};
        StackLayers& layers = EIP_Layers();
        layers.tcpAccepted = [](int32_t handle) { gEvents.accepted.push_back(handle); };
        layers.tcpConnected = [](int32_t handle) { gEvents.connected.push_back(handle); };
        layers.tcpDisconnected = [](int32_t handle) {
            gEvents.disconnected.push_back(handle);
            gEvents.disconnectErrors.push_back(NTW_LastError());
        };
        uint32_t flag = 0;
        ASSERT_NE(USER_NetworkInit(kNetworkLocalIp, 0xFFFF0000u, &flag), 0u);
        EXPECT_EQ(flag, 1u);
    }
    void TearDown() override
    {
        // The layer is shut down before the base fixture takes down what lies beneath it.
        NTW_Exit();
        StackFixture::TearDown();
    }
    // Runs rounds until the condition holds (bounded).
    bool RoundsUntil(const std::function<bool()>& condition)
    {
        // The condition is checked before each round, so one that already holds costs no round.
        // Otherwise at most 50 rounds of 2000 / 50 = 40 ms follow, about two seconds in all.
        for (int round = 0; round < 50 && !condition(); ++round)
            NTW_Round(kRoundMs / 50);
        return condition();
    }
    static uint32_t Count(NtwList list)
    {
        // The handles themselves are dropped; the array is as large as a set can be, so the count
        // is not cut short.
        int32_t handles[kNtwMaxSetHandles];
        return NTW_Handles(list, handles, kNtwMaxSetHandles);
    }
    // The port of a new socket of the layer listening on the local address;
    // 0 when it does not listen.
    static uint16_t ListeningPort()
    {
        // Port 0 lets the system pick a free port, so tests do not collide. The handle is not
        // returned: the listening socket stays with the layer until NTW_Exit.
        const int32_t listening = NTW_TcpListen(kNetworkLocalIp, 0);
        uint32_t address = 0;
        uint16_t port = 0;
        return listening >= 0 && OsNetLocalAddress(listening, address, port) ? port : 0;
    }
};

TEST_F(CipLinkNetworkTest, AcceptsAConnectionOnAListeningSocket)
{
    const int32_t listening = NTW_TcpListen(kNetworkLocalIp, 0);
    ASSERT_GE(listening, 0);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(OsNetLocalAddress(listening, address, port));
    EXPECT_EQ(address, kNetworkLocalIp);
    PeerSocket client(OsSocketKind::Tcp);
    ASSERT_TRUE(OsNetConnect(client.Handle(), kNetworkLocalIp, port));
    // The system can finish the handshake without the layer, but the accepted callback comes from
    // a round.
    ASSERT_TRUE(RoundsUntil([] { return !gEvents.accepted.empty(); }));
    EXPECT_EQ(Count(NtwList::Established), 1u);
    uint32_t peerIp = 0;
    uint16_t peerPort = 0;
    ASSERT_TRUE(NTW_TcpPeer(gEvents.accepted[0], &peerIp, &peerPort));
    // The port the layer reports for its peer must be the client's own local port, which proves
    // that this client was accepted and not some other connection.
    EXPECT_EQ(peerPort, client.Port());
}

TEST_F(CipLinkNetworkTest, FinishedConnectMovesToEstablished)
{
    PeerSocket server(OsSocketKind::Tcp);
    ASSERT_TRUE(OsNetBind(server.Handle(), kNetworkLocalIp + 1, 0));
    ASSERT_TRUE(OsNetListen(server.Handle(), 1));
    int32_t handle = NTW_INVALID_HANDLE;
    ASSERT_TRUE(NTW_TcpConnect(kNetworkLocalIp + 1, server.Port(), &handle));
    // Even on loopback, where the handshake may be over at once, the handle stays in progress
    // until a round has noticed it. The counts then go from 1 and 0 to 0 and 1.
    EXPECT_EQ(Count(NtwList::InProgress), 1u);
    ASSERT_TRUE(RoundsUntil([] { return !gEvents.connected.empty(); }));
    EXPECT_EQ(gEvents.connected[0], handle);
    EXPECT_EQ(Count(NtwList::InProgress), 0u);
    EXPECT_EQ(Count(NtwList::Established), 1u);
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(NTW_TcpSend(handle, bytes, sizeof bytes));
    // A send of no bytes is refused with its own error and leaves the connection usable by later
    // calls.
    EXPECT_FALSE(NTW_TcpSend(handle, bytes, 0));
    EXPECT_EQ(NTW_LastError(), kNetErrorNoData);
}

bool NetworkTestNoDelay(int handle)
{
    int value = 0;
    socklen_t size = sizeof value;
    // A failed query also counts as "not set".
    return getsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0 && value != 0;
}

// Explicit requests and replies are small frames, each waited for: both
// connecting and accepted connections send them at once.
TEST_F(CipLinkNetworkTest, ConnectionsSendSmallFramesAtOnce)
{
    const uint16_t port = ListeningPort();
    ASSERT_NE(port, 0);
    int32_t connecting = NTW_INVALID_HANDLE;
    ASSERT_TRUE(NTW_TcpConnect(kNetworkLocalIp, port, &connecting));
    // The layer connects to its own listening socket, so one pair of events yields a connecting
    // and an accepted handle to check.
    ASSERT_TRUE(RoundsUntil([] { return !gEvents.accepted.empty() && !gEvents.connected.empty(); }));
    EXPECT_TRUE(NetworkTestNoDelay(connecting));
    EXPECT_TRUE(NetworkTestNoDelay(gEvents.accepted[0]));
    PeerSocket plain(OsSocketKind::Tcp);
    EXPECT_FALSE(NetworkTestNoDelay(plain.Handle())) << "the option is the layer's, not the system's default";
}

// A connection whose accepted end (ours) and peer end (the test's) both
// have small buffers, so that a peer that does not read soon fills them.
struct SmallBufferConnection
{
    // Held by pointer so that a test can close the peer early with reset() while it goes on using
    // the layer's handle.
    std::unique_ptr<PeerSocket> peer = std::make_unique<PeerSocket>(OsSocketKind::Tcp);
    int32_t handle = NTW_INVALID_HANDLE;
};

// The size is a request: Linux doubles it and applies its own minimum. The tests therefore check
// that a send was really cut short, rather than counting on 4096 bytes.
void ShrinkBuffer(int handle, int option)
{
    const int size = 4096;
    setsockopt(handle, SOL_SOCKET, option, &size, sizeof size);
}

// Frame i: u16 index, u16 length, then length bytes of (index + offset).
std::vector<uint8_t> NumberedFrame(uint16_t index)
{
    // Lengths vary from 600 to 1399, so frame ends fall at changing places in the buffers. Index 1
    // gives 600 + 37 = 637, that is a head of 01 00 7D 02 and then the bytes 01, 02, 03 and so on.
    const uint16_t length = static_cast<uint16_t>(600 + (index * 37) % 800);
    std::vector<uint8_t> frame(4 + length);
    frame[0] = static_cast<uint8_t>(index);
    frame[1] = static_cast<uint8_t>(index >> 8);
    frame[2] = static_cast<uint8_t>(length);
    frame[3] = static_cast<uint8_t>(length >> 8);
    for (uint16_t i = 0; i < length; ++i)
        frame[4 + i] = static_cast<uint8_t>(index + i);
    return frame;
}

class CipLinkNetworkSendTest : public CipLinkNetworkTest
{
protected:
    // Leaves an accepted connection with small buffers at both ends. False means that listening,
    // connecting or accepting failed.
    bool Connect(SmallBufferConnection& connection)
    {
        const uint16_t port = ListeningPort();
        if (port == 0)
            return false;
        // The receive buffer is set before the connect, because TCP settles the window scaling
        // during the handshake.
        ShrinkBuffer(connection.peer->Handle(), SO_RCVBUF);
        if (!OsNetConnect(connection.peer->Handle(), kNetworkLocalIp, port) ||
            !RoundsUntil([] { return !gEvents.accepted.empty(); }))
            return false;
        connection.handle = gEvents.accepted.back();
        // The sending end can be shrunk only now, since its handle does not exist before the
        // accept.
        ShrinkBuffer(connection.handle, SO_SNDBUF);
        return true;
    }
};

TEST_F(CipLinkNetworkSendTest, FramesCutShortByAFullSendBufferArriveWholeAndInOrder)
{
    SmallBufferConnection connection;
    ASSERT_TRUE(Connect(connection));
    const uint32_t failuresBefore = NTW_TcpFailures();
    std::vector<uint8_t> expected;
    constexpr uint16_t kFrames = 120;
    for (uint16_t index = 0; index < kFrames; ++index) {
        const std::vector<uint8_t> frame = NumberedFrame(index);
        // A send counts as taken even when the socket accepted just part of it, as the layer keeps
        // the rest. No round runs in this loop, so what is kept grows with the frames.
        ASSERT_TRUE(NTW_TcpSend(connection.handle, frame.data(), static_cast<uint32_t>(frame.size())))
            << index;
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    // Guards the test against passing for nothing. The frames make up at least 120 * 604 = 72480
    // bytes, far more than the buffer sizes asked for.
    ASSERT_GT(NTW_TcpFailures(), failuresBefore)
        << "the peer's buffers took every frame: nothing was cut short";

    // The peer starts reading; the rounds send what was kept.
    std::vector<uint8_t> received;
    uint8_t buffer[8192];
    // One thread plays both sides, so sending and reading take turns: each read opens the window a
    // little and the next round fills it again. The count bounds the loop if bytes get lost.
    for (int round = 0; round < 2000 && received.size() < expected.size(); ++round) {
        NTW_Round(5);
        long got = 0;
        while ((got = OsNetReceive(connection.peer->Handle(), buffer, sizeof buffer)) > 0)
            received.insert(received.end(), buffer, buffer + got);
    }
    // Equal sizes are required first, because the comparison below reads as many bytes from the
    // received data as were sent.
    ASSERT_EQ(received.size(), expected.size());
    size_t at = 0;
    for (uint16_t index = 0; index < kFrames; ++index) {
        const std::vector<uint8_t> frame = NumberedFrame(index);
        // Comparing frame by frame names the first frame that is cut, repeated or out of place.
        ASSERT_TRUE(std::equal(frame.begin(), frame.end(), received.begin() + static_cast<long>(at)))
            << "frame " << index << " at byte " << at;
        at += frame.size();
    }
    EXPECT_TRUE(gEvents.disconnected.empty());
    EXPECT_EQ(Count(NtwList::Established), 1u);
}

TEST_F(CipLinkNetworkSendTest, PeerThatNeverReadsIsClosedOnceTheKeptBytesReachTheLimit)
{
    SmallBufferConnection connection;
    ASSERT_TRUE(Connect(connection));
    const std::vector<uint8_t> frame = NumberedFrame(1);
    // Frame 1 has 4 + 637 = 641 bytes. The 64 extra frames add 41024 bytes on top of the limit, to
    // make up for what the two small socket buffers swallow.
    const uint32_t limitFrames = kNtwTcpUnsentLimit / static_cast<uint32_t>(frame.size()) + 64;
    uint32_t sent = 0;
    while (sent < limitFrames &&
           NTW_TcpSend(connection.handle, frame.data(), static_cast<uint32_t>(frame.size())))
        ++sent;
    // Shows that the loop ended because a send was refused and not because the frames ran out.
    ASSERT_LT(sent, limitFrames) << "every send was taken";
    EXPECT_EQ(NTW_LastError(), kNetErrorNoBuffers);
    // The peer is still open and has sent nothing, so the connection can leave the list only
    // because of the refused send.
    NTW_Round(5);
    EXPECT_EQ(Count(NtwList::Established), 0u);
}

TEST_F(CipLinkNetworkSendTest, FailureToSendTheKeptBytesClosesTheConnectionAsASendError)
{
    SmallBufferConnection connection;
    ASSERT_TRUE(Connect(connection));
    const uint32_t failuresBefore = NTW_TcpFailures();
    const std::vector<uint8_t> frame = NumberedFrame(2);
    // Frame 2 has 678 bytes, so 60 of them are 40680: enough to leave kept bytes behind, yet every
    // send must still be taken.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(NTW_TcpSend(connection.handle, frame.data(), static_cast<uint32_t>(frame.size())));
    ASSERT_GT(NTW_TcpFailures(), failuresBefore);
    // The peer goes away with unread data: the connection is reset.
    const linger reset{1, 0};
    setsockopt(connection.peer->Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    connection.peer.reset();
    ASSERT_TRUE(RoundsUntil([] { return !gEvents.disconnected.empty(); }));
    EXPECT_EQ(gEvents.disconnected[0], connection.handle);
    // Any error will do here, as a reset can show up under more than one error code.
    EXPECT_NE(gEvents.disconnectErrors[0], kNetErrorNone);
    EXPECT_EQ(Count(NtwList::Established), 0u);
}

TEST_F(CipLinkNetworkTest, RefusedConnectReportsErrorSixtyOneAndIsGoneAfterTheRound)
{
    // Bound but not listening: a connection to it is refused.
    PeerSocket closedPort(OsSocketKind::Tcp);
    // The bound socket holds the port, so no other program can start listening there while the
    // test runs.
    ASSERT_TRUE(OsNetBind(closedPort.Handle(), kNetworkLocalIp + 2, 0));
    int32_t handle = NTW_INVALID_HANDLE;
    // Starting the connect succeeds; the refusal arrives in a round and is reported through the
    // disconnected callback.
    ASSERT_TRUE(NTW_TcpConnect(kNetworkLocalIp + 2, closedPort.Port(), &handle));
    ASSERT_TRUE(RoundsUntil([] { return !gEvents.disconnected.empty(); }));
    EXPECT_EQ(gEvents.disconnected[0], handle);
    EXPECT_EQ(gEvents.disconnectErrors[0], kNetErrorConnectionRefused);
    EXPECT_TRUE(gEvents.connected.empty());
    EXPECT_EQ(Count(NtwList::InProgress), 0u);
    EXPECT_EQ(Count(NtwList::Established), 0u);
}

TEST_F(CipLinkNetworkTest, PeerClosingAnEstablishedConnectionClosesIt)
{
    // Reading is what reveals the close: the receive gives a negative result. The disconnected
    // callback writes to the same list, so whichever comes first supplies the entry checked below.
    EIP_Layers().tcpReadable = [](int32_t handle) {
        uint8_t buffer[64];
        if (NTW_TcpReceive(handle, buffer, sizeof buffer) < 0)
            gEvents.disconnectErrors.push_back(NTW_LastError());
    };
    const uint16_t port = ListeningPort();
    ASSERT_NE(port, 0);
    {
        // The inner scope closes the client once it has been accepted; without that wait the close
        // could come before the layer knows the connection.
        PeerSocket client(OsSocketKind::Tcp);
        ASSERT_TRUE(OsNetConnect(client.Handle(), kNetworkLocalIp, port));
        ASSERT_TRUE(RoundsUntil([] { return !gEvents.accepted.empty(); }));
    }
    ASSERT_TRUE(RoundsUntil([] { return !gEvents.disconnectErrors.empty(); }));
    EXPECT_EQ(gEvents.disconnectErrors[0], kNetErrorDisconnected);
    EXPECT_EQ(Count(NtwList::Established), 0u);
}

TEST_F(CipLinkNetworkTest, FullTcpRegistryClosesTheNewSocketWithError132)
{
    PeerSocket closedPort(OsSocketKind::Tcp);
    ASSERT_TRUE(OsNetBind(closedPort.Handle(), kNetworkLocalIp + 3, 0));
    // No round runs in this loop, so the refused connects are not handled yet and every one keeps
    // its node.
    for (uint32_t i = 0; i < kNtwTcpNodeCount; ++i) {
        int32_t handle = NTW_INVALID_HANDLE;
        ASSERT_TRUE(NTW_TcpConnect(kNetworkLocalIp + 3, closedPort.Port(), &handle)) << i;
    }
    const uint32_t descriptors = DescriptorCount();
    // Starts at 0 so that the check below proves the failed call wrote the invalid handle.
    int32_t handle = 0;
    EXPECT_FALSE(NTW_TcpConnect(kNetworkLocalIp + 3, closedPort.Port(), &handle));
    EXPECT_EQ(handle, NTW_INVALID_HANDLE);
    EXPECT_EQ(NTW_LastError(), kNetErrorNoListNode);
    // An unchanged number of open descriptors shows that the socket made for the refused connect
    // was closed again.
    EXPECT_EQ(DescriptorCount(), descriptors);
    // Listening sockets take their nodes from the same registry and fail too. The highest use
    // stays at the registry's size, as refused attempts do not count.
    EXPECT_EQ(NTW_TcpListen(kNetworkLocalIp, 0), NTW_INVALID_HANDLE);
    EXPECT_EQ(NTW_HighestSocketUse(), kNtwTcpNodeCount);
}

TEST_F(CipLinkNetworkTest, LimitedBroadcastAddressBindsToAnyAddress)
{
    const int32_t handle = NTW_UdpOpen(0xFFFFFFFFu, 0, UdpOwner::Io);
    ASSERT_GE(handle, 0);
    // Starts at 1, so that the 0 expected below must come from the query.
    uint32_t address = 1;
    uint16_t port = 0;
    ASSERT_TRUE(OsNetLocalAddress(handle, address, port));
    EXPECT_EQ(address, 0u);
    NTW_UdpClose(handle);
}

TEST_F(CipLinkNetworkTest, UdpRegistryHoldsSevenSockets)
{
    std::vector<int32_t> handles;
    for (uint32_t i = 0; i < kNtwUdpNodeCount; ++i) {
        handles.push_back(NTW_UdpOpenForSending(kNetworkLocalIp, UdpOwner::Io));
        ASSERT_GE(handles.back(), 0);
    }
    EXPECT_EQ(NTW_UdpOpenForSending(kNetworkLocalIp, UdpOwner::Io), NTW_INVALID_HANDLE);
    EXPECT_EQ(NTW_LastError(), kNetErrorNoListNode);
    // Closing one socket gives its node back, and the next open succeeds where the one before it
    // failed.
    NTW_UdpClose(handles[0]);
    EXPECT_GE(NTW_UdpOpenForSending(kNetworkLocalIp, UdpOwner::Io), 0);
}

TEST_F(CipLinkNetworkTest, DatagramTooLongForTheReceiveIsLost)
{
    const int32_t handle = NTW_UdpOpen(kNetworkLocalIp, 0, UdpOwner::Encapsulation);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(OsNetLocalAddress(handle, address, port));
    PeerSocket sender(OsSocketKind::Udp);
    std::vector<uint8_t> big(600, 0xAB);
    // The long datagram goes first: the test must see that it is used up by the failing receive
    // and does not block the one behind it.
    ASSERT_EQ(OsNetSendTo(sender.Handle(), big.data(), big.size(), kNetworkLocalIp, port), 600);
    ASSERT_EQ(OsNetSendTo(sender.Handle(), big.data(), 529, kNetworkLocalIp, port), 529);
    uint8_t buffer[kNtwUdpReceiveSize];
    uint32_t from = 0;
    uint16_t fromPort = 0;
    ASSERT_TRUE(WaitUntil([&] {
        OsPollEntry entry{handle, true, false, false, false, false};
        return OsNetPoll(&entry, 1, 0) > 0;
    }));
    // The result -1 has two meanings in this test: a datagram that did not fit and was dropped,
    // and, in the last call, nothing waiting.
    EXPECT_EQ(NTW_UdpReceiveFrom(handle, buffer, sizeof buffer, &from, &fromPort), -1);
    EXPECT_EQ(NTW_UdpReceiveFrom(handle, buffer, sizeof buffer, &from, &fromPort), 529);
    EXPECT_EQ(fromPort, sender.Port());
    EXPECT_EQ(NTW_UdpReceiveFrom(handle, buffer, sizeof buffer, &from, &fromPort), -1) << "nothing waiting";
}

TEST_F(CipLinkNetworkTest, JoinsAndLeavesTheDeviceMulticastGroup)
{
    const int32_t handle = NTW_UdpOpen(kNetworkLocalIp, 0, UdpOwner::Io);
    ASSERT_GE(handle, 0);
    const uint32_t group = NTW_MulticastAddress(kNetworkLocalIp, NTW_Mask());
    // Some hosts take no membership on loopback; that says nothing about the layer, so the test is
    // skipped there.
    if (!NTW_MulticastJoin(handle, group))
        GTEST_SKIP() << "this host's loopback takes no multicast membership (code " << NTW_LastError() << ")";
    EXPECT_TRUE(NTW_MulticastLeave(handle, group));
    NTW_UdpClose(handle);
}

TEST_F(CipLinkNetworkTest, WakeEndsARoundWithoutTimeOut)
{
    // The wake comes before the round, so it has to be remembered. If it were lost, the round
    // would wait without end and the test would hang.
    ASSERT_TRUE(NTW_Wake());
    EXPECT_TRUE(NTW_Round(kWaitForever));
}

TEST(CipLinkNetwork, MulticastAddressOfTheDevice)
{
    // 192.168.1.10 / 255.255.0.0 -> 239.192.34.32
    EXPECT_EQ(NTW_MulticastAddress(0xC0A8010A, 0xFFFF0000), 0xEFC02220u);
    // Host part 1: (1 - 1) & 0x3FF = 0 -> the base address.
    EXPECT_EQ(NTW_MulticastAddress(0x0A000001, 0xFFFF0000), 0xEFC00100u);
}

TEST(CipLinkNetwork, HostErrorsMapToSocketErrorCodes)
{
    struct Case
    {
        int hostError;
        uint32_t code;
    };
    // The codes are the layer's own and do not depend on the host's errno values: ECONNREFUSED is
    // 111 on Linux but must come out as 61. ECONNRESET and EPIPE share code 54, as both mean that
    // the peer is gone.
    const Case cases[] = {
        {0, 0},
        {EWOULDBLOCK, 35},
        {EINPROGRESS, 36},
        {EADDRINUSE, 48},
        {EADDRNOTAVAIL, 49},
        {ENETUNREACH, 51},
        {ECONNABORTED, 53},
        {ECONNRESET, 54},
        {EPIPE, 54},
        {ENOBUFS, 55},
        {ENOTCONN, 57},
        {ETIMEDOUT, 60},
        {ECONNREFUSED, 61},
        {EHOSTUNREACH, 65},
        {EBADF, 9},
        {EINVAL, 22},
        {EMFILE, 24},
        {ENOENT, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsNetworkErrorCode(c.hostError), c.code) << "errno " << c.hostError;
}

} // namespace
} // namespace ciplink::test
