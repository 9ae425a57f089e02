#pragma once
// The two calls by which the stack's threads hand results to the API layer:
// finished explicit requests and decoded ListIdentity replies. They never
// block: what cannot be queued is reported on the standard output and
// dropped.

#include "../network/UserUpcalls.h"

#include <cstdint>

// A finished request, successful or not; at most 1414 reply bytes are kept.
void USER_EM_ReceiveRes(uint16_t transaction, const uint8_t* reply, uint32_t length, uint32_t status,
                        uint32_t extStatus);
// Queues one detected-device record; items whose address is 0 are dropped.
void USER_SCN_ReceiveListIdentityRes(const EpicIdentityItem* item, uint16_t itemLength);
