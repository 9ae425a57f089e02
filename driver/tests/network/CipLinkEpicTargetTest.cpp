// The target side, switched on by an identity before start: list answers
// on TCP and UDP, RegisterSession checks, data requests refused for their
// length or session (also before registration), ListIdentity answered from
// the identity, and UnRegisterSession closing the connection. The module
// diagnostic object's listings, served as the stack task serves them while
// the socket task runs, show the registered session and its sockets.

#include "EpicTestSupport.h"
#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "CipLink.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicListIdentity.h"
#include "../../objects/MessageRouter.h"
#include "../../objects/ModuleDiag.h"
#include "../../objects/MrRequest.h"
#include "../../stack/EipStack.h"
#include "wire/ByteOrder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <functional>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using korvo::test::OwnLoopback;

namespace ciplink::test {
namespace {

const uint32_t kClientIp = OwnLoopback(0x7F0A0B01); // 127.B.11.1
// The stack listens on port 44818 of its own address, one per test: a
// connection the previous test closed keeps the port of its address busy.
uint32_t gStackIp = 0;

int Socket(int type)
{
    const int handle = socket(AF_INET, type, 0);
    timeval timeout{2, 0};
    setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(kClientIp);
    bind(handle, reinterpret_cast<sockaddr*>(&local), sizeof local);
    return handle;
}

sockaddr_in Stack()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kEpicPort);
    address.sin_addr.s_addr = htonl(gStackIp);
    return address;
}

class CipLinkEpicTarget : public StackFixture
{
protected:
    void SetUp() override
    {
        StackFixture::SetUp();
        // The case's line in this file: distinct for every case, where a
        // hash of the name could give two cases one address.
        const int line = testing::UnitTest::GetInstance()->current_test_info()->line();
        gStackIp = OwnLoopback(0x7F0A0C00) + 1 + static_cast<uint32_t>(line % 250); // 127.B.12.x
        CipLinkIdentity identity{};
        identity.wVendorId = 0x2A;
        identity.wDeviceType = 12;
        identity.wProductCode = 3;
        identity.byMajorRevision = 1;
        identity.byMinorRevision = 4;
        identity.dwSerialNumber = 0x11223344;
        identity.byProductNameLength = 6;
        std::memcpy(identity.szProductName, "Target", 6);
        uint32_t status = 0;
        ASSERT_EQ(CipLink_SetIdentity(&identity, &status), 1u) << status;
        ASSERT_EQ(CipLink_Init(gStackIp, 5000, CIPLINK_RECEIVE_MODE_SHARED, &status), 1u) << status;
        m_tcp = Socket(SOCK_STREAM);
        const sockaddr_in stack = Stack();
        ASSERT_EQ(connect(m_tcp, reinterpret_cast<const sockaddr*>(&stack), sizeof stack), 0);
    }
    void TearDown() override
    {
        close(m_tcp);
        uint32_t status = 0;
        CipLink_Exit(&status);
        StackFixture::TearDown();
    }
    // Sends a packet and reads the answer of the expected size.
    std::vector<uint8_t> Ask(const std::vector<uint8_t>& packet, size_t answerSize)
    {
        send(m_tcp, packet.data(), packet.size(), MSG_NOSIGNAL);
        std::vector<uint8_t> answer(answerSize);
        size_t got = 0;
        while (got < answerSize) {
            const ssize_t n = recv(m_tcp, answer.data() + got, answerSize - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        answer.resize(got);
        return answer;
    }

    int m_tcp = -1;
};

const char* const kRegister = "6500 0400 00000000 00000000 0102030405060708 00000000 0100 0000";

TEST_F(CipLinkEpicTarget, ListServicesOnTcp)
{
    EXPECT_EQ(Ask(Hex("0400 0000 00000000 00000000 0102030405060708 00000000"), 50),
              Hex("0400 1a00 00000000 00000000 0102030405060708 00000000"
                  "0100 0001 1400 0100 2001 436f6d6d756e69636174696f6e730000"));
}

TEST_F(CipLinkEpicTarget, RegisterSessionChecks)
{
    EXPECT_EQ(Ask(Hex("6500 0400 00000000 00000000 0102030405060708 00000000 0200 0000"), 28),
              Hex("6500 0400 01000000 69000000 0102030405060708 00000000 0100 0000"));
    EXPECT_EQ(Ask(Hex("6500 0400 00000000 00000000 0102030405060708 00000000 0100 0300"), 28),
              Hex("6500 0400 01000000 69000000 0102030405060708 00000000 0100 0300"));
    EXPECT_EQ(Ask(Hex(kRegister), 28),
              Hex("6500 0400 01000000 00000000 0102030405060708 00000000 0100 0000"));
    EXPECT_EQ(Ask(Hex(kRegister), 28),
              Hex("6500 0400 01000000 01000000 0102030405060708 00000000 0100 0000"));
}

TEST_F(CipLinkEpicTarget, DataRequestsAreRefusedForSessionAndLength)
{
    const char* request = "00000000 0000 0200 0000 0000 b200 0600 0e02 20012401";
    // The slot's handle is 1, but the peer has not registered yet.
    EXPECT_EQ(
        Ask(Hex(std::string("6f00 1600 01000000 00000000 0102030405060708 00000000") + request), 40),
        Hex("6f00 1000 01000000 64000000 0102030405060708 00000000 00000000 1e00 0200 0000 0000 b200 0000"));
    ASSERT_EQ(Ask(Hex(kRegister), 28).size(), 28u);
    EXPECT_EQ(
        Ask(Hex(std::string("6f00 1600 07000000 00000000 0102030405060708 00000000") + request), 40),
        Hex("6f00 1000 07000000 64000000 0102030405060708 00000000 00000000 1e00 0200 0000 0000 b200 0000"));
    std::vector<uint8_t> tooLong = Hex("7000 9d05 01000000 00000000 0102030405060708 00000000");
    tooLong.resize(24 + 1437, 0);
    EXPECT_EQ(
        Ask(tooLong, 40),
        Hex("7000 1000 01000000 65000000 0102030405060708 00000000 00000000 1e00 0200 0000 0000 b100 0000"));
    EXPECT_EQ(
        Ask(Hex("6f00 0200 01000000 00000000 0102030405060708 00000000 0000"), 40),
        Hex("6f00 1000 01000000 65000000 0102030405060708 00000000 00000000 1e00 0200 0000 0000 b200 0000"));
}

TEST_F(CipLinkEpicTarget, UnRegisterSessionClosesTheConnection)
{
    ASSERT_EQ(Ask(Hex(kRegister), 28).size(), 28u);
    EXPECT_TRUE(Ask(Hex("6600 0000 01000000 00000000 0000000000000000 00000000"), 1).empty());
}

TEST_F(CipLinkEpicTarget, UdpListAnswersAndIdentity)
{
    const int udp = Socket(SOCK_DGRAM);
    const sockaddr_in stack = Stack();
    const std::vector<uint8_t> services = Hex("0400 0000 00000000 00000000 0102030405060708 00000000");
    sendto(udp, services.data(), services.size(), 0, reinterpret_cast<const sockaddr*>(&stack), sizeof stack);
    uint8_t answer[600];
    EXPECT_EQ(recv(udp, answer, sizeof answer, 0), 50);
    const std::vector<uint8_t> interfaces = Hex("6400 0000 00000000 00000000 0102030405060708 00000000");
    sendto(udp, interfaces.data(), interfaces.size(), 0, reinterpret_cast<const sockaddr*>(&stack),
           sizeof stack);
    EXPECT_EQ(recv(udp, answer, sizeof answer, 0), 26);
    const std::vector<uint8_t> identity = Hex("6300 0000 00000000 00000000 0102030405060708 00000000");
    sendto(udp, identity.data(), identity.size(), 0, reinterpret_cast<const sockaddr*>(&stack), sizeof stack);
    const ssize_t size = recv(udp, answer, sizeof answer, 0);
    ASSERT_GT(size, 0);
    ListIdentityReply reply;
    ASSERT_EQ(EPIC_DecodeListIdentityReply(answer, static_cast<uint32_t>(size), gStackIp, reply),
              ListIdentityVerdict::Accepted);
    EXPECT_EQ(reply.claimedIp, gStackIp);
    EXPECT_EQ(answer[12], 0x01) << "the request's sender context";
    EXPECT_EQ(reply.item.byState, 0xFF);
    close(udp);
}

// A service of the module diagnostic object served in process while the
// stack runs, as the stack task serves it: the general status, then the
// reply data.
std::vector<uint8_t> ModuleService(uint8_t service, const std::vector<uint8_t>& data, uint16_t room = 1414)
{
    std::vector<uint8_t> request = {service, 3, 0x21, 0x00, 0x00, 0x03, 0x24, 0x01};
    request.insert(request.end(), data.begin(), data.end());
    std::vector<uint8_t> reply(2000);
    MrRequest record;
    record.lpbyRequest = request.data();
    record.wRequestLength = static_cast<uint16_t>(request.size());
    record.lpbyReplyData = reply.data();
    record.wReplyCapacity = room;
    record.wMaxReplySize = room;
    EipStackLockHolder lock;
    if (!MR_DecodeRequest(&record) || MD_ProcessRequest(&record) != 1)
        return {};
    std::vector<uint8_t> answer = {record.byGeneralStatus};
    answer.insert(answer.end(), reply.begin(), reply.begin() + record.wReplyLength);
    return answer;
}

// A socket's record in the listings: stream (1) or datagram (2), its local
// and its peer's address (0 and 0xFFFF while it has no peer).
std::vector<uint8_t> SocketRecord(uint32_t type, uint32_t localIp, uint16_t localPort, uint32_t peerIp,
                                  uint16_t peerPort)
{
    std::vector<uint8_t> record(16);
    korvo::wire::StoreU32Le(record.data(), type);
    korvo::wire::StoreU32Le(record.data() + 4, localIp);
    korvo::wire::StoreU16Le(record.data() + 8, localPort);
    korvo::wire::StoreU32Le(record.data() + 10, peerIp);
    korvo::wire::StoreU16Le(record.data() + 14, peerPort);
    return record;
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

TEST_F(CipLinkEpicTarget, TheModuleListsTheRegisteredSessionAndItsSockets)
{
    ASSERT_EQ(Ask(Hex(kRegister), 28).size(), 28u);
    sockaddr_in own{};
    socklen_t length = sizeof own;
    ASSERT_EQ(getsockname(m_tcp, reinterpret_cast<sockaddr*>(&own), &length), 0);
    const uint16_t clientPort = ntohs(own.sin_port);
    const std::vector<uint8_t> connection = SocketRecord(1, gStackIp, kEpicPort, kClientIp, clientPort);

    // The session in slot 1: the socket handle and the last activity tick
    // are the stack's own; registered, a target's, the client's address,
    // no CIP connection and no request pending.
    const std::vector<uint8_t> sessions = ModuleService(0x4D, {0, 0});
    ASSERT_EQ(sessions.size(), 1u + 4 + 48);
    EXPECT_EQ(std::vector<uint8_t>(sessions.begin(), sessions.begin() + 5), Hex("00 0100 0000"));
    const uint8_t* entry = sessions.data() + 5;
    EXPECT_EQ(std::vector<uint8_t>(entry + 4, entry + 20), connection) << "the session's socket";
    EXPECT_EQ(std::vector<uint8_t>(entry + 20, entry + 32), Joined({Hex("01000000 0400 0200"), [] {
                                                                        std::vector<uint8_t> ip(4);
                                                                        korvo::wire::StoreU32Le(ip.data(),
                                                                                                kClientIp);
                                                                        return ip;
                                                                    }()}));
    EXPECT_NE(korvo::wire::LoadU32Le(entry + 32), 0u) << "the last activity";
    std::vector<uint8_t> rest = Hex("00000000 0000 0000 0000 0000");
    korvo::wire::StoreU16Le(rest.data() + 8, clientPort);
    EXPECT_EQ(std::vector<uint8_t>(entry + 36, entry + 48), rest);
    EXPECT_EQ(ModuleService(0x4F, {0, 0}), Hex("00 0000 0000")) << "no originator session";
    EXPECT_EQ(ModuleService(0x4D, {1, 0}), Hex("00 0000 0000")) << "beyond the copy's end";

    // The listening and UDP sockets: the encapsulation's TCP listener and
    // its UDP socket among them; the client's connection established.
    const std::vector<uint8_t> counts = ModuleService(0x50, {});
    ASSERT_EQ(counts.size(), 7u);
    EXPECT_EQ(counts[0], 0);
    const uint16_t listening = korvo::wire::LoadU16Le(counts.data() + 1);
    EXPECT_GE(listening, 2);
    EXPECT_EQ(std::vector<uint8_t>(counts.begin() + 3, counts.end()), Hex("0000 0100"));
    const std::vector<uint8_t> sockets = ModuleService(0x51, {0, 0});
    ASSERT_EQ(sockets.size(), 5u + 16u * listening);
    EXPECT_EQ(korvo::wire::LoadU16Le(sockets.data() + 1), listening);
    EXPECT_EQ(korvo::wire::LoadU16Le(sockets.data() + 3), 0) << "the end reached";
    const auto has = [&sockets](const std::vector<uint8_t>& record) {
        for (size_t at = 5; at + 16 <= sockets.size(); at += 16)
            if (std::equal(record.begin(), record.end(), sockets.begin() + static_cast<long>(at)))
                return true;
        return false;
    };
    EXPECT_TRUE(has(SocketRecord(1, gStackIp, kEpicPort, 0, 0xFFFF))) << "the listener";
    EXPECT_TRUE(has(SocketRecord(2, gStackIp, kEpicPort, 0, 0xFFFF))) << "the UDP socket";
    EXPECT_EQ(ModuleService(0x52, {0, 0}), Hex("00 0000 0000"));
    EXPECT_EQ(ModuleService(0x53, {0, 0}), Joined({Hex("00 0100 0000"), connection}));
    EXPECT_EQ(ModuleService(0x53, {}), Hex("20")) << "no start";

    // No device is configured; the device cache report needs room for
    // its 1780 bytes.
    std::vector<uint8_t> states = Hex("00 0101");
    states.resize(3 + 257, 0);
    EXPECT_EQ(ModuleService(0x56, {}), states);
    const std::vector<uint8_t> cache = ModuleService(0x59, {}, 2000);
    ASSERT_EQ(cache.size(), 1u + 1780);
    EXPECT_EQ(std::vector<uint8_t>(cache.begin(), cache.begin() + 3), Hex("00 7f00"));
    EXPECT_EQ(ModuleService(0x59, {}, 1414), Hex("11")) << "reply data too large";

    // Closed by the client: the session and its socket leave the listings.
    close(m_tcp);
    m_tcp = -1;
    std::vector<uint8_t> after;
    for (int wait = 0; wait < 200; ++wait) {
        after = ModuleService(0x4D, {0, 0});
        if (after == Hex("00 0000 0000"))
            break;
        usleep(10 * 1000);
    }
    EXPECT_EQ(after, Hex("00 0000 0000"));
    EXPECT_EQ(ModuleService(0x53, {0, 0}), Hex("00 0000 0000"));
}

} // namespace
} // namespace ciplink::test
