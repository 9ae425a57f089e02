// The objects' entries of the stack's layer table.

#include "ObjectLayers.h"

#include "AppTransactions.h"
#include "AssemblyAdapter.h"
#include "AssemblyConnections.h"
#include "DiagCounters.h"
#include "DiagExplicit.h"
#include "DiagObjects.h"
#include "ModuleDiag.h"
#include "EthernetLinkObject.h"
#include "ExpMsgServer.h"
#include "IdentityObject.h"
#include "MessageRouter.h"
#include "ObjectApi.h"
#include "ObjectManager.h"
#include "RequestFrame.h"
#include "TcpIpObject.h"

#include "../connections/TargetConnections.h"
#include "../network/StackLayers.h"

namespace {

// The extended device status "no I/O connection established" (3) in bits 4
// to 7 of the Identity status word.
constexpr uint16_t kExtendedStatusMask = 0x00F0;
constexpr uint16_t kNoIoConnection = 0x0030;

bool InitTransactions()
{
    APP_InitTransactions();
    return true;
}

// The object API's list lives on the explicit-message server, so both come
// up together, after the server's own lists.
bool InitServerAndObjectApi()
{
    if (!EMSRV_Init())
        return false;
    if (!OBJ_Init()) {
        EMSRV_Exit();
        return false;
    }
    return true;
}

// The router with the Connection Manager class it hands target requests
// to, and the target connections it finds connected requests' links in.
bool InitRouter()
{
    if (!MR_Init())
        return false;
    if (!CMO_Init()) {
        MR_Exit();
        return false;
    }
    MR_SetConnectionLookup(lpFindLinkWithCID);
    return true;
}

void ExitRouter()
{
    MR_SetConnectionLookup(nullptr);
    CMO_Exit();
    MR_Exit();
}

void ExitServerAndObjectApi()
{
    OBJ_Exit();
    EMSRV_Exit();
}

} // namespace

void OBJ_InstallStackLayers(StackLayers& layers)
{
    layers.asInit[kAsObjectManager] = {OM_Init, OM_Exit};
    layers.asInit[kAsDiagnosticCounters] = {DIAG_Init, DIAG_Exit};
    layers.asInit[kAsEmDiagnostic] = {EMD_Init, EMD_Exit};
    layers.asInit[kAsEmDiagnosticList] = {EMDL_Init, EMDL_Exit};
    layers.stackInit[kStackModuleDiagnostic] = {MD_bInit, MD_Exit};
    layers.stackInit[kStackScannerDiagnostic] = {SD_bInit, SD_Exit};
    layers.stackInit[kStackAdapterDiagnostic] = {AD_bInit, AD_Exit};
    layers.asInit[kAsTargetConnections] = {EIP_TargetTableInit, EIP_TargetTableExit};
    layers.asInit[kAsMessageRouter] = {InitRouter, ExitRouter};
    layers.asInit[kAsApplicationObjects] = {InitTransactions, APP_InitTransactions};
    layers.stackInit[kStackAssemblyObject] = {ADT_Init, ADT_Exit};
    layers.adapterConnectionSummary = ADT_GetConnectionSummary;
    layers.stackInit[kStackExplicitMessageServer] = {InitServerAndObjectApi, ExitServerAndObjectApi};
    layers.objectInit[kObjectTcpIp] = {TCP_bInit, [] { TCP_Exit(); }};
    layers.objectInit[kObjectEthernetLink] = {ETH_bInit, [] { ETH_Exit(); }};
    layers.objectInit[kObjectIdentity] = {ID_bInit, [] { ID_Exit(); }};
    layers.deleteAllObjects = OBJ_DeleteAllObject;
    layers.stopTargetExplicitConnections = EIP_StopTargetExplicitConnections;
    layers.userReply = OBJ_StackUserReply;
    layers.identityValues = [](uint8_t* values52) {
        ID_GetIdentityValues(values52);
        return true;
    };
    // The frame layer's own receiver, when it has one, stays.
    if (layers.receiveRequestFrame == nullptr)
        layers.receiveRequestFrame = MR_ReceiveRequestFrame;
    layers.identityNoIoConnection = [] { ID_SetStatusBits(kExtendedStatusMask, kNoIoConnection, true); };
}
