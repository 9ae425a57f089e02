#pragma once
// One CIP explicit request to a device and its reply, without a connection:
// the Message Router request built by the driver, sent unconnected through
// the online session, the reply split into service, general status,
// additional status and data. Two further operations wrap a request in an
// Unconnected Send so that a chassis backplane routes it to the module of
// a slot. The helper keeps no state; it is made for one exchange.

#include "EipUnconnectedSend.h"

#include <QtGlobal>

// The reply of an exchange; the caller gives both buffers.
struct EipExpMsgReply
{
    quint8 service = 0;
    quint8 reserved = 0;
    quint8 generalStatus = 0;
    // Size of the additional status in 16-bit words.
    quint8 additionalStatusSize = 0;
    // Null: the additional status is not copied; else room for 507 bytes.
    quint16* additionalStatus = nullptr;
    quint16 dataLength = 0;
    // Required; room for 507 bytes.
    quint8* data = nullptr;
};

// The Unconnected Send's own fields, given by the caller.
struct EipUnconnectedSendParams
{
    // The tick is 2 to the power of the low four bits, in milliseconds.
    quint8 priorityTimeTick = 0;
    quint8 timeoutTicks = 0;
    // Size in bytes of the embedded message request.
    quint16 messageRequestSize = 0;
    // Route path size in 16-bit words.
    quint8 routePathSize = 0;
    quint8 reserved = 0;
    // Port segment bytes: port number, then link address.
    const quint8* routePath = nullptr;
};

class CQRN_EipExpMsg
{
public:
    // Room of the exchange's request and reply.
    static constexpr quint16 kExchangeRoom = 511;
    // Room of the outer data, additional status and reply data of a slot
    // request.
    static constexpr quint16 kSlotBufferRoom = 530;

    virtual ~CQRN_EipExpMsg() = default;

    // Sends the request (path size in bytes) to the device at ip (as the
    // configuration stores it). True when the exchange succeeded and the
    // driver status is 0; the reply's general status may still be set.
    // Status 32 for a missing record, an empty path, data size without data
    // or no reply data buffer; 52 for an empty reply; else the driver's or
    // the session's status.
    bool SendReceive(quint32 ip, const EipExpMsgRequest* request, EipExpMsgReply* reply, quint32* status);

    // Lays the Unconnected Send's data out in outerData (room outerRoom
    // bytes): its own fields, the embedded service and path (path size in
    // words, the embedded data never written), the route path; the outer
    // request carries service 0x52 and the Connection Manager's path (size
    // in bytes) from the caller and gets that data and its size. A layout
    // that does not fit the room is refused with status 32 and nothing is
    // sent. True when the exchange succeeded.
    bool SendUnconnectedSend(quint32 ip, EipExpMsgRequest* outer, quint8* outerData, quint16 outerRoom,
                             const EipExpMsgRequest* embedded, EipUnconnectedSendParams params,
                             EipExpMsgReply* reply, quint32* status);

    // The service without request data to class/instance of the module in
    // the slot of the device at ip's backplane. True when the exchange
    // succeeded with general status 0; the reply data (at most `room`
    // bytes) is copied when a buffer is given. The reply's general status
    // goes to generalStatus when one is given (0 when no reply came).
    bool SendToSlot(quint32 ip, quint8 slot, quint8 classId, quint8 instance, quint8 service,
                    quint8* replyData, quint16 room, quint32* status, quint8* generalStatus = nullptr);
};
