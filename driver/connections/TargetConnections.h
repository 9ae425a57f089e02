#pragma once
// The target connection records of the adapter side: 23 of them (3 for I/O,
// 20 for explicit messaging), each with the link of one connection a
// scanner opened to this node, the assemblies it uses, and the session it
// came on.

#include "LinkRecord.h"

#include <cstdint>

constexpr uint16_t CIP_TARGET_IO = 3;
constexpr uint16_t CIP_TARGET_EM = 20;
constexpr uint16_t kTargetRecordCount = CIP_TARGET_IO + CIP_TARGET_EM;

// Connection kinds of a target I/O connection.
enum TargetKind : uint16_t {
    kTargetKindNone = 0,
    kTargetKindExclusiveOwner = 1,
    kTargetKindInputOnly = 2,
    kTargetKindListenOnly = 3,
};

struct TargetRecord
{
    bool bTaken;
    bool bActive;
    LinkRecord stLink;
    uint16_t wConfigurationAssembly;
    uint16_t wOtAssembly;
    uint16_t wToAssembly;
    uint16_t wKind;
    uint16_t wConsumedSize;
    uint16_t wProducedSize;
    void* lpSession;
};

bool EIP_TargetTableInit();
void EIP_TargetTableExit();
// Every class 3 target connection ends (the stack goes offline or stops).
void EIP_StopTargetExplicitConnections();

// The first free record, cleared and taken; null when all are taken.
TargetRecord* EIP_GetTargetConnection();
// Frees a taken record; false when it was not one of the table's.
bool EIP_ReleaseTargetConnection(TargetRecord* record);
uint16_t EIP_TargetConnectionsInUse();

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
