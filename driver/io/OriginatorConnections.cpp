// Opening, closing and the failures of originator connections.

#include "OriginatorConnections.h"

#include "CmIo.h"
#include "IoConsumption.h"
#include "IoProduction.h"
#include "IoTypes.h"
#include "OriginatorBuild.h"
#include "OriginatorRecords.h"
#include "OriginatorState.h"

#include "../connections/ConnectionManager.h"
#include "../connections/LinkTable.h"
#include "../connections/RequestContext.h"
#include "../connections/ScnDeviceRecord.h"
#include "../connections/UserConnections.h"
#include "../network/StackCodes.h"
#include "../network/StackLayers.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "wire/CipVocabulary.h"

namespace {

// Drives originator connections through their life. Opening sends the request and leaves the
// record connecting; the answer comes back by link, which either starts the production and
// consumption or fails the record. Closing, disabling, time-outs, device errors and failed joins
// all end in the same pattern: the link's status is written, then an event goes to the state
// machine, which takes that status along. Which list a record is on decides which answers and
// errors concern it. The functions at the end read states and exchange data by connection number.
constexpr uint32_t kErrorLinkNotFree = 223;
constexpr uint32_t kErrorEnableNotDisabled = 221;
constexpr uint32_t kErrorDisableBadState = 222;
constexpr uint16_t kClientIo = 1;
constexpr uint16_t kAbortRequestFailed = 1;
constexpr uint16_t kIgnoredExtendedStatus = 58;
constexpr uint16_t kNetworkStatusOffset = 1000;
constexpr uint16_t kEncapsulationStatusOffset = 4000;
constexpr uint16_t kStatusClassNetwork = 0x8300;
constexpr uint16_t kStatusClassEncapsulation = 0x8400;
constexpr uint16_t kFormatFieldRunIdle = 0;
constexpr uint16_t kFormatFieldsSupported = 4;
constexpr uint16_t kOtFormatShift = 1;
constexpr uint16_t kToFormatShift = 4;
constexpr uint16_t kFormatFieldMask = 0x07;

unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

void SetStatus(OriginatorRecord& record, uint8_t generalStatus, uint16_t extendedStatus)
{
    record.link.wGeneralStatus = generalStatus;
    record.link.wExtendedStatus = extendedStatus;
}

// Passes on the status that the link holds at this moment, so SetStatus has to run before it;
// otherwise the transition reports the previous status.
bool Event(OriginatorRecord& record, uint16_t event)
{
    return EIP_SetOriginatorCnxnState(&record, event, static_cast<uint8_t>(record.link.wGeneralStatus),
                                      record.link.wExtendedStatus);
}

// The context only borrows pointers into the record, so it must not outlive it. Each caller builds
// one on its stack for a single request.
EmRequestContext Context(OriginatorRecord& record)
{
    return EmRequestContext{record.device, record.parameters, &record.link, kClientIo, kConnectionTypeIo};
}

// Ties the link to its record. The stop and time-out handlers act only when lpOwner is the record,
// so this has to be done before a request goes out. A device without its standard data gives
// address 0.
void OwnLink(OriginatorRecord& record)
{
    LinkRecord& link = record.link;
    link.lpOwner = &record;
    link.wOwnerKind = kLinkOwnerOriginator;
    link.wOwnerInstance = record.instance;
    link.lpPeerDevice = record.device;
    link.wConnectionFlags = record.flags;
    link.dwForeignIp =
        record.device != nullptr && record.device->lpStd != nullptr ? record.device->lpStd->dwIpAddress : 0;
}

// A Forward_Close for the connection; the link's status says whether it
// went out.
void SendClose(OriginatorRecord& record)
{
    EmRequestContext context = Context(record);
    TRACE_Detail(" lpvDevicePar (0x%lX) ", Id(record.device));
    if (UM_CloseConn(&context)) {
        SetStatus(record, korvo::cip::status::kSuccess, 0);
    } else {
        TRACE_Error("Erreur impossible de fermer une connection IO");
        SetStatus(record, korvo::cip::status::kStackConnectionFailure, kDetailCloseFailed);
    }
    // The link is freed whether or not the close went out, since EIP_OpenConnection refuses a link
    // that is still in use.
    record.link.wUsedBy = USEDBY_FREE;
}

// Asking for the list as well as the link filters out late answers: a record that has since left
// the list is treated as not found.
OriginatorRecord* InList(uint8_t list, const LinkRecord* link)
{
    OriginatorRecord* record = ORI_RecordOfLink(link);
    return record != nullptr && record->list == list ? record : nullptr;
}

// Header bytes in front of a direction's data: the sequence count of a
// class 1 connection and a 32-bit run/idle header.
uint16_t HeaderSize(const OriginatorRecord& record, uint16_t shift, const char* unsupportedText)
{
    // For a class 1 connection, format 0 gives 2 + 4 = 6 header bytes, and formats 1 to 3 give
    // just the 2 of the sequence count. Formats 4 to 7 are logged and then handled like those
    // without a run/idle header.
    const uint16_t field = static_cast<uint16_t>((record.flags >> shift) & kFormatFieldMask);
    uint16_t header =
        (record.link.byTransportTrigger & kTransportClassMask) == kTransportClass1 ? kIoSequenceCountSize : 0;
    if (field == kFormatFieldRunIdle)
        header = static_cast<uint16_t>(header + kIoRunIdleHeaderSize);
    else if (field >= kFormatFieldsSupported)
        TRACE_Error(unsupportedText, field);
    return header;
}

// Common end of a direction that could not start: status, closing of the I/O side, then the event.
// It returns false so that StartData can return its result directly.
bool StartFailed(OriginatorRecord& record, uint16_t detail, const char* text)
{
    SetStatus(record, korvo::cip::status::kStackConnectionFailure, detail);
    CM_IO_Close(&record.link);
    Event(record, CNXN_O_TRANS_ERROR_2);
    TRACE_Error("%s", text);
    return false;
}

// Starts each direction whose connection type is not null, the production first. The sizes from
// the link cover the whole connection, while the descriptor's size is the data alone; the header
// size is where the data begins. A failure in the second direction closes the link by way of
// StartFailed.
bool StartData(OriginatorRecord& record, uint16_t ot, uint16_t to)
{
    LinkRecord& link = record.link;
    uint16_t otSize = 0;
    uint16_t toSize = 0;
    LNK_GetConnectionSizes(&link, &otSize, &toSize);
    if (ot != kLinkConnectionNull) {
        const uint16_t offset = HeaderSize(record, kOtFormatShift, "wOT_Format unsupported %u");
        TRACE_Detail("EIP : Device IO Start Production (0x%lX) - Size (%u) - Time (%lu ms)", Id(&link),
                     record.produced.size, static_cast<unsigned long>(link.O_to_T_API / 1000));
        IoProduction* production =
            IO_StartProduction(&link, link.O_to_T_API, record.produced.data, record.produced.size, otSize,
                               offset, &record.produced.status, true, false);
        if (production == nullptr)
            return StartFailed(record, kDetailProductionStart, "EIP : Error Start_production !");
        record.produced.production = production;
        // Only change-of-state and application triggers record a change producer. A cyclic
        // connection keeps the null that EIP_ConnectionOpened stored before this call.
        const uint8_t trigger = IO_Trigger(link.byTransportTrigger);
        if (trigger == kTriggerChangeOfState || trigger == kTriggerApplication)
            record.produced.changeProducer = production;
    }
    if (to != kLinkConnectionNull) {
        const uint16_t offset = HeaderSize(record, kToFormatShift, "wTO_Format unsupported %u");
        TRACE_Detail("EIP : Device IO Start Consommation (0x%lX) - Size (%u) - Time (%lu ms)", Id(&link),
                     record.consumed.size, static_cast<unsigned long>(link.dwLinkTTL / 1000));
        // The consumption is watched with the link's own time-out, in microseconds: 80000 appears
        // in the trace as 80 ms.
        IoConsumption* consumption =
            IO_StartConsumption(&link, link.dwLinkTTL, record.consumed.data, record.consumed.size, toSize,
                                offset, &record.consumed.status);
        if (consumption == nullptr)
            return StartFailed(record, kDetailConsumptionStart, "EIP : Error Start consumption !");
        record.consumed.consumption = consumption;
    }
    return true;
}

ScnDevice* RecordDevice(const OriginatorRecord& record)
{
    return record.device;
}

// The action may move or unlink the record it is given, but it must leave the following one where
// it is, because the pointer to that one is already held.
template <typename Action> void EachOfDevice(uint8_t list, const ScnDevice* device, Action action)
{
    for (OriginatorRecord* record = ORI_First(list); record != nullptr;) {
        OriginatorRecord* next = record->next; // the action moves the record to another list
        if (RecordDevice(*record) == device)
            action(*record);
        record = next;
    }
}

// Fails the device's connections in two passes: first those still being opened, which count as
// refused, then the connected ones, which count as timed out and have their I/O side closed.
void DeviceConnectionsFailed(const ScnDevice* device, uint8_t generalStatus, uint16_t extendedStatus)
{
    EachOfDevice(kListInProgress, device, [&](OriginatorRecord& record) {
        TRACE_Detail(" => Found one in pending list");
        // The pending exchange is dropped before the event, and only if there is one.
        if (record.link.lpCnxn != nullptr)
            CM_DeleteCnxn(&record.link);
        SetStatus(record, generalStatus, extendedStatus);
        Event(record, CNXN_O_TRANS_CONNECTION_REFUSED);
    });
    // A network failure ends here, so the connected records of the device keep their state; the
    // other failures go on to close them too.
    if (generalStatus == kStatusDeviceNetwork)
        return;
    EachOfDevice(kListPending, device, [&](OriginatorRecord& record) {
        TRACE_Detail(" => Found one in connected");
        CM_IO_Close(&record.link);
        SetStatus(record, generalStatus, extendedStatus);
        Event(record, CNXN_O_TRANS_TIMEOUT);
    });
}

// Takes the head of the list until none is left, so each pass has to unlink its record or the loop
// would not end. Connected records are deleted with a Forward_Close, the others are just disabled.
// The record is released last because both ways still use it.
void ReleaseAll(uint8_t list, bool deleteFirst)
{
    while (OriginatorRecord* record = ORI_First(list)) {
        if (deleteFirst) {
            ORI_Unlink(record);
            TRACE_Detail("EIP_DeleteAllConnections : EIP_DeleteConnection ... (0x%lx)", Id(record));
            if (!EIP_DeleteConnection(record))
                TRACE_Error("EIP_DeleteAllConnections : EIP_DeleteConnection Error (0x%lx)", Id(record));
        } else {
            EIP_OriginatorDisableConnection(record);
            ORI_Unlink(record);
        }
        ORI_ReleaseRecord(record);
    }
}

} // namespace

bool EIP_OpenConnection(OriginatorRecord* record)
{
    if (record == nullptr)
        return false;
    TRACE_Detail("EIP_OpenConnection : Device (%u) - Instance (%u)", record->deviceNumber, record->instance);
    LinkRecord& link = record->link;
    // A link still in use means that an earlier connection was not let go. The open is counted as
    // an error and the record keeps its state and status.
    if (link.wUsedBy != USEDBY_FREE) {
        AS_CountError(kErrorLinkNotFree);
        return false;
    }
    OwnLink(*record);
    // ORI_JoinFailed compares this address with the group that failed, so a group left from an
    // earlier opening must not remain here.
    link.dwLocalIp = 0;
    if (record->attributeSelection > 1)
        TRACE_Error("Unmanaged attribute selection (%d). assuming default forward open",
                    record->attributeSelection);
    // Selection 1 asks for the large form of the open; 0 and the values just logged use the normal
    // one.
    link.dwLarge = record->attributeSelection == 1 ? 1 : 0;
    TRACE_Detail(" lpvDevicePar (0x%lX) ", Id(record->device));
    EmRequestContext context = Context(*record);
    // Success only means that the request is on its way. The result arrives later through
    // EIP_ConnectionOpened or EIP_ConnectionFailed, which look for the record on the in-progress
    // list.
    if (UM_EstablishConn(&context)) {
        SetStatus(*record, kStatusEnabling, kEnablingConnecting);
        Event(*record, CNXN_O_TRANS_CONNECTING);
        return true;
    }
    TRACE_Error("Error unable to open IO connection");
    SetStatus(*record, korvo::cip::status::kStackConnectionFailure, kDetailOpenFailed);
    Event(*record, CNXN_O_TRANS_ERROR);
    return false;
}

bool EIP_ConnectionOpened(LinkRecord* link)
{
    TRACE_Detail("EIP : EIP_ConnectionOpened");
    OriginatorRecord* record = InList(kListInProgress, link);
    if (record == nullptr) {
        TRACE_Error("EIP_ConnectionOpened : Unable to find the Io Cnxn");
        return false;
    }
    // Pointers from an earlier opening are cleared first, because the code below takes a null
    // pointer as proof that the direction carries nothing.
    record->produced.production = nullptr;
    record->produced.changeProducer = nullptr;
    record->consumed.consumption = nullptr;
    uint16_t ot = 0;
    uint16_t to = 0;
    LNK_GetConnectionTypes(link, &ot, &to);
    if (ot == kLinkConnectionNull && to == kLinkConnectionNull) {
        TRACE_Detail("EIP : EIP_ConnectionOpened => Connection EIP_NULL ");
    } else if (!StartData(*record, ot, to)) {
        return false;
    }
    SetStatus(*record, korvo::cip::status::kSuccess, 0);
    Event(*record, CNXN_O_TRANS_CONNECTED);
    TRACE_Detail("EIP : EIP_ConnectionOpened => Update Status (0x%lx) - (0x%lx)", 0ul, 0ul);
    // A direction that carries nothing has nothing to wait for; the others
    // clear their status with their first frame.
    if (record->produced.production == nullptr)
        record->produced.status = 0;
    if (record->consumed.consumption == nullptr)
        record->consumed.status = 0;
    // With neither direction running, no first frame will come to report the connection as good,
    // so that is done here.
    if (record->produced.production == nullptr && record->consumed.consumption == nullptr)
        ORI_ReportStatus(record->connectionNumber, 0);
    return true;
}

void EIP_ConnectionFailed(LinkRecord* link)
{
    TRACE_Detail("EIP_ConnectionFailed: ");
    OriginatorRecord* record = InList(kListInProgress, link);
    if (record == nullptr) {
        TRACE_Error("EIP_ConnectionFailed : Unable to find the Io Cnxn Link(0x%lX)", Id(link));
        return;
    }
    // The status is copied first because SendClose overwrites the link's status with its own
    // result. The copy is written back before the event.
    const uint16_t general = link->wGeneralStatus;
    const uint16_t extended = link->wExtendedStatus;
    CM_IO_Close(link);
    // The device accepted the Forward Open but its data cannot be carried:
    // it is told to close the connection rather than produce to no one.
    if (general == korvo::cip::status::kStackConnectionFailure && extended >= kDetailBadSocketItems &&
        extended <= kDetailJoinFailed)
        SendClose(*record);
    TRACE_Error("EIP : Device IO, Error on Connection - Status (%u) - Ext.(%u)", general, extended);
    SetStatus(*record, static_cast<uint8_t>(general), extended);
    Event(*record, CNXN_O_TRANS_CONNECTION_REFUSED);
}

// Closes the I/O side only if the link was connected, then sends the close. It raises no event, so
// the caller has to move the state on, as ORI_JoinFailed does. True means that there was a record;
// the link's status tells whether the close went out.
bool EIP_CloseConnection(OriginatorRecord* record)
{
    if (record == nullptr)
        return false;
    TRACE_Detail("EIP_CloseConnection : Device (%u) - Instance (%u)", record->deviceNumber, record->instance);
    OwnLink(*record);
    if (record->link.wUsedBy == USEDBY_IO_CONNECTED)
        CM_IO_Close(&record->link);
    record->link.wUsedBy = USEDBY_FREE;
    SendClose(*record);
    return true;
}

// Sends no Forward_Close: it posts an abort for the device as a whole. Like EIP_CloseConnection it
// leaves the record's state unchanged.
bool EIP_AbortConnection(OriginatorRecord* record)
{
    if (record == nullptr)
        return false;
    TRACE_Detail("EIP_AbortConnection : Device (%u) - Instance (%u)", record->deviceNumber, record->instance);
    CM_PostAbortCommand(record->device, kAbortRequestFailed);
    SetStatus(*record, korvo::cip::status::kStackConnectionFailure, kDetailCloseFailed);
    return true;
}

// Lets go of everything in order: the pending exchange, the connection at the device, the I/O
// side, and finally the state. The close needs the owner fields and the device, so the link is
// released only after it. The record itself is left for the caller to release.
bool EIP_DeleteConnection(OriginatorRecord* record)
{
    if (record == nullptr)
        return false;
    TRACE_Detail("EIP_DeleteConnection : Device (%u) - Instance (%u)", record->deviceNumber,
                 record->instance);
    LinkRecord& link = record->link;
    link.wUsedBy = USEDBY_FREE;
    OwnLink(*record);
    if (link.lpCnxn != nullptr)
        CM_DeleteCnxn(&link);
    SendClose(*record);
    CM_IO_Release(&link);
    Event(*record, CNXN_O_TRANS_DELETE);
    return true;
}

// Empties the three lists, the connected records first, and then clears the number tables so that
// no number leads to a released record. Without lists there is nothing to do, and that counts as
// success.
bool EIP_DeleteAllConnections()
{
    if (!ORI_ListsExist())
        return true;
    ReleaseAll(kListPending, true);
    ReleaseAll(kListToOpen, false);
    ReleaseAll(kListInProgress, false);
    for (uint16_t number = 1; number <= kConnectionNumberLast; ++number)
        ORI_SetConnection(number, nullptr);
    ORI_ClearConnectionNumbers();
    return true;
}

// Disabling a disabled record succeeds without an event, so it can be repeated. Waiting and
// connected records only get the status and the event; the code here sends no close for them. A
// state not named in the switch is counted as an error and refused.
bool EIP_OriginatorDisableConnection(OriginatorRecord* record)
{
    if (record == nullptr)
        return false;
    uint16_t reason = 0;
    switch (record->state) {
    case CNXN_O_STATE_DISABLED:
        return true;
    case CNXN_O_STATE_TO_CONNECT:
    case CNXN_O_STATE_CONNECTED:
        reason = kEnablingEnabled;
        break;
    // A request is still out: its exchange is deleted, and a link waiting for its I/O connection
    // is taken from the used links, so that a late answer finds nothing to complete. The detail 3
    // records that the connection was disabled while connecting.
    case CNXN_O_STATE_CONNECTING:
        if (record->link.lpCnxn != nullptr)
            CM_DeleteCnxn(&record->link);
        if (record->link.wUsedBy == USEDBY_WAITING_IO_CONNECTED) {
            TRACE_Detail(" USEDBY_WAITING_IO_CONNECTED => Remove Link ");
            LNK_RemoveUsedLink(&record->link);
        } else {
            TRACE_Detail("EIP_OriginatorDisableConnection(CNXN_O_STATE_CONNECTING) => wUsedBy = %u",
                         record->link.wUsedBy);
        }
        reason = kEnablingDisabled;
        break;
    default:
        AS_CountError(kErrorDisableBadState);
        return false;
    }
    SetStatus(*record, kStatusEnabling, reason);
    Event(*record, CNXN_O_TRANS_DISABLE);
    return true;
}

// Accepts only a disabled record, so a second enable fails and is counted. Unlike the disabling,
// it returns what the state machine answered to the event.
bool EIP_OriginatorEnableConnection(OriginatorRecord* record)
{
    if (record == nullptr)
        return false;
    if (record->state != CNXN_O_STATE_DISABLED) {
        AS_CountError(kErrorEnableNotDisabled);
        return false;
    }
    SetStatus(*record, kStatusEnabling, kEnablingEnabled);
    return Event(*record, CNXN_O_TRANS_TO_CONNECT);
}

void EIP_ConnectionStopped(LinkRecord* link)
{
    OriginatorRecord* record = ORI_RecordOfLink(link);
    // The record has to be the link's registered owner as well, so a link that belongs to
    // something else does not change its state.
    if (record == nullptr || link->lpOwner != record) {
        TRACE_Error("EIP_ConnectionStopped -> lpRefUsed == EIP_NULL");
        return;
    }
    // Sends on whatever status the link already holds, so the caller must have stored the reason
    // for the stop there beforehand.
    Event(*record, CNXN_O_TRANS_TIMEOUT);
}

void EIP_ConnectingTimeOut(LinkRecord* link)
{
    OriginatorRecord* record = ORI_RecordOfLink(link);
    if (record == nullptr || link->lpOwner != record) {
        TRACE_Error("EIP_ConnectingTimeOut -> lpRefUsed == EIP_NULL");
        return;
    }
    // The I/O side is closed and the reason stored before the record counts as refused. The abort
    // for the device is posted last, after the state has changed.
    CM_IO_Close(link);
    SetStatus(*record, korvo::cip::status::kStackConnectionFailure, kDetailConnectingTimeOut);
    Event(*record, CNXN_O_TRANS_CONNECTION_REFUSED);
    CM_PostAbortCommand(record->device, kAbortRequestFailed);
}

// Sorts a device error by its class and turns the extended status into a detail by taking off the
// class offset: a network error with 1005 becomes general status 0xFE with detail 5. For other
// classes the status itself becomes the detail under 0xFC.
void EIP_SetDeviceOnError(ScnDevice* device, uint16_t status, uint16_t extendedStatus)
{
    TRACE_Detail("_EIP_SetDeviceOnError Status (%u:%u)", status, extendedStatus);
    if (extendedStatus == kIgnoredExtendedStatus || !ORI_ListsExist())
        return;
    if (status == kStatusClassNetwork)
        DeviceConnectionsFailed(device, kStatusDeviceNetwork,
                                static_cast<uint16_t>(extendedStatus - kNetworkStatusOffset));
    else if (status == kStatusClassEncapsulation)
        DeviceConnectionsFailed(device, kStatusDeviceEncapsulation,
                                static_cast<uint16_t>(extendedStatus - kEncapsulationStatusOffset));
    else
        DeviceConnectionsFailed(device, kStatusDeviceLocal, status);
}

void ORI_JoinFailed(uint32_t linkId, uint32_t group)
{
    OriginatorRecord* record = ORI_RecordOfLinkId(linkId);
    // The failure arrives later than the request, and the link may have changed by then. It counts
    // only if the record is in use and its link still names the same, nonzero group.
    if (record == nullptr || record->inUse == 0 || record->link.dwLocalIp != group || group == 0)
        return;
    // The group was never joined: nothing to leave.
    record->link.dwLocalIp = 0;
    if (record->state == CNXN_O_STATE_CONNECTED) {
        // Closing writes its own result into the link, so the join failure is stored after it, and
        // the event reports the real cause.
        EIP_CloseConnection(record);
        SetStatus(*record, korvo::cip::status::kStackConnectionFailure, kDetailJoinFailed);
        Event(*record, CNXN_O_TRANS_TIMEOUT);
    } else if (record->state == CNXN_O_STATE_CONNECTING) {
        CM_IO_Close(&record->link);
        SetStatus(*record, korvo::cip::status::kStackConnectionFailure, kDetailJoinFailed);
        Event(*record, CNXN_O_TRANS_CONNECTION_REFUSED);
    }
}

// Opens at most one connection per call, and only while the stack runs its I/O. Records passed on
// the way have their delay lowered by one; those behind the opened one wait unchanged. Delays of
// 2, 0 and 3 become 1, opened and 3.
void ORI_OpenNextConnection()
{
    const StackLayers& layers = EIP_Layers();
    if (layers.stackState == nullptr || layers.stackState() != MODULE_STATE_IO_RUNNING)
        return;
    for (OriginatorRecord* record = ORI_First(kListToOpen); record != nullptr; record = record->next) {
        if (record->retryDelay == 0) {
            EIP_OpenConnection(record);
            // Leaving at once also matters because opening can move the record to another list,
            // after which its next pointer no longer belongs to this walk.
            return;
        }
        --record->retryDelay;
    }
}

bool EIP_ConnectionStateGet(uint16_t number, uint16_t* state)
{
    if (state == nullptr) {
        TRACE_Error("EIP_ConnectionStateGet() : Invalid parameter !");
        return false;
    }
    const OriginatorRecord* record = ORI_GetConnection(number);
    if (record == nullptr) {
        TRACE_Error("EIP_ConnectionStateGet() : unable to found I/O connection descriptor !");
        return false;
    }
    *state = record->state;
    return true;
}

// A nonzero status in either direction counts as an error, the idle status included. The result is
// written only when the function returns true.
bool EIP_ConnectionIsInError(uint16_t number, bool* inError)
{
    if (inError == nullptr) {
        TRACE_Error("EIP_ConnectionIsInError() : Invalid parameter !");
        return false;
    }
    const OriginatorRecord* record = ORI_GetConnection(number);
    if (record == nullptr) {
        TRACE_Error("EIP_ConnectionIsInError() : unable to found I/O connection descriptor !");
        return false;
    }
    *inError = record->produced.status != 0 || record->consumed.status != 0;
    return true;
}

// Reads one bit per slot from the consumed data, where a set bit means an error: slot 10 is bit 2
// of byte 1. That byte must lie within the data, so two bytes serve slots 0 to 15, and a
// connection without input data is refused for any slot.
bool EIP_ConnectionIsInErrorForRackOptimization(uint16_t number, uint16_t slot, bool* inError)
{
    if (inError == nullptr) {
        TRACE_Error("EIP_ConnectionIsInErrorForRackOptimization() : Invalid parameter !");
        return false;
    }
    const OriginatorRecord* record = ORI_GetConnection(number);
    if (record == nullptr) {
        TRACE_Error(
            "EIP_ConnectionIsInErrorForRackOptimization() : unable to found I/O connection descriptor !");
        return false;
    }
    if (slot / 8u >= record->consumed.size) {
        TRACE_Error("EIP_ConnectionIsInErrorForRackOptimization() : invalid offset !");
        return false;
    }
    if (record->consumed.data == nullptr) {
        TRACE_Error("EIP_ConnectionIsInErrorForRackOptimization() : invalid data pointer !");
        return false;
    }
    *inError = (record->consumed.data[slot / 8u] & (1u << (slot % 8u))) != 0;
    return true;
}

// The returned value is a status, not a byte count: 250 when no record has this number, else the
// result of the write into the produced descriptor.
uint16_t ORI_WriteOutput(uint16_t number, const uint8_t* data, uint32_t length)
{
    OriginatorRecord* record = ORI_GetConnection(number);
    return record != nullptr ? IO_WriteProducedData(&record->produced, data, length) : kIoStatusNoDescriptor;
}

// Reads through the consumed descriptor and gives the same 250 for an unknown number; the buffer
// is then left untouched.
uint16_t ORI_ReadInput(uint16_t number, uint8_t* buffer, uint32_t length)
{
    const OriginatorRecord* record = ORI_GetConnection(number);
    return record != nullptr ? IO_ReadConsumedData(&record->consumed, buffer, length) : kIoStatusNoDescriptor;
}
