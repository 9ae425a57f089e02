// The I/O socket and the group sockets.

#include "IoSocket.h"

#include "IoTypes.h"

#include "../network/NetMail.h"
#include "../network/Ntw.h"
#include "../network/StackLayers.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "../os/buffers/Mail.h"

#include <atomic>

namespace {

// Owns the UDP socket for I/O data and one further socket for each multicast group in use. Joins
// and leaves are posted as mails and carried out by IO_GroupEvent, which counts the users of each
// group so that connections can share a socket. A failed join turns the same mail into a failure
// notice and sends it on. IO_CloseSocket closes everything at once, whatever the user counts say.
constexpr uint32_t kGroupCount = kNtwGroupSocketCount;
constexpr uint32_t kErrorGroupTableFull = 141;

struct GroupSocket
{
    uint32_t group = 0; // host order; 0 = free
    int32_t handle = NTW_INVALID_HANDLE;
    uint32_t users = 0;
};

// The flag and the socket handle are atomic and can be read from other threads; the group table
// has no such protection, which is why joins and leaves go through mails.
struct IoSockets
{
    std::atomic<bool> imageHasIo{false};
    std::atomic<int32_t> ioSocket{NTW_INVALID_HANDLE};
    GroupSocket groups[kGroupCount];
};

IoSockets gSockets;

// Called with 0 it finds a free entry, so callers looking for a real group must rule out 0
// themselves.
GroupSocket* FindGroup(uint32_t group)
{
    for (GroupSocket& entry : gSockets.groups)
        if (entry.group == group)
            return &entry;
    return nullptr;
}

bool Join(uint32_t group)
{
    if (GroupSocket* entry = FindGroup(group); entry != nullptr) {
        ++entry->users;
        return true;
    }
    GroupSocket* free = FindGroup(0);
    if (free == nullptr) {
        TRACE_Error("IO Join : no more group sockets (0x%lX)", static_cast<unsigned long>(group));
        AS_CountError(kErrorGroupTableFull);
        return false;
    }
    // The entry is filled only once the socket is open, so a failed join leaves it free.
    const int32_t handle = NTW_UdpOpenGroup(group, kIoUdpPort);
    if (handle == NTW_INVALID_HANDLE) {
        TRACE_Error("IO Join : group 0x%lX cannot be joined", static_cast<unsigned long>(group));
        return false;
    }
    *free = GroupSocket{group, handle, 1};
    return true;
}

void Leave(uint32_t group)
{
    GroupSocket* entry = FindGroup(group);
    // Group 0 would match a free entry, whose user count of 0 would wrap on the decrement below.
    if (entry == nullptr || group == 0)
        return;
    // With two users the first leave lowers the count to 1 and keeps the socket; the second closes
    // it.
    if (--entry->users != 0)
        return;
    NTW_UdpClose(entry->handle); // leaves the group with the socket
    *entry = GroupSocket{};
}

bool PostGroupMail(uint16_t event, uint32_t linkId, uint32_t group)
{
    StackMail* mail = MAIL_Alloc();
    if (mail == nullptr)
        return false;
    mail->m_wCtrl = event;
    // The mail's address and reserved fields carry the group and the link ID; IO_JoinMailGroup and
    // IO_JoinMailLink read them back.
    mail->m_dwPeerIp = group;
    mail->m_dwReserved = linkId;
    return AM_SendNetMail(mail);
}

} // namespace

void IO_SetImageHasIo(bool hasIo)
{
    gSockets.imageHasIo.store(hasIo);
}

bool IO_ImageHasIo()
{
    return gSockets.imageHasIo.load();
}

int32_t IO_OpenSocket()
{
    const StackLayers& layers = EIP_Layers();
    const bool adapterSide = layers.adapterSideOn != nullptr && layers.adapterSideOn();
    // No port is bound unless the image has I/O or the adapter side is on.
    if (!IO_ImageHasIo() && !adapterSide)
        return NTW_INVALID_HANDLE;
    const int32_t handle = NTW_UdpOpen(NTW_LocalIp(), kIoUdpPort, UdpOwner::Io);
    if (handle == NTW_INVALID_HANDLE)
        TRACE_Error("IO socket : port %u cannot be bound", kIoUdpPort);
    gSockets.ioSocket.store(handle);
    return handle;
}

void IO_CloseSocket()
{
    for (GroupSocket& entry : gSockets.groups) {
        if (entry.group != 0)
            NTW_UdpClose(entry.handle);
        entry = GroupSocket{};
    }
    // The exchange takes the handle out in one step, so a second call finds none and cannot close
    // it twice.
    const int32_t handle = gSockets.ioSocket.exchange(NTW_INVALID_HANDLE);
    if (handle != NTW_INVALID_HANDLE)
        NTW_UdpClose(handle);
}

bool IO_PostJoinGroup(uint32_t linkId, uint32_t group)
{
    return PostGroupMail(kNetEventIoJoinGroup, linkId, group);
}

void IO_PostLeaveGroup(uint32_t group)
{
    PostGroupMail(kNetEventIoLeaveGroup, 0, group);
}

// False leaves the mail with the caller; true means it was passed on and must not be touched
// again.
bool IO_GroupEvent(uint16_t event, StackMail* mail)
{
    const uint32_t group = mail->m_dwPeerIp;
    if (event == kNetEventIoLeaveGroup) {
        Leave(group);
        return false;
    }
    if (group != 0 && Join(group))
        return false;
    // The same mail is reused because it already holds the link and the group that the failure
    // handler needs. Group 0 ends here as well, without a join being tried.
    mail->m_wCmd = kNetCmdIoJoinFailed;
    const StackLayers& layers = EIP_Layers();
    if (layers.netSendMail == nullptr)
        return false;
    layers.netSendMail(mail, 0); // the mail is gone either way
    return true;
}

uint32_t IO_JoinMailGroup(const StackMail* mail)
{
    return mail->m_dwPeerIp;
}

uint32_t IO_JoinMailLink(const StackMail* mail)
{
    return mail->m_dwReserved;
}

uint32_t IO_GroupCount()
{
    uint32_t count = 0;
    for (const GroupSocket& entry : gSockets.groups)
        count += entry.group != 0 ? 1 : 0;
    return count;
}

uint32_t IO_GroupUsers(uint32_t group)
{
    const GroupSocket* entry = group != 0 ? FindGroup(group) : nullptr;
    return entry != nullptr ? entry->users : 0;
}
