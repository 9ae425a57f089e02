#pragma once
// Public interface of the CipProbe diagnostics client: the exported C
// functions that read and set a device's Identity, Connection Manager,
// TCP/IP Interface, Ethernet Link and Quality of Service objects and the
// scanner module's own diagnostic objects, upload the EDS file a device keeps
// in its File object, and ping a device; with the records they fill.
//
// Conventions of every export:
//  - returns 1 on success and 0 on failure and writes a status word through
//    its last u32 pointer; a null status pointer makes the call do nothing
//    and return 0;
//  - `ip` is the device's IPv4 address in host byte order (first octet of the
//    dotted form in the most significant byte), except for CipProbe_Ping,
//    which takes it in network byte order (first octet in the lowest byte);
//  - most exports also take a u8 cipStatus pointer that receives the general
//    status of the (last) reply and is cleared at the start;
//  - the CipLink driver must have been started with CipLink_Init in receive
//    mode 1 before any request is sent;
//  - one line is printed on standard output for each failed step.
//
// The records are packed and little-endian, so that a reader can take them
// offset for offset. CipProbeDiagInOut holds a pointer, 8 bytes on a 64-bit
// build. Every other record is the same on all builds.

#include <stdint.h>

#include "CipProbe_export.h"

/* Status words; any other value is the CipLink status of the failing step. */
#define CIPPROBE_STATUS_OK 0u
/* The device answered with a non-zero general status (kept in cipStatus), or
   its reply was too short or announced more than its record can hold. */
#define CIPPROBE_STATUS_DEVICE_ERROR 4u
/* EDS upload: transfer number not echoed, packet type refused, or a packet
   that does not fit the announced file. */
#define CIPPROBE_STATUS_TRANSFER_REFUSED 6u
/* EDS upload: the checksum of the last packet does not match the file. */
#define CIPPROBE_STATUS_CHECKSUM_MISMATCH 7u
/* Invalid argument or record too small. */
#define CIPPROBE_STATUS_BAD_ARGUMENT 32u

/* Ping statuses of the diagnostics client itself. */
#define CIPPROBE_STATUS_ICMP_OPEN_FAILED 50000u
#define CIPPROBE_STATUS_NO_MEMORY 50001u
#define CIPPROBE_STATUS_PING_BAD_ARGUMENT 50002u
/* Ping statuses for what the network answered (the ICMP echo status codes
   the protocol library has texts for); any other value is the errno of a
   failed socket call. */
#define CIPPROBE_PING_DESTINATION_NET_UNREACHABLE 11002u
#define CIPPROBE_PING_DESTINATION_HOST_UNREACHABLE 11003u
#define CIPPROBE_PING_DESTINATION_PROTOCOL_UNREACHABLE 11004u
#define CIPPROBE_PING_DESTINATION_PORT_UNREACHABLE 11005u
#define CIPPROBE_PING_NO_RESOURCES 11006u
#define CIPPROBE_PING_PACKET_TOO_BIG 11009u
#define CIPPROBE_PING_REQUEST_TIMED_OUT 11010u
#define CIPPROBE_PING_BAD_ROUTE 11012u
#define CIPPROBE_PING_TTL_EXPIRED_TRANSIT 11013u
#define CIPPROBE_PING_TTL_EXPIRED_REASSEMBLY 11014u
#define CIPPROBE_PING_PARAMETER_PROBLEM 11015u
#define CIPPROBE_PING_SOURCE_QUENCH 11016u

/* Limits. */
#define CIPPROBE_MAX_CONNECTION_ID 384u  /* scanner I/O connections 1..384 */
#define CIPPROBE_MAX_LOCAL_SLAVE_ID 256u /* local slaves 1..256 */
#define CIPPROBE_MAX_IO_DATA 1400u       /* I/O data handed back per call */
#define CIPPROBE_IDENTITY_SIZE 271u
#define CIPPROBE_DIAG_STAT_SIZE 182u
/* Largest EDS file the upload accepts (a device announcing more is refused). */
#define CIPPROBE_MAX_EDS_FILE_SIZE (4u * 1024u * 1024u)
/* Ping: bytes of payload sent, time-out of one echo. */
#define CIPPROBE_PING_PAYLOAD_SIZE 32u
#define CIPPROBE_PING_TIMEOUT_MS 3000u

#pragma pack(push, 1)

/* Identity object instance 1 (271 bytes). */
typedef struct CipProbeIdentity
{
    uint16_t wVendorId;          /* 0 */
    uint16_t wDeviceType;        /* 2 */
    uint16_t wProductCode;       /* 4 */
    uint8_t byMajorRevision;     /* 6 */
    uint8_t byMinorRevision;     /* 7 */
    uint16_t wStatus;            /* 8 */
    uint32_t dwSerialNumber;     /* 10 */
    uint8_t byProductNameLength; /* 14 */
    char szProductName[256];     /* 15, not terminated */
} CipProbeIdentity;

/* Module information of the scanner module (class 0x300, 78 bytes). */
typedef struct CipProbeModuleInfo
{
    uint16_t wModuleState;        /* 0 */
    uint16_t wConfigFileVersion;  /* 2 */
    uint32_t dwConfigId;          /* 4 */
    uint16_t wHealthTableLength;  /* 8 */
    uint8_t byHealthTable[33];    /* 10, bit n = connection n running */
    uint16_t wControlTableLength; /* 43 */
    uint8_t byControlTable[33];   /* 45, bit n = connection n configured */
} CipProbeModuleInfo;

/* In/out record of the four I/O data exports. */
typedef struct CipProbeDiagInOut
{
    uint32_t dwTruncated; /* 0, out: 1 when the data was cut to 1400 bytes */
    uint16_t wSize;       /* 4, in: room in pyBuffer; out: data length */
    uint16_t wHeader;     /* 6, out: first word of the reply data */
    uint8_t* pyBuffer;    /* 8, in: the caller's data buffer */
} CipProbeDiagInOut;

/* Interval statistics of one direction of an I/O connection (38 bytes). */
typedef struct CipProbeDiagDirection
{
    uint16_t wInUse;             /* 0 */
    uint32_t dwCountdownMs;      /* 2 */
    uint32_t dwReloadMs;         /* 6 */
    uint32_t dwSequenceNumber;   /* 10, last */
    uint32_t dwLastInterval;     /* 14 */
    uint32_t dwMaximumInterval;  /* 18 */
    uint32_t dwMinimumInterval;  /* 22 */
    uint32_t dwExpectedInterval; /* 26 */
    uint16_t wLateCount;         /* 30 */
    uint16_t wEarlyCount;        /* 32 */
    uint32_t dwLastTick;         /* 34 */
} CipProbeDiagDirection;

/* Diagnostic block of one scanner I/O connection or local slave, without
   the module's leading checking word (182 bytes). */
typedef struct CipProbeDiagStat
{
    uint16_t wConnectionErrors;        /* 0 */
    uint16_t wOpenTimeouts;            /* 2 */
    uint16_t wOpenRefusals;            /* 4 */
    uint32_t dwFramesProduced;         /* 6 */
    uint32_t dwFramesConsumed;         /* 10 */
    uint32_t dwBytesProduced;          /* 14 */
    uint32_t dwBytesConsumed;          /* 18 */
    uint16_t wInputStatus;             /* 22 */
    uint16_t wOutputStatus;            /* 24 */
    uint16_t wGeneralStatus;           /* 26, of the connection's link */
    uint16_t wExtendedStatus;          /* 28 */
    uint32_t dwOTConnectionId;         /* 30 */
    uint32_t dwTOConnectionId;         /* 34 */
    uint32_t dwOTApi;                  /* 38 */
    uint32_t dwTOApi;                  /* 42 */
    uint32_t dwOTRpi;                  /* 46 */
    uint32_t dwTORpi;                  /* 50 */
    uint32_t dwOTNetworkParameters;    /* 54 */
    uint32_t dwTONetworkParameters;    /* 58 */
    uint16_t wConnectionSerialNumber;  /* 62 */
    uint16_t wOriginatorVendorId;      /* 64 */
    uint32_t dwOriginatorSerialNumber; /* 66 */
    uint32_t dwSessionHandle;          /* 70 */
    uint32_t dwPeerIp;                 /* 74, as stored by the module */
    uint16_t wPeerPort;                /* 78 */
    uint32_t dwLocalIp;                /* 80 */
    uint16_t wLocalPort;               /* 84 */
    uint32_t dwUdpSocketHandle;        /* 86 */
    uint32_t dwUdpDestinationIp;       /* 90 */
    uint16_t wUdpDestinationPort;      /* 94 */
    uint32_t dwUdpMulticastGroup;      /* 96 */
    uint16_t wUdpReceivePort;          /* 100 */
    CipProbeDiagDirection stProduced;  /* 102 */
    CipProbeDiagDirection stConsumed;  /* 140 */
    uint8_t byConfigByte0;             /* 178, of the connection's configuration */
    uint8_t byConfigByte1;             /* 179 */
    uint16_t wConfigWord;              /* 180 */
} CipProbeDiagStat;

/* A u16 attribute behind its valid flag. */
typedef struct CipProbeValidU16
{
    uint32_t dwValid;
    uint16_t wValue;
} CipProbeValidU16;

/* A u32 attribute behind its valid flag. */
typedef struct CipProbeValidU32
{
    uint32_t dwValid;
    uint32_t dwValue;
} CipProbeValidU32;

/* A u8 attribute behind its valid flag. */
typedef struct CipProbeValidU8
{
    uint32_t dwValid;
    uint8_t byValue;
} CipProbeValidU8;

/* Connection Manager object, class 6 instance 1 (208 bytes). */
typedef struct CipProbeConnectionManagerClass
{
    CipProbeValidU16 stOpenRequests;        /* 0, attribute 1 */
    CipProbeValidU16 stOpenFormatRejects;   /* 6, attribute 2 */
    CipProbeValidU16 stOpenResourceRejects; /* 12, attribute 3 */
    CipProbeValidU16 stOpenOtherRejects;    /* 18, attribute 4 */
    CipProbeValidU16 stCloseRequests;       /* 24, attribute 5 */
    CipProbeValidU16 stCloseFormatRequests; /* 30, attribute 6 */
    CipProbeValidU16 stCloseOtherRequests;  /* 36, attribute 7 */
    CipProbeValidU16 stConnectionTimeouts;  /* 42, attribute 8 */
    CipProbeValidU16 stConnectionEntries;   /* 48, attribute 9: N */
    uint32_t dwConnectionOpenBitsValid;     /* 54 */
    uint8_t byConnectionOpenBits[128];      /* 58, ceil(N / 8) bytes used */
    CipProbeValidU16 stCpuUtilization;      /* 186, attribute 11 */
    CipProbeValidU32 stMaxBufferSize;       /* 192, attribute 12 */
    CipProbeValidU32 stBufferSizeRemaining; /* 200, attribute 13 */
} CipProbeConnectionManagerClass;

/* Ethernet Link object, class 0xF6 (206 bytes). */
typedef struct CipProbeEthernetLinkClass
{
    uint32_t dwInterfaceSpeed;         /* 0, attribute 1 */
    uint32_t dwInterfaceFlags;         /* 4, attribute 2 */
    uint8_t byPhysicalAddress[6];      /* 8, attribute 3 */
    uint32_t dwInterfaceCountersValid; /* 14 */
    uint32_t dwInterfaceCounters[11];  /* 18, attribute 4 */
    uint32_t dwMediaCountersValid;     /* 62 */
    uint32_t dwMediaCounters[12];      /* 66, attribute 5 */
    uint32_t dwInterfaceControlValid;  /* 114 */
    uint16_t wControlBits;             /* 118, attribute 6 */
    uint16_t wForcedInterfaceSpeed;    /* 120 */
    CipProbeValidU8 stInterfaceType;   /* 122, attribute 7 */
    CipProbeValidU8 stInterfaceState;  /* 127, attribute 8 */
    CipProbeValidU8 stAdminState;      /* 132, attribute 9 */
    uint32_t dwInterfaceLabelValid;    /* 137 */
    uint8_t byInterfaceLabelLength;    /* 141, at most 64 */
    char szInterfaceLabel[64];         /* 142, attribute 10, not terminated */
} CipProbeEthernetLinkClass;

/* TCP/IP Interface object, class 0xF5 instance 1 (589 bytes). */
typedef struct CipProbeTcpIpClass
{
    uint32_t dwStatus;                   /* 0, attribute 1 */
    uint32_t dwConfigCapability;         /* 4, attribute 2 */
    uint32_t dwConfigControl;            /* 8, attribute 3 */
    uint16_t wPhysicalLinkPathSize;      /* 12, attribute 4, in words */
    uint8_t byPhysicalLinkPath[12];      /* 14 */
    uint32_t dwIpAddress;                /* 26, attribute 5, as received */
    uint32_t dwNetworkMask;              /* 30 */
    uint32_t dwGatewayAddress;           /* 34 */
    uint32_t dwNameServer;               /* 38 */
    uint32_t dwNameServer2;              /* 42 */
    uint16_t wDomainNameLength;          /* 46, at most 48 */
    char szDomainName[256];              /* 48 */
    uint16_t wHostNameLength;            /* 304, attribute 6, at most 64 */
    char szHostName[256];                /* 306 */
    uint32_t dwSafetyNetworkNumberValid; /* 562 */
    uint8_t bySafetyNetworkNumber[6];    /* 566, attribute 7 */
    CipProbeValidU8 stTtlValue;          /* 572, attribute 8 */
    uint32_t dwMulticastConfigValid;     /* 577 */
    uint8_t byMulticastConfig[8];        /* 581, attribute 9, as received */
} CipProbeTcpIpClass;

/* Quality of Service object, class 0x48 instance 1 (40 bytes): entries for
   attributes 1 to 8 (802.1Q tag enable, DSCP PTP event, DSCP PTP general,
   DSCP urgent, DSCP scheduled, DSCP high, DSCP low, DSCP explicit). */
typedef struct CipProbeQualityOfService
{
    CipProbeValidU8 stAttribute[8];
} CipProbeQualityOfService;

#pragma pack(pop)

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(CipProbeIdentity) == 271);
static_assert(offsetof(CipProbeIdentity, wStatus) == 8);
static_assert(offsetof(CipProbeIdentity, dwSerialNumber) == 10);
static_assert(offsetof(CipProbeIdentity, byProductNameLength) == 14);
static_assert(offsetof(CipProbeIdentity, szProductName) == 15);

static_assert(sizeof(CipProbeModuleInfo) == 78);
static_assert(offsetof(CipProbeModuleInfo, wConfigFileVersion) == 2);
static_assert(offsetof(CipProbeModuleInfo, dwConfigId) == 4);
static_assert(offsetof(CipProbeModuleInfo, wHealthTableLength) == 8);
static_assert(offsetof(CipProbeModuleInfo, byHealthTable) == 10);
static_assert(offsetof(CipProbeModuleInfo, wControlTableLength) == 43);
static_assert(offsetof(CipProbeModuleInfo, byControlTable) == 45);

static_assert(offsetof(CipProbeDiagInOut, wSize) == 4);
static_assert(offsetof(CipProbeDiagInOut, wHeader) == 6);
static_assert(offsetof(CipProbeDiagInOut, pyBuffer) == 8);
static_assert(sizeof(CipProbeDiagInOut) == 8 + sizeof(void*));

static_assert(sizeof(CipProbeDiagDirection) == 38);
static_assert(offsetof(CipProbeDiagDirection, dwExpectedInterval) == 26);
static_assert(offsetof(CipProbeDiagDirection, wLateCount) == 30);
static_assert(offsetof(CipProbeDiagDirection, dwLastTick) == 34);
static_assert(sizeof(CipProbeDiagStat) == 182);
static_assert(offsetof(CipProbeDiagStat, dwFramesProduced) == 6);
static_assert(offsetof(CipProbeDiagStat, wInputStatus) == 22);
static_assert(offsetof(CipProbeDiagStat, wGeneralStatus) == 26);
static_assert(offsetof(CipProbeDiagStat, dwOTConnectionId) == 30);
static_assert(offsetof(CipProbeDiagStat, wConnectionSerialNumber) == 62);
static_assert(offsetof(CipProbeDiagStat, dwSessionHandle) == 70);
static_assert(offsetof(CipProbeDiagStat, dwPeerIp) == 74);
static_assert(offsetof(CipProbeDiagStat, dwLocalIp) == 80);
static_assert(offsetof(CipProbeDiagStat, dwUdpSocketHandle) == 86);
static_assert(offsetof(CipProbeDiagStat, dwUdpMulticastGroup) == 96);
static_assert(offsetof(CipProbeDiagStat, wUdpReceivePort) == 100);
static_assert(offsetof(CipProbeDiagStat, stProduced) == 102);
static_assert(offsetof(CipProbeDiagStat, stConsumed) == 140);
static_assert(offsetof(CipProbeDiagStat, byConfigByte0) == 178);
static_assert(offsetof(CipProbeDiagStat, wConfigWord) == 180);

static_assert(sizeof(CipProbeValidU16) == 6);
static_assert(sizeof(CipProbeValidU32) == 8);
static_assert(sizeof(CipProbeValidU8) == 5);

static_assert(sizeof(CipProbeConnectionManagerClass) == 208);
static_assert(offsetof(CipProbeConnectionManagerClass, stOpenFormatRejects) == 6);
static_assert(offsetof(CipProbeConnectionManagerClass, stConnectionTimeouts) == 42);
static_assert(offsetof(CipProbeConnectionManagerClass, stConnectionEntries) == 48);
static_assert(offsetof(CipProbeConnectionManagerClass, dwConnectionOpenBitsValid) == 54);
static_assert(offsetof(CipProbeConnectionManagerClass, byConnectionOpenBits) == 58);
static_assert(offsetof(CipProbeConnectionManagerClass, stCpuUtilization) == 186);
static_assert(offsetof(CipProbeConnectionManagerClass, stMaxBufferSize) == 192);
static_assert(offsetof(CipProbeConnectionManagerClass, stBufferSizeRemaining) == 200);

static_assert(sizeof(CipProbeEthernetLinkClass) == 206);
static_assert(offsetof(CipProbeEthernetLinkClass, byPhysicalAddress) == 8);
static_assert(offsetof(CipProbeEthernetLinkClass, dwInterfaceCountersValid) == 14);
static_assert(offsetof(CipProbeEthernetLinkClass, dwInterfaceCounters) == 18);
static_assert(offsetof(CipProbeEthernetLinkClass, dwMediaCountersValid) == 62);
static_assert(offsetof(CipProbeEthernetLinkClass, dwMediaCounters) == 66);
static_assert(offsetof(CipProbeEthernetLinkClass, dwInterfaceControlValid) == 114);
static_assert(offsetof(CipProbeEthernetLinkClass, wControlBits) == 118);
static_assert(offsetof(CipProbeEthernetLinkClass, wForcedInterfaceSpeed) == 120);
static_assert(offsetof(CipProbeEthernetLinkClass, stInterfaceType) == 122);
static_assert(offsetof(CipProbeEthernetLinkClass, stInterfaceState) == 127);
static_assert(offsetof(CipProbeEthernetLinkClass, stAdminState) == 132);
static_assert(offsetof(CipProbeEthernetLinkClass, dwInterfaceLabelValid) == 137);
static_assert(offsetof(CipProbeEthernetLinkClass, byInterfaceLabelLength) == 141);
static_assert(offsetof(CipProbeEthernetLinkClass, szInterfaceLabel) == 142);

static_assert(sizeof(CipProbeTcpIpClass) == 589);
static_assert(offsetof(CipProbeTcpIpClass, wPhysicalLinkPathSize) == 12);
static_assert(offsetof(CipProbeTcpIpClass, byPhysicalLinkPath) == 14);
static_assert(offsetof(CipProbeTcpIpClass, dwIpAddress) == 26);
static_assert(offsetof(CipProbeTcpIpClass, dwNameServer2) == 42);
static_assert(offsetof(CipProbeTcpIpClass, wDomainNameLength) == 46);
static_assert(offsetof(CipProbeTcpIpClass, szDomainName) == 48);
static_assert(offsetof(CipProbeTcpIpClass, wHostNameLength) == 304);
static_assert(offsetof(CipProbeTcpIpClass, szHostName) == 306);
static_assert(offsetof(CipProbeTcpIpClass, dwSafetyNetworkNumberValid) == 562);
static_assert(offsetof(CipProbeTcpIpClass, bySafetyNetworkNumber) == 566);
static_assert(offsetof(CipProbeTcpIpClass, stTtlValue) == 572);
static_assert(offsetof(CipProbeTcpIpClass, dwMulticastConfigValid) == 577);
static_assert(offsetof(CipProbeTcpIpClass, byMulticastConfig) == 581);

static_assert(sizeof(CipProbeQualityOfService) == 40);
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Class revision (attribute 1 of the class) of one of the module's objects. */
CIPPROBE_EXPORT uint32_t CipProbe_TestDiagObjVersion(uint32_t ip, uint32_t classId, uint16_t* revision,
                                                     uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetModuleInfo(uint32_t ip, CipProbeModuleInfo* info, uint8_t* cipStatus,
                                                uint32_t* status);
/* Identity object Reset, type 0. */
CIPPROBE_EXPORT uint32_t CipProbe_Reset(uint32_t ip, uint8_t* cipStatus, uint32_t* status);
/* size: in, the room of the record (at least 271); out, 15 + name length. */
CIPPROBE_EXPORT uint32_t CipProbe_GetIdentity(uint32_t ip, CipProbeIdentity* identity, uint16_t* size,
                                              uint8_t* cipStatus, uint32_t* status);

/* I/O data and diagnostics of a scanner I/O connection (1..384). */
CIPPROBE_EXPORT uint32_t CipProbe_GetInputIOCnx(uint32_t ip, uint16_t connectionId, CipProbeDiagInOut* data,
                                                uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetOutputIOCnx(uint32_t ip, uint16_t connectionId, CipProbeDiagInOut* data,
                                                 uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetIOCnxStat(uint32_t ip, uint16_t connectionId, CipProbeDiagStat* stat,
                                               uint16_t* size, uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_SetIOCnxDiagCounters(uint32_t ip, uint16_t connectionId, uint8_t* cipStatus,
                                                       uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_SetIOCnxCheckingTime(uint32_t ip, uint16_t connectionId,
                                                       uint16_t checkingTime, uint8_t* cipStatus,
                                                       uint32_t* status);

/* I/O data and diagnostics of a local slave (1..256). */
CIPPROBE_EXPORT uint32_t CipProbe_GetInputLocalSlave(uint32_t ip, uint16_t localSlaveId,
                                                     CipProbeDiagInOut* data, uint8_t* cipStatus,
                                                     uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetOutputLocalSlave(uint32_t ip, uint16_t localSlaveId,
                                                      CipProbeDiagInOut* data, uint8_t* cipStatus,
                                                      uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetLocalSlaveStat(uint32_t ip, uint16_t localSlaveId,
                                                    CipProbeDiagStat* stat, uint16_t* size,
                                                    uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_SetLocalSlaveDiagCounters(uint32_t ip, uint16_t localSlaveId,
                                                            uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_SetLocalSlaveCheckingTime(uint32_t ip, uint16_t localSlaveId,
                                                            uint16_t checkingTime, uint8_t* cipStatus,
                                                            uint32_t* status);

/* Standard objects; size is the room of the caller's record. */
CIPPROBE_EXPORT uint32_t CipProbe_GetClassConnectionManager(uint32_t ip,
                                                            CipProbeConnectionManagerClass* record,
                                                            uint16_t size, uint8_t* cipStatus,
                                                            uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetClassEthernetLink(uint32_t ip, uint8_t instance,
                                                       CipProbeEthernetLinkClass* record, uint16_t size,
                                                       uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetClassTcpIp(uint32_t ip, CipProbeTcpIpClass* record, uint16_t size,
                                                uint8_t* cipStatus, uint32_t* status);
CIPPROBE_EXPORT uint32_t CipProbe_GetQualityOfService(uint32_t ip, CipProbeQualityOfService* record,
                                                      uint16_t size, uint8_t* cipStatus, uint32_t* status);
/* Writes the entries whose valid flag is set; on return a flag is 1 exactly
   for the attributes the device accepted. */
CIPPROBE_EXPORT uint32_t CipProbe_SetQualityOfService(uint32_t ip, CipProbeQualityOfService* record,
                                                      uint16_t size, uint8_t* cipStatus, uint32_t* status);

/* EDS file kept in the device's File object (class 0x37, instance 0xC8). */
CIPPROBE_EXPORT uint32_t EIP_File_GetEDSFileSize(uint32_t ip, uint32_t* fileSize, uint8_t* cipStatus,
                                                 uint32_t* status);
/* buffer: fileSize bytes, sized from EIP_File_GetEDSFileSize. */
CIPPROBE_EXPORT uint32_t EIP_File_GetEDSFile(uint32_t ip, uint32_t fileSize, uint8_t* buffer,
                                             uint8_t* cipStatus, uint32_t* status);

/* One ICMP echo; ip in network byte order. */
CIPPROBE_EXPORT uint32_t CipProbe_Ping(uint32_t ip, uint32_t* roundTripMs, uint8_t* ttl, uint8_t* bytesSent,
                                       uint32_t* status);

#ifdef __cplusplus
}
#endif
