#pragma once
// The I/O sockets: the one bound to the local address and port 2222 that
// sends every produced frame and receives the point-to-point ones, opened
// when the stack goes online and there is I/O to carry; and one socket per
// joined multicast group (the system hands a group's datagrams only to
// sockets bound to the group or to the wildcard), shared by the links that
// receive that group.

#include <cstdint>

struct StackMail;

// Set by the configuration loader: the image holds I/O connections.
void IO_SetImageHasIo(bool hasIo);
bool IO_ImageHasIo();

// Socket task, going online: the I/O socket when the image holds I/O
// connections or the adapter side is on, else none; -1 when none (or when
// it could not be bound: the I/O connections then fail their addressing).
int32_t IO_OpenSocket();
// Socket task, going offline: the I/O socket and every group socket close.
void IO_CloseSocket();

// Stack task: asks the socket task to receive the group for the link (by
// its id); false when the request could not be posted. A group that
// cannot be joined comes back as network mail command 17.
bool IO_PostJoinGroup(uint32_t linkId, uint32_t group);
void IO_PostLeaveGroup(uint32_t group);

// Socket task: network mails 18 (join) and 19 (leave); true when the mail
// went back to the stack (a failed join).
bool IO_GroupEvent(uint16_t event, StackMail* mail);
// The group and link of a join that came back.
uint32_t IO_JoinMailGroup(const StackMail* mail);
uint32_t IO_JoinMailLink(const StackMail* mail);

// Groups received now, for tests and diagnostics (socket task data: read
// while the socket task is idle).
uint32_t IO_GroupCount();
uint32_t IO_GroupUsers(uint32_t group);
