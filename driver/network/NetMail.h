#pragma once
// Mails the stack and its layers address to the network go into the socket
// task's "UdpPipe" queue; the frame layer's online and offline requests
// are such mails.

#include <cstdint>

struct StackMail;

// Posts the mail with its m_wCtrl event; on failure (errors 2 and 340) the
// mail is freed and must not be touched again.
bool AM_SendNetMail(StackMail* mail);
// Sends a datagram from any thread: the bytes go in a mail (event 2) to the
// socket task, the only thread that touches the sockets. False when no mail
// could be had or posted, or the bytes do not fit a mail.
bool AM_PostUdpSend(int32_t handle, uint32_t ipAddress, uint16_t port, const uint8_t* bytes, uint32_t length);

// An empty mail with event 15 (open the network) or 16 (close it); false
// when no mail could be had or posted.
bool PF_Online();
bool PF_Offline();

// Mails the network layers address to the stack: a non-zero status empties
// the mail (m_dwLen 0); posts it as stack command 1 to the "Stack" queue.
// On failure (errors 163 and 340) the mail is freed.
bool NET_SendMail(StackMail* mail, uint32_t status);

// Socket task: one mail of the queue, by its event.
void AM_ProcessNetMail(uint16_t event, StackMail* mail);
