#pragma once
// What the exported interface and the stack behind it share: the status
// words the calls write, the size of the largest explicit message, and the
// class 3 connection record of CipLink_CreateConnection, which the stack
// copies into its device table. Plain C, like api/CipLink.h that includes it.
//
// CipLinkConnectionParams keeps a packed layout so that a caller in any
// language can read it offset for offset. It holds a pointer: that field is
// pointer-sized on the build platform (8 bytes on 64-bit Linux), so the
// fields after it sit 4 bytes later than on a 32-bit build and the record is
// 51 bytes long instead of 47.

#include <stdint.h>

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

/* Largest Message Router request or reply carried by the driver. */
#define CIPLINK_MAX_EM_BYTES 1414u

#pragma pack(push, 1)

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
