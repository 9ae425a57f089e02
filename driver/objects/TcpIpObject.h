#pragma once
// The TCP/IP Interface object (class 0xF5) of the local node: attribute
// layouts, the check of a new IP configuration, and its services. The
// values come from application hooks, empty in this library.

#include "ObjRequest.h"

#include <cstdint>

constexpr uint16_t kTcpMaxPathWords = 12;
constexpr uint16_t kTcpMaxDomainName = 48;
constexpr uint16_t kTcpMaxHostName = 64;
constexpr uint32_t kTcpAttribute7Size = 6;

struct TcpIpValues
{
    uint32_t dwStatus = 0;
    uint32_t dwConfigurationCapability = 0;
    uint32_t dwConfigurationControl = 0;
    uint16_t wPathWords = 0; // at most 12 answered
    uint8_t abyPath[2 * kTcpMaxPathWords] = {};
    // Addresses as values: the first octet of the dotted form in the most
    // significant byte.
    uint32_t dwIpAddress = 0;
    uint32_t dwNetworkMask = 0;
    uint32_t dwGateway = 0;
    uint32_t dwNameServer = 0;
    uint32_t dwNameServer2 = 0;
    uint16_t wDomainNameLength = 0;
    uint8_t abyDomainName[kTcpMaxDomainName] = {};
    uint16_t wHostNameLength = 0;
    uint8_t abyHostName[kTcpMaxHostName] = {};
    uint8_t abyAttribute7[kTcpAttribute7Size] = {};
};

// 0 when the configuration is acceptable, else the CIP general status
// (0x09 for an address that cannot be used, 0x15 for a domain name longer
// than 48 bytes).
uint8_t TCP_ValidIPAdress(uint32_t ipAddress, uint32_t networkMask, uint32_t gateway, uint32_t nameServer,
                          uint32_t nameServer2, uint16_t domainNameLength);

// Application hooks (attribute or 0, value record); empty in this library.
// Null puts the empty one back.
using TcpIpValueHook = bool (*)(uint16_t attribute, TcpIpValues& values);
void TCP_SetUserHooks(TcpIpValueHook getValue, TcpIpValueHook setValue);

bool TCP_bInit();
bool TCP_Exit();

int TCP_GetClassAttributeAll(uint16_t transaction, const ObjRequestDescriptor& request,
                             ObjReplyDescriptor& reply);
int TCP_GetClassAttributeSingle(uint16_t transaction, const ObjRequestDescriptor& request,
                                ObjReplyDescriptor& reply);
int TCP_GetAttributeAll(uint16_t transaction, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply);
int TCP_GetAttributeSingle(uint16_t transaction, const ObjRequestDescriptor& request,
                           ObjReplyDescriptor& reply);
int TCP_SetSingleAttribute(uint16_t transaction, const ObjRequestDescriptor& request,
                           ObjReplyDescriptor& reply);
