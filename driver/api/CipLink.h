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
// them offset for offset. CipLinkConnectionParams holds a pointer: that field
// is pointer-sized on the build platform (8 bytes on 64-bit Linux), so the
// fields after it sit 4 bytes later than on a 32-bit build and the record is
// 51 bytes long instead of 47. Every other record is the same on all builds.

#include <stdint.h>

#include "CipLink_export.h"

/* Status words. */
#define CIPLINK_STATUS_OK 0u
/* Driver not started (or already started for CipLink_Init, a receive in
   progress for CipLink_Exit, CipLink_SetIdentity after start). */
#define CIPLINK_STATUS_NOT_STARTED 1u
/* The stack is not in a state that accepts explicit requests. */
#define CIPLINK_STATUS_BAD_STACK_STATE 4u
/* Bad argument: null pointer, value out of range, zero IP, empty request. */
#define CIPLINK_STATUS_BAD_ARGUMENT 32u
/* The explicit request timed out. */
#define CIPLINK_STATUS_TIMEOUT 33u
/* Lock, wait or system call failed; a receive wait ended without a reply. */
#define CIPLINK_STATUS_SYSTEM_FAILURE 52u
/* Failures reported by the stack for a request. */
#define CIPLINK_STATUS_NETWORK_ERROR 58u
#define CIPLINK_STATUS_FORWARD_OPEN_REFUSED 65u
#define CIPLINK_STATUS_NOT_CONNECTED 70u
/* No resource (memory, event, semaphore, mail, queue room, stack start). */
#define CIPLINK_STATUS_NO_RESOURCE 66u
#define CIPLINK_STATUS_NO_DEVICE_DETECTED 1026u
#define CIPLINK_STATUS_NO_FREE_HANDLE 1027u
#define CIPLINK_STATUS_HANDLE_NOT_ALLOCATED 1028u
#define CIPLINK_STATUS_TOO_MANY_PENDING 1029u
#define CIPLINK_STATUS_UNKNOWN_TRANSACTION 1030u
#define CIPLINK_STATUS_WRONG_RECEIVE_MODE 1031u
#define CIPLINK_STATUS_NOT_HANDED_ON 1124u
#define CIPLINK_STATUS_RECEIVE_THREAD_DOWN 1125u
/* The result was produced but did not fit the caller's buffer. */
#define CIPLINK_STATUS_BUFFER_TOO_SMALL 0xFFFFFFFEu

/* Time-out value of CipLink_ReceiveEmRes that waits for the reply. */
#define CIPLINK_INFINITE 0xFFFFFFFFu

/* Receive modes of CipLink_Init. */
#define CIPLINK_RECEIVE_MODE_SHARED 0u      /* one shared reply semaphore */
#define CIPLINK_RECEIVE_MODE_PER_REQUEST 1u /* one event per request */

/* Largest Message Router request or reply carried by the driver. */
#define CIPLINK_MAX_EM_BYTES 1414u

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

/* Class 3 connection parameters of CipLink_CreateConnection (47 bytes on a
   32-bit build, 51 on a 64-bit one: see the note at the top). */
typedef struct CipLinkConnectionParams
{
    uint8_t byPriorityTimeTick; /* 0, bits 0-3: tick = 2^n ms */
    uint8_t byTimeOutTicks;     /* 1 */
    uint16_t wVendorId;         /* 2, originator vendor ID */
    uint32_t dwOriSerialNum;    /* 4, originator serial number */
    uint32_t dwRPIOT;           /* 8, O->T RPI in microseconds */
    uint32_t dwNetOTConnId;     /* 12 */
    uint16_t wNetOTConnParam;   /* 16 */
    uint32_t dwRPITO;           /* 18, T->O RPI in microseconds */
    uint32_t dwNetTOConnId;     /* 22 */
    uint16_t wNetTOConnParam;   /* 26 */
    uint8_t byConnTimeOutX;     /* 28, 0 = x4 ... 7 = x512 */
    uint8_t byTransClass;       /* 29 */
    /* 30: the connection path record: u16 byte count (little-endian), then
       that many path bytes. */
    const uint8_t* lpConnectionPath;
    uint32_t dwReserved;            /* 34 (38 on 64-bit), not used */
    uint8_t byLargeForwardOpen;     /* 38 (42), 1 = large Forward Open */
    uint32_t dwLargeNetOTConnParam; /* 39 (43) */
    uint32_t dwLargeNetTOConnParam; /* 43 (47) */
} CipLinkConnectionParams;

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

static_assert(offsetof(CipLinkConnectionParams, byTimeOutTicks) == 1);
static_assert(offsetof(CipLinkConnectionParams, wVendorId) == 2);
static_assert(offsetof(CipLinkConnectionParams, dwOriSerialNum) == 4);
static_assert(offsetof(CipLinkConnectionParams, dwRPIOT) == 8);
static_assert(offsetof(CipLinkConnectionParams, dwNetOTConnId) == 12);
static_assert(offsetof(CipLinkConnectionParams, wNetOTConnParam) == 16);
static_assert(offsetof(CipLinkConnectionParams, dwRPITO) == 18);
static_assert(offsetof(CipLinkConnectionParams, dwNetTOConnId) == 22);
static_assert(offsetof(CipLinkConnectionParams, wNetTOConnParam) == 26);
static_assert(offsetof(CipLinkConnectionParams, byConnTimeOutX) == 28);
static_assert(offsetof(CipLinkConnectionParams, byTransClass) == 29);
static_assert(offsetof(CipLinkConnectionParams, lpConnectionPath) == 30);
static_assert(offsetof(CipLinkConnectionParams, dwReserved) == 30 + sizeof(void*));
static_assert(offsetof(CipLinkConnectionParams, byLargeForwardOpen) == 34 + sizeof(void*));
static_assert(offsetof(CipLinkConnectionParams, dwLargeNetOTConnParam) == 35 + sizeof(void*));
static_assert(offsetof(CipLinkConnectionParams, dwLargeNetTOConnParam) == 39 + sizeof(void*));
static_assert(sizeof(CipLinkConnectionParams) == 43 + sizeof(void*));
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
