#pragma once
// The target half of the Connection Manager: Forward_Open,
// Large_Forward_Open, Forward_Close and Unconnected_Send addressed to this
// node, checked rule by rule, each refusal answered with its status and
// the error reply data a scanner expects.

#include "TsPath.h"

#include <cstdint>
#include <vector>

struct CmObjectRequest;
struct TargetRecord;

// A parsed Forward Open request.
struct CmForwardOpen
{
    bool bLarge;
    uint8_t byTimePerTick;
    uint8_t byTimeOutTicks;
    uint32_t dwOtConnectionId;
    uint32_t dwToConnectionId;
    uint16_t wConnectionSerial;
    uint16_t wVendorId;
    uint32_t dwOriginatorSerial;
    uint8_t byTimeoutMultiplier;
    uint32_t dwOtRpi;
    uint32_t dwOtParameters;
    uint32_t dwToRpi;
    uint32_t dwToParameters;
    uint8_t byTransport;
    uint8_t byPathWords;
    const uint8_t* lpbyPath;
    uint16_t wOtType;
    uint16_t wToType;
    uint16_t wOtSize;
    uint16_t wToSize;
    uint16_t wToPriority;
};

// Fixed parts of the request data.
constexpr uint16_t kForwardOpenFixedSize = 36;
constexpr uint16_t kLargeForwardOpenFixedSize = 40;
constexpr uint16_t kForwardCloseFixedSize = 12;
constexpr uint16_t kTargetMaxConnectionSize = 1414;
constexpr uint32_t kTargetMinimumRpi = 2000;

// Reads the fixed part; false when the data is shorter than it.
bool CM_ParseForwardOpen(const uint8_t* data, uint16_t length, bool large, CmForwardOpen& request);

// What the target side needs of the objects above it.
struct CmTargetHooks
{
    // The class is connectable and, with an instance, the object exists.
    bool (*connectable)(uint16_t classId, bool hasInstance, uint32_t instance) = nullptr;
    // The assembly rules of a path to class 4 (or a configuration-only
    // request): 0/0 when they pass; the record takes the assemblies.
    CipStatusPair (*verifyAssemblies)(TargetRecord& record, const CmForwardOpen& request,
                                      const TS_PathInfo& path) = nullptr;
};
void CM_SetTargetHooks(const CmTargetHooks& hooks);

// What the I/O layer does for a class 0/1 connection, given the record
// that passed the assembly rules: before its connection IDs are given
// (the multicast address it offers, a listen-only one's owner), after (its
// connection ID, its opening, its socket address items, its production and
// consumption), the undoing of a refused open before it was opened, and
// the end a Forward_Close gives it. Without them class 0/1 is refused.
struct CmTargetIoRequest
{
    const uint8_t* items;
    uint16_t itemsSize;
    uint16_t itemCount;
    uint32_t peerIp; // host order
    uint32_t multicastAddress;
    uint8_t replyItems[40];
    uint16_t replyItemCount;
};
struct CmTargetIoHooks
{
    CipStatusPair (*prepare)(TargetRecord& record, const CmForwardOpen& request,
                             CmTargetIoRequest& io) = nullptr;
    // Failures after the opening event have ended the record already
    // (released is set).
    CipStatusPair (*open)(TargetRecord& record, const CmForwardOpen& request, CmTargetIoRequest& io,
                          bool& released) = nullptr;
    void (*abandon)(TargetRecord& record) = nullptr;
    void (*close)(TargetRecord& record) = nullptr;
};
void CM_SetTargetIoHooks(const CmTargetIoHooks& hooks);

// Installs the three target services on the Connection Manager object.
void CM_TargetInstall();
// The whole Message Router reply of one target service request.
std::vector<uint8_t> CM_TargetService(const CmObjectRequest& request);
