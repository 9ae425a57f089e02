#pragma once
// Public interface of the CipLink EtherNet/IP driver: the exported C functions,
// the records they exchange with callers and the status words they write.
//
// Conventions of every export:
//  - returns 1 on success and 0 on failure, and writes a status word through
//    its last u32 pointer (the receive calls also write an extended status);
//    a null status pointer makes the call do nothing and return 0;
//  - IP addresses passed as u32 arguments are in host byte order (first octet
//    of the dotted form in the most significant byte); the records handed
//    back (CipLinkDetectedDevice, CipLinkInterface) hold network byte order;
//  - lengths are 16-bit byte counts; an output buffer is described by a
//    16-bit in/out length: capacity on entry, length of the full result on
//    return.
//
// The records keep packed layouts so that a caller in any language can read
// them offset for offset; all but CipLinkConnectionParams are the same on
// all builds. The status words, the size limit of an explicit message and
// CipLinkConnectionParams, which the stack shares, are in
// stack/CipLinkTypes.h, included here.

#include <stdint.h>

#include "CipLink_export.h"

#include "../stack/CipLinkTypes.h"

/* Time-out value of CipLink_ReceiveEmRes that waits for the reply. */
#define CIPLINK_INFINITE 0xFFFFFFFFu

/* Receive modes of CipLink_Init. */
#define CIPLINK_RECEIVE_MODE_SHARED 0u      /* one shared reply semaphore */
#define CIPLINK_RECEIVE_MODE_PER_REQUEST 1u /* one event per request */

#pragma pack(push, 1)

/* One ListIdentity reply (277 bytes). */
typedef struct CipLinkDetectedDevice
{
    uint16_t wEncapsulationVersion; /* 0 */
    uint32_t dwIpAddress;           /* 2, network byte order */
    uint16_t wVendorId;             /* 6 */
    uint16_t wDeviceType;           /* 8 */
    uint16_t wProductCode;          /* 10 */
    uint8_t byMajorRevision;        /* 12 */
    uint8_t byMinorRevision;        /* 13 */
    uint16_t wStatus;               /* 14 */
    uint32_t dwSerialNumber;        /* 16 */
    uint8_t byState;                /* 20 */
    char szProductName[256];        /* 21, zero-filled after the name */
} CipLinkDetectedDevice;

/* The local identity given to CipLink_SetIdentity (48 bytes; byte 14 is not
   read; a name length above 32 is taken as 32). */
typedef struct CipLinkIdentity
{
    uint16_t wVendorId;          /* 0 */
    uint16_t wDeviceType;        /* 2 */
    uint16_t wProductCode;       /* 4 */
    uint8_t byMajorRevision;     /* 6 */
    uint8_t byMinorRevision;     /* 7 */
    uint16_t wStatus;            /* 8 */
    uint32_t dwSerialNumber;     /* 10 */
    uint8_t byReserved;          /* 14 */
    uint8_t byProductNameLength; /* 15 */
    char szProductName[32];      /* 16 */
} CipLinkIdentity;

/* One IP address of one network adapter (140 bytes). */
typedef struct CipLinkInterface
{
    uint32_t dwIpAddress;    /* 0, network byte order */
    uint32_t dwSubnetMask;   /* 4, network byte order */
    char szDescription[132]; /* 8, zero-terminated */
} CipLinkInterface;

#pragma pack(pop)

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(CipLinkDetectedDevice) == 277);
static_assert(offsetof(CipLinkDetectedDevice, dwIpAddress) == 2);
static_assert(offsetof(CipLinkDetectedDevice, wVendorId) == 6);
static_assert(offsetof(CipLinkDetectedDevice, wDeviceType) == 8);
static_assert(offsetof(CipLinkDetectedDevice, wProductCode) == 10);
static_assert(offsetof(CipLinkDetectedDevice, byMajorRevision) == 12);
static_assert(offsetof(CipLinkDetectedDevice, byMinorRevision) == 13);
static_assert(offsetof(CipLinkDetectedDevice, wStatus) == 14);
static_assert(offsetof(CipLinkDetectedDevice, dwSerialNumber) == 16);
static_assert(offsetof(CipLinkDetectedDevice, byState) == 20);
static_assert(offsetof(CipLinkDetectedDevice, szProductName) == 21);

static_assert(sizeof(CipLinkIdentity) == 48);
static_assert(offsetof(CipLinkIdentity, wStatus) == 8);
static_assert(offsetof(CipLinkIdentity, dwSerialNumber) == 10);
static_assert(offsetof(CipLinkIdentity, byProductNameLength) == 15);
static_assert(offsetof(CipLinkIdentity, szProductName) == 16);

static_assert(sizeof(CipLinkInterface) == 140);
static_assert(offsetof(CipLinkInterface, dwSubnetMask) == 4);
static_assert(offsetof(CipLinkInterface, szDescription) == 8);

#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Life cycle. CipLink_SetIdentity only before CipLink_Init. emTimeout of
   CipLink_Init is the general explicit-message time-out in milliseconds
   (the tool passes 5000: five seconds); receiveMode is one of the
   CIPLINK_RECEIVE_MODE_ values. */
CIPLINK_EXPORT uint32_t CipLink_SetIdentity(const CipLinkIdentity* identity, uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_Init(uint32_t localIp, uint32_t emTimeout, uint32_t receiveMode,
                                     uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_Exit(uint32_t* status);

/* Network. */
CIPLINK_EXPORT uint32_t CipLink_GetInterfaces(uint16_t* count, CipLinkInterface* out, uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_StartDetection(uint32_t ip, uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_GetDeviceDetected(CipLinkDetectedDevice* out, uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_SetIpInTimeOut(uint32_t ip, uint32_t* status);

/* Explicit messaging. request holds a whole Message Router request (see
   CipLink_SetEmReq); timeoutSec 0 uses the general time-out. A receive with
   CIPLINK_INFINITE waits at most the request's time-out plus a margin: when
   no reply has come by then, the request is given up and the call reports
   CIPLINK_STATUS_TIMEOUT. CipLink_ReceiveEmRes takes 0 (poll) or
   CIPLINK_INFINITE as its time-out. */
CIPLINK_EXPORT uint32_t CipLink_CreateConnection(uint32_t ip, const CipLinkConnectionParams* params,
                                                 uint16_t* handle, uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_DeleteConnection(uint16_t handle, uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_SendEmReq_UnConnected(uint32_t ip, uint32_t timeoutSec, uint16_t len,
                                                      const uint8_t* request, uint16_t* transaction,
                                                      uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_SendEmReq_Connected(uint16_t handle, uint32_t timeoutSec, uint16_t len,
                                                    const uint8_t* request, uint16_t* transaction,
                                                    uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_ReceiveEmRes(uint16_t* transaction, uint32_t timeoutMs, uint16_t* replyLen,
                                             uint8_t* reply, uint32_t* status, uint32_t* extStatus);
CIPLINK_EXPORT uint32_t CipLink_SendReceiveEm_UnConnected(uint32_t ip, uint32_t timeoutSec, uint16_t len,
                                                          const uint8_t* request, uint16_t* replyLen,
                                                          uint8_t* reply, uint32_t* status,
                                                          uint32_t* extStatus);
CIPLINK_EXPORT uint32_t CipLink_SendReceiveEm_Connected(uint16_t handle, uint32_t timeoutSec, uint16_t len,
                                                        const uint8_t* request, uint16_t* replyLen,
                                                        uint8_t* reply, uint32_t* status,
                                                        uint32_t* extStatus);

/* Request builders; they touch no driver state. */
CIPLINK_EXPORT uint32_t CipLink_SetLogicalSegmentPath(uint32_t classId, uint32_t instance, uint32_t attribute,
                                                      uint16_t* len, uint8_t* path, uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_SetEmReq(uint8_t service, uint16_t pathLen, const uint8_t* path,
                                         uint16_t dataLen, const uint8_t* data, uint16_t* len, uint8_t* out,
                                         uint32_t* status);
CIPLINK_EXPORT uint32_t CipLink_SetUnConnectedSendReq(uint32_t timeoutMs, uint16_t msgLen, const uint8_t* msg,
                                                      uint16_t routeLen, const uint8_t* route, uint16_t* len,
                                                      uint8_t* out, uint32_t* status);

#ifdef __cplusplus
}
#endif
