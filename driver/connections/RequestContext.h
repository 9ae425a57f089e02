#pragma once
// What the open and close calls of the connection manager and the
// explicit-message blocks work on: the device, its parameter record, the
// link that carries the exchange, the client's transaction and the kind.

#include <cstdint>

struct CcoConnectionRecord;
struct LinkRecord;
struct ScnDevice;

enum ConnectionType : uint16_t {
    kConnectionTypeIo = 1,
    kConnectionTypeExplicit = 2,
};

struct EmRequestContext
{
    ScnDevice* lpDevice;
    CcoConnectionRecord* lpParams;
    LinkRecord* lpLink;
    uint16_t wClientTransaction;
    uint16_t wConnectionType;
};
