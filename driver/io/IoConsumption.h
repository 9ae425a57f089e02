#pragma once
// Consumptions: the data this stack expects on an I/O connection, each
// frame checked (connection ID and source, size, sequence, run/idle) and
// copied into the connection's buffer, watched by a time-out. A received
// datagram's common packet format is decoded down to a sequenced address
// and a connected data item on its way to the consumptions.

#include <cstdint>

struct IoConsumption;
struct LinkRecord;
struct PfFrame;
struct StackMail;

// A consumption of `size` data bytes behind `offset` header bytes, in data
// items of at most `maximum` bytes. The first time-out is the connection's
// but at least 10 s (a device may take that long to start producing); each
// frame reloads the time-out + 1000 microseconds. Null when none is free.
IoConsumption* IO_StartConsumption(LinkRecord* link, uint32_t timeoutUs, uint8_t* data, uint16_t size,
                                   uint16_t maximum, uint16_t offset, uint16_t* statusWord);
// False when the link has none.
bool IO_StopConsumption(LinkRecord* link);
// The 4 ms step: a consumption whose countdown ends times out (its
// connection's I/O time-out action).
void IO_ConsumptionCheck();
// A received I/O frame (sequenced address, decoded); the source address in
// host order. True when a consumption took it.
bool IO_NotifyFrame(const PfFrame& frame, uint32_t sourceIp);
// The datagram of a network mail (command 11), copied where it belongs;
// always false: the mail stays the caller's, to be freed.
bool PF_ReceiveIOFrame(StackMail* mail);
