#pragma once
// The target connection records of the adapter side: 23 of them (3 for I/O,
// 20 for explicit messaging), each with the link of one connection a
// scanner opened to this node, the assemblies it uses, and the session it
// came on; the list of the active ones (newest first) and the table of the
// I/O ones by connection ID (the local slave of their O->T assembly).

#include "LinkRecord.h"

#include <cstdint>

constexpr uint16_t CIP_TARGET_IO = 3;
constexpr uint16_t CIP_TARGET_EM = 20;
constexpr uint16_t kTargetRecordCount = CIP_TARGET_IO + CIP_TARGET_EM;
// Connection IDs of target I/O connections: 0..131.
constexpr uint16_t kTargetConnectionIdCount = 132;
// Link ids of the target records (after the originator records' ids).
constexpr uint32_t kTargetLinkIdFirst = 900;

// Connection kinds of a target I/O connection.
enum TargetKind : uint16_t {
    kTargetKindNone = 0,
    kTargetKindExclusiveOwner = 1,
    kTargetKindInputOnly = 2,
    kTargetKindListenOnly = 3,
};

// Bit 0 of a target record's flags: a target connection; bits 1-3 and 4-6
// the O->T and T->O real-time formats.
constexpr uint16_t kTargetFlagTarget = 0x0001;

struct TargetRecord
{
    TargetRecord* lpNext;
    TargetRecord* lpPrevious;
    bool bListed; // in the active list
    bool bTaken;
    bool bActive;
    uint16_t wFlags;
    LinkRecord stLink;
    uint16_t wConfigurationAssembly;
    uint16_t wOtAssembly;
    uint16_t wToAssembly;
    uint16_t wKind;
    uint16_t wConsumedSize;
    uint16_t wProducedSize;
    // The connection ID (local slave) the record is bound to, when bound.
    uint16_t wConnectionId;
    bool bBound;
    // The connection whose multicast production this one shares, or null.
    TargetRecord* lpShared;
    bool bSafety;
    void* lpSession;
};

bool EIP_TargetTableInit();
void EIP_TargetTableExit();
// Every class 2/3 target connection ends (the stack goes offline or
// stops); the others stay in the list in their order.
void EIP_StopTargetExplicitConnections();

// The first free record, cleared and taken; null when all are taken.
TargetRecord* EIP_GetTargetConnection();
// Frees a taken record (out of the list and the table); false when it was
// not one of the table's.
bool EIP_ReleaseTargetConnection(TargetRecord* record);
uint16_t EIP_TargetConnectionsInUse();

// The active list: the record goes to its head; out of it.
void EIP_TargetListAddHead(TargetRecord* record);
void EIP_TargetListRemove(TargetRecord* record);
TargetRecord* EIP_TargetListFirst();
// Walks the list from its head, each record of `ioConnections` (class 0/1)
// or else class 2/3 handed to `stop` (which frees it); the others keep
// their order.
void EIP_TargetListStop(bool ioConnections, void (*stop)(TargetRecord* record));

// The I/O records by connection ID (0..131).
bool EIP_TargetAddIOConnection(uint16_t connectionId, TargetRecord* record);
TargetRecord* EIP_GetTargetIOConnection(uint16_t connectionId);

// The active target link with the triad, or null.
LinkRecord* LNK_FindServerLinkWithTriad(uint16_t serial, uint16_t vendor, uint32_t originatorSerial);
// The active target link whose consumed connection ID is the one given.
LinkRecord* lpFindLinkWithCID(uint32_t connectionId);
TargetRecord* EIP_TargetRecordOfLink(const LinkRecord* link);
// A connected request arrived on the link: its inactivity timer starts
// again (the link's time to live, at least 10 s).
void EIP_TargetRequestReceived(LinkRecord* link);
constexpr uint32_t kTargetMinimumInactivityUs = 10000000;
// A target link ended (timed out, or its session closed): its record is
// freed.
void EIP_TargetLinkEnded(LinkRecord* link);
