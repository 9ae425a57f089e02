/*
 * Builds one CIP request in a fixed local buffer, sends it through the online session and unpacks
 * the answer. With a route record the request is wrapped, its time-out converted to ticks and its
 * length written ahead of it; without one it goes out plain. Bad arguments and oversized requests
 * end before the session is used. A device's refusal comes back in the general and additional
 * status, apart from the driver's status.
 */
#include "EipUnconnectedSend.h"

#include "COnlineSession.h"

#include "CipLink.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr size_t kRequestRoom = 511;
constexpr size_t kReplyRoom = 530;
constexpr size_t kReplyHeaderSize = 4;
constexpr size_t kAdditionalStatusRoom = 4;
constexpr quint8 kHighestExponent = 16;
constexpr quint32 kTicksPerExponent = 255;
// The time tick takes the low four bits of its byte; the bits above it
// carry the priority, which stays 0.
constexpr quint8 kHighestSendableExponent = 15;

// A path of `words` 16-bit words must be there when it has any.
bool pathPresent(const EipExpMsgRequest* record)
{
    return record->pathSize == 0 || record->path != nullptr;
}

// The data pointer is required even when the data length is 0; the route record alone may be null,
// which selects the plain request.
bool argumentsPresent(quint32 targetIp, const EipExpMsgRequest* request, const EipExpMsgRequest* route,
                      quint32 timeoutMs, const quint8* routePath, const quint8* data, const quint8* replyData,
                      const quint16* replyLength, const quint32* extendedStatus, const quint32* generalStatus,
                      const quint8* additionalStatus)
{
    return targetIp != 0 && request != nullptr && data != nullptr && replyData != nullptr && timeoutMs != 0 &&
           routePath != nullptr && replyLength != nullptr && extendedStatus != nullptr &&
           generalStatus != nullptr && additionalStatus != nullptr && pathPresent(request) &&
           (route == nullptr || pathPresent(route));
}

// The request of the layout described in the header; false when it does
// not fit the request's room or the time-out has no tick.
bool buildRequest(korvo::wire::ByteWriter& out, const EipExpMsgRequest& request,
                  const EipExpMsgRequest* route, quint32 timeoutMs, quint8 routePathSize,
                  const quint8* routePath, const quint8* data, quint16 dataLength)
{
    if (route) {
        quint8 tick = 0;
        quint8 ticks = 0;
        // Exponent 16 would spill into the priority bits, so time-outs from 255 x 2^15 = 8,355,840
        // ms upwards are refused here.
        if (!ComputeTimeoutTicks(timeoutMs, &tick, &ticks) || tick > kHighestSendableExponent)
            return false;
        const size_t embedded = 2u + 2u * request.pathSize + dataLength;
        out.u8(route->service);
        out.u8(route->pathSize);
        out.bytes(route->path, 2u * route->pathSize);
        out.u8(tick);
        out.u8(ticks);
        // The clamp keeps a very large length from wrapping in the cast; such a request is refused
        // at the end anyway, as it exceeds the 511 bytes.
        out.u16le(quint16(std::min<size_t>(embedded, 0xFFFF)));
    }
    out.u8(request.service);
    out.u8(request.pathSize);
    out.bytes(request.path, 2u * request.pathSize);
    out.bytes(data, dataLength);
    if (routePathSize != 0) {
        // The route path must start on an even offset. A path of 2 words with 3 data bytes gives
        // an embedded length of 9; the pad byte follows it and is not counted in that length.
        if (dataLength % 2 != 0)
            out.u8(0);
        out.u8(routePathSize);
        out.u8(0);
        out.bytes(routePath, 2u * routePathSize);
    }
    return out.ok();
}

} // namespace

int ComputeTimeoutTicks(quint32 timeoutMs, quint8* tickExponent, quint8* tickCount)
{
    if (!tickExponent || !tickCount)
        return 0;
    // For 9856 ms, exponent 5 reaches only 8160, while exponent 6 reaches 16320 and gives 9856 /
    // 64 = 154 ticks. The division rounds down: 10000 ms becomes 156 ticks, or 9984 ms.
    for (quint8 exponent = 0; exponent <= kHighestExponent; ++exponent) {
        if ((quint64(kTicksPerExponent) << exponent) > timeoutMs) {
            *tickExponent = exponent;
            *tickCount = quint8(timeoutMs >> exponent);
            return 1;
        }
    }
    return 0;
}

int EIP_EMUnconnectedSend(quint32 targetIp, const EipExpMsgRequest* request, const EipExpMsgRequest* route,
                          quint32 timeoutMs, quint8 routePathSize, const quint8* routePath,
                          const quint8* data, quint16 dataLength, quint8* replyData, quint16* replyLength,
                          quint32* status, quint32* extendedStatus, quint32* generalStatus,
                          quint8* additionalStatus)
{
    if (!status)
        return 0;
    if (!argumentsPresent(targetIp, request, route, timeoutMs, routePath, data, replyData, replyLength,
                          extendedStatus, generalStatus, additionalStatus)) {
        std::printf("EIP_EMUnconnectedSend Failed Pointeur == APP_NULL !\n");
        *status = CIPLINK_STATUS_BAD_ARGUMENT;
        return 0;
    }
    std::array<quint8, kRequestRoom> bytes{};
    korvo::wire::ByteWriter out(bytes.data(), bytes.size());
    if (!buildRequest(out, *request, route, timeoutMs, routePathSize, routePath, data, dataLength)) {
        *status = CIPLINK_STATUS_BAD_ARGUMENT;
        *replyLength = 0;
        return 0;
    }
    // The room is saved before the length is cleared, so the failures below report length 0 until
    // reply data has been read.
    const quint16 room = *replyLength;
    *replyLength = 0;
    std::array<quint8, kReplyRoom> reply{};
    quint16 received = quint16(reply.size());
    COnlineSession* session = GetOnlineSession();
    if (!session) {
        *status = kOfflineStatus;
        return 0;
    }
    if (!session->SendReceiveUnconnected(targetIp, quint16(out.size()), bytes.data(), &received, reply.data(),
                                         status, extendedStatus))
        return 0;
    korvo::wire::ByteReader in(reply.data(), std::min<size_t>(received, reply.size()));
    in.skip(2);
    const quint8 general = in.u8();
    const quint8 additionalWords = in.u8();
    // Catches a reply shorter than the 4 header bytes, an empty one included.
    if (in.failed()) {
        *status = CIPLINK_STATUS_SYSTEM_FAILURE;
        return 0;
    }
    // Additional status counts as a refusal even with general status 0. generalStatus is written
    // only in this branch, so a caller must not read it after success.
    if (general != 0 || additionalWords != 0) {
        *generalStatus = general;
        const size_t additional =
            std::min({2u * size_t(additionalWords), kAdditionalStatusRoom, in.remaining()});
        in.bytes(additionalStatus, additional);
        return 0;
    }
    // With room for 10 bytes and 16 arriving, 10 are copied, the length is reported as 20 and the
    // call returns 0.
    const size_t dataBytes = in.remaining();
    in.bytes(replyData, std::min<size_t>(dataBytes, room));
    *replyLength = quint16(kReplyHeaderSize + dataBytes);
    if (dataBytes > room) {
        *status = CIPLINK_STATUS_BUFFER_TOO_SMALL;
        return 0;
    }
    return 1;
}
