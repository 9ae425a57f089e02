// The registered table of the API's entry points.

#include "UserUpcalls.h"

namespace {

// Constant-initialised, so it is in place before any registration runs.
UserUpcalls gUpcalls;

} // namespace

void USER_RegisterUpcalls(const UserUpcalls& upcalls)
{
    gUpcalls = upcalls;
}

void USER_DeliverEmReply(uint16_t transaction, const uint8_t* reply, uint32_t length, uint32_t status,
                         uint32_t extStatus)
{
    if (gUpcalls.emReply != nullptr)
        gUpcalls.emReply(transaction, reply, length, status, extStatus);
}

void USER_DeliverListIdentity(const EpicIdentityItem* item, uint16_t itemLength)
{
    if (gUpcalls.listIdentityReply != nullptr)
        gUpcalls.listIdentityReply(item, itemLength);
}
