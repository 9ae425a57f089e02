#pragma once
// Inside the encapsulation layer: its state and the helpers its parts share
// (EpicLayer.cpp: start, sockets and the packet dispatch; EpicOriginator.cpp:
// the originator sessions; EpicTarget.cpp: the target sessions; EpicUdp.cpp:
// UDP and detection). Not for use outside the layer.

#include "EpicLayer.h"

#include "EpicHeader.h"
#include "EpicListIdentity.h"
#include "EpicTargetPool.h"
#include "Ntw.h"

#include "UserUpcalls.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "../os/ErrorCounters.h"
#include "../os/OsWait.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "StackLayers.h"
#include "StackCodes.h"

#include <atomic>
#include <cstring>

namespace epic_layer {

using ciplink::OsTickCountMs;

constexpr uint32_t kErrorBadFlag = 160;
constexpr uint32_t kErrorBadAnswerFlag = 161;
constexpr uint32_t kErrorBadTargetType = 162;
constexpr uint32_t kErrorNoClosedMail = 164;
constexpr uint32_t kErrorAbortNoDevice = 168;
constexpr uint32_t kErrorAbortNoSlot = 169;
constexpr uint32_t kErrorAnswerNoSession = 170;
constexpr uint32_t kErrorNoSession = 320;
constexpr uint32_t kErrorNoReceiveMail = 321;
constexpr uint32_t kDiscardSize = 4096;
// A ListIdentity request's mail to the application task: the request's
// sender context, the identity values the task fills in, and from byte 60
// where the reply goes (handle, UDP flag, address, port, a marker; u32 each).
constexpr uint32_t kListIdentityBlockSize = 80;
constexpr uint32_t kListIdentityReturnOffset = 60;
constexpr uint16_t kAbortCloses = 2;

struct Counters
{
    std::atomic<uint32_t> unknownState{0};
    std::atomic<uint32_t> staleHandles{0};
    std::atomic<uint32_t> droppedFrames{0};
    std::atomic<uint32_t> identityAccepted{0};
    std::atomic<uint32_t> identityDropped{0};
    std::atomic<uint32_t> identityUnsolicited{0};
    std::atomic<uint32_t> identityOtherAddress{0};
    std::atomic<uint32_t> listRequestsIgnored{0};
};

void CloseTcp(int32_t handle);
bool ReportSessionClosing(EpicSession* session);

struct Layer
{
    EpicSession originators[kEpicOriginatorSlots];
    EpicTargetPool pool{EpicTargetPoolHooks{CloseTcp, MAIL_Free, ReportSessionClosing}};
    int32_t targetUdp = NTW_INVALID_HANDLE;
    int32_t listening = NTW_INVALID_HANDLE;
    Counters counters;
    std::atomic<bool> detectionStarted{false};
    std::atomic<uint32_t> detectionStartMs{0};
    std::atomic<uint32_t> detectionWindowMs{kEpicDefaultDetectionWindowMs};
};

extern Layer gLayer;

void Count(std::atomic<uint32_t>& counter);
const EpicDeviceRecord* Device(const void* device);
EpicSession* OriginatorByDevice(const void* device);
EpicSession* OriginatorByHandle(int32_t handle);
void FreeMails(EpicSession& slot);
// Back to "no session"; the device stays so that the next command reconnects.
void ResetOriginator(EpicSession& slot);
void CloseOriginator(EpicSession& slot);
bool EPIC_SendMail(StackMail* mail, const EpicSession& session, uint32_t status);
// Puts the 30-byte prefix in front of the mail's CPF part and sends it.
// False when the send failed (the caller handles the loss of the
// connection); a mail without room for the prefix is not sent.
bool SendData(int32_t handle, StackMail* mail, uint16_t command, uint32_t sessionId, uint32_t status);
bool OpenSession(EpicSession& slot);
void OpenTcp(EpicSession& slot, StackMail* mail);
void SendOnSession(EpicSession& slot, StackMail* mail);
// A failed send or read on an originator session: as if the peer closed it.
void LoseOriginator(EpicSession& slot);
bool DetectionWindowOpen();
// A ListIdentity reply of `received` bytes from sourceIp (host order).
void ProcessListIdentityReply(const uint8_t* packet, uint32_t received, uint32_t sourceIp);
// Sends UnRegisterSession for sessionHandle, then closes the connection.
void EndGrantedSession(EpicSession& slot, uint32_t sessionHandle);
void ProcessRegisterSessionReply(EpicSession& slot, StackMail* reply, const EpicHeader& header);
void ProcessDataReply(EpicSession& slot, StackMail* reply, const EpicHeader& header);
void CheckReply(EpicSession& slot, StackMail* mail);
// Target side.
void SendTcp(EpicSession& session, const uint8_t* packet, uint32_t size);
void ProcessRegisterSessionRequest(EpicSession& session, const StackMail* mail, const EpicHeader& header);
StackMail* ListIdentityRequestMail(const uint8_t* context, int32_t handle, bool udp, uint32_t ip,
                                   uint16_t port);
void ProcessDataRequest(EpicSession& session, StackMail* mail, const EpicHeader& header);
void CheckRequest(EpicSession& session, StackMail* mail);
// Reads what is waiting of the packet into the mail. The mail keeps at
// most 1514 bytes; the rest of a longer packet is read and thrown away.
// Returns 1 when the packet is complete, 0 when more must come, -1 when
// the connection is gone.
int ReadPacket(int32_t handle, StackMail* mail, uint32_t& discarded);
void AnswerUdp(int32_t handle, uint32_t ip, uint16_t port, const uint8_t* packet, uint32_t size);
void HandleUdpRequest(int32_t handle, const EpicHeader& header, uint32_t ip, uint16_t port);

} // namespace epic_layer
