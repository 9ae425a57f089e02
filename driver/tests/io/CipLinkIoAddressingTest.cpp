// Where an I/O connection's data goes: the socket address items of the
// Forward Open and its reply, the UDP send parameters each frame carries,
// the failures of the addressing, and the connection control data.

#include "IoTestSupport.h"

#include "../../connections/LinkRecord.h"
#include "../../connections/UserConnections.h"
#include "../../io/IoAddressing.h"
#include "../../io/IoControlData.h"
#include "../../io/IoSocket.h"
#include "../../io/IoTypes.h"
#include "../../network/Ntw.h"
#include "../../os/buffers/Mail.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ciplink::test {
namespace io_addressing {

using Bytes = std::vector<uint8_t>;

// Checks how an I/O connection's network parameters and socket address items turn into a
// destination for its frames. As originator, the request side writes the items for the Forward
// Open and the response side reads the device's items, fills the link's 20 bytes of send
// parameters and posts a mail to join a multicast group; as target, one call does both and writes
// the answer. The tests share one link, which Link() sets up anew for a pair of connection types.
// The last test covers the control data, which says which connections the application wants open.
constexpr uint16_t kNull = 0x0000;
constexpr uint16_t kMulticast = 0x2000;
constexpr uint16_t kPointToPoint = 0x4000;
constexpr uint16_t kReserved = 0x6000;
constexpr uint32_t kPeer = 0x7F000002;
constexpr uint32_t kGroup = 0xEFC00120; // 239.192.1.32

// A socket address item as it stands on the wire.
Bytes Item(uint16_t type, uint32_t ip, uint16_t port = 2222)
{
    // Type and length are little-endian, but the socket address after them is in network order:
    // family 2 (AF_INET), port, address, and 8 bytes left zero. Port 2222 therefore stands as 08
    // AE. The length 16 does not count the 4 bytes of type and length.
    Bytes item(20);
    korvo::wire::ByteWriter out(item.data(), item.size());
    out.u16le(type);
    out.u16le(16);
    out.u16be(2);
    out.u16be(port);
    out.u32be(ip);
    return item;
}

Bytes Join(const Bytes& first, const Bytes& second)
{
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    return both;
}

// The 20 UDP parameters: socket, 0, destination, ports, group.
Bytes Parameters(uint32_t socket, uint32_t destination, uint32_t group)
{
    Bytes parameters(20);
    // The socket and the zero after it are little-endian, while addresses and ports are in network
    // order, ready for a socket address.
    korvo::wire::ByteWriter out(parameters.data(), parameters.size());
    out.u32le(socket);
    out.u32le(0);
    out.u32be(destination);
    out.u16be(2222);
    out.u16be(2222);
    out.u32be(group);
    return parameters;
}

class CipLinkIoAddressing : public IoFixture
{
protected:
    // Sets the fixture's one link up again and returns it, so a later call overwrites what an
    // earlier case left. The connection type is combined with a size of 12 in the low bits, and
    // the socket data is zeroed so that parameters found there come from the call under test.
    LinkRecord& Link(uint16_t ot, uint16_t to)
    {
        MakeIoLink(link, 0x01, 0, kPeer);
        link.wNetParamOT = static_cast<uint16_t>(ot | 12);
        link.wNetParamTO = static_cast<uint16_t>(to | 12);
        std::fill(std::begin(link.abyIoSocketData), std::end(link.abyIoSocketData), 0);
        return link;
    }
    Bytes SocketData() const { return Bytes(link.abyIoSocketData, link.abyIoSocketData + 20); }

    LinkRecord link{};
};

TEST_F(CipLinkIoAddressing, TheForwardOpenNamesWhereTheDataShouldGo)
{
    const uint32_t local = NTW_LocalIp();
    const uint32_t ownGroup = NTW_MulticastAddress(local, NTW_Mask());
    struct Case
    {
        const char* what;
        uint16_t ot;
        uint16_t to;
        Bytes items;
    };
    const Case cases[] = {
        {"point to point back: where to send it", kPointToPoint, kPointToPoint,
         Join(Item(0x8000, 0), Item(0x8001, local))},
        {"multicast O->T: the group it goes to", kMulticast, kMulticast,
         Join(Item(0x8000, ownGroup), Item(0x8001, 0))},
        {"multicast back, point to point out: nothing to name", kPointToPoint, kMulticast, {}},
        {"input only", kNull, kMulticast, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t items[40] = {};
        // Both start at 99 so that a call with nothing to name must set them to 0 itself.
        uint16_t length = 99;
        uint16_t count = 99;
        EXPECT_TRUE(IO_OpenClientConnectionReq(&Link(c.ot, c.to), items, length, count));
        EXPECT_EQ(Bytes(items, items + length), c.items);
        EXPECT_EQ(count, c.items.size() / 20);
    }
    uint8_t items[40] = {};
    uint16_t length = 0;
    uint16_t count = 0;
    // The reserved type is refused in either direction.
    EXPECT_FALSE(IO_OpenClientConnectionReq(&Link(kReserved, kPointToPoint), items, length, count));
    EXPECT_FALSE(IO_OpenClientConnectionReq(&Link(kPointToPoint, kReserved), items, length, count));
}

TEST_F(CipLinkIoAddressing, TheReplyDecidesTheFramesDestinationAndTheGroupJoined)
{
    Link(kPointToPoint, kPointToPoint);
    // Without items in the reply, the frames go to the link's own peer address.
    ASSERT_TRUE(IO_OpenClientConnectionRes(&link, nullptr, 0, 0));
    EXPECT_EQ(SocketData(), Parameters(5, kPeer, 0)) << "point to point: to the device";
    EXPECT_TRUE(TakeMails().empty());

    Link(kPointToPoint, kMulticast);
    const Bytes reply = Join(Item(0x8000, 0), Item(0x8001, kGroup));
    ASSERT_TRUE(IO_OpenClientConnectionRes(&link, reply.data(), static_cast<uint16_t>(reply.size()), 2));
    // Multicast applies to the receiving direction alone: the frames sent still go to the peer,
    // and the group stands in the last field.
    EXPECT_EQ(SocketData(), Parameters(5, kPeer, kGroup));
    EXPECT_EQ(link.dwLocalIp, kGroup) << "the link remembers the group to leave";
    // The join is posted to the network side and not done within the call. The mails were emptied
    // just before this open, so the one found here belongs to it.
    const std::vector<PostedMail> mails = TakeMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].event, kNetEventIoJoinGroup);
    EXPECT_EQ(mails[0].group, kGroup);
    EXPECT_EQ(mails[0].linkId, link.dwLinkId);

    Link(kMulticast, kPointToPoint);
    ASSERT_TRUE(IO_OpenClientConnectionRes(&link, nullptr, 0, 0));
    EXPECT_EQ(SocketData(), Parameters(5, NTW_MulticastAddress(NTW_LocalIp(), NTW_Mask()), 0))
        << "multicast O->T: to this station's group";
}

TEST_F(CipLinkIoAddressing, AReplyThatCannotBeCarriedFailsWithItsReason)
{
    // The T->O item is present, but its address 0 names no group, which counts the same as having
    // no item.
    const Bytes multicastNoGroup = Join(Item(0x8000, 0), Item(0x8001, 0));
    const Bytes cut = Item(0x8001, kGroup);
    const Bytes otherPort = Item(0x8000, 0, 2223);
    struct Case
    {
        const char* what;
        uint16_t ot;
        uint16_t to;
        Bytes items;
        uint16_t count;
        uint16_t detail;
    };
    // In the first case the count promises one item of 20 bytes while only 12 are there, so the
    // length has to be checked against the count before an item is read.
    const Case cases[] = {
        {"items cut short", kPointToPoint, kPointToPoint, Bytes(cut.begin(), cut.begin() + 12), 1,
         kDetailBadSocketItems},
        {"multicast T->O without a group", kPointToPoint, kMulticast, multicastNoGroup, 2,
         kDetailBadSocketItems},
        {"multicast T->O without items", kPointToPoint, kMulticast, {}, 0, kDetailBadSocketItems},
        {"reserved O->T type", kReserved, kPointToPoint, {}, 0, kDetailUnknownOtType},
        {"reserved T->O type", kPointToPoint, kReserved, {}, 0, kDetailUnknownToType},
        {"another port than 2222", kPointToPoint, kPointToPoint, otherPort, 1, kDetailUdpParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Link(c.ot, c.to);
        EXPECT_FALSE(IO_OpenClientConnectionRes(&link, c.items.data(), static_cast<uint16_t>(c.items.size()),
                                                c.count));
        EXPECT_EQ(link.wGeneralStatus, korvo::cip::status::kStackConnectionFailure);
        EXPECT_EQ(link.wExtendedStatus, c.detail);
    }
    // Without the I/O socket (it could not be bound) nothing can be sent.
    const uint8_t none[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    UM_SetNetworkData(none);
    Link(kPointToPoint, kPointToPoint);
    EXPECT_FALSE(IO_OpenClientConnectionRes(&link, nullptr, 0, 0));
    EXPECT_EQ(link.wExtendedStatus, kDetailUdpParameters);
    // No mail was taken earlier in this test, so this covers the failed opens of the table as
    // well, multicast ones included.
    EXPECT_TRUE(TakeMails().empty()) << "no group is joined for a failed connection";
}

TEST_F(CipLinkIoAddressing, ATargetAnswersWithItsOwnItems)
{
    const uint32_t local = NTW_LocalIp();
    uint8_t answer[40] = {};
    uint8_t status = 0xFF;
    const Bytes request = Item(0x8001, 0, 2222);
    Link(kPointToPoint, kMulticast);
    ASSERT_TRUE(IO_OpenServerConnection(&link, request.data(), 20, 1, kPeer, kGroup, answer, status));
    EXPECT_EQ(status, 0);
    // The answer names this station for the O->T data it receives and the group for the T->O data
    // it sends.
    EXPECT_EQ(Bytes(answer, answer + 40), Join(Item(0x8000, local), Item(0x8001, kGroup)));
    // A target produces the T->O data, so the group becomes the destination. The group field stays
    // 0, unlike on the originator's side, where the group is one to join.
    EXPECT_EQ(SocketData(), Parameters(5, kGroup, 0));
    EXPECT_EQ(link.dwForeignIp, kPeer);

    Link(kPointToPoint, kPointToPoint);
    ASSERT_TRUE(IO_OpenServerConnection(&link, nullptr, 0, 0, kPeer, kGroup, answer, status));
    // With point to point T->O the group passed in is left unused and the frames go to the peer.
    EXPECT_EQ(SocketData(), Parameters(5, kPeer, 0));

    Link(kPointToPoint, kPointToPoint);
    // The count says one item but the length covers only 12 of its 20 bytes.
    EXPECT_FALSE(IO_OpenServerConnection(&link, request.data(), 12, 1, kPeer, kGroup, answer, status));
    EXPECT_EQ(status, korvo::cip::status::kConnectionFailure);
    EXPECT_FALSE(IO_OpenServerConnection(&link, nullptr, 0, 0, 0, kGroup, answer, status));
    EXPECT_EQ(status, korvo::cip::status::kResourceUnavailable) << "no peer";
    Link(kReserved, kPointToPoint);
    EXPECT_FALSE(IO_OpenServerConnection(&link, nullptr, 0, 0, kPeer, kGroup, answer, status));
    EXPECT_EQ(status, korvo::cip::status::kConnectionFailure);
}

TEST(CipLinkIoControlData, TheApplicationsBitsBecomeTheRequestedConnections)
{
    uint8_t status[kIoControlStatusSize] = {};
    // The arguments are the mode, the first connection and the number of connections: 3 + 10 - 1 =
    // 12 is the last.
    IO_ControlDataConfigure(1, 3, 10); // connections 3..12: bytes 0 and 1
    IO_ControlDataConfigured();
    uint8_t control[kIoControlBytes] = {};
    // Connection n is bit n % 8 of byte n / 8, so 0x28 in byte 0 gives 3 and 5, and 0x10 in byte 1
    // gives 8 + 4 = 12.
    control[0] = 0x28; // 3 and 5
    control[1] = 0x10; // 12
    control[2] = 0xFF; // outside the range: ignored
    IO_ControlDataUpdate(control);
    EXPECT_TRUE(IO_ControlDataTest(3));
    EXPECT_FALSE(IO_ControlDataTest(4));
    EXPECT_TRUE(IO_ControlDataTest(12));
    EXPECT_FALSE(IO_ControlDataTest(16));
    EXPECT_FALSE(IO_ControlDataTest(0)) << "connection 0 is never one";
    IO_ControlDataApply();
    IO_ControlDataStatus(status);
    Bytes expected(kIoControlStatusSize, 0);
    // Little-endian words, among them the first connection 3, the count 10 and the 2 control bytes
    // that the range touches.
    const Bytes head = {3, 0, 10, 0, 0, 0, 2, 0, 1, 0, 1, 0};
    std::copy(head.begin(), head.end(), expected.begin());
    // Two bitmaps of kIoControlBytes each follow the 12-byte head. After the apply both show the
    // same connections, and the 0xFF of byte 2 is in neither.
    expected[12] = 0x28;
    expected[13] = 0x10;
    expected[12 + kIoControlBytes] = 0x28;
    expected[13 + kIoControlBytes] = 0x10;
    EXPECT_EQ(Bytes(status, status + sizeof status), expected);

    IO_ControlDataConfigure(0, 0, 0);
    // Connection 7 lies within the earlier range but its bit was not set, so only the change to
    // mode 0 can enable it.
    EXPECT_TRUE(IO_ControlDataTest(7)) << "mode 0 enables every connection";
    // The control data belongs to no object that ends with the test, so mode 0 is left behind for
    // the tests that follow.
    IO_ControlDataConfigure(0, 0, 0);
}

} // namespace io_addressing
} // namespace ciplink::test
