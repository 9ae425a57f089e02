#pragma once
// A CIP request built, sent through the online session and unpacked:
// plain, or wrapped in an Unconnected Send with a route path, which is how
// the online pages reach a module behind a chassis backplane.

#include <QtGlobal>

// The request record the explicit-message helpers share; the send reads its
// first three fields.
struct EipExpMsgRequest
{
    quint8 service = 0;
    // The request path's length in 16-bit words.
    quint8 pathSize = 0;
    const quint8* path = nullptr;
    quint16 dataSize = 0;
    const quint8* data = nullptr;
};

// The Unconnected Send's time-out as the CIP priority/time tick byte takes
// it: the smallest exponent p (0 to 16) with 255 x 2^p above the time-out,
// and the time-out / 2^p ticks. 1, or 0 when an output is null or no
// exponent fits (16,711,680 ms and more).
int ComputeTimeoutTicks(quint32 timeoutMs, quint8* tickExponent, quint8* tickCount);

// Sends the embedded request (service, path, data) to the target (address
// as stored: first octet in the lowest-addressed byte), inside an Unconnected
// Send of the route record's service and path when one is given, followed
// by the route path when its size (in words) is not 0. The route path
// pointer must be given even when no route path is sent.
//
// replyLength: on entry the room of replyData, on return the reply's whole
// length (its 4 header bytes included), 0 on failure. A reply with general
// status 0 and no additional status gives 1 and its data; any other reply
// gives 0, its general status and up to 4 bytes of additional status. A
// null or zero argument, or a request of more than 511 bytes, gives status
// 32 and sends nothing; a reply larger than replyData gives the driver's
// status for a buffer too small, with what fits.
int EIP_EMUnconnectedSend(quint32 targetIp, const EipExpMsgRequest* request, const EipExpMsgRequest* route,
                          quint32 timeoutMs, quint8 routePathSize, const quint8* routePath,
                          const quint8* data, quint16 dataLength, quint8* replyData, quint16* replyLength,
                          quint32* status, quint32* extendedStatus, quint32* generalStatus,
                          quint8* additionalStatus);
