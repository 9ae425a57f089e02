#pragma once
// The originator half of the Connection Manager: opening class 3 (and I/O)
// connections with Forward Open, closing them with Forward_Close, the
// Connection object of each link, and the 10 ms timers of the used-link
// list with their time-out actions.

#include <cstdint>
#include <vector>

struct CnxnObject;
struct EmRequestContext;
struct LinkRecord;
struct ScnDevice;

namespace ciplink {
struct MessageRouterReply;
}

struct CmTickPair
{
    uint8_t timePerTick;
    uint8_t timeOutTicks;
};
// Defaults: I/O 5 and 155, explicit 7 and 234.
void CM_SetIoTicks(uint8_t tick, uint8_t ticks);
void CM_SetEmTicks(uint8_t tick, uint8_t ticks);
CmTickPair CM_IoTicks();
CmTickPair CM_EmTicks();
void CM_ResetTicks();

// Connection ID sequence 1..4095.
void CM_SeedCidSequence();
void CM_SetCidSequence(uint16_t value);
uint16_t CM_NextCidSequence();

// A link's time to live: the interval x 4 .. x 512 for the multiplier
// codes 0..7, saturated to 32 bits (the interval itself for other codes).
uint32_t CM_LinkTimeToLive(uint32_t rpi, uint8_t multiplier);

// Time of the connecting phase: ticks x 2^(tick & 15) ms, in microseconds.
uint32_t CM_ConnectingTimeUs(uint8_t tick, uint8_t ticks);

bool CM_CreateCnxn(LinkRecord* link, uint16_t side);
bool CM_DeleteCnxn(LinkRecord* link);
bool CM_EstablishConn(EmRequestContext* context);
bool CM_SendForwardClose(EmRequestContext* context);
// A Forward Open reply (already found to be one) into the link; false when
// refused or malformed.
bool CM_ReadForwardOpenReply(LinkRecord* link, const ciplink::MessageRouterReply& reply);
// The Forward Open (or Large_Forward_Open) request bytes for a link opened
// from the context; empty when the path does not fit.
std::vector<uint8_t> CM_BuildForwardOpen(const EmRequestContext& context);
std::vector<uint8_t> CM_BuildForwardClose(const EmRequestContext& context);

// Posts event 7 for the device with reason 1 (request failed) or 2
// (device aborted).
bool CM_PostAbortCommand(ScnDevice* device, uint16_t reason);

// The 10 ms step over the used-link list.
void LNK_UsedLinkTimers();
void CM_EM_Timeout_Connecting(LinkRecord* link);
void CM_Tx_Timeout_Action(LinkRecord* link);
void CM_EM_Timeout_Action(LinkRecord* link);
