#pragma once
// One encapsulation session: an originator's session with a remote device,
// or a session a remote originator opened on this stack's target side.

#include <cstdint>

struct StackMail;

enum EpicSessionState : uint16_t {
    kEpicStateNone = 0,      // no TCP connection, or still connecting
    kEpicStateConnected = 1, // TCP up, registration under way
    kEpicStateRegistered = 4,
    kEpicStateClosing = 5, // target only
};

enum EpicSessionType : uint16_t {
    kEpicTypeNone = 0,
    kEpicTypeOriginator = 1,
    kEpicTypeTarget = 2,
};

struct EpicSession
{
    uint32_t dwInUse = 0;
    int32_t hNtwHandle = -1;
    uint32_t dwSessionId = 0;
    uint16_t wState = kEpicStateNone;
    uint16_t wType = kEpicTypeNone;
    StackMail* lpstMailFromCip = nullptr;
    StackMail* lpstMailToCip = nullptr;
    void* lpDeviceParPtr = nullptr;
    uint16_t wNbCipCnxn = 0;
    uint16_t wPendingRequests = 0;
    uint32_t dwLastActivityMs = 0;
    uint32_t dwKeepSocket = 0;
    uint32_t dwPeerIp = 0; // host order
    uint16_t wPeerPort = 0;
    // Bytes of the packet being read that did not fit the mail.
    uint32_t dwDiscarded = 0;
};

constexpr uint32_t kEpicOriginatorSlots = 257;
constexpr uint32_t kEpicTargetSlots = 52;
