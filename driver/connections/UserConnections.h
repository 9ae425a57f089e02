#pragma once
// The user connection layer: opening and closing connections for the
// explicit-message client, the outcome of a connection attempt, aborting
// a device, and the road of every reply from the network back to the
// request that waits for it.

#include <cstdint>

struct CipReplyFrame;
struct EmRequestContext;
struct LinkRecord;
struct ScnDevice;
struct StackMail;

namespace ciplink {
struct MessageRouterReply;
}

bool UM_EstablishConn(EmRequestContext* context);
bool UM_CloseConn(EmRequestContext* context);
bool UM_ConnectionOpened(LinkRecord* link);
bool UM_ConnectionFailed(LinkRecord* link);
// The network layer reported a failure for the device.
void UM_Inform_Device_Errored(ScnDevice* device, uint32_t status, const CipReplyFrame* reply);
bool UM_AbortDevice(ScnDevice* device);
bool UM_AbortConnection(ScnDevice* device);
// Post events 10 and 11 for the device to the network.
bool UM_SetDevice(ScnDevice* device);
bool UM_ClearDevice(ScnDevice* device);
void UM_SetNetworkData(const uint8_t* data8);

// Where the connection layers' network mails go (events 7, 10, 11, 12): the
// socket task's queue unless a test puts its own sink in place (null: back
// to the queue). The sink owns the mail.
using NetworkMailSink = bool (*)(StackMail* mail);
void UM_SetNetworkMailSink(NetworkMailSink sink);
bool UM_SendNetworkMail(StackMail* mail);
int32_t UM_GetUdpSocket();

// The reply road: true when a link took the reply.
bool PF_ReceiveResponseFrame(const CipReplyFrame& frame);
bool MR_DispatchResponse(const CipReplyFrame& frame, LinkRecord* link);
bool UM_ReceiveUnconnectedReply(const CipReplyFrame& frame, const ciplink::MessageRouterReply& reply,
                                LinkRecord* link);

// Message statistics: twelve counters; the reply road counts its part.
enum MessageStatistic : unsigned {
    kStatRepliesReceived = 0,
    kStatReplyBytes = 1,
    kStatUnconnectedReplies = 2,
    kStatConnectedReplies = 3,
    kStatisticCount = 12
};
void AS_ClearStatistics();
void AS_GetStatistics(uint8_t* out48, bool clear);
void AS_CountStatistic(MessageStatistic statistic, uint32_t amount = 1);
