#pragma once
// The message router: takes a decoded request off the frame layer, checks
// its length and path, and hands it to the class it names, or answers it
// itself with the status that says why not.

#include <cstdint>

struct LinkRecord;
struct MrRequest;

// Registrations of the router's own class (0x02) and its exit.
bool MR_Init();
void MR_Exit();

// Called by the frame layer for every request of a target session: 1 when
// the request holds a reply (or deferred it), 0 when nothing is to be
// sent, -1 when a connected request has no connection (nothing sent).
int MR_DispatchRequest(MrRequest* request);
// Service, path and data of the raw request, each checked against the
// request's length before it is read, and the path decoded; false when the
// request already holds its error status (0x13, 0x26 or the decoder's).
bool MR_DecodeRequest(MrRequest* request);
// The routing rule; also the service entry of class 0x02.
int MR_ProcessRequest(MrRequest* request);

// Where a connected request's link is found by its connection ID (the
// target connection table); none in this build unless one is set.
using MrConnectionLookup = LinkRecord* (*)(uint32_t connectionId);
void MR_SetConnectionLookup(MrConnectionLookup lookup);
// Connected requests that found no connection.
uint32_t MR_UnknownConnectionCount();
