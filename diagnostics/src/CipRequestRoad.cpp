// The request road shared by every export that talks CIP.

#include "CipRequestRoad.h"

#include "CipLinkCalls.h"
#include "CipProbe.h"

#include <cstdio>

namespace cipprobe {

namespace {

// Message Router reply header: service, reserved, general status, number of
// extended-status words.
constexpr size_t kReplyHeaderSize = 4;
constexpr size_t kGeneralStatusOffset = 2;
constexpr size_t kExtendedStatusSizeOffset = 3;

} // namespace

// Records the driver's status and hands the given outcome back, so a caller can report and return
// in one statement. The CIP status stays at the 0 set earlier, since no device answer was judged.
Outcome RequestRoad::linkFailed(Outcome outcome, const char* function, uint32_t driverStatus)
{
    if (m_lines == FailureLines::Print) {
        // The cast matches %d, so a status of 0xFFFFFFFF prints as -1.
        std::printf("%s Failed!, dwStatus = %d\n", function, static_cast<int>(driverStatus));
        std::fflush(stdout);
    }
    m_status = driverStatus;
    return outcome;
}

Outcome RequestRoad::send(const CipRequest& request, uint16_t replyCapacity, CipReply& reply)
{
    m_status = CIPPROBE_STATUS_OK;
    m_cipStatus = 0;
    const CipLinkCalls& link = cipLinkCalls();

    std::array<uint8_t, kBuilderCapacity> path{};
    // Goes in as the room of the buffer and comes back as the path length that setEmReq needs;
    // requestLength below works the same way.
    uint16_t pathLength = kBuilderCapacity;
    uint32_t driverStatus = 0;
    if (!link.setLogicalSegmentPath(request.classId, request.instance, request.attribute, &pathLength,
                                    path.data(), &driverStatus))
        return linkFailed(Outcome::BuildFailed, "CipLink_SetLogicalSegmentPath", driverStatus);

    // The driver wants a data pointer even for a request without data.
    const uint8_t noData = 0;
    std::array<uint8_t, kBuilderCapacity> bytes{};
    uint16_t requestLength = kBuilderCapacity;
    if (!link.setEmReq(request.service, pathLength, path.data(), request.dataLength,
                       request.data != nullptr ? request.data : &noData, &requestLength, bytes.data(),
                       &driverStatus))
        return linkFailed(Outcome::BuildFailed, "CipLink_SetEmReq", driverStatus);

    return sendPrepared(bytes.data(), requestLength, replyCapacity, reply);
}

Outcome RequestRoad::sendPrepared(const uint8_t* request, uint16_t length, uint16_t replyCapacity,
                                  CipReply& reply)
{
    m_status = CIPPROBE_STATUS_OK;
    m_cipStatus = 0;
    // The driver is told this capacity, so it must not exceed the 1414 bytes that the reply object
    // really holds.
    if (replyCapacity > reply.m_bytes.size())
        replyCapacity = static_cast<uint16_t>(reply.m_bytes.size());

    reply.m_length = replyCapacity;
    reply.m_dataOffset = 0;
    reply.m_generalStatus = 0;
    uint32_t driverStatus = 0;
    uint32_t extendedStatus = 0;
    if (!cipLinkCalls().sendReceiveUnconnected(m_ip, 0, length, request, &reply.m_length,
                                               reply.m_bytes.data(), &driverStatus, &extendedStatus)) {
        reply.m_length = 0;
        return linkFailed(Outcome::ExchangeFailed, "CipLink_SendReceiveEm_UnConnected", driverStatus);
    }
    // The driver reports the length the whole reply needs; only what fitted
    // the buffer is there.
    if (reply.m_length > replyCapacity)
        reply.m_length = replyCapacity;

    // The general status is read before the full header is checked, so a reply of only 3 bytes
    // that carries an error still counts as DeviceError, not MalformedReply.
    if (reply.m_length > kGeneralStatusOffset) {
        reply.m_generalStatus = reply.m_bytes[kGeneralStatusOffset];
        m_cipStatus = reply.m_generalStatus;
    }
    if (reply.m_generalStatus != 0) {
        m_status = CIPPROBE_STATUS_DEVICE_ERROR;
        return Outcome::DeviceError;
    }
    if (reply.m_length < kReplyHeaderSize) {
        m_status = CIPPROBE_STATUS_DEVICE_ERROR;
        return Outcome::MalformedReply;
    }
    // Extended-status words take two bytes each: with 2 words the data starts at 4 + 2 x 2 = 8. A
    // 7-byte reply is then malformed, while an 8-byte one succeeds with empty data.
    const size_t dataOffset = kReplyHeaderSize + 2u * reply.m_bytes[kExtendedStatusSizeOffset];
    if (dataOffset > reply.m_length) {
        m_status = CIPPROBE_STATUS_DEVICE_ERROR;
        return Outcome::MalformedReply;
    }
    // Set only once the offset is known to lie within the reply, because CipReply::data()
    // subtracts it from the length and would wrap around otherwise.
    reply.m_dataOffset = dataOffset;
    return Outcome::Success;
}

} // namespace cipprobe
