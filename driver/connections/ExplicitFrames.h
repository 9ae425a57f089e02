#pragma once
// Explicit frames on the network: a request frame of the connection layers
// put into a mail in the common packet format and handed to the device's
// session, and a reply mail of the encapsulation layer read back into a
// reply frame.

#include <cstdint>

struct CipReplyFrame;
struct CipRequestFrame;
struct StackMail;

// The frame layer's sender: false when the request does not parse, no mail
// could be had or the network queue refused it.
bool EXP_SendRequestFrame(const CipRequestFrame& frame);
// Fills the reply frame from a response mail (its CPF part decoded); false
// when the CPF part does not parse. A mail with a network status gives a
// failure report instead of a reply.
bool EXP_ReplyFromMail(StackMail* mail, CipReplyFrame& frame);
