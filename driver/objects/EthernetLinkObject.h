#pragma once
// The Ethernet Link object (class 0xF6) of the local node: attribute
// layouts, the rules for a new interface control value, and its services.
// The values come from application hooks, empty in this library.

#include "ObjRequest.h"

#include <cstdint>

constexpr uint32_t kEthInterfaceCounterCount = 11;
constexpr uint32_t kEthMediaCounterCount = 12;
constexpr uint8_t kEthMaxLabel = 64;

struct EthernetLinkValues
{
    uint32_t dwInterfaceSpeed = 0;
    uint32_t dwInterfaceFlags = 0;
    uint8_t abyPhysicalAddress[6] = {};
    uint32_t adwInterfaceCounters[kEthInterfaceCounterCount] = {};
    uint32_t adwMediaCounters[kEthMediaCounterCount] = {};
    uint16_t wControlBits = 0;
    uint16_t wForcedInterfaceSpeed = 0;
    uint8_t byInterfaceType = 0;
    uint8_t byInterfaceState = 0;
    uint8_t byAdminState = 0;
    uint8_t byLabelLength = 0;
    uint8_t abyLabel[kEthMaxLabel] = {};
};

// 0 when the interface control value (attribute 6) is acceptable, else the
// CIP general status (0x09 or 0x0C).
uint8_t ETH_ValidInterfaceControl(uint16_t controlBits, uint16_t forcedSpeed);

// Application hooks (attribute or 0, value record); empty in this library.
// Null puts the empty one back.
using EthernetLinkValueHook = bool (*)(uint16_t attribute, EthernetLinkValues& values);
void ETH_SetUserHooks(EthernetLinkValueHook getValue, EthernetLinkValueHook setValue);

bool ETH_bInit();
bool ETH_Exit();

int ETH_GetClassAttributeAll(uint16_t transaction, const ObjRequestDescriptor& request,
                             ObjReplyDescriptor& reply);
int ETH_GetClassAttributeSingle(uint16_t transaction, const ObjRequestDescriptor& request,
                                ObjReplyDescriptor& reply);
int ETH_GetAttributeAll(uint16_t transaction, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply);
int ETH_GetAttributeSingle(uint16_t transaction, const ObjRequestDescriptor& request,
                           ObjReplyDescriptor& reply);
int ETH_GetAndClear(uint16_t transaction, const ObjRequestDescriptor& request, ObjReplyDescriptor& reply);
int ETH_SetSingleAttribute(uint16_t transaction, const ObjRequestDescriptor& request,
                           ObjReplyDescriptor& reply);
