#pragma once
// The connection records of a scanner configuration image: each becomes an
// instance of the connection configuration object (one change session for
// all), its data sizes are checked against the images and summed, and its
// rack-optimisation role is registered.

#include <cstdint>

// Bytes of a record around its variable parts: the fixed part, the
// implementation-defined block and the trailer.
constexpr uint32_t kImageConnectionFixedSize = 30;
constexpr uint32_t kImageConnectionTrailerSize = 88;
constexpr uint32_t kImageIoLimit = 5000;

struct ImageIoTotals
{
    uint32_t input;
    uint32_t output;
};

// `count` records from `offset` of the image's `size` bytes; every read is
// checked against the image. False (a message traced, the session ended
// without applying) when a record is cut or refused.
bool EIP_SetConnection(const uint8_t* image, uint32_t size, uint32_t offset, uint16_t count,
                       ImageIoTotals& totals);
