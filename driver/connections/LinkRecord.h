#pragma once
// The record of one CIP exchange or connection the stack keeps state for: an
// unconnected request awaiting its reply, a class 3 connection or an I/O
// connection. Links are embedded in the tables that own them, never
// allocated.

#include <cstdint>

struct CnxnObject;
struct ScnDevice;

// Role and state of a link.
enum LinkUsedBy : uint16_t {
    USEDBY_FREE = 0,
    USEDBY_TARGET_EM = 2,
    USEDBY_IO_CONNECTED = 3,
    USEDBY_EM_CONNECTING = 4,
    USEDBY_EM_CONNECTED = 5,
    USEDBY_EM_REQUEST = 6,
    USEDBY_WAITING_IO_CONNECTED = 7,
    USEDBY_IO_CLOSING = 8,
    USEDBY_EM_CLOSING = 9,
};

// What the owner pointer of a link refers to.
enum LinkOwnerKind : uint16_t {
    kLinkOwnerNone = 0,
    kLinkOwnerDevice = 1,     // a device of the device table (ScnDevice)
    kLinkOwnerOriginator = 2, // an originator connection record
    kLinkOwnerTarget = 3,     // a target connection record
};

constexpr uint32_t kLinkIoDataSize = 8;
constexpr uint32_t kLinkIoSocketDataSize = 20;

struct LinkRecord
{
    uint32_t dwLinkId;
    uint16_t wUsedBy;
    void* lpOwner;
    uint16_t wOwnerKind;
    // An originator connection's own instance number (its Connection
    // object's instance and serial), the device it talks to and the
    // connection flags of its parameters (real-time formats).
    uint16_t wOwnerInstance;
    ScnDevice* lpPeerDevice;
    uint16_t wConnectionFlags;
    CnxnObject* lpCnxn;
    uint8_t abyIoData[kLinkIoDataSize];
    uint32_t dwForeignIp; // the peer of an I/O connection, host order
    uint16_t wForeignPort;
    uint16_t wLocalPort;
    uint32_t dwLocalIp; // the multicast group joined, host order; 0 none
    // The UDP send parameters of an I/O connection, copied into each of its
    // frames' mails: u32 network handle, u32 reserved, u32 destination IP,
    // u16 destination port, u16 receive port, u32 multicast group (the
    // addresses and ports in network order).
    uint8_t abyIoSocketData[kLinkIoSocketDataSize];
    uint16_t wGeneralStatus;
    uint16_t wExtendedStatus;
    uint16_t wClass;
    uint16_t wConnectionSerial;
    uint16_t wTransactionNumber;
    uint16_t wTriadSerial;
    uint16_t wOriginatorVendorId;
    uint32_t dwOriginatorSerial;
    uint32_t dwCnxnPhaseTimeOut; // microseconds, 0 = not running
    uint8_t byTimePerTick;
    uint8_t byTimeOutTick;
    uint32_t dwLinkTTL; // microseconds, 0 = not running
    uint8_t byConnTimeoutMultiplier;
    uint8_t byTransportTrigger;
    int32_t CID_Prod;
    int32_t CID_Cons;
    uint32_t O_to_T_API;
    uint32_t T_to_O_API;
    uint32_t dwRpiOT;
    uint32_t dwRpiTO;
    uint16_t wNetParamOT;
    uint16_t wNetParamTO;
    uint32_t dwLarge;
    uint32_t dwLargeNetParamOT;
    uint32_t dwLargeNetParamTO;
    uint32_t dwProductionInhibit;
    uint32_t dwReserved;
    int32_t alFrameCounters[2];
};

// Link ids: device-table links 1..771, originator connection records
// 772..899.
constexpr uint32_t kDeviceLinkIdFirst = 1;
constexpr uint32_t kDeviceLinkIdLast = 771;
constexpr uint32_t kOriginatorLinkIdFirst = 772;
constexpr uint32_t kOriginatorLinkIdLast = 899;
