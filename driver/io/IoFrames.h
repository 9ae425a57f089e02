#pragma once
// The frame layer's road of a received I/O datagram: its common packet
// format decoded down to a sequenced address and a connected data item,
// then handed to the consumptions.

struct StackMail;

// The datagram of a network mail (command 11), copied where it belongs;
// always false: the mail stays the caller's, to be freed.
bool PF_ReceiveIOFrame(StackMail* mail);
