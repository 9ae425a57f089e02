// Originator sessions over the running stack against the test device and
// against a scripted peer: connect, ListServices and RegisterSession,
// SendRRData and its reply, a command while one waits, a refused
// connection, error answers down to a bare header, and replies whose
// lengths do not hold.

#include "EpicTestSupport.h"
#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "CipLink.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicLayer.h"
#include "../../network/PfFrame.h"
#include "../../os/OsSocketCalls.h"
#include "../../os/buffers/Mail.h"
#include "../../stack/NetworkSwitch.h"
#include "../../network/StackLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

// Drives the originator side of the driver through real TCP connections and looks at what comes
// back up the stack. Requests go in as mails for m_device, the socket task connects and registers
// a session, and the results arrive in Capture, which appends copies to gReceived. A test waits
// for the expected count before it reads the entries. The device process plays the ordinary peer,
// and ScriptedPeer plays one whose packets are chosen byte by byte, including lengths that do not
// fit and a reply that stops halfway.
const uint32_t kEpicSessionLocalIp = OwnLoopback(0x7F0A0001); // 127.B.0.1

// A copy of the parts of a mail the tests look at, which remains valid after the stack has reused
// the mail.
struct Received
{
    uint16_t command;
    uint32_t status;
    uint8_t flag;
    uint8_t context[8];
    std::vector<uint8_t> bytes;
};

// Guards gReceived, which the stack's thread appends to while the test's thread polls it.
std::mutex gLock;
std::vector<Received> gReceived;

// Stands in the layer table as the receiver of response frames. It copies the payload because the
// mail is not kept: it returns false, and the mail's buffer must not be used afterwards.
bool Capture(StackMail* mail)
{
    Received received{mail->m_wCmd, mail->m_dwStatus, mail->m_byFlag, {}, {}};
    std::memcpy(received.context, mail->m_abySenderContext, 8);
    received.bytes.assign(mail->m_lpbyData, mail->m_lpbyData + mail->m_dwLen);
    const std::lock_guard<std::mutex> lock(gLock);
    gReceived.push_back(received);
    return false;
}

// The condition the tests wait on. Once it reaches the expected number, those entries are in place
// and can be read by index.
size_t ReceivedCount()
{
    const std::lock_guard<std::mutex> lock(gLock);
    return gReceived.size();
}

// The first originator slot as the socket task sees it between two rounds.
EpicSession OriginatorSlot()
{
    EpicSession copy;
    // A check of the EXPECT kind, because a fatal one cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(EPIC_CopyOriginatorSlot(0, copy)) << "the socket task did not answer";
    return copy;
}

class CipLinkEpicSession : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // The list is global and still holds the entries of the test before.
        gReceived.clear();
        EPIC_FillLayers(EIP_Layers());
        // The order matters: after the table is filled, so that the hook is not replaced, and
        // before CipLink_Init, so that no reply misses it.
        EIP_Layers().receiveResponseFrame = Capture;
        uint32_t status = 0;
        ASSERT_EQ(CipLink_Init(kEpicSessionLocalIp, 5000, CIPLINK_RECEIVE_MODE_SHARED, &status), 1u)
            << status;
    }
    void TearDown() override
    {
        uint32_t status = 0;
        CipLink_Exit(&status);
        StackFixture::TearDown();
    }
    void SetDevice(uint32_t ip) { ASSERT_TRUE(PostSetDevice(m_device, ip)); }
    void SendIdentityRequest(uint8_t transaction) { ASSERT_TRUE(PostIdentityRequest(m_device, transaction)); }
    // A CPF part that does not parse.
    void SendBrokenRequest()
    {
        StackMail* mail = MAIL_Alloc();
        ASSERT_NE(mail, nullptr);
        MAIL_Prepare(mail, kMailTcpReserve);
        mail->m_wCtrl = kNetEventTcpCommand;
        mail->lpDeviceParPtr = &m_device;
        mail->m_byFlag = kPfKindSendRRData;
        // The CPF part is just an item count of 0, with neither an address nor a data item. The
        // device answers it with the incorrect data status.
        mail->m_lpbyData[0] = 0;
        mail->m_lpbyData[1] = 0;
        mail->m_dwLen = 2;
        // No MAIL_Free follows, since a mail that was posted no longer belongs to the sender.
        ASSERT_TRUE(AM_SendNetMail(mail));
    }

    // Mails carry the address of this record into the stack. As a member of the fixture it lives
    // on until TearDown has shut the driver down.
    EpicDeviceRecord m_device;
};

TEST_F(CipLinkEpicSession, UnconnectedRequestGetsItsReply)
{
    const uint32_t kAddress = OwnLoopback(0x7F0A0801);
    EipDevice device("--address " + IpText(kAddress) + " --time-limit 60 --product-name Session");
    ASSERT_TRUE(device.Ready()) << device.ReadyLine();
    SetDevice(kAddress);
    SendIdentityRequest(1);
    ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 1; }));
    SendIdentityRequest(2); // on the registered session
    ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 2; }));
    for (uint8_t i = 0; i < 2; ++i) {
        const Received& reply = gReceived[i];
        EXPECT_EQ(reply.command, kNetCmdResponse);
        EXPECT_EQ(reply.status, 0u);
        EXPECT_EQ(reply.flag, kPfKindSendRRData);
        // The transaction number travels in the first context byte and comes back with the reply,
        // which is how replies are told apart here.
        EXPECT_EQ(reply.context[0], i + 1);
        EXPECT_EQ(reply.context[7], 0xC7);
        // A copy, because the frame parser takes a pointer to bytes it may write.
        std::vector<uint8_t> cpf = reply.bytes;
        PfFrame frame;
        PF_StartReceive(frame, nullptr, cpf.data(), static_cast<uint32_t>(cpf.size()));
        ASSERT_TRUE(PF_UnEncapsuleFrame(frame));
        // 0x81 is service 0x01 with the reply bit 0x80 set; the general status is two bytes
        // further on.
        EXPECT_EQ(frame.lpBufCurrentPtr[0], 0x81);
        EXPECT_EQ(frame.lpBufCurrentPtr[2], 0x00) << "general status";
    }
    const std::string stats = device.Control("stats");
    // Two requests but one session: the second request used the session the first one opened.
    EXPECT_NE(stats.find("\"sessions\": 1"), std::string::npos) << stats;
    EXPECT_EQ(OriginatorSlot().wState, kEpicStateRegistered);
}

TEST_F(CipLinkEpicSession, CommandWhileOneWaitsReturnsAtOnce)
{
    const uint32_t kAddress = OwnLoopback(0x7F0A0802);
    // A slow device: the first request still waits for its session and
    // reply when the second is posted, however busy the machine.
    EipDevice device("--address " + IpText(kAddress) + " --time-limit 60 --delay-ms 300");
    ASSERT_TRUE(device.Ready());
    SetDevice(kAddress);
    SendIdentityRequest(1);
    SendIdentityRequest(2);
    ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 2; }));
    // The refusal overtakes the reply. Entry 0 belongs to request 2, turned away while request 1
    // was waiting, and entry 1 is the answer to request 1.
    EXPECT_EQ(gReceived[0].status, kEpicMailCommandPending);
    EXPECT_EQ(gReceived[0].command, kNetCmdRequestNotSent);
    EXPECT_EQ(gReceived[0].context[0], 2);
    EXPECT_EQ(gReceived[1].status, 0u);
    EXPECT_EQ(gReceived[1].context[0], 1);
}

TEST_F(CipLinkEpicSession, RefusedConnectionIsReportedOnce)
{
    SetDevice(OwnLoopback(0x7F0A08FE)); // nobody listens there
    SendIdentityRequest(1);
    ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 1; }));
    // Leaves time for a second report to show up, which the count below would then catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(ReceivedCount(), 1u);
    EXPECT_EQ(gReceived[0].command, kNetCmdTcpLost);
    // The status lies between the two bases, which marks a network error on this side. A status
    // sent by the peer is added to the upper base, as the test of error answers shows.
    EXPECT_GT(gReceived[0].status, kNetworkStatusBase);
    EXPECT_LT(gReceived[0].status, kEpicMailPeerStatusBase);
    const EpicSession slot = OriginatorSlot();
    EXPECT_EQ(slot.wState, kEpicStateNone);
    EXPECT_EQ(slot.hNtwHandle, -1);
}

TEST_F(CipLinkEpicSession, ErrorAnswersReachTheStackWithTheirStatus)
{
    // The device sends its error answer either in full or as a bare header. Each form has an
    // address of its own, so the two connections cannot be confused.
    const struct
    {
        const char* form;
        uint32_t address;
    } forms[] = {{"full", OwnLoopback(0x7F0A0803)}, {"header", OwnLoopback(0x7F0A0805)}};
    for (const auto& [form, address] : forms) {
        gReceived.clear();
        EipDevice device("--address " + IpText(address) + " --time-limit 60 --error-reply " + form);
        ASSERT_TRUE(device.Ready()) << device.ReadyLine();
        SetDevice(address);
        // A good request first, so that the broken one travels on a session already registered and
        // its error can only concern the data.
        SendIdentityRequest(1);
        ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 1; })) << form;
        SendBrokenRequest();
        ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 2; })) << form;
        EXPECT_EQ(gReceived[1].status, kEpicMailPeerStatusBase + kEpicStatusIncorrectData) << form;
        EXPECT_TRUE(gReceived[1].bytes.empty()) << form;
        // A bare header that carries an error status is handed on and not dropped, in contrast to
        // the bare header with status 0 in a later test.
        EXPECT_EQ(EPIC_Counters().droppedFrames, 0u) << form;
        // Clear the device so that the next form connects afresh.
        StackMail* mail = MAIL_Alloc();
        ASSERT_NE(mail, nullptr);
        mail->m_wCtrl = kNetEventClearDevice;
        mail->lpDeviceParPtr = &m_device;
        ASSERT_TRUE(AM_SendNetMail(mail));
        // The loop goes on only when the slot is free; otherwise the next form could meet the old
        // connection, whose device ends with this round.
        ASSERT_TRUE(WaitUntil([] { return OriginatorSlot().dwInUse == 0; }));
    }
}

// Takes its first argument by value, so the caller's vector stays unchanged and calls can be
// nested.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A peer that registers the session and then answers every data request
// with the next of its scripted packets. With a split, the first answer
// goes out in two parts: its first bytes at once, the rest only once the
// next request has arrived (just before that request's answer).
class ScriptedPeer
{
public:
    ScriptedPeer(uint32_t ip, std::vector<std::vector<uint8_t>> answers, size_t splitFirstAt = 0)
        : m_answers(std::move(answers)), m_splitFirstAt(splitFirstAt)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        // Lets the next peer bind the port while connections of an earlier one are still winding
        // down.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kEpicPort);
        address.sin_addr.s_addr = htonl(ip);
        m_ok = bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               listen(m_listener, 1) == 0;
        // The thread starts only when the socket listens, and from the constructor's body, when
        // the other members already have their values. A test checks Ok() before it sends.
        if (m_ok)
            m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer()
    {
        // The flag ends the thread's loops, which look at it at least every 100 ms. The listener
        // is closed after the join because the thread may still be polling it.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    bool Ok() const { return m_ok; }
    bool FirstPartSent() const { return m_firstPartSent; }

private:
    // Reads the 24-byte header first, then as many bytes as its little-endian length at offset 2
    // says: 16 00 is 22, for a packet of 46 bytes. This keeps the peer in step with the stream
    // however TCP cuts it.
    bool ReadPacket(int connection, std::vector<uint8_t>& packet)
    {
        packet.assign(24, 0);
        if (!ReadExactly(connection, packet.data(), 24))
            return false;
        const uint16_t length = static_cast<uint16_t>(packet[2] | packet[3] << 8);
        packet.resize(24u + length);
        return ReadExactly(connection, packet.data() + 24, length);
    }
    // Collects pieces until size bytes are there. False means that the connection ended or the
    // peer is being stopped; a size of 0 succeeds at once, as for a packet that is only a header.
    bool ReadExactly(int connection, uint8_t* out, size_t size)
    {
        size_t got = 0;
        while (got < size && !m_stop) {
            pollfd entry{connection, POLLIN, 0};
            if (poll(&entry, 1, 100) != 1)
                continue;
            const ssize_t n = recv(connection, out + got, size - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<size_t>(n);
        }
        return got == size;
    }
    void Serve()
    {
        int connection = -1;
        // One connection is served in the peer's life. If the peer is stopped before anyone
        // connects, the loop below is not entered either.
        while (!m_stop && connection < 0) {
            pollfd entry{m_listener, POLLIN, 0};
            if (poll(&entry, 1, 100) == 1)
                connection = accept(m_listener, nullptr, nullptr);
        }
        std::vector<uint8_t> packet;
        size_t next = 0;
        while (!m_stop && ReadPacket(connection, packet)) {
            if (packet[0] == 0x65) {
                // The session handle is fixed at 0x55, which the scripted answers repeat. Bytes 12
                // to 19 of the request are its context and go back unchanged.
                const std::vector<uint8_t> reply =
                    Join(Join(Hex("6500 0400 55000000 00000000"),
                              std::vector<uint8_t>(packet.begin() + 12, packet.begin() + 20)),
                         Hex("00000000 0100 0000"));
                send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            } else if (packet[0] == 0x6F && next < m_answers.size()) {
                // Answers are used up in order, one for each data request; a request after the
                // last gets none.
                std::vector<uint8_t> answer = m_answers[next++];
                if (answer.size() >= 20)
                    std::copy(packet.begin() + 12, packet.begin() + 20, answer.begin() + 12);
                // The held-back bytes must go out ahead of this answer, or the stream would have a
                // packet in the middle of another.
                if (!m_rest.empty())
                    send(connection, m_rest.data(), m_rest.size(), MSG_NOSIGNAL);
                m_rest.clear();
                size_t now = answer.size();
                // next has already moved on, so 1 means the first answer. A split at or beyond its
                // end is ignored and the answer goes out whole.
                if (next == 1 && m_splitFirstAt > 0 && m_splitFirstAt < answer.size()) {
                    now = m_splitFirstAt;
                    m_rest.assign(answer.begin() + static_cast<long>(now), answer.end());
                }
                // MSG_NOSIGNAL turns a send to a closed connection into an error return; a SIGPIPE
                // would end the whole test program.
                send(connection, answer.data(), now, MSG_NOSIGNAL);
                m_firstPartSent = true;
            }
        }
        if (connection >= 0)
            close(connection);
    }

    std::vector<std::vector<uint8_t>> m_answers;
    size_t m_splitFirstAt = 0;
    // Touched by the serving thread alone, so it needs no lock, unlike the two flags the test's
    // thread also uses.
    std::vector<uint8_t> m_rest;
    std::atomic<bool> m_firstPartSent{false};
    int m_listener = -1;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(CipLinkEpicSession, RepliesWhoseLengthsDoNotHoldNeverReadPast)
{
    const uint32_t kAddress = OwnLoopback(0x7F0A0804);
    const std::vector<uint8_t> reply = Hex("8100 0000 aabb");
    // Length 0x16 is 22: handle and timeout 6, item count 2, two item headers 8 and the reply's 6
    // bytes.
    const std::vector<uint8_t> good = Join(Hex("6f00 1600 55000000 00000000 0000000000000000 00000000"
                                               "00000000 0000 0200 0000 0000 b200 0600"),
                                           reply);
    // Declares 3000 bytes of data: kept up to the mail's size, the rest
    // read past, the reply refused as too long.
    std::vector<uint8_t> huge = Hex("6f00 b80b 55000000 00000000 0000000000000000 00000000");
    // b8 0b in the header is 3000, and that many bytes really follow, so the driver has to read
    // past them to find the next header.
    huge.resize(24 + 3000, 0x5A);
    // A bare header with status 0: nothing to hand on.
    const std::vector<uint8_t> bare = Hex("6f00 0000 55000000 00000000 0000000000000000 00000000");
    // Two bytes more than its data item: handed on as declared.
    const std::vector<uint8_t> longer = Join(Join(Hex("6f00 1800 55000000 00000000 0000000000000000 00000000"
                                                      "00000000 0000 0200 0000 0000 b200 0600"),
                                                  reply),
                                             Hex("0102"));
    ScriptedPeer peer(kAddress, {huge, bare, good, longer});
    ASSERT_TRUE(peer.Ok());
    SetDevice(kAddress);
    SendIdentityRequest(1);
    ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 1; }));
    EXPECT_EQ(gReceived[0].status, kEpicMailTooLong);
    EXPECT_TRUE(gReceived[0].bytes.empty());
    // Read before the next request: its bare answer may be dropped at once.
    EXPECT_EQ(EPIC_Counters().droppedFrames, 1u);
    SendIdentityRequest(2);
    // This answer produces no mail, so the drop counter is the only sign that it was read.
    ASSERT_TRUE(WaitUntil([] { return EPIC_Counters().droppedFrames == 2; }));
    SendIdentityRequest(3);
    ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 2; }))
        << "the stream is still in step after the long one";
    EXPECT_EQ(gReceived[1].status, 0u);
    // What reaches the stack starts at the item count; the interface handle and timeout have been
    // taken off, leaving 16 of the 22 bytes.
    EXPECT_EQ(gReceived[1].bytes, Join(Hex("0200 0000 0000 b200 0600"), reply));
    SendIdentityRequest(4);
    ASSERT_TRUE(WaitUntil([] { return ReceivedCount() == 3; }));
    // The header declares 0x18, or 24, bytes. Less the 6 of handle and timeout that is 18, two
    // more than the items account for.
    EXPECT_EQ(gReceived[2].bytes.size(), 18u) << "the CPF part as declared, for the frame layer to check";
}

TEST_F(CipLinkEpicSession, RequestTimedOutWhileItsReplyArrivesLeavesTheSessionInStep)
{
    const uint32_t kAddress = OwnLoopback(0x7F0A0806);
    const std::vector<uint8_t> first = Join(Hex("6f00 1600 55000000 00000000 0000000000000000 00000000"
                                                "00000000 0000 0200 0000 0000 b200 0600"),
                                            Hex("8100 0000 1111"));
    const std::vector<uint8_t> second = Join(Hex("6f00 1600 55000000 00000000 0000000000000000 00000000"
                                                 "00000000 0000 0200 0000 0000 b200 0600"),
                                             Hex("8100 0000 2222"));
    // The first reply stops after its header and six bytes of its data.
    ScriptedPeer peer(kAddress, {first, second}, 30);
    ASSERT_TRUE(peer.Ok());
    SetDevice(kAddress);
    SendIdentityRequest(1);
    ASSERT_TRUE(WaitUntil([&peer] { return peer.FirstPartSent(); }));
    // Time for the socket task to read the first part.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The request times out: the stack aborts it, and the session stays.
    StackMail* abort = MAIL_Alloc();
    ASSERT_NE(abort, nullptr);
    abort->m_wCtrl = kNetEventAbort;
    abort->m_wCmd = 1;
    abort->lpDeviceParPtr = &m_device;
    ASSERT_TRUE(AM_SendNetMail(abort));
    SendIdentityRequest(2);
    // Waits for the reply to request 2 by its context. A count of 1 could already be met by the
    // late first reply, which the peer completes just before it sends the second.
    ASSERT_TRUE(WaitUntil([] {
        const std::lock_guard<std::mutex> lock(gLock);
        return std::any_of(gReceived.begin(), gReceived.end(),
                           [](const Received& r) { return r.context[0] == 2; });
    })) << "the next request on the session gets no reply";
    // Held for the comparisons that follow, since the entries are read by index while the stack is
    // still running.
    const std::lock_guard<std::mutex> lock(gLock);
    ASSERT_EQ(gReceived.size(), 2u) << "the late reply, then the next one";
    EXPECT_EQ(gReceived[0].context[0], 1);
    // The late reply arrives complete, joined from both parts, and counts as delivered: the drop
    // counter checked below stays at 0.
    EXPECT_EQ(gReceived[0].bytes, std::vector<uint8_t>(first.begin() + 30, first.end()));
    EXPECT_EQ(gReceived[1].status, 0u);
    EXPECT_EQ(gReceived[1].command, kNetCmdResponse);
    EXPECT_EQ(gReceived[1].bytes, std::vector<uint8_t>(second.begin() + 30, second.end()));
    EXPECT_EQ(EPIC_Counters().droppedFrames, 0u);
    EXPECT_EQ(OriginatorSlot().wState, kEpicStateRegistered);
}

} // namespace
} // namespace ciplink::test
