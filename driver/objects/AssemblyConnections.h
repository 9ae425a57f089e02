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
bool OBJ_TargetConnectable(uint16_t classId, bool hasInstance, uint32_t instance);

// Registers class 6 with the object manager and the target hooks.
bool CMO_Init();
void CMO_Exit();
int CMO_ProcessRequest(MrRequest* request);
