#pragma once
// The network side of the mail dispatch: the socket task carries out the
// mails of its "UdpPipe" queue by their event number (posting them is
// network/NetMailPost.h).

#include "../network/NetMailPost.h"

#include <cstdint>

struct StackMail;

// Socket task: one mail of the queue, by its event.
void AM_ProcessNetMail(uint16_t event, StackMail* mail);
