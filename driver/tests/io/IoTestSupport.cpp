// The I/O fixture.

#include "IoTestSupport.h"

#include "../../connections/UserConnections.h"
#include "../../io/IoConsumption.h"
#include "../../io/IoStatistics.h"
#include "../../io/IoTables.h"
#include "../../network/Ntw.h"
#include "../../network/SocketTask.h"
#include "../../network/StackLayers.h"
#include "../../os/ErrorCounters.h"
#include "../../os/buffers/Mail.h"
#include "../../os/buffers/OsMsgQ.h"
#include "../../os/buffers/Pool.h"
#include "TestLoopback.h"
#include "wire/ByteWriter.h"

#include <cstring>

namespace ciplink::test {

namespace {

// Sets up the I/O layer over a real mail pool and network layer, and turns what it posts into
// plain values a test can compare. SetUp brings the parts up from the pool to the I/O tables, and
// TearDown takes them down in the opposite order. In between, MakeIoLink fills a link, Receive
// feeds in a datagram such as IoDatagram builds, and TakeMails empties the socket task's queue.
constexpr int32_t kTestIoSocket = 5;
const uint32_t kIoFixtureLocalIp = korvo::test::OwnLoopback(0x7F510401); // 127.B.4.1

} // namespace

void IoFixture::SetUp()
{
    AS_ResetErrorCounters();
    EIP_ResetLayers();
    ASSERT_TRUE(MAIL_PoolCreate());
    uint32_t flag = 0;
    ASSERT_NE(USER_NetworkInit(kIoFixtureLocalIp, 0xFFFF0000u, &flag), 0u);
    // The socket task is made but never let run: every frame waits in its
    // queue.
    ASSERT_TRUE(SOCKET_TaskStartUp(flag));
    ASSERT_TRUE(IO_bInit());
    // The first four bytes hold the socket number, the same one MakeIoLink stores in a link, so
    // the two agree.
    uint8_t network[8] = {};
    korvo::wire::StoreU32Le(network, kTestIoSocket);
    UM_SetNetworkData(network);
    IO_SetStatisticsOn(false);
}

void IoFixture::TearDown()
{
    // Queued mails go back to the pool while the queue and the pool still exist.
    TakeMails();
    IO_Exit();
    SOCKET_TaskStop();
    NTW_Exit();
    MAIL_PoolDelete();
    // Read as a little-endian 32-bit value the first four bytes are -1, so socket 5 from SetUp
    // does not stay behind.
    const uint8_t none[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    UM_SetNetworkData(none);
    EIP_ResetLayers();
}

void IoFixture::MakeIoLink(LinkRecord& link, uint8_t transport, uint16_t flags, uint32_t peerIp,
                           int32_t producedId, int32_t consumedId, uint16_t otSize, uint16_t toSize)
{
    std::memset(&link, 0, sizeof link);
    link.dwLinkId = kOriginatorLinkIdFirst;
    link.wUsedBy = USEDBY_IO_CONNECTED;
    link.byTransportTrigger = transport;
    link.wConnectionFlags = flags;
    link.dwForeignIp = peerIp;
    link.CID_Prod = producedId;
    link.CID_Cons = consumedId;
    // 0x4000 is the point-to-point type and the size fills the low nine bits: 12 gives 0x400C. A
    // size above 511 would spill into the other fields.
    link.wNetParamOT = static_cast<uint16_t>(0x4000 | otSize);
    link.wNetParamTO = static_cast<uint16_t>(0x4000 | toSize);
    korvo::wire::StoreU32Le(link.abyIoSocketData, kTestIoSocket);
    korvo::wire::StoreU32Be(link.abyIoSocketData + 8, peerIp);
    korvo::wire::StoreU16Be(link.abyIoSocketData + 12, 2222);
    korvo::wire::StoreU16Be(link.abyIoSocketData + 14, 2222);
}

std::vector<PostedMail> IoFixture::TakeMails()
{
    std::vector<PostedMail> mails;
    OsMsgQ* queue = SOCKET_PipeQueue();
    uint32_t code = 0;
    void* data = nullptr;
    uint32_t length = 0;
    while (queue != nullptr && OS_MsgQReceive(queue, &code, &data, &length, kMsgQNoWait)) {
        auto* mail = static_cast<StackMail*>(data);
        PostedMail posted{};
        posted.event = mail->m_wCtrl;
        std::memcpy(posted.udpParameters, mail->m_abyUdpParam, sizeof posted.udpParameters);
        // Payload is copied for send mails alone; the other events leave bytes empty. The copy
        // must come before MAIL_Free.
        if (mail->m_wCtrl == kNetEventUdpSend)
            posted.bytes.assign(mail->m_lpbyData, mail->m_lpbyData + mail->m_dwLen);
        posted.group = mail->m_dwPeerIp;
        posted.linkId = mail->m_dwReserved;
        mails.push_back(posted);
        MAIL_Free(mail);
    }
    return mails;
}

void IoFixture::Receive(const std::vector<uint8_t>& datagram, uint32_t sourceIp)
{
    StackMail* mail = MAIL_Alloc();
    ASSERT_NE(mail, nullptr);
    ASSERT_LE(datagram.size(), MAIL_Room(mail));
    if (!datagram.empty())
        std::memcpy(mail->m_lpbyData, datagram.data(), datagram.size());
    mail->m_dwLen = static_cast<uint32_t>(datagram.size());
    MAIL_SetUdpSender(mail, sourceIp);
    EXPECT_FALSE(PF_ReceiveIOFrame(mail));
    MAIL_Free(mail);
}

std::vector<uint8_t> IoDatagram(uint32_t connectionId, uint32_t sequence, const std::vector<uint8_t>& item)
{
    // 18 is the item count (2), the sequenced address item (4 + 8) and the data item's header (4);
    // a 14-byte item makes 32.
    std::vector<uint8_t> datagram(18 + item.size());
    korvo::wire::ByteWriter out(datagram.data(), datagram.size());
    out.u16le(2);
    out.u16le(0x8002);
    out.u16le(8);
    out.u32le(connectionId);
    out.u32le(sequence);
    out.u16le(0x00B1);
    out.u16le(static_cast<uint16_t>(item.size()));
    out.bytes(item.data(), item.size());
    return datagram;
}

} // namespace ciplink::test
