// The I/O layer in the stack's layer table.

#include "IoLayers.h"

#include "IoDiagnostics.h"

#include "CcoObject.h"
#include "IoAddressing.h"
#include "IoConsumption.h"
#include "IoControlData.h"
#include "IoProduction.h"
#include "IoSocket.h"
#include "IoTables.h"
#include "OriginatorBuild.h"
#include "OriginatorConnections.h"
#include "OriginatorRecords.h"
#include "RackOptimisation.h"
#include "TargetIo.h"

#include "../connections/CipFrame.h"
#include "../network/StackLayers.h"
#include "../os/buffers/Mail.h"

namespace {

// Plugs the I/O functions into the stack's layer table, through which the rest of the stack calls
// them without naming them. Most entries point straight at an I/O function; ClientReply and
// JoinFailed are small adapters that unpack a reply frame or a mail into the arguments the real
// function takes. IO_FillLayers only stores pointers in the table, but it also installs the
// diagnostic and target hooks, which are registered by calls of their own.
bool ClientReply(LinkRecord* link, const CipReplyFrame& reply)
{
    return IO_OpenClientConnectionRes(link, reply.lpbyItems, reply.wItemsLength, reply.wItemCount);
}

// IO_GroupEvent sends the unchanged join mail back when a group cannot be joined, so the link and
// the group can still be read from it here.
void JoinFailed(StackMail* mail)
{
    ORI_JoinFailed(IO_JoinMailLink(mail), IO_JoinMailGroup(mail));
}

} // namespace

void IO_FillLayers(StackLayers& layers)
{
    layers.io = {IO_bInit, IO_Exit};
    // The diagnostics keep their callbacks outside the layer table, so filling the table alone
    // would not connect them.
    IO_InstallDiagnostics();
    layers.stackInit[kStackConnectionList] = {ORI_ListCreate, ORI_ListDestroy};
    layers.stackInit[kStackConnectionConfiguration] = {COCO_Init, COCO_Exit};
    layers.rackOptimisationTables = {ROS_Init, ROS_Exit};
    layers.rackOptimisationCheck = ROS_Check;
    layers.productionTimers = IO_ProductionTimers;
    layers.consumptionCheck = IO_ConsumptionCheck;
    layers.connectionPass = ORI_OpenNextConnection;
    layers.connectionConfigurationState = COCO_State;
    layers.configurationValid = EIP_IsConfigurationValid;
    layers.rosConfigured = ROS_Configured;
    layers.rosUnconfigured = ROS_Unconfigured;
    layers.ioControlConfigure = IO_ControlDataConfigured;
    layers.ioControlUnconfigure = IO_ControlDataUnconfigured;
    layers.deleteAllConnections = EIP_DeleteAllConnections;
    layers.ioModeRun = IO_SetModeRun;
    layers.ioModeIdle = IO_SetModeIdle;
    layers.ioSocket = IO_OpenSocket;
    layers.closeIoSocket = IO_CloseSocket;
    layers.receiveIoFrame = PF_ReceiveIOFrame;
    layers.ioClientRequestItems = IO_OpenClientConnectionReq;
    layers.ioClientReply = ClientReply;
    layers.ioConnectionOpened = EIP_ConnectionOpened;
    layers.ioConnectionFailed = EIP_ConnectionFailed;
    layers.ioConnectingTimeOut = EIP_ConnectingTimeOut;
    layers.ioDeviceOnError = EIP_SetDeviceOnError;
    layers.ioGroupEvent = IO_GroupEvent;
    layers.ioJoinFailed = JoinFailed;
    layers.closeTargetIoConnections = EIP_StopAllAdapterIoCnxn;
    TGT_InstallHooks();
}
