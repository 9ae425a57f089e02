#pragma once
// Copies of the network layer's tables for the module diagnostic object:
// the encapsulation sessions and the socket lists belong to the socket
// task, so the copies are taken there (directly while no socket task
// runs). Every value is little-endian.

#include "Ntw.h"

#include <cstdint>
#include <vector>

// One socket: u32 its type (0 and the rest 0 when the socket cannot be
// read), u32 local IP, u16 local port, u32 peer IP, u16 peer port (host
// order values; 0xFFFF for a port that cannot be read).
constexpr uint32_t kNetSocketRecordSize = 16;
// One session: u32 socket handle, the socket record, then u32 session
// handle, u16 state, u16 type, u32 peer IP, u32 last activity, u32 keep
// socket, u16 CIP connections, u16 pending requests, u16 peer port and
// two bytes 0.
constexpr uint32_t kNetSessionEntrySize = 48;

// The sessions in use of the target pool or of the originator table, one
// entry each; false when the socket task did not answer.
bool NET_CopySessions(bool target, std::vector<uint8_t>& entries);
// The sockets of one of the three lists, a record each.
bool NET_CopySockets(NtwList list, std::vector<uint8_t>& records);
// The number of sockets in each list: listening and UDP, connections in
// progress, established connections.
bool NET_SocketCounts(uint16_t counts[3]);
