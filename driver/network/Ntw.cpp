// The socket registry and the poll() round of the network layer.

#include "Ntw.h"

#include "../os/OsSocketCalls.h"
#include "../os/WakeEvent.h"
#include "../os/OsWait.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"
#include "StackLayers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

using namespace ciplink;

namespace {

// Keeps the network layer's sockets in fixed node pools and serves them in rounds of poll().
// NTW_Round builds the poll set from the lists, waits, and then calls the handlers kind by kind;
// these pass accepted, connected, readable and lost sockets to the callbacks of EIP_Layers.
// Closing a TCP socket only marks its node, and CollectClosedNodes returns the node to the pool
// when no list is being walked. Everything lives in gNet, which USER_NetworkInit must set up
// before a round can run and NTW_Exit shuts down.
constexpr uint32_t kAnyAddress = 0;
constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFFu;
constexpr int kListenBacklog = 1;
constexpr uint32_t kMulticastBase = 0xEFC00100u; // 239.192.1.0
constexpr uint32_t kMulticastHostMask = 0x3FF;
constexpr uint32_t kMulticastStride = 32;
// Differs from 0, which USER_NetworkInit returns on failure.
constexpr uint32_t kNetworkHandle = 1;
// Stands for no node, both as the result of a failed search and in the wake-up's poll entry.
constexpr uint16_t kNoNode = 0xFFFF;

// Failing operations, counted one by one.
enum TcpFailure : unsigned {
    kTcpSocket,
    kTcpNonBlocking,
    kTcpBind,
    kTcpListen,
    kTcpConnect,
    kTcpAccept,
    kTcpKeepAlive,
    kTcpSend,
    kTcpShortSend,
    kTcpNoData,
    kTcpReceive,
    kTcpPeerClosed,
    kTcpConnectFailed,
    kTcpNoNode,
    kTcpUnknownHandle,
    kTcpPeer,
    // Sizes tcpFailures, whose indexes are the values above, so it must stay last.
    kTcpFailureCount
};
// The values index udpFailures, and the last one gives its size; a new kind goes before it.
enum UdpFailure : unsigned {
    kUdpSocket,
    kUdpOption,
    kUdpBind,
    kUdpSendTo,
    kUdpShortSend,
    kUdpNoData,
    kUdpReceive,
    kUdpTooLong,
    kUdpNoNode,
    kUdpJoin,
    kUdpLeave,
    kUdpUnknownHandle,
    kUdpFailureCount
};

enum class TcpList : uint8_t { None, Listening, InProgress, Established };

// One pooled TCP socket. Its index sits either in freeTcp or in the list that its list field
// names, and moves between them by RegisterTcp, HandleInProgress and CollectClosedNodes.
struct TcpNode
{
    int32_t handle = NTW_INVALID_HANDLE;
    TcpList list = TcpList::None;
    // The socket is already closed, but the index still sits in its list until CollectClosedNodes
    // runs.
    bool closed = false;
    // Goes up with each registration, so that a poll entry made for an earlier socket in this node
    // can be told apart.
    uint32_t generation = 0;
    // Bytes a full send buffer did not take, sent before anything later.
    std::vector<uint8_t> unsent;
};

// One UDP socket or the pipe's descriptor. Unlike a TCP node it is free again as soon as it is
// closed, without waiting for the end of the round.
struct UdpNode
{
    int32_t handle = NTW_INVALID_HANDLE;
    UdpOwner owner = UdpOwner::Io;
    bool inUse = false;
};

// What one poll entry stands for.
enum class EntryKind : uint8_t { Wake, Listening, Established, InProgress, Udp };
// Says what the poll entry at the same index belongs to; entries and refs must therefore grow and
// be cleared together.
struct EntryRef
{
    EntryKind kind;
    uint16_t node;
    uint32_t generation;
};

struct Network
{
    bool started = false;
    uint32_t localIp = 0;
    uint32_t mask = 0;
    std::atomic<uint32_t> lastError{0};
    std::array<TcpNode, kNtwTcpNodeCount> tcp{};
    // These hold indexes into tcp, not handles.
    std::vector<uint16_t> listening, inProgress, established, freeTcp;
    // The general sockets first, then those of the I/O groups.
    std::array<UdpNode, kNtwUdpNodeCount + kNtwGroupSocketCount> udp{};
    WakeEvent wake;
    void (*drainPipe)() = nullptr;
    bool closedThisRound = false;
    uint32_t highestUse = 0;
    std::array<std::atomic<uint32_t>, kTcpFailureCount> tcpFailures{};
    std::array<std::atomic<uint32_t>, kUdpFailureCount> udpFailures{};
    std::atomic<uint32_t> pollFailures{0};
    // Storage of one round, kept to avoid allocating while traffic runs.
    std::vector<OsPollEntry> entries;
    std::vector<EntryRef> refs;
};

Network gNet;

void CountTcp(TcpFailure failure)
{
    ++gNet.tcpFailures[failure];
}

void CountUdp(UdpFailure failure)
{
    ++gNet.udpFailures[failure];
}

void SetLastError(uint32_t code)
{
    gNet.lastError.store(code > kNetErrorHighestKnown ? static_cast<uint32_t>(kNetErrorUnknown) : code);
}

// An address given as "255.255.255.255" binds to any address.
uint32_t BindAddress(uint32_t ip)
{
    return ip == kLimitedBroadcast ? kAnyAddress : ip;
}

std::vector<uint16_t>& ListOf(TcpList list)
{
    switch (list) {
    case TcpList::Listening:
        return gNet.listening;
    case TcpList::InProgress:
        return gNet.inProgress;
    default:
        return gNet.established;
    }
}

uint32_t TcpInUse()
{
    return static_cast<uint32_t>(kNtwTcpNodeCount - gNet.freeTcp.size());
}

// Registers a socket; a full pool closes it again (error 132).
bool RegisterTcp(int32_t handle, TcpList list)
{
    if (gNet.freeTcp.empty()) {
        OsNetClose(handle);
        SetLastError(kNetErrorNoListNode);
        CountTcp(kTcpNoNode);
        return false;
    }
    // Taken from the end of the free list, so the node returned last is used first.
    const uint16_t index = gNet.freeTcp.back();
    gNet.freeTcp.pop_back();
    TcpNode& node = gNet.tcp[index];
    node.handle = handle;
    node.list = list;
    node.closed = false;
    node.unsent.clear();
    // Makes poll entries left over from the node's previous socket fail in StillOpen.
    ++node.generation;
    ListOf(list).push_back(index);
    gNet.highestUse = std::max(gNet.highestUse, TcpInUse());
    return true;
}

uint16_t FindTcp(int32_t handle)
{
    for (TcpList list : {TcpList::Listening, TcpList::InProgress, TcpList::Established}) {
        for (uint16_t index : ListOf(list)) {
            // Closed nodes are skipped because the system may already have given the same handle
            // number to a new socket.
            if (gNet.tcp[index].handle == handle && !gNet.tcp[index].closed)
                return index;
        }
    }
    return kNoNode;
}

// Closes the socket at once but leaves the node in its list, since callers may be walking that
// list. A second call does nothing, so a callback and its caller may both close the same
// connection.
void CloseTcpNode(uint16_t index)
{
    TcpNode& node = gNet.tcp[index];
    if (node.closed)
        return;
    OsNetClose(node.handle);
    node.closed = true;
    gNet.closedThisRound = true;
}

// Removes the nodes closed during the round and returns them to the pool.
void CollectClosedNodes()
{
    for (TcpList list : {TcpList::Listening, TcpList::InProgress, TcpList::Established}) {
        std::vector<uint16_t>& nodes = ListOf(list);
        // The test also does the recycling: each closed node is reset and put on the free list
        // before its index leaves this one. The generation is kept, as it must go on rising.
        auto kept = std::remove_if(nodes.begin(), nodes.end(), [](uint16_t index) {
            TcpNode& node = gNet.tcp[index];
            if (!node.closed)
                return false;
            node.handle = NTW_INVALID_HANDLE;
            node.list = TcpList::None;
            node.closed = false;
            node.unsent.clear();
            gNet.freeTcp.push_back(index);
            return true;
        });
        nodes.erase(kept, nodes.end());
    }
    gNet.closedThisRound = false;
}

UdpNode* FindUdp(int32_t handle)
{
    for (UdpNode& node : gNet.udp) {
        if (node.inUse && node.handle == handle)
            return &node;
    }
    return nullptr;
}

bool RegisterUdp(int32_t handle, UdpOwner owner, bool group = false)
{
    // General and group sockets have separate ranges in the array, so neither kind can use up the
    // nodes of the other.
    const uint32_t first = group ? kNtwUdpNodeCount : 0;
    const uint32_t end = group ? kNtwUdpNodeCount + kNtwGroupSocketCount : kNtwUdpNodeCount;
    for (uint32_t index = first; index < end; ++index) {
        UdpNode& node = gNet.udp[index];
        if (!node.inUse) {
            node = UdpNode{handle, owner, true};
            return true;
        }
    }
    // The pipe's descriptor belongs to whoever passed it to NTW_SetPipe, so it is not closed even
    // when no node is left.
    if (owner != UdpOwner::Pipe)
        OsNetClose(handle);
    SetLastError(kNetErrorNoListNode);
    CountUdp(kUdpNoNode);
    return false;
}

int32_t NewSocket(OsSocketKind kind)
{
    uint32_t code = 0;
    const int handle = OsNetSocket(kind, &code);
    if (handle < 0) {
        SetLastError(code);
        if (kind == OsSocketKind::Tcp)
            CountTcp(code == kNetErrorNonBlocking ? kTcpNonBlocking : kTcpSocket);
        else
            CountUdp(kUdpSocket);
    }
    return handle;
}

bool FailSocket(int32_t handle, bool tcp, unsigned failure)
{
    // Read before the close, which could replace the system's last error with its own.
    SetLastError(OsLastNetworkError());
    OsNetClose(handle);
    if (tcp)
        CountTcp(static_cast<TcpFailure>(failure));
    else
        CountUdp(static_cast<UdpFailure>(failure));
    return false;
}

// Opens, configures, binds and registers a UDP socket. A failure on the way closes it and returns
// NTW_INVALID_HANDLE, so the caller has nothing to clean up.
int32_t OpenUdp(uint32_t ip, uint16_t port, UdpOwner owner, bool multicastOptions)
{
    const int32_t handle = NewSocket(OsSocketKind::Udp);
    if (handle < 0)
        return NTW_INVALID_HANDLE;
    // The options are tried in order and the first failure skips the rest. Sockets opened just for
    // sending do without the multicast settings.
    const bool options = (!multicastOptions || (OsNetSetMulticastInterface(handle, gNet.localIp) &&
                                                OsNetSetMulticastLoop(handle, false))) &&
                         OsNetSetBroadcast(handle) && OsNetSetDontFragment(handle, false);
    if (!options) {
        FailSocket(handle, false, kUdpOption);
        return NTW_INVALID_HANDLE;
    }
    if (!OsNetBind(handle, BindAddress(ip), port)) {
        FailSocket(handle, false, kUdpBind);
        return NTW_INVALID_HANDLE;
    }
    return RegisterUdp(handle, owner) ? handle : NTW_INVALID_HANDLE;
}

// Round --------------------------------------------------------------------

void AddEntry(EntryKind kind, uint16_t node, int32_t handle, bool read, bool write)
{
    // UDP and wake-up entries carry no generation. Looking one up would be wrong for the wake-up
    // in particular, as kNoNode lies outside the array.
    const uint32_t generation =
        kind == EntryKind::Udp || kind == EntryKind::Wake ? 0 : gNet.tcp[node].generation;
    gNet.entries.push_back(OsPollEntry{handle, read, write, false, false, false});
    gNet.refs.push_back(EntryRef{kind, node, generation});
}

// Fills the poll set in order of importance: wake-up, pipe, established connections, listening
// sockets, connections in progress and the remaining UDP sockets. When the read limit is reached,
// the later readers are left out of this round.
void BuildSets()
{
    gNet.entries.clear();
    gNet.refs.clear();
    // The wake-up goes first so that a full set never keeps it out.
    AddEntry(EntryKind::Wake, kNoNode, gNet.wake.Handle(), true, false);
    // The wake-up entry just added already counts as one reader.
    uint32_t readCount = 1;
    uint32_t writeCount = 0;
    const auto addRead = [&readCount](EntryKind kind, uint16_t index, int32_t handle) {
        if (readCount >= kNtwMaxSetHandles)
            return;
        AddEntry(kind, index, handle, true, false);
        ++readCount;
    };
    for (UdpNode& node : gNet.udp) {
        if (node.inUse && node.owner == UdpOwner::Pipe)
            addRead(EntryKind::Udp, static_cast<uint16_t>(&node - gNet.udp.data()), node.handle);
    }
    for (uint16_t index : gNet.established) {
        if (readCount >= kNtwMaxSetHandles)
            break;
        // A connection with unsent bytes also waits for room to send them.
        const TcpNode& node = gNet.tcp[index];
        AddEntry(EntryKind::Established, index, node.handle, true, !node.unsent.empty());
        ++readCount;
    }
    for (uint16_t index : gNet.listening)
        addRead(EntryKind::Listening, index, gNet.tcp[index].handle);
    for (uint16_t index : gNet.inProgress) {
        // Connections in progress wait only to become writable and have a limit of their own, so
        // they take no room from the readers.
        if (writeCount >= kNtwMaxSetHandles)
            break;
        AddEntry(EntryKind::InProgress, index, gNet.tcp[index].handle, false, true);
        ++writeCount;
    }
    for (UdpNode& node : gNet.udp) {
        if (node.inUse && node.owner != UdpOwner::Pipe)
            addRead(EntryKind::Udp, static_cast<uint16_t>(&node - gNet.udp.data()), node.handle);
    }
}

// The node an entry stands for, when it is still the same open socket.
bool StillOpen(const EntryRef& ref)
{
    const TcpNode& node = gNet.tcp[ref.node];
    // Earlier handlers in the same round may have closed the socket or even reused its node, so
    // the poll result is checked against the node's present state.
    return !node.closed && node.generation == ref.generation && node.handle != NTW_INVALID_HANDLE;
}

// Reads and discards what arrived when no layer takes it. NTW_TcpReceive closes the connection
// itself on an error or when the peer has closed.
void DrainClosedConnection(int32_t handle)
{
    uint8_t buffer[kNtwUdpReceiveSize];
    while (NTW_TcpReceive(handle, buffer, sizeof buffer) > 0) {
    }
}

// One send that may take only part of the bytes: how many it took (0 when
// the send buffer is full), or -1 when the connection failed.
long SendSome(int32_t handle, const uint8_t* data, size_t length)
{
    const long sent = OsNetSend(handle, data, length);
    if (sent >= 0)
        return sent;
    const uint32_t code = OsLastNetworkError();
    // Neither a full buffer nor an interrupted call is a failure; 0 tells the caller to keep the
    // bytes for later.
    if (code == kNetErrorWouldBlock || code == kNetErrorInterrupted)
        return 0;
    SetLastError(code);
    return -1;
}

// Keeps what the socket did not take; false when that is more than a peer
// that reads could leave waiting.
bool KeepUnsent(TcpNode& node, const uint8_t* data, size_t length)
{
    if (node.unsent.size() + length > kNtwTcpUnsentLimit) {
        SetLastError(kNetErrorNoBuffers);
        return false;
    }
    node.unsent.insert(node.unsent.end(), data, data + length);
    return true;
}

// The socket has room again: sends what was kept. A failure closes the
// connection as a send error, told to the layer above like a lost one.
void FlushUnsent(uint16_t index)
{
    TcpNode& node = gNet.tcp[index];
    // Called only with bytes waiting, so a result of 0 means that the socket took nothing and all
    // of them stay kept.
    const long sent = SendSome(node.handle, node.unsent.data(), node.unsent.size());
    if (sent < 0) {
        CountTcp(kTcpSend);
        const StackLayers& layers = EIP_Layers();
        if (layers.tcpDisconnected != nullptr)
            layers.tcpDisconnected(node.handle);
        // Closed after the callback, so that the layer above can still match the handle to its
        // session; if the callback closed it already, this does nothing.
        CloseTcpNode(index);
        return;
    }
    // Drops just what was sent: with 100 bytes kept and 60 taken, the other 40 wait for the next
    // round.
    node.unsent.erase(node.unsent.begin(), node.unsent.begin() + sent);
}

void HandleWritable()
{
    for (size_t i = 0; i < gNet.entries.size(); ++i) {
        const EntryRef& ref = gNet.refs[i];
        const OsPollEntry& entry = gNet.entries[i];
        if (ref.kind != EntryKind::Established || !entry.writable || !StillOpen(ref))
            continue;
        if (!gNet.tcp[ref.node].unsent.empty())
            FlushUnsent(ref.node);
    }
}

void HandleListening(const EntryRef& ref)
{
    // One connection is accepted per round; others still waiting keep the socket readable, and the
    // next poll() returns for them.
    const int32_t accepted = NTW_TcpAccept(gNet.tcp[ref.node].handle);
    if (accepted < 0)
        return;
    const StackLayers& layers = EIP_Layers();
    if (layers.tcpAccepted != nullptr)
        layers.tcpAccepted(accepted);
    else
        NTW_TcpClose(accepted);
}

void HandleEstablished(const EntryRef& ref)
{
    const int32_t handle = gNet.tcp[ref.node].handle;
    const StackLayers& layers = EIP_Layers();
    if (layers.tcpReadable != nullptr)
        layers.tcpReadable(handle);
    else
        DrainClosedConnection(handle);
}

void ConnectFailed(uint16_t index)
{
    const int32_t handle = gNet.tcp[index].handle;
    uint32_t pending = kNetErrorUnknown;
    if (!OsNetPendingError(handle, pending) || pending == kNetErrorNone)
        pending = kNetErrorUnknown;
    SetLastError(pending);
    const StackLayers& layers = EIP_Layers();
    if (layers.tcpDisconnected != nullptr)
        layers.tcpDisconnected(handle);
    CloseTcpNode(index);
    CountTcp(kTcpConnectFailed);
}

// A connection in progress is done (writable) or failed; poll() reports a
// failed connect as an error on the socket, which the pending error tells.
void HandleInProgress()
{
    // Finished connections are collected first and announced in a second pass, after the failed
    // ones have been closed.
    std::vector<uint16_t> finished;
    for (size_t i = 0; i < gNet.entries.size(); ++i) {
        const EntryRef& ref = gNet.refs[i];
        const OsPollEntry& entry = gNet.entries[i];
        if (ref.kind != EntryKind::InProgress || !StillOpen(ref) || (!entry.failed && !entry.writable))
            continue;
        uint32_t pending = kNetErrorNone;
        if (entry.failed || !OsNetPendingError(entry.handle, pending) || pending != kNetErrorNone)
            ConnectFailed(ref.node);
        else
            finished.push_back(ref.node);
    }
    const StackLayers& layers = EIP_Layers();
    for (uint16_t index : finished) {
        // The callback for an earlier connection may have closed this one.
        if (gNet.tcp[index].closed)
            continue;
        auto& progress = gNet.inProgress;
        // Moved to the established list before the callback, so the layer finds the connection in
        // its final state when it starts sending.
        progress.erase(std::remove(progress.begin(), progress.end(), index), progress.end());
        gNet.tcp[index].list = TcpList::Established;
        gNet.established.push_back(index);
        if (layers.tcpConnected != nullptr)
            layers.tcpConnected(gNet.tcp[index].handle);
    }
}

void HandleUdp(const EntryRef& ref)
{
    const UdpNode& node = gNet.udp[ref.node];
    if (!node.inUse)
        return;
    switch (node.owner) {
    case UdpOwner::Pipe:
        if (gNet.drainPipe != nullptr)
            gNet.drainPipe();
        break;
    case UdpOwner::Encapsulation:
        if (EIP_Layers().udpReadable != nullptr) {
            EIP_Layers().udpReadable(node.handle);
        } else {
            uint8_t buffer[kNtwUdpReceiveSize];
            uint32_t ip = 0;
            uint16_t port = 0;
            // Takes one datagram and throws it away; left unread, it would make each following
            // poll() return at once.
            NTW_UdpReceiveFrom(node.handle, buffer, sizeof buffer, &ip, &port);
        }
        break;
    case UdpOwner::Io:
        NTW_UDPDataIndication(node.handle);
        break;
    }
}

void HandleReadable(EntryKind kind)
{
    // Walks the entries built for this round, not the lists, so sockets that handlers add
    // meanwhile wait for the next round.
    for (size_t i = 0; i < gNet.entries.size(); ++i) {
        const EntryRef& ref = gNet.refs[i];
        if (ref.kind != kind || !gNet.entries[i].readable)
            continue;
        if (kind == EntryKind::Udp)
            HandleUdp(ref);
        else if (StillOpen(ref))
            kind == EntryKind::Listening ? HandleListening(ref) : HandleEstablished(ref);
    }
}

} // namespace

// Resets the registry and opens the wake-up. Returns the network handle, or 0 when the network is
// already started or the wake-up cannot be opened; udpBindFlag is set only on success.
uint32_t USER_NetworkInit(uint32_t localIp, uint32_t mask, uint32_t* udpBindFlag)
{
    if (gNet.started)
        return 0;
    gNet.localIp = localIp;
    gNet.mask = mask;
    gNet.lastError.store(0);
    gNet.listening.clear();
    gNet.inProgress.clear();
    gNet.established.clear();
    gNet.freeTcp.clear();
    // Room for all nodes in each list, so moving connections between lists does not allocate.
    for (auto* list : {&gNet.listening, &gNet.inProgress, &gNet.established, &gNet.freeTcp})
        list->reserve(kNtwTcpNodeCount);
    // Filled from the highest index down, so the first sockets get nodes 0, 1, 2 and so on.
    for (uint16_t index = kNtwTcpNodeCount; index > 0; --index) {
        gNet.tcp[index - 1] = TcpNode{};
        gNet.freeTcp.push_back(static_cast<uint16_t>(index - 1));
    }
    for (UdpNode& node : gNet.udp)
        node = UdpNode{};
    // Enough for the largest set: kNtwMaxSetHandles readers, wake-up included, and as many
    // connections in progress.
    gNet.entries.reserve(2 * kNtwMaxSetHandles + 2);
    gNet.refs.reserve(2 * kNtwMaxSetHandles + 2);
    for (auto& counter : gNet.tcpFailures)
        counter.store(0);
    for (auto& counter : gNet.udpFailures)
        counter.store(0);
    gNet.pollFailures.store(0);
    gNet.highestUse = 0;
    if (!gNet.wake.Open())
        return 0;
    gNet.started = true;
    if (udpBindFlag != nullptr)
        *udpBindFlag = 1;
    return kNetworkHandle;
}

void NTW_Exit()
{
    if (!gNet.started)
        return;
    for (UdpNode& node : gNet.udp) {
        // The pipe's descriptor is forgotten but not closed, since it belongs to whoever set it.
        if (node.inUse && node.owner != UdpOwner::Pipe)
            OsNetClose(node.handle);
        node = UdpNode{};
    }
    gNet.drainPipe = nullptr;
    gNet.wake.Close();
    NTW_CloseAllTcp();
    gNet.started = false;
}

// Closes the listening sockets too, not just connections. The layer's tcpDisconnected is not
// called, so sessions on these handles must be dealt with by the caller.
void NTW_CloseAllTcp()
{
    for (TcpList list : {TcpList::Listening, TcpList::InProgress, TcpList::Established}) {
        for (uint16_t index : ListOf(list))
            CloseTcpNode(index);
    }
    // Collected here directly, as no round may follow; hence this must not be called while one of
    // the lists is being walked.
    CollectClosedNodes();
}

int32_t NTW_TcpListen(uint32_t ip, uint16_t port)
{
    const int32_t handle = NewSocket(OsSocketKind::Tcp);
    if (handle < 0)
        return NTW_INVALID_HANDLE;
    // Allows the port to be bound again while connections of an earlier run are still winding
    // down. A failure is not checked; the bind then decides.
    OsNetSetReuseAddress(handle);
    if (!OsNetBind(handle, BindAddress(ip), port))
        return FailSocket(handle, true, kTcpBind), NTW_INVALID_HANDLE;
    if (!OsNetListen(handle, kListenBacklog))
        return FailSocket(handle, true, kTcpListen), NTW_INVALID_HANDLE;
    return RegisterTcp(handle, TcpList::Listening) ? handle : NTW_INVALID_HANDLE;
}

// Starts a connection without waiting for it. True means only that it is under way; a later round
// reports the outcome through tcpConnected or tcpDisconnected.
bool NTW_TcpConnect(uint32_t ip, uint16_t port, int32_t* handleOut)
{
    if (handleOut != nullptr)
        *handleOut = NTW_INVALID_HANDLE;
    const int32_t handle = NewSocket(OsSocketKind::Tcp);
    if (handle < 0)
        return false;
    // Port 0 lets the system choose a free local port, while the address ties the connection to
    // the configured interface.
    if (!OsNetBind(handle, BindAddress(gNet.localIp), 0))
        return FailSocket(handle, true, kTcpBind);
    // Requests and replies are small frames, each waited for: none may wait
    // for the acknowledgement of the one before. Without the option the
    // connection still works, only slower.
    OsNetSetNoDelay(handle);
    if (!OsNetConnect(handle, ip, port))
        return FailSocket(handle, true, kTcpConnect);
    // RegisterTcp has already closed the socket when it fails, so nothing is left to undo.
    if (!RegisterTcp(handle, TcpList::InProgress))
        return false;
    if (handleOut != nullptr)
        *handleOut = handle;
    return true;
}

int32_t NTW_TcpAccept(int32_t listeningHandle)
{
    const int accepted = OsNetAccept(listeningHandle);
    if (accepted < 0) {
        SetLastError(OsLastNetworkError());
        CountTcp(kTcpAccept);
        return NTW_INVALID_HANDLE;
    }
    // The connection is kept even without keep-alive; the failure only shows in the counter.
    if (!OsNetSetKeepAlive(accepted))
        CountTcp(kTcpKeepAlive);
    OsNetSetNoDelay(accepted);
    return RegisterTcp(accepted, TcpList::Established) ? accepted : NTW_INVALID_HANDLE;
}

// Sends the bytes or queues what the socket does not take. True therefore means accepted, not yet
// sent; on a send failure or a full queue the connection is closed, and false is returned.
bool NTW_TcpSend(int32_t handle, const uint8_t* data, uint32_t length)
{
    if (data == nullptr || length == 0) {
        SetLastError(kNetErrorNoData);
        CountTcp(kTcpNoData);
        return false;
    }
    const uint16_t index = FindTcp(handle);
    TcpNode* node = index != kNoNode ? &gNet.tcp[index] : nullptr;
    bool sending = true;
    if (node != nullptr && !node->unsent.empty()) {
        // Bytes still waiting go first: a later packet queues behind them.
        sending = KeepUnsent(*node, data, length);
    } else {
        const long sent = SendSome(handle, data, length);
        sending = sent >= 0;
        // With 100 bytes to send and 60 taken, the last 40 are kept and count as a short send, yet
        // the call succeeds.
        if (sending && static_cast<uint32_t>(sent) != length) {
            CountTcp(kTcpShortSend);
            // Without a registered node there is nowhere to keep the rest, and a frame cut off
            // midway would spoil the stream, so this counts as a failure.
            sending = node != nullptr && KeepUnsent(*node, data + sent, length - static_cast<uint32_t>(sent));
        }
    }
    if (!sending) {
        CountTcp(kTcpSend);
        NTW_TcpClose(handle);
        return false;
    }
    return true;
}

// Returns the number of bytes read, 0 when nothing is there yet, or -1 once the connection has
// been closed. The 0 with which the system reports a close by the peer thus becomes -1, and the
// caller must not use the handle after it.
int32_t NTW_TcpReceive(int32_t handle, uint8_t* buffer, uint32_t size)
{
    const long received = OsNetReceive(handle, buffer, size);
    if (received > 0)
        return static_cast<int32_t>(received);
    if (received < 0) {
        const uint32_t code = OsLastNetworkError();
        if (code == kNetErrorWouldBlock || code == kNetErrorInterrupted)
            return 0;
        SetLastError(code);
        CountTcp(kTcpReceive);
    } else {
        SetLastError(kNetErrorDisconnected);
        CountTcp(kTcpPeerClosed);
    }
    NTW_TcpClose(handle);
    return -1;
}

void NTW_TcpClose(int32_t handle)
{
    const uint16_t index = FindTcp(handle);
    if (index == kNoNode) {
        CountTcp(kTcpUnknownHandle);
        return;
    }
    CloseTcpNode(index);
}

bool NTW_TcpPeer(int32_t handle, uint32_t* ip, uint16_t* port)
{
    uint32_t address = 0;
    uint16_t peerPort = 0;
    if (!OsNetPeerAddress(handle, address, peerPort)) {
        CountTcp(kTcpPeer);
        return false;
    }
    if (ip != nullptr)
        *ip = address;
    if (port != nullptr)
        *port = peerPort;
    return true;
}

int32_t NTW_UdpOpen(uint32_t ip, uint16_t port, UdpOwner owner)
{
    return OpenUdp(ip, port, owner, true);
}

// Port 0 makes the system pick a free port, as nobody needs to know it beforehand.
int32_t NTW_UdpOpenForSending(uint32_t ip, UdpOwner owner)
{
    return OpenUdp(ip, 0, owner, false);
}

bool NTW_UdpSendTo(int32_t handle, uint32_t ip, uint16_t port, const uint8_t* data, uint32_t length)
{
    if (data == nullptr || length == 0) {
        SetLastError(kNetErrorNoData);
        CountUdp(kUdpNoData);
        return false;
    }
    const long sent = OsNetSendTo(handle, data, length, ip, port);
    if (sent < 0) {
        SetLastError(OsLastNetworkError());
        CountUdp(kUdpSendTo);
        return false;
    }
    // A short datagram is only counted; the call still reports success.
    if (static_cast<uint32_t>(sent) != length)
        CountUdp(kUdpShortSend);
    return true;
}

int32_t NTW_UdpReceiveFrom(int32_t handle, uint8_t* buffer, uint32_t size, uint32_t* ip, uint16_t* port)
{
    uint32_t address = 0;
    uint16_t senderPort = 0;
    const long received =
        OsNetReceiveFrom(handle, buffer, std::min(size, kNtwUdpReceiveSize), address, senderPort);
    if (received < 0) {
        CountUdp(kUdpReceive);
        return -1;
    }
    // OsNetReceiveFrom can report more bytes than the buffer holds; such a datagram is incomplete
    // and is dropped instead of being passed on cut short.
    if (static_cast<uint32_t>(received) > std::min(size, kNtwUdpReceiveSize)) {
        CountUdp(kUdpTooLong);
        return -1;
    }
    if (ip != nullptr)
        *ip = address;
    if (port != nullptr)
        *port = senderPort;
    return static_cast<int32_t>(received);
}

void NTW_UdpClose(int32_t handle)
{
    UdpNode* node = FindUdp(handle);
    if (node == nullptr) {
        CountUdp(kUdpUnknownHandle);
        return;
    }
    // The pipe's descriptor stays open for its owner; only the node is given back.
    if (node->owner != UdpOwner::Pipe)
        OsNetClose(node->handle);
    *node = UdpNode{};
}

int32_t NTW_UdpOpenGroup(uint32_t group, uint16_t port)
{
    const int32_t handle = NewSocket(OsSocketKind::Udp);
    if (handle < 0)
        return NTW_INVALID_HANDLE;
    // Several sockets may need the same port, one for each group, so sharing it must be allowed
    // before the bind.
    if (!OsNetSetReuseAddress(handle)) {
        FailSocket(handle, false, kUdpOption);
        return NTW_INVALID_HANDLE;
    }
    // Bound to the group's own address instead of any address, so that datagrams for other groups
    // on this port stay out.
    if (!OsNetBind(handle, group, port)) {
        FailSocket(handle, false, kUdpBind);
        return NTW_INVALID_HANDLE;
    }
    if (!OsNetJoinGroup(handle, group, gNet.localIp) || !OsNetSetMulticastInterface(handle, gNet.localIp) ||
        !OsNetSetMulticastLoop(handle, false)) {
        FailSocket(handle, false, kUdpJoin);
        return NTW_INVALID_HANDLE;
    }
    return RegisterUdp(handle, UdpOwner::Io, true) ? handle : NTW_INVALID_HANDLE;
}

// Joins on the local interface and also sends multicasts through it, without hearing its own. If a
// later step fails, false is returned although the join itself may have taken effect.
bool NTW_MulticastJoin(int32_t handle, uint32_t group)
{
    if (!OsNetJoinGroup(handle, group, gNet.localIp) || !OsNetSetMulticastInterface(handle, gNet.localIp) ||
        !OsNetSetMulticastLoop(handle, false)) {
        SetLastError(OsLastNetworkError());
        CountUdp(kUdpJoin);
        return false;
    }
    return true;
}

bool NTW_MulticastLeave(int32_t handle, uint32_t group)
{
    if (!OsNetLeaveGroup(handle, group, gNet.localIp)) {
        SetLastError(OsLastNetworkError());
        CountUdp(kUdpLeave);
        return false;
    }
    return true;
}

// Adds the pipe's descriptor to the poll set; drain then runs on the polling thread whenever it is
// readable. Needs a started network, since USER_NetworkInit clears the nodes.
bool NTW_SetPipe(int32_t descriptor, void (*drain)())
{
    if (!gNet.started || descriptor < 0 || !RegisterUdp(descriptor, UdpOwner::Pipe))
        return false;
    gNet.drainPipe = drain;
    return true;
}

void NTW_ClearPipe()
{
    for (UdpNode& node : gNet.udp) {
        if (node.inUse && node.owner == UdpOwner::Pipe)
            node = UdpNode{};
    }
    gNet.drainPipe = nullptr;
}

uint32_t NTW_LocalIp()
{
    return gNet.localIp;
}

uint32_t NTW_Mask()
{
    return gNet.mask;
}

uint32_t NTW_LastError()
{
    return gNet.lastError.load();
}

void NTW_SetLastError(uint32_t code)
{
    SetLastError(code);
}

uint32_t NTW_MulticastAddress(uint32_t ip, uint32_t mask)
{
    return kMulticastBase + ((((ip & ~mask) - 1) & kMulticastHostMask) * kMulticastStride);
}

// Runs one round of waiting and handling. A timeout with nothing ready is a success; false means
// that the network is not started or that poll() failed.
bool NTW_Round(uint32_t timeoutMs)
{
    if (!gNet.started)
        return false;
    BuildSets();
    const int ready = OsNetPoll(gNet.entries.data(), gNet.entries.size(), timeoutMs);
    if (ready < 0) {
        ++gNet.pollFailures;
        return false;
    }
    if (ready == 0)
        return true;
    // BuildSets puts the wake-up at index 0. It is cleared before the handlers run, so that a
    // signal given during their work still ends the next wait.
    if (gNet.entries[0].readable)
        gNet.wake.Consume();
    HandleReadable(EntryKind::Listening);
    // Kept bytes go out before the established connections are read, so that replies written by
    // those handlers find as much room as possible.
    HandleWritable();
    HandleReadable(EntryKind::Established);
    HandleInProgress();
    HandleReadable(EntryKind::Udp);
    // The handlers are done with the lists and the poll entries here, so the nodes can be
    // recycled.
    if (gNet.closedThisRound)
        CollectClosedNodes();
    return true;
}

bool NTW_Wake()
{
    return gNet.wake.Signal();
}

// Reads one I/O datagram straight into a mail and passes it to the stack with its sender. A failed
// receive still sends the mail, with a status instead of data, so the mail is handed on in either
// case.
void NTW_UDPDataIndication(int32_t handle)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr) {
        // The datagram must still leave the socket, or the loop would spin.
        uint8_t buffer[kNtwUdpReceiveSize];
        NTW_UdpReceiveFrom(handle, buffer, sizeof buffer, nullptr, nullptr);
        return;
    }
    mail->m_wCmd = kNetCmdUdpData;
    uint32_t sender = 0;
    uint16_t port = 0;
    const int32_t received = NTW_UdpReceiveFrom(handle, mail->m_lpbyData, kNtwUdpReceiveSize, &sender, &port);
    uint32_t status = 0;
    if (received >= 0) {
        mail->m_dwLen = static_cast<uint32_t>(received);
        MAIL_SetUdpSender(mail, sender);
    } else {
        status = kNetworkStatusBase + NTW_LastError();
    }
    TRACE_Detail("NET_SendMail NTW_UDPDataIndication %X", status);
    EIP_Layers().netSendMail(mail, status);
}

uint32_t NTW_Handles(NtwList list, int32_t* handles, uint32_t capacity)
{
    uint32_t count = 0;
    const auto add = [&](int32_t handle) {
        // Past the limit the count goes on but nothing is written, so a small array is not
        // overrun.
        if (count < capacity && count < kNtwMaxSetHandles)
            handles[count] = handle;
        ++count;
    };
    switch (list) {
    case NtwList::ListeningAndUdp:
        for (uint16_t index : gNet.listening)
            add(gNet.tcp[index].handle);
        for (const UdpNode& node : gNet.udp) {
            if (node.inUse && node.owner != UdpOwner::Pipe)
                add(node.handle);
        }
        break;
    case NtwList::InProgress:
        for (uint16_t index : gNet.inProgress)
            add(gNet.tcp[index].handle);
        break;
    case NtwList::Established:
        for (uint16_t index : gNet.established)
            add(gNet.tcp[index].handle);
        break;
    }
    // Returns the number of handles really written: 15 sockets with a capacity of 10 give 10, not
    // 15.
    return std::min(count, std::min(capacity, kNtwMaxSetHandles));
}

uint32_t NTW_HighestSocketUse()
{
    return gNet.highestUse;
}

// Adds the counters one after another; with failures being counted meanwhile, the sum need not
// match a single moment.
uint32_t NTW_TcpFailures()
{
    uint32_t total = 0;
    for (const auto& counter : gNet.tcpFailures)
        total += counter.load();
    return total;
}

uint32_t NTW_UdpFailures()
{
    uint32_t total = 0;
    for (const auto& counter : gNet.udpFailures)
        total += counter.load();
    return total;
}

uint32_t NTW_PollFailures()
{
    return gNet.pollFailures.load();
}
