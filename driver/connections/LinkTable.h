#pragma once
// The used-link list (the links whose timers run), its snapshot, the link
// image of the diagnostics, and the lookups that bind a received reply to
// the link that waits for it.

#include <cstdint>

struct CipReplyFrame;
struct LinkRecord;

constexpr uint32_t kUsedLinkCapacity = 791;
constexpr uint32_t kLinkImageSize = 76;

struct UsedLinkEntry
{
    LinkRecord* lpLink;
    void* lpCnxn;
    uint32_t dwLinkTTL;
    uint32_t dwCnxnPhaseTimeOut;
    uint32_t dwUsedBy;
};

bool LNK_CreateUsedList();
void LNK_DeleteUsedList();
bool LNK_AddUsedLink(LinkRecord* link);
// Clears wUsedBy first, then removes the link; false when not a member.
bool LNK_RemoveUsedLink(LinkRecord* link);
bool LNK_IsUsedLink(const LinkRecord* link);
uint32_t LNK_UsedLinkCount();
// Fails unless the caller offers room for kUsedLinkCapacity entries.
bool LNK_GetUsedLinks(UsedLinkEntry* entries, uint32_t* count);
bool LNK_GetLinkInfo(const LinkRecord* link, uint8_t* out, uint32_t* size);

enum LinkConnectionKind : uint16_t {
    kLinkConnectionNull = 0,
    kLinkConnectionMulticast = 1,
    kLinkConnectionPointToPoint = 2,
};
void LNK_GetConnectionTypes(const LinkRecord* link, uint16_t* ot, uint16_t* to);
void LNK_GetConnectionSizes(const LinkRecord* link, uint16_t* ot, uint16_t* to);

// Reply matching. An unconnected reply must name a used link by its sender
// context, carry the link's transaction and arrive from the link's own
// device; a connected reply must carry a device link's consumed ID and
// sequence. On success the frame's statuses are not touched here.
LinkRecord* LNK_FindUcmmLink(const CipReplyFrame& frame);
LinkRecord* LNK_FindDeviceLinkWithCID(int32_t connectionId);
LinkRecord* LNK_ResearchLink(const CipReplyFrame& frame);
// A closed encapsulation session: the links that lived on it end.
void LNK_RemoveLinkWithSession(void* session);

// Error counters of the link table.
constexpr uint32_t kErrorLinkNotFound = 44;
constexpr uint32_t kErrorLinkBadTransaction = 45;
constexpr uint32_t kErrorLinkUnknownType = 46;
constexpr uint32_t kErrorLinkWrongDevice = 43;
