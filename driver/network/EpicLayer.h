#pragma once
// The encapsulation layer on the socket task: originator sessions with
// remote devices (connect, ListServices and RegisterSession, SendRRData and
// SendUnitData), the target side's sessions when the adapter side is on,
// the UDP sockets on which ListIdentity requests and replies travel, and
// the detection that turns replies into detected devices.

#include "EpicSession.h"

#include <cstdint>

struct StackMail;
struct StackLayers;

// The stack's record of one remote device, as the encapsulation layer reads it.
struct EpicDeviceRecord
{
    void* lpEncapsulationParameters = nullptr;
    uint16_t wDeviceNumber = 0;
    uint32_t dwIpAddress = 0; // host order
    uint16_t wTcpPort = 0;
};

// Statuses the layer puts on the mails it returns to the stack.
constexpr uint32_t kEpicMailCommandPending = 58;
constexpr uint32_t kEpicMailPeerStatusBase = 4000;
constexpr uint32_t kEpicMailTooLong = 1134;

struct EpicCounters
{
    uint32_t unknownState = 0;         // commands met in an unknown session state
    uint32_t staleHandles = 0;         // handles still present when opening a connection
    uint32_t evicted = 0;              // target sessions evicted for a new one
    uint32_t refused = 0;              // target connections refused
    uint32_t droppedFrames = 0;        // received packets whose lengths do not hold
    uint32_t identityAccepted = 0;     // ListIdentity replies turned into devices
    uint32_t identityDropped = 0;      // ListIdentity replies refused as malformed
    uint32_t identityUnsolicited = 0;  // ListIdentity replies outside a detection
    uint32_t identityOtherAddress = 0; // replies claiming another address than their source
    uint32_t listRequestsIgnored = 0;  // list requests on the originator's own socket
};

// Puts the layer's entry points into the stack's layer table.
void EPIC_FillLayers(StackLayers& layers);

// Start: clears the tables and builds the service items.
bool EPIC_bInit(uint32_t networkHandle);
void EPIC_Exit();
// Online and offline steps on the socket task: the target side's listening
// socket and UDP socket on port 44818 (the originator's own UDP socket is
// the stack's sending socket); closing also clears the target pool and ends
// a running detection.
bool EPIC_OpenServerSockets(uint32_t localIp);
void EPIC_CloseServerSockets();

// Stack mails (socket task).
void EPIC_SetDeviceCommand(void* device, uint32_t peerIp, uint16_t peerPort);
void EPIC_ClearDeviceCommand(void* device);
void NET_ProcessTcpCommand(StackMail* mail);
void NET_AbortCommand(void* device, uint16_t abortType);
void NET_SetEpicTarget(void* session, uint16_t type);
void NET_CancelEpicRequest(void* session);
void EPIC_SendListIdentityReply(StackMail* mail);
void EPIC_SendTargetAnswer(StackMail* mail);
// The network mail events other than 1, by event number.
void EPIC_NetEvent(uint16_t event, StackMail* mail);

// Socket events (socket task).
void NTW_TCPConnectIndication(int32_t handle);
void NTW_TCPDisconnectIndication(int32_t handle);
void EPIC_GetPacket(int32_t handle);
void EPIC_ReceiveUdp(int32_t handle);
void EPIC_PoolServerNew(int32_t handle);

// Detection, from the thread of the exported call: one ListIdentity
// request to ip (host order). Replies are taken for the detection window
// that follows the last request.
bool EPIC_SendListIdentity(uint32_t ip);
bool EPIC_DetectionRunning();
void EPIC_SetDetectionWindowMs(uint32_t windowMs);
constexpr uint32_t kEpicDefaultDetectionWindowMs = 10000;

// Read-only views for the diagnostics and the tests.
EpicCounters EPIC_Counters();
const EpicSession& EPIC_OriginatorSlot(uint32_t index);
// A copy of an originator slot taken on the socket task while it runs (a
// plain copy when it does not); false when the task did not answer in time.
bool EPIC_CopyOriginatorSlot(uint32_t index, EpicSession& copy);
const EpicSession& EPIC_TargetSlot(uint32_t index);
