// The fake stack and the driver fixture.

#include "CipLinkApiTestSupport.h"

#include "CipLinkApi.h"
#include "CipLinkUpcalls.h"

#include <algorithm>

namespace ciplink::test {

// Stands in for the protocol stack under the driver and sets up each test around it. Calls the
// driver makes are recorded and answered with results the test set beforehand, so a test can steer
// a failure and then inspect what arrived. Posted requests and aborts are guarded by a lock and
// read back as copies; the other records are plain members. The fixture installs the fake before a
// test starts the driver and removes it only after the driver was told to exit.
bool FakeStack::Start(const StackParameters& parameters)
{
    startedWith = parameters;
    return startResult.load();
}

bool FakeStack::Stop()
{
    return stopResult.load();
}

bool FakeStack::StartDetection(uint32_t ipAddress)
{
    detections.push_back(ipAddress);
    return detectionResult.load();
}

uint32_t FakeStack::PostEmRequest(const EmRequest& request)
{
    if (request.ipAddress == 0 || request.bytes == nullptr || request.length == 0)
        return CIPLINK_STATUS_BAD_ARGUMENT;
    // A forced status returns before anything is recorded, so Posts() holds only requests the fake
    // accepted.
    if (postStatus.load() != 0)
        return postStatus.load();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_posts.push_back(
            Posted{request, std::vector<uint8_t>(request.bytes, request.bytes + request.length)});
        // The caller's buffer is only borrowed for this call; the copy in Posted::bytes is the one
        // to inspect later.
        m_posts.back().request.bytes = nullptr;
    }
    // The reply is delivered on the caller's thread before the post returns, and after the lock is
    // released, so a nested call into the fake cannot deadlock. Echo turns 0E 02 20 01 24 01 into
    // 8E 00 00 00 followed by the same six bytes.
    if (answer == Answer::Echo) {
        std::vector<uint8_t> reply{static_cast<uint8_t>(request.bytes[0] | 0x80), 0, 0, 0};
        reply.insert(reply.end(), request.bytes, request.bytes + request.length);
        USER_EM_ReceiveRes(request.transaction, reply.data(), static_cast<uint32_t>(reply.size()), 0, 0);
    } else if (answer == Answer::Fixed) {
        USER_EM_ReceiveRes(request.transaction, fixedReply.data(), static_cast<uint32_t>(fixedReply.size()),
                           fixedStatus, fixedExtStatus);
    }
    return CIPLINK_STATUS_OK;
}

bool FakeStack::AllocDeviceSlot(const CipLinkConnectionParams&, uint16_t& slot)
{
    if (!slotResult.load())
        return false;
    // Numbers only go up: a removed slot is not handed out again, and a refused call uses none up.
    slot = m_nextSlot++;
    return true;
}

bool FakeStack::RemoveDevice(uint16_t slot, uint32_t)
{
    removedSlots.push_back(slot);
    return removeResult.load();
}

void FakeStack::AbortPendingDevice(uint16_t transaction)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_aborted.push_back(transaction);
}

std::vector<FakeStack::Posted> FakeStack::Posts()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_posts;
}

std::vector<uint16_t> FakeStack::Aborted()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_aborted;
}

void DriverFixture::SetUp()
{
    CipLinkInstallStack(&m_stack);
    CipLinkResetDropCounts();
    // Handles and the identity live as long as the library; each test
    // starts as a freshly loaded library would.
    CipLinkApi().connections = CipLinkConnections();
    CipLinkApi().identitySet = false;
}

void DriverFixture::TearDown()
{
    uint32_t status = 0;
    // The status is ignored because a test may have stopped the driver already or never started
    // it. Exit must precede the uninstall, as it stops the installed stack.
    CipLink_Exit(&status);
    CipLinkApi().replyMarginMs.store(kDefaultReplyMarginMs);
    CipLinkInstallStack(nullptr);
}

void DriverFixture::StartDriver(uint32_t receiveMode)
{
    CipLinkApi().replyMarginMs.store(kReplyMarginMs);
    uint32_t status = 99;
    ASSERT_EQ(CipLink_Init(kLocalIp, kGeneralTimeoutMs, receiveMode, &status), 1u);
    ASSERT_EQ(status, CIPLINK_STATUS_OK);
}

std::vector<uint8_t> Request(uint8_t service, size_t length)
{
    // The 0x02 counts the path in 16-bit words. A length of 8 appends two 0x5A bytes; one below 6
    // cuts the path short.
    std::vector<uint8_t> bytes{service, 0x02, 0x20, 0x01, 0x24, 0x01};
    bytes.resize(length, 0x5A);
    return bytes;
}

Exchange SendReceive(uint32_t ipAddress, const std::vector<uint8_t>& request, uint16_t handle,
                     uint16_t capacity)
{
    Exchange exchange;
    exchange.reply.resize(capacity);
    uint16_t replyLen = capacity;
    const auto length = static_cast<uint16_t>(request.size());
    exchange.returned =
        handle == 0
            ? CipLink_SendReceiveEm_UnConnected(ipAddress, 0, length, request.data(), &replyLen,
                                                exchange.reply.data(), &exchange.status, &exchange.extStatus)
            : CipLink_SendReceiveEm_Connected(handle, 0, length, request.data(), &replyLen,
                                              exchange.reply.data(), &exchange.status, &exchange.extStatus);
    // Without the cap, a reported length above the capacity would pad the reply with zeros nobody
    // sent.
    exchange.reply.resize(std::min(replyLen, capacity));
    return exchange;
}

} // namespace ciplink::test
