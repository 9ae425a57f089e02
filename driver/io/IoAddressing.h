#pragma once
// Where an I/O connection's data goes and comes from: the socket address
// items of its Forward Open and of the reply, and the link's UDP send
// parameters that every produced frame carries. The direction's connection
// type (bits 13-14 of its network parameters) decides: null, multicast or
// point to point; type 3 is refused. The port is always 2222.

#include <cstdint>

struct LinkRecord;

// Originator: the two socket address items (40 bytes) of the Forward Open
// when the O->T direction is multicast or T->O point to point, else none;
// false (nothing to send) for a connection type 3.
bool IO_OpenClientConnectionReq(LinkRecord* link, uint8_t* items40, uint16_t& length, uint16_t& count);
// Originator: the reply's items into the link's UDP parameters, a T->O
// group joined; false with the link's status 0xFB and the detail why
// (0xFB02-0xFB06).
bool IO_OpenClientConnectionRes(LinkRecord* link, const uint8_t* items, uint16_t size, uint16_t count);

// Target: the request's items into the link's UDP parameters (the peer is
// peerIp, the session's address; T->O multicast frames go to
// multicastAddress) and the answer's two items (40 bytes). False with the
// general status out: 0x01 when the items or types are bad, 0x02 without a
// peer or when the parameters could not be set.
bool IO_OpenServerConnection(LinkRecord* link, const uint8_t* items, uint16_t size, uint16_t count,
                             uint32_t peerIp, uint32_t multicastAddress, uint8_t* answer40, uint8_t& status);

// Fills the link's 20 UDP parameters with the I/O socket: destination
// (host order), receive port, multicast group (0 none). Both ports must be
// 2222 and the I/O socket open.
bool UDP_UpdateSockParam(LinkRecord* link, uint16_t receivePort, uint32_t destinationIp,
                         uint16_t destinationPort, uint32_t group);
