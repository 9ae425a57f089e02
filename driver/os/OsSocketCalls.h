#pragma once
// Non-blocking TCP and UDP sockets and poll() for the network layer, and the
// mapping of the host's error numbers to the socket error codes the stack
// reports (the Windows Sockets numbers less 10000, e.g. 61 for a refused
// connection). Addresses are IPv4 in host order unless said.

#include <cstddef>
#include <cstdint>

namespace ciplink {

// Codes of the stack's network layer: socket error numbers less 10000, and
// the layer's own codes from 128 on.
enum NetworkErrorCode : uint32_t {
    kNetErrorNone = 0,
    kNetErrorInterrupted = 4,
    kNetErrorBadHandle = 9,
    kNetErrorAccess = 13,
    kNetErrorFault = 14,
    kNetErrorInvalid = 22,
    kNetErrorTooManyFiles = 24,
    kNetErrorWouldBlock = 35,
    kNetErrorInProgress = 36,
    kNetErrorAlready = 37,
    kNetErrorNotSocket = 38,
    kNetErrorDestinationRequired = 39,
    kNetErrorMessageSize = 40,
    kNetErrorProtocolType = 41,
    kNetErrorNoProtocolOption = 42,
    kNetErrorProtocolNotSupported = 43,
    kNetErrorSocketTypeNotSupported = 44,
    kNetErrorOperationNotSupported = 45,
    kNetErrorFamilyNotSupported = 47,
    kNetErrorAddressInUse = 48,
    kNetErrorAddressNotAvailable = 49,
    kNetErrorNetworkDown = 50,
    kNetErrorNetworkUnreachable = 51,
    kNetErrorNetworkReset = 52,
    kNetErrorConnectionAborted = 53,
    kNetErrorConnectionReset = 54,
    kNetErrorNoBuffers = 55,
    kNetErrorIsConnected = 56,
    kNetErrorNotConnected = 57,
    kNetErrorShutdown = 58,
    kNetErrorTimedOut = 60,
    kNetErrorConnectionRefused = 61,
    kNetErrorNameTooLong = 63,
    kNetErrorHostDown = 64,
    kNetErrorHostUnreachable = 65,
    // The peer closed the connection in order.
    kNetErrorDisconnected = 101,
    kNetErrorUnknown = 128,
    kNetErrorNoSocket = 129,
    kNetErrorNoData = 131,
    kNetErrorNoListNode = 132,
    kNetErrorNonBlocking = 133,
};
// Codes above this are stored as kNetErrorUnknown.
constexpr uint32_t kNetErrorHighestKnown = 136;

// The code of a host error number (errno); unknown numbers give 128.
uint32_t OsNetworkErrorCode(int hostError);
// The code of the last failed socket call of this thread.
uint32_t OsLastNetworkError();

enum class OsSocketKind { Tcp, Udp };

// A non-blocking socket, or -1 (the error code of the failure written).
int OsNetSocket(OsSocketKind kind, uint32_t* errorCode);
bool OsNetBind(int handle, uint32_t address, uint16_t port);
bool OsNetListen(int handle, int backlog);
// A new non-blocking socket, or -1.
int OsNetAccept(int handle);
// True when the connection is made or under way (the would-block answer).
bool OsNetConnect(int handle, uint32_t address, uint16_t port);
void OsNetClose(int handle);

bool OsNetSetKeepAlive(int handle);
// Small frames leave at once (no coalescing while an earlier one is unacknowledged).
bool OsNetSetNoDelay(int handle);
// A listening socket may bind its port while closed connections of that
// port still wait out their time (a restart of the stack).
bool OsNetSetReuseAddress(int handle);
bool OsNetSetBroadcast(int handle);
bool OsNetSetMulticastInterface(int handle, uint32_t localAddress);
bool OsNetSetMulticastLoop(int handle, bool on);
// Off: datagrams may be fragmented on the way.
bool OsNetSetDontFragment(int handle, bool on);
// Ok also when the system reports the address not available, which the
// stack accepts.
bool OsNetJoinGroup(int handle, uint32_t group, uint32_t localAddress);
bool OsNetLeaveGroup(int handle, uint32_t group, uint32_t localAddress);
// The socket's pending error as a code (SO_ERROR); false when unreadable.
bool OsNetPendingError(int handle, uint32_t& errorCode);

// Bytes sent, received, or -1 (errno kept for OsLastNetworkError). A
// receive of 0 on TCP means the peer closed.
long OsNetSend(int handle, const void* data, size_t length);
long OsNetReceive(int handle, void* buffer, size_t size);
long OsNetSendTo(int handle, const void* data, size_t length, uint32_t address, uint16_t port);
// The datagram's full length (which may exceed size: then it was cut), or
// -1.
long OsNetReceiveFrom(int handle, void* buffer, size_t size, uint32_t& address, uint16_t& port);

bool OsNetPeerAddress(int handle, uint32_t& address, uint16_t& port);
// The socket's type (SO_TYPE: 1 stream, 2 datagram); false when unreadable.
bool OsNetSocketType(int handle, uint32_t& type);
bool OsNetLocalAddress(int handle, uint32_t& address, uint16_t& port);

// One entry of a poll() set.
struct OsPollEntry
{
    int handle;
    bool wantRead;
    bool wantWrite;
    bool readable;
    bool writable;
    bool failed; // error or hang-up reported
};
// Waits at most timeoutMs (kWaitForever: no limit) until one entry is
// ready; the count of ready entries, 0 on time-out, -1 on error.
int OsNetPoll(OsPollEntry* entries, size_t count, uint32_t timeoutMs);

} // namespace ciplink
