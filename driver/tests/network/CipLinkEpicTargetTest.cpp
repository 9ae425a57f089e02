// The target side, switched on by an identity before start: list answers
// on TCP and UDP, RegisterSession checks, data requests refused for their
// length or session (also before registration), ListIdentity answered from
// the identity, and UnRegisterSession closing the connection.

#include "EpicTestSupport.h"
#include "TestLoopback.h"
#include "../stack/StackTestSupport.h"

#include "CipLink.h"

#include "../../network/EpicHeader.h"
#include "../../network/EpicListIdentity.h"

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

} // namespace
} // namespace ciplink::test
