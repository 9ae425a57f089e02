// Class 0/1 target connections: opening, data and events.

#include "TargetIo.h"

#include "CmIo.h"
#include "IoAddressing.h"
#include "IoConsumption.h"
#include "IoControlData.h"
#include "IoProduction.h"
#include "IoTables.h"
#include "IoTypes.h"

#include "../connections/CmTarget.h"
#include "../connections/ConnectionManager.h"
#include "../connections/ConnectionManagerObject.h"
#include "../connections/ConnectionObjects.h"
#include "../connections/LinkTable.h"
#include "../connections/TargetConnections.h"
#include "../network/Ntw.h"
#include "../objects/AssemblyAdapter.h"
#include "../objects/AssemblyConnections.h"
#include "../objects/AssemblyObject.h"
#include "../objects/DiagCounters.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"
#include "wire/CipVocabulary.h"

#include <cstring>

namespace {

namespace cip = korvo::cip;

// Carries a target connection from the forward open to its end and keeps the assembly points, data
// statuses and diagnostics in step with it. TGT_InstallHooks gives the connection manager four
// entries: Prepare offers the multicast address and pairs a listen-only connection with its owner,
// Open binds the record and starts the data, Abandon undoes a refused open and Close ends a
// connection. Changes of state go through EIP_SetTargetCnxnState, whose three ending events also
// release the record. The connections share the assemblies' points, where lpOwner, wConnections
// and bInUse tell who still uses the data.
constexpr uint32_t kErrorBind = 62;
constexpr uint32_t kErrorEnableTarget = 336;
constexpr uint16_t kExtNotFound = 0x0107;
constexpr uint16_t kExtRpi = 0x0111;
constexpr uint16_t kExtNoConnectionResource = 0x0113;
constexpr uint16_t kExtNoTargetResource = 0x0119;
constexpr uint16_t kExtParameterError = 0x0205;
constexpr uint16_t kDetailServerAddressing = 0xFB07;
constexpr uint16_t kNoCode = 0xFFFF;
// The low nine bits of a network parameter word hold the connection size, at most 511 bytes:
// 0x4826 gives 0x26, that is 38.
constexpr uint16_t kConnectionSizeMask = 0x01FF;
constexpr uint32_t kMulticastGroups = 32;
constexpr uint16_t kSocketItemCount = 2;

unsigned long Id(const void* pointer)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer));
}

CipStatusPair Pass()
{
    return CipStatusPair{0, 0};
}

CipStatusPair Refuse01(uint16_t extended)
{
    return CipStatusPair{cip::status::kConnectionFailure, extended};
}

bool IsIoLink(const LinkRecord& link)
{
    return link.wUsedBy == USEDBY_IO_CONNECTED;
}

AsmInstance* Assembly(uint16_t instance)
{
    return instance != 0 ? ASS_GetAssembly(instance) : nullptr;
}

// The O->T point: an exclusive owner's output point, else the heartbeat
// input point of an input-only or listen-only connection.
AsmConnectionPoint* OtPoint(const TargetRecord& record)
{
    const AsmInstance* ot = Assembly(record.wOtAssembly);
    if (ot == nullptr)
        return nullptr;
    return ot->lpOutput != nullptr ? ot->lpOutput : ot->lpInput;
}

AsmConnectionPoint* ToPoint(const TargetRecord& record)
{
    const AsmInstance* to = Assembly(record.wToAssembly);
    return to != nullptr ? to->lpInput : nullptr;
}

// The production index of an assembly: its place in the adapter list
// (1-based), 0 when it is not there.
uint16_t ProductionIndex(uint16_t instance)
{
    for (uint16_t i = 0; i < ADT_AssemblyCount(); ++i)
        if (ADT_AssemblyAt(i) == instance)
            return static_cast<uint16_t>(i + 1);
    return 0;
}

// Assemblies take consecutive addresses by their place in the adapter list, starting again after
// 32: place 1 gets the base, place 2 base + 1, place 33 the base again. An assembly not in the
// list also gets the base.
uint32_t OfferedMulticast(const TargetRecord& record)
{
    const uint32_t base = NTW_MulticastAddress(NTW_LocalIp(), NTW_Mask());
    const uint16_t index = ProductionIndex(record.wToAssembly);
    return base + (index != 0 ? (index - 1u) % kMulticastGroups : 0u);
}

// A listen-only connection lives on the production of an exclusive owner of the same T->O
// assembly, so without an owner it is refused. Its T->O interval must equal the owner's, since it
// gets no production of its own; the O->T intervals are traced but not compared.
CipStatusPair FwOpenListenOnlyCidUpdate(TargetRecord& record)
{
    LinkRecord& link = record.stLink;
    TRACE_Detail("Checking Listen Only (0x%lx)", Id(&link));
    TargetRecord* owner = EIP_FindOwnerConnection(record.wToAssembly, nullptr);
    if (owner == nullptr) {
        TRACE_Error("FwOpenListenOnlyCidUpdate : Listen only connection but Exclusive Owner connection is "
                    "EIP_NULL");
        CM_CountUp(kCmOpenOtherRejects);
        return Refuse01(kExtNoTargetResource);
    }
    TRACE_Detail("Listen Only : lpstLink = 0x%lx - EOstLink = 0x%lx", Id(&link), Id(&owner->stLink));
    if (owner->stLink.T_to_O_API != link.T_to_O_API) {
        TRACE_Error("FwOpenListenOnlyCidUpdate : External RPI is not supported");
        TRACE_Error("   lpstLink->O_to_T_API (%u) != lpEOCnxn->stIOLink.O_to_T_API(%u)", link.O_to_T_API,
                    owner->stLink.O_to_T_API);
        TRACE_Error("   lpstLink->T_to_O_API (%u)!= lpEOCnxn->stIOLink.T_to_O_API (%u)", link.T_to_O_API,
                    owner->stLink.T_to_O_API);
        CM_CountUp(kCmOpenOtherRejects);
        return Refuse01(kExtRpi);
    }
    record.lpShared = owner;
    return Pass();
}

CipStatusPair Prepare(TargetRecord& record, const CmForwardOpen&, CmTargetIoRequest& io)
{
    io.multicastAddress = OfferedMulticast(record);
    if (record.wKind == kTargetKindNone || record.wKind > kTargetKindListenOnly)
        TRACE_Detail("wTargetCnxnType Unknown");
    if (record.wKind == kTargetKindListenOnly)
        return FwOpenListenOnlyCidUpdate(record);
    return Pass();
}

// A failure once the connection was opened: event 30 ends it.
CipStatusPair FailOpened(TargetRecord& record, CipStatusPair reply, uint8_t peerGeneral,
                         uint16_t peerExtended, bool& released)
{
    // Two statuses are in play: reply is returned as the answer to the open, while the peer pair
    // is stored in the link and the assembly points. Setting released tells the caller that the
    // record has already been given back.
    CM_CountUp(kCmOpenOtherRejects);
    EIP_SetTargetCnxnState(&record, CNXN_T_STATE_OPEN_FAILED, peerGeneral, peerExtended);
    released = true;
    return reply;
}

// The refusals before EIP_TargetCnxnOpening leave released false and the record as the caller's to
// clean up. After it the record has been through the opening event, so failures must go through
// FailOpened, which undoes the rest and releases it.
CipStatusPair Open(TargetRecord& record, const CmForwardOpen&, CmTargetIoRequest& io, bool& released)
{
    LinkRecord& link = record.stLink;
    released = false;
    if (!EIP_TargetBindConnection(&record)) {
        CM_CountUp(kCmOpenResourceRejects);
        return Refuse01(kExtNoConnectionResource);
    }
    // Comes after the binding because that is what sets wConnectionId.
    if (!IO_ControlDataTest(record.wConnectionId))
        return Refuse01(kExtNotFound);
    EIP_TargetCnxnOpening(&record);
    if (link.lpCnxn != nullptr)
        link.lpCnxn->dwInactivityTimer =
            link.dwLinkTTL < kTargetMinimumInactivityUs ? kTargetMinimumInactivityUs : link.dwLinkTTL;
    CN_SetOpen(link.lpCnxn);
    uint8_t status = 0;
    if (!IO_OpenServerConnection(&link, io.items, io.itemsSize, io.itemCount, io.peerIp, io.multicastAddress,
                                 io.replyItems, status)) {
        if (status == cip::status::kConnectionFailure)
            return FailOpened(record, Refuse01(kExtParameterError), cip::status::kInvalidParameter, 0,
                              released);
        return FailOpened(record, CipStatusPair{cip::status::kResourceUnavailable, 0},
                          cip::status::kStackConnectionFailure, kDetailServerAddressing, released);
    }
    io.replyItemCount = kSocketItemCount;
    if (!EIP_TargetStartIo(&record, status, record.lpShared == nullptr))
        return FailOpened(record, CipStatusPair{status, 0}, status, 0, released);
    // The connected event has already run inside EIP_TargetStartIo, so a failure here ends a
    // connection whose points are marked; the ending event takes those marks back.
    if (!LNK_AddUsedLink(&link))
        return FailOpened(record, CipStatusPair{cip::status::kResourceUnavailable, 0},
                          cip::status::kResourceUnavailable, 0, released);
    return Pass();
}

// A refused open gives back what the assembly rules marked.
void Abandon(TargetRecord& record)
{
    // With an owner on the point the mark belongs to that running connection and stays.
    if (AsmConnectionPoint* ot = OtPoint(record); ot != nullptr && ot->lpOwner == nullptr)
        ot->bInUse = false;
    AsmConnectionPoint* to = ToPoint(record);
    // Stopped takes the same count back for a connection that was opened. Running both for one
    // record would take it off twice.
    if (record.wKind == kTargetKindInputOnly && to != nullptr && to->wConnections > 0)
        --to->wConnections;
    record.lpShared = nullptr;
}

void Close(TargetRecord& record)
{
    // Passes the link's own status back in, because the state change overwrites both fields with
    // its arguments.
    EIP_SetTargetCnxnState(&record, CNXN_T_STATE_CLOSED, static_cast<uint8_t>(record.stLink.wGeneralStatus),
                           record.stLink.wExtendedStatus);
}

// The active production of the T->O data after a stop: the one that took
// over, or none.
void RefreshProducer(AsmConnectionPoint* to)
{
    if (to == nullptr)
        return;
    // Cleared first, so that no pointer to a stopped production remains when nothing took over. A
    // production belongs to this point when it sends from the same data buffer.
    to->lpProducer = nullptr;
    for (uint16_t i = 0; i < IO_ProductionCount(); ++i) {
        IoProduction* production = IO_ActiveProduction(i);
        if (production->active && production->data == to->lpbyData && to->lpbyData != nullptr) {
            const uint8_t trigger = IO_Trigger(production->link->byTransportTrigger);
            // lpProducer is what DataChanged triggers on a write, so it is set for the two
            // triggers that send on demand. With another trigger it stays null and a write sends
            // nothing by itself.
            if (trigger == kTriggerChangeOfState || trigger == kTriggerApplication)
                to->lpProducer = production;
            return;
        }
    }
}

void DataChanged(uint16_t instance)
{
    const AsmInstance* assembly = ASS_GetAssembly(instance);
    if (assembly != nullptr && assembly->lpInput != nullptr && assembly->lpInput->lpProducer != nullptr)
        IO_ProducedDataWritten(assembly->lpInput->lpProducer, true);
}

// The O->T flags stay in the low four bits and those of ToFormatFlags in the high four, so the two
// can be combined: O->T format 1 with T->O format 5 gives 0x03 | 0x50 = 0x53. An unknown format is
// traced and treated as format 0.
uint16_t OtFormatFlags(uint16_t format)
{
    switch (format) {
    case 0:
        return 0x01;
    case 1:
        return 0x03;
    case 2:
    case 3:
        return 0x05;
    case 5:
        return 0x0B;
    default:
        TRACE_Error("Invalid connection OT real time format");
        return 0x01;
    }
}

uint16_t ToFormatFlags(uint16_t format)
{
    switch (format) {
    case 0:
        return 0;
    case 1:
        return 0x10;
    case 2:
    case 3:
        return 0x20;
    case 5:
        return 0x50;
    default:
        TRACE_Error("Invalid connection TO real time format");
        return 0;
    }
}

void Opened(TargetRecord& record)
{
    if (IsIoLink(record.stLink)) {
        TRACE_Detail(" EIP IO Target: Cnxn (%u) Device (%u) - State (CNXN_STATE_CONNECTED)",
                     record.wConnectionId, 0u);
    } else {
        TRACE_Detail(" EIP EM Target: Cnxn (%u) Device (%u) - State (CNXN_STATE_CONNECTED)",
                     record.wConnectionId, 0u);
    }
    EIP_TargetListAddHead(&record);
}

// Marks both points as owned, for an exclusive owner on an I/O link; other kinds leave the points
// as they are. The owner mark is what Abandon, Stopped and GiveCode later read to see whether the
// data is in use.
void Connected(TargetRecord& record)
{
    AsmConnectionPoint* ot = OtPoint(record);
    AsmConnectionPoint* to = ToPoint(record);
    if (!IsIoLink(record.stLink) || record.wKind != kTargetKindExclusiveOwner)
        return;
    if (ot == nullptr || to == nullptr) {
        TRACE_Error("CNXN_T_STATE_CONNECTED : lpAsmOTPtr == EIP_NULL or lpAsmTOPtr == EIP_NULL");
        return;
    }
    ot->lpOwner = &record;
    to->lpOwner = &record;
    for (AsmConnectionPoint* point : {ot, to}) {
        point->byGeneralStatus = static_cast<uint8_t>(record.stLink.wGeneralStatus);
        point->wExtendedStatus = record.stLink.wExtendedStatus;
    }
    TRACE_Detail("  Flag cnxn prise : lpAsmOTPtr->lpEOCnxnPtr = 0x%lx / lpAsmTOPtr->lpEOCnxnPtr = 0x%lx",
                 Id(ot->lpOwner), Id(to->lpOwner));
}

// Events 30, 40 and 50 of an I/O connection; the code it leaves.
uint16_t Stopped(TargetRecord& record, uint16_t event)
{
    LinkRecord& link = record.stLink;
    AsmConnectionPoint* ot = OtPoint(record);
    AsmConnectionPoint* to = ToPoint(record);
    const uint8_t general = static_cast<uint8_t>(link.wGeneralStatus);
    const uint16_t extended = link.wExtendedStatus;
    if (to != nullptr) {
        to->byGeneralStatus = general;
        to->wExtendedStatus = extended;
    }
    if (record.wKind == kTargetKindExclusiveOwner) {
        if (to != nullptr && to->lpOwner == &record)
            to->lpOwner = nullptr;
        if (ot != nullptr) {
            ot->wStatus = event == CNXN_T_STATE_CLOSED ? kTargetCodeConnected : kTargetCodeStopped;
            ot->lpOwner = nullptr;
        }
    } else if (record.wKind == kTargetKindInputOnly && to != nullptr && to->wConnections > 0) {
        --to->wConnections;
        TRACE_Detail(" Dec No of Connections %d", to->wConnections);
    }
    // Evaluated after this record has dropped its own mark or count, so it sees the other users
    // only. An input-only connection leaving a count of 2 finds 1 left and returns
    // kTargetCodeStopped whatever the event.
    const bool othersOnTo = to != nullptr && (to->lpOwner != nullptr || to->wConnections != 0);
    const uint16_t code = othersOnTo
                              ? kTargetCodeStopped
                              : (event == CNXN_T_STATE_CLOSED ? kTargetCodeConnected : kTargetCodeStopped);
    if (ot != nullptr) {
        ot->byGeneralStatus = general;
        ot->wExtendedStatus = extended;
        ot->bInUse = false;
    }
    // Without a binding wConnectionId names no local slave of this record, so there is no counter
    // to raise.
    if (record.bBound) {
        if (ST_DIAG_CNT* counters = DIAG_AdtGetLocalSlaveST_DIAG_CNT(record.wConnectionId)) {
            ++counters->wConnectionErrors;
            TRACE_Detail("######### wErrTimeOutCnt++");
        }
    }
    CM_IO_Close(&link);
    // Must follow the close, since it looks for a production that still sends this data.
    RefreshProducer(to);
    return code;
}

// The code into the record's data statuses (the produced one unless it is
// listen only and while no other connection uses the T->O data) and its
// connection's status tables.
void GiveCode(const TargetRecord& record, uint16_t code, bool stopped)
{
    AsmConnectionPoint* ot = OtPoint(record);
    AsmConnectionPoint* to = ToPoint(record);
    const bool produces = record.wKind != kTargetKindListenOnly;
    const bool toShared = to != nullptr && (to->lpOwner != nullptr || to->wConnections != 0);
    // While opening and connecting the produced status is written in any case. On a stop it is
    // left alone when another connection still uses the T->O data, so that user's status is not
    // overwritten.
    if (produces && to != nullptr && (!stopped || !toShared))
        to->wStatus = code;
    if (ot != nullptr)
        ot->wStatus = code;
    if (!record.bBound)
        return;
    if (produces)
        DIAG_SetStatusOut(record.wConnectionId, code);
    DIAG_SetStatusIn(record.wConnectionId, code);
}

void StopIo(TargetRecord* record)
{
    TRACE_Detail("EIP_StopAllAdapterIoCnxn: Found Link (%lX)", Id(&record->stLink));
    EIP_SetTargetCnxnState(record, CNXN_T_STATE_STOPPED, cip::status::kStackConnectionFailure,
                           kDetailStopped);
}

} // namespace

void TGT_InstallHooks()
{
    CmTargetIoHooks hooks;
    hooks.prepare = Prepare;
    hooks.open = Open;
    hooks.abandon = Abandon;
    hooks.close = Close;
    CM_SetTargetIoHooks(hooks);
    ASS_SetDataChangedHook(DataChanged);
}

// The connection number is the local slave of the O->T assembly, or 0 without such an assembly. It
// must lie in the table's range and have diagnostic counters. The record is marked bound as the
// last step, so a failure leaves it unbound and GiveCode keeps off the diagnostics.
bool EIP_TargetBindConnection(TargetRecord* record)
{
    if (record == nullptr)
        return false;
    const AsmInstance* ot = Assembly(record->wOtAssembly);
    const uint16_t connectionId = ot != nullptr ? ot->wLocalSlave : 0;
    if (connectionId >= kTargetConnectionIdCount) {
        AS_CountError(kErrorBind);
        return false;
    }
    if (DIAG_AdtGetLocalSlaveST_DIAG_CNT(connectionId) == nullptr) {
        TRACE_Error("DIAG_AdtGetLocalSlaveST_DIAG_CNT, Failed !");
        AS_CountError(kErrorBind);
        return false;
    }
    if (!EIP_TargetAddIOConnection(connectionId, record)) {
        TRACE_Error("EIP_TargetAddIOConnection, Failed !");
        AS_CountError(kErrorBind);
        return false;
    }
    record->wConnectionId = connectionId;
    record->bBound = true;
    return true;
}

bool EIP_TargetCnxnOpening(TargetRecord* record)
{
    if (record == nullptr)
        return false;
    LinkRecord& link = record->stLink;
    if (link.wUsedBy == USEDBY_TARGET_EM || link.wUsedBy == USEDBY_EM_CONNECTING)
        TRACE_Detail("EIP_TargetCnxnOpening ======= EM ==========");
    else if (link.wUsedBy == USEDBY_IO_CONNECTED || link.wUsedBy == USEDBY_WAITING_IO_CONNECTED)
        TRACE_Detail("EIP_TargetCnxnOpening ======= IO ==========");
    else
        TRACE_Detail("EIP_TargetCnxnOpening ======= Unknown %u ==========", link.wUsedBy);
    uint16_t flags = kTargetFlagTarget;
    if (const AsmConnectionPoint* ot = OtPoint(*record))
        flags = OtFormatFlags(ot->wKind);
    if (const AsmConnectionPoint* to = ToPoint(*record))
        flags = static_cast<uint16_t>(flags | ToFormatFlags(to->wKind));
    // The flags go into record and link before the opening event is raised, as that event puts the
    // record in the target list.
    record->wFlags = flags;
    link.wConnectionFlags = flags;
    record->bActive = true;
    EIP_SetTargetCnxnState(record, CNXN_T_STATE_OPENING, kStatusEnabling, kEnablingConnecting);
    return true;
}

// The status is preset to a resource failure, so the early returns need not set it. With start
// false the production is set up without becoming the point's producer; Open asks for that when
// lpShared is set.
bool EIP_TargetStartIo(TargetRecord* record, uint8_t& status, bool start)
{
    status = cip::status::kResourceUnavailable;
    if (record == nullptr)
        return false;
    LinkRecord& link = record->stLink;
    const uint16_t otSize = link.wNetParamOT & kConnectionSizeMask;
    const uint16_t toSize = link.wNetParamTO & kConnectionSizeMask;
    // The connection may be larger than the data, and the rest is handed on as extra bytes: size
    // 38 with 32 data bytes leaves 6. A smaller connection is refused, which also keeps the
    // unsigned subtractions below from wrapping.
    if (otSize < record->wConsumedSize || toSize < record->wProducedSize)
        return false;
    AsmConnectionPoint* ot = OtPoint(*record);
    AsmConnectionPoint* to = ToPoint(*record);
    if (ot != nullptr &&
        IO_StartConsumption(&link, link.dwLinkTTL, ot->lpbyData, record->wConsumedSize, otSize,
                            static_cast<uint16_t>(otSize - record->wConsumedSize), &ot->wStatus) == nullptr)
        return false;
    if (to != nullptr && record->wKind != kTargetKindListenOnly) {
        IoProduction* production =
            IO_StartProduction(&link, link.T_to_O_API, to->lpbyData, record->wProducedSize, toSize,
                               static_cast<uint16_t>(toSize - record->wProducedSize), &to->wStatus, start,
                               record->wKind == kTargetKindExclusiveOwner);
        if (production == nullptr) {
            // The consumption was started just above and must not outlive the failed start.
            IO_StopConsumption(&link);
            return false;
        }
        const uint8_t trigger = IO_Trigger(link.byTransportTrigger);
        if (start)
            to->lpProducer =
                trigger == kTriggerChangeOfState || trigger == kTriggerApplication ? production : nullptr;
    }
    status = cip::status::kSuccess;
    EIP_SetTargetCnxnState(record, CNXN_T_STATE_CONNECTED, 0, 0);
    return true;
}

// The status is stored in the link first because Connected and Stopped copy it from there into the
// assembly points. Opening and connected leave the record in use. After the three ending events it
// has been released, so a caller must not touch it again.
void EIP_SetTargetCnxnState(TargetRecord* record, uint16_t event, uint8_t generalStatus,
                            uint16_t extendedStatus)
{
    if (record == nullptr) {
        TRACE_Error("EIP_SetTargetCnxnState() : lpstCnxn == EIP_NULL !!!");
        return;
    }
    LinkRecord& link = record->stLink;
    link.wGeneralStatus = generalStatus;
    link.wExtendedStatus = extendedStatus;
    uint16_t code = kNoCode;
    switch (event) {
    case CNXN_T_STATE_OPENING:
        TRACE_Detail("EIP : Server IO connecting -> LP_IO_CONNECTION = %lx ", Id(record));
        Opened(*record);
        // An explicit connection carries no assembly data, so its opening leaves kNoCode and no
        // data status is written.
        if (IsIoLink(link))
            code = kTargetCodeConnected;
        break;
    case CNXN_T_STATE_CONNECTED:
        TRACE_Detail("EIP : Server IO connected -> LP_IO_CONNECTION = 0x%lx ", Id(record));
        Connected(*record);
        code = kTargetCodeConnected;
        break;
    case CNXN_T_STATE_OPEN_FAILED:
    case CNXN_T_STATE_STOPPED:
    case CNXN_T_STATE_CLOSED: {
        TRACE_Detail("EIP : Server IO Stopped  -> LP_IO_CONNECTION = %lx (%u)", Id(record), event);
        const bool explicitLink = link.wUsedBy == USEDBY_TARGET_EM;
        // Explicit links are taken down here, connection object first and then the used-link list;
        // I/O links leave that to Stopped.
        if (explicitLink) {
            if (link.lpCnxn != nullptr)
                CM_DeleteCnxn(&link);
            if (LNK_IsUsedLink(&link))
                LNK_RemoveUsedLink(&link);
        }
        code = explicitLink ? 0 : Stopped(*record, event);
        if (!explicitLink)
            GiveCode(*record, code, true);
        // Comes last, since the steps above still read the record and its link.
        EIP_ReleaseTargetConnection(record);
        return;
    }
    default:
        TRACE_Error(" EIP TARGET: #######################  State (BAD STATE: %u)", event);
        return;
    }
    if (code != kNoCode)
        GiveCode(*record, code, false);
}

void EIP_StopAllAdapterIoCnxn()
{
    EIP_TargetListStop(true, StopIo);
}

// False when the record is null or not in the target list. On success the record is released, so
// the pointer is spent.
bool EIP_TargetDisableConnection(TargetRecord* record)
{
    if (record == nullptr || !record->bListed)
        return false;
    TRACE_Detail("EIP_TargetDisableConnection: Found Link (%lX)", Id(&record->stLink));
    EIP_SetTargetCnxnState(record, CNXN_T_STATE_STOPPED, cip::status::kStackConnectionFailure,
                           kDetailStopped);
    return true;
}

// A target waits for the originator to open, so there is nothing to start from this side. The call
// is counted and reported as done, and EIP_EnableConnectionFromCnxnId passes that result on.
bool EIP_TargetEnableConnection(TargetRecord*)
{
    AS_CountError(kErrorEnableTarget);
    return true;
}

// Entry for a stop known only by its link. The status already in the link is kept as the reason,
// and a link whose record is missing or not taken is traced without a state change.
void TGT_ConnectionStopped(LinkRecord* link)
{
    TargetRecord* record = EIP_TargetRecordOfLink(link);
    if (record == nullptr || !record->bTaken) {
        TRACE_Error("EIP_ConnectionStopped -> lpRefUsed == EIP_NULL");
        return;
    }
    EIP_SetTargetCnxnState(record, CNXN_T_STATE_STOPPED, static_cast<uint8_t>(link->wGeneralStatus),
                           link->wExtendedStatus);
}
