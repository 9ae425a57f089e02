#pragma once
// Productions: the data this stack sends on an I/O connection, every RPI,
// on change of state or when the application asks, with its sequence
// count and run/idle header, through the connection's UDP parameters.

#include <cstdint>

struct IoProduction;
struct LinkRecord;

// The real-time formats of a connection from its flags: bit 0 (a target
// connection) swaps the two fields (bits 1-3 O->T, bits 4-6 T->O).
void IO_ConnectionFormats(uint16_t connectionFlags, uint8_t& production, uint8_t& consumption);

// A production of `length` data bytes at `data` behind `offset` bytes of
// header, in a connection of `maximum` bytes; the first one at the next
// tick (application-triggered connections wait for the application).
// Null when no entry is free.
IoProduction* IO_StartProduction(LinkRecord* link, uint32_t rpiUs, uint8_t* data, uint16_t length,
                                 uint16_t maximum, uint16_t offset, uint16_t* statusWord, bool active,
                                 bool exclusiveOwner);
// Releases the link's production (false when it has none). An exclusive
// owner's production hands over to a waiting one of the same peer, data,
// ID and RPI when its link closed normally (0xFB0C), and takes them along
// after a time-out; the Identity status follows.
bool IO_StopProduction(LinkRecord* link);
// The 1 ms step: productions whose countdown ends produce.
void IO_ProductionTimers();
// One frame now; false when it could not be sent (counted).
bool IO_Produce_Action(IoProduction* production);
// New data was written (changed or not): change-of-state and application
// triggered productions are scheduled.
void IO_ProducedDataWritten(IoProduction* production, bool changed);
