#pragma once
// The network layer: the stack's TCP and UDP sockets, the registry of every
// socket it made, and the one poll() round through which all socket events
// of the stack arrive. Sockets are named by network handles (the socket
// descriptors; -1 none). Only the socket task calls these, except the
// start and exit, which run while it does not.

#include <cstdint>

constexpr int32_t NTW_INVALID_HANDLE = -1;
constexpr uint32_t kNtwTcpNodeCount = 310;
constexpr uint32_t kNtwUdpNodeCount = 7;
// Sockets of joined I/O multicast groups, registered apart from the others.
constexpr uint32_t kNtwGroupSocketCount = 128;
// Handles of one poll set; one more is not polled in that round.
constexpr uint32_t kNtwMaxSetHandles = 317;
constexpr uint32_t kNtwUdpReceiveSize = 529;
// Bytes of one TCP connection kept while its peer does not read; past
// that the connection is closed as a send error.
constexpr uint32_t kNtwTcpUnsentLimit = 256 * 1024;

// Who reads a UDP socket's datagrams.
enum class UdpOwner : uint8_t { Io, Encapsulation, Pipe };

// Stores the address and mask, creates the TCP part (pool, lists) and the
// UDP part (pool, list, wake-up). The flag (1) tells the encapsulation layer
// to bind its UDP socket to the local address. Returns the network handle
// (non-zero), or 0 with nothing left behind.
uint32_t USER_NetworkInit(uint32_t localIp, uint32_t mask, uint32_t* udpBindFlag);
// Closes every UDP and TCP socket and frees the pools.
void NTW_Exit();
// Closes every TCP socket (going offline).
void NTW_CloseAllTcp();

// TCP. Listen: backlog 1, joins the listening sockets; the handle or -1.
int32_t NTW_TcpListen(uint32_t ip, uint16_t port);
// Non-blocking connect from the local address; true when started.
bool NTW_TcpConnect(uint32_t ip, uint16_t port, int32_t* handle);
// Accepts one connection (keep-alive on); the handle or -1.
int32_t NTW_TcpAccept(int32_t listeningHandle);
// Sends the whole length: what a full send buffer does not take is kept and
// sent, in order and before any later packet, when the socket has room
// again. A failed send closes the socket.
bool NTW_TcpSend(int32_t handle, const uint8_t* data, uint32_t length);
// One receive: the bytes read (0 when nothing is waiting), or -1 when the
// connection closed or failed (the socket is then closed).
int32_t NTW_TcpReceive(int32_t handle, uint8_t* buffer, uint32_t size);
void NTW_TcpClose(int32_t handle);
bool NTW_TcpPeer(int32_t handle, uint32_t* ip, uint16_t* port);

// UDP. Open: multicast interface = local address, multicast loop off,
// broadcast on, may fragment, bound to ip:port.
int32_t NTW_UdpOpen(uint32_t ip, uint16_t port, UdpOwner owner);
// Broadcast on, may fragment, bound to ip with a port the system picks.
int32_t NTW_UdpOpenForSending(uint32_t ip, UdpOwner owner);
bool NTW_UdpSendTo(int32_t handle, uint32_t ip, uint16_t port, const uint8_t* data, uint32_t length);
// One datagram of at most 529 bytes: its length, or -1 (none, or too long:
// then it is lost). The sender in host order.
int32_t NTW_UdpReceiveFrom(int32_t handle, uint8_t* buffer, uint32_t size, uint32_t* ip, uint16_t* port);
void NTW_UdpClose(int32_t handle);
// I/O multicast: a socket bound to group:port that has joined the group on
// the local interface; its datagrams carry I/O. The system gives a group's
// datagrams only to sockets bound to the group or to the wildcard, so each
// group has its socket; SO_REUSEADDR lets every socket and process that
// receives the group bind it. The handle, or -1.
int32_t NTW_UdpOpenGroup(uint32_t group, uint16_t port);
bool NTW_MulticastJoin(int32_t handle, uint32_t group);
bool NTW_MulticastLeave(int32_t handle, uint32_t group);
// Registers the descriptor of the socket task's mail queue, drained by the
// callback when it is readable.
bool NTW_SetPipe(int32_t descriptor, void (*drain)());
void NTW_ClearPipe();

uint32_t NTW_LocalIp();
uint32_t NTW_Mask();
uint32_t NTW_LastError();
void NTW_SetLastError(uint32_t code);
// 239.192.1.0 + ((((ip AND NOT mask) - 1) AND 0x3FF) x 32), host order.
uint32_t NTW_MulticastAddress(uint32_t ip, uint32_t mask);

// One round of the socket loop; waits at most timeoutMs (the socket task
// waits without limit). False when poll() failed.
bool NTW_Round(uint32_t timeoutMs);
// Wakes a round that waits.
bool NTW_Wake();
// Socket task: a readable I/O socket; the datagram goes to the stack as a
// network mail (command 11).
void NTW_UDPDataIndication(int32_t handle);

// Figures for the diagnostic objects.
enum class NtwList : uint8_t { ListeningAndUdp, InProgress, Established };
uint32_t NTW_Handles(NtwList list, int32_t* handles, uint32_t capacity);
uint32_t NTW_HighestSocketUse();
uint32_t NTW_TcpFailures();
uint32_t NTW_UdpFailures();
uint32_t NTW_PollFailures();
