#pragma once
// Network mails 15 and 16 (open and close the network) as the stack carries
// them out on the socket task, which reaches them through the layer table.

#include "../network/NetMail.h"

// The common online steps, then the report (command 3) to the stack task.
void EIP_NetworkOnline();
// The common offline steps, then the report (command 5).
void EIP_NetworkOffline();
