// TCP and UDP over POSIX sockets; errno numbers mapped to socket error
// codes so the statuses built from them stay those the stack reports.

#include "OsSocketCalls.h"

#include "OsWait.h"
#include "StaticTls.h"

#include <cerrno>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ciplink {

namespace {

// Wraps the POSIX socket calls for IPv4, taking addresses and ports in host order and swapping
// them at the system call. Sockets are made non-blocking, so a caller tries a call, reads
// OsLastNetworkError when it fails, and uses OsNetPoll to learn when to try again. A connection
// under way is finished the same way: poll for writable, then ask OsNetPendingError how it ended.
// Errno numbers pass through one table to become the stack's codes.
struct ErrorMapping
{
    int hostError;
    uint32_t code;
};

// Searched from the top, one row per errno; several may share a code, as EACCES and EPERM do.
constexpr ErrorMapping kErrorMappings[] = {
    {EINTR, kNetErrorInterrupted},
    {EBADF, kNetErrorBadHandle},
    {EACCES, kNetErrorAccess},
    {EPERM, kNetErrorAccess},
    {EFAULT, kNetErrorFault},
    {EINVAL, kNetErrorInvalid},
    {EMFILE, kNetErrorTooManyFiles},
    {ENFILE, kNetErrorTooManyFiles},
    {EAGAIN, kNetErrorWouldBlock},
    {EINPROGRESS, kNetErrorInProgress},
    {EALREADY, kNetErrorAlready},
    {ENOTSOCK, kNetErrorNotSocket},
    {EDESTADDRREQ, kNetErrorDestinationRequired},
    {EMSGSIZE, kNetErrorMessageSize},
    {EPROTOTYPE, kNetErrorProtocolType},
    {ENOPROTOOPT, kNetErrorNoProtocolOption},
    {EPROTONOSUPPORT, kNetErrorProtocolNotSupported},
    {ESOCKTNOSUPPORT, kNetErrorSocketTypeNotSupported},
    {EOPNOTSUPP, kNetErrorOperationNotSupported},
    {EAFNOSUPPORT, kNetErrorFamilyNotSupported},
    {EADDRINUSE, kNetErrorAddressInUse},
    {EADDRNOTAVAIL, kNetErrorAddressNotAvailable},
    {ENETDOWN, kNetErrorNetworkDown},
    {ENETUNREACH, kNetErrorNetworkUnreachable},
    {ENETRESET, kNetErrorNetworkReset},
    {ECONNABORTED, kNetErrorConnectionAborted},
    {ECONNRESET, kNetErrorConnectionReset},
    // Sending on a connection the peer has reset: the other platform
    // reports that as a reset as well.
    {EPIPE, kNetErrorConnectionReset},
    {ENOBUFS, kNetErrorNoBuffers},
    {ENOMEM, kNetErrorNoBuffers},
    {EISCONN, kNetErrorIsConnected},
    {ENOTCONN, kNetErrorNotConnected},
    {ESHUTDOWN, kNetErrorShutdown},
    {ETIMEDOUT, kNetErrorTimedOut},
    {ECONNREFUSED, kNetErrorConnectionRefused},
    {ENAMETOOLONG, kNetErrorNameTooLong},
    {EHOSTDOWN, kNetErrorHostDown},
    {EHOSTUNREACH, kNetErrorHostUnreachable},
};

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = htonl(address);
    socketAddress.sin_port = htons(port);
    return socketAddress;
}

bool SetIntOption(int handle, int level, int name, int value)
{
    return setsockopt(handle, level, name, &value, sizeof value) == 0;
}

bool SetNonBlocking(int handle)
{
    // The present flags are read first, so that setting O_NONBLOCK does not clear the others.
    const int flags = fcntl(handle, F_GETFL, 0);
    return flags >= 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Shared by join and leave, which differ only in the option. The local address picks the adapter;
// 0 leaves the choice to the system.
bool GroupMembership(int handle, int option, uint32_t group, uint32_t localAddress)
{
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(localAddress);
    return setsockopt(handle, IPPROTO_IP, option, &request, sizeof request) == 0;
}

// Leaves both outputs untouched when the address is not IPv4.
bool ReadAddress(const sockaddr_in& socketAddress, uint32_t& address, uint16_t& port)
{
    if (socketAddress.sin_family != AF_INET)
        return false;
    address = ntohl(socketAddress.sin_addr.s_addr);
    port = ntohs(socketAddress.sin_port);
    return true;
}

} // namespace

uint32_t OsNetworkErrorCode(int hostError)
{
    if (hostError == 0)
        return kNetErrorNone;
    // Tested apart from the table, which lists only EAGAIN; the two numbers are equal on Linux but
    // need not be elsewhere.
    if (hostError == EWOULDBLOCK)
        return kNetErrorWouldBlock;
    for (const ErrorMapping& mapping : kErrorMappings) {
        if (mapping.hostError == hostError)
            return mapping.code;
    }
    return kNetErrorUnknown;
}

// Call it directly after the failed call: a later library call may overwrite errno, and a
// successful one does not clear it.
uint32_t OsLastNetworkError()
{
    return OsNetworkErrorCode(errno);
}

int OsNetSocket(OsSocketKind kind, uint32_t* errorCode)
{
    const int type = kind == OsSocketKind::Tcp ? SOCK_STREAM : SOCK_DGRAM;
    const int handle = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        // The layer's own code is given here, not one mapped from errno; the caller may pass null
        // if it does not want it.
        if (errorCode != nullptr)
            *errorCode = kNetErrorNoSocket;
        return -1;
    }
    if (!SetNonBlocking(handle)) {
        // Closed here because the caller gets only -1 and could not release it.
        close(handle);
        if (errorCode != nullptr)
            *errorCode = kNetErrorNonBlocking;
        return -1;
    }
    return handle;
}

// Port 0 lets the system choose one, which OsNetLocalAddress then tells.
bool OsNetBind(int handle, uint32_t address, uint16_t port)
{
    const sockaddr_in local = MakeAddress(address, port);
    return bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

bool OsNetListen(int handle, int backlog)
{
    return listen(handle, backlog) == 0;
}

int OsNetAccept(int handle)
{
    int accepted = -1;
    do {
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both
        // flags are asked for again.
        accepted = accept4(handle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    return accepted;
}

bool OsNetConnect(int handle, uint32_t address, uint16_t port)
{
    const sockaddr_in peer = MakeAddress(address, port);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return true;
    // An interrupted connect goes on in the background, so EINTR counts as under way and the call
    // must not simply be repeated.
    return errno == EINPROGRESS || errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR;
}

// A negative handle is ignored, so the result of a failed OsNetSocket may be passed in.
void OsNetClose(int handle)
{
    if (handle >= 0)
        close(handle);
}

bool OsNetSetKeepAlive(int handle)
{
    return SetIntOption(handle, SOL_SOCKET, SO_KEEPALIVE, 1);
}

bool OsNetSetNoDelay(int handle)
{
    return SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, 1);
}

bool OsNetSetReuseAddress(int handle)
{
    return SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, 1);
}

bool OsNetSetBroadcast(int handle)
{
    return SetIntOption(handle, SOL_SOCKET, SO_BROADCAST, 1);
}

bool OsNetSetMulticastInterface(int handle, uint32_t localAddress)
{
    in_addr local{};
    local.s_addr = htonl(localAddress);
    return setsockopt(handle, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) == 0;
}

bool OsNetSetMulticastLoop(int handle, bool on)
{
    // One byte rather than an int, the traditional type of this option, hence no SetIntOption.
    const unsigned char value = on ? 1 : 0;
    return setsockopt(handle, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof value) == 0;
}

bool OsNetSetDontFragment(int handle, bool on)
{
    // With IP_PMTUDISC_DO a datagram larger than the path allows is refused with EMSGSIZE,
    // reported as code 40, instead of being split.
    return SetIntOption(handle, IPPROTO_IP, IP_MTU_DISCOVER, on ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT);
}

bool OsNetJoinGroup(int handle, uint32_t group, uint32_t localAddress)
{
    // errno is read only when the join has failed, with no call in between that could change it.
    return GroupMembership(handle, IP_ADD_MEMBERSHIP, group, localAddress) || errno == EADDRNOTAVAIL;
}

bool OsNetLeaveGroup(int handle, uint32_t group, uint32_t localAddress)
{
    return GroupMembership(handle, IP_DROP_MEMBERSHIP, group, localAddress);
}

// Reading SO_ERROR also clears it, so a second call gives kNetErrorNone unless a new error has
// come up; keep the first answer.
bool OsNetPendingError(int handle, uint32_t& errorCode)
{
    int pending = 0;
    socklen_t length = sizeof pending;
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &pending, &length) != 0)
        return false;
    errorCode = OsNetworkErrorCode(pending);
    return true;
}

long OsNetSend(int handle, const void* data, size_t length)
{
    // MSG_NOSIGNAL turns the SIGPIPE of a closed connection, which would end the process by
    // default, into EPIPE. Fewer bytes than length may be taken, so a TCP caller must send the
    // rest itself.
    return send(handle, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

long OsNetReceive(int handle, void* buffer, size_t size)
{
    return recv(handle, buffer, size, MSG_DONTWAIT);
}

long OsNetSendTo(int handle, const void* data, size_t length, uint32_t address, uint16_t port)
{
    const sockaddr_in peer = MakeAddress(address, port);
    return sendto(handle, data, length, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&peer),
                  sizeof peer);
}

long OsNetReceiveFrom(int handle, void* buffer, size_t size, uint32_t& address, uint16_t& port)
{
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // MSG_TRUNC makes the call report the datagram's real length, so a
    // datagram that did not fit can be told apart.
    const long received = recvfrom(handle, buffer, size, MSG_DONTWAIT | MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&peer), &peerLength);
    // A sender that is not IPv4 is reported as 0:0 while the data is still delivered. Compare the
    // result with size before using the buffer: a 600-byte datagram read into 512 bytes returns
    // 600, but only 512 are there.
    if (received >= 0 && !ReadAddress(peer, address, port)) {
        address = 0;
        port = 0;
    }
    return received;
}

bool OsNetPeerAddress(int handle, uint32_t& address, uint16_t& port)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    return getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
           ReadAddress(peer, address, port);
}

bool OsNetSocketType(int handle, uint32_t& type)
{
    int value = 0;
    socklen_t length = sizeof value;
    // The outputs of the socket calls are used only after success, so type keeps its old value on
    // failure.
    if (handle < 0 || getsockopt(handle, SOL_SOCKET, SO_TYPE, &value, &length) != 0)
        return false;
    type = static_cast<uint32_t>(value);
    return true;
}

bool OsNetLocalAddress(int handle, uint32_t& address, uint16_t& port)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    return getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
           ReadAddress(local, address, port);
}

// Copies the entries into a pollfd set, waits, and writes the answers back into the same entries
// by index.
int OsNetPoll(OsPollEntry* entries, size_t count, uint32_t timeoutMs)
{
    // Kept per thread: the socket task polls every round without
    // allocating once its set has reached its size.
    KORVO_STATIC_TLS static thread_local std::vector<pollfd> set;
    set.resize(count);
    for (size_t i = 0; i < count; ++i) {
        set[i].fd = entries[i].handle;
        // An entry that wants neither still takes part, because poll reports errors and hang-ups
        // unasked.
        set[i].events =
            static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
        set[i].revents = 0;
    }
    // Values above the int range would turn negative in the cast, so they are made an explicit
    // wait without limit.
    const int timeout =
        timeoutMs == kWaitForever || timeoutMs > 0x7FFFFFFFu ? -1 : static_cast<int>(timeoutMs);
    int ready = 0;
    do {
        ready = poll(set.data(), set.size(), timeout);
    } while (ready < 0 && errno == EINTR);
    for (size_t i = 0; i < count; ++i) {
        // On a time-out or an error all three answers are cleared, so no entry keeps the result of
        // an earlier round.
        const short got = ready > 0 ? set[i].revents : 0;
        // A hang-up or error counts as readable, so that a reader goes on to receive and meets the
        // remaining data, the end or the error. With only POLLHUP reported and wantRead set, both
        // readable and failed are true.
        entries[i].readable = (got & (POLLIN | POLLHUP | POLLERR)) != 0 && entries[i].wantRead;
        entries[i].writable = (got & POLLOUT) != 0;
        entries[i].failed = (got & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return ready;
}

} // namespace ciplink
