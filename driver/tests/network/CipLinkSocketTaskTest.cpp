// The socket task of a running stack on loopback: connections accepted,
// made and refused on that task, the mails they give the stack, I/O
// datagrams, and sends from other threads travelling as mails.

#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "../../network/NetMail.h"
#include "../../network/Ntw.h"
#include "../../network/SocketTask.h"
#include "../../os/buffers/OsMsgQ.h"
#include "../../os/ErrorCounters.h"
#include "../../os/OsSocketCalls.h"
#include "../../stack/AppMail.h"
#include "../../stack/EipStack.h"
#include "../../os/buffers/Mail.h"
#include "../../stack/NetworkSwitch.h"
#include "../../network/StackLayers.h"
#include "../../stack/StackState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

// Runs a real stack on loopback with small hooks in place of its encapsulation and I/O layers, and
// checks how the socket task handles connections, datagrams and mails. The fixture fills the layer
// table before EIP_Init and then takes the stack online. The hooks record what they see in one
// Seen record, reached through gSeen, and the tests wait on its atomics because the work is done
// on other tasks. The last two tests do without the fixture and check that a mail which cannot be
// delivered goes back to its pool.
const uint32_t kSocketTaskLocalIp = OwnLoopback(0x7F510301); // 127.B.3.1
const uint32_t kSocketTaskPeerIp = OwnLoopback(0x7F510302);  // 127.B.3.2

// What the hooks saw; each field written by one task and read by the test.
struct Seen
{
    // -1 until the listening socket is open. OpenServer stores it after the port, so whoever sees
    // a number here can already use listeningPort.
    std::atomic<int32_t> listening{-1};
    std::atomic<uint16_t> listeningPort{0};
    // An input to the hooks, not something they saw: SetUp stores it before EIP_Init, and
    // OpenServer connects to it.
    std::atomic<uint16_t> refusedPort{0};
    std::atomic<int32_t> ioSocket{-1};
    std::atomic<int> accepted{0};
    std::atomic<uint32_t> disconnectError{0};
    std::atomic<int> responseMails{0};
    std::atomic<uint32_t> responseCommand{0};
    std::atomic<uint32_t> responseStatus{0};
    // Starts at 1 so that the 0 the refusal test expects can only have come from a received mail.
    std::atomic<uint32_t> responseLength{1};
    std::atomic<int> ioFrames{0};
    std::atomic<uint32_t> ioLength{0};
    std::atomic<uint32_t> ioSender{0};
    std::atomic<bool> wrongThread{false};
};
// The hooks capture nothing, so they find the running test's record through this pointer. It has
// to be set from before EIP_Init until after EIP_Exit.
Seen* gSeen = nullptr;

// Hooks that stand in for the encapsulation and I/O layers.
bool OpenServer(uint32_t localIp)
{
    // Port 0 lets the system pick a free one, so the number has to be read back from the socket
    // before a client can connect.
    const int32_t listening = NTW_TcpListen(localIp, 0);
    uint32_t address = 0;
    uint16_t port = 0;
    if (listening < 0 || !OsNetLocalAddress(listening, address, port))
        return false;
    gSeen->listeningPort.store(port);
    gSeen->listening.store(listening);
    // The socket number is not kept: nothing listens at the far end, and the outcome is seen in
    // Disconnected.
    int32_t outgoing = -1;
    return NTW_TcpConnect(kSocketTaskPeerIp, gSeen->refusedPort.load(), &outgoing);
}

int32_t OpenIoSocket()
{
    gSeen->ioSocket.store(NTW_UdpOpen(kSocketTaskLocalIp, 0, UdpOwner::Io));
    return gSeen->ioSocket.load();
}

void Disconnected(int32_t)
{
    // As the encapsulation layer does: the stack learns of the loss by a
    // mail with command 7 and status 1000 + the network error.
    gSeen->disconnectError.store(NTW_LastError());
    // With the pool empty no mail is posted, and the refusal test then fails in its wait for
    // responseMails.
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return;
    mail->m_wCmd = kNetCmdTcpLost;
    // Deliberately not zero: the refusal test expects length 0 in ResponseFrame, which shows that
    // a mail sent with a status loses its data length on the way.
    mail->m_dwLen = 12;
    NET_SendMail(mail, kNetworkStatusBase + NTW_LastError());
}

bool ResponseFrame(StackMail* mail)
{
    gSeen->responseCommand.store(mail->m_wCmd);
    gSeen->responseStatus.store(mail->m_dwStatus);
    gSeen->responseLength.store(mail->m_dwLen);
    // Counted last, after the fields are stored, so a test that has waited for the count reads the
    // values of that mail.
    ++gSeen->responseMails;
    return false;
}

bool IoFrame(StackMail* mail)
{
    gSeen->ioLength.store(mail->m_dwLen);
    gSeen->ioSender.store(MAIL_UdpSender(mail));
    // Last for the same reason as in ResponseFrame: length and sender are complete once the count
    // moves.
    ++gSeen->ioFrames;
    return false;
}

class CipLinkSocketTaskTest : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        gSeen = &m_seen;
        // A port that refuses: bound, never listening.
        ASSERT_TRUE(OsNetBind(m_refusing, kSocketTaskPeerIp, 0));
        uint32_t address = 0;
        uint16_t port = 0;
        ASSERT_TRUE(OsNetLocalAddress(m_refusing, address, port));
        m_seen.refusedPort.store(port);
        // The table is filled before the stack starts, as the server and I/O sockets are opened
        // through these entries while it comes up.
        StackLayers& layers = EIP_Layers();
        layers.openServerSockets = OpenServer;
        layers.ioSocket = OpenIoSocket;
        // The exchange takes the number out and leaves -1 in one step, so a second call cannot
        // close a number the system has since given to another socket.
        layers.closeIoSocket = [] { NTW_UdpClose(gSeen->ioSocket.exchange(-1)); };
        layers.tcpAccepted = [](int32_t) { ++gSeen->accepted; };
        layers.tcpDisconnected = Disconnected;
        layers.receiveResponseFrame = ResponseFrame;
        layers.receiveIoFrame = IoFrame;
        EIP_SetAdapterSide(true);
        EipInitParameters parameters{kSocketTaskLocalIp, 0xFFFF0000u, 0, 5000000, 0};
        ASSERT_TRUE(EIP_Init(&parameters));
        ASSERT_TRUE(EIP_Configure(nullptr, 0, nullptr));
        ASSERT_TRUE(EIP_Online());
    }
    void TearDown() override
    {
        // An ASSERT that stops SetUp early leaves the stack short of standby. Going offline is
        // asked for only from standby, while EIP_Exit is called in either case.
        if (AS_GetStackState() == MODULE_STATE_STANDBY) {
            EXPECT_TRUE(EIP_Offline());
        }
        EXPECT_TRUE(EIP_Exit());
        EIP_SetAdapterSide(false);
        OsNetClose(m_refusing);
        // Cleared only after EIP_Exit, because the hooks that close the I/O socket or report a
        // lost connection dereference it.
        gSeen = nullptr;
        StackFixture::TearDown();
    }

    Seen m_seen;
    // Kept open for the whole test: the bound socket holds the port, so no other program can start
    // listening on it and accept the connection meant to be refused.
    int m_refusing = OsNetSocket(OsSocketKind::Tcp, nullptr);
};

// The system can complete the client's connect before the socket task has accepted it, so the
// count is waited for rather than read at once.
TEST_F(CipLinkSocketTaskTest, AcceptsOnTheSocketTask)
{
    ASSERT_GE(m_seen.listening.load(), 0);
    const int client = OsNetSocket(OsSocketKind::Tcp, nullptr);
    ASSERT_TRUE(OsNetConnect(client, kSocketTaskLocalIp, m_seen.listeningPort.load()));
    EXPECT_TRUE(WaitUntil([this] { return m_seen.accepted.load() == 1; }));
    OsNetClose(client);
}

// Nothing is sent here: OpenServer began the connection during SetUp. Refusal is network error 61,
// and Disconnected adds the base of 1000, which gives the 1061 expected both as status and as
// extended status.
TEST_F(CipLinkSocketTaskTest, RefusedConnectionReachesTheStackAsMailSeven)
{
    ASSERT_TRUE(WaitUntil([this] { return m_seen.responseMails.load() == 1; }));
    EXPECT_EQ(m_seen.disconnectError.load(), kNetErrorConnectionRefused);
    EXPECT_EQ(m_seen.responseCommand.load(), kNetCmdTcpLost);
    EXPECT_EQ(m_seen.responseStatus.load(), 1061u);
    EXPECT_EQ(m_seen.responseLength.load(), 0u) << "a mail with a status carries no data";
    EXPECT_EQ(AS_StatusClass(m_seen.responseStatus.load()), 0x8300);
    EXPECT_EQ(AS_ExtendedStatus(m_seen.responseStatus.load()), 1061);
}

TEST_F(CipLinkSocketTaskTest, IoDatagramBecomesMailElevenAndAnOversizedOneALostMail)
{
    const int32_t ioSocket = m_seen.ioSocket.load();
    ASSERT_GE(ioSocket, 0);
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(OsNetLocalAddress(ioSocket, address, port));
    const int sender = OsNetSocket(OsSocketKind::Udp, nullptr);
    // Bound to the peer address so that the sender recorded by IoFrame can be told from the
    // stack's own address.
    ASSERT_TRUE(OsNetBind(sender, kSocketTaskPeerIp, 0));
    const std::vector<uint8_t> small(100, 0x11);
    ASSERT_EQ(OsNetSendTo(sender, small.data(), small.size(), kSocketTaskLocalIp, port), 100);
    ASSERT_TRUE(WaitUntil([this] { return m_seen.ioFrames.load() == 1; }));
    EXPECT_EQ(m_seen.ioLength.load(), 100u);
    EXPECT_EQ(m_seen.ioSender.load(), kSocketTaskPeerIp);

    // Read before the large datagram goes out, as the socket task may count it at any moment after
    // that.
    const uint8_t badStatusBefore = AS_GetErrorCounter(7);
    const std::vector<uint8_t> big(600, 0x22);
    ASSERT_EQ(OsNetSendTo(sender, big.data(), big.size(), kSocketTaskLocalIp, port), 600);
    EXPECT_TRUE(WaitUntil([&] { return AS_GetErrorCounter(7) == badStatusBefore + 1; }))
        << "the stack gets the datagram as a mail with a network status";
    // Still 1: the 600-byte datagram was counted as a bad status and never came to the I/O hook.
    EXPECT_EQ(m_seen.ioFrames.load(), 1);
    OsNetClose(sender);
}

TEST_F(CipLinkSocketTaskTest, UdpSendFromAnotherThreadTravelsAsAMail)
{
    const int receiver = OsNetSocket(OsSocketKind::Udp, nullptr);
    ASSERT_TRUE(OsNetBind(receiver, kSocketTaskPeerIp, 0));
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(OsNetLocalAddress(receiver, address, port));
    const char text[] = "list identity";
    // sizeof takes in the closing zero, so 14 bytes travel for 13 characters and the received
    // buffer can be compared as a string.
    ASSERT_TRUE(AM_PostUdpSend(EIP_SendingSocket(), kSocketTaskPeerIp, port,
                               reinterpret_cast<const uint8_t*>(text), sizeof text));
    // Polls without blocking until the datagram is there. Were it never sent, the test would fail
    // here instead of hanging in the receive call below.
    ASSERT_TRUE(WaitUntil([&] {
        OsPollEntry entry{receiver, true, false, false, false, false};
        return OsNetPoll(&entry, 1, 0) > 0;
    }));
    char buffer[64] = {};
    uint32_t from = 0;
    uint16_t fromPort = 0;
    EXPECT_EQ(OsNetReceiveFrom(receiver, buffer, sizeof buffer, from, fromPort),
              static_cast<long>(sizeof text));
    EXPECT_STREQ(buffer, text);
    // The source is the stack's address, which shows that the datagram left through the stack's
    // socket and not one of the test's.
    EXPECT_EQ(from, kSocketTaskLocalIp);
    OsNetClose(receiver);
}

TEST_F(CipLinkSocketTaskTest, UnknownNetworkEventIsCountedAndTheMailFreed)
{
    const uint8_t before = AS_GetErrorCounter(5);
    StackMail* mail = MAIL_Alloc();
    ASSERT_NE(mail, nullptr);
    // m_wCtrl selects the network event, and 99 is none that the task knows. The mail belongs to
    // the queue once it is sent, so the test must not free it.
    mail->m_wCtrl = 99;
    ASSERT_TRUE(AM_SendNetMail(mail));
    EXPECT_TRUE(WaitUntil([&] { return AS_GetErrorCounter(5) == before + 1; }));
}

// Mails sent in a burst from several threads are all handled, each taking
// its own wake-up: once the burst is over the queue's descriptor is quiet, so
// the task sleeps in poll() instead of coming round for wake-ups it already
// served, and a single later mail still wakes it.
TEST_F(CipLinkSocketTaskTest, BurstOfMailsIsDrainedAndLeavesNoWakeUpBehind)
{
    constexpr int kSenders = 4;
    constexpr int kCallsEach = 50; // 200 calls: within the queue's 256 slots
    std::atomic<int> ran{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i)
        senders.emplace_back([&ran] {
            // Not waited for: the calls pile up in the queue while the task
            // is still busy with earlier ones.
            for (int call = 0; call < kCallsEach; ++call)
                (void)SOCKET_RunOnTask([&ran] { ++ran; }, 0);
        });
    // After the joins every call has been made, so the count can only rise towards 4 * 50 = 200. A
    // call that was not queued would keep it below that and fail the wait.
    for (std::thread& sender : senders)
        sender.join();
    ASSERT_TRUE(WaitUntil([&ran] { return ran.load() == kSenders * kCallsEach; })) << ran.load();
    OsMsgQ* pipe = SOCKET_PipeQueue();
    // Both halves are needed: a wake-up left behind shows as a readable descriptor although no
    // mail is pending.
    const auto quiet = [pipe] {
        OsPollEntry entry{OS_MsgQSocket(pipe), true, false, false, false, false};
        return OS_MsgQPending(pipe) == 0 && OsNetPoll(&entry, 1, 0) == 0;
    };
    EXPECT_TRUE(WaitUntil(quiet)) << "every wake-up of the burst was taken";
    // With a time-out the call waits for the task, unlike the burst's calls with 0, so the count
    // can be read straight away as 200 + 1 = 201.
    EXPECT_TRUE(SOCKET_RunOnTask([&ran] { ++ran; }, 3000)) << "a single mail still wakes the task";
    EXPECT_EQ(ran.load(), kSenders * kCallsEach + 1);
    EXPECT_TRUE(WaitUntil(quiet));
}

// No socket task exists, so the send has to fail. The caller gives up the mail all the same:
// AM_SendNetMail frees it, and the pool shows none in use.
TEST(CipLinkNetMail, SendWithoutTheSocketTaskFreesTheMail)
{
    AS_ResetErrorCounters();
    ASSERT_TRUE(MAIL_PoolCreate());
    StackMail* mail = MAIL_Alloc();
    ASSERT_NE(mail, nullptr);
    mail->m_wCtrl = kNetEventUdpSend;
    const uint8_t before = AS_GetErrorCounter(340);
    EXPECT_FALSE(AM_SendNetMail(mail));
    EXPECT_EQ(AS_GetErrorCounter(340), before + 1);
    PoolInfo info{};
    ASSERT_TRUE(POOL_Info(MAIL_Pool(), info));
    EXPECT_EQ(info.usedCount, 0u);
    MAIL_PoolDelete();
}

TEST(CipLinkNetMail, FullQueueFreesTheMailAndTheQueueReturnsWhatItHeld)
{
    AS_ResetErrorCounters();
    ASSERT_TRUE(MAIL_PoolCreate());
    uint32_t flag = 0;
    ASSERT_NE(USER_NetworkInit(kSocketTaskLocalIp, 0xFFFF0000u, &flag), 0u);
    // The task is made but never let run: nothing empties its queue.
    ASSERT_TRUE(SOCKET_TaskStartUp(flag));
    for (uint32_t i = 0; i < kMailBufferCount; ++i) {
        StackMail* mail = MAIL_Alloc();
        ASSERT_NE(mail, nullptr) << i;
        mail->m_wCtrl = kNetEventUdpSend;
        ASSERT_TRUE(AM_SendNetMail(mail)) << i;
    }
    // The pool is empty and the queue full: one more mail, not of the pool,
    // is refused and counted.
    StackMail extra{};
    extra.m_wCtrl = kNetEventUdpSend;
    EXPECT_FALSE(AM_SendNetMail(&extra));
    EXPECT_EQ(AS_GetErrorCounter(2), 1u);
    EXPECT_EQ(AS_GetErrorCounter(340), 1u);
    // The queue still holds mails of the pool, so the task and its queue have to go before the
    // count is read and the pool deleted.
    SOCKET_TaskStop();
    NTW_Exit();
    PoolInfo info{};
    ASSERT_TRUE(POOL_Info(MAIL_Pool(), info));
    EXPECT_EQ(info.usedCount, 0u) << "deleting the queue gave its mails back";
    MAIL_PoolDelete();
}

} // namespace
} // namespace ciplink::test
