#pragma once
// The connection manager's side of an I/O connection's end: its link leaves
// its multicast group and the used-link list, its production and
// consumption stop, and a consumption time-out ends the connection.

struct LinkRecord;

// Leaves the link's multicast group (when it joined one), then the
// used-link list.
void CM_IO_Remove(LinkRecord* link);
// Stops the link's production and consumption, then CM_IO_Remove.
void CM_IO_Release(LinkRecord* link);
// As CM_IO_Release, and the link loses its Connection object instance.
void CM_IO_Close(LinkRecord* link);
// The consumption of the link timed out: counted, status 0xFB / 0xFB0B,
// the owner told, the link closed.
void CM_IO_Timeout_Link(LinkRecord* link);
