// Copies of the network layer's tables for the module diagnostic object.

#include "NetDiagnostics.h"

#include "EpicLayer.h"
#include "SocketTask.h"

#include "../os/OsSocketCalls.h"
#include "wire/ByteOrder.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using korvo::wire::StoreU16Le;
using korvo::wire::StoreU32Le;

// Takes copies of the session tables and socket lists and lays them out as fixed-size
// little-endian records. Each NET_ function passes a lambda to OnSocketTask, which runs it on the
// socket task or, when that task has no queue, directly in the caller. The lambda fills a buffer
// held by a shared pointer, and the caller's output is written only after the copy succeeded. On a
// timeout the caller's output therefore stays as it was.
constexpr uint32_t kCopyTimeoutMs = 2000;
constexpr uint16_t kUnreadablePort = 0xFFFF;
constexpr NtwList kLists[] = {NtwList::ListeningAndUdp, NtwList::InProgress, NtwList::Established};

// Runs the copy where the tables may be read. The copy writes into what
// it owns: a socket task that answers late still finds it.
bool OnSocketTask(std::function<void()> copy)
{
    // Without the queue there is no socket task that could change the tables meanwhile, so they
    // can be read in place.
    if (SOCKET_PipeQueue() == nullptr) {
        copy();
        return true;
    }
    return SOCKET_RunOnTask(std::move(copy), kCopyTimeoutMs);
}

void PutSocketRecord(int32_t handle, uint8_t* out)
{
    std::memset(out, 0, kNetSocketRecordSize);
    uint32_t type = 0;
    // A socket that cannot be read leaves the whole record 0, ports included; 0xFFFF appears only
    // when the type was readable but an address was not.
    if (!ciplink::OsNetSocketType(handle, type))
        return;
    uint32_t localIp = 0;
    uint16_t localPort = kUnreadablePort;
    if (!ciplink::OsNetLocalAddress(handle, localIp, localPort)) {
        // Set again because the failed call may have changed one of the values.
        localIp = 0;
        localPort = kUnreadablePort;
    }
    uint32_t peerIp = 0;
    uint16_t peerPort = kUnreadablePort;
    if (!ciplink::OsNetPeerAddress(handle, peerIp, peerPort)) {
        peerIp = 0;
        peerPort = kUnreadablePort;
    }
    StoreU32Le(out, type);
    StoreU32Le(out + 4, localIp);
    StoreU16Le(out + 8, localPort);
    StoreU32Le(out + 10, peerIp);
    StoreU16Le(out + 14, peerPort);
}

// Writes 4 bytes of handle, the 16-byte socket record and 28 bytes of fields, which together make
// the 48 of kNetSessionEntrySize.
void PutSession(const EpicSession& session, uint8_t* out)
{
    StoreU32Le(out, static_cast<uint32_t>(session.hNtwHandle));
    PutSocketRecord(session.hNtwHandle, out + 4);
    uint8_t* fields = out + 4 + kNetSocketRecordSize;
    StoreU32Le(fields, session.dwSessionId);
    StoreU16Le(fields + 4, session.wState);
    StoreU16Le(fields + 6, session.wType);
    StoreU32Le(fields + 8, session.dwPeerIp);
    StoreU32Le(fields + 12, session.dwLastActivityMs);
    StoreU32Le(fields + 16, session.dwKeepSocket);
    StoreU16Le(fields + 20, session.wNbCipCnxn);
    StoreU16Le(fields + 22, session.wPendingRequests);
    StoreU16Le(fields + 24, session.wPeerPort);
    StoreU16Le(fields + 26, 0);
}

std::vector<int32_t> Handles(NtwList list)
{
    std::vector<int32_t> handles(kNtwMaxSetHandles);
    // The vector starts at the largest size a list can return and shrinks to the number of handles
    // written.
    handles.resize(NTW_Handles(list, handles.data(), static_cast<uint32_t>(handles.size())));
    return handles;
}

} // namespace

bool NET_CopySessions(bool target, std::vector<uint8_t>& entries)
{
    // Shared with the lambda: if the wait times out and this function returns, a late copy still
    // writes into living memory.
    auto taken = std::make_shared<std::vector<uint8_t>>();
    const bool copied = OnSocketTask([taken, target] {
        const uint32_t slots = target ? kEpicTargetSlots : kEpicOriginatorSlots;
        for (uint32_t i = 0; i < slots; ++i) {
            const EpicSession& session = target ? EPIC_TargetSlot(i) : EPIC_OriginatorSlot(i);
            if (session.dwInUse == 0)
                continue;
            // Grows by one entry and fills the new tail: with two entries present the size goes
            // from 96 to 144 and the third starts at byte 96.
            taken->resize(taken->size() + kNetSessionEntrySize);
            PutSession(session, taken->data() + taken->size() - kNetSessionEntrySize);
        }
    });
    if (!copied)
        return false;
    entries = *taken;
    return true;
}

bool NET_CopySockets(NtwList list, std::vector<uint8_t>& records)
{
    auto taken = std::make_shared<std::vector<uint8_t>>();
    const bool copied = OnSocketTask([taken, list] {
        const std::vector<int32_t> handles = Handles(list);
        taken->assign(handles.size() * kNetSocketRecordSize, 0);
        for (size_t i = 0; i < handles.size(); ++i)
            PutSocketRecord(handles[i], taken->data() + i * kNetSocketRecordSize);
    });
    if (!copied)
        return false;
    records = *taken;
    return true;
}

bool NET_SocketCounts(uint16_t counts[3])
{
    auto taken = std::make_shared<std::array<uint16_t, 3>>();
    const bool copied = OnSocketTask([taken] {
        // Counts come from the copied handles, so none exceeds kNtwMaxSetHandles; the order is
        // that of kLists.
        for (size_t i = 0; i < 3; ++i)
            (*taken)[i] = static_cast<uint16_t>(Handles(kLists[i]).size());
    });
    if (!copied)
        return false;
    std::memcpy(counts, taken->data(), sizeof(uint16_t) * 3);
    return true;
}
