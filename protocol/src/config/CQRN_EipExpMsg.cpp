/*
 * Carries CIP requests to a device without a connection, in three layers that each call the one
 * below. The slot call prepares two requests with fixed paths and timing, the Unconnected Send
 * layer writes the inner one into the outer one's data, and the lowest layer has the message
 * built, passes it through the online session and splits the reply. False can mean a local
 * refusal, an offline session, a driver error or, from the slot call, an error answered by the
 * device.
 */
#include "CQRN_EipExpMsg.h"

#include "COnlineSession.h"
#include "UserParamHelpers.h"

#include "CipLink.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr quint32 kRefused = CIPLINK_STATUS_BAD_ARGUMENT;
constexpr quint32 kEmptyReply = CIPLINK_STATUS_SYSTEM_FAILURE;
constexpr size_t kSplitReplyHeaderSize = 4;
constexpr quint8 kUnconnectedSend = 0x52;
constexpr char kConnectionManagerPath[] = "20 06 24 01";
// 64 ms ticks, 0x9A of them: 9856 ms.
constexpr quint8 kSlotTimeTick = 0x06;
constexpr quint8 kSlotTimeoutTicks = 0x9A;
// Matches the embedded request of SendToSlot: 1 service byte, 1 path size byte and 4 path bytes
// make 6. A longer path needs another value.
constexpr quint16 kSlotMessageSize = 6;
constexpr quint8 kBackplanePort = 1;

bool requestUsable(const EipExpMsgRequest* request, const EipExpMsgReply* reply)
{
    return request && reply && request->pathSize != 0 && request->path != nullptr &&
           (request->dataSize == 0 || request->data != nullptr) && reply->data != nullptr;
}

bool refuse(quint32* status)
{
    *status = kRefused;
    return false;
}

// The reply's header, additional status and data into the caller's record.
void splitReply(const quint8* bytes, quint16 length, EipExpMsgReply* reply)
{
    korvo::wire::ByteReader in(bytes, length);
    reply->service = in.u8();
    reply->reserved = in.u8();
    reply->generalStatus = in.u8();
    reply->additionalStatusSize = in.u8();
    // The size counts 16-bit words, so 2 words move the data from offset 4 to offset 8. The offset
    // follows the size the device states, while the copy is cut to the bytes that arrived.
    const size_t additional = 2u * reply->additionalStatusSize;
    if (additional != 0 && reply->additionalStatus)
        std::memcpy(reply->additionalStatus, in.current(), std::min(additional, in.remaining()));
    const size_t dataStart = kSplitReplyHeaderSize + additional;
    // A reply that ends at or before this offset leaves dataLength as the caller set it, which is
    // 0 in a fresh record.
    if (length > dataStart) {
        reply->dataLength = quint16(length - dataStart);
        std::memcpy(reply->data, bytes + dataStart, reply->dataLength);
    }
}

// The Unconnected Send's data; false when it does not fit.
bool layOutUnconnectedSend(korvo::wire::ByteWriter& out, const EipExpMsgRequest& embedded,
                           const EipUnconnectedSendParams& params)
{
    // A slot request comes to 14 bytes: 06 9A, 06 00, the service, 02, four path bytes, 01 00,
    // then port 01 and the slot.
    out.u8(params.priorityTimeTick);
    out.u8(params.timeoutTicks);
    out.u16le(params.messageRequestSize);
    if (params.messageRequestSize > 0) {
        out.u8(embedded.service);
        out.u8(embedded.pathSize);
        if (embedded.pathSize > 0)
            out.bytes(embedded.path, 2u * embedded.pathSize);
    }
    out.u8(params.routePathSize);
    out.u8(params.reserved);
    out.bytes(params.routePath, 2u * params.routePathSize);
    return out.ok();
}

// Class 4 and instance 1 give "20 04 24 01"; the padding keeps two digits for values below 16.
QByteArray hexPath(quint8 classId, quint8 instance)
{
    return QByteArray("20 ") + QByteArray::number(classId, 16).rightJustified(2, '0') + " 24 " +
           QByteArray::number(instance, 16).rightJustified(2, '0');
}

} // namespace

bool CQRN_EipExpMsg::SendReceive(quint32 ip, const EipExpMsgRequest* request, EipExpMsgReply* reply,
                                 quint32* status)
{
    if (!status)
        return false;
    if (!requestUsable(request, reply))
        return refuse(status);
    std::array<quint8, kExchangeRoom> bytes{};
    quint16 length = quint16(bytes.size());
    // A request without data (a Get_Attribute_Single, a Reset) still hands
    // the builder a data pointer, which it requires.
    const quint8 noData = 0;
    const quint8* data = request->dataSize != 0 ? request->data : &noData;
    if (!CipLink_SetEmReq(request->service, request->pathSize, request->path, request->dataSize, data,
                          &length, bytes.data(), status))
        return false;
    COnlineSession* session = GetOnlineSession();
    if (!session) {
        *status = kOfflineStatus;
        return false;
    }
    std::array<quint8, kExchangeRoom> answer{};
    quint16 received = quint16(answer.size());
    quint32 extended = 0;
    if (!session->SendReceiveUnconnected(ip, length, bytes.data(), &received, answer.data(), status,
                                         &extended))
        return false;
    // Tested before the driver status, so an empty reply gives kEmptyReply even when the driver
    // set a status of its own.
    if (received == 0) {
        *status = kEmptyReply;
        return false;
    }
    if (*status != 0)
        return false;
    splitReply(answer.data(), std::min<quint16>(received, kExchangeRoom), reply);
    *status = 0;
    return true;
}

bool CQRN_EipExpMsg::SendUnconnectedSend(quint32 ip, EipExpMsgRequest* outer, quint8* outerData,
                                         quint16 outerRoom, const EipExpMsgRequest* embedded,
                                         EipUnconnectedSendParams params, EipExpMsgReply* reply,
                                         quint32* status)
{
    if (!status)
        return false;
    if (!outer || !outerData || !embedded || (params.routePathSize > 0 && !params.routePath) ||
        (params.messageRequestSize > 0 && embedded->pathSize > 0 && !embedded->path))
        return refuse(status);
    korvo::wire::ByteWriter out(outerData, outerRoom);
    if (!layOutUnconnectedSend(out, *embedded, params))
        return refuse(status);
    // The caller's record still points at outerData after the return, so that buffer must live as
    // long as the record is used. The outer service and path are not looked at here; SendReceive
    // checks the path.
    outer->data = outerData;
    outer->dataSize = quint16(out.size());
    return SendReceive(ip, outer, reply, status);
}

bool CQRN_EipExpMsg::SendToSlot(quint32 ip, quint8 slot, quint8 classId, quint8 instance, quint8 service,
                                quint8* replyData, quint16 room, quint32* status, quint8* generalStatus)
{
    if (generalStatus)
        *generalStatus = 0;
    if (!status)
        return false;
    std::array<quint8, kSlotBufferRoom> outerData{};
    std::array<quint16, kSlotBufferRoom / 2> additional{};
    std::array<quint8, kSlotBufferRoom> data{};
    QByteArray outerPath;
    ParseHexBytes(kConnectionManagerPath, outerPath);
    QByteArray embeddedPath;
    ParseHexBytes(hexPath(classId, instance), embeddedPath);
    const EipExpMsgRequest embedded{service, quint8(embeddedPath.size() / 2),
                                    reinterpret_cast<const quint8*>(embeddedPath.constData())};
    // This path size is in bytes (4), as SendReceive takes it, while the embedded one above is in
    // words (2), because it goes into the message as it stands.
    EipExpMsgRequest outer{kUnconnectedSend, quint8(outerPath.size()),
                           reinterpret_cast<const quint8*>(outerPath.constData())};
    const quint8 route[] = {kBackplanePort, slot};
    const EipUnconnectedSendParams params{kSlotTimeTick, kSlotTimeoutTicks, kSlotMessageSize, 1, 0, route};
    EipExpMsgReply reply;
    reply.additionalStatus = additional.data();
    reply.data = data.data();
    const bool sent = SendUnconnectedSend(ip, &outer, outerData.data(), quint16(outerData.size()), &embedded,
                                          params, &reply, status);
    if (generalStatus && sent)
        *generalStatus = reply.generalStatus;
    // A device error returns false with *status at 0, so a caller needs generalStatus to learn the
    // reason.
    if (!sent || reply.generalStatus != 0)
        return false;
    if (replyData)
        std::memcpy(replyData, data.data(), std::min(reply.dataLength, room));
    return true;
}
