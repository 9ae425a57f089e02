#pragma once
// The stack's mail: the 1608-byte buffer from the mail pool that carries
// every hand-over between the stack's tasks, with its header fields, the
// room reserved in front of frames, and the status class of received frames.

#include "Pool.h"

#include <cstddef>
#include <cstdint>

// Events of mails for the network (m_wCtrl), carried out on the socket task.
enum NetMailEvent : uint16_t {
    kNetEventTcpCommand = 1,
    kNetEventUdpSend = 2,
    kNetEventAbort = 7,
    kNetEventSetDevice = 10,
    kNetEventClearDevice = 11,
    kNetEventSetEpicTarget = 12,
    kNetEventCancelEpicRequest = 13,
    kNetEventListIdentityReply = 14,
    kNetEventOnline = 15,
    kNetEventOffline = 16,
    kNetEventTargetAnswer = 17,
    // I/O multicast groups: join (the group and the link in the data) and
    // leave (the group).
    kNetEventIoJoinGroup = 18,
    kNetEventIoLeaveGroup = 19,
};

// Commands of network mails for the stack (m_wCmd), taken apart on the
// stack task.
enum NetMailCommand : uint16_t {
    kNetCmdTcpLost = 7,
    kNetCmdSessionClosed = 10,
    kNetCmdUdpData = 11,
    kNetCmdTargetRequest = 13,
    kNetCmdResponse = 14,
    kNetCmdListIdentityRequest = 15,
    kNetCmdRequestNotSent = 16,
    // A group of an I/O connection could not be joined (the join's data).
    kNetCmdIoJoinFailed = 17,
};

// Network statuses of mails: 1000 + the network layer's error code.
constexpr uint32_t kNetworkStatusBase = 1000;

constexpr uint32_t kMailDataAreaSize = 1516;
constexpr uint32_t kMailUdpParameterSize = 20;
constexpr uint32_t kMailSenderContextSize = 8;
// Room kept in front of a frame for the encapsulation prefix.
constexpr uint32_t kMailTcpReserve = 30;
constexpr uint32_t kMailUdpReserve = 42;
// Largest datagram one receive-from takes.
constexpr uint32_t kMailUdpReceiveSize = 529;

struct StackMail
{
    uint8_t* m_lpbyData;
    // For a UDP send: u32 network handle, u32 reserved, u32 destination IP
    // (network order), u16 destination port, u16 receive port (both network
    // order), u32 0. A received datagram leaves the sender's IP (host order)
    // in the last u32.
    uint8_t m_abyUdpParam[kMailUdpParameterSize];
    void* lpDeviceParPtr;
    void* lpSession;
    uint8_t m_abySenderContext[kMailSenderContextSize];
    uint32_t m_dwSessionHandle;
    uint32_t m_dwPeerIp; // host order
    uint16_t m_wPeerPort;
    uint32_t m_dwLen;
    uint32_t m_dwStatus;
    uint16_t m_wCtrl;
    uint16_t m_wCmd;
    uint8_t m_byFlag;
    uint16_t m_wTransacNum;
    uint16_t m_wStreamNum;
    uint32_t m_dwReserved;
    uint8_t m_abyData[kMailDataAreaSize];
};
static_assert(sizeof(StackMail) <= kMailBufferSize, "a mail fits its pool buffer");

// A fresh mail: header cleared, data at the start of the data area; null
// (error 338 counted) when the pool is empty.
StackMail* MAIL_Alloc();
void MAIL_Free(StackMail* mail);
// Clears the header and points m_lpbyData at the data area plus offset.
void MAIL_Prepare(StackMail* mail, uint32_t dataOffset);
// Bytes left in the data area from m_lpbyData on.
uint32_t MAIL_Room(const StackMail* mail);

// UDP parameters of a mail.
void MAIL_SetUdpDestination(StackMail* mail, int32_t handle, uint32_t ipAddress, uint16_t port);
int32_t MAIL_UdpHandle(const StackMail* mail);
uint32_t MAIL_UdpDestinationIp(const StackMail* mail); // host order
uint16_t MAIL_UdpDestinationPort(const StackMail* mail);
void MAIL_SetUdpSender(StackMail* mail, uint32_t ipAddress);
uint32_t MAIL_UdpSender(const StackMail* mail); // host order

// Status classes of received frames: failures of the stack itself, of the
// network (1000 + error) and of the encapsulation (4000 + status).
constexpr uint16_t kStatusClassLocal = 0x8200;
constexpr uint16_t kStatusClassNetwork = 0x8300;
constexpr uint16_t kStatusClassEncapsulation = 0x8400;

// Status class of a received frame from a mail's status: 0 for 0, 0x8200
// below 1000, 0x8300 below 4000, 0x8400 from 4000 on; the extended status is
// the status's low 16 bits.
uint16_t AS_StatusClass(uint32_t mailStatus);
uint16_t AS_ExtendedStatus(uint32_t mailStatus);

// Writes the header fields at the information level of the trace.
void MAIL_Dump(const StackMail* mail);
