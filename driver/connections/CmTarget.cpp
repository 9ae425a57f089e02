// Forward_Open, Forward_Close and Unconnected_Send as a target.

#include "CmTarget.h"

#include "ConnectionManager.h"
#include "ConnectionManagerObject.h"
#include "ConnectionObjects.h"
#include "LinkTable.h"
#include "TargetConnections.h"

#include "wire/ByteReader.h"
#include "wire/ByteWriter.h"
#include "wire/CipVocabulary.h"
#include "../network/StackCodes.h"
#include "../network/StackLayers.h"
#include "../os/ErrorCounters.h"
#include "../os/Trace.h"

#include <cstring>

namespace {

namespace cip = korvo::cip;

// Answers the Connection Manager services that a node receives as a connection target:
// Forward_Open in both sizes and Forward_Close. CM_TargetService picks the handler by service
// code. An open is parsed, checked for format and passed to ProcessForwardOpen, which takes a
// TargetRecord, fills its link and either opens the connection or gives the record back. The steps
// report through CmOutcome, and the first refusal ends the request and becomes the error reply.
// Assembly checks and class 0/1 connections are delegated to the hooks in gHooks and gIoHooks,
// which must be set before such opens can succeed.
constexpr uint16_t kExtDuplicate = 0x0100;
constexpr uint16_t kExtTransportTrigger = 0x0103;
constexpr uint16_t kExtNotFound = 0x0107;
constexpr uint16_t kExtConnectionType = 0x0108;
constexpr uint16_t kExtConnectionSize = 0x0109;
constexpr uint16_t kExtNotConfigured = 0x0110;
constexpr uint16_t kExtRpi = 0x0111;
constexpr uint16_t kExtNoConnectionResource = 0x0113;
constexpr uint16_t kExtVendorOrProduct = 0x0114;
constexpr uint16_t kExtDeviceType = 0x0115;
constexpr uint16_t kExtRevision = 0x0116;
constexpr uint16_t kExtNoTargetResource = 0x0119;
constexpr uint16_t kExtPit = 0x011B;
constexpr uint16_t kExtBadPath = 0x0315;
// Trigger numbers as TriggerOf extracts them; 0 is cyclic, and CheckTriad refuses anything above
// 2.
constexpr uint16_t kTriggerChangeOfState = 1;
constexpr uint16_t kTriggerApplication = 2;
constexpr uint16_t kConnectionTypeReserved = 3;
constexpr uint16_t kCnxnTypeNull = 0;
constexpr uint16_t kCnxnTypeMulticast = 1;
constexpr uint16_t kCnxnTypePointToPoint = 2;
// Limits the path that addresses the Connection Manager itself, not the connection path: 5 bytes
// or more are refused, while a class and an instance in 8-bit segments take 4.
constexpr uint16_t kMaxConnectionManagerPathBytes = 5;
constexpr uint32_t kErrorReleaseFailed = 62;
constexpr uint32_t kErrorUnknownCloseLink = 124;
// Size of the buffer given to the identityValues hook; CheckKey reads just its first 8 bytes.
constexpr uint16_t kIdentityStoreSize = 52;
constexpr uint16_t kClosedByForwardClose = 0xFB0C;

// Members may be null and are tested before use; without connectable or verifyAssemblies, the
// checks that need them refuse the open.
CmTargetHooks gHooks;
// Without prepare and open a class 0/1 open is refused, and without close an I/O link is answered
// as not found by Forward_Close; abandon is optional.
CmTargetIoHooks gIoHooks;

// Result of one step. A default-constructed value means accepted, which is why the checks return
// {} to let the open go on; ok() looks at the general status alone.
struct CmOutcome
{
    uint8_t general = 0;
    uint16_t extended = 0;
    bool ok() const { return general == 0; }
};

CmOutcome Refuse(uint8_t general, uint16_t extended = 0)
{
    return CmOutcome{general, extended};
}

// Refusal as a connection failure, where the extended code carries the actual reason.
CmOutcome Refuse01(uint16_t extended)
{
    return CmOutcome{cip::status::kConnectionFailure, extended};
}

// Six bytes leave room for a header with one extended status word; the vector is then cut to the
// length MR_BuildReplyHeader returns, so the data follows the header directly.
std::vector<uint8_t> ReplyWith(uint8_t service, const CmOutcome& outcome, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(6);
    out.resize(MR_BuildReplyHeader(service, out.data(), outcome.general, outcome.extended));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The type sits in bits 13-14 of the 16-bit parameters and in bits 29-30 of the large ones. For
// the 16-bit value 0x4BF4 this gives 2 (point to point), PriorityOf gives 2 and SizeOf gives 500.
uint16_t TypeOf(uint32_t parameters, bool large)
{
    return static_cast<uint16_t>(large ? (parameters >> 29) & 3u : (parameters >> 13) & 3u);
}

uint16_t PriorityOf(uint32_t parameters, bool large)
{
    return static_cast<uint16_t>(large ? (parameters >> 26) & 3u : (parameters >> 10) & 3u);
}

// The 16-bit form has nine size bits, so at most 511 bytes; the large form has sixteen, and
// CheckRequestFormat caps it at kTargetMaxConnectionSize.
uint16_t SizeOf(uint32_t parameters, bool large)
{
    return static_cast<uint16_t>(large ? parameters & 0xFFFFu : parameters & 0x01FFu);
}

uint16_t TransportClass(uint8_t transport)
{
    return transport & 0x0Fu;
}

// The top bit of the transport byte is masked away: 0xA3 gives trigger 2 here and class 3 from
// TransportClass.
uint16_t TriggerOf(uint8_t transport)
{
    return (transport >> 4) & 0x07u;
}

// 10 bytes: triad, the request's path size, reserved.
std::vector<uint8_t> ErrorData(uint16_t serial, uint16_t vendor, uint32_t originatorSerial, uint8_t pathWords)
{
    std::vector<uint8_t> data(10);
    korvo::wire::ByteWriter out(data.data(), data.size());
    out.u16(serial);
    out.u16(vendor);
    out.u32(originatorSerial);
    out.u8(pathWords);
    out.u8(0);
    return data;
}

// The 26 bytes take the connection IDs and packet intervals from the link and the triad from the
// request. The intervals are the accepted ones, so an originator that asked for 10500 microseconds
// reads back 11000. The last two bytes announce no application reply data.
std::vector<uint8_t> OpenSuccessData(const LinkRecord& link, const CmForwardOpen& request)
{
    std::vector<uint8_t> data(26);
    korvo::wire::ByteWriter out(data.data(), data.size());
    out.u32(static_cast<uint32_t>(link.CID_Cons));
    out.u32(static_cast<uint32_t>(link.CID_Prod));
    out.u16(request.wConnectionSerial);
    out.u16(request.wVendorId);
    out.u32(request.dwOriginatorSerial);
    out.u32(link.O_to_T_API);
    out.u32(link.T_to_O_API);
    out.u8(0);
    out.u8(0);
    return data;
}

// A layer table without a stackState entry counts as not being in the state, so CheckRequestFormat
// then refuses opens as not configured.
bool IsStackState(uint16_t state)
{
    const StackLayers& layers = EIP_Layers();
    return layers.stackState != nullptr && layers.stackState() == state;
}

bool OptionFlag()
{
    const StackLayers& layers = EIP_Layers();
    return layers.optionFlag != nullptr && layers.optionFlag();
}

// The request's own format: large rules, the stack state and the length of
// the path against the data.
CmOutcome CheckRequestFormat(const CmObjectRequest& request, const CmForwardOpen& open, bool parsed)
{
    const uint16_t fixed = open.bLarge ? kLargeForwardOpenFixedSize : kForwardOpenFixedSize;
    if (!parsed) {
        CM_CountUp(kCmOpenFormatRejects);
        return Refuse(cip::status::kNotEnoughData);
    }
    // The large form is taken for transport class 3 alone; an I/O connection has to use the 16-bit
    // form.
    if (open.bLarge && TransportClass(open.byTransport) != 3) {
        CM_CountUp(kCmOpenFormatRejects);
        return Refuse01(kExtTransportTrigger);
    }
    if (open.bLarge && (open.wOtSize > kTargetMaxConnectionSize || open.wToSize > kTargetMaxConnectionSize)) {
        CM_CountUp(kCmOpenFormatRejects);
        return Refuse01(kExtConnectionSize);
    }
    if (!IsStackState(MODULE_STATE_IO_RUNNING)) {
        TRACE_Error("Module State not Operational");
        CM_CountUp(kCmOpenOtherRejects);
        return Refuse01(kExtNotConfigured);
    }
    if (OptionFlag())
        return {};
    if (request.pathBytes >= kMaxConnectionManagerPathBytes) {
        CM_CountUp(kCmOpenFormatRejects);
        return Refuse(cip::status::kNotEnoughData);
    }
    // What follows the fixed part must be exactly the path: three path words need 6 bytes, so 4
    // give kNotEnoughData and 8 give kTooMuchData.
    const uint32_t pathBytes = 2u * open.byPathWords;
    const uint32_t after = request.dataLength - fixed;
    if (after != pathBytes) {
        CM_CountUp(kCmOpenFormatRejects);
        return Refuse(after < pathBytes ? cip::status::kNotEnoughData : cip::status::kTooMuchData);
    }
    return {};
}

// Such an open asks for checks but sets up no connection; ProcessForwardOpen releases its record
// even on success.
bool BothNull(const CmForwardOpen& open)
{
    return open.wOtType == kCnxnTypeNull && open.wToType == kCnxnTypeNull;
}

// Refuses a triad (connection serial, vendor, originator serial) that already has a server link,
// then reserved types, unknown triggers and classes above 3. A null open skips all of this because
// it adds no link that could clash.
CmOutcome CheckTriad(const CmForwardOpen& open)
{
    if (BothNull(open))
        return {};
    CmOutcome outcome;
    if (LNK_FindServerLinkWithTriad(open.wConnectionSerial, open.wVendorId, open.dwOriginatorSerial) !=
        nullptr)
        outcome = Refuse01(kExtDuplicate);
    else if (open.wOtType == kConnectionTypeReserved || open.wToType == kConnectionTypeReserved)
        outcome = Refuse01(kExtConnectionType);
    else if (TriggerOf(open.byTransport) > kTriggerApplication || TransportClass(open.byTransport) > 3)
        outcome = Refuse01(kExtTransportTrigger);
    if (!outcome.ok())
        CM_CountUp(kCmOpenFormatRejects);
    return outcome;
}

// Rounds up to whole milliseconds: 2500 becomes 3000 and 3000 stays. The sum is done in 64 bits so
// that adding 999 cannot wrap, and a result beyond 32 bits becomes 4294967000, the largest whole
// millisecond that fits.
uint32_t RoundUpToMs(uint32_t microseconds)
{
    const uint64_t rounded = (static_cast<uint64_t>(microseconds) + 999u) / 1000u * 1000u;
    return rounded > 0xFFFFFFFFu ? 0xFFFFFFFFu - 0xFFFFFFFFu % 1000u : static_cast<uint32_t>(rounded);
}

CmOutcome CheckRpi(const CmForwardOpen& open, LinkRecord& link)
{
    link.O_to_T_API = open.dwOtRpi;
    link.T_to_O_API = open.dwToRpi;
    if (BothNull(open))
        return {};
    // The minimum is tested on the requested values, before rounding, so rounding cannot lift a
    // too short interval over the limit.
    if (open.dwOtRpi < kTargetMinimumRpi || open.dwToRpi < kTargetMinimumRpi) {
        CM_CountUp(kCmOpenResourceRejects);
        return Refuse01(kExtRpi);
    }
    link.O_to_T_API = RoundUpToMs(open.dwOtRpi);
    link.T_to_O_API = RoundUpToMs(open.dwToRpi);
    return {};
}

// Works out the production inhibit time of change-of-state connections in microseconds; other
// triggers have none. It needs the interval CheckRpi stored: with 10000 and no time in the path, a
// quarter is 2500, rounded to 3000. A path time of 20 ms gives 20000, more than the interval, and
// is refused. The default quarter never exceeds the interval, so only a time from the path can
// fail here.
CmOutcome CheckPit(const TS_PathInfo& path, LinkRecord& link, uint8_t transport)
{
    if (TriggerOf(transport) != kTriggerChangeOfState)
        return {};
    uint32_t pit = path.wProductionInhibitMs != 0 ? path.wProductionInhibitMs * 1000u : link.T_to_O_API / 4u;
    pit = RoundUpToMs(pit);
    if (pit < kTargetMinimumRpi)
        pit = kTargetMinimumRpi;
    if (link.T_to_O_API < pit) {
        TRACE_Error("Invalid PIT value");
        CM_CountUp(kCmOpenResourceRejects);
        return Refuse01(kExtPit);
    }
    link.dwProductionInhibit = pit;
    return {};
}

// Compares the electronic key in the path, if there is one, with this node's identity. A zero
// vendor, product, device type or revision in the key matches anything, and a zero major revision
// also skips the minor one.
CmOutcome CheckKey(const TS_PathInfo& path)
{
    if ((path.wLogicalFlags & kTsLogicalKey) == 0)
        return {};
    uint8_t identity[kIdentityStoreSize] = {};
    const StackLayers& layers = EIP_Layers();
    if (layers.identityValues == nullptr || !layers.identityValues(identity))
        return Refuse(cip::status::kEmbeddedServiceError);
    korvo::wire::ByteReader in(identity, sizeof identity);
    const uint16_t vendor = in.u16();
    const uint16_t deviceType = in.u16();
    const uint16_t product = in.u16();
    const uint8_t major = in.u8();
    const uint8_t minor = in.u8();
    if ((path.wKeyVendorId != 0 && path.wKeyVendorId != vendor) ||
        (path.wKeyProductCode != 0 && path.wKeyProductCode != product))
        return Refuse01(kExtVendorOrProduct);
    if (path.wKeyDeviceType != 0 && path.wKeyDeviceType != deviceType)
        return Refuse01(kExtDeviceType);
    if (path.byKeyMajorRevision == 0)
        return {};
    if (path.byKeyMajorRevision != major)
        return Refuse01(kExtRevision);
    if (path.byKeyMinorRevision == 0)
        return {};
    // With the compatibility flag an older minor revision is accepted too: a key of 3.2 fits a
    // device at 3.5 with the flag and is refused without it.
    const bool fits =
        path.wKeyCompatibility != 0 ? path.byKeyMinorRevision <= minor : path.byKeyMinorRevision == minor;
    return fits ? CmOutcome{} : Refuse01(kExtRevision);
}

// The key, then the class and instance the path opens to.
CmOutcome VerifyConnectionPath(TS_PathInfo& path)
{
    const CmOutcome key = CheckKey(path);
    if (!key.ok())
        return key;
    // A path that repeats the class must name exactly three classes and three instances. The first
    // pair becomes the target and the other two instances the connection points: 100, 101, 102
    // gives instance 100 with points 101 and 102.
    if (path.dwClassRepeated != 0) {
        if (path.wClassCount != 3 || path.wInstanceCount != 3)
            return Refuse01(kExtBadPath);
        path.wClass = path.awClassList[0];
        path.dwInstance = path.adwInstanceList[0];
        path.wConnectionPoint1 = static_cast<uint16_t>(path.adwInstanceList[1]);
        path.wConnectionPoint2 = static_cast<uint16_t>(path.adwInstanceList[2]);
        path.wConnectionPointCount = 2;
        path.wLogicalFlags |= kTsLogicalConnectionPoint;
    }
    const bool hasInstance = (path.wLogicalFlags & kTsLogicalInstance) != 0;
    if (gHooks.connectable == nullptr || !gHooks.connectable(path.wClass, hasInstance, path.dwInstance)) {
        TRACE_Error("Class Object [%d] not connectable", path.wClass);
        return Refuse01(kExtBadPath);
    }
    return {};
}

// The hook's status goes into the reply unchanged apart from narrowing the general status to 8
// bits; 0 there means accepted.
CmOutcome VerifyAssemblies(TargetRecord& record, const CmForwardOpen& open, const TS_PathInfo& path)
{
    if (gHooks.verifyAssemblies == nullptr)
        return Refuse01(kExtNotConfigured);
    const CipStatusPair status = gHooks.verifyAssemblies(record, open, path);
    return CmOutcome{static_cast<uint8_t>(status.wGeneralStatus), status.wAdditionalStatus};
}

// Chooses the connection IDs, which the success reply returns. With sequence 0x012 and serial
// 0x3456 the consumed ID is 0x80123456 and a new produced ID is 0x00123456; the top bit keeps the
// two apart. The originator's own ID is used for a multicast O->T or a point-to-point T->O
// direction.
void AssignTargetCids(const CmForwardOpen& open, TargetRecord& record)
{
    LinkRecord& link = record.stLink;
    const uint16_t sequence = CM_NextCidSequence() & 0x0FFFu;
    link.CID_Cons = open.wOtType == kCnxnTypeMulticast
                        ? static_cast<int32_t>(open.dwOtConnectionId)
                        : static_cast<int32_t>(((0x8000u | sequence) << 16) | open.wConnectionSerial);
    if (open.wToType == kCnxnTypePointToPoint) {
        link.CID_Prod = static_cast<int32_t>(open.dwToConnectionId);
    } else if (record.lpShared != nullptr) {
        TRACE_Detail("  => Use existing Production");
        link.CID_Prod = record.lpShared->stLink.CID_Prod;
    } else {
        TRACE_Detail("  => Use New Production");
        link.CID_Prod =
            static_cast<int32_t>((static_cast<uint32_t>(sequence) << 16) | open.wConnectionSerial);
    }
    TRACE_Detail("Exclusive Owner : lpstLink = 0x%lx", reinterpret_cast<unsigned long>(&link));
    TRACE_Detail("   lpstLink->O_to_T_API (%u)", link.O_to_T_API);
    TRACE_Detail("   lpstLink->T_to_O_API (%u)", link.T_to_O_API);
    if (link.lpCnxn != nullptr) {
        link.lpCnxn->dwProducedId = static_cast<uint32_t>(link.CID_Prod);
        link.lpCnxn->dwConsumedId = static_cast<uint32_t>(link.CID_Cons);
    }
}

// The two forms go to different link fields, and dwLarge tells which pair holds the values. The
// narrowing casts lose nothing, as the parser read 16 bits in that case.
void CopyParameters(const CmForwardOpen& open, LinkRecord& link)
{
    link.dwLarge = open.bLarge ? 1 : 0;
    if (open.bLarge) {
        link.dwLargeNetParamOT = open.dwOtParameters;
        link.dwLargeNetParamTO = open.dwToParameters;
    } else {
        link.wNetParamOT = static_cast<uint16_t>(open.dwOtParameters);
        link.wNetParamTO = static_cast<uint16_t>(open.dwToParameters);
    }
    link.dwRpiOT = open.dwOtRpi;
    link.dwRpiTO = open.dwToRpi;
}

// Deletes the connection object while the link still refers to it, then returns the record. A
// failed return is traced and counted but not reported to the caller, whose reply stays the same.
void ReleaseRecord(TargetRecord* record)
{
    if (record->stLink.lpCnxn != nullptr)
        CM_DeleteCnxn(&record->stLink);
    if (!EIP_ReleaseTargetConnection(record)) {
        TRACE_Error("EIP_ReleaseTargetConnection, Failed !");
        AS_CountError(kErrorReleaseFailed);
    }
}

// The Connection object of the connection, bound to the session.
CmOutcome CreateConnection(TargetRecord& record, const CmForwardOpen& open, void* session)
{
    LinkRecord& link = record.stLink;
    record.lpSession = session;
    // On failure nothing is undone here; ProcessForwardOpen releases the record for every refused
    // step.
    if (!CM_CreateCnxn(&link, 1)) {
        CM_CountUp(kCmOpenResourceRejects);
        return Refuse01(kExtNoConnectionResource);
    }
    link.lpCnxn->wInstance = open.wConnectionSerial;
    link.lpCnxn->lpSession = session;
    link.lpCnxn->dwSessionFlag = session != nullptr ? 1 : 0;
    return {};
}

// Completion of an explicit (class 2/3) target connection.
CmOutcome OpenExplicit(TargetRecord& record)
{
    LinkRecord& link = record.stLink;
    TRACE_Detail("EIP_TargetCnxnOpening ======= EM ==========");
    EIP_TargetRequestReceived(&link);
    CN_SetOpen(link.lpCnxn);
    // Entering the used links is the last step that can fail, so the record is marked active and
    // put in the target list only afterwards, and a refusal never has to take it out again.
    if (!LNK_AddUsedLink(&link)) {
        CM_CountUp(kCmOpenOtherRejects);
        return Refuse(cip::status::kResourceUnavailable);
    }
    record.wFlags = kTargetFlagTarget;
    record.bActive = true;
    EIP_TargetListAddHead(&record);
    return {};
}

CmOutcome Outcome(const CipStatusPair& status)
{
    return CmOutcome{static_cast<uint8_t>(status.wGeneralStatus), status.wAdditionalStatus};
}

// Steps of a class 0/1 connection after its assemblies were accepted; true
// in `released` when the I/O layer has ended the record itself.
CmOutcome OpenIo(TargetRecord& record, const CmForwardOpen& open, const CmObjectRequest& request,
                 CmTargetIoRequest& io, bool& released)
{
    released = false;
    if (gIoHooks.prepare == nullptr || gIoHooks.open == nullptr) {
        CM_CountUp(kCmOpenResourceRejects);
        return Refuse01(kExtNoConnectionResource);
    }
    io.items = request.items;
    io.itemsSize = request.itemsSize;
    io.itemCount = request.itemCount;
    io.peerIp = request.peerIp;
    CmOutcome outcome = Outcome(gIoHooks.prepare(record, open, io));
    if (!outcome.ok())
        return outcome;
    // The IDs are assigned between the two hooks: lpShared is read after prepare has returned, and
    // open finds the IDs already in the link.
    AssignTargetCids(open, record);
    return Outcome(gIoHooks.open(record, open, io, released));
}

// Carries a well-formed open from the triad check to an open connection. Once a record has been
// taken, each refusal must give it back, unless the I/O layer has already ended it. On success the
// record stays allocated and replyLink receives a copy of its link.
CmOutcome ProcessForwardOpen(const CmForwardOpen& open, const CmObjectRequest& request, TargetRecord*& kept,
                             LinkRecord& replyLink, CmTargetIoRequest& ioRequest)
{
    CmOutcome outcome = CheckTriad(open);
    if (!outcome.ok())
        return outcome;
    TargetRecord* record = EIP_GetTargetConnection();
    if (record == nullptr) {
        TRACE_Error("No More Target Connections available....");
        CM_CountUp(kCmOpenResourceRejects);
        return Refuse01(kExtNoTargetResource);
    }
    LinkRecord& link = record->stLink;
    CopyParameters(open, link);
    TS_PathInfo path{};
    CipStatusPair status{};
    if (TS_DecodePaddedPath(&path, open.byPathWords, open.lpbyPath, &status) == 0) {
        CM_CountUp(kCmOpenFormatRejects);
        ReleaseRecord(record);
        return Refuse(static_cast<uint8_t>(status.wGeneralStatus), status.wAdditionalStatus);
    }
    // A null open has its assemblies checked at once, since it never reaches the later steps; any
    // other open first needs valid packet intervals.
    outcome = BothNull(open) ? VerifyAssemblies(*record, open, path) : CheckRpi(open, link);
    if (BothNull(open)) {
        if (!outcome.ok())
            CM_CountUp(kCmOpenFormatRejects);
        // Copied before the release, because the success reply is built from the link after the
        // record is gone.
        replyLink = link;
        ReleaseRecord(record);
        return outcome;
    }
    if (!outcome.ok()) {
        ReleaseRecord(record);
        return outcome;
    }
    // Uses the rounded interval that CheckRpi stored, so it has to come after that check.
    link.dwLinkTTL = CM_LinkTimeToLive(link.O_to_T_API, open.byTimeoutMultiplier);
    link.wTriadSerial = open.wConnectionSerial;
    link.wConnectionSerial = open.wConnectionSerial;
    link.wOriginatorVendorId = open.wVendorId;
    link.dwOriginatorSerial = open.dwOriginatorSerial;
    link.byConnTimeoutMultiplier = open.byTimeoutMultiplier;
    link.byTransportTrigger = open.byTransport;
    // Classes 0 and 1 are I/O and follow the hook route; classes 2 and 3 are explicit messaging.
    // The choice is kept in wUsedBy, by which Forward_Close later picks its teardown.
    const bool io = TransportClass(open.byTransport) < 2;
    link.wUsedBy = io ? USEDBY_IO_CONNECTED : USEDBY_TARGET_EM;
    outcome = CheckPit(path, link, open.byTransport);
    if (outcome.ok()) {
        outcome = VerifyConnectionPath(path);
        if (!outcome.ok()) {
            TRACE_Error("CM_VerifyConnectionPath error");
            CM_CountUp(kCmOpenFormatRejects);
        }
    }
    if (outcome.ok())
        outcome = CreateConnection(*record, open, request.session);
    // Remembers that the assembly hook accepted the record, so that abandon is called only when
    // there is something to withdraw.
    bool assemblies = false;
    if (outcome.ok() && path.wClass == cip::classid::kAssembly) {
        outcome = VerifyAssemblies(*record, open, path);
        assemblies = outcome.ok();
        if (!outcome.ok())
            CM_CountUp(kCmOpenFormatRejects);
    }
    bool released = false;
    if (outcome.ok()) {
        link.wClass = path.wClass;
        if (io) {
            outcome = OpenIo(*record, open, request, ioRequest, released);
        } else {
            AssignTargetCids(open, *record);
            outcome = OpenExplicit(*record);
        }
    }
    if (!outcome.ok()) {
        // When the I/O layer has ended the record itself, touching or releasing it again would act
        // on a record that is no longer held.
        if (released)
            return outcome;
        if (assemblies && gIoHooks.abandon != nullptr)
            gIoHooks.abandon(*record);
        // A refusal can come before or after the link was entered in the table, so membership is
        // tested before removing it.
        if (LNK_IsUsedLink(&link))
            LNK_RemoveUsedLink(&link);
        ReleaseRecord(record);
        return outcome;
    }
    kept = record;
    replyLink = link;
    return outcome;
}

void TraceOpenBanner()
{
    TRACE_Detail("+------------------------------------------------------------+");
    TRACE_Detail("|                                                            |");
    TRACE_Detail("|            CM_Receive_Forward_Open_Request                 |");
    TRACE_Detail("|                                                            |");
    TRACE_Detail("+------------------------------------------------------------+");
}

// Serves both forms, with large selecting the field widths. A refusal returns the triad and path
// size, a success the IDs and intervals of the copied link.
std::vector<uint8_t> ReceiveForwardOpen(const CmObjectRequest& request, bool large)
{
    TraceOpenBanner();
    CM_CountUp(kCmOpenRequests);
    CmForwardOpen open{};
    const bool parsed = CM_ParseForwardOpen(request.data, request.dataLength, large, open);
    CmOutcome outcome = CheckRequestFormat(request, open, parsed);
    LinkRecord replyLink{};
    TargetRecord* kept = nullptr;
    CmTargetIoRequest io{};
    if (outcome.ok())
        outcome = ProcessForwardOpen(open, request, kept, replyLink, io);
    if (!outcome.ok()) {
        TRACE_Error("CM_Receive_Forward_Open_Request => Response ERROR ");
        TRACE_Detail("CM_Receive_Forward_Open_Request => END ");
        return ReplyWith(
            request.service, outcome,
            ErrorData(open.wConnectionSerial, open.wVendorId, open.dwOriginatorSerial, open.byPathWords));
    }
    TRACE_Detail("CM_Receive_Forward_Open_Request => END ");
    // Filled by the I/O hooks, these items travel beside the reply data and are passed on only for
    // a successful open and when the caller supplied a place for them.
    if (io.replyItemCount != 0 && request.replyItems != nullptr) {
        std::memcpy(request.replyItems->bytes, io.replyItems, sizeof io.replyItems);
        request.replyItems->count = io.replyItemCount;
    }
    return ReplyWith(request.service, outcome, OpenSuccessData(replyLink, open));
}

// Closes the connection named by the triad. The path is decoded to refuse malformed ones and port
// segments; it takes no part in finding the link.
std::vector<uint8_t> ReceiveForwardClose(const CmObjectRequest& request)
{
    CM_CountUp(kCmCloseRequests);
    korvo::wire::ByteReader in(request.data, request.dataLength);
    in.skip(2);
    const uint16_t serial = in.u16();
    const uint16_t vendor = in.u16();
    const uint32_t originatorSerial = in.u32();
    const uint8_t pathWords = in.u8();
    in.skip(1);
    // Built before the first check so that every refusal below can return the same triad and path
    // size.
    const std::vector<uint8_t> errorData = ErrorData(serial, vendor, originatorSerial, pathWords);
    TS_PathInfo path{};
    CipStatusPair status{};
    // Must come before the decoding, which reads two bytes for each path word: a size of 3 needs 6
    // bytes left. Extra bytes behind the path are accepted.
    if (in.failed() || in.remaining() < 2u * pathWords) {
        CM_CountUp(kCmCloseFormatRequests);
        return ReplyWith(request.service, Refuse(cip::status::kNotEnoughData), errorData);
    }
    if (TS_DecodePaddedPath(&path, pathWords, in.current(), &status) == 0 ||
        (path.wSegmentFlags & kTsSegmentPort) != 0) {
        TRACE_Error(">>>>>>>>>>>>>>>CM_Receive_Forward_Close_Request : PORT SEGMENT");
        CM_CountUp(kCmCloseFormatRequests);
        return ReplyWith(request.service, Refuse(cip::status::kPathSegmentError), errorData);
    }
    LinkRecord* link = LNK_FindServerLinkWithTriad(serial, vendor, originatorSerial);
    if (link == nullptr) {
        TRACE_Error(">>>>>>>>>>>>>>>CM_Receive_Forward_Close_Request : Connection not found");
        CM_CountUp(kCmCloseOtherRequests);
        return ReplyWith(request.service, Refuse01(kExtNotFound), errorData);
    }
    TargetRecord* record = EIP_TargetRecordOfLink(link);
    // An I/O link counts as closable only while a close hook is installed; otherwise it is
    // answered as not found.
    const bool ioLink = link->wUsedBy == USEDBY_IO_CONNECTED && gIoHooks.close != nullptr;
    if ((link->wUsedBy != USEDBY_TARGET_EM && !ioLink) || record == nullptr) {
        TRACE_Error("CM_Receive_Forward_Close_Request : Unknown Link used by (%u)?", link->wUsedBy);
        AS_CountError(kErrorUnknownCloseLink);
        CM_CountUp(kCmCloseOtherRequests);
        return ReplyWith(request.service, Refuse01(kExtNotFound), errorData);
    }
    TRACE_Detail("Close Action on Link (0x%lX) - Cnxn (0x%lX) used by %u",
                 static_cast<unsigned long>(link->dwLinkId), reinterpret_cast<unsigned long>(link->lpCnxn),
                 link->wUsedBy);
    // Stored before the teardown, so the close hook receives a record whose link already tells why
    // it ended.
    link->wGeneralStatus = cip::status::kStackConnectionFailure;
    link->wExtendedStatus = kClosedByForwardClose;
    // For I/O the teardown is left to the hook and nothing more is released here. An explicit
    // connection is taken down in place: connection object, used link, then the record.
    if (ioLink) {
        gIoHooks.close(*record);
    } else {
        CM_DeleteCnxn(link);
        LNK_RemoveUsedLink(link);
        ReleaseRecord(record);
    }
    // A success reply has the same 10-byte layout, but the path size byte is 0, as no application
    // reply data follows.
    std::vector<uint8_t> data = ErrorData(serial, vendor, originatorSerial, 0);
    return ReplyWith(request.service, CmOutcome{}, data);
}

} // namespace

// Reads the fixed part, 36 bytes or 40 in the large form, where both network parameter fields grow
// from 16 to 32 bits. False means the data ended early; the type, size and priority fields are
// then still zero.
bool CM_ParseForwardOpen(const uint8_t* data, uint16_t length, bool large, CmForwardOpen& request)
{
    request = CmForwardOpen{};
    request.bLarge = large;
    korvo::wire::ByteReader in(data, length);
    request.byTimePerTick = in.u8();
    request.byTimeOutTicks = in.u8();
    request.dwOtConnectionId = in.u32();
    request.dwToConnectionId = in.u32();
    request.wConnectionSerial = in.u16();
    request.wVendorId = in.u16();
    request.dwOriginatorSerial = in.u32();
    request.byTimeoutMultiplier = in.u8();
    in.skip(3);
    request.dwOtRpi = in.u32();
    request.dwOtParameters = large ? in.u32() : in.u16();
    request.dwToRpi = in.u32();
    request.dwToParameters = large ? in.u32() : in.u16();
    request.byTransport = in.u8();
    request.byPathWords = in.u8();
    if (in.failed())
        return false;
    // Points into the caller's data without a copy, so that buffer has to outlive the request
    // structure.
    request.lpbyPath = in.current();
    request.wOtType = TypeOf(request.dwOtParameters, large);
    request.wToType = TypeOf(request.dwToParameters, large);
    request.wOtSize = SizeOf(request.dwOtParameters, large);
    request.wToSize = SizeOf(request.dwToParameters, large);
    request.wToPriority = PriorityOf(request.dwToParameters, large);
    return true;
}

// Replaces the whole set, so a member left null in the argument is cleared rather than kept.
void CM_SetTargetHooks(const CmTargetHooks& hooks)
{
    gHooks = hooks;
}

void CM_SetTargetIoHooks(const CmTargetIoHooks& hooks)
{
    gIoHooks = hooks;
}

void CM_TargetInstall()
{
    CM_SetTargetServiceHandler(CM_TargetService);
}

// Single entry point for the target services; the returned bytes are the complete reply, header
// included, for refusals as well.
std::vector<uint8_t> CM_TargetService(const CmObjectRequest& request)
{
    switch (request.service) {
    case cip::service::kForwardOpen:
        return ReceiveForwardOpen(request, false);
    case cip::service::kLargeForwardOpen:
        return ReceiveForwardOpen(request, true);
    case cip::service::kForwardClose:
        return ReceiveForwardClose(request);
    default:
        // Unconnected Send to this node waits for the application's handler,
        // which this build does not enable.
        return ReplyWith(request.service, Refuse(cip::status::kServiceNotSupported), {});
    }
}
