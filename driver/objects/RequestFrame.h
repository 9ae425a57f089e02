#pragma once
// The router's entry for a request frame of a target session: the CPF part
// is checked, the Message Router request handed to MR_DispatchRequest, and
// its answer sent back on the session in the same mail.

struct StackMail;

// Stack task. True when the mail went on (to the network), false when the
// caller frees it.
bool MR_ReceiveRequestFrame(StackMail* mail);
