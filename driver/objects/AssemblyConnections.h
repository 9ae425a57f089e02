#pragma once
// The objects' side of the target Connection Manager: which classes a
// scanner may connect to, the assembly rules of a connection to class 4,
// and the Connection Manager class (6) the router hands requests to.

#include "../os/ErrorCounters.h"

#include <cstdint>

struct CmForwardOpen;
struct MrRequest;
struct TargetRecord;
struct TS_PathInfo;

// The assembly rules; 0/0 when the connection may use the assemblies.
CipStatusPair CM_VerifyParams_Assemblies(TargetRecord& record, const CmForwardOpen& request,
                                         const TS_PathInfo& path);
// A connection sharing the T->O data must have the same production
// trigger (else 0x01 / 0x0103) and T->O priority (0x01 / 0x0108) as the one
// given; none given: passes. The caller's text is traced with a refusal.
CipStatusPair CheckTriggerAndPriority(const TargetRecord* connection, uint8_t transport, uint16_t priority,
                                      const char* callerText);
// The first active exclusive-owner or input-only connection on the T->O
// assembly (with these 16-bit T->O parameters when given).
TargetRecord* EIP_FindOwnerConnection(uint16_t toAssembly, const uint16_t* toParameters);
// The first other active exclusive-owner or input-only connection on the
// T->O assembly whose T->O direction is multicast with the same packet
// interval: the one whose production a new connection shares.
TargetRecord* GetSimilarXcastTargetCnxn(const TargetRecord& connection, uint16_t toAssembly,
                                        uint16_t* connectionType);
bool OBJ_TargetConnectable(uint16_t classId, bool hasInstance, uint32_t instance);

// Registers class 6 with the object manager and the target hooks.
bool CMO_Init();
void CMO_Exit();
int CMO_ProcessRequest(MrRequest* request);
