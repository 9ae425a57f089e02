#pragma once
// Builds a Message Router reply in a handler's reply buffer: the 4-byte
// header, then little-endian fields, never past the buffer's capacity.

#include "ObjRequest.h"

#include <cstdint>

class ObjReplyWriter
{
public:
    // Starts a success reply for the service.
    ObjReplyWriter(ObjReplyDescriptor& reply, uint8_t service);

    void PutU8(uint8_t value);
    void PutU16(uint16_t value);
    void PutU32(uint32_t value);
    void PutBytes(const uint8_t* bytes, uint32_t count);
    void PutZeros(uint32_t count);

    // Ends the reply: the length written, or, when the data did not fit, a
    // reply with general status 0x11 and no data. Returns 1.
    int Finish();
    // Turns the reply into an error reply (header only) and ends it.
    int FinishError(uint8_t generalStatus);

private:
    ObjReplyDescriptor& m_reply;
    uint8_t m_service;
    uint32_t m_capacity;
    uint32_t m_length = 0;
    bool m_overflow = false;
};

// A header-only reply {service | 0x80, 0, status, 0}; returns 1.
int OBJ_WriteStatusReply(ObjReplyDescriptor& reply, uint8_t service, uint8_t generalStatus);
