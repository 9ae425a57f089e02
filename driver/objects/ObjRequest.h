#pragma once
// What the object API hands the service handlers of its classes: the
// decoded request, and the buffer the handler writes its whole Message
// Router reply into.

#include <cstdint>

struct ObjRequestDescriptor
{
    uint16_t wClassId = 0;
    uint8_t byService = 0;
    uint32_t dwInstance = 0;
    uint16_t wAttribute = 0;
    // True when the path named an attribute.
    bool bHasAttribute = false;
    const uint8_t* lpbyData = nullptr;
    uint16_t wDataLength = 0;
    const uint8_t* lpbyPath = nullptr;
    uint16_t wPathLength = 0; // bytes
};

struct ObjReplyDescriptor
{
    uint8_t* lpbyBuffer = nullptr;
    // In: the buffer's capacity; out: the bytes written.
    uint16_t wLength = 0;
};

// Writes the whole reply (service | 0x80, 0, general status, 0, data) and
// returns 1 to have it sent now, any other value to answer later with
// OBJ_SendReply and the same transaction.
using ObjServiceHandler = int (*)(uint16_t transaction, const ObjRequestDescriptor& request,
                                  ObjReplyDescriptor& reply);
