// The used-link list and reply matching.

#include "LinkTable.h"

#include "CipFrame.h"
#include "ConnectionManager.h"
#include "ConnectionObjects.h"
#include "LinkRecord.h"

#include "wire/ByteOrder.h"
#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "../os/ErrorCounters.h"
#include "../os/buffers/Memory.h"
#include "../os/Trace.h"
#include "ScnDeviceRecord.h"
#include "../network/StackLayers.h"

#include <cstring>

namespace {

// Keeps an array of pointers to the links in use and finds the link a received reply belongs to.
// LNK_CreateUsedList has to succeed before links can be added; removal closes the gap, so the
// array stays dense and in order of adding. Unconnected replies are matched through the sender
// context that LNK_PutSenderContext wrote into the request, connected ones through the consumed ID
// in the device table, which does not consult the list. When a session closes, the list is walked
// to end or detach the links bound to it.
constexpr uint32_t kErrorAllocateList = 40;
constexpr uint32_t kErrorListFull = 41;
constexpr uint32_t kErrorNotMember = 42;
constexpr uint32_t kErrorSessionNoCnxn = 48;
constexpr uint32_t kErrorSessionBadUsedBy = 49;

// The array belongs to this file, the links it points to do not. Entries 0 to gUsedCount - 1 are
// valid, and the count is 0 whenever the array is absent, so loops over it then do nothing.
LinkRecord** gUsed = nullptr;
uint32_t gUsedCount = 0;
uint32_t gMissCount = 0;

unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

int32_t IndexOf(const LinkRecord* link)
{
    for (uint32_t i = 0; i < gUsedCount; ++i)
        if (gUsed[i] == link)
            return static_cast<int32_t>(i);
    return -1;
}

// True when the reply came from the device the link's request went to.
bool FromLinkDevice(const LinkRecord* link, const CipReplyFrame& frame)
{
    const ScnDevice* device = link->lpPeerDevice;
    // A device-table link is judged by its owner; links of other kinds fall back on the peer
    // device recorded in them.
    if (link->wOwnerKind == kLinkOwnerDevice && link->lpOwner != nullptr)
        device = static_cast<const ScnDevice*>(link->lpOwner);
    if (device == nullptr)
        return true; // no device to compare with
    // When the frame names a device, that alone decides; the IP comparison below serves only
    // frames that name none.
    if (frame.lpDevice != nullptr)
        return frame.lpDevice == device;
    if (device->lpStd == nullptr)
        return false;
    // A peer address of 0 means unknown and must not match a device whose own address is still 0.
    return frame.dwPeerIp != 0 && frame.dwPeerIp == device->lpStd->dwIpAddress;
}

void PutImage16(uint8_t*& out, uint16_t value)
{
    korvo::wire::StoreU16Le(out, value);
    out += 2;
}

void PutImage32(uint8_t*& out, uint32_t value)
{
    korvo::wire::StoreU32Le(out, value);
    out += 4;
}

} // namespace

bool LNK_CreateUsedList()
{
    gUsed = static_cast<LinkRecord**>(AS_AllocateMemory(sizeof(LinkRecord*) * kUsedLinkCapacity));
    if (gUsed == nullptr) {
        TRACE_Error("Uanble to allocate LinkUsedItemList (%u)", kUsedLinkCapacity);
        AS_CountError(kErrorAllocateList);
        return false;
    }
    gUsedCount = 0;
    TRACE_Detail(" - LINK : Allocate LinkUsedItemList (%u)", kUsedLinkCapacity);
    return true;
}

// Frees only the pointer array; the links live in the tables that embed them and keep their state.
void LNK_DeleteUsedList()
{
    if (gUsed != nullptr)
        AS_FreeMemory(gUsed);
    gUsed = nullptr;
    gUsedCount = 0;
}

// Membership is not tested here: a link added twice takes two entries, and one removal takes out
// only the first. LNK_IsUsedLink tells beforehand.
bool LNK_AddUsedLink(LinkRecord* link)
{
    if (gUsed == nullptr || link == nullptr || gUsedCount >= kUsedLinkCapacity) {
        TRACE_Error("Impossible to Add Link into Used Link List (0x%lX)", Id(link));
        AS_CountError(kErrorListFull);
        return false;
    }
    gUsed[gUsedCount++] = link;
    TRACE_Detail(
        "<< Link (0x%lX) -> LinkUsedItemList - UsedBy (%u) - TimeOutCnxnPhase (%lu ms) - LinkTTL (%lu us) >>",
        Id(link), link->wUsedBy, static_cast<unsigned long>(link->dwCnxnPhaseTimeOut / 1000),
        static_cast<unsigned long>(link->dwLinkTTL));
    return true;
}

bool LNK_RemoveUsedLink(LinkRecord* link)
{
    // Done before the membership test, so the link is marked free even when the call returns
    // false. LNK_RemoveLinkWithSession relies on this mark to pass over links that leave during
    // its walk.
    if (link != nullptr)
        link->wUsedBy = USEDBY_FREE;
    const int32_t index = gUsed != nullptr ? IndexOf(link) : -1;
    if (index < 0) {
        TRACE_Error("Unable to remove Link from LinkUsedItemList (0x%lX)", Id(link));
        ++gMissCount;
        AS_CountError(kErrorNotMember);
        return false;
    }
    // The ranges overlap, hence memmove. Removing index 1 of 5 entries shifts 5 - 1 - 1 = 3
    // pointers down and keeps their order.
    std::memmove(gUsed + index, gUsed + index + 1, sizeof(LinkRecord*) * (gUsedCount - index - 1));
    --gUsedCount;
    TRACE_Detail("<< Removed Link (0x%lX) from LinkUsedItemList >>", Id(link));
    return true;
}

bool LNK_IsUsedLink(const LinkRecord* link)
{
    return gUsed != nullptr && IndexOf(link) >= 0;
}

uint32_t LNK_UsedLinkCount()
{
    return gUsedCount;
}

bool LNK_GetUsedLinks(UsedLinkEntry* entries, uint32_t* count)
{
    // The count is room offered on entry and entries written on return. Room for the full capacity
    // is required even when few links are in use, so the result is never cut short.
    if (entries == nullptr || count == nullptr || *count < kUsedLinkCapacity)
        return false;
    for (uint32_t i = 0; i < gUsedCount; ++i) {
        const LinkRecord* link = gUsed[i];
        entries[i] = {gUsed[i], link->lpCnxn, link->dwLinkTTL, link->dwCnxnPhaseTimeOut, link->wUsedBy};
    }
    *count = gUsedCount;
    return true;
}

// Writes a packed image of kLinkImageSize (76) bytes, and the caller must provide that room: size
// is output only and may be null. The order and widths below are the image's layout, so a changed
// field shifts everything after it.
bool LNK_GetLinkInfo(const LinkRecord* link, uint8_t* out, uint32_t* size)
{
    if (link == nullptr || out == nullptr)
        return false;
    uint8_t* at = out;
    PutImage16(at, link->wGeneralStatus);
    PutImage16(at, link->wExtendedStatus);
    PutImage32(at, static_cast<uint32_t>(link->CID_Prod));
    PutImage32(at, static_cast<uint32_t>(link->CID_Cons));
    PutImage32(at, link->O_to_T_API);
    PutImage32(at, link->T_to_O_API);
    PutImage32(at, link->dwRpiOT);
    PutImage32(at, link->dwRpiTO);
    // The 16-bit network parameters take four bytes each in the image.
    PutImage32(at, link->wNetParamOT);
    PutImage32(at, link->wNetParamTO);
    PutImage16(at, link->wTriadSerial);
    PutImage16(at, link->wOriginatorVendorId);
    PutImage32(at, link->dwOriginatorSerial);
    // Only the first four of the eight I/O data bytes go into the image.
    std::memcpy(at, link->abyIoData, 4);
    at += 4;
    PutImage32(at, link->dwForeignIp);
    PutImage16(at, link->wForeignPort);
    PutImage32(at, link->dwLocalIp);
    PutImage16(at, link->wLocalPort);
    // From the socket data: bytes 0-3, 8-11, 12-13, then 16-19 before 14-15.
    korvo::wire::ByteReader socket(link->abyIoSocketData, sizeof link->abyIoSocketData);
    const uint32_t first = socket.u32();
    socket.skip(4);
    const uint32_t ninth = socket.u32();
    const uint16_t thirteenth = socket.u16();
    const uint16_t fifteenth = socket.u16();
    const uint32_t seventeenth = socket.u32();
    PutImage32(at, first);
    PutImage32(at, ninth);
    PutImage16(at, thirteenth);
    PutImage32(at, seventeenth);
    PutImage16(at, fifteenth);
    if (size != nullptr)
        *size = static_cast<uint32_t>(at - out);
    return true;
}

void LNK_GetConnectionTypes(const LinkRecord* link, uint16_t* ot, uint16_t* to)
{
    // The connection type sits in bits 29-30 of a large parameter and in bits 13-14 of a 16-bit
    // one. For 0x43F4, shifting by 13 and masking gives 2, point to point.
    if (link->dwLarge == 1) {
        *ot = static_cast<uint16_t>((link->dwLargeNetParamOT >> 29) & 3);
        *to = static_cast<uint16_t>((link->dwLargeNetParamTO >> 29) & 3);
    } else {
        *ot = static_cast<uint16_t>((link->wNetParamOT >> 13) & 3);
        *to = static_cast<uint16_t>((link->wNetParamTO >> 13) & 3);
    }
}

void LNK_GetConnectionSizes(const LinkRecord* link, uint16_t* ot, uint16_t* to)
{
    // The size is the low 16 bits of a large parameter, but only the low 9 of an ordinary one:
    // 0x43F4 & 0x1FF = 0x1F4, 500 bytes.
    if (link->dwLarge == 1) {
        *ot = static_cast<uint16_t>(link->dwLargeNetParamOT & 0xFFFF);
        *to = static_cast<uint16_t>(link->dwLargeNetParamTO & 0xFFFF);
    } else {
        *ot = static_cast<uint16_t>(link->wNetParamOT & 0x1FF);
        *to = static_cast<uint16_t>(link->wNetParamTO & 0x1FF);
    }
}

// The link id goes out high half first: 70000 (0x11170) is written as 1, then 0x1170.
// LNK_FindUcmmLink puts it together in the same order, so the two must change together.
void LNK_PutSenderContext(uint8_t* context, uint16_t transaction, uint16_t client, uint32_t linkId)
{
    korvo::wire::ByteWriter writer(context, kSenderContextSize);
    writer.u16(transaction);
    writer.u16(client);
    writer.u16(static_cast<uint16_t>(linkId >> 16));
    writer.u16(static_cast<uint16_t>(linkId));
}

LinkRecord* LNK_FindUcmmLink(const CipReplyFrame& frame)
{
    korvo::wire::ByteReader context(frame.abySenderContext, sizeof frame.abySenderContext);
    const uint16_t transaction = context.u16();
    context.skip(2); // client
    const uint32_t linkHigh = context.u16();
    const uint32_t linkId = (linkHigh << 16) | context.u16();
    LinkRecord* link = nullptr;
    // Only links in the used list can match, so a late reply for a link already removed finds
    // nothing.
    for (uint32_t i = 0; i < gUsedCount && link == nullptr; ++i)
        if (gUsed[i]->dwLinkId == linkId)
            link = gUsed[i];
    if (link == nullptr) {
        TRACE_Error("<< Link not Found for Id '%ld' >>", static_cast<long>(linkId));
        AS_CountError(kErrorLinkNotFound);
        return nullptr;
    }
    // The id names the record, not one exchange; the transaction number tells a reply to the
    // current request from one to an earlier request on the same link.
    if (link->wTransactionNumber != transaction) {
        TRACE_Error("<< Link Found but invalid transaction number>>");
        AS_CountError(kErrorLinkBadTransaction);
        return nullptr;
    }
    // A peer can only answer what was asked of it: a sender context that
    // names another device's link is not taken.
    if (!FromLinkDevice(link, frame)) {
        TRACE_Error("<< Link Found but reply from another device >>");
        AS_CountError(kErrorLinkWrongDevice);
        return nullptr;
    }
    TRACE_Detail("UCMM: Found Link (%lX)", Id(link));
    return link;
}

LinkRecord* LNK_FindDeviceLinkWithCID(int32_t connectionId)
{
    for (uint16_t device = 0; device <= kLastDeviceNumber; ++device) {
        const ScnDevice* entry = EIP_Layers().scnDevice(device);
        if (entry == nullptr || !entry->wConfigured)
            continue;
        // Link indexes start at 1, while device numbers start at 0. A link counts as a candidate
        // through its connection object, whatever its wUsedBy says.
        for (uint32_t index = 1; index <= kDeviceLinkCount; ++index) {
            LinkRecord* link = EIP_Layers().scnDeviceLink(device, index);
            if (link->lpCnxn != nullptr && static_cast<int32_t>(link->lpCnxn->dwConsumedId) == connectionId)
                return link;
        }
    }
    return nullptr;
}

LinkRecord* LNK_ResearchLink(const CipReplyFrame& frame)
{
    LinkRecord* link = nullptr;
    switch (frame.wCipType) {
    case kCipUnconnected:
        link = LNK_FindUcmmLink(frame);
        break;
    case kCipConnected:
        link = LNK_FindDeviceLinkWithCID(frame.lConnectionId);
        if (link == nullptr) {
            TRACE_Error("LNK_ResearchLink : Link not Found");
            return nullptr;
        }
        // The consumed ID stays the same for the life of the connection, so the sequence is what
        // ties the reply to the request now waiting.
        if (link->wTransactionNumber != frame.wSequence) {
            TRACE_Error("UCMM: Found Link (%lX) but bad TransacNumber (Frame:%u - Link:%u)", Id(link),
                        frame.wSequence, link->wTransactionNumber);
            return nullptr;
        }
        if (!FromLinkDevice(link, frame)) {
            AS_CountError(kErrorLinkWrongDevice);
            return nullptr;
        }
        break;
    default:
        TRACE_Error("LNK_ResearchLink : Unknown Net Command : 0x%X", frame.wCipType);
        AS_CountError(kErrorLinkUnknownType);
        return nullptr;
    }
    return link;
}

void LNK_RemoveLinkWithSession(void* session)
{
    // The actions below may leave the list: walk a copy.
    LinkRecord* members[kUsedLinkCapacity];
    const uint32_t count = gUsedCount;
    // With no entries the array may not exist, so nothing is copied from it.
    if (count > 0)
        std::memcpy(members, gUsed, sizeof(LinkRecord*) * count);
    for (uint32_t i = 0; i < count; ++i) {
        LinkRecord* link = members[i];
        // A link removed by an earlier action in this walk is still in the copy, but its wUsedBy
        // is now USEDBY_FREE and it is skipped. Its pointer stays usable because links are
        // embedded in tables, never allocated.
        switch (link->wUsedBy) {
        case USEDBY_FREE:
        case USEDBY_EM_CONNECTING:
        case USEDBY_EM_REQUEST:
        case USEDBY_WAITING_IO_CONNECTED:
        case USEDBY_IO_CLOSING:
        case USEDBY_EM_CLOSING:
            break;
        case USEDBY_TARGET_EM:
            if (link->lpCnxn == nullptr) {
                AS_CountError(kErrorSessionNoCnxn);
            } else if (link->lpCnxn->lpSession == session) {
                // The timer is cleared before the link is handed to the same action a timeout
                // takes, which may remove it from the list.
                link->lpCnxn->dwInactivityTimer = 0;
                CM_EM_Timeout_Action(link);
            }
            break;
        case USEDBY_IO_CONNECTED:
            // An I/O connection outlives the session: only its reference to the session is
            // dropped, so no pointer to a closed session remains, and the link stays in the list.
            if (link->lpCnxn != nullptr && link->lpCnxn->lpSession == session) {
                link->lpCnxn->lpSession = nullptr;
                link->lpCnxn->dwSessionFlag = 0;
            }
            break;
        default:
            TRACE_Error("LNK_RemoveLinkWithSession : Bad UsedBy (%u)", link->wUsedBy);
            AS_CountError(kErrorSessionBadUsedBy);
            break;
        }
    }
}
